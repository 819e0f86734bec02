#include "Gate.h"

#include "FastMath.h"

#include <algorithm>
#include <cmath>

namespace velorn
{
namespace
{
    constexpr float openTarget = 0.999f;
    constexpr float log2Of10Over20 = 0.1660964f;
}

float gateThresholdToLinear (float thresholdDb) noexcept
{
    return fastExp2 (std::clamp (thresholdDb * log2Of10Over20, -24.0f, 8.0f));
}

namespace
{
    /** One channel's detector and gain, advanced one sample at a time. */
    struct GateChannel
    {
        GateChannel (const GateParameters& p, ChannelState& state) noexcept
            : gate (p),
              detectorInput (1.0f - p.detectorCoef),
              // The open target is 1, so its share is the input weight itself.
              releaseOpen (1.0f - p.releaseCoef), releaseClosed ((1.0f - p.releaseCoef) * p.range),
              attackOpen (1.0f - p.attackCoef), attackClosed ((1.0f - p.attackCoef) * p.range),
              e (state.gateEnvelope),
              g (state.gateGain)
        {
        }

        float next (float s) noexcept { return next (s, s); }

        /** Gates s by what the detector hears at the same sample, d. */
        float next (float s, float d) noexcept
        {
            const auto a = std::abs (d);
            e = a > e ? a : a * detectorInput + e * gate.detectorCoef;
            const auto open = e >= gate.thresholdLinear;
            target = open ? 1.0f : gate.range;

            // Both ways of moving are worked out and one is kept: the same
            // numbers as choosing the coefficient first, with the choice off
            // the gain's critical path. The target's share of each step is
            // one of two products worked out once.
            const auto falling = gate.releaseCoef * g + (open ? releaseOpen : releaseClosed);
            const auto rising = gate.attackCoef * g + (open ? attackOpen : attackClosed);
            g = target <= g ? falling : rising;
            minimumGain = std::min (minimumGain, g);
            return s * g;
        }

        void store (ChannelState& state) const noexcept
        {
            state.gateEnvelope = e;
            state.gateGain = g;
        }

        const GateParameters gate;   // a copy: the stores of gated samples cannot alias it
        const float detectorInput;
        const float releaseOpen, releaseClosed;   ///< (1 - release coefficient) times each target
        const float attackOpen, attackClosed;     ///< (1 - attack coefficient) times each target
        float e, g;
        float target = 1.0f;
        float minimumGain = 1.0f;
    };

    GateBlockResult gateOwnInput (const GateParameters& gate, std::array<ChannelState, 2>& channels,
                                  float* left, float* right, int numSamples) noexcept
    {
        GateChannel l (gate, channels[0]);

        if (right == nullptr)
        {
            for (int i = 0; i < numSamples; ++i)
                left[i] = l.next (left[i]);

            l.store (channels[0]);
            return { l.minimumGain, l.target >= openTarget };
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
        return { std::min (l.minimumGain, r.minimumGain), l.target >= openTarget || r.target >= openTarget };
    }

    template <typename Filter>
    GateBlockResult gateBeside (const GateParameters& gate, std::array<ChannelState, 2>& channels, float* left, float* right,
                                Filter& filter, const float* detectorLeft, const float* detectorRight, int numSamples) noexcept
    {
        GateChannel l (gate, channels[0]);

        if (right == nullptr)
        {
            runBeside (filter, numSamples, [&] (int i) { left[i] = l.next (left[i], detectorLeft[i]); });
            l.store (channels[0]);
            return { l.minimumGain, l.target >= openTarget };
        }

        GateChannel r (gate, channels[1]);

        runBeside (filter, numSamples, [&] (int i)
        {
            left[i] = l.next (left[i], detectorLeft[i]);
            right[i] = r.next (right[i], detectorRight[i]);
        });

        l.store (channels[0]);
        r.store (channels[1]);
        return { std::min (l.minimumGain, r.minimumGain), l.target >= openTarget || r.target >= openTarget };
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
