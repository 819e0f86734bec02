// What touching a knob, a switch or a RESET button writes, counted in
// gestures the way a host sees them.

#include "EditorFixture.h"
#include "GestureCounter.h"

#include <thread>

using namespace velorn::test;

namespace
{
    enum class Touch { press, click };

    struct Row
    {
        const char* control;
        Touch touch;
        std::vector<std::pair<const char*, float>> before;   ///< plain values set first
        std::vector<const char*> gestures;                   ///< parameters that get exactly one gesture
        std::vector<std::pair<const char*, float>> after;    ///< plain values expected afterwards
    };

    const std::vector<Row> rows {
        // Touching a control of a switched-off section switches it on.
        { "lowGainKnob", Touch::press, {}, { "lowGain", "eqOn", "lowOn" }, { { "eqOn", 1 }, { "lowOn", 1 }, { "lowGain", 0 } } },
        { "mid2FreqKnob", Touch::press, {}, { "mid2Freq", "eqOn", "mid2On" }, { { "mid2On", 1 }, { "mid2Freq", 1600 } } },
        { "mid2FreqKnob", Touch::press, { { "eqOn", 1 }, { "mid2On", 1 } }, { "mid2Freq" }, { { "mid2On", 1 } } },
        { "highGainKnob", Touch::press, {}, { "highGain", "eqOn", "highOn" }, { { "highOn", 1 } } },
        { "gateThresholdKnob", Touch::press, {}, { "gateThreshold", "gateOn" }, { { "gateOn", 1 }, { "gateThreshold", -45 } } },
        { "gateReleaseKnob", Touch::press, {}, { "gateRelease", "gateOn" }, { { "gateOn", 1 } } },
        { "compRatioKnob", Touch::press, {}, { "compRatio", "compressorOn" }, { { "compressorOn", 1 }, { "compRatio", 4 } } },
        { "compMakeupKnob", Touch::press, {}, { "compMakeup", "compressorOn" }, { { "compressorOn", 1 } } },
        { "highPassKnob", Touch::press, {}, { "highPass", "filtersOn", "highPassOn" }, { { "filtersOn", 1 }, { "highPassOn", 1 } } },
        { "lowPassKnob", Touch::press, {}, { "lowPass", "filtersOn", "lowPassOn" }, { { "filtersOn", 1 }, { "lowPassOn", 1 } } },
        { "inputGainKnob", Touch::press, {}, { "inputGain" }, { { "inputGain", 0 } } },
        { "lowOnSwitch", Touch::click, {}, { "lowOn", "eqOn" }, { { "lowOn", 1 }, { "eqOn", 1 } } },
        { "lowOnSwitch", Touch::click, { { "lowOn", 1 }, { "eqOn", 1 } }, { "lowOn" }, { { "lowOn", 0 }, { "eqOn", 1 } } },
        { "highMidOnSwitch", Touch::click, {}, { "highMidOn", "eqOn" }, { { "eqOn", 1 } } },
        { "compAutoGainSwitch", Touch::click, {}, { "compAutoGain" }, { { "compAutoGain", 0 }, { "compressorOn", 0 } } },
        { "compAutoGainSwitch", Touch::click, { { "compAutoGain", 0 } }, { "compAutoGain", "compressorOn" },
          { { "compAutoGain", 1 }, { "compressorOn", 1 } } },
        { "highPassOnSwitch", Touch::click, {}, { "highPassOn", "filtersOn" }, { { "highPassOn", 1 }, { "filtersOn", 1 } } },
        { "lowPassOnSwitch", Touch::click, {}, { "lowPassOn", "filtersOn" }, { { "filtersOn", 1 } } },
        { "gateOnSwitch", Touch::click, {}, { "gateOn" }, { { "gateOn", 1 } } },
        { "phaseSwitch", Touch::click, {}, { "phase" }, { { "phase", 1 } } },
        // RESET writes the defaults in order and switches its section off; unchanged values send nothing.
        { "eqResetButton", Touch::click, {}, {}, {} },
        { "eqResetButton", Touch::click, { { "mid1Q", 5 } }, { "mid1Q" }, { { "mid1Q", 2 } } },
        { "eqResetButton", Touch::click, { { "highPass", 80 }, { "filtersOn", 1 }, { "eqOn", 1 }, { "lowGain", 6 } },
          { "highPass", "filtersOn", "eqOn", "lowGain" }, { { "highPass", 20 }, { "filtersOn", 0 }, { "lowGain", 0 } } },
        { "filterResetButton", Touch::click, { { "lowPass", 9000 }, { "lowPassOn", 1 } }, { "lowPass", "lowPassOn" },
          { { "lowPass", 22000 }, { "lowPassOn", 0 } } },
        { "gateResetButton", Touch::click, { { "gateRange", -20 }, { "gateOn", 1 } }, { "gateRange", "gateOn" },
          { { "gateRange", -60 }, { "gateOn", 0 } } },
        { "compResetButton", Touch::click, { { "compAutoGain", 0 }, { "compressorOn", 1 }, { "compAttack", 30 } },
          { "compAttack", "compAutoGain", "compressorOn" }, { { "compAutoGain", 1 }, { "compressorOn", 0 }, { "compAttack", 10 } } },
        { "inputResetButton", Touch::click, { { "inputGain", 6 }, { "phase", 1 } }, { "inputGain", "phase" },
          { { "inputGain", 0 }, { "phase", 0 } } },
        { "outputResetButton", Touch::click, { { "bypass", 1 } }, { "bypass" }, { { "bypass", 0 } } },
    };

