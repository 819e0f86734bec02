#include "DemoSignal.h"

#include <cmath>

namespace velorn::render
{

AudioData makeDemoSignal()
{
    // Eight seconds of a drum-and-bass loop at 120 beats per minute: a kick on
    // every beat, a hi-hat between, a plucked bass note with each kick, and a
    // quiet passage in the second half of every other bar. Under it all runs
    // a faint 660 Hz hum, as a microphone picks up from the room: the gate
    // shuts it out between the hits and in the quiet passages.
    constexpr double rate = 48000.0;
    constexpr double seconds = 8.0;
    constexpr double twoPi = 6.283185307179586;
    constexpr double beat = 0.5;
    const int length = (int) (rate * seconds);

    AudioData demo;
    demo.sampleRate = rate;
    demo.samples.setSize (2, length);

    const double bassNotes[] = { 55.0, 55.0, 82.41, 73.42 };
    juce::Random noise (2024);
    double kickPhase = 0.0, bassPhase = 0.0;

    for (int i = 0; i < length; ++i)
    {
        const auto t = i / rate;
        const auto bar = (int) (t / 2.0);
        const auto quietBar = bar % 2 == 0 && t - bar * 2.0 > 1.0;
        const auto sinceBeat = std::fmod (t, beat);
        const auto sinceHat = std::fmod (t + beat / 2.0, beat);

        // Kick: a falling sine with a fast decay.
        const auto kickFrequency = 45.0 + 120.0 * std::exp (-sinceBeat * 30.0);
        kickPhase += twoPi * kickFrequency / rate;
        const auto kick = quietBar ? 0.0 : 0.9 * std::sin (kickPhase) * std::exp (-sinceBeat * 14.0);

        // Hi-hat: short noise bursts on the off-beats.
        const auto hat = quietBar ? 0.0 : 0.25 * (noise.nextDouble() * 2.0 - 1.0) * std::exp (-sinceHat * 60.0);

        // Bass: a plucked, square-ish note with each kick.
        bassPhase += twoPi * bassNotes[(int) (t) % 4] / rate;
        const auto bass = quietBar ? 0.0 : 0.3 * std::tanh (3.0 * std::sin (bassPhase)) * std::exp (-sinceBeat * 8.0);

        // The room's hum, about 50 dB below full scale.
        const auto hum = 0.005 * std::sin (twoPi * 660.0 * t);

        constexpr double headroom = 0.6;   // peaks about 3 dB below full scale
        demo.samples.setSample (0, i, (float) (headroom * (kick + 0.8 * hat + bass + hum)));
        demo.samples.setSample (1, i, (float) (headroom * (kick + 1.2 * hat + bass - hum)));
    }

    return demo;
}

juce::StringArray demoSettings()
{
    return { "gateOn=1", "gateThreshold=-40", "gateRange=-30", "gateAttack=2", "gateRelease=60",
             "filtersOn=1", "highPassOn=1", "highPass=35",
             "eqOn=1", "lowOn=1", "lowGain=3", "mid1On=1", "mid1Freq=400", "mid1Gain=-4", "mid1Q=1.5",
             "highOn=1", "highGain=2.5",
             "compressorOn=1", "compThreshold=-20", "compRatio=4", "compAttack=5", "compRelease=120",
             "outputGain=-4", "moduleOrder=0" };
}

} // namespace velorn::render
