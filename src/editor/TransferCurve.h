#pragma once

#include "dsp/SettingsBuilder.h"

/** The compressor's static curve as the window draws it: input level to
    output level in dB, with the make-up the compressor itself applies. */
namespace velorn::transferCurve
{

struct Settings
{
    float thresholdDb = -18.0f;
    float ratio = 4.0f;
    float makeupDb = 0.0f;
    bool autoGain = true;
};

/** The automatic make-up (when on) plus the manual one, 0 to 24 dB, as the compressor applies it. */
inline float totalMakeupDb (const Settings& s) noexcept
{
    return compressorMakeupDb (s.thresholdDb, s.ratio, s.makeupDb, s.autoGain);
}

/** The output level for an input level: above the threshold the ratio
    divides the overshoot; then the make-up lifts it. */
inline float outputDb (const Settings& s, float inputDb) noexcept
{
    const auto compressed = inputDb > s.thresholdDb ? s.thresholdDb + (inputDb - s.thresholdDb) / s.ratio : inputDb;
    return compressed + totalMakeupDb (s);
}

} // namespace velorn::transferCurve
