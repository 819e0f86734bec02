// The knobs, switches and reset buttons: how each is built and bound to its
// parameter, and what touching one does besides.

#include "PluginEditor.h"

#include "Palette.h"

#include <utility>
#include <vector>

using namespace velorn;

namespace
{
    /** A 270 degree sweep from lower left, through the top, to lower right. */
    constexpr float rotaryStartAngle = juce::MathConstants<float>::pi * 1.25f;
    constexpr float rotaryEndAngle = juce::MathConstants<float>::pi * 2.75f;
    constexpr int textBoxWidth = 74;
    constexpr int textBoxHeight = 20;
    constexpr int popupHoverTimeoutMs = 2000;

    using PlainValues = std::initializer_list<std::pair<const char*, float>>;

    // What each section's RESET writes, in order: the defaults, with the section switched off.
    const PlainValues inputDefaults { { "inputGain", 0.0f }, { "phase", 0.0f } };
    const PlainValues filterDefaults { { "highPass", 20.0f }, { "lowPass", 22000.0f }, { "highPassOn", 0.0f },
                                       { "lowPassOn", 0.0f }, { "filtersOn", 0.0f } };
    const PlainValues gateDefaults { { "gateThreshold", -45.0f }, { "gateRange", -60.0f }, { "gateAttack", 2.0f },
                                     { "gateRelease", 180.0f }, { "gateOn", 0.0f } };
    const PlainValues eqBandDefaults {
        { "lowGain", 0.0f }, { "lowFreq", 100.0f }, { "lowMidFreq", 350.0f }, { "lowMidGain", 0.0f },
        { "lowMidQ", 0.9f }, { "mid1Freq", 800.0f }, { "mid1Gain", 0.0f }, { "mid1Q", 2.0f },
        { "mid2Freq", 1600.0f }, { "mid2Gain", 0.0f }, { "mid2Q", 2.0f }, { "highMidFreq", 3000.0f },
        { "highMidGain", 0.0f }, { "highMidQ", 0.9f }, { "highFreq", 12000.0f }, { "highGain", 0.0f },
        { "lowOn", 0.0f }, { "lowMidOn", 0.0f }, { "mid1On", 0.0f }, { "mid2On", 0.0f }, { "highMidOn", 0.0f },
        { "highOn", 0.0f }, { "eqOn", 0.0f }
    };
    const PlainValues compDefaults { { "compThreshold", -18.0f }, { "compRatio", 4.0f }, { "compAttack", 10.0f },
                                     { "compRelease", 150.0f }, { "compMakeup", 0.0f }, { "compAutoGain", 1.0f },
                                     { "compressorOn", 0.0f } };
    const PlainValues outputDefaults { { "outputGain", 0.0f }, { "bypass", 0.0f } };
}

void VelornAudioProcessorEditor::addKnob (juce::Slider& knob, const char* parameterID, const char* label, const char* suffix)
{
    knob.setComponentID (label);
    knob.setName (label);
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setRotaryParameters (rotaryStartAngle, rotaryEndAngle, true);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, textBoxWidth, textBoxHeight);
    knob.setTextValueSuffix (suffix);
    knob.setPopupDisplayEnabled (true, true, this, popupHoverTimeoutMs);
    addAndMakeVisible (knob);
    sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        audioProcessor.parameters, parameterID, knob));
}

void VelornAudioProcessorEditor::addSwitch (juce::ToggleButton& button, const char* parameterID, const char* text)
{
    button.setButtonText (text);
    button.setClickingTogglesState (true);
    addAndMakeVisible (button);
    buttonAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        audioProcessor.parameters, parameterID, button));
}

void VelornAudioProcessorEditor::addResetButton (juce::ToggleButton& button)
{
    button.setButtonText ("RESET");
    button.setClickingTogglesState (false);
    addAndMakeVisible (button);
}

