#pragma once

#include "KernelSettings.h"
#include "SettingValues.h"

namespace velorn
{

/** Builds the settings record from plain parameter values: switches, linear
    gains, gate and compressor coefficients, the eight sections' coefficients
    (every frequency limited to 0.45 x fs first) and the checksum. */
KernelSettings buildKernelSettings (const SettingValues& values, double sampleRate) noexcept;

/** Builds the same records as buildKernelSettings, but designs a section's
    coefficients again only when its frequency, gain or Q, or the sample
    rate, changed since the record it built before: automating one parameter
    on every block then costs no filter designs unless it is a filter's. */
class KernelSettingsBuilder
{
public:
    KernelSettings build (const SettingValues& values, double sampleRate) noexcept;

    /** Whether a record was built, and the values it was built from. */
    bool hasBuiltBefore() const noexcept { return hasBuilt; }
    const SettingValues& getLastValues() const noexcept { return lastValues; }

    /** Knows the checksum of the record built last, to verify a copy of it. */
    const SettingsChecksumCache& getChecksums() const noexcept { return checksums; }

private:
    SettingsChecksumCache checksums;
    SettingValues lastValues {};
    double lastSampleRate = 0.0;
    std::array<BiquadCoefficients, numFilterSlots> lastCoefficients {};
    bool hasBuilt = false;
};

/** The compressor's automatic make-up in dB for a threshold and ratio. */
float compressorAutoGainDb (float thresholdDb, float ratio) noexcept;

/** The make-up the compressor applies: the automatic part (when on) plus the
    manual one, 0 to 24 dB. */
float compressorMakeupDb (float thresholdDb, float ratio, float makeupDb, bool autoGain) noexcept;

} // namespace velorn
