// Loads the built plug-in binaries the way hosts do, through JUCE's VST3 and
// LV2 hosting, and checks what a host relies on.

#include "EmptyHomeFolder.h"
#include "HostedPlugins.h"
#include "OnScreenPixels.h"
#include "SyntheticPointer.h"
#include "WindowManagerAtoms.h"
#include "X11Windows.h"
#include "ProcessorFixture.h"
#include "core/ParameterIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace
{
    using velorn::test::loadLv2;
    using velorn::test::lv2Folder;
    using velorn::test::loadVst3;
    using velorn::test::lv2Uri;
    using velorn::test::vst3Bundle;

    /** Main buses of one layout, and the key input (the second input bus) off. */
    juce::AudioProcessor::BusesLayout layoutOf (const juce::AudioChannelSet& set)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.inputBuses.add (juce::AudioChannelSet::disabled());
        layout.outputBuses.add (set);
        return layout;
    }

    juce::StringArray parameterNames (const juce::AudioProcessor& processor)
    {
        juce::StringArray names;

        for (const auto* parameter : processor.getParameters())
            names.add (parameter->getName (100));

        return names;
    }

    /** The 83 parameters in order (the 76 and the key input's 7), followed
        at most by a host-facing program change. */
    void expectSameParametersInOrder (juce::AudioPluginInstance& plugin)
    {
        const auto expected = parameterNames (VelornAudioProcessor());
        auto hosted = parameterNames (plugin);
        const auto count = expected.size();
        ASSERT_GE (hosted.size(), count);
        ASSERT_LE (hosted.size(), count + 1);
        hosted.removeRange (count, 1);
        EXPECT_EQ (hosted, expected);
    }

    /** LV2 hosts list the settings, not the meters, in their own order
        (lilv sorts them by symbol), with at most the host's bypass port. */
    void expectSameSettingSet (juce::AudioPluginInstance& plugin)
    {
        VelornAudioProcessor processor;
        juce::StringArray expected;

        for (const auto* id : velorn::settingParameterIds)
            expected.add (processor.parameters.getParameter (id)->getName (100));

        for (const auto* id : velorn::keyParameterIds)
            expected.add (processor.parameters.getParameter (id)->getName (100));

        auto hosted = parameterNames (plugin);
        ASSERT_GE (hosted.size(), expected.size());
        ASSERT_LE (hosted.size(), expected.size() + 1);

        // The plug-in's own "Bypass" and the host-facing one share a name: keep one.
        if (hosted.size() > expected.size())
        {
            hosted.removeString ("Bypass", false);
            hosted.add ("Bypass");
        }

        expected.sort (false);
        hosted.sort (false);
        EXPECT_EQ (hosted, expected);
    }

    void expectDefaultsPassAudio (juce::AudioPluginInstance& plugin, int numChannels)
    {
        plugin.setBusesLayout (layoutOf (juce::AudioChannelSet::canonicalChannelSet (numChannels)));
        plugin.prepareToPlay (48000.0, 512);

        for (int block = 0; block < 4; ++block)
        {
            const auto input = velorn::test::noiseBuffer (numChannels, 512, 0.5f, 40 + (std::uint32_t) block);
            auto buffer = input;
            juce::MidiBuffer midi;
            velorn::test::processMain (plugin, buffer, midi);
            EXPECT_TRUE (velorn::test::buffersIdentical (buffer, input)) << numChannels << " channels, block " << block;
        }

        plugin.releaseResources();
    }
}

namespace
{
    const juce::String analyserFlagName = "DSP Analyser Active";

    juce::AudioProcessorParameter* parameterNamed (juce::AudioProcessor& processor, const juce::String& name)
    {
        for (auto* parameter : processor.getParameters())
            if (parameter->getName (100) == name)
                return parameter;

        return nullptr;
    }