    void press (juce::Slider& knob)
    {
        const auto centre = knob.getLocalBounds().getCentre().toFloat();
        knob.mouseDown (mouseEventAt (knob, centre));
        knob.mouseUp (mouseEventAt (knob, centre));
    }
}

TEST_F (EditorTest, EveryTouchWritesItsParametersInOneGestureEach)
{
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.control) + " after " + juce::String ((int) row.before.size()) + " settings");
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (parameter->getDefaultValue());

        for (const auto& [id, value] : row.before)
            setParameter (processor, id, value);

        openEditor();
        // Let the attachments take up the values just set.
        runMessageLoop();
        GestureCounter counter (processor);

        if (row.touch == Touch::press)
            press (inspect().knob (row.control));
        else
        {
            inspect().button (row.control).triggerClick();
            runMessageLoop();
        }

        std::map<juce::String, int> expected;

        for (const auto* id : row.gestures)
            expected[id] = 1;

        EXPECT_EQ (counter.begins, expected);
        EXPECT_EQ (counter.ends, expected);

        for (const auto& [id, value] : row.after)
            EXPECT_NEAR (getParameter (processor, id), value, 1e-3f) << id;

        closeEditor();
    }
}

TEST_F (EditorTest, ASectionsResetReachesTheSoundWhole)
{
    // A block played while RESET writes its section's defaults plays the
    // section as it was: never its switch off with the settings kept, or the
    // make-up reset with the threshold not yet.
    const std::vector<std::pair<const char*, std::vector<std::pair<const char*, float>>>> sections {
        { "compResetButton", { { "compressorOn", 1 }, { "compThreshold", -40 }, { "compRatio", 10 }, { "compMakeup", 12 }, { "compAutoGain", 0 } } },
        { "gateResetButton", { { "gateOn", 1 }, { "gateThreshold", -20 }, { "gateRange", -20 } } },
        { "eqResetButton", { { "eqOn", 1 }, { "lowOn", 1 }, { "lowGain", 9 }, { "filtersOn", 1 }, { "highPassOn", 1 }, { "highPass", 200 } } },
    };

    processor.prepareToPlay (48000.0, 512);
    openEditor();

    for (const auto& [button, settings] : sections)
    {
        SCOPED_TRACE (button);

        for (const auto& [id, value] : settings)
            setParameter (processor, id, value);

        runMessageLoop();
        auto block = noiseBuffer (2, 256, 0.5f, 2);
        juce::MidiBuffer midi;
        processor.processBlock (block, midi);
        const auto before = processor.getChannelStrip().getActiveSettings().settingsChecksum;
        {
            BlocksInsideAGroup group (processor);
            inspect().button (button).triggerClick();
            runMessageLoop();
            EXPECT_GE (group.settings.size(), settings.size() - 1);

            for (const auto& played : group.settings)
                EXPECT_EQ (played.settingsChecksum, before);
        }

        processor.processBlock (block, midi);
        EXPECT_NE (processor.getChannelStrip().getActiveSettings().settingsChecksum, before);
    }
}

