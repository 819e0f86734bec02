/*
 * Gives the processor tests their shared tools: parameters set and read in plain units, repeatable
 * noise, bit-exact comparison and a processor that is already prepared. A test sets parameters,
 * sends a block through process(), which works in place, and then inspects the buffer. The
 * listener struct plays further blocks from inside parameter changes, so the processor it refers
 * to must outlive it.
 */
#pragma once

#include "TestSignals.h"
#include "core/PluginProcessor.h"
#include "dsp/FastMath.h"

#include <gtest/gtest.h>

namespace velorn::test
{

inline void setParameter (VelornAudioProcessor& p, const char* id, float plainValue)
{
    auto* parameter = p.parameters.getParameter (id);
    // ASSERT_NE returns from this helper alone: after an unknown id the test is marked failed, but
    // its caller carries on.
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

inline float getParameter (VelornAudioProcessor& p, const char* id)
{
    // The id must exist, since the pointer is used unchecked.
    return p.parameters.getRawParameterValue (id)->load();
}

/** Fills a buffer with a different noise on every channel. */
inline juce::AudioBuffer<float> noiseBuffer (int numChannels, int numSamples, float amplitude, std::uint32_t seed)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
    {
        const auto n = noise (numSamples, amplitude, seed + (std::uint32_t) c * 7919u);
        buffer.copyFrom (c, 0, n.data(), numSamples);
    }

    return buffer;
}

// memcmp compares bits, so 0.0 and -0.0 count as different, and NaNs with the same pattern as
// equal.
inline bool buffersIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}

struct PreparedProcessor
{
    explicit PreparedProcessor (double sampleRate = 48000.0, int blockSize = 512)
    {
        processor.prepareToPlay (sampleRate, blockSize);
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    VelornAudioProcessor processor;
};

/** Plays a block, as a host's audio thread may, each time a setting
    changes while a group of changes is being written, and keeps what it
    played and the settings the strip played it with. */
struct BlocksInsideAGroup : juce::AudioProcessorValueTreeState::Listener
{
    explicit BlocksInsideAGroup (VelornAudioProcessor& p) : processor (p)
    {
        for (const auto* id : velorn::presetParameterIds)
            processor.parameters.addParameterListener (id, this);
    }

    ~BlocksInsideAGroup() override
    {
        for (const auto* id : velorn::presetParameterIds)
            processor.parameters.removeParameterListener (id, this);
    }

    void parameterChanged (const juce::String&, float) override
    {
        // The seed uses the count before this block is stored: block i gets seed 300 + i, so a
        // test can regenerate its input.
        auto block = noiseBuffer (2, 256, 0.7f, 300 + (std::uint32_t) blocks.size());
        juce::MidiBuffer midi;
        processor.processBlock (block, midi);
        blocks.push_back (block);
        settings.push_back (processor.getChannelStrip().getActiveSettings());
    }

    VelornAudioProcessor& processor;
    std::vector<juce::AudioBuffer<float>> blocks;
    std::vector<velorn::KernelSettings> settings;
};

} // namespace velorn::test
