// The key input as a host uses it: a second, optional input bus whose signal
// the gate and the compressor can listen to, through filters, and which can be
// heard on its own while setting up.

#include "ProcessorFixture.h"
#include "RandomSettings.h"
#include "core/ParameterIds.h"

#include <gtest/gtest.h>

using namespace velorn::test;
using Set = juce::AudioChannelSet;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 480;

    /** A processor with its key input off (as hosts load it) or on. */
    struct KeyedProcessor
    {
        explicit KeyedProcessor (Set mainLayout, Set key)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (mainLayout);
            layout.inputBuses.add (key);
            layout.outputBuses.add (mainLayout);
            ok = processor.setBusesLayout (layout);
            processor.prepareToPlay (rate, blockSize);
        }

        /** Processes main and key signals (key channels after the main ones,
            as hosts lay the buffer out); returns the main output. */
        juce::AudioBuffer<float> run (const juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>* key = nullptr)
        {
            const auto mainChannels = main.getNumChannels();
            const auto keyChannels = processor.getChannelCountOfBus (true, 1);
            juce::AudioBuffer<float> out (mainChannels, main.getNumSamples());

            for (int start = 0; start < main.getNumSamples(); start += blockSize)
            {
                const auto n = juce::jmin (blockSize, main.getNumSamples() - start);
                juce::AudioBuffer<float> buffer (mainChannels + keyChannels, n);
                buffer.clear();

                for (int c = 0; c < mainChannels; ++c)
                    buffer.copyFrom (c, 0, main, c, start, n);

                for (int c = 0; key != nullptr && c < keyChannels; ++c)
                    buffer.copyFrom (mainChannels + c, 0, *key, juce::jmin (c, key->getNumChannels() - 1), start, n);

                juce::MidiBuffer midi;
                processor.processBlock (buffer, midi);

                for (int c = 0; c < mainChannels; ++c)
                    out.copyFrom (c, start, buffer, c, 0, n);

                published.push_back ({ processor.inputLevelDb[0].load(), processor.inputLevelDb[1].load(),
                                       processor.outputLevelDb[0].load(), processor.outputLevelDb[1].load(),
                                       processor.compReductionDb.load(), processor.gateGainDb.load(), processor.gateOpen.load() ? 1.0f : 0.0f });
            }

            return out;
        }

        VelornAudioProcessor processor;
        bool ok = false;
        std::vector<std::array<float, 7>> published;
    };

    juce::AudioBuffer<float> toBuffer (const std::vector<float>& left, const std::vector<float>& right)
    {
        juce::AudioBuffer<float> buffer (2, (int) left.size());
        buffer.copyFrom (0, 0, left.data(), (int) left.size());
        buffer.copyFrom (1, 0, right.data(), (int) right.size());
        return buffer;
    }

    /** Alternating loud bursts and silence, 100 ms each: a kick or a voice. */
    std::vector<float> bursts (int numSamples, float amplitude, std::uint32_t seed)
    {
        auto x = noise (numSamples, amplitude, seed);

        for (int i = 0; i < numSamples; ++i)
            if ((i / 4800) % 2 == 1)
                x[(size_t) i] = 0.0f;

        return x;
    }

    double rmsDb (const juce::AudioBuffer<float>& b, int start, int length)
    {
        double sum = 0.0;

        for (int i = start; i < start + length; ++i)
            sum += (double) b.getSample (0, i) * b.getSample (0, i);

        return 10.0 * std::log10 (sum / length + 1.0e-30);
    }

    void setAll (VelornAudioProcessor& p, const velorn::SettingValues& v)
    {
        for (const auto& field : velorn::settingFields)
            setParameter (p, field.id, v.*(field.member));
    }
}

TEST (KeyInput, AtItsDefaultsAConnectedKeyChangesNothingInEveryOrder)
{
    // The same settings, signal and published values with the key input off
    // and with a loud key connected, mono and stereo: while the key settings
    // stay at their defaults the key is never heard.
    for (int order = 0; order < velorn::numModuleOrders; ++order)
        for (const auto& main : { Set::mono(), Set::stereo() })
        {
            SCOPED_TRACE (::testing::Message() << "order " << order << ", " << main.getDescription());
            KeyedProcessor without (main, Set::disabled()), with (main, Set::stereo());
            ASSERT_TRUE (without.ok && with.ok);

            auto v = randomSettings (300u + (std::uint32_t) order, order % 2 == 0);
            v.moduleOrder = (float) order;
            setAll (without.processor, v);
            setAll (with.processor, v);

            const auto signal = noiseBuffer (main.size(), 9600, 0.6f, (std::uint32_t) order);
            const auto key = noiseBuffer (2, 9600, 0.9f, 77);
            EXPECT_TRUE (buffersIdentical (with.run (signal, &key), without.run (signal)));
            EXPECT_EQ (with.published, without.published);
        }
}

