#include "Compressor.h"

#include "FastMath.h"
#include "Float4.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace velorn
{
namespace
{
    constexpr float minimumLevel = 1.0e-9f;
    constexpr float log2Of10Over20 = 0.1660964f;
    constexpr float makeupGlidePerSample = 0.01f;
    constexpr float makeupSnap = 1.0e-5f;

    constexpr int chunkSize = 256;

    /** The gain the compressor heads for at one sample's detector peak: the
        static curve with a hard knee, computed in dB and turned back into a
        linear gain, in three steps. It does not depend on the gain state, so
        it runs ahead of the ballistics, four samples at a time. */
    struct GainComputer
    {
        float thresholdDb, ratio;

        /** The level in dB of a peak. */
        static float levelOf (float peak) noexcept { return fastGainToDb (std::max (peak, minimumLevel)); }

        static Float4 levelOf (Float4 peak) noexcept { return fastGainToDb (max4 (peak, splat4 (minimumLevel))); }

        /** The gain change in octaves (log2) at a level, limited to [-24, 8]. */
        float exponentAt (float levelDb) const noexcept
        {
            const auto d = levelDb > thresholdDb
                               ? (thresholdDb + (levelDb - thresholdDb) / ratio - levelDb) * log2Of10Over20
                               : 0.0f;
            return std::clamp (d, -24.0f, 8.0f);
        }

        /** exponentAt() for four levels, with the knee's choice and std::clamp
            written as the same comparisons lane by lane. */
        Float4 exponentAt (Float4 levelDb) const noexcept
        {
            const auto above = levelDb > thresholdDb;
            const auto d = select (above, (thresholdDb + (levelDb - thresholdDb) / ratio - levelDb) * log2Of10Over20, Float4 {});
            const auto low = splat4 (-24.0f), high = splat4 (8.0f);
            return select (d < low, low, select (high < d, high, d));
        }
    };

    /** One step of the make-up's glide without the snap to the target. */
    float glideStep (float smoothed, float targetGain) noexcept
    {
        return smoothed + (targetGain - smoothed) * makeupGlidePerSample;
    }

    /** Whether a glide that has reached m snaps to the target. */
    bool snaps (float m, float targetGain) noexcept { return std::abs (targetGain - m) < makeupSnap; }

    /** The make-up's glide 1 % of the remaining way per sample, snapping to
        the target once within makeupSnap of it. Until it snaps, the make-up
        follows the plain glide exactly; afterwards it is the target. So the
        glide runs on its own, a recursion of three operations, and the snap
        is a sticky flag beside it rather than a choice within it. */
    struct MakeupGlide
    {
        MakeupGlide (float smoothed, float targetGain) noexcept
            : target (targetGain), plain (smoothed),
              // Once the make-up has arrived, each step gives back the target
              // exactly. It can also stop short: when 1 % of the remaining
              // way is less than half a float step, a step gives back the
              // make-up itself, which then stays where it is for good, a
              // little outside the snapping distance (2.1751924 against
              // 2.1752040, for example). Either way the glide is skipped.
              settled (smoothed == targetGain
                       || (glideStep (smoothed, targetGain) == smoothed && ! snaps (smoothed, targetGain)))
        {
        }

        float next() noexcept
        {
            plain = glideStep (plain, target);
            arrived = arrived | snaps (plain, target);
            return current();
        }

        float current() const noexcept { return arrived ? target : plain; }

        float target;
        float plain;
        bool arrived = false;
        bool settled;
    };

    /** What the compressor carries from one chunk to the next. */
    struct Carry
    {
        float gain, makeup, minimumGain;
    };

    /** The compressor over one chunk, as a software pipeline of stages on
        groups of four samples. On iteration j the stages work on different
        groups: the key filters on group j, the levels of group j - lag (0
        without key filters, else their own delay of a sample plus three
        groups, see below), the gain changes of group j - lag - 1, the
        linear targets of group j - lag - 2, the ballistics of group j - lag
        - 3, and the applied gains of group j - lag - 6. Every stage
        but the ballistics and the key filters works on four samples at once;
        each is a short chain of dependent operations, and the chains of one
        iteration do not depend on each other, so the core overlaps the gain
        computer's long arithmetic and the key filters' recursion with the
        ballistics' one-sample recursion. Each sample still passes through the
        same operations in the same order.

        The state lives in local variables, which the stores of compressed
        samples cannot alias, so it stays in registers. Everything a chunk
        calls is inlined into it (flatten): a pipeline iteration called as a
        function would need that state in memory. */
    template <int channels, typename Filter>
    __attribute__ ((flatten)) void runChunk (const CompressorParameters& comp, Carry& carry, const Filter& filterToRun,
                                             float* l, float* r, const float* dl, const float* dr, int n) noexcept
    {
        auto filter = filterToRun;   // a local copy whose address never escapes, so its lanes stay in registers
        const GainComputer computer { comp.thresholdDb, comp.ratio };
        const auto attack = comp.attackCoef, release = comp.releaseCoef;
        const auto attackInput = 1.0f - attack, releaseInput = 1.0f - release;
        const auto makeupTarget = comp.makeupGain;
        auto gain = carry.gain;
        auto makeup = carry.makeup;
        auto minimumGain = carry.minimumGain;
        MakeupGlide glide (makeup, makeupTarget);

        alignas (16) float work[chunkSize];    // each group's levels, then gain changes, then targets
        alignas (16) float gains[chunkSize];   // the gains to apply, make-up included

        auto peakOf = [&] (int i)
        {
            return channels == 2 ? std::max (std::abs (dl[i]), std::abs (dr[i])) : std::abs (dl[i]);
        };

        // The filters over samples [from, to): no steady step takes in sample 0.
        auto filterSamples = [&] (int from, int to, auto isSteady)
        {
            for (int k = from; k < to; ++k)
            {
                if (! isSteady && k == 0)
                    filter.first();
                else
                    filter.next (k);
            }
        };

        auto levels = [&] (int i)
        {
            auto peak = abs4 (load4 (dl + i));

            if constexpr (channels == 2)
                peak = max4 (peak, abs4 (load4 (dr + i)));

            store4 (work + i, GainComputer::levelOf (peak));
        };

        auto exponents = [&] (int i) { store4 (work + i, computer.exponentAt (load4 (work + i))); };
        auto targets = [&] (int i) { store4 (work + i, fastExp2 (load4 (work + i))); };

        // Moves the gain towards one sample's target; returns the gain to
        // apply to the sample, make-up included.
        auto step = [&] (float target)
        {
            // Both ballistics are worked out and one is kept: the same numbers
            // as choosing the coefficient first, with the choice off the
            // gain's critical path.
            const auto rising = release * gain + releaseInput * target;
            const auto falling = attack * gain + attackInput * target;
            gain = gain <= target ? rising : falling;
            minimumGain = std::min (minimumGain, gain);

            if (! glide.settled)
                makeup = glide.next();

            return makeup * gain;
        };

        auto ballistics = [&] (int i)
        {
            for (int k = i; k < i + 4; ++k)
                gains[k] = step (work[k]);
        };

        auto applyGains = [&] (int i)
        {
            const auto g = load4 (gains + i);
            store4 (l + i, load4 (l + i) * g);

            if constexpr (channels == 2)
                store4 (r + i, load4 (r + i) * g);
        };

        // The gains are stored one at a time and read four at a time: a read
        // that soon after the stores would wait for them to reach the cache,
        // so the gains are applied three groups after the ballistics.
        // The key filters store their samples one at a time and the levels
        // read them four at a time, so the levels, too, wait a few groups.
        constexpr int lag = Filter::writes ? Filter::lag + 3 : 0;
        constexpr int lastStage = lag + 6;
        constexpr std::false_type checked;
        constexpr std::true_type steady;

        const auto groups = n / 4;

        auto iteration = [&] (int j, auto isSteady)
        {
            auto has = [&] (int group) { return isSteady || (group >= 0 && group < groups); };

            if (has (j))
            {
                filterSamples (4 * j, 4 * j + 4, isSteady);
            }
            else if (j == groups)
            {
                // The samples after the last whole group, and the filters' last ones.
                filterSamples (4 * groups, n, isSteady);
                filter.finish (n);
            }

            if (has (j - lag))       levels (4 * (j - lag));
            if (has (j - lag - 1))   exponents (4 * (j - lag - 1));
            if (has (j - lag - 2))   targets (4 * (j - lag - 2));
            if (has (j - lag - 3))   ballistics (4 * (j - lag - 3));
            if (has (j - lastStage)) applyGains (4 * (j - lastStage));
        };

        int j = 0;

        for (; j < std::min (lastStage, groups + lastStage); ++j)
            iteration (j, checked);

        for (; j < groups; ++j)
            iteration (j, steady);

        for (; j < groups + lastStage; ++j)
            iteration (j, checked);

        for (int i = groups * 4; i < n; ++i)
        {
            const auto g = step (fastExp2 (computer.exponentAt (GainComputer::levelOf (peakOf (i)))));
            l[i] *= g;

            if constexpr (channels == 2)
                r[i] *= g;
        }

        carry = { gain, makeup, minimumGain };
    }

    /** The compressor over a block, one chunk after the other. With a key
        path, the key's filters run from input into the detector buffers;
        without one, the detector hears the compressed samples themselves. */
    template <int channels>
    float run (const CompressorParameters& comp, CompressorState& state, float* left, float* right,
               const KeyPath* key, std::array<KeyFilterState, 2>* keyStates, DetectorInput input, float* detectorLeft,
               float* detectorRight, int numSamples) noexcept
    {
        Carry carry { state.compGain, state.makeupGainSmoothed, 1.0f };

        for (int start = 0; start < numSamples; start += chunkSize)
        {
            const auto n = std::min (chunkSize, numSamples - start);
            auto* l = left + start;
            auto* r = channels == 2 ? right + start : nullptr;
            auto* dl = detectorLeft + start;
            auto* dr = channels == 2 ? detectorRight + start : nullptr;
            auto chunk = [&] (auto& filter) { runChunk<channels> (comp, carry, filter, l, r, dl, dr, n); };

            if (key == nullptr)
            {
                UnfilteredKey unfiltered;
                chunk (unfiltered);
            }
            else
            {
                const DetectorInput chunkInput { input.left + start, channels == 2 ? input.right + start : nullptr };
                withKeyFilter<channels> (*key, *keyStates, chunkInput, dl, dr, chunk);
            }
        }

        state.compGain = carry.gain;
        state.makeupGainSmoothed = carry.makeup;
        return carry.minimumGain;
    }
}

float processCompressor (const CompressorParameters& comp, CompressorState& state,
                         float* left, float* right, int numSamples, VectorPath path) noexcept
{
    return runForVectorPath (path, [&]
    {
        if (right == nullptr)
            return run<1> (comp, state, left, right, nullptr, nullptr, {}, left, right, numSamples);

        return run<2> (comp, state, left, right, nullptr, nullptr, {}, left, right, numSamples);
    });
}

float processCompressor (const CompressorParameters& comp, CompressorState& state, float* left, float* right,
                         const KeyPath& key, std::array<KeyFilterState, 2>& keyStates,
                         DetectorInput input, float* detectorLeft, float* detectorRight, int numSamples,
                         VectorPath path) noexcept
{
    return runForVectorPath (path, [&]
    {
        if (right == nullptr)
            return run<1> (comp, state, left, right, &key, &keyStates, input, detectorLeft, nullptr, numSamples);

        return run<2> (comp, state, left, right, &key, &keyStates, input, detectorLeft, detectorRight, numSamples);
    });
}

} // namespace velorn
