#include "KeyFilter.h"

#include <algorithm>
#include <cmath>

namespace velorn
{

bool KeyFilterState::isFinite() const noexcept
{
    return std::isfinite (highPass[0]) && std::isfinite (highPass[1]) && std::isfinite (lowPass[0]) && std::isfinite (lowPass[1]);
}

namespace
{
    /** One section in transposed direct form II, over a block in place. */
    void runSection (const BiquadCoefficients& c, std::array<float, 2>& state, float* samples, int numSamples) noexcept
    {
        const auto b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[3], a2 = c[4];
        auto s1 = state[0], s2 = state[1];

        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = samples[i];
            const auto y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            samples[i] = y;
        }

        state = { s1, s2 };
    }

    void makeChannel (const KeyPath& path, KeyFilterState& state, const float* source, float* detector, int numSamples) noexcept
    {
        if (source != nullptr)
            std::copy (source, source + numSamples, detector);
        else
            std::fill (detector, detector + numSamples, 0.0f);

        if (path.highPassOn)
            runSection (path.highPass, state.highPass, detector, numSamples);

        if (path.lowPassOn)
            runSection (path.lowPass, state.lowPass, detector, numSamples);
    }
}

void makeDetectorSignal (const KeyPath& path, std::array<KeyFilterState, 2>& states, const KeySources& sources,
                         float* detectorLeft, float* detectorRight, int numSamples) noexcept
{
    const auto* left = path.external ? sources.keyLeft : sources.ownLeft;
    const auto* right = path.external ? (sources.keyRight != nullptr ? sources.keyRight : sources.keyLeft) : sources.ownRight;

    makeChannel (path, states[0], left, detectorLeft, numSamples);

    if (detectorRight != nullptr)
        makeChannel (path, states[1], right, detectorRight, numSamples);
}

} // namespace velorn
