/*
 * Runs audio through a gate, an EQ and a compressor one sample at a time. The apply calls install
 * settings; process then walks each sample through a row of the order table, where slot 1 is the
 * gate, 2 the filters and EQ, 3 the compressor, and 0 does nothing. Filter, envelope and gain
 * state carries over between calls, so cutting a signal into other block sizes gives the same
 * samples. The order of the float operations is part of the result: regrouping them can change the
 * last bits.
 */
#pragma once

// A deliberately plain model of the signal path: one sample at a time through
// input gain and polarity, the modules in chain order and output gain, written
// straight from the processing rules with no block-wise restructuring. The
// optimised ChannelStrip must match it bit for bit.

#include "dsp/FastMath.h"
#include "dsp/Gate.h"
#include "dsp/KernelSettings.h"
#include "dsp/KeySettings.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace velorn::reference
{

// Slot order of every "moduleOrder" value, written out as a table rather than
// computed, so that the decoder is checked against it.
inline constexpr std::array<std::array<int, 4>, 24> moduleOrderTable { {
    { 0, 1, 2, 3 }, { 0, 1, 3, 2 }, { 0, 2, 1, 3 }, { 0, 2, 3, 1 }, { 0, 3, 1, 2 }, { 0, 3, 2, 1 },
    { 1, 0, 2, 3 }, { 1, 0, 3, 2 }, { 1, 2, 0, 3 }, { 1, 2, 3, 0 }, { 1, 3, 0, 2 }, { 1, 3, 2, 0 },
    { 2, 0, 1, 3 }, { 2, 0, 3, 1 }, { 2, 1, 0, 3 }, { 2, 1, 3, 0 }, { 2, 3, 0, 1 }, { 2, 3, 1, 0 },
    { 3, 0, 1, 2 }, { 3, 0, 2, 1 }, { 3, 1, 0, 2 }, { 3, 1, 2, 0 }, { 3, 2, 0, 1 }, { 3, 2, 1, 0 },
} };

// Follows one stream. It has no reset, so a test that needs a start from rest needs a new object.
class ReferenceStrip
{
public:
    /** Takes a record that is already valid and within its limits. */
    void apply (const KernelSettings& settings)
    {
        s = settings;

        // A compressor that is off is not run, so its gains would stay frozen; back at 1, it
        // starts again without reduction.
        if (s.compressorOn == 0)
            compGain = makeupGainSmoothed = 1.0f;

        // The factor is log2 (10) / 20, which turns decibels into a power of two: -60 dB becomes
        // about -9.966, a linear threshold of about 0.001.
        thresholdLinear = fastExp2 (std::clamp (s.gateThresholdDb * 0.1660964f, -24.0f, 8.0f));
    }

    /** The key settings; a filter that comes on starts from rest. */
    void applyKey (const KeySettings& settings)
    {
        for (int module = 0; module < 2; ++module)
        {
            const auto& before = module == 0 ? key.gate : key.compressor;
            const auto& after = module == 0 ? settings.gate : settings.compressor;

            for (int c = 0; c < 2; ++c)
            {
                // Only the step from off to on clears the state, which stood still while the
                // filter was off. A filter that stays on keeps it through a change of
                // coefficients.
                if (after.highPassOn && ! before.highPassOn)
                    keyState[module][c][0][0] = keyState[module][c][0][1] = 0.0f;

                if (after.lowPassOn && ! before.lowPassOn)
                    keyState[module][c][1][0] = keyState[module][c][1][1] = 0.0f;
            }
        }

        // Replaced last, because the loop compares the old switches with the new.
        key = settings;
    }

    void process (float* left, float* right, int numSamples) { process (left, right, nullptr, nullptr, numSamples); }

    /** keyLeft is nullptr for no key (silence), keyRight for a mono key. */
    void process (float* left, float* right, const float* keyLeft, const float* keyRight, int numSamples)
    {
        const bool stereo = right != nullptr;
        float minComp = 1.0f, minGate = 1.0f;
        gateKeyPeak = 0.0f;

        for (int i = 0; i < numSamples; ++i)
        {
            const float g = s.phase != 0 ? -s.inputGain : s.inputGain;
            float x[2] = { left[i] * g, stereo ? right[i] * g : 0.0f };
            const float k[2] = { keyLeft != nullptr ? keyLeft[i] : 0.0f,
                                 keyRight != nullptr ? keyRight[i] : keyLeft != nullptr ? keyLeft[i] : 0.0f };
            float heard[2] {};

            // The order must be from 0 to 23; it is not checked here. Order 19 is { 3, 0, 2, 1 }:
            // compressor, then EQ, then gate.
            for (const auto slot : moduleOrderTable[(size_t) s.moduleOrder])
            {
                const bool listening = (slot == 1 && key.listen == KeyListen::gate) || (slot == 3 && key.listen == KeyListen::compressor);
                const bool running = (slot == 1 && s.gateOn != 0) || (slot == 3 && s.compressorOn != 0);

                if (slot == 2 && eqInChain())
                    eqSample (x, stereo);

                // A module being listened to runs its detector even when switched off, but then
                // leaves the signal alone.
                if ((slot != 1 && slot != 3) || ! (running || listening))
                    continue;

                float d[2];
                detectorSample (slot == 1 ? 0 : 1, x, k, stereo, d);

                if (slot == 1 && key.gate.external)
                    gateKeyPeak = std::max ({ gateKeyPeak, std::abs (d[0]), stereo ? std::abs (d[1]) : 0.0f });

                if (listening)
                    heard[0] = d[0], heard[1] = d[1];

                if (running && slot == 1)
                    gateSample (x, d, stereo, minGate);
                else if (running)
                    compressorSample (x, d, stereo, minComp);
            }

            const bool listened = key.listen != KeyListen::off;
            // Listening replaces the output with the detector's signal, without output gain. The
            // modules have still run, so their state is up to date when listening ends.
            left[i] = listened ? heard[0] : x[0] * s.outputGain;

            if (stereo)
                right[i] = listened ? heard[1] : x[1] * s.outputGain;
        }

        gateDb = s.gateOn != 0 ? fastGainToDb (std::max (minGate, 1.0e-9f)) : 0.0f;
        compDb = s.compressorOn != 0 ? fastGainToDb (std::max (minComp, 1.0e-9f)) : 0.0f;
    }

    float gateDb = 0.0f, compDb = 0.0f;
    bool gateOpen = true;
    float gateKeyPeak = 0.0f;

private:
    bool eqInChain() const
    {
        const bool anyBand = s.lowOn + s.lowMidOn + s.mid1On + s.mid2On + s.highMidOn + s.highOn > 0;
        // The high-pass and low-pass share the EQ's slot but not its switch, so they work with
        // eqOn at 0.
        return (s.filtersOn != 0 && (s.highPassOn != 0 || s.lowPassOn != 0)) || (s.eqOn != 0 && anyBand);
    }

    /** What a module's detector hears at this sample: its own input or the
        key, through the key filters that are on. */
    void detectorSample (int module, const float* x, const float* k, bool stereo, float* d)
    {
        const auto& path = module == 0 ? key.gate : key.compressor;

        for (int c = 0; c < (stereo ? 2 : 1); ++c)
        {
            float v = path.external ? k[c] : x[c];

            for (int f = 0; f < 2; ++f)
            {
                if (! (f == 0 ? path.highPassOn : path.lowPassOn))
                    continue;

                const auto& b = f == 0 ? path.highPass : path.lowPass;
                auto& st = keyState[module][c][f];
                const float y = b[0] * v + st[0];
                // Uses st[1] from the previous sample, so it must come before the next line. The
                // terms are added in another order than in section, which can round differently.
                st[0] = b[1] * v + st[1] - b[3] * y;
                st[1] = b[2] * v - b[4] * y;
                v = y;
            }

            d[c] = v;
        }
    }

    void gateSample (float* x, const float* d, bool stereo, float& minGate)
    {
        bool open = false;
        float m = 1.0f;

        for (int c = 0; c < (stereo ? 2 : 1); ++c)
        {
            float& e = envelope[c];
            float& gg = gateGain[c];
            const float a = std::abs (d[c]);

            // The envelope jumps to a louder sample at once and decays by the detector coefficient
            // otherwise. Each channel has its own envelope and gain.
            if (a > e)
                e = a;
            else
                e = a * (1.0f - s.gateDetectorCoef) + e * s.gateDetectorCoef;

            const float target = e >= thresholdLinear ? 1.0f : s.gateRange;

            // Judged by the target, not the current gain, so a gate whose range is 0.999 or more
            // always reads as open. One open channel is enough.
            if (target >= 0.999f)
                open = true;

            // Release when the gain falls or holds, attack when it rises. With k = 0.9, a gain of
            // 1 heading for 0.1 becomes 0.91 after one sample.
            const float k = target <= gg ? s.gateReleaseCoef : s.gateAttackCoef;
            gg = k * gg + (1.0f - k) * target;
            x[c] = x[c] * gg;
            m = std::min (m, gg);
        }

        minGate = std::min (minGate, m);
        gateOpen = open;
    }

    void section (int slot, int c, float& x)
    {
        const auto& k = s.coefficients[(size_t) slot];
        auto& st = biquad[c][slot];
        const float y = k[0] * x + st[0];
        st[0] = k[1] * x - k[3] * y + st[1];
        st[1] = k[2] * x - k[4] * y;
        x = y;
    }

    void eqSample (float* x, bool stereo)
    {
        // Must keep the order of the coefficient sets, where 0 and 1 are the filters and 2 to 7
        // these bands.
        const int bandSwitches[6] = { s.lowOn, s.lowMidOn, s.mid1On, s.mid2On, s.highMidOn, s.highOn };

        for (int c = 0; c < (stereo ? 2 : 1); ++c)
        {
            if (s.filtersOn != 0)
            {
                if (s.highPassOn != 0) section (0, c, x[c]);
                if (s.lowPassOn != 0) section (1, c, x[c]);
            }

            if (s.eqOn != 0)
                for (int b = 0; b < 6; ++b)
                    if (bandSwitches[b] != 0)
                        section (2 + b, c, x[c]);
        }
    }

    void compressorSample (float* x, const float* heard, bool stereo, float& minComp)
    {
        // The louder channel drives one gain for both, so the stereo balance is kept.
        const float peak = stereo ? std::max (std::abs (heard[0]), std::abs (heard[1])) : std::abs (heard[0]);
        const float levelDb = fastGainToDb (std::max (peak, 1.0e-9f));
        const float T = s.compThresholdDb, R = s.compRatio;
        // With T = -20, R = 4 and a level of -8 dB, the output should be -17, a change of -9 dB,
        // or about -1.495 as a power of two and a gain near 0.355.
        const float d = levelDb > T ? (T + (levelDb - T) / R - levelDb) * 0.1660964f : 0.0f;
        const float target = fastExp2 (std::clamp (d, -24.0f, 8.0f));
        const float k = compGain <= target ? s.compReleaseCoef : s.compAttackCoef;
        compGain = k * compGain + (1.0f - k) * target;
        minComp = std::min (minComp, compGain);

        const float M = s.makeupGain;
        float m = makeupGainSmoothed + (M - makeupGainSmoothed) * 0.01f;

        // Each step covers a hundredth of the remaining gap, so without this snap the gain would
        // only creep towards its goal.
        if (std::abs (M - m) < 1.0e-5f)
            m = M;

        makeupGainSmoothed = m;
        // The two gains are multiplied first; applying them to the sample one by one could round
        // differently.
        x[0] = x[0] * (makeupGainSmoothed * compGain);

        if (stereo)
            x[1] = x[1] * (makeupGainSmoothed * compGain);
    }

    KernelSettings s {};
    KeySettings key {};
    float keyState[2][2][2][2] {};   ///< [gate, compressor][channel][high-pass, low-pass][s1, s2]
    float thresholdLinear = 0.0f;
    // The gate gain starts at 1, so the first samples pass and a quiet start closes at the release
    // rate.
    float envelope[2] {}, gateGain[2] { 1.0f, 1.0f };
    float biquad[2][8][2] {};
    float compGain = 1.0f, makeupGainSmoothed = 1.0f;
};

} // namespace velorn::reference