    void runBlocks (juce::AudioProcessor& processor, int count)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        for (int b = 0; b < count; ++b)
        {
            buffer = velorn::test::noiseBuffer (2, 256, 0.5f, (std::uint32_t) b);
            velorn::test::processMain (processor, buffer, midi);
        }
    }

    /** Where the editor and each of the host's own windows are. */
    std::vector<juce::Rectangle<int>> windowGeometry (const juce::Component& editor)
    {
        std::vector<juce::Rectangle<int>> bounds { editor.getBounds() };
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            bounds.push_back (desktop.getComponent (i)->getScreenBounds());

        return bounds;
    }

    /** JUCE's hosting embeds a plug-in's window in an XEmbedComponent which,
        for every configure event of the window it holds, queues a message
        carrying a plain pointer to itself: a window closed while one of those
        is queued has the host run it on freed memory (a segmentation fault in
        the host, not in the plug-in). Users take far longer than a window needs
        to settle, so each window here is closed only after its geometry has
        held for a while and every message queued by then has run. */
    void letWindowSettle (const juce::Component& editor)
    {
        constexpr int sliceMs = 5;
        constexpr int quietSlicesNeeded = 10;
        constexpr int slicesAtMost = 1000;
        auto* messageManager = juce::MessageManager::getInstance();
        auto last = windowGeometry (editor);

        for (int slice = 0, quiet = 0; slice < slicesAtMost && quiet < quietSlicesNeeded; ++slice)
        {
            messageManager->runDispatchLoopUntil (sliceMs);
            auto now = windowGeometry (editor);
            quiet = now == last ? quiet + 1 : 0;
            last = std::move (now);
        }

        bool queuedMessagesRan = false;
        juce::MessageManager::callAsync ([&queuedMessagesRan] { queuedMessagesRan = true; });

        while (! queuedMessagesRan)
            messageManager->runDispatchLoopUntil (1);
    }

    /** Fifty windows opened and closed on the message thread while another
        thread processes blocks, as a host's audio thread would. */
    void openAndCloseEditorsWhilePlaying (juce::AudioProcessor& processor)
    {
        std::atomic<bool> playing { true };
        std::thread audio ([&]
        {
            while (playing.load())
                runBlocks (processor, 1);
        });

        for (int round = 0; round < 50; ++round)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            editor->setVisible (true);
            letWindowSettle (*editor);
            editor.reset();
        }

        playing = false;
        audio.join();
    }
}

namespace
{
    bool haveDisplay()
    {
        return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
    }

    // Before main: JUCE reads these atoms once, when it first opens the display.
    [[maybe_unused]] const bool windowManagerAtomsCreated = (velorn::test::createWindowManagerAtoms(), true);

    [[maybe_unused]] const bool homeIsEmpty = velorn::test::useEmptyHomeFolder();

    /** What hosts check on every load: a stable parameter list, state that
        moves between instances, re-preparing at other rates, and editors that
        come and go. */
    void expectWellBehavedAcrossInstances (const std::function<std::unique_ptr<juce::AudioPluginInstance>()>& load)
    {
        auto first = load();
        auto second = load();
        ASSERT_NE (first, nullptr);
        ASSERT_NE (second, nullptr);
        EXPECT_EQ (parameterNames (*first), parameterNames (*second));

        // Settings made on one instance arrive in another through the host's
        // state. Range ends are legal values for every parameter, so neither
        // side snaps them.
        const auto& params = first->getParameters();
        auto settingNames = parameterNames (VelornAudioProcessor());
        settingNames.removeRange (45, settingNames.size());   // the settings before "Bypass" and the analyser flag

        auto isSetting = [&] (int i) { return settingNames.contains (params[i]->getName (100)); };

        for (int i = 0; i < params.size(); ++i)
            if (isSetting (i))
                params[i]->setValueNotifyingHost ((float) ((i * 7 + 3) % 2));

        // LV2 carries parameter values to and from the plug-in while it runs,
        // so both instances run a block around the hand-over, as in a host.
        auto runOneBlock = [] (juce::AudioPluginInstance& instance)
        {
            instance.prepareToPlay (48000.0, 64);
            juce::AudioBuffer<float> buffer (2, 64);
            buffer.clear();
            juce::MidiBuffer midi;
            velorn::test::processMain (instance, buffer, midi);
            instance.releaseResources();
        };

        runOneBlock (*first);
        juce::MemoryBlock state;
        first->getStateInformation (state);
        second->setStateInformation (state.getData(), (int) state.getSize());
        runOneBlock (*second);

        for (int i = 0; i < params.size(); ++i)
        {
            if (isSetting (i))
            {
                EXPECT_NEAR (second->getParameters()[i]->getValue(), params[i]->getValue(), 1.0e-6f) << params[i]->getName (100);
            }
        }

        // Prepared twice at different rates, released and prepared again.
        for (const double rate : { 44100.0, 96000.0, 48000.0 })
        {
            second->setRateAndBufferSizeDetails (rate, 256);
            second->prepareToPlay (rate, 256);
            auto buffer = velorn::test::noiseBuffer (2, 256, 0.5f, 1);
            juce::MidiBuffer midi;
            velorn::test::processMain (*second, buffer, midi);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));

