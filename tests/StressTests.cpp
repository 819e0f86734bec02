// Hosts do unkind things at once: an audio thread processes blocks of any
// size while other threads automate every parameter, save and restore the
// state, load presets, switch A/B, and open and close displays. Run under ThreadSanitizer in CI.

#include "ProcessorFixture.h"
#include "displays/VelornEqDisplay.h"
#include "displays/VelornGateDisplay.h"
#include "dsp/SettingsBuilder.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

using namespace velorn::test;

namespace
{
    // Sets how long the main loop of each stress test runs, in seconds. Text that is not a number
    // reads as 0 and is raised to 0.5, so a bad variable still gives a short run; 600 is cut to
    // 60.
    double stressSeconds()
    {
        const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("VELORN_STRESS_SECONDS", "3").getDoubleValue();
        return juce::jlimit (0.5, 60.0, fromEnvironment);
    }

    // Reads the values straight from a saved chunk, without a processor, so that a restore can be
    // checked against what was really written. A chunk that is no readable XML gives an empty map.
    std::map<juce::String, float> paramValuesOf (const juce::MemoryBlock& chunk)
    {
        std::map<juce::String, float> values;

        if (auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize()))
            for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
                values[param->getStringAttribute ("id")] = (float) param->getDoubleAttribute ("value");

        return values;
    }

    std::map<juce::String, float> paramValuesOf (VelornAudioProcessor& p)
    {
        std::map<juce::String, float> values;

        // getValue is normalised to 0..1, while the chunk is compared in the parameter's own
        // units, hence the conversion. Parameters without a range are left out.
        for (auto* parameter : p.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                values[ranged->getParameterID()] = ranged->convertFrom0to1 (ranged->getValue());

        return values;
    }
}