void VelornAudioProcessorEditor::buildControls()
{
    addKnob (inputGainKnob, "inputGain", "GAIN", " dB");
    addSwitch (phaseSwitch, "phase", "POLARITY");
    addResetButton (inputResetButton);

    addSwitch (filtersOnSwitch, "filtersOn", "IN");
    addResetButton (filterResetButton);
    addSwitch (highPassOnSwitch, "highPassOn", "IN");
    addSwitch (lowPassOnSwitch, "lowPassOn", "IN");
    addKnob (highPassKnob, "highPass", "LOW CUT", " Hz");
    addKnob (lowPassKnob, "lowPass", "HIGH CUT", " Hz");

    addSwitch (gateOnSwitch, "gateOn", "IN");
    addResetButton (gateResetButton);
    addKnob (gateThresholdKnob, "gateThreshold", "THRESH", " dB");
    addKnob (gateRangeKnob, "gateRange", "RANGE", " dB");
    addKnob (gateAttackKnob, "gateAttack", "ATTACK", " ms");
    addKnob (gateReleaseKnob, "gateRelease", "RELEASE", " ms");

    addSwitch (eqOnSwitch, "eqOn", "IN");
    addResetButton (eqResetButton);
    addSwitch (lowOnSwitch, "lowOn", "IN");
    addSwitch (lowMidOnSwitch, "lowMidOn", "IN");
    addSwitch (mid1OnSwitch, "mid1On", "IN");
    addSwitch (mid2OnSwitch, "mid2On", "IN");
    addSwitch (highMidOnSwitch, "highMidOn", "IN");
    addSwitch (highOnSwitch, "highOn", "IN");
    addKnob (lowGainKnob, "lowGain", "LOW 100", " dB");
    addKnob (lowMidFreqKnob, "lowMidFreq", "LO MID F", " Hz");
    addKnob (lowMidGainKnob, "lowMidGain", "LO MID G", " dB");
    addKnob (mid1FreqKnob, "mid1Freq", "MID 1 F", " Hz");
    addKnob (mid1GainKnob, "mid1Gain", "MID 1 G", " dB");
    addKnob (mid2FreqKnob, "mid2Freq", "MID 2 F", " Hz");
    addKnob (mid2GainKnob, "mid2Gain", "MID 2 G", " dB");
    addKnob (highMidFreqKnob, "highMidFreq", "HI MID F", " Hz");
    addKnob (highMidGainKnob, "highMidGain", "HI MID G", " dB");
    addKnob (highGainKnob, "highGain", "HIGH 12K", " dB");

    addSwitch (compressorOnSwitch, "compressorOn", "IN");
    addResetButton (compResetButton);
    addKnob (compThresholdKnob, "compThreshold", "THRESH", " dB");
    addKnob (compRatioKnob, "compRatio", "RATIO", ":1");
    addKnob (compAttackKnob, "compAttack", "ATTACK", " ms");
    addKnob (compReleaseKnob, "compRelease", "RELEASE", " ms");
    addKnob (compMakeupKnob, "compMakeup", "MAKEUP", " dB");
    addSwitch (compAutoGainSwitch, "compAutoGain", "AUTO GAIN");
    // Kept bound so automation of "eqPost" still reaches it, but never shown.
    addSwitch (eqPostSwitch, "eqPost", "EQ POST");
    eqPostSwitch.setVisible (false);

    addKnob (outputGainKnob, "outputGain", "OUTPUT", " dB");
    addResetButton (outputResetButton);
    addSwitch (bypassSwitch, "bypass", "BYPASS");
}

void VelornAudioProcessorEditor::styleKnobs()
{
    const std::initializer_list<std::pair<juce::Slider*, juce::Colour>> fills {
        { &inputGainKnob, palette::blue }, { &highPassKnob, palette::cutFilterColour },
        { &lowPassKnob, palette::cutFilterColour }, { &gateThresholdKnob, palette::green },
        { &gateRangeKnob, palette::green }, { &gateAttackKnob, palette::green }, { &gateReleaseKnob, palette::green },
        { &lowGainKnob, palette::bandColours[0] }, { &lowMidFreqKnob, palette::bandColours[1] },
        { &lowMidGainKnob, palette::bandColours[1] }, { &mid1FreqKnob, palette::bandColours[2] },
        { &mid1GainKnob, palette::bandColours[2] }, { &mid2FreqKnob, palette::bandColours[3] },
        { &mid2GainKnob, palette::bandColours[3] }, { &highMidFreqKnob, palette::bandColours[4] },
        { &highMidGainKnob, palette::bandColours[4] }, { &highGainKnob, palette::bandColours[5] },
        { &compThresholdKnob, palette::amber }, { &compRatioKnob, palette::amber },
        { &compAttackKnob, palette::amber }, { &compReleaseKnob, palette::amber },
        { &compMakeupKnob, palette::amber }, { &outputGainKnob, palette::blue }
    };

    for (const auto& [knob, colour] : fills)
        knob->setColour (juce::Slider::rotarySliderFillColourId, colour);

    // The gate and compressor fields show these knobs' values.
    for (auto* knob : { &gateThresholdKnob, &gateRangeKnob, &gateAttackKnob, &gateReleaseKnob, &compThresholdKnob,
                        &compRatioKnob, &compAttackKnob, &compReleaseKnob, &compMakeupKnob })
        knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
}