            if (rate == 96000.0)
                second->releaseResources();
        }

        second->releaseResources();

        if (! haveDisplay())
        {
            ADD_FAILURE() << "editor checks need a display: run under xvfb-run";
            return;
        }

        // Windows opened and closed while the audio runs; after the last one
        // the analyser is off again.
        second->prepareToPlay (48000.0, 256);
        openAndCloseEditorsWhilePlaying (*second);
        runBlocks (*second, 2);   // LV2 reports parameter values from its run
        second->releaseResources();

        auto* analyserFlag = parameterNamed (*second, analyserFlagName);
        ASSERT_NE (analyserFlag, nullptr);
        EXPECT_EQ (analyserFlag->getValue(), 0.0f);
    }
}

TEST (HostCheck, Vst3BehavesAcrossInstancesRatesAndEditors)
{
    expectWellBehavedAcrossInstances (loadVst3);
}

TEST (HostCheck, Lv2BehavesAcrossInstancesRatesAndEditors)
{
    expectWellBehavedAcrossInstances (loadLv2);
}

TEST (HostCheck, ProcessorEditorsComeAndGo)
{
    if (! haveDisplay())
        FAIL() << "editor checks need a display: run under xvfb-run";

    VelornAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    openAndCloseEditorsWhilePlaying (processor);

    EXPECT_EQ (processor.spectrumConsumers.load(), 0);
    EXPECT_EQ (processor.parameters.getParameter ("dspAnalyserActive")->getValue(), 0.0f);
}

TEST (HostCheck, Vst3LoadsWithItsParametersLayoutsAndNoLatency)
{
    auto plugin = loadVst3();
    ASSERT_NE (plugin, nullptr) << "could not load " << vst3Bundle();

    EXPECT_EQ (plugin->getName(), "Velorn");
    expectSameParametersInOrder (*plugin);
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layoutOf (juce::AudioChannelSet::mono())));
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layoutOf (juce::AudioChannelSet::stereo())));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layoutOf (juce::AudioChannelSet::create5point1())));

    plugin->prepareToPlay (48000.0, 512);
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
    plugin->releaseResources();

    expectDefaultsPassAudio (*plugin, 2);
    expectDefaultsPassAudio (*plugin, 1);
}