TEST (Stress, AudioAutomationStateAndDisplaysAtOnce)
{
    VelornAudioProcessor p;

    // The key input is on: the audio thread connects and disconnects it
    // (a buffer that stops short of the key's channels has none).
    juce::AudioProcessor::BusesLayout withKey;
    // Two stereo inputs make four input channels, the widest buffer the audio thread sends. The
    // layout has to be set before prepareToPlay.
    withKey.inputBuses.add (juce::AudioChannelSet::stereo());
    withKey.inputBuses.add (juce::AudioChannelSet::stereo());
    withKey.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (p.setBusesLayout (withKey));
    p.prepareToPlay (48000.0, 4096);

    std::atomic<bool> running { true };
    std::atomic<bool> nonFiniteOutput { false };
    std::atomic<int> blocks { 0 };
    // Touched by the message thread alone, so it needs no lock; the atomics above are what the
    // threads share besides the processor.
    std::vector<juce::MemoryBlock> savedChunks;

    std::thread audio ([&]
    {
        std::mt19937 rng (1);
        // Allocated once at the largest size. The last argument of setSize below then keeps that
        // memory while the buffer shrinks and grows.
        juce::AudioBuffer<float> buffer (4, 4096);
        juce::MidiBuffer midi;
        const auto noise = velorn::test::noise (4096, 0.9f, 3);
        const auto key = velorn::test::noise (4096, 0.7f, 4);

        while (running.load())
        {
            const auto channels = std::uniform_int_distribution<int> (1, 4) (rng);
            // Zero is a legal draw: the processor must cope with an empty block as well as with
            // one of the full 4096 prepared samples.
            const auto samples = std::uniform_int_distribution<int> (0, 4096) (rng);
            buffer.setSize (channels, samples, false, false, true);

            for (int c = 0; c < channels; ++c)
                buffer.copyFrom (c, 0, (c < 2 ? noise : key).data(), samples);

            p.processBlock (buffer, midi);

            // Only the first two channels are output; any beyond them carried the key in. A bad
            // sample sets a flag that is checked after the join.
            for (int c = 0; c < juce::jmin (channels, 2); ++c)
                for (int i = 0; i < samples; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        nonFiniteOutput = true;

            ++blocks;
        }
    });

    std::thread automation ([&]
    {
        // Each thread owns its generator, as std::mt19937 may not be shared without a lock. The
        // fixed seeds repeat the draws, not the way the threads interleave.
        std::mt19937 rng (2);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);

        while (running.load())
            for (auto* parameter : p.getParameters())
                parameter->setValueNotifyingHost (unit (rng));
    });

    // The host's message thread: saves, restores and displays coming and going.
    const auto end = juce::Time::getMillisecondCounterHiRes() + stressSeconds() * 1000.0;
    std::mt19937 rng (3);
    std::vector<std::unique_ptr<VelornEqDisplay>> eqDisplays;
    VelornGateDisplay gateDisplay (p);
    gateDisplay.setSize (400, 200);
    juce::Image canvas (juce::Image::ARGB, 800, 300, true);

    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        juce::MemoryBlock chunk;
        p.getStateInformation (chunk);

        // The cap bounds memory and the final check, which builds a whole processor for each chunk
        // kept.
        if (savedChunks.size() < 200)
            savedChunks.push_back (chunk);

        // The first pass has just stored a chunk, so the list is never empty here and size() - 1
        // cannot wrap round.
        const auto& toRestore = savedChunks[std::uniform_int_distribution<size_t> (0, savedChunks.size() - 1) (rng)];
        p.setStateInformation (toRestore.getData(), (int) toRestore.getSize());

        // A user going through the presets and comparing A with B.
        p.setCurrentProgram (std::uniform_int_distribution<int> (0, p.getNumPrograms() - 1) (rng));
        p.presets.selectSlot (rng() % 2 == 0 ? velorn::PresetSession::slotA : velorn::PresetSession::slotB);

        if (rng() % 4 == 0)
            p.presets.copyActiveToOther();

        // Keeps between one and three displays after each pass: with none it must open one, with
        // three it must close one, and in between a coin decides. The test for empty also guards
        // the pop_back below.
        if (eqDisplays.size() < 3 && (eqDisplays.empty() || rng() % 2 == 0))
        {
            eqDisplays.push_back (std::make_unique<VelornEqDisplay> (p));
            eqDisplays.back()->setSize (800, 300);
        }
        else
        {
            eqDisplays.pop_back();
        }

        // What the displays' timers do: read the published values and draw them.
        juce::Graphics g (canvas);

        for (auto& display : eqDisplays)
        {
            // Called by hand because this loop never dispatches messages, so no JUCE timer would
            // fire.
            display->updateSpectrum();
            display->paintEntireComponent (g, false);
        }

        gateDisplay.updateTraces();
        gateDisplay.paintEntireComponent (g, false);
    }

    // The displays close while audio and automation still run, so their destructors are put under
    // the same load. Only then are the threads stopped, and both must be joined before the results
    // are read.
    eqDisplays.clear();
    running = false;
    automation.join();
    audio.join();

    EXPECT_FALSE (nonFiniteOutput.load());
    // Without blocks the finite check above would pass having tested nothing.
    EXPECT_GT (blocks.load(), 10);

    // The last settings written are the ones the next block runs with.
    std::mt19937 finalRng (4);
    for (auto* parameter : p.getParameters())
        parameter->setValueNotifyingHost (std::uniform_real_distribution<float> (0.0f, 1.0f) (finalRng));

    // Read back in real units, since the draws were normalised. No other thread writes any more,
    // so these are the values the block below must pick up.
    const auto written = paramValuesOf (p);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);

    velorn::SettingValues values;
    // Each field pairs a parameter id with a pointer to a member, so the loop fills the struct
    // without naming its members. A field whose id has no parameter makes at() throw.
    for (const auto& field : velorn::settingFields)
        values.*(field.member) = written.at (field.id);

    const auto expected = velorn::buildKernelSettings (values, 48000.0);
    // The checksum stands for the whole set of settings; the expected one is built for the same 48
    // kHz that prepareToPlay was given.
    EXPECT_EQ (p.getChannelStrip().getAppliedChecksum(), expected.settingsChecksum);

    // Every chunk saved during the storm restores exactly into a fresh instance.
    for (const auto& chunk : savedChunks)
    {
        VelornAudioProcessor fresh;
        fresh.setStateInformation (chunk.getData(), (int) chunk.getSize());
        const auto inChunk = paramValuesOf (chunk);
        const auto restored = paramValuesOf (fresh);

        for (const auto* id : velorn::settingParameterIds)
        {
            if (juce::String (id) != "dspAnalyserActive")
            {
                // Compared without tolerance: a value must not drift on its way through save and
                // restore.
                ASSERT_EQ (restored.at (id), inChunk.at (id)) << id;
            }
        }
    }
}

