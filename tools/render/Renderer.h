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

/** Runs the audio through the host's processor in blocks, in place, as a host
    would: prepared at the file's rate, the first one or two channels
    processed, any others passed through. meters, when given, receives one CSV
    row per block. progress gets the fraction done after each block. */
RenderSummary renderAudio (RenderHost& host, AudioData& audio, int blockSize, juce::OutputStream* meters,
                           const std::function<void (double)>& progress, const AudioData* key = nullptr);

/** A key file for a render: its first one or two channels, at the input's
    length (a longer key is cut; a shorter one is padded with silence, and
    padded tells by how many samples). Throws RenderError when its rate
    differs from the input's. */
AudioData fitKeyToInput (const AudioData& key, const AudioData& input, juce::int64& padded);

juce::String formatSummary (const RenderSummary& summary);

} // namespace velorn::render