TEST (HostCheck, BothFormatsTakeANaNAsTheSettingsDefault)
{
    // A host that sends a NaN, or passes on a typed "nan" for the VST3 to
    // read: the setting takes its default and the output stays finite.
    for (const auto& [format, load] : { std::pair { "VST3", &loadVst3 }, std::pair { "LV2", &loadLv2 } })
    {
        SCOPED_TRACE (format);
        auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        auto* eqOn = parameterNamed (*plugin, "EQ");
        auto* bandOn = parameterNamed (*plugin, "Low Mid Band");
        auto* frequency = parameterNamed (*plugin, "Low Mid Frequency");
        ASSERT_TRUE (eqOn != nullptr && bandOn != nullptr && frequency != nullptr);
        const auto isVst3 = juce::String (format) == "VST3";

        if (isVst3)   // an LV2 host reads typed values itself
        {
            EXPECT_EQ (frequency->getValueForText ("nan"), frequency->getDefaultValue());
            EXPECT_EQ (frequency->getText (frequency->getValueForText ("nan"), 100), "350");
        }

        plugin->setBusesLayout (layoutOf (juce::AudioChannelSet::stereo()));
        plugin->prepareToPlay (48000.0, 512);
        eqOn->setValueNotifyingHost (1.0f);
        bandOn->setValueNotifyingHost (1.0f);
        frequency->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());

        for (int block = 0; block < 4; ++block)
        {
            auto buffer = velorn::test::noiseBuffer (2, 512, 0.5f, 60 + (std::uint32_t) block);
            juce::MidiBuffer midi;
            velorn::test::processMain (*plugin, buffer, midi);
            EXPECT_TRUE (std::isfinite (buffer.getRMSLevel (0, 0, 512)) && std::isfinite (buffer.getRMSLevel (1, 0, 512)))
                << "block " << block;
        }

        if (isVst3)   // an LV2 host keeps the value it sent
        {
            EXPECT_EQ (frequency->getText (frequency->getValue(), 100), "350");
        }

        plugin->releaseResources();
    }
}

TEST (HostCheck, Vst3HostsBypassIsVelornsOwn)
{
    auto plugin = loadVst3();
    ASSERT_NE (plugin, nullptr) << "could not load " << vst3Bundle();

    // One "Bypass": the host's bypass button is Velorn's own setting. The
    // one parameter after Velorn's 83 is the VST3's program change.
    const auto names = parameterNames (*plugin);
    EXPECT_EQ (names.size(), 84);
    EXPECT_EQ (names[83], "Program");
    EXPECT_EQ (std::count (names.begin(), names.end(), juce::String ("Bypass")), 1);
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getParameterIndex(), parameterNames (VelornAudioProcessor()).indexOf ("Bypass"));

    // Switching it passes the audio untouched past a setting that changes it.
    plugin->setBusesLayout (layoutOf (juce::AudioChannelSet::stereo()));
    plugin->prepareToPlay (48000.0, 512);
    auto* outputGain = plugin->getParameters()[names.indexOf ("Output Gain")];
    ASSERT_NE (outputGain, nullptr);
    outputGain->setValueNotifyingHost (0.25f);
    const auto input = velorn::test::noiseBuffer (2, 512, 0.5f, 90);
    const auto processed = [&]
    {
        auto buffer = input;
        juce::MidiBuffer midi;
        velorn::test::processMain (*plugin, buffer, midi);
        return buffer;
    };

    EXPECT_FALSE (velorn::test::buffersIdentical (processed(), input));
    bypass->setValueNotifyingHost (1.0f);
    processed();   // a setting reaches the audio at the next block
    EXPECT_TRUE (velorn::test::buffersIdentical (processed(), input));
    plugin->releaseResources();
}

TEST (HostCheck, Lv2LoadsUnderItsUriWithItsParameters)
{
    auto plugin = loadLv2();
    ASSERT_NE (plugin, nullptr) << "could not load " << lv2Uri << " from " << lv2Folder();

    expectSameSettingSet (*plugin);
    expectDefaultsPassAudio (*plugin, 2);

    // The host's "enabled" port stays apart from Velorn's own BYPASS, which
    // bypasses by itself while the host has the plug-in enabled (JUCE's LV2
    // wrapper would overwrite a shared one on every block).
    juce::AudioProcessorParameter* ownBypass = nullptr;
    juce::AudioProcessorParameter* outputGain = nullptr;

    for (auto* parameter : plugin->getParameters())
    {
        if (parameter->getName (100) == "Bypass" && parameter != plugin->getBypassParameter())
            ownBypass = parameter;
        else if (parameter->getName (100) == "Output Gain")
            outputGain = parameter;
    }

    ASSERT_NE (ownBypass, nullptr);
    ASSERT_NE (outputGain, nullptr);
    plugin->setBusesLayout (layoutOf (juce::AudioChannelSet::stereo()));
    plugin->prepareToPlay (48000.0, 512);
    outputGain->setValueNotifyingHost (0.25f);
    ownBypass->setValueNotifyingHost (1.0f);
    const auto input = velorn::test::noiseBuffer (2, 512, 0.5f, 91);

    for (int block = 0; block < 3; ++block)
    {
        auto buffer = input;
        juce::MidiBuffer midi;
        velorn::test::processMain (*plugin, buffer, midi);

        if (block > 0)
        {
            EXPECT_TRUE (velorn::test::buffersIdentical (buffer, input)) << "block " << block;
        }
    }

    plugin->releaseResources();

    if (plugin->checkBusesLayoutSupported (layoutOf (juce::AudioChannelSet::mono())))
        expectDefaultsPassAudio (*plugin, 1);
}