TEST_F (EditorTest, KnobsShowTheirValuesWithSuffixesAndGateAndCompressorKnobsHaveNoTextBox)
{
    openEditor();
    const auto in = inspect();

    EXPECT_EQ (in.knob ("inputGainKnob").getTextFromValue (in.knob ("inputGainKnob").getValue()), "0.0 dB");
    EXPECT_EQ (in.knob ("compRatioKnob").getTextFromValue (in.knob ("compRatioKnob").getValue()), "4.0:1");
    EXPECT_EQ (in.knob ("highPassKnob").getTextFromValue (in.knob ("highPassKnob").getValue()), "20 Hz");

    for (const auto* name : { "gateThresholdKnob", "gateReleaseKnob", "compThresholdKnob", "compMakeupKnob" })
        EXPECT_EQ (in.knob (name).getTextBoxPosition(), juce::Slider::NoTextBox) << name;

    EXPECT_EQ (in.knob ("lowMidGainKnob").getTextBoxPosition(), juce::Slider::TextBoxBelow);

    // Typed into a knob's box, with a decimal point or a decimal comma.
    for (const auto& [typed, gain] : { std::pair ("-3.5", -3.5f), std::pair ("-2,5 dB", -2.5f), std::pair ("7", 7.0f) })
    {
        auto& box = *dynamic_cast<juce::Label*> (in.knob ("inputGainKnob").getChildComponent (0));
        box.showEditor();
        ASSERT_NE (box.getCurrentTextEditor(), nullptr);
        box.getCurrentTextEditor()->setText (typed);
        box.hideEditor (false);
        EXPECT_FLOAT_EQ (getParameter (processor, "inputGain"), gain) << typed;
    }

    // A double-click returns a knob to its default through the attachment.
    setParameter (processor, "highPass", 200.0f);
    runMessageLoop();
    auto& highPass = in.knob ("highPassKnob");
    highPass.mouseDoubleClick (mouseEventAt (highPass, highPass.getLocalBounds().getCentre().toFloat(), 2));
    EXPECT_NEAR (getParameter (processor, "highPass"), 20.0f, 1e-3f);

    // The hidden EQ POST switch still follows automation.
    setParameter (processor, "eqPost", 1.0f);
    runMessageLoop();
    EXPECT_TRUE (in.button ("eqPostSwitch").getToggleState());
    EXPECT_FALSE (in.button ("eqPostSwitch").isVisible());
}

TEST_F (EditorTest, AutomatedSwitchesSwitchNothingElseOn)
{
    // The host moves a switch (automation, a restored project): only a
    // user's click switches the section on as well.
    setParameter (processor, "compAutoGain", 0.0f);
    openEditor();
    GestureCounter counter (processor);

    for (const auto* id : { "compAutoGain", "lowOn", "highMidOn", "highPassOn", "lowPassOn" })
        setParameter (processor, id, 1.0f);

    runMessageLoop();

    for (const auto* id : { "compressorOn", "eqOn", "filtersOn" })
        EXPECT_FLOAT_EQ (getParameter (processor, id), 0.0f) << id;

    EXPECT_TRUE (counter.begins.empty());
    EXPECT_TRUE (inspect().button ("compAutoGainSwitch").getToggleState());
}

