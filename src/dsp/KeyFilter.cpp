#include "KeyFilter.h"

#include "Float4.h"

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
    /** One section in transposed direct form II, over a block in place. The
        state's update adds s2 before it takes away a1 y: one operation less
        between one output and the next than the EQ's order, for the same
        filter. */
    void runSection (const BiquadCoefficients& c, std::array<float, 2>& state, float* samples, int numSamples) noexcept
    {
        const auto b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[3], a2 = c[4];
        auto s1 = state[0], s2 = state[1];

        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = samples[i];
            const auto y = b0 * x + s1;
            s1 = b1 * x + s2 - a1 * y;
            s2 = b2 * x - a2 * y;
            samples[i] = y;
        }

        state = { s1, s2 };
    }

    void copySource (const float* source, float* detector, int numSamples) noexcept
    {
        if (source != nullptr)
            std::copy (source, source + numSamples, detector);
        else
            std::fill (detector, detector + numSamples, 0.0f);
    }

    /** One step of four sections side by side, each lane the same operations
        in the same order as runSection's. */
    struct Lanes
    {
        Float4 b0, b1, b2, a1, a2, s1, s2;

        Float4 step (Float4 x) noexcept
        {
            const auto y = b0 * x + s1;
            s1 = b1 * x + s2 - a1 * y;
            s2 = b2 * x - a2 * y;
            return y;
        }
    };

    /** Both filters on one or two channels at once, the low-pass a sample
        behind: lanes (high-pass left, high-pass right, low-pass left,
        low-pass right) take in sample t and what the high-pass gave for
        sample t - 1. The four recursions then overlap instead of running one
        after the other over the block; each lane's numbers are runSection's. */
    void runBothSections (const KeyPath& path, std::array<KeyFilterState, 2>& states, float* left, float* right, int numSamples) noexcept
    {
        if (numSamples <= 0)
            return;

        const auto& h = path.highPass;
        const auto& l = path.lowPass;
        const auto stereo = right != nullptr;
        auto& r = states[stereo ? 1 : 0];   // a mono block's unused lanes work on copies, never stored
        Lanes lanes { Float4 { h[0], h[0], l[0], l[0] }, Float4 { h[1], h[1], l[1], l[1] }, Float4 { h[2], h[2], l[2], l[2] },
                      Float4 { h[3], h[3], l[3], l[3] }, Float4 { h[4], h[4], l[4], l[4] },
                      Float4 { states[0].highPass[0], r.highPass[0], states[0].lowPass[0], r.lowPass[0] },
                      Float4 { states[0].highPass[1], r.highPass[1], states[0].lowPass[1], r.lowPass[1] } };

        // The first sample through the high-pass lanes alone: the low-pass
        // lanes keep their state for the step that brings them its output.
        auto keepLowPass = [&lanes] (Float4 s1, Float4 s2)
        {
            lanes.s1 = Float4 { lanes.s1[0], lanes.s1[1], s1[2], s1[3] };
            lanes.s2 = Float4 { lanes.s2[0], lanes.s2[1], s2[2], s2[3] };
        };

        const auto s1 = lanes.s1, s2 = lanes.s2;
        auto y = lanes.step (Float4 { left[0], stereo ? right[0] : 0.0f, 0.0f, 0.0f });
        keepLowPass (s1, s2);

        for (int t = 1; t < numSamples; ++t)
        {
            y = lanes.step (Float4 { left[t], stereo ? right[t] : 0.0f, y[0], y[1] });
            left[t - 1] = y[2];

            if (stereo)
                right[t - 1] = y[3];
        }

        // The last sample's high-pass output through the low-pass lanes alone.
        const auto highPassState1 = lanes.s1, highPassState2 = lanes.s2;
        y = lanes.step (Float4 { 0.0f, 0.0f, y[0], y[1] });
        lanes.s1 = Float4 { highPassState1[0], highPassState1[1], lanes.s1[2], lanes.s1[3] };
        lanes.s2 = Float4 { highPassState2[0], highPassState2[1], lanes.s2[2], lanes.s2[3] };
        left[numSamples - 1] = y[2];

        if (stereo)
            right[numSamples - 1] = y[3];

        states[0].highPass = { lanes.s1[0], lanes.s2[0] };
        states[0].lowPass = { lanes.s1[2], lanes.s2[2] };

        if (stereo)
        {
            states[1].highPass = { lanes.s1[1], lanes.s2[1] };
            states[1].lowPass = { lanes.s1[3], lanes.s2[3] };
        }
    }

    void runFilters (const KeyPath& path, KeyFilterState& state, float* detector, int numSamples) noexcept
    {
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

    copySource (left, detectorLeft, numSamples);

    if (detectorRight != nullptr)
        copySource (right, detectorRight, numSamples);

    if (path.highPassOn && path.lowPassOn)
    {
        runBothSections (path, states, detectorLeft, detectorRight, numSamples);
        return;
    }

    runFilters (path, states[0], detectorLeft, numSamples);

    if (detectorRight != nullptr)
        runFilters (path, states[1], detectorRight, numSamples);
}

} // namespace velorn