TEST (Stress, PresetsSlotsAndStatesReachTheAudioThreadAndTheHostsSaveWhole)
{
    // Two settings that each play at unity gain: +12 dB in and -12 dB out,
    // and the other way round. A block that took one gain from each would
    // play 24 dB too loud or too soft; a state saved with one gain from each
    // would reload so, or with the other preset's name.
    VelornAudioProcessor p;
    p.prepareToPlay (48000.0, 512);

    // Starts from the defaults so that the two presets differ in their gains only. An input of 12
    // dB is a factor of about 3.98 and an output of -12 dB about 0.251, which multiply to 1.
    auto unityWith = [&p] (float inputDb)
    {
        auto values = velorn::defaultPresetValues (p.parameters);
        values.set ("inputGain", inputDb);
        values.set ("outputGain", -inputDb);
        return values;
    };

    const velorn::PresetFileContents louderIn { "In", "Test", unityWith (12.0f) };
    const velorn::PresetFileContents softerIn { "Out", "Test", unityWith (-12.0f) };
    std::array<juce::MemoryBlock, 2> states;

    // Leaves the "In" state in states[0] and the "Out" state in states[1], both saved before any
    // other thread runs.
    for (size_t i = 0; i < states.size(); ++i)
    {
        p.presets.loadPreset (i == 0 ? louderIn : softerIn);
        p.getStateInformation (states[i]);
    }

    p.presets.selectSlot (velorn::PresetSession::slotB);
    // Done before the threads start, so the very first block and save already find one of the two
    // presets.
    p.presets.loadPreset (louderIn);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::atomic<int> blocksOffUnity { 0 };

    std::thread audio ([&]
    {
        const auto input = velorn::test::noiseBuffer (2, 512, 0.5f, 8);
        const auto inputPeak = input.getMagnitude (0, 0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;

        while (running.load())
        {
            // processBlock overwrites the buffer, so each round starts from the same input and the
            // ratio of the peaks is the gain.
            buffer.makeCopyOf (input, true);
            p.processBlock (buffer, midi);
            const auto gain = buffer.getMagnitude (0, 0, 512) / inputPeak;

            // One per cent is ample: gains taken from different presets would give a ratio near
            // 15.8 or 0.063.
            if (std::abs (gain - 1.0f) > 0.01f)
                blocksOffUnity.fetch_add (1);

            blocks.fetch_add (1);
        }
    });

    // A host saving the project on a thread of its own, as some do.
    std::atomic<int> saves { 0 };
    std::atomic<int> savesNotWhole { 0 };

    std::thread host ([&]
    {
        while (running.load())
        {
            juce::MemoryBlock chunk;
            p.getStateInformation (chunk);
            const auto values = paramValuesOf (chunk);
            const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
            const auto* slots = xml != nullptr ? xml->getChildByName ("VelornPresets") : nullptr;
            juce::String activeName;

            // The active slot is known by name only; its preset attribute is the name that must
            // agree with the gains.
            if (slots != nullptr)
                for (const auto* slot : slots->getChildWithTagNameIterator ("Slot"))
                    if (slot->getStringAttribute ("name") == slots->getStringAttribute ("active"))
                        activeName = slot->getStringAttribute ("preset");

            const auto inputDb = values.count ("inputGain") != 0 ? values.at ("inputGain") : 0.0f;
            const auto outputDb = values.count ("outputGain") != 0 ? values.at ("outputGain") : 0.0f;

            // Input +12 must come with output -12 and the name "In", input -12 with +12 and "Out".
            // An unreadable chunk gives 0 for both gains and an empty name, so it counts as not
            // whole too.
            if (outputDb != -inputDb || activeName != (inputDb > 0.0f ? "In" : "Out"))
                savesNotWhole.fetch_add (1);

            saves.fetch_add (1);
        }
    });

    int changes = 0;

    for (const auto end = juce::Time::getMillisecondCounterHiRes() + stressSeconds() * 1000.0;
         juce::Time::getMillisecondCounterHiRes() < end; ++changes)
    {
        switch (changes % 4)
        {
            // Every fourth change loads a preset, in turn: change 0 takes softerIn, change 4
            // louderIn, change 8 softerIn again.
            case 0:  p.presets.loadPreset (changes % 8 == 0 ? softerIn : louderIn); break;
            case 1:  p.presets.selectSlot (p.presets.getActiveSlot() == velorn::PresetSession::slotA ? velorn::PresetSession::slotB
                                                                                                  : velorn::PresetSession::slotA); break;
            default: p.setStateInformation (states[(size_t) (changes / 2 % 2)].getData(), (int) states[(size_t) (changes / 2 % 2)].getSize()); break;
        }
    }

    running.store (false);
    audio.join();
    host.join();

    // The zeros expected below mean something only if all three threads got through enough work.
    EXPECT_GT (changes, 100);
    EXPECT_GT (blocks.load(), 100);
    EXPECT_GT (saves.load(), 100);
    EXPECT_EQ (blocksOffUnity.load(), 0) << "of " << blocks.load() << " blocks, with " << changes << " changes";
    EXPECT_EQ (savesNotWhole.load(), 0) << "of " << saves.load() << " saves, with " << changes << " changes";
}
