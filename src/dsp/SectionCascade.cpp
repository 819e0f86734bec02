#include "SectionCascade.h"

#include "Float4.h"
#include "GateChannel.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

// The wider vectors below pass between functions only inside the kernels,
// where everything is inlined into one function built for their instructions.
#if defined (__GNUC__)
 #pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace velorn
{
namespace
{
    /** Stereo blocks are run as interleaved frames, this many at a time. */
    constexpr int interleavedFrames = 512;

    using Float2 = float __attribute__ ((vector_size (8)));

    /** The vector types of a path, by its number of lanes. */
    template <int width>
    struct Lanes;

    template <>
    struct Lanes<4>
    {
        using Float = Float4;
        using Int = Int4;
        using Pairs = double __attribute__ ((vector_size (16)));
    };

    template <>
    struct Lanes<8>
    {
        using Float = float __attribute__ ((vector_size (32)));
        using Int = std::int32_t __attribute__ ((vector_size (32)));
        using Pairs = double __attribute__ ((vector_size (32)));
    };

    template <>
    struct Lanes<16>
    {
        using Float = float __attribute__ ((vector_size (64)));
        using Int = std::int32_t __attribute__ ((vector_size (64)));
        using Pairs = double __attribute__ ((vector_size (64)));
    };

    template <class Vector, class Element>
    [[gnu::always_inline]] inline Vector loadLanes (const Element* p) noexcept
    {
        Vector v;
        std::memcpy (&v, p, sizeof v);
        return v;
    }

    template <class Int, class Float>
    [[gnu::always_inline]] inline Float choose (Int mask, Float ifSet, Float ifClear) noexcept
    {
        return (Float) (((Int) ifSet & mask) | ((Int) ifClear & ~mask));
    }

    /** The samples of one channel. */
    template <int width>
    struct MonoSamples
    {
        using Float = typename Lanes<width>::Float;
        static constexpr int channels = 1;

        /** Sample t in the top lane, where it enters section 0. */
        [[gnu::always_inline]] Float fresh (int t) const noexcept
        {
            if constexpr (width == 4)
            {
                Float v {};
                v[3] = samples[t];
                return v;
            }
            else
            {
                return samples[t] - Float {};   // in every lane: one broadcast
            }
        }

        /** What section 0 takes in once the block has run out: its lanes are
            not updated, so any finite value does. */
        [[gnu::always_inline]] Float freshAgain (int t) const noexcept { return fresh (t); }

        /** Lane lane of v is the last section's output of sample f. */
        template <int lane>
        [[gnu::always_inline]] void giveOut (int f, Float v) const noexcept { samples[f] = v[lane]; }

        float* const samples;
    };

    /** Stereo frames, left and right side by side: frame t lies at 2t, after
        two floats of padding. Each step then takes its new frame with one
        load and gives out a finished one with one store. */
    template <int width, int sections>
    struct InterleavedFrames
    {
        using Float = typename Lanes<width>::Float;
        static constexpr int channels = 2;

        /** Frame t in the top two lanes, where section 0 takes it in. */
        [[gnu::always_inline]] Float fresh (int t) const noexcept
        {
            if constexpr (width == 4 && sections > 1)
            {
                // The frame before (or the padding) comes along in lanes 0 and 1.
                return load4 (frames + 2 * t - 2);
            }
            else
            {
                // The frame in every pair of lanes, from one 8-byte load: a
                // wider load would span the frame given out on the step
                // before, and wait for its store.
                double frame;
                std::memcpy (&frame, frames + 2 * t, sizeof frame);
                return (Float) (frame - typename Lanes<width>::Pairs {});
            }
        }

        [[gnu::always_inline]] Float freshAgain (int t) const noexcept { return fresh (t); }

        template <int lane>
        [[gnu::always_inline]] void giveOut (int f, Float v) const noexcept
        {
            const Float2 pair = __builtin_shufflevector (v, v, lane, lane + 1);
            std::memcpy (frames + 2 * f, &pair, sizeof pair);
        }

        float* const frames;
    };

    [[gnu::always_inline]] inline void interleave (const float* left, const float* right, float* frames, int n) noexcept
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

    [[gnu::always_inline]] inline void deinterleave (const float* frames, float* left, float* right, int n) noexcept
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

    /** Two channels run in pieces of interleaved frames: each piece is
        interleaved into frames (with two zeros before it), run, and put
        back. Running a block in pieces gives the same numbers as running it
        whole. */
    class FramePieces
    {
    public:
        FramePieces() noexcept { padded[0] = padded[1] = 0.0f; }

        float* frames() noexcept { return padded + 2; }

        /** Calls runPiece (n) for each piece of n frames, in order. */
        template <class RunPiece>
        [[gnu::always_inline]] void run (float* left, float* right, int numSamples, RunPiece&& runPiece) noexcept
        {
            for (int start = 0; start < numSamples; start += interleavedFrames)
            {
                const auto n = std::min (interleavedFrames, numSamples - start);
                interleave (left + start, right + start, frames(), n);
                runPiece (n);
                deinterleave (frames(), left + start, right + start, n);
            }
        }

    private:
        float padded[2 + 2 * interleavedFrames];
    };

    /** Calls body with numSections (1 to 8) as a constant: one loop per
        section count, so the lanes that hold the last section's output are
        known when the loop is compiled. */
    template <class Body>
    [[gnu::always_inline]] inline decltype (auto) withSectionCount (int numSections, Body&& body) noexcept
    {
        switch (numSections)
        {
            case 1:  return body (std::integral_constant<int, 1> {});
            case 2:  return body (std::integral_constant<int, 2> {});
            case 3:  return body (std::integral_constant<int, 3> {});
            case 4:  return body (std::integral_constant<int, 4> {});
            case 5:  return body (std::integral_constant<int, 5> {});
            case 6:  return body (std::integral_constant<int, 6> {});
            case 7:  return body (std::integral_constant<int, 7> {});
            default: return body (std::integral_constant<int, 8> {});
        }
    }

    /** Inputs of every lane for a step: each section takes the output of
        the section before it for the same sample (from the step a lag
        earlier), section 0 the new sample, from the top lanes of the
        register before. */
    template <int channels, class Float, std::size_t... lane>
    [[gnu::always_inline]] inline Float shiftIn (Float previousRegister, Float thisRegister, std::index_sequence<lane...>) noexcept
    {
        if constexpr (channels == 1 && sizeof... (lane) == 4)
        {
            // SSE2 has no one-lane shift across two registers; compilers
            // otherwise build it lane by lane. Two shufps instead.
            const Float edge = __builtin_shufflevector (previousRegister, thisRegister, 3, 3, 4, 4);
            return __builtin_shufflevector (edge, thisRegister, 0, 2, 5, 6);
        }
        else
        {
            return __builtin_shufflevector (previousRegister, thisRegister, (int) (sizeof... (lane) - channels + lane)...);
        }
    }

    /** One cascade's block: its lanes, which slots its sections are, and the
        channels whose section states it reads and writes back. */
    struct CascadeBlock
    {
        const CascadeLanes& lanes;
        const std::array<int, SectionCascade::maxSections>& slots;
        std::array<ChannelState, 2>& states;
    };

    /** How many steps apart a section and the next one work: with a lag
        of two, section k works on sample t - 2k, and the shift that hands a
        section's output to the next section has two steps to arrive instead
        of one. Shifts across the lanes of a wider register, and the
        two-shuffle shift of one lane in SSE, take longer than one SSE shuffle
        and would otherwise lie on every section's chain. Stereo in SSE keeps
        a lag of one: a second set of outputs would not fit in its registers. */
    template <int width, int channels>
    constexpr int stepsBetweenSections = width == 4 && channels == 2 ? 1 : 2;

    template <int width, int sections, class Samples>
    [[gnu::always_inline]] inline void run (const CascadeBlock& block, Samples& io, int numSamples) noexcept
    {
        using Float = typename Lanes<width>::Float;
        using Int = typename Lanes<width>::Int;
        constexpr int channels = Samples::channels;
        constexpr int lag = stepsBetweenSections<width, channels>;
        constexpr int registers = (sections * channels + width - 1) / width;
        constexpr int lastLane = (sections - 1) * channels;
        constexpr auto lanesOfARegister = std::make_index_sequence<width> {};
        const auto& layout = block.lanes;

        Float b0[registers], b1[registers], b2[registers], a1[registers], a2[registers], s1[registers], s2[registers];
        Float outs[lag][registers];   // the outputs of the last lag steps, by step t % lag

        for (int r = 0; r < registers; ++r)
        {
            b0[r] = loadLanes<Float> (layout.b0.data() + r * width);
            b1[r] = loadLanes<Float> (layout.b1.data() + r * width);
            b2[r] = loadLanes<Float> (layout.b2.data() + r * width);
            a1[r] = loadLanes<Float> (layout.a1.data() + r * width);
            a2[r] = loadLanes<Float> (layout.a2.data() + r * width);
            s1[r] = s2[r] = Float {};

            for (auto& out : outs)
                out[r] = Float {};

            for (int i = 0; i < width; ++i)
            {
                const auto lane = r * width + i;
                const auto k = lane / channels;

                if (k < sections)
                {
                    const auto& state = block.states[(size_t) (lane % channels)].biquadState[(size_t) block.slots[(size_t) k]];
                    s1[r][i] = state[0];
                    s2[r][i] = state[1];
                }
            }
        }

        constexpr int lastSectionLag = lag * (sections - 1);
        const auto steps = numSamples + lastSectionLag;

        // everyLaneActive: every section has a sample of the block to work on,
        // so sample t is in the block and so is the one the last section gives out.
        // parity: t % lag, known when the step is compiled.
        auto step = [&] (int t, auto everyLaneActive, auto parity) __attribute__ ((always_inline))
        {
            auto& out = outs[parity()];

            // The new sample enters like the output of a section before section 0.
            // Once the block has run out, section 0 takes in its last sample
            // again, as a lane that is not updated.
            const auto fresh = everyLaneActive || t < numSamples ? io.fresh (t) : io.freshAgain (numSamples - 1);

            Float in[registers];
            in[0] = shiftIn<channels> (fresh, out[0], lanesOfARegister);

            for (int r = 1; r < registers; ++r)
                in[r] = shiftIn<channels> (out[r - 1], out[r], lanesOfARegister);

            Int active[registers];

            if (! everyLaneActive)
            {
                // Section k works on sample t - lag k: in the block when
                // k <= t / lag and not when k <= (t - numSamples) / lag.
                for (int r = 0; r < registers; ++r)
                {
                    active[r] = t < lastSectionLag ? loadLanes<Int> (layout.upToSection[(size_t) (t / lag)].data() + r * width) : ~Int {};

                    if (t >= numSamples)
                        active[r] &= ~loadLanes<Int> (layout.upToSection[(size_t) ((t - numSamples) / lag)].data() + r * width);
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
                    s1[r] = choose (active[r], newS1, s1[r]);
                    s2[r] = choose (active[r], newS2, s2[r]);
                }
            }

            const auto finished = t - lastSectionLag;

            if (everyLaneActive || (finished >= 0 && finished < numSamples))
                io.template giveOut<lastLane % width> (finished, out[lastLane / width]);
        };

        const auto firstFull = lastSectionLag;
        const auto lastFull = numSamples - 1;
        int t = 0;

        constexpr std::false_type someLanesIdle;
        constexpr std::true_type everyLaneActive;
        constexpr std::integral_constant<int, 0> even;
        constexpr std::integral_constant<int, lag - 1> odd;

        // Steps from t up to end, each with its own step's outputs.
        auto stepUpTo = [&] (int end, auto lanes) __attribute__ ((always_inline))
        {
            if constexpr (lag == 1)
            {
                for (; t < end; ++t)
                    step (t, lanes, even);
            }
            else
            {
                if ((t & 1) != 0 && t < end)
                    step (t++, lanes, odd);

                for (; t + 1 < end; t += 2)
                {
                    step (t, lanes, even);
                    step (t + 1, lanes, odd);
                }

                if (t < end)
                    step (t++, lanes, even);
            }
        };

        stepUpTo (std::min (steps, firstFull), someLanesIdle);
        stepUpTo (lastFull + 1, everyLaneActive);
        stepUpTo (steps, someLanesIdle);

        for (int r = 0; r < registers; ++r)
        {
            for (int i = 0; i < width; ++i)
            {
                const auto lane = r * width + i;
                const auto k = lane / channels;

                if (k < sections)
                {
                    auto& state = block.states[(size_t) (lane % channels)].biquadState[(size_t) block.slots[(size_t) k]];
                    state[0] = s1[r][i];
                    state[1] = s2[r][i];
                }
            }
        }
    }

    /** monoWidth, stereoWidth: lanes per register for one and for two channels. */
    template <int monoWidth, int stereoWidth, int sections>
    [[gnu::always_inline]] inline void runBlock (const CascadeBlock& block, float* left, float* right, int numSamples) noexcept
    {
        if (right == nullptr)
        {
            MonoSamples<monoWidth> samples { left };
            run<monoWidth, sections> (block, samples, numSamples);
            return;
        }

        FramePieces pieces;
        pieces.run (left, right, numSamples, [&] (int n) __attribute__ ((always_inline))
        {
            InterleavedFrames<stereoWidth, sections> samples { pieces.frames() };
            run<stereoWidth, sections> (block, samples, n);
        });
    }

    template <int monoWidth, int stereoWidth>
    [[gnu::always_inline]] inline void runCascade (const CascadeBlock& block, int numSections, float* left, float* right, int numSamples) noexcept
    {
        withSectionCount (numSections, [&] (auto sections) __attribute__ ((always_inline))
        {
            runBlock<monoWidth, stereoWidth, decltype (sections)::value> (block, left, right, numSamples);
        });
    }

    /** What BesideGate holds for the second channel when there is one channel. */
    struct NoSecondChannel {};

    /** The gate in the cascade's own loop, on each sample just before section
        0 takes it in (GatePlace::beforeSections) or on each sample as the last
        section gives it out (afterSections). The gate's recursion and the
        sections' do not depend on each other, so the core overlaps them:
        each section waits on its own recursion, about a dozen cycles a step,
        while the gate's scalar work fills the units the sections leave idle.
        Samples is where the frames are read and given out; the gate keeps
        its channels' state in the object, which the loop's stores cannot
        alias, so it stays in registers. */
    template <class Samples, GatePlace place, int width>
    struct BesideGate
    {
        using Float = typename Lanes<width>::Float;
        static constexpr int channels = Samples::channels;

        [[gnu::always_inline]] Float fresh (int t) noexcept
        {
            if constexpr (place == GatePlace::afterSections)
            {
                return samples.fresh (t);
            }
            else if constexpr (channels == 1)
            {
                lastFresh = l.next (samples.samples[t]) - Float {};   // in every lane
                return lastFresh;
            }
            else
            {
                // The gated frame in every pair of lanes, as the frames' own
                // 8-byte load would put it there.
                const Float2 pair { l.next (samples.frames[2 * t]), r.next (samples.frames[2 * t + 1]) };
                double frame;
                std::memcpy (&frame, &pair, sizeof frame);
                lastFresh = (Float) (frame - typename Lanes<width>::Pairs {});
                return lastFresh;
            }
        }

        /** Once the block has run out, section 0's lanes are not updated: the
            last sample again, without gating it a second time. */
        [[gnu::always_inline]] Float freshAgain (int t) const noexcept
        {
            if constexpr (place == GatePlace::afterSections)
                return samples.freshAgain (t);
            else
                return lastFresh;
        }

        template <int lane>
        [[gnu::always_inline]] void giveOut (int f, Float v) noexcept
        {
            if constexpr (place == GatePlace::beforeSections)
            {
                samples.template giveOut<lane> (f, v);
            }
            else if constexpr (channels == 1)
            {
                samples.samples[f] = l.next (v[lane]);
            }
            else
            {
                const Float2 pair { l.next (v[lane]), r.next (v[lane + 1]) };
                std::memcpy (samples.frames + 2 * f, &pair, sizeof pair);
            }
        }

        Samples samples;
        GateChannel l;
        std::conditional_t<channels == 2, GateChannel, NoSecondChannel> r;
        Float lastFresh {};
    };

    template <int monoWidth, int stereoWidth, int sections, GatePlace place>
    [[gnu::always_inline]] inline GateBlockResult runBlockWithGate (const CascadeBlock& block, const GateParameters& gate,
                                                                     float* left, float* right, int numSamples) noexcept
    {
        auto& states = block.states;

        if (right == nullptr)
        {
            BesideGate<MonoSamples<monoWidth>, place, monoWidth> io { { left }, GateChannel (gate, states[0]), {} };
            run<monoWidth, sections> (block, io, numSamples);
            io.l.store (states[0]);
            return io.l.result();
        }

        FramePieces pieces;
        BesideGate<InterleavedFrames<stereoWidth, sections>, place, stereoWidth> io { { pieces.frames() }, GateChannel (gate, states[0]),
                                                                                      GateChannel (gate, states[1]) };
        pieces.run (left, right, numSamples, [&] (int n) __attribute__ ((always_inline))
        {
            run<stereoWidth, sections> (block, io, n);
        });

        io.l.store (states[0]);
        io.r.store (states[1]);
        return GateChannel::result (io.l, io.r);
    }

    template <int monoWidth, int stereoWidth, GatePlace place>
    [[gnu::always_inline]] inline GateBlockResult runCascadeWithGate (const CascadeBlock& block, int numSections, const GateParameters& gate,
                                                                       float* left, float* right, int numSamples) noexcept
    {
        return withSectionCount (numSections, [&] (auto sections) __attribute__ ((always_inline))
        {
            return runBlockWithGate<monoWidth, stereoWidth, decltype (sections)::value, place> (block, gate, left, right, numSamples);
        });
    }

    template <int monoWidth, int stereoWidth>
    [[gnu::always_inline]] inline GateBlockResult runWithGate (const CascadeBlock& block, int numSections, const GateParameters& gate,
                                                                GatePlace place, float* left, float* right, int numSamples) noexcept
    {
        if (place == GatePlace::beforeSections)
            return runCascadeWithGate<monoWidth, stereoWidth, GatePlace::beforeSections> (block, numSections, gate, left, right, numSamples);

        return runCascadeWithGate<monoWidth, stereoWidth, GatePlace::afterSections> (block, numSections, gate, left, right, numSamples);
    }

   #if defined (__x86_64__) || defined (__i386__)
    // The wider paths: the same code, compiled again inside functions built for
    // the wider instructions. Everything they call is inlined into them (the
    // helpers above are always_inline, as Clang's flatten reaches only the
    // direct calls), so no code built for AVX is shared with the baseline, and
    // no wide vector crosses a call between code built for different
    // instructions. -ffp-contract=off keeps the multiplies and adds apart
    // as on the baseline.
    [[gnu::target ("avx2"), gnu::flatten]]
    void runOnAvx2 (const CascadeBlock& block, int numSections, float* left, float* right, int numSamples) noexcept
    {
        runCascade<8, 8> (block, numSections, left, right, numSamples);
    }

    // One channel has at most eight lanes: they fill a 256-bit register,
    // which measures faster than half of a 512-bit one.
    [[gnu::target ("avx512f"), gnu::flatten]]
    void runOnAvx512 (const CascadeBlock& block, int numSections, float* left, float* right, int numSamples) noexcept
    {
        runCascade<8, 16> (block, numSections, left, right, numSamples);
    }

    [[gnu::target ("avx512f"), gnu::flatten]]
    GateBlockResult runWithGateOnAvx512 (const CascadeBlock& block, int numSections, const GateParameters& gate, GatePlace place,
                                         float* left, float* right, int numSamples) noexcept
    {
        return runWithGate<8, 16> (block, numSections, gate, place, left, right, numSamples);
    }
   #endif
}

bool SectionCascade::isConfiguredAs (const int* activeSlots, int count,
                                     const std::array<BiquadCoefficients, numFilterSlots>& coefficients) const noexcept
{
    if (! configured || count != numSections)
        return false;

    for (int k = 0; k < count; ++k)
    {
        const auto& c = coefficients[(size_t) activeSlots[k]];

        if (activeSlots[k] != slots[(size_t) k] || std::memcmp (&c, &sectionCoefficients[(size_t) k], sizeof c) != 0)
            return false;
    }

    return true;
}

void SectionCascade::configure (const int* activeSlots, int count,
                                const std::array<BiquadCoefficients, numFilterSlots>& coefficients) noexcept
{
    // Most changes of settings leave the EQ as it is (a threshold, a gain
    // outside it): its lanes then stay as they are laid out.
    if (isConfiguredAs (activeSlots, count, coefficients))
        return;

    configured = true;
    numSections = count;

    for (int k = 0; k < count; ++k)
    {
        slots[(size_t) k] = activeSlots[k];
        sectionCoefficients[(size_t) k] = coefficients[(size_t) activeSlots[k]];
    }

    for (int channels = 1; channels <= 2; ++channels)
    {
        auto& layout = layouts[(size_t) channels - 1];

        for (size_t lane = 0; lane < (size_t) CascadeLanes::count; ++lane)
        {
            const auto k = (int) lane / channels;
            const auto used = k < count;
            const auto& c = coefficients[(size_t) slots[(size_t) (used ? k : 0)]];

            layout.b0[lane] = used ? c[0] : 0.0f;
            layout.b1[lane] = used ? c[1] : 0.0f;
            layout.b2[lane] = used ? c[2] : 0.0f;
            layout.a1[lane] = used ? c[3] : 0.0f;
            layout.a2[lane] = used ? c[4] : 0.0f;

            for (int j = 0; j < maxSections; ++j)
                layout.upToSection[(size_t) j][lane] = used && k <= j ? -1 : 0;
        }
    }
}

void SectionCascade::process (float* left, float* right, std::array<ChannelState, 2>& channels, int numSamples) noexcept
{
    if (numSections == 0 || numSamples <= 0)
        return;

    const CascadeBlock block { layouts[right != nullptr ? 1 : 0], slots, channels };

    switch (vectorPath)
    {
       #if defined (__x86_64__) || defined (__i386__)
        case VectorPath::avx512: runOnAvx512 (block, numSections, left, right, numSamples); return;
        case VectorPath::avx2:   runOnAvx2 (block, numSections, left, right, numSamples); return;
       #endif
        default: break;
    }

    runCascade<4, 4> (block, numSections, left, right, numSamples);
}

GateBlockResult SectionCascade::processWithGate (const GateParameters& gate, GatePlace place, float* left, float* right,
                                                 std::array<ChannelState, 2>& channels, int numSamples) noexcept
{
    const CascadeBlock block { layouts[right != nullptr ? 1 : 0], slots, channels };

   #if defined (__x86_64__) || defined (__i386__)
    if (vectorPath == VectorPath::avx512 && numSections > 0 && numSamples > 0)
        return runWithGateOnAvx512 (block, numSections, gate, place, left, right, numSamples);
   #endif

    // With sixteen vector registers (AVX2, SSE2) the sections' coefficients
    // and states and the gate's together do not fit: on AVX2 the shared loop
    // measured slower than the two loops one after the other, so there, and
    // on SSE2, they keep their own loops. AVX-512 has thirty-two.
    if (place == GatePlace::afterSections)
        process (left, right, channels, numSamples);

    const auto result = processGate (gate, channels, left, right, numSamples, vectorPath);

    if (place == GatePlace::beforeSections)
        process (left, right, channels, numSamples);

    return result;
}

} // namespace velorn
