/*
 * Runs the gate over one block, with either the gated signal itself or a separate key signal
 * driving the detector. Both forms of processGate hand their loop to runForVectorPath, and the
 * keyed form also has withKeyFilter choose the filter type that gateBeside is instantiated for.
 * Envelope and gain are read from ChannelState before the loop and written back after it, so they
 * carry over from block to block.
 */
#include "Gate.h"

#include "GateChannel.h"

#include "FastMath.h"

#include <algorithm>
#include <cmath>

namespace velorn
{
namespace
{
    constexpr float log2Of10Over20 = 0.1660964f;
}

float gateThresholdToLinear (float thresholdDb) noexcept
{
    // Turns decibels into a power of two: -20 dB gives an exponent of about -3.32 and a result
    // near 0.1. The clamp holds thresholds below about -144.5 dB at 2^-24 and those above about
    // 48.2 dB at 2^8.
    return fastExp2 (std::clamp (thresholdDb * log2Of10Over20, -24.0f, 8.0f));
}

namespace
{
    GateBlockResult gateOwnInput (const GateParameters& gate, std::array<ChannelState, 2>& channels,
                                  float* left, float* right, int numSamples) noexcept
    {
        GateChannel l (gate, channels[0]);

        if (right == nullptr)
        {
            for (int i = 0; i < numSamples; ++i)
                left[i] = l.next (left[i]);

            l.store (channels[0]);
            // With no samples this reports a gain of 1 and open, the values a GateChannel starts
            // with.
            return l.result();
        }

        // Both channels in one loop: their recursions are independent and overlap.
        GateChannel r (gate, channels[1]);

        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = l.next (left[i]);
            right[i] = r.next (right[i]);
        }

        l.store (channels[0]);
        r.store (channels[1]);
        return GateChannel::result (l, r);
    }

    // When the path has no filter, nothing here writes the detector buffers, so findDetectorInput
    // must have filled them already.
    template <typename Filter>
    GateBlockResult gateBeside (const GateParameters& gate, std::array<ChannelState, 2>& channels, float* left, float* right,
                                Filter& filter, const float* detectorLeft, const float* detectorRight, int numSamples) noexcept
    {
        GateChannel l (gate, channels[0]);

        if (right == nullptr)
        {
            // The filter has read sample i before left[i] is overwritten, so its input may be left
            // itself.
            runBeside (filter, numSamples, [&] (int i) { left[i] = l.next (left[i], detectorLeft[i]); });
            l.store (channels[0]);
            return l.result();
        }

        GateChannel r (gate, channels[1]);

        runBeside (filter, numSamples, [&] (int i)
        {
            left[i] = l.next (left[i], detectorLeft[i]);
            right[i] = r.next (right[i], detectorRight[i]);
        });

        l.store (channels[0]);
        r.store (channels[1]);
        return GateChannel::result (l, r);
    }
}

GateBlockResult processGate (const GateParameters& gate, std::array<ChannelState, 2>& channels,
                             float* left, float* right, int numSamples, VectorPath path) noexcept
{
    return runForVectorPath (path, [&] { return gateOwnInput (gate, channels, left, right, numSamples); });
}

GateBlockResult processGate (const GateParameters& gate, std::array<ChannelState, 2>& channels,
                             float* left, float* right, const KeyPath& key, std::array<KeyFilterState, 2>& keyStates,
                             DetectorInput input, float* detectorLeft, float* detectorRight, int numSamples,
                             VectorPath path) noexcept
{
    return runForVectorPath (path, [&]
    {
        // withKeyFilter returns nothing, so the result leaves the lambda through this variable.
        GateBlockResult result {};
        auto run = [&] (auto& filter)
        {
            result = gateBeside (gate, channels, left, right, filter, detectorLeft, detectorRight, numSamples);
        };

        if (right != nullptr)
            withKeyFilter<2> (key, keyStates, input, detectorLeft, detectorRight, run);
        else
            withKeyFilter<1> (key, keyStates, input, detectorLeft, nullptr, run);

        return result;
    });
}

} // namespace velorn
