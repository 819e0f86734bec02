#pragma once

#include "dsp/SettingValues.h"

/** The EQ display's response curve: the product of the magnitudes of the
    sections that are on, designed with the processor's own formulas at the
    display's rate (the host rate, at least 44.1 kHz). */
namespace velorn::eqResponse
{

/** Shown levels stop here. */
constexpr float floorDb = -36.0f;

/** The magnitude of the whole EQ (filters and bands that are on) at a frequency. */
double magnitudeAt (const SettingValues& settings, double frequency, double hostSampleRate) noexcept;

/** The same in dB, no lower than the floor. */
float levelDbAt (const SettingValues& settings, double frequency, double hostSampleRate) noexcept;

} // namespace velorn::eqResponse
