/*
 * Prepares the signal a module's detector hears. findDetectorInput picks the source and either
 * returns it for the filters to read or puts it in the detector buffers; makeDetectorSignal then
 * runs the path's filters over the whole block, with no module's recursion beside them.
 */
#include "KeyFilter.h"

#include <algorithm>
#include <cmath>

namespace velorn
{

// One NaN or infinity in either filter's state makes this false, whether or not the path uses that
// filter.
bool KeyFilterState::isFinite() const noexcept
{
    return std::isfinite (highPass[0]) && std::isfinite (highPass[1]) && std::isfinite (lowPass[0]) && std::isfinite (lowPass[1]);
}

namespace
{
    void copySource (const float* source, float* detector, int numSamples) noexcept
    {
        if (source != nullptr)
            std::copy (source, source + numSamples, detector);
        else
            std::fill (detector, detector + numSamples, 0.0f);
    }
}

DetectorInput findDetectorInput (const KeyPath& path, const KeySources& sources, float* detectorLeft, float* detectorRight,
                                 int numSamples) noexcept
{
    const auto* left = path.external ? sources.keyLeft : sources.ownLeft;
    const auto* right = path.external ? (sources.keyRight != nullptr ? sources.keyRight : sources.keyLeft) : sources.ownRight;

    // The filters will write the detector buffers themselves, so no copy is needed.
    if (left != nullptr && (path.highPassOn || path.lowPassOn))
        return { left, detectorRight != nullptr ? right : nullptr };

    // Without a key the left buffer is cleared, and any filters then run in place over silence, so
    // their states still advance.
    copySource (left, detectorLeft, numSamples);

    if (detectorRight != nullptr)
        copySource (right, detectorRight, numSamples);

    return { detectorLeft, detectorRight };
}

void makeDetectorSignal (const KeyPath& path, std::array<KeyFilterState, 2>& states, const KeySources& sources,
                         float* detectorLeft, float* detectorRight, int numSamples) noexcept
{
    const auto input = findDetectorInput (path, sources, detectorLeft, detectorRight, numSamples);
    auto filterOnly = [numSamples] (auto& filter) { runBeside (filter, numSamples, [] (int) {}); };

    if (detectorRight != nullptr)
        withKeyFilter<2> (path, states, input, detectorLeft, detectorRight, filterOnly);
    else
        withKeyFilter<1> (path, states, input, detectorLeft, nullptr, filterOnly);
}

} // namespace velorn