TEST (KeyInput, AnExternalKeyOpensTheGateAndWithoutOneTheGateStaysShut)
{
    // A quiet tone under the gate's threshold passes only while the key plays.
    const auto tone = sine (48000, 330.0, rate, 0.01f);
    const auto signal = toBuffer (tone, tone);
    const auto key = toBuffer (bursts (48000, 0.5f, 3), bursts (48000, 0.5f, 4));

    for (const bool connected : { true, false })
    {
        SCOPED_TRACE (connected ? "key connected" : "no key");
        KeyedProcessor strip (Set::stereo(), connected ? Set::stereo() : Set::disabled());
        setParameter (strip.processor, "gateOn", 1.0f);
        setParameter (strip.processor, "gateThreshold", -10.0f);
        setParameter (strip.processor, "gateRange", -60.0f);
        setParameter (strip.processor, "gateRelease", 10.0f);
        setParameter (strip.processor, "gateKeySource", 1.0f);
        const auto out = strip.run (signal, connected ? &key : nullptr);

        const auto toneDb = rmsDb (signal, 0, 4800);
        const auto duringKey = rmsDb (out, 4800 * 2 + 960, 3000);   // a burst, after the attack
        const auto betweenKeys = rmsDb (out, 4800 * 3 + 3600, 1000); // a gap, after the detector's fall and the release

        if (connected)
        {
            EXPECT_NEAR (duringKey, toneDb, 0.5);
            EXPECT_LT (betweenKeys, toneDb - 20.0);
        }
        else
        {
            EXPECT_LT (duringKey, toneDb - 40.0) << "silence never opens the gate";
        }
    }
}

TEST (KeyInput, AnExternalKeyDucksASteadyTone)
{
    const auto music = sine (48000, 220.0, rate, 0.25f);
    const auto signal = toBuffer (music, music);
    const auto voice = toBuffer (bursts (48000, 0.7f, 5), bursts (48000, 0.7f, 6));

    KeyedProcessor strip (Set::stereo(), Set::mono());
    setParameter (strip.processor, "compressorOn", 1.0f);
    setParameter (strip.processor, "compThreshold", -30.0f);
    setParameter (strip.processor, "compRatio", 10.0f);
    setParameter (strip.processor, "compAutoGain", 0.0f);
    setParameter (strip.processor, "compRelease", 20.0f);
    setParameter (strip.processor, "compKeySource", 1.0f);
    const auto out = strip.run (signal, &voice);

    const auto musicDb = rmsDb (signal, 0, 4800);
    EXPECT_LT (rmsDb (out, 4800 * 4 + 1200, 3000), musicDb - 10.0) << "ducked under the voice";
    EXPECT_NEAR (rmsDb (out, 4800 * 5 + 3600, 1000), musicDb, 1.0) << "back between words";
}

TEST (KeyInput, AKeyHighPassKeepsLowEndFromPumpingTheCompressor)
{
    // A loud 50 Hz tone: the compressor pulls it down hard, unless its
    // detector hears the key through a high-pass at 400 Hz.
    const auto bass = sine (24000, 50.0, rate, 0.5f);
    const auto signal = toBuffer (bass, bass);
    double reductionDb[2] {};

    for (const bool filtered : { false, true })
    {
        KeyedProcessor strip (Set::stereo(), Set::disabled());
        setParameter (strip.processor, "compressorOn", 1.0f);
        setParameter (strip.processor, "compThreshold", -30.0f);
        setParameter (strip.processor, "compRatio", 8.0f);
        setParameter (strip.processor, "compAutoGain", 0.0f);

        if (filtered)
            setParameter (strip.processor, "compKeyHighPass", 400.0f);

        const auto out = strip.run (signal);
        reductionDb[filtered ? 1 : 0] = rmsDb (out, 12000, 12000) - rmsDb (signal, 12000, 12000);
    }

    EXPECT_LT (reductionDb[0], -15.0);
    EXPECT_GT (reductionDb[1], reductionDb[0] + 12.0);
}

TEST (KeyInput, ListeningPlaysTheKeyAsTheDetectorHearsIt)
{
    const auto signal = noiseBuffer (2, 9600, 0.3f, 8);
    const auto key = noiseBuffer (2, 9600, 0.5f, 9);

    // Unfiltered, the gate's external key comes out exactly, whatever the gate does.
    KeyedProcessor plain (Set::stereo(), Set::stereo());
    setParameter (plain.processor, "gateKeySource", 1.0f);
    setParameter (plain.processor, "keyListen", 1.0f);
    setParameter (plain.processor, "outputGain", -12.0f);
    EXPECT_TRUE (buffersIdentical (plain.run (signal, &key), key));

    // Through a low-pass, the compressor's own input loses its top: quieter than the input.
    KeyedProcessor filtered (Set::stereo(), Set::disabled());
    setParameter (filtered.processor, "compKeyLowPass", 1000.0f);
    setParameter (filtered.processor, "keyListen", 2.0f);
    const auto out = filtered.run (signal);
    EXPECT_LT (rmsDb (out, 4800, 4800), rmsDb (signal, 4800, 4800) - 10.0);
    EXPECT_GT (rmsDb (out, 4800, 4800), -80.0);
}

TEST (KeyInput, StatesWithoutKeySettingsLoadThemAtTheirDefaults)
{
    PreparedProcessor p;
    setParameter (p.processor, "gateKeySource", 1.0f);
    setParameter (p.processor, "compKeyHighPass", 300.0f);
    setParameter (p.processor, "keyListen", 2.0f);

    // A state of a version before the key input: only the first 76 parameters.
    juce::MemoryBlock chunk;
    p.processor.getStateInformation (chunk);
    auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (xml, nullptr);

    for (const auto* id : velorn::keyParameterIds)
        if (auto* child = xml->getChildByAttribute ("id", id))
            xml->removeChildElement (child, true);

    juce::MemoryBlock older;
    juce::AudioProcessor::copyXmlToBinary (*xml, older);
    p.processor.setStateInformation (older.getData(), (int) older.getSize());

    for (const auto* id : velorn::keyParameterIds)
    {
        auto* parameter = p.processor.parameters.getParameter (id);
        EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << id;
    }
}
