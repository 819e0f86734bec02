#pragma once

#include "Float4.h"
#include "KeySettings.h"

#include <array>

namespace velorn
{

/** The two key filters' states (s1, s2) of one channel of one module's key. */
struct KeyFilterState
{
    std::array<float, 2> highPass {};
    std::array<float, 2> lowPass {};

    bool isFinite() const noexcept;
};

/** Where a module's detector signal comes from for one block. */
struct KeySources
{
    const float* ownLeft;    ///< the module's own input
    const float* ownRight;   ///< nullptr for mono
    const float* keyLeft;    ///< the key input; nullptr when there is none (silence)
    const float* keyRight;   ///< nullptr for a mono key, which then feeds both channels
};

/** What feeds a module's detector over a block, before the key filters. */
struct DetectorInput
{
    const float* left;
    const float* right;   ///< nullptr when the module has one channel
};

/** Finds what feeds a module's detector over a block: its own input or the
    key input. When the path has no filter, or there is no key, it is first
    copied into (or cleared in) detectorLeft and detectorRight, which it then
    points at: the detector buffers must end up holding what the detector
    heard, and a module changes its own input as it goes. detectorRight is
    nullptr when the module has one channel. */
DetectorInput findDetectorInput (const KeyPath& path, const KeySources& sources, float* detectorLeft, float* detectorRight,
                                 int numSamples) noexcept;

/** Writes what a module's detector hears over a block into detectorLeft (and
    detectorRight when the module has two channels): its own input or the key
    input, through the path's filters. */
void makeDetectorSignal (const KeyPath& path, std::array<KeyFilterState, 2>& states, const KeySources& sources,
                         float* detectorLeft, float* detectorRight, int numSamples) noexcept;

//==============================================================================
// The key filters run from a module's detector input into its detector
// buffers, one sample at a time, so that the gate and the compressor can
// advance them inside their own loops: a filter's recursion and the module's ballistics do not
// depend on each other and the core overlaps them, where one loop after the
// other would wait on each recursion in turn.
//
// A filter reads its input's sample t with next (t) (first() for sample 0)
// and has then written sample t - lag of the detector buffers, which may be
// its input itself; finish (numSamples) writes the rest and keeps the states
// for the next block.

/** Up to four second-order sections side by side, one in each lane, in
    transposed direct form II. The state's update adds s2 before it takes away
    a1 y: one operation less between one output and the next than the EQ's
    order, for the same filter. */
struct KeyLanes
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

/** No key filter: the detector hears its source as it is. */
struct UnfilteredKey
{
    static constexpr int lag = 0;
    static constexpr bool writes = false;   ///< whether it writes the detector buffers

    void first() noexcept {}
    void next (int) noexcept {}
    void finish (int) noexcept {}
};

/** One key filter, the high-pass or the low-pass, with each channel in a lane. */
template <int channels>
class OneKeySection
{
public:
    static constexpr int lag = 0;
    static constexpr bool writes = true;

    OneKeySection (const BiquadCoefficients& c, std::array<float, 2>& leftState, std::array<float, 2>& rightState,
                   DetectorInput input, float* detectorLeft, float* detectorRight) noexcept
        : lanes { splat4 (c[0]), splat4 (c[1]), splat4 (c[2]), splat4 (c[3]), splat4 (c[4]),
                  Float4 { leftState[0], rightState[0], 0.0f, 0.0f }, Float4 { leftState[1], rightState[1], 0.0f, 0.0f } },
          left (leftState), right (rightState), il (input.left), ir (input.right), dl (detectorLeft), dr (detectorRight)
    {
    }

    void first() noexcept { next (0); }

    void next (int t) noexcept
    {
        const auto y = lanes.step (Float4 { il[t], channels == 2 ? ir[t] : 0.0f, 0.0f, 0.0f });
        dl[t] = y[0];

        if constexpr (channels == 2)
            dr[t] = y[1];
    }

    void finish (int) noexcept
    {
        left = { lanes.s1[0], lanes.s2[0] };

        if constexpr (channels == 2)
            right = { lanes.s1[1], lanes.s2[1] };
    }

private:
    KeyLanes lanes;
    std::array<float, 2>& left;
    std::array<float, 2>& right;   ///< a mono block's right lane works on a copy, never stored
    const float* il;
    const float* ir;
    float* dl;
    float* dr;
};

/** Both key filters on one or two channels at once, the low-pass a sample
    behind: lanes (high-pass left, high-pass right, low-pass left, low-pass
    right) take in sample t and what the high-pass gave for sample t - 1. The
    four recursions then overlap instead of running one after the other; each
    lane's numbers are those of the two filters run one after the other. */
template <int channels>
class BothKeySections
{
public:
    static constexpr int lag = 1;
    static constexpr bool writes = true;

