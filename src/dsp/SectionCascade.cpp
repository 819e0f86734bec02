#include "SectionCascade.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace velorn
{
namespace
{
    constexpr std::int32_t unusedLane = 1 << 28;

    /** Stereo blocks are run as interleaved frames, this many at a time. */
    constexpr int interleavedFrames = 512;

    using Float2 = float __attribute__ ((vector_size (8)));

    /** The samples of one channel. */
    struct MonoSamples
    {
        static constexpr int channels = 1;

        /** Sample t in the top lane, where it enters section 0. */
        Float4 fresh (int t) const noexcept
        {
            Float4 v {};
            v[3] = samples[t];
            return v;
        }

        /** Lane lane of v is the last section's output of sample f. */
        template <int lane>
        void giveOut (int f, Float4 v) const noexcept { samples[f] = v[lane]; }

        float* const samples;
    };

    /** Stereo frames, left and right side by side, after two floats of
        padding: frame t lies at 2 + 2t. Each step then takes its new frame
        with one load and gives out a finished one with one store. */
    struct InterleavedFrames
    {
        static constexpr int channels = 2;

        /** Lanes 2 and 3 hold frame t; lanes 0 and 1 the frame before it
            (or the padding), which section 0 never takes in. */
        Float4 fresh (int t) const noexcept { return load4 (frames + 2 * t); }

        template <int lane>
        void giveOut (int f, Float4 v) const noexcept
        {
            const Float2 pair = __builtin_shufflevector (v, v, lane, lane + 1);
            std::memcpy (frames + 2 + 2 * f, &pair, sizeof pair);
        }

        float* const frames;
    };

    void interleave (const float* left, const float* right, float* frames, int n) noexcept
    {
        int i = 0;

        for (; i + 4 <= n; i += 4)
        {
            const auto l = load4 (left + i), r = load4 (right + i);
            store4 (frames + 2 * i, __builtin_shufflevector (l, r, 0, 4, 1, 5));
            store4 (frames + 2 * i + 4, __builtin_shufflevector (l, r, 2, 6, 3, 7));
        }

        for (; i < n; ++i)
        {
            frames[2 * i] = left[i];
            frames[2 * i + 1] = right[i];
        }
    }

    void deinterleave (const float* frames, float* left, float* right, int n) noexcept
    {
        int i = 0;

        for (; i + 4 <= n; i += 4)
        {
            const auto a = load4 (frames + 2 * i), b = load4 (frames + 2 * i + 4);
            store4 (left + i, __builtin_shufflevector (a, b, 0, 2, 4, 6));
            store4 (right + i, __builtin_shufflevector (a, b, 1, 3, 5, 7));
        }

        for (; i < n; ++i)
        {
            left[i] = frames[2 * i];
            right[i] = frames[2 * i + 1];
        }
    }

    /** Inputs of every lane for the next step: each section takes what the
        section before it produced on the previous step, section 0 the new sample. */
    template <int channels>
    Float4 shiftIn (Float4 previousRegister, Float4 thisRegister) noexcept
    {
        if constexpr (channels == 2)
            return __builtin_shufflevector (previousRegister, thisRegister, 2, 3, 4, 5);
        else
            return __builtin_shufflevector (previousRegister, thisRegister, 3, 4, 5, 6);
    }
}

void SectionCascade::configure (const int* activeSlots, int count,
                                const std::array<BiquadCoefficients, numFilterSlots>& coefficients) noexcept
{
    numSections = count;

    for (int k = 0; k < count; ++k)
        slots[(size_t) k] = activeSlots[k];

    for (int channels = 1; channels <= 2; ++channels)
    {
        auto& layout = layouts[(size_t) channels - 1];

        for (int lane = 0; lane < maxRegisters * 4; ++lane)
        {
            const auto r = (size_t) (lane / 4);
            const auto i = lane % 4;
            const auto k = lane / channels;
            const auto used = k < count;
            const auto& c = coefficients[(size_t) slots[(size_t) (used ? k : 0)]];

            layout.b0[r][i] = used ? c[0] : 0.0f;
            layout.b1[r][i] = used ? c[1] : 0.0f;
            layout.b2[r][i] = used ? c[2] : 0.0f;
            layout.a1[r][i] = used ? c[3] : 0.0f;
            layout.a2[r][i] = used ? c[4] : 0.0f;
            layout.section[r][i] = used ? k : unusedLane;
        }
    }
}

void SectionCascade::process (float* left, float* right, std::array<ChannelState, 2>& channels, int numSamples) noexcept
{
    if (numSections == 0 || numSamples <= 0)
        return;

    if (right != nullptr)
        dispatch<2> (left, right, channels, numSamples);
    else
        dispatch<1> (left, right, channels, numSamples);
}

template <int channels>
void SectionCascade::dispatch (float* left, float* right, std::array<ChannelState, 2>& states, int numSamples) noexcept
{
    // One loop per section count, so the lanes that hold the last section's
    // output are known when the loop is compiled.
    switch (numSections)
    {
        case 1:  runBlock<channels, 1> (left, right, states, numSamples); break;
        case 2:  runBlock<channels, 2> (left, right, states, numSamples); break;
        case 3:  runBlock<channels, 3> (left, right, states, numSamples); break;
        case 4:  runBlock<channels, 4> (left, right, states, numSamples); break;
        case 5:  runBlock<channels, 5> (left, right, states, numSamples); break;
        case 6:  runBlock<channels, 6> (left, right, states, numSamples); break;
        case 7:  runBlock<channels, 7> (left, right, states, numSamples); break;
        default: runBlock<channels, 8> (left, right, states, numSamples); break;
    }
}

template <int channels, int sections>
void SectionCascade::runBlock (float* left, float* right, std::array<ChannelState, 2>& states, int numSamples) noexcept
{
    if constexpr (channels == 1)
    {
        run<sections> (MonoSamples { left }, states, numSamples);
    }
    else
    {
        // Running a block in pieces gives the same numbers as running it whole.
        float frames[2 + 2 * interleavedFrames];
        frames[0] = frames[1] = 0.0f;

        for (int start = 0; start < numSamples; start += interleavedFrames)
        {
            const auto n = std::min (interleavedFrames, numSamples - start);
            interleave (left + start, right + start, frames + 2, n);
            run<sections> (InterleavedFrames { frames }, states, n);
            deinterleave (frames + 2, left + start, right + start, n);
        }
    }
}

template <int sections, class Samples>
void SectionCascade::run (Samples io, std::array<ChannelState, 2>& states, int numSamples) noexcept
{
    constexpr int channels = Samples::channels;
    constexpr int registers = (sections * channels + 3) / 4;
    constexpr int lastLane = (sections - 1) * channels;
    const auto& layout = layouts[(size_t) channels - 1];

    Float4 b0[registers], b1[registers], b2[registers], a1[registers], a2[registers], s1[registers], s2[registers];
    Float4 out[registers];
    Int4 section[registers];

    for (int r = 0; r < registers; ++r)
    {
        b0[r] = layout.b0[(size_t) r];
        b1[r] = layout.b1[(size_t) r];
        b2[r] = layout.b2[(size_t) r];
        a1[r] = layout.a1[(size_t) r];
        a2[r] = layout.a2[(size_t) r];
        section[r] = layout.section[(size_t) r];
        s1[r] = s2[r] = out[r] = Float4 {};

        for (int i = 0; i < 4; ++i)
        {
            const auto lane = r * 4 + i;
            const auto k = lane / channels;

            if (k < sections)
            {
                const auto& state = states[(size_t) (lane % channels)].biquadState[(size_t) slots[(size_t) k]];
                s1[r][i] = state[0];
                s2[r][i] = state[1];
            }
        }
    }

    const auto steps = numSamples + sections - 1;

    // everyLaneActive: every section has a sample of the block to work on,
    // so sample t is in the block and so is the one the last section gives out.
    auto step = [&] (int t, auto everyLaneActive)
    {
        // The new sample enters like the output of a section before section 0,
        // from the top lanes of a register.
        const auto fresh = everyLaneActive || t < numSamples ? io.fresh (t) : Float4 {};

        Float4 in[registers];
        in[0] = shiftIn<channels> (fresh, out[0]);

        for (int r = 1; r < registers; ++r)
            in[r] = shiftIn<channels> (out[r - 1], out[r]);

        Int4 active[registers];

        if (! everyLaneActive)
        {
            for (int r = 0; r < registers; ++r)
            {
                const Int4 sampleIndex = t - section[r];
                active[r] = (sampleIndex >= 0) & (sampleIndex < numSamples);
            }
        }

        for (int r = 0; r < registers; ++r)
        {
            const auto x = in[r];
            const auto y = b0[r] * x + s1[r];
            const auto newS1 = b1[r] * x - a1[r] * y + s2[r];
            const auto newS2 = b2[r] * x - a2[r] * y;
            out[r] = y;

            if (everyLaneActive)
            {
                s1[r] = newS1;
                s2[r] = newS2;
            }
            else
            {
                s1[r] = select (active[r], newS1, s1[r]);
                s2[r] = select (active[r], newS2, s2[r]);
            }
        }

        const auto finished = t - (sections - 1);

        if (everyLaneActive || (finished >= 0 && finished < numSamples))
            io.template giveOut<lastLane % 4> (finished, out[lastLane / 4]);
    };

    const auto firstFull = sections - 1;
    const auto lastFull = numSamples - 1;
    int t = 0;

    constexpr std::false_type someLanesIdle;
    constexpr std::true_type everyLaneActive;

    for (; t < steps && t < firstFull; ++t)
        step (t, someLanesIdle);

    for (; t <= lastFull; ++t)
        step (t, everyLaneActive);

    for (; t < steps; ++t)
        step (t, someLanesIdle);

    for (int r = 0; r < registers; ++r)
    {
        for (int i = 0; i < 4; ++i)
        {
            const auto lane = r * 4 + i;
            const auto k = lane / channels;

            if (k < sections)
            {
                auto& state = states[(size_t) (lane % channels)].biquadState[(size_t) slots[(size_t) k]];
                state[0] = s1[r][i];
                state[1] = s2[r][i];
            }
        }
    }
}

} // namespace velorn