TEST (HostCheck, Vst3WindowFlowDragReordersTheProcessing)
{
    if (! haveDisplay())
        FAIL() << "editor checks need a display: run under xvfb-run";

    auto plugin = loadVst3();
    ASSERT_NE (plugin, nullptr);

    // Settings where the order of EQ and compressor shows in the sound, set
    // on the hosted plug-in and on a reference processor alike (the two list
    // their parameters in the same order).
    VelornAudioProcessor reference;
    const auto& referenceParameters = reference.getParameters();

    for (const auto& [id, value] : std::initializer_list<std::pair<const char*, float>> {
             { "eqOn", 1 }, { "highOn", 1 }, { "highGain", 15 }, { "compressorOn", 1 },
             { "compThreshold", -30 }, { "compRatio", 10 }, { "compAutoGain", 0 }, { "moduleOrder", 0 } })
    {
        auto* parameter = reference.parameters.getParameter (id);
        velorn::test::setParameter (reference, id, value);
        plugin->getParameters()[referenceParameters.indexOf (parameter)]->setValueNotifyingHost (parameter->getValue());
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (0);
    editor->setTopLeftPosition (0, 0);
    editor->setVisible (true);
    auto* messages = juce::MessageManager::getInstance();
    messages->runDispatchLoopUntil (500);

    // The user drags EQ + FILTERS, the second flow button, onto the third slot.
    const auto scale = (float) editor->getWidth() / 1600.0f;
    const auto origin = editor->getScreenPosition();
    const auto slotCentre = [&] (float designX) { return origin + juce::Point<float> (designX * scale, 33.0f * scale).roundToInt(); };
    const auto from = slotCentre (810.0f + 45.0f);
    const auto to = slotCentre (922.0f + 45.0f);

    ASSERT_TRUE (velorn::test::movePointerTo (from.x, from.y));
    messages->runDispatchLoopUntil (100);
    velorn::test::setPointerButton (true);
    messages->runDispatchLoopUntil (100);

    for (int step = 1; step <= 10; ++step)
    {
        velorn::test::movePointerTo (from.x + (to.x - from.x) * step / 10, from.y);
        messages->runDispatchLoopUntil (30);
    }

    velorn::test::setPointerButton (false);
    messages->runDispatchLoopUntil (200);
    letWindowSettle (*editor);
    editor.reset();

    // The next block runs gate, compressor, then EQ: as a processor with that order does.
    const auto input = velorn::test::noiseBuffer (2, 512, 0.5f, 3);
    const auto processWith = [&input] (juce::AudioProcessor& p)
    {
        p.setRateAndBufferSizeDetails (48000.0, 512);
        p.prepareToPlay (48000.0, 512);
        auto buffer = input;
        juce::MidiBuffer midi;
        velorn::test::processMain (p, buffer, midi);
        p.releaseResources();
        return buffer;
    };

    const auto hosted = processWith (*plugin);
    const auto before = processWith (reference);
    velorn::test::setParameter (reference, "moduleOrder", 10.0f);
    const auto after = processWith (reference);

    EXPECT_FALSE (velorn::test::buffersIdentical (before, after));
    EXPECT_TRUE (velorn::test::buffersIdentical (hosted, after));
    EXPECT_FALSE (velorn::test::buffersIdentical (hosted, before));
}

TEST (HostCheck, BothFormatsOpenAtTwiceTheirSizeOnADesktopScaledByXftDpi)
{
    if (! haveDisplay())
        FAIL() << "editor checks need a display: run under xvfb-run";

    // The plug-in reads the desktop's scale each time a window opens.
    const velorn::test::ScaledDesktop desktop;
    ASSERT_TRUE (desktop.isSet());

    // A desktop at twice the size is a 4K screen's: room for the window at
    // twice its size (a smaller screen opens it smaller).
    const auto screen = velorn::test::screenGeometry();
    ASSERT_TRUE (screen.has_value());
    ASSERT_GE (screen->width, 3840) << "run on a 4K screen, as the test scripts' virtual display is";
    ASSERT_GE (screen->height, 2160) << "run on a 4K screen, as the test scripts' virtual display is";

    // JUCE's hosting, like most Linux hosts, gives the plug-in no scale of
    // its own (its wrappers then pass 1): the 1600 x 760 window (no size
    // stored by an earlier check) takes 3200 x 1520 pixels of the host's.
    juce::File ("~/.config/Brenvask/Velorn.settings").deleteFile();
    for (const auto& [format, load] : { std::pair { "VST3", &loadVst3 }, std::pair { "LV2", &loadLv2 } })
    {
        auto plugin = load();
        ASSERT_NE (plugin, nullptr) << format;
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr) << format;
        editor->addToDesktop (0);
        editor->setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (500);

        EXPECT_EQ (editor->getWidth(), 3200) << format;
        EXPECT_EQ (editor->getHeight(), 1520) << format;
        letWindowSettle (*editor);
    }
}

