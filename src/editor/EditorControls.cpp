// The knobs, switches and reset buttons: how each is built and bound to its
// parameter, and what touching one does besides.

#include "PluginEditor.h"
#include "AccessibleNames.h"

#include "Palette.h"
#include "core/ParameterWrite.h"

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

    using ParameterIds = std::initializer_list<const char*>;

    // What each section's RESET returns to its default, in this order (every
    // section switch defaults to off, so a reset also switches its section off).
    const ParameterIds inputSettings { "inputGain", "phase" };
    const ParameterIds filterSettings { "highPass", "lowPass", "highPassOn", "lowPassOn", "filtersOn" };
    const ParameterIds gateSettings { "gateThreshold", "gateRange", "gateAttack", "gateRelease", "gateOn",
                                      "gateKeySource", "gateKeyHighPass", "gateKeyLowPass" };
    const ParameterIds eqBandSettings { "lowGain", "lowFreq", "lowMidFreq", "lowMidGain", "lowMidQ", "mid1Freq",
                                        "mid1Gain", "mid1Q", "mid2Freq", "mid2Gain", "mid2Q", "highMidFreq",
                                        "highMidGain", "highMidQ", "highFreq", "highGain", "lowOn", "lowMidOn",
                                        "mid1On", "mid2On", "highMidOn", "highOn", "eqOn" };
    const ParameterIds compSettings { "compThreshold", "compRatio", "compAttack", "compRelease", "compMakeup",
                                      "compAutoGain", "compressorOn", "compKeySource", "compKeyHighPass", "compKeyLowPass" };
    const ParameterIds outputSettings { "outputGain", "bypass" };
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
    // A decimal comma, as German or French users type it, means the point,
    // as in the fields: "-3,5" is -3.5 dB, not -3.
    knob.valueFromTextFunction = [parse = knob.valueFromTextFunction] (const juce::String& text)
    {
        return parse (text.replaceCharacter (',', '.'));
    };
    auto* parameter = audioProcessor.parameters.getParameter (parameterID);
    // A screen reader says the parameter's name, as the host shows it.
    knob.setTitle (accessibleName (*parameter));
    knobParameters.emplace_back (&knob, parameter);
    knobDrags.follow (knob, *parameter);
}

void VelornAudioProcessorEditor::addSwitch (juce::ToggleButton& button, const char* parameterID, const char* text)
{
    button.setButtonText (text);
    button.setClickingTogglesState (true);
    // Five switches read "IN": a screen reader says the parameter's name.
    button.setTitle (accessibleName (*audioProcessor.parameters.getParameter (parameterID)));
    addAndMakeVisible (button);
    buttonAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        audioProcessor.parameters, parameterID, button));
}

void VelornAudioProcessorEditor::addResetButton (juce::ToggleButton& button, FocusSection section)
{
    button.setButtonText ("RESET");
    button.setTitle (juce::String ("Reset ") + sectionName (section));
    button.setClickingTogglesState (false);
    addAndMakeVisible (button);
}

void VelornAudioProcessorEditor::buildControls()
{
    addKnob (inputGainKnob, "inputGain", "GAIN", " dB");
    addSwitch (phaseSwitch, "phase", "POLARITY");
    addResetButton (inputResetButton, FocusSection::input);

    addSwitch (filtersOnSwitch, "filtersOn", "IN");
    addResetButton (filterResetButton, FocusSection::filters);
    addSwitch (highPassOnSwitch, "highPassOn", "IN");
    addSwitch (lowPassOnSwitch, "lowPassOn", "IN");
    addKnob (highPassKnob, "highPass", "LOW CUT", " Hz");
    addKnob (lowPassKnob, "lowPass", "HIGH CUT", " Hz");

    addSwitch (gateOnSwitch, "gateOn", "IN");
    addResetButton (gateResetButton, FocusSection::gate);
    addKnob (gateThresholdKnob, "gateThreshold", "THRESH", " dB");
    addKnob (gateRangeKnob, "gateRange", "RANGE", " dB");
    addKnob (gateAttackKnob, "gateAttack", "ATTACK", " ms");
    addKnob (gateReleaseKnob, "gateRelease", "RELEASE", " ms");

    addSwitch (eqOnSwitch, "eqOn", "IN");
    addResetButton (eqResetButton, FocusSection::eq);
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
    addResetButton (compResetButton, FocusSection::dynamics);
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
    addResetButton (outputResetButton, FocusSection::output);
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

    const auto resetToDefaults = [this] (std::initializer_list<ParameterIds> groups)
    {
        std::vector<juce::RangedAudioParameter*> toReset;

        for (const auto& group : groups)
            for (const auto* id : group)
                if (auto* parameter = audioProcessor.parameters.getParameter (id))
                    toReset.push_back (parameter);

        return [this, toReset]
        {
            const velorn::SettingsHold::Scope wholeSection (audioProcessor.getSettingsHold());

            for (auto* parameter : toReset)
                writeAsGesture (*parameter, parameter->getDefaultValue());
        };
    };

    inputResetButton.onClick = resetToDefaults ({ inputSettings });
    filterResetButton.onClick = resetToDefaults ({ filterSettings });
    // The gate's and the compressor's RESET take their key settings with them,
    // and stop the output playing their key.
    gateResetButton.onClick = [this, reset = resetToDefaults ({ gateSettings })]
    {
        const velorn::SettingsHold::Scope withItsKey (audioProcessor.getSettingsHold());
        reset();
        gateKeyControls.stopListening();
    };
    // The EQ's reset covers its filters too.
    eqResetButton.onClick = resetToDefaults ({ filterSettings, eqBandSettings });
    compResetButton.onClick = [this, reset = resetToDefaults ({ compSettings })]
    {
        const velorn::SettingsHold::Scope withItsKey (audioProcessor.getSettingsHold());
        reset();
        compKeyControls.stopListening();
    };
    outputResetButton.onClick = resetToDefaults ({ outputSettings });
}

void VelornAudioProcessorEditor::applyParameterValue (const juce::String& parameterID, float plainValue)
{
    if (auto* parameter = audioProcessor.parameters.getParameter (parameterID))
        writeAsGesture (*parameter, parameter->convertTo0to1 (plainValue));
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
