#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <string>

namespace velorn::render
{

struct AudioData
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 48000.0;
    /** How the samples were read when the header does not tell how many
        the file holds (a recording cut short, or one whose header was never
        finished): a sentence for the user, or nothing. */
    std::string notice;
};

/** Reads a WAV or AIFF file (integer or float samples, at most 64 channels);
    role names the file in errors ("input", "key"). Throws RenderError. */
AudioData readAudioFile (const juce::File& file, const char* role = "input");

/** Writes a WAV file, 32-bit float or 24-bit integer, through a temporary file
    that replaces the target only once it is complete. Throws RenderError. */
void writeWavFile (const juce::File& file, const AudioData& audio, int bitsPerSample);

/** How many samples lie beyond full scale, which an integer file clips. */
juce::int64 countSamplesBeyondFullScale (const juce::AudioBuffer<float>& samples) noexcept;

} // namespace velorn::render