    BothKeySections (const KeyPath& path, std::array<KeyFilterState, 2>& keyStates, DetectorInput input,
                     float* detectorLeft, float* detectorRight) noexcept
        : states (keyStates), il (input.left), ir (input.right), dl (detectorLeft), dr (detectorRight)
    {
        const auto& h = path.highPass;
        const auto& l = path.lowPass;
        const auto& r = states[channels == 2 ? 1 : 0];
        lanes = { Float4 { h[0], h[0], l[0], l[0] }, Float4 { h[1], h[1], l[1], l[1] }, Float4 { h[2], h[2], l[2], l[2] },
                  Float4 { h[3], h[3], l[3], l[3] }, Float4 { h[4], h[4], l[4], l[4] },
                  Float4 { states[0].highPass[0], r.highPass[0], states[0].lowPass[0], r.lowPass[0] },
                  Float4 { states[0].highPass[1], r.highPass[1], states[0].lowPass[1], r.lowPass[1] } };
    }

    /** The first sample through the high-pass lanes alone: the low-pass lanes
        keep their state for the step that brings them its output. */
    void first() noexcept
    {
        const auto s1 = lanes.s1, s2 = lanes.s2;
        highPassed = lanes.step (Float4 { il[0], channels == 2 ? ir[0] : 0.0f, 0.0f, 0.0f });
        lanes.s1 = Float4 { lanes.s1[0], lanes.s1[1], s1[2], s1[3] };
        lanes.s2 = Float4 { lanes.s2[0], lanes.s2[1], s2[2], s2[3] };
    }

    void next (int t) noexcept
    {
        highPassed = lanes.step (Float4 { il[t], channels == 2 ? ir[t] : 0.0f, highPassed[0], highPassed[1] });
        dl[t - 1] = highPassed[2];

        if constexpr (channels == 2)
            dr[t - 1] = highPassed[3];
    }

    /** The last sample's high-pass output through the low-pass lanes alone. */
    void finish (int numSamples) noexcept
    {
        const auto s1 = lanes.s1, s2 = lanes.s2;
        const auto y = lanes.step (Float4 { 0.0f, 0.0f, highPassed[0], highPassed[1] });
        dl[numSamples - 1] = y[2];
        states[0].highPass = { s1[0], s2[0] };
        states[0].lowPass = { lanes.s1[2], lanes.s2[2] };

        if constexpr (channels == 2)
        {
            dr[numSamples - 1] = y[3];
            states[1].highPass = { s1[1], s2[1] };
            states[1].lowPass = { lanes.s1[3], lanes.s2[3] };
        }
    }

private:
    KeyLanes lanes {};
    Float4 highPassed {};
    std::array<KeyFilterState, 2>& states;
    const float* il;
    const float* ir;
    float* dl;
    float* dr;
};

/** Calls use with the filter object for the path's filters, from the
    detector's input to the detector buffers (two channels when channels is 2). */
template <int channels, typename Use>
void withKeyFilter (const KeyPath& path, std::array<KeyFilterState, 2>& states, DetectorInput input, float* detectorLeft,
                    float* detectorRight, Use&& use) noexcept
{
    if (path.highPassOn && path.lowPassOn)
    {
        BothKeySections<channels> filter (path, states, input, detectorLeft, detectorRight);
        use (filter);
    }
    else if (path.highPassOn || path.lowPassOn)
    {
        const auto highPass = path.highPassOn;
        auto& left = highPass ? states[0].highPass : states[0].lowPass;
        auto& right = highPass ? states[1].highPass : states[1].lowPass;
        OneKeySection<channels> filter (highPass ? path.highPass : path.lowPass, left, right, input, detectorLeft, detectorRight);
        use (filter);
    }
    else
    {
        UnfilteredKey filter;
        use (filter);
    }
}

/** Runs a filter over a block and calls consume (i) for each sample, in
    order, as soon as the filter has finished it. */
template <typename Filter, typename Consume>
void runBeside (const Filter& filterToRun, int numSamples, Consume&& consume) noexcept
{
    if (numSamples <= 0)
        return;

    // A local copy whose address never escapes, so its lanes stay in registers.
    auto filter = filterToRun;
    filter.first();

    if constexpr (Filter::lag == 0)
        consume (0);

    for (int t = 1; t < numSamples; ++t)
    {
        filter.next (t);
        consume (t - Filter::lag);
    }

    filter.finish (numSamples);

    if constexpr (Filter::lag == 1)
        consume (numSamples - 1);
}

} // namespace velorn
