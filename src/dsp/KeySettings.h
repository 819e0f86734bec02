#pragma once

#include "KernelSettings.h"

namespace velorn
{

/** The key filters' ranges. A high-pass below its lowest frequency, or a
    low-pass above its highest, is off; the parameters' defaults sit there. */
namespace KeyRanges
{
    constexpr float highPassOff = 10.0f;
    constexpr float highPassLowest = 20.0f;
    constexpr float highPassHighest = 2000.0f;
    constexpr float lowPassLowest = 1000.0f;
    constexpr float lowPassHighest = 20000.0f;
    constexpr float lowPassOff = 21000.0f;

    constexpr bool highPassIsOn (float frequency) noexcept { return frequency >= highPassLowest; }
    constexpr bool lowPassIsOn (float frequency) noexcept { return frequency <= lowPassHighest; }
}

/** The plain values of the key settings, named after their parameters. */
struct KeyValues
{
    float gateKeySource = 0.0f;      ///< 0 the gate's own input, 1 the key input
    float gateKeyHighPass = KeyRanges::highPassOff;
    float gateKeyLowPass = KeyRanges::lowPassOff;
    float compKeySource = 0.0f;
    float compKeyHighPass = KeyRanges::highPassOff;
    float compKeyLowPass = KeyRanges::lowPassOff;
    float keyListen = 0.0f;          ///< 0 off, 1 the gate's key, 2 the compressor's
};

enum class KeyListen : int
{
    off = 0,
    gate = 1,
    compressor = 2
};

/** What one module's detector hears: its own input or the key input,
    through a 12 dB/octave high-pass and low-pass when they are on. */
struct KeyPath
{
    bool external = false;
    bool highPassOn = false;
    bool lowPassOn = false;
    BiquadCoefficients highPass { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    BiquadCoefficients lowPass { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };

    /** Whether the detector hears anything but the module's own input. */
    bool changesDetector() const noexcept { return external || highPassOn || lowPassOn; }
};

struct KeySettings
{
    KeyPath gate;
    KeyPath compressor;
    KeyListen listen = KeyListen::off;

    /** Whether any key setting differs from its default: only then does the
        signal path take the key into account at all. */
    bool isActive() const noexcept
    {
        return gate.changesDetector() || compressor.changesDetector() || listen != KeyListen::off;
    }
};

/** The key settings for a sample rate; every filter frequency is limited to
    0.45 x fs as the EQ's are. */
KeySettings buildKeySettings (const KeyValues& values, double sampleRate) noexcept;

} // namespace velorn
