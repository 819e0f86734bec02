/*
 * Turns plain parameter values into detector paths for the gate and the compressor, both through
 * one helper so the same switching and limiting rules apply, and picks the listen mode.
 */
#include "KeySettings.h"

#include "FilterDesign.h"

#include <algorithm>
#include <cmath>

namespace velorn
{
namespace
{
    constexpr double nyquistFraction = 0.45;

    KeyPath pathFor (float source, float highPass, float lowPass, double fs) noexcept
    {
        const auto nyquistLimit = static_cast<float> (nyquistFraction * fs);
        KeyPath path;
        path.external = source >= 0.5f;
        path.highPassOn = KeyRanges::highPassIsOn (highPass);
        path.lowPassOn = KeyRanges::lowPassIsOn (lowPass);

        if (path.highPassOn)
            path.highPass = FilterDesign::makeHighPass (fs, std::min (std::min (highPass, KeyRanges::highPassHighest), nyquistLimit));

        // The Nyquist limit comes last so it wins over the lowest frequency: at 44100 Hz, 20000 Hz
        // becomes 19845 Hz.
        if (path.lowPassOn)
            path.lowPass = FilterDesign::makeLowPass (fs, std::min (std::max (lowPass, KeyRanges::lowPassLowest), nyquistLimit));

        return path;
    }
}

KeySettings buildKeySettings (const KeyValues& v, double sampleRate) noexcept
{
    // A zero or negative rate would otherwise pull the frequency limit to zero or below.
    const auto fs = std::max (sampleRate, 1.0);
    KeySettings s;
    s.gate = pathFor (v.gateKeySource, v.gateKeyHighPass, v.gateKeyLowPass, fs);
    s.compressor = pathFor (v.compKeySource, v.compKeyHighPass, v.compKeyLowPass, fs);

    // Rounds to the nearest mode: 0.5 already gives the gate, 1.5 the compressor.
    const auto listen = std::lround (std::clamp (v.keyListen, 0.0f, 2.0f));
    s.listen = listen == 1 ? KeyListen::gate : listen == 2 ? KeyListen::compressor : KeyListen::off;
    return s;
}

} // namespace velorn