TEST (HostCheck, Lv2WindowShowsWholeInAHostsWindowOfAnotherShape)
{
    if (! haveDisplay())
        FAIL() << "editor checks need a display: run under xvfb-run";

    // An LV2 host sizes its window as the user drags it and hands the
    // plug-in's window that area (JUCE's hosting, as suil's wrappers do).
    juce::File ("~/.config/Brenvask/Velorn.settings").deleteFile();
    auto plugin = loadLv2();
    ASSERT_NE (plugin, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (0);
    editor->setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
    ASSERT_EQ (editor->getBounds().getBottomRight(), juce::Point<int> (1600, 760));

    // Taller than the window's proportions: the window takes 1699 x 807 and
    // the host's own black shows below it. Stretched to 1743 x 828, it was
    // cut off at the right, its OUTPUT meters and BYPASS half hidden.
    // Both points lay below the window before: the first shows once the
    // plug-in has drawn at its new size.
    editor->setSize (1700, 828);
    const auto drawn = [&] { return velorn::test::pixelOnScreen (*editor, { 1650, 800 }) != juce::Colours::black; };

    for (int wait = 0; wait < 100 && ! drawn(); ++wait)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    ASSERT_TRUE (drawn()) << "the window's own background";
    EXPECT_EQ (velorn::test::pixelOnScreen (*editor, { 1650, 818 }), juce::Colours::black) << "below the window";
    letWindowSettle (*editor);
}

TEST (HostCheck, BothFormatsOfferTheFactoryPresetsAsProgramsThatSoundAsBuiltIn)
{
    VelornAudioProcessor reference;
    juce::StringArray factoryNames;

    for (int i = 0; i < reference.getNumPrograms(); ++i)
        factoryNames.add (reference.getProgramName (i));

    const auto input = velorn::test::noiseBuffer (2, 512, 0.5f, 93);
    const auto render = [&input] (juce::AudioProcessor& processor)
    {
        processor.setBusesLayout (layoutOf (juce::AudioChannelSet::stereo()));
        processor.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer;

        for (int block = 0; block < 3; ++block)   // a program reaches the audio at the next block
        {
            buffer = input;
            juce::MidiBuffer midi;
            velorn::test::processMain (processor, buffer, midi);
        }

        processor.releaseResources();
        return buffer;
    };

    reference.setCurrentProgram (factoryNames.indexOf ("Lead Vocal"));
    const auto leadVocal = render (reference);
    ASSERT_FALSE (velorn::test::buffersIdentical (leadVocal, input));

    for (const auto load : { loadVst3, loadLv2 })
    {
        const auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        SCOPED_TRACE (plugin->getPluginDescription().pluginFormatName.toStdString());
        juce::StringArray names;

        for (int i = 0; i < plugin->getNumPrograms(); ++i)
            names.add (plugin->getProgramName (i));

        EXPECT_EQ (names.size(), factoryNames.size());

        if (plugin->getPluginDescription().pluginFormatName == "VST3")
        {
            EXPECT_EQ (names, factoryNames) << "the VST3's programs are the factory presets in order";
        }

        names.sort (false);
        auto sortedFactory = factoryNames;
        sortedFactory.sort (false);
        EXPECT_EQ (names, sortedFactory);

        const auto programOf = [&] (const char* name)
        {
            for (int i = 0; i < plugin->getNumPrograms(); ++i)
                if (plugin->getProgramName (i) == name)
                    return i;

            return -1;
        };

        plugin->setCurrentProgram (programOf ("Lead Vocal"));
        EXPECT_TRUE (velorn::test::buffersIdentical (render (*plugin), leadVocal));
        plugin->setCurrentProgram (programOf ("Default"));
        EXPECT_TRUE (velorn::test::buffersIdentical (render (*plugin), input)) << "Default is the flat state";
    }
}

TEST (HostCheck, Lv2HostSeesEverySettingAfterRestoreAndPreset)
{
    // A host's controls show what the LV2 announces: after a state restore
    // and a preset load, every setting it holds, not only those that changed.
    const auto hostedValues = [] (juce::AudioPluginInstance& plugin)
    {
        std::map<juce::String, float> values;

        for (auto* parameter : plugin.getParameters())
            values[parameter->getName (100)] = parameter->getValue();

        return values;
    };

    const auto runBlocks = [] (juce::AudioPluginInstance& plugin)
    {
        for (int block = 0; block < 2; ++block)
        {
            juce::AudioBuffer<float> buffer (2, 512);
            buffer.clear();
            juce::MidiBuffer midi;
            velorn::test::processMain (plugin, buffer, midi);
        }
    };

    auto source = loadLv2();
    ASSERT_NE (source, nullptr);
    source->setBusesLayout (layoutOf (juce::AudioChannelSet::stereo()));
    source->prepareToPlay (48000.0, 512);
    source->setCurrentProgram ([&] { for (int i = 0; i < source->getNumPrograms(); ++i) if (source->getProgramName (i) == "Broadcast Voice") return i; return 0; }());
    runBlocks (*source);
    const auto broadcast = hostedValues (*source);
    juce::MemoryBlock state;
    source->getStateInformation (state);

    auto restored = loadLv2();
    ASSERT_NE (restored, nullptr);
    restored->setBusesLayout (layoutOf (juce::AudioChannelSet::stereo()));
    restored->prepareToPlay (48000.0, 512);
    runBlocks (*restored);
    EXPECT_NE (hostedValues (*restored)["High Cut"], broadcast.at ("High Cut"));
    restored->setStateInformation (state.getData(), (int) state.getSize());
    runBlocks (*restored);
    const auto after = hostedValues (*restored);

    for (const auto* name : { "High Cut", "Low Cut", "Gate", "Gate Threshold", "Low Shelf", "Compressor Ratio", "Module Order" })
        EXPECT_NEAR (after.at (name), broadcast.at (name), 1.0e-6f) << name;
}

TEST (HostCheck, BothFormatsHearAnExternalKey)
{
    // With the key input connected, a key opens the gate for a quiet tone
    // (which stays shut while the key is silent) and ducks a steady tone.
    VelornAudioProcessor own;
    const auto tone = velorn::test::sine (48000, 330.0, 48000.0, 0.01f);
    const auto loudTone = velorn::test::sine (48000, 220.0, 48000.0, 0.25f);
    auto keyBursts = velorn::test::noise (48000, 0.5f, 3);

    for (int i = 0; i < 48000; ++i)
        if ((i / 4800) % 2 == 1)
            keyBursts[(size_t) i] = 0.0f;

    const auto rmsDb = [] (const juce::AudioBuffer<float>& b, int start, int length)
    {
        double sum = 0.0;

        for (int i = start; i < start + length; ++i)
            sum += (double) b.getSample (0, i) * b.getSample (0, i);

        return 10.0 * std::log10 (sum / length + 1.0e-30);
    };

    for (const auto& formatAndLoader : { std::pair { "VST3", &loadVst3 }, std::pair { "LV2", &loadLv2 } })
    {
        // Named apart, not as a structured binding: lambdas below use them.
        const auto* format = formatAndLoader.first;
        const auto load = formatAndLoader.second;
        SCOPED_TRACE (format);
        const auto isLv2 = juce::String (format) == "LV2";

        // A plain value as the hosted parameter takes it: the VST3 in Velorn's
        // own normalised range, the LV2 linearly between its minimum and maximum.
        const auto set = [&] (juce::AudioPluginInstance& plugin, const char* id, float plain)
        {
            auto* mine = own.parameters.getParameter (id);
            auto* hosted = parameterNamed (plugin, mine->getName (100));
            ASSERT_NE (hosted, nullptr) << id;
            const auto& range = mine->getNormalisableRange();
            hosted->setValueNotifyingHost (isLv2 ? (plain - range.start) / (range.end - range.start) : mine->convertTo0to1 (plain));
        };

        const auto render = [&] (const std::vector<std::pair<const char*, float>>& settings, const std::vector<float>& input, bool keyPlays)
        {
            auto plugin = load();
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::stereo());
            layout.inputBuses.add (juce::AudioChannelSet::stereo());
            layout.outputBuses.add (juce::AudioChannelSet::stereo());
            EXPECT_TRUE (plugin->setBusesLayout (layout)) << "the key input connects";
            plugin->prepareToPlay (48000.0, 480);

            for (const auto& [id, plain] : settings)
                set (*plugin, id, plain);

            juce::AudioBuffer<float> out (2, (int) input.size());
            juce::MidiBuffer midi;

            for (int start = 0; start < (int) input.size(); start += 480)
            {
                juce::AudioBuffer<float> buffer (4, 480);
                buffer.clear();

                for (int c = 0; c < 2; ++c)
                {
                    buffer.copyFrom (c, 0, input.data() + start, 480);

                    if (keyPlays)
                        buffer.copyFrom (2 + c, 0, keyBursts.data() + start, 480);
                }

                plugin->processBlock (buffer, midi);
                out.copyFrom (0, start, buffer, 0, 0, 480);
                out.copyFrom (1, start, buffer, 1, 0, 480);
            }

            plugin->releaseResources();
            return out;
        };

        const std::vector<std::pair<const char*, float>> gate { { "gateOn", 1.0f }, { "gateThreshold", -10.0f }, { "gateRelease", 10.0f },
                                                               { "gateKeySource", 1.0f } };
        juce::AudioBuffer<float> toneBuffer (1, 48000);
        toneBuffer.copyFrom (0, 0, tone.data(), 48000);
        const auto toneDb = rmsDb (toneBuffer, 0, 4800);
        const auto keyed = render (gate, tone, true);
        EXPECT_NEAR (rmsDb (keyed, 4800 * 2 + 960, 3000), toneDb, 0.5) << "open while the key plays";
        EXPECT_LT (rmsDb (keyed, 4800 * 3 + 3600, 1000), toneDb - 20.0) << "shut between";
        EXPECT_LT (rmsDb (render (gate, tone, false), 4800 * 2 + 960, 3000), toneDb - 40.0) << "shut with a silent key";

        const std::vector<std::pair<const char*, float>> duck { { "compressorOn", 1.0f }, { "compThreshold", -30.0f }, { "compRatio", 10.0f },
                                                               { "compAutoGain", 0.0f }, { "compRelease", 20.0f }, { "compKeySource", 1.0f } };
        juce::AudioBuffer<float> loud (1, 48000);
        loud.copyFrom (0, 0, loudTone.data(), 48000);
        const auto ducked = render (duck, loudTone, true);
        EXPECT_LT (rmsDb (ducked, 4800 * 4 + 1200, 3000), rmsDb (loud, 0, 4800) - 10.0) << "ducked under the key";
    }
}