void VelornAudioProcessorEditor::installControlCallbacks()
{
    const std::initializer_list<std::pair<juce::Slider*, const char*>> bandKnobs {
        { &lowGainKnob, "lowOn" }, { &lowMidFreqKnob, "lowMidOn" }, { &lowMidGainKnob, "lowMidOn" },
        { &mid1FreqKnob, "mid1On" }, { &mid1GainKnob, "mid1On" }, { &mid2FreqKnob, "mid2On" },
        { &mid2GainKnob, "mid2On" }, { &highMidFreqKnob, "highMidOn" }, { &highMidGainKnob, "highMidOn" },
        { &highGainKnob, "highOn" }
    };

    for (const auto& [knob, bandSwitchId] : bandKnobs)
        knob->onDragStart = [this, id = juce::String (bandSwitchId)] { switchOnEqBand (id); };

    // A switch turned on by a click also switches on the section it belongs to.
    const auto onClickSwitchOn = [this] (juce::ToggleButton& button, const char* ownID, std::vector<const char*> sectionIDs)
    {
        button.onClick = [this, &button, ownID, sectionIDs]
        {
            if (switchClicks.takeClick (ownID) && button.getToggleState())
                for (const auto* id : sectionIDs)
                    switchOn (id);
        };
    };

    const std::initializer_list<std::pair<juce::ToggleButton*, const char*>> bandSwitches {
        { &lowOnSwitch, "lowOn" }, { &lowMidOnSwitch, "lowMidOn" }, { &mid1OnSwitch, "mid1On" },
        { &mid2OnSwitch, "mid2On" }, { &highMidOnSwitch, "highMidOn" }, { &highOnSwitch, "highOn" }
    };

    for (const auto& [bandSwitch, id] : bandSwitches)
        onClickSwitchOn (*bandSwitch, id, { "eqOn" });

    onClickSwitchOn (compAutoGainSwitch, "compAutoGain", { "compressorOn" });
    onClickSwitchOn (highPassOnSwitch, "highPassOn", { "filtersOn" });
    onClickSwitchOn (lowPassOnSwitch, "lowPassOn", { "filtersOn" });

    for (auto* knob : { &gateThresholdKnob, &gateRangeKnob, &gateAttackKnob, &gateReleaseKnob })
        knob->onDragStart = [this] { switchOn ("gateOn"); };

    for (auto* knob : { &compThresholdKnob, &compRatioKnob, &compAttackKnob, &compReleaseKnob, &compMakeupKnob })
        knob->onDragStart = [this] { switchOn ("compressorOn"); };

    highPassKnob.onDragStart = [this] { switchOn ("filtersOn"); switchOn ("highPassOn"); };
    lowPassKnob.onDragStart = [this] { switchOn ("filtersOn"); switchOn ("lowPassOn"); };

    const auto resetTo = [this] (std::initializer_list<PlainValues> groups)
    {
        std::vector<std::pair<const char*, float>> writes;

        for (const auto& group : groups)
            writes.insert (writes.end(), group.begin(), group.end());

        return [this, writes]
        {
            for (const auto& [id, value] : writes)
                applyParameterValue (id, value);
        };
    };

    inputResetButton.onClick = resetTo ({ inputDefaults });
    filterResetButton.onClick = resetTo ({ filterDefaults });
    gateResetButton.onClick = resetTo ({ gateDefaults });
    // The EQ's reset covers its filters too.
    eqResetButton.onClick = resetTo ({ filterDefaults, eqBandDefaults });
    compResetButton.onClick = resetTo ({ compDefaults });
    outputResetButton.onClick = resetTo ({ outputDefaults });
}

void VelornAudioProcessorEditor::applyParameterValue (const juce::String& parameterID, float plainValue)
{
    auto* parameter = audioProcessor.parameters.getParameter (parameterID);

    if (parameter == nullptr)
        return;

    const auto normalised = parameter->convertTo0to1 (plainValue);

    const auto current = parameter->getValue();

    if (! (current < normalised) && ! (normalised < current))
        return;

    const juce::ScopedValueSetter<bool> ownWrite (switchClicks.editorIsWriting, true);
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalised);
    parameter->endChangeGesture();
}

void VelornAudioProcessorEditor::switchOn (const juce::String& parameterID)
{
    applyParameterValue (parameterID, 1.0f);
}

void VelornAudioProcessorEditor::switchOnEqBand (const juce::String& bandSwitchID)
{
    switchOn ("eqOn");
    switchOn (bandSwitchID);
}
