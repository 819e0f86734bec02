#pragma once

#include "AudioFiles.h"
#include "RenderHost.h"

#include <functional>

namespace velorn::render
{

struct RenderSummary
{
    std::array<float, 2> inputPeakDb { -100.0f, -100.0f };
    std::array<float, 2> outputPeakDb { -100.0f, -100.0f };
    float maximumReductionDb = 0.0f;   ///< the compressor's deepest block reduction, as a positive number
    double gateOpenFraction = -1.0;    ///< share of blocks with the gate open; negative when unknown
    float deepestGateDb = 0.0f;        ///< the gate's deepest attenuation, as a positive number

    /** What each module did, in words a newcomer understands; empty when the
        plug-in rendered is a hosted binary whose insides are not known. */
    juce::StringArray moduleReport;
    juce::int64 samples = 0;
    int processedChannels = 0;
    int keyChannels = 0;   ///< channels of the key input the plug-in was given
};

/** Sets the plug-in's buses for a file of fileChannels channels and a key
    of keyChannels (0 for none), before any setting reaches it: some formats
    start a new instance for new buses. Throws RenderError when the plug-in
    accepts neither the file's channels nor stereo. */
void configureBuses (juce::AudioProcessor& processor, int fileChannels, int keyChannels);

/** Where a render's samples come from: a file read a block at a time, or
    audio made in memory (the demo). */
struct RenderInput
{
    int channels = 0;
    juce::int64 length = 0;
    double sampleRate = 48000.0;
    /** Reads the n frames from start (within length) into dest's first channels. */
    std::function<void (juce::AudioBuffer<float>& dest, juce::int64 start, int n)> read;
};

RenderInput inputFrom (AudioFileReader& file);
RenderInput inputFrom (const AudioData& audio);

/** Throws RenderError when the key's sample rate differs from the input's. */
void requireSameRate (const RenderInput& key, const RenderInput& input);

/** Runs the input through the host's processor in blocks, as a host would,
    and writes each block to output as it is done: prepared at the input's
    rate, the first one or two channels processed, any others passed
    through. key, when given, feeds the key input: its first one or two
    channels, cut at the input's length or padded with silence up to it.
    meters, when given, receives one CSV row per block. afterEachBlock
    gets the fraction done after each block, and may throw RenderError to
    stop the run. Throws RenderError when the key's rate differs from the
    input's. */
RenderSummary renderAudio (RenderHost& host, const RenderInput& input, WavFileWriter& output, int blockSize,
                           juce::OutputStream* meters, const std::function<void (double)>& afterEachBlock,
                           const RenderInput* key = nullptr);

juce::String formatSummary (const RenderSummary& summary);

} // namespace velorn::render
