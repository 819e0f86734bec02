/*
 * Turns plain parameter values into the record of switches, gains and coefficients. One shared
 * step fills in everything except the filter sections, then the sections follow in slot order, and
 * the checksum is taken last, over the finished record. The free function designs every section on
 * each call, while the builder class keeps the previous values, rate and coefficients and copies a
 * section whose inputs are unchanged. Its build() rewrites that memory without a lock, so calls on
 * one builder must not overlap.
 */
#include "SettingsBuilder.h"

#include "FastMath.h"
#include "FilterDesign.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velorn
{
namespace
{
    constexpr double nyquistFraction = 0.45;
    constexpr float gateDetectorSeconds = 0.05f;
    constexpr float minimumTimeMs = 0.01f;
    constexpr float maximumAutoGainDb = 9.0f;
    constexpr float maximumMakeupDb = 24.0f;

    std::int32_t isOn (float value) noexcept { return value >= 0.5f ? 1 : 0; }

    // Compares representations, not values: a NaN matches itself, whereas 0.0 and -0.0 differ,
    // which costs no more than a needless design.
    bool sameBits (float a, float b) noexcept { return std::memcmp (&a, &b, sizeof a) == 0; }
    bool sameBits (double a, double b) noexcept { return std::memcmp (&a, &b, sizeof a) == 0; }

    /** The values a section's coefficients are designed from, by slot (a
        null entry: none). */
    using SectionInputs = std::array<float SettingValues::*, 3>;

    // Indexed by slot, so the rows must stand in the order of the slot numbers that
    // designSection() switches on. A value that a design reads but its row leaves out would let
    // build() reuse outdated coefficients.
    constexpr std::array<SectionInputs, numFilterSlots> sectionInputs {
        SectionInputs { &SettingValues::highPass, nullptr, nullptr },
        SectionInputs { &SettingValues::lowPass, nullptr, nullptr },
        SectionInputs { &SettingValues::lowFreq, &SettingValues::lowGain, nullptr },
        SectionInputs { &SettingValues::lowMidFreq, &SettingValues::lowMidGain, &SettingValues::lowMidQ },
        SectionInputs { &SettingValues::mid1Freq, &SettingValues::mid1Gain, &SettingValues::mid1Q },
        SectionInputs { &SettingValues::mid2Freq, &SettingValues::mid2Gain, &SettingValues::mid2Q },
        SectionInputs { &SettingValues::highMidFreq, &SettingValues::highMidGain, &SettingValues::highMidQ },
        SectionInputs { &SettingValues::highFreq, &SettingValues::highGain, nullptr },
    };

    bool sameSectionInputs (int slot, const SettingValues& a, const SettingValues& b) noexcept
    {
        for (const auto member : sectionInputs[(size_t) slot])
            if (member != nullptr && ! sameBits (a.*member, b.*member))
                return false;

        return true;
    }

    /** One section's coefficients, every frequency limited to 0.45 x fs first. */
    BiquadCoefficients designSection (int slot, const SettingValues& v, double fs) noexcept
    {
        // At 48 kHz the limit is 21600 Hz, so the default low-pass of 22000 Hz is designed at
        // 21600.
        const auto nyquistLimit = static_cast<float> (nyquistFraction * fs);
        auto limitFrequency = [nyquistLimit] (float f) { return std::min (f, nyquistLimit); };

        switch (slot)
        {
            case lowCut:    return FilterDesign::makeHighPass (fs, limitFrequency (v.highPass));
            case highCut:   return FilterDesign::makeLowPass (fs, limitFrequency (v.lowPass));
            case lowShelf:  return FilterDesign::makeLowShelf (fs, limitFrequency (v.lowFreq), FilterDesign::shelfQ, decibelsToGain (v.lowGain));
            case lowMid:    return FilterDesign::makePeakFilter (fs, limitFrequency (v.lowMidFreq), v.lowMidQ, decibelsToGain (v.lowMidGain));
            case mid1:      return FilterDesign::makePeakFilter (fs, limitFrequency (v.mid1Freq), v.mid1Q, decibelsToGain (v.mid1Gain));
            case mid2:      return FilterDesign::makePeakFilter (fs, limitFrequency (v.mid2Freq), v.mid2Q, decibelsToGain (v.mid2Gain));
            case highMid:   return FilterDesign::makePeakFilter (fs, limitFrequency (v.highMidFreq), v.highMidQ, decibelsToGain (v.highMidGain));
            default:        return FilterDesign::makeHighShelf (fs, limitFrequency (v.highFreq), FilterDesign::shelfQ, decibelsToGain (v.highGain));
        }
    }

    /** One-pole smoothing coefficient for a time constant in milliseconds. */
    float onePoleCoefficient (float timeMs, float sampleRate) noexcept
    {
        // The time becomes a number of samples n and the result is exp(-1/n): 10 ms at 48 kHz is
        // 480 samples, giving about 0.998. The lower limit on the time keeps a setting of 0 ms
        // from dividing by zero.
        return std::exp (-1.0f / (std::max (timeMs, minimumTimeMs) * 0.001f * sampleRate));
    }
}

float decibelsToGain (float decibels) noexcept
{
    constexpr float minusInfinityDb = -100.0f;
    // At -100 dB and below the gain is exactly zero; above that, -20 dB gives 0.1.
    return decibels > minusInfinityDb ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
}

float compressorAutoGainDb (float thresholdDb, float ratio) noexcept
{
    // A threshold of -18 dB at a ratio of 4 gives 0.75 * 18 * 0.5 = 6.75 dB. At -40 dB the product
    // is 15, which is held to 9, and a threshold above 0 dB with that ratio gives 0.
    return std::clamp ((1.0f - 1.0f / ratio) * thresholdDb * -0.5f, 0.0f, maximumAutoGainDb);
}

float compressorMakeupDb (float thresholdDb, float ratio, float makeupDb, bool autoGain) noexcept
{
    const auto automatic = autoGain ? compressorAutoGainDb (thresholdDb, ratio) : 0.0f;
    // A negative manual amount can cancel the automatic part but not go past it: 6.75 - 10 gives 0
    // dB.
    return std::clamp (automatic + makeupDb, 0.0f, maximumMakeupDb);
}

namespace
{
    /** Everything but the sections' coefficients and the checksum. */
    KernelSettings buildSwitchesGainsAndDynamics (const SettingValues& v, double fs) noexcept
    {
        const auto fsf = static_cast<float> (fs);

        KernelSettings s {};
        s.settingsTag = kernelSettingsTag;

        s.bypass = isOn (v.bypass);
        s.phase = isOn (v.phase);
        // Rounded before it is limited, so 22.6 gives 23 and -3 gives 0.
        s.moduleOrder = std::clamp (static_cast<std::int32_t> (std::lround (v.moduleOrder)), 0, 23);
        s.filtersOn = isOn (v.filtersOn);
        s.highPassOn = isOn (v.highPassOn);
        s.lowPassOn = isOn (v.lowPassOn);
        s.gateOn = isOn (v.gateOn);
        s.eqOn = isOn (v.eqOn);
        s.lowOn = isOn (v.lowOn);
        s.lowMidOn = isOn (v.lowMidOn);
        s.mid1On = isOn (v.mid1On);
        s.mid2On = isOn (v.mid2On);
        s.highMidOn = isOn (v.highMidOn);
        s.highOn = isOn (v.highOn);
        s.compressorOn = isOn (v.compressorOn);

        s.inputGain = decibelsToGain (v.inputGain);
        s.outputGain = decibelsToGain (v.outputGain);

        s.gateThresholdDb = v.gateThreshold;
        s.gateRange = decibelsToGain (v.gateRange);
        s.gateAttackCoef = onePoleCoefficient (v.gateAttack, fsf);
        s.gateReleaseCoef = onePoleCoefficient (v.gateRelease, fsf);
        s.gateDetectorCoef = std::exp (-1.0f / (gateDetectorSeconds * fsf));

        s.compThresholdDb = v.compThreshold;
        s.compRatio = v.compRatio;
        s.compAttackCoef = onePoleCoefficient (v.compAttack, fsf);
        s.compReleaseCoef = onePoleCoefficient (v.compRelease, fsf);
        s.makeupGain = decibelsToGain (compressorMakeupDb (s.compThresholdDb, s.compRatio, v.compMakeup, isOn (v.compAutoGain) != 0));
        return s;
    }
}

KernelSettings buildKernelSettings (const SettingValues& v, double preparedSampleRate) noexcept
{
    // A rate of zero or less is taken as 1 Hz, so the time constants have something to divide by.
    const auto fs = std::max (preparedSampleRate, 1.0);
    auto s = buildSwitchesGainsAndDynamics (v, fs);

    for (int slot = 0; slot < numFilterSlots; ++slot)
        s.coefficients[(size_t) slot] = designSection (slot, v, fs);

    s.settingsChecksum = computeSettingsChecksum (s);
    return s;
}

KernelSettings KernelSettingsBuilder::build (const SettingValues& v, double preparedSampleRate) noexcept
{
    const auto fs = std::max (preparedSampleRate, 1.0);
    auto s = buildSwitchesGainsAndDynamics (v, fs);
    // The rate enters every design, so a change of it redesigns all sections. Without hasBuilt, a
    // first call at rate 0 with default values would match the initial members and copy
    // coefficients that were never designed.
    const auto sameRate = hasBuilt && sameBits (preparedSampleRate, lastSampleRate);

    for (int slot = 0; slot < numFilterSlots; ++slot)
    {
        const auto reuse = sameRate && sameSectionInputs (slot, v, lastValues);
        s.coefficients[(size_t) slot] = reuse ? lastCoefficients[(size_t) slot] : designSection (slot, v, fs);
    }

    // Stored only after the loop, which compares against the previous call's values; stored
    // earlier, every section would look unchanged. The rate is kept as passed in, since that is
    // what the next call compares.
    lastValues = v;
    lastSampleRate = preparedSampleRate;
    lastCoefficients = s.coefficients;
    hasBuilt = true;

    s.settingsChecksum = checksums.compute (s);
    return s;
}

} // namespace velorn
