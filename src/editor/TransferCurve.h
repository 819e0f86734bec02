#pragma once

#include "dsp/SettingsBuilder.h"

#include <algorithm>

/** The compressor's static curve as the window draws it: input level to
    output level in dB, make-up included. The processor uses the same
    automatic make-up rule. */
namespace velorn::transferCurve
{

constexpr float maximumMakeupDb = 24.0f;

struct Settings
{
    float thresholdDb = -18.0f;
    float ratio = 4.0f;
    float makeupDb = 0.0f;
    bool autoGain = true;
};

/** The automatic make-up (when on) plus the manual one, 0 to 24 dB. */
inline float totalMakeupDb (const Settings& s) noexcept
{
    const auto automatic = s.autoGain ? compressorAutoGainDb (s.thresholdDb, s.ratio) : 0.0f;
    return std::clamp (automatic + s.makeupDb, 0.0f, maximumMakeupDb);
}

/** The output level for an input level: above the threshold the ratio
    divides the overshoot; then the make-up lifts it. */
inline float outputDb (const Settings& s, float inputDb) noexcept
{
    const auto compressed = inputDb > s.thresholdDb ? s.thresholdDb + (inputDb - s.thresholdDb) / s.ratio : inputDb;
    return compressed + totalMakeupDb (s);
}

} // namespace velorn::transferCurve
