// The built VST3 and LV2 given every buffer inside guard space, at odd block
// sizes, with settings, states and presets arriving between blocks and the
// window (and with it the analyser) open or closed: nothing outside a buffer
// may change, nor any input.

#include "EmptyHomeFolder.h"
#include "GuardedLv2Host.h"
#include "HostedPlugins.h"
#include "WindowManagerAtoms.h"
#include "core/ParameterIds.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

namespace
{
    [[maybe_unused]] const bool windowManagerAtomsCreated = (velorn::test::createWindowManagerAtoms(), true);
    [[maybe_unused]] const bool homeIsEmpty = velorn::test::useEmptyHomeFolder();

    constexpr int maxBlock = 1023;
    constexpr int blocksPerRun = 400;

    /** Odd sizes, the largest allowed, one sample and none at all. */
    constexpr std::array<int, 12> blockSizes { 1, 0, 7, maxBlock, 31, 64, 2, 127, 333, 511, 3, 1000 };

    struct GuardedCase
    {
        bool inPlace;
        bool withWindow;
    };

    std::string caseName (const testing::TestParamInfo<GuardedCase>& info)
    {
        return std::string (info.param.inPlace ? "InPlace" : "SeparateBuffers") + (info.param.withWindow ? "WindowOpen" : "WindowClosed");
    }

    const auto guardedCases = testing::Values (GuardedCase { false, false }, GuardedCase { true, false },
                                               GuardedCase { false, true }, GuardedCase { true, true });

    /** Stops a run after this many faults: one is enough to know, a few show a pattern. */
    constexpr int faultsToReport = 8;
}

class GuardedLv2 : public testing::TestWithParam<GuardedCase> {};

TEST_P (GuardedLv2, WritesOnlyInsideTheBuffersItIsGiven)
{
    velorn::test::GuardedLv2Host host (VELORN_LV2_BUNDLE, VELORN_LV2_URI, { 44100.0, maxBlock, GetParam().inPlace });
    ASSERT_EQ (host.loadError(), "");
    ASSERT_GT (host.atomCapacity(), 0u);

    const auto presets = host.presetUris();
    ASSERT_GE (presets.size(), 25u);
    ASSERT_EQ (host.writableProperties().size(), velorn::settingParameterIds.size() + velorn::keyParameterIds.size());

    if (GetParam().withWindow)
    {
        ASSERT_TRUE (host.openWindow()) << "the window needs a display: run under xvfb-run";
    }

    int faults = 0, largestOutput = 0;

    for (int block = 0; block < blocksPerRun && faults < faultsToReport; ++block)
    {
        if (block % 10 == 0)
            host.queueRandomSettings ((unsigned) block);

        if (block % 40 == 15)
        {
            ASSERT_TRUE (host.saveAndRestoreState());
        }

        if (block % 40 == 35)
        {
            ASSERT_TRUE (host.loadPreset (presets[(size_t) (block / 40) % presets.size()]));
        }

        const auto numSamples = blockSizes[(size_t) block % blockSizes.size()];

        for (const auto& fault : host.run (numSamples, (unsigned) block))
        {
            ADD_FAILURE() << "block " << block << " (" << numSamples << " samples): " << fault;
            ++faults;
        }

        largestOutput = std::max (largestOutput, host.eventsInLastOutput());
        host.idleWindow();
    }

    // A preset load announces every setting it changes in one block, within
    // the smallest buffer the description asks for.
    EXPECT_GE (largestOutput, 30);

    if (GetParam().withWindow)
    {
        EXPECT_EQ (host.announcedValue ("dspAnalyserActive"), 1.0f) << "the window's analyser ran";
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, GuardedLv2, guardedCases, caseName);

class GuardedVst3 : public testing::TestWithParam<GuardedCase> {};

TEST_P (GuardedVst3, WritesOnlyInsideTheBuffersItIsGiven)
{
    auto plugin = velorn::test::loadVst3();
    ASSERT_NE (plugin, nullptr);

    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses.add (juce::AudioChannelSet::stereo());
    stereo.inputBuses.add (juce::AudioChannelSet::disabled());   // the key input, off as hosts load it
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (plugin->setBusesLayout (stereo));
    plugin->setRateAndBufferSizeDetails (44100.0, maxBlock);
    plugin->prepareToPlay (44100.0, maxBlock);

    std::unique_ptr<juce::AudioProcessorEditor> editor;

    if (GetParam().withWindow)
    {
        editor.reset (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    // JUCE's VST3 hosting hands the plug-in the buffer's own channels, so the
    // buffer is in place; separate input copies check the inputs' integrity
    // in the LV2 case, where a host can give separate buffers.
    std::array<velorn::test::GuardedMemory, 2> channels { velorn::test::GuardedMemory (maxBlock * sizeof (float)),
                                                          velorn::test::GuardedMemory (maxBlock * sizeof (float)) };
    std::array<float*, 2> pointers { channels[0].as<float>(), channels[1].as<float>() };
    std::minstd_rand random (7);
    auto& parameters = plugin->getParameters();
    int faults = 0;
    juce::MemoryBlock state;

    for (int block = 0; block < blocksPerRun && faults < faultsToReport; ++block)
    {
        if (block % 10 == 0)
            for (auto* parameter : parameters)
                if (parameter->isAutomatable())
                    parameter->setValueNotifyingHost (std::uniform_real_distribution<float> (0.0f, 1.0f) (random));

        if (block % 40 == 15)
        {
            plugin->getStateInformation (state);
            plugin->setStateInformation (state.getData(), (int) state.getSize());
        }

        if (block % 40 == 35)
            plugin->setCurrentProgram ((block / 40) % plugin->getNumPrograms());

        const auto numSamples = blockSizes[(size_t) block % blockSizes.size()];

        for (auto* channel : pointers)
            for (int i = 0; i < maxBlock; ++i)
                channel[i] = std::uniform_real_distribution<float> (-0.5f, 0.5f) (random);

        juce::AudioBuffer<float> buffer (pointers.data(), 2, numSamples);
        juce::MidiBuffer midi;
        plugin->processBlock (buffer, midi);

        for (size_t c = 0; c < channels.size(); ++c)
        {
            if (const auto damage = channels[c].guardDamage(); ! damage.empty())
            {
                ADD_FAILURE() << "block " << block << " (" << numSamples << " samples), channel " << c << ": " << damage;
                ++faults;
            }

            if (! std::all_of (pointers[c], pointers[c] + numSamples, [] (float x) { return std::isfinite (x); }))
            {
                ADD_FAILURE() << "block " << block << ", channel " << c << ": output not finite";
                ++faults;
            }
        }

        if (editor != nullptr)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    if (editor != nullptr)
    {
        const auto* analyserFlag = [&]() -> juce::AudioProcessorParameter*
        {
            for (auto* parameter : parameters)
                if (parameter->getName (100) == "DSP Analyser Active")
                    return parameter;

            return nullptr;
        }();

        ASSERT_NE (analyserFlag, nullptr);
        EXPECT_EQ (analyserFlag->getValue(), 1.0f) << "the window's analyser ran";
    }

    editor.reset();
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Cases, GuardedVst3, testing::Values (GuardedCase { true, false }, GuardedCase { true, true }), caseName);