TEST_F (EditorTest, AWindowClosedWhileAControlIsHeldEndsItsGestures)
{
    // The host closes the window while the user holds a knob, a field and a
    // marker: each gesture begun ends, or the host would go on taking the
    // parameters as touched.
    openEditor();
    const auto in = inspect();
    GestureCounter counter (processor);

    auto& knob = in.knob ("inputGainKnob");
    knob.mouseDown (mouseEventAt (knob, knob.getLocalBounds().getCentre().toFloat()));
    auto& field = dynamic_cast<VelornParameterField&> (in["eqGainFields[1]"]);
    field.mouseDown (mouseEventAt (field, field.getLocalBounds().getCentre().toFloat()));
    auto& eq = dynamic_cast<VelornEqDisplay&> (in["eqDisplay"]);
    eq.mouseDown (mouseEventAt (eq, eq.bandPoint (2)));

    for (const auto* id : { "inputGain", "lowMidGain", "mid1Gain", "mid1Freq" })
        EXPECT_EQ (counter.begins[id], 1) << id;

    closeEditor();
    EXPECT_EQ (counter.ends, counter.begins);
}

TEST_F (EditorTest, AProgramChangeFromAHostsOwnThreadIsNoClick)
{
    setParameter (processor, "eqOn", 0.0f);
    setParameter (processor, "mid1On", 0.0f);
    openEditor();
    runMessageLoop();

    // The host's automation switches the band on, and before the switch has
    // followed, the host changes the program, both from a thread of its own:
    // the program's gesture starts while the switch still shows the band off.
    auto values = velorn::capturePresetValues (processor.parameters);
    values.set ("mid1On", 0.0f);
    std::thread hostThread ([&]
    {
        setParameter (processor, "mid1On", 1.0f);
        processor.presets.loadPreset ({ "From the host", "Tests", values });
    });
    hostThread.join();
    runMessageLoop();

    // Later automation of the band switch, as before, switches nothing else on.
    setParameter (processor, "mid1On", 1.0f);
    runMessageLoop();
    EXPECT_EQ (getParameter (processor, "eqOn"), 0.0f);
    EXPECT_TRUE (inspect().button ("mid1OnSwitch").getToggleState());
}

TEST_F (EditorTest, APresetOrABWithASwitchOnAndItsSectionOffLoadsAsItIs)
{
    // A preset saved with a section switched off and one of its switches on
    // (the EQ off for a comparison, a band still on). Its gestures switch the
    // switches on with the window open, and must not switch their sections on.
    const std::array<std::pair<const char*, const char*>, 3> sectionAndSwitch {
        { { "eqOn", "mid1On" }, { "filtersOn", "highPassOn" }, { "compressorOn", "compAutoGain" } }
    };

    for (const auto& [section, ownSwitch] : sectionAndSwitch)
    {
        setParameter (processor, section, 0.0f);
        setParameter (processor, ownSwitch, 0.0f);
    }

    openEditor();
    runMessageLoop();
    auto values = velorn::capturePresetValues (processor.parameters);

    for (const auto& [section, ownSwitch] : sectionAndSwitch)
        values.set (ownSwitch, 1.0f);

    const auto expectAsSaved = [&] (const char* route)
    {
        for (const auto& [section, ownSwitch] : sectionAndSwitch)
        {
            EXPECT_EQ (getParameter (processor, section), 0.0f) << route << ": " << section;
            EXPECT_EQ (getParameter (processor, ownSwitch), 1.0f) << route << ": " << ownSwitch;
            EXPECT_EQ (inspect().button (juce::String (ownSwitch) + "Switch").getToggleState(), true) << route;
        }

        EXPECT_FALSE (processor.presets.isModified()) << route;
    };

    processor.presets.loadPreset ({ "Sections off", "Tests", values });
    runMessageLoop();
    expectAsSaved ("a preset");

    // B starts as a copy of A; with its switches off, going back to A
    // switches them on again.
    processor.presets.selectSlot (velorn::PresetSession::slotB);

    for (const auto& [section, ownSwitch] : sectionAndSwitch)
        setParameter (processor, ownSwitch, 0.0f);

    runMessageLoop();
    processor.presets.selectSlot (velorn::PresetSession::slotA);
    runMessageLoop();
    expectAsSaved ("A | B");
}
