#pragma once

#include "OutputTarget.h"
#include "core/CheckedFileStream.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <string>

namespace velorn::render
{

struct AudioData
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 48000.0;
};

/** A WAV or AIFF file (integer or float samples, at most 64 channels),
    opened to be read a block at a time, so a render holds only the block it
    works on however long the file is. role names the file in errors
    ("input", "key"). Throws RenderError. */
class AudioFileReader
{
public:
    explicit AudioFileReader (const juce::File& file, const char* role = "input");
    ~AudioFileReader();

    int getNumChannels() const noexcept;
    juce::int64 getLength() const noexcept { return length; }
    double getSampleRate() const noexcept;

    /** How the samples are read when the header does not tell how many the
        file holds: a sentence for the user, or nothing. */
    const std::string& getNotice() const noexcept { return notice; }

    /** Reads the n frames from start (which lie within the file) into the
        first channels of dest, from its first sample. Throws RenderError. */
    void read (juce::AudioBuffer<float>& dest, juce::int64 start, int n);

private:
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::int64 length = 0;
    std::string notice, path;
};

/** Reads a whole WAV or AIFF file, as AudioFileReader reads it. */
AudioData readAudioFile (const juce::File& file, const char* role = "input");

/** Writes a WAV file, 32-bit float or 24-bit integer, a block at a time
    into a temporary file that is put in the target's place only when
    commit() is called (see OutputTarget): a run that stops before then, or
    a file that did not all reach the disk, leaves the target as it was.
    Throws RenderError. */
class WavFileWriter
{
public:
    WavFileWriter (const juce::File& target, double sampleRate, int channels, int bitsPerSample);
    ~WavFileWriter();

    /** Appends the first n frames of block (all of the file's channels). */
    void write (const juce::AudioBuffer<float>& block, int n);

    /** Finishes the file and makes sure all of it reached the disk. */
    void finish();

    /** Puts the finished file in the target's place. */
    void commit();

    /** How many samples written lie beyond full scale, which an integer
        file clips. */
    juce::int64 getSamplesBeyondFullScale() const noexcept { return beyondFullScale; }

private:
    juce::File target;
    OutputTarget destination;
    CheckedFileStream* stream = nullptr;   // the writer's
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::int64 beyondFullScale = 0;
};

} // namespace velorn::render
