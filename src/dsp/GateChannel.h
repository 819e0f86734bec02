#pragma once

#include "Gate.h"

#include <algorithm>
#include <cmath>

namespace velorn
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

    /** The block's result for one channel. */
    GateBlockResult result() const noexcept { return { minimumGain, isOpen() }; }

    /** The block's result for two channels. */
    static GateBlockResult result (const GateChannel& l, const GateChannel& r) noexcept
    {
        return { std::min (l.minimumGain, r.minimumGain), l.isOpen() || r.isOpen() };
    }

    /** Whether the last target was the open gain. */
    bool isOpen() const noexcept
    {
        constexpr float openTarget = 0.999f;
        return target >= openTarget;
    }

    const GateParameters gate;   // a copy: the stores of gated samples cannot alias it
    const float detectorInput;
    const float releaseOpen, releaseClosed;   ///< (1 - release coefficient) times each target
    const float attackOpen, attackClosed;     ///< (1 - attack coefficient) times each target
    float e, g;
    float target = 1.0f;
    float minimumGain = 1.0f;
};

} // namespace velorn
