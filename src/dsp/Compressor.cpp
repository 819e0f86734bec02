#include "Compressor.h"

#include "FastMath.h"

#include <algorithm>
#include <cmath>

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
        linear gain. It does not depend on the gain state, so a whole chunk of
        targets is computed before the ballistics run. */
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

    /** Applies step to the n values of io in place, four at a time where it
        can, and one at a time for the rest. */
    template <class Step>
    void inPlace (float* io, int n, Step step) noexcept
    {
        int i = 0;

        for (; i + 4 <= n; i += 4)
            store4 (io + i, step (load4 (io + i)));

        for (; i < n; ++i)
            io[i] = step (io[i]);
    }

    /** The gain computer's targets for a chunk, in three passes: the levels,
        the gain changes, then the linear gains. Each of the three is a short
        chain of dependent operations on four samples; written as one long
        chain, the core could work on fewer samples at a time, and the whole
        took nearly twice as long. */
    void computeTargets (const GainComputer& computer, const float* l, const float* r, float* targets, int n) noexcept
    {
        int i = 0;

        for (; i + 4 <= n; i += 4)
        {
            auto peak = abs4 (load4 (l + i));

            if (r != nullptr)
                peak = max4 (peak, abs4 (load4 (r + i)));

            store4 (targets + i, GainComputer::levelOf (peak));
        }

        for (; i < n; ++i)
            targets[i] = GainComputer::levelOf (r != nullptr ? std::max (std::abs (l[i]), std::abs (r[i])) : std::abs (l[i]));

        inPlace (targets, n, [&computer] (auto levelDb) { return computer.exponentAt (levelDb); });
        inPlace (targets, n, [] (auto exponent) { return fastExp2 (exponent); });
    }

    float glideMakeup (float smoothed, float targetGain) noexcept
    {
        auto m = smoothed + (targetGain - smoothed) * makeupGlidePerSample;

        if (std::abs (targetGain - m) < makeupSnap)
            m = targetGain;

        return m;
    }
}

float processCompressor (const CompressorParameters& comp, CompressorState& state,
                         float* left, float* right, int numSamples) noexcept
{
    const GainComputer computer { comp.thresholdDb, comp.ratio };
    const auto attack = comp.attackCoef, release = comp.releaseCoef;
    const auto attackInput = 1.0f - attack, releaseInput = 1.0f - release;
    const auto makeupTarget = comp.makeupGain;
    auto gain = state.compGain;
    auto makeup = state.makeupGainSmoothed;
    auto minimumGain = 1.0f;
    float targets[chunkSize];

    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const auto n = std::min (chunkSize, numSamples - start);
        auto* l = left + start;
        auto* r = right != nullptr ? right + start : nullptr;

        computeTargets (computer, l, r, targets, n);

        // Once the make-up has arrived, each glide step gives back the target
        // exactly, so the glide is skipped until the target moves.
        const auto makeupSettled = makeup == makeupTarget;

        for (int i = 0; i < n; ++i)
        {
            // Both ballistics are worked out and one is kept: the same numbers
            // as choosing the coefficient first, with the choice off the
            // gain's critical path.
            const auto target = targets[i];
            const auto rising = release * gain + releaseInput * target;
            const auto falling = attack * gain + attackInput * target;
            gain = gain <= target ? rising : falling;
            minimumGain = std::min (minimumGain, gain);

            if (! makeupSettled)
                makeup = glideMakeup (makeup, makeupTarget);

            const auto g = makeup * gain;
            l[i] *= g;

            if (r != nullptr)
                r[i] *= g;
        }
    }

    state.compGain = gain;
    state.makeupGainSmoothed = makeup;
    return minimumGain;
}

} // namespace velorn
