/*
 * Makes one parameter editable as a label that can be dragged, stepped by keys or typed into.
 * configure must come first: until it has run, the pointers are null and the handlers return
 * early. Edits go out through setValueNotifyingHost, then updateText reads the parameter back, so
 * the label shows what the parameter took. A timer does the same for changes made elsewhere, and
 * the shown record lets it skip ticks that bring nothing new. An open text editor holds off drags,
 * key steps and text updates.
 */
#include "VelornParameterField.h"
#include "AccessibleNames.h"

#include "dsp/KeySettings.h"

#include "EditorFonts.h"
#include "KeyboardControl.h"
#include "Palette.h"

using namespace velorn;

namespace
{
    constexpr int refreshIntervalMs = 100;
    /** Pixels of vertical drag for the whole range, plain and fine (Shift or Command). */
    constexpr float dragPixelsForRange = 180.0f;
    // A 70 pixel drag moves the normalised value by 0.1 here, against about 0.39 in a plain drag.
    constexpr float fineDragPixelsForRange = 700.0f;
    constexpr float minimumFontHeight = 8.0f;
    // A field 21 pixels high gets a font height of 10.92; below about 15.4 pixels the minimum of 8
    // takes over.
    constexpr float fontHeightPerPixel = 0.52f;
}

VelornParameterField::VelornParameterField() : juce::Label ({}, {}) {}

VelornParameterField::~VelornParameterField()
{
    // Closed while held: the host hears the drag end.
    if (dragging && parameter != nullptr)
        parameter->endChangeGesture();
}

void VelornParameterField::configure (juce::AudioProcessorValueTreeState& stateToUse, const char* parameterID,
                                      const char* enableID, Display displayToUse, juce::Colour accent)
{
    state = &stateToUse;
    // An unknown ID gives null, which the handlers test before they touch the parameter.
    parameter = stateToUse.getParameter (parameterID);
    enableValue = stateToUse.getRawParameterValue (enableID);

    // A screen reader reads a label's text as its title: the field's value.
    // Its description names the parameter.
    setDescription (parameter != nullptr ? accessibleName (*parameter) : juce::String());

    // A touch switches on the field's band and the EQ, or its section.
    const auto sectionSwitch = juce::String (enableID);
    // Any ID but these two counts as an EQ band: "lowOn" brings "eqOn" with it, while "gateOn"
    // leaves the first slot null for enableBand to skip.
    const auto isEqBand = sectionSwitch != "gateOn" && sectionSwitch != "compressorOn";
    switchesOnTouch = { isEqBand ? stateToUse.getParameter ("eqOn") : nullptr, stateToUse.getParameter (enableID) };
    display = displayToUse;
    colour = accent;

    setJustificationType (juce::Justification::centred);
    // Only a double-click opens the editor, which leaves the single press free for dragging. The
    // last false keeps typed text when focus is lost.
    setEditable (false, true, false);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setColour (juce::Label::backgroundColourId, palette::ink.withAlpha ((juce::uint8) 0x6B));
    setColour (juce::Label::outlineColourId, colour.withAlpha ((juce::uint8) 0x3D));
    setColour (juce::Label::textWhenEditingColourId, palette::text);
    setColour (juce::Label::backgroundWhenEditingColourId, palette::ink.brighter (0.08f));
    setColour (juce::TextEditor::outlineColourId, colour.withAlpha ((juce::uint8) 0xBF));
    setColour (juce::TextEditor::highlightColourId, colour.withAlpha ((juce::uint8) 0x59));
    setColour (juce::TextEditor::highlightedTextColourId, palette::text);
    setColour (juce::CaretComponent::caretColourId, palette::text);
    setColour (juce::TextEditor::focusedOutlineColourId, colour.withAlpha ((juce::uint8) 0xBF));
    onTextChange = [this] { commitTypedText(); };
    // Typed text stands where the value stood.
    onEditorShow = [this]
    {
        if (auto* typing = getCurrentTextEditor())
            typing->setJustification (juce::Justification::centred);
    };

    // Dimmed or lit from its first paint, not only from the timer's first tick.
    shown.reset();
    refresh();
    startTimer (refreshIntervalMs);
}

juce::String VelornParameterField::formatValue (Display display, float v)
{
    switch (display)
    {
        case Display::decibels:     return juce::String (v, 1) + " dB";
        case Display::q:            return "Q " + juce::String (v, 2);
        case Display::ratio:        return juce::String (v, 1) + ":1";
        case Display::milliseconds: return juce::String (v, v < 10.0f ? 1 : 0) + " ms";
        // The key filters borrow the hertz format for their number, so a high-pass that is on at
        // 80 reads "HP 80 Hz".
        case Display::keyHighPass:  return KeyRanges::highPassIsOn (v) ? "HP " + formatValue (Display::hertz, v) : "HP OFF";
        case Display::keyLowPass:   return KeyRanges::lowPassIsOn (v) ? "LP " + formatValue (Display::hertz, v) : "LP OFF";
        case Display::hertz:
        default:
            if (v < 1000.0f)
                return juce::String (v, 0) + " Hz";

            // 3500 reads "3.5 kHz" and 12000 reads "12 kHz".
            return juce::String (v / 1000.0f, v < 10000.0f ? 1 : 0) + " kHz";
    }
}

double VelornParameterField::parseTypedValue (const juce::String& text, Display display)
{
    const auto t = text.trim().toLowerCase().replace (",", ".");
    // Looked for before the letters are dropped: "3,5 kHz" becomes "3.5 khz", the k is noted, and
    // the digits left are "3.5".
    const auto thousands = t.containsChar ('k');
    const auto digits = t.retainCharacters ("-0123456789.");
    const auto number = digits.getDoubleValue();
    const auto isKeyFilter = display == Display::keyHighPass || display == Display::keyLowPass;

    // A key filter's "off" (or text with no number) lies past its range's end.
    if (isKeyFilter && (t.contains ("off") || ! digits.containsAnyOf ("0123456789")))
        return display == Display::keyHighPass ? KeyRanges::highPassOff : KeyRanges::lowPassOff;

    // The k counts for frequencies only: "12k" means 12000 in a hertz field but 12 in a decibel
    // field.
    return (display == Display::hertz || isKeyFilter) && thousands ? number * 1000.0 : number;
}

void VelornParameterField::updateText()
{
    if (parameter == nullptr || isBeingEdited())
        return;

    // With a notification, onTextChange would run commitTypedText and write the rounded text back:
    // 1234 Hz shows as "1.2 kHz" and would return as 1200.
    setText (formatValue (display, parameter->convertFrom0to1 (parameter->getValue())), juce::dontSendNotification);
}

void VelornParameterField::enableBand()
{
    for (auto* p : switchesOnTouch)
    {
        if (p != nullptr)
        {
            // Each switch gets a complete gesture of its own, and is written as 1 even if it is on
            // already.
            p->beginChangeGesture();
            p->setValueNotifyingHost (1.0f);
            p->endChangeGesture();
        }
    }
}

void VelornParameterField::mouseDown (const juce::MouseEvent& e)
{
    // The second press of a double-click belongs to typing, so it opens no drag gesture.
    if (parameter == nullptr || e.getNumberOfClicks() >= 2)
        return;

    // The switches finish their gestures before the field's own one opens; that one stays open
    // until mouseUp or the destructor.
    enableBand();
    dragStartValue = parameter->getValue();
    dragging = true;
    parameter->beginChangeGesture();
}

void VelornParameterField::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging || parameter == nullptr || isBeingEdited())
        return;

    // Always measured from the press point, so a change of modifier rescales the whole distance.
    const auto dy = juce::roundToInt (e.position.y - e.mouseDownPosition.y);
    const auto fine = e.mods.isShiftDown() || e.mods.isCommandDown();
    const auto pixelsForRange = fine ? fineDragPixelsForRange : dragPixelsForRange;
    // Upward movement gives a negative dy, so subtracting it raises the value: from 0.5, 45 pixels
    // up gives 0.75, or about 0.56 in a fine drag.
    parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, dragStartValue - (float) dy / pixelsForRange));
    updateText();
}

void VelornParameterField::mouseUp (const juce::MouseEvent& e)
{
    juce::Label::mouseUp (e);

    if (dragging && parameter != nullptr)
        parameter->endChangeGesture();

    // Cleared so that the destructor does not end the gesture a second time.
    dragging = false;
}

bool VelornParameterField::keyPressed (const juce::KeyPress& key)
{
    if (parameter == nullptr || isBeingEdited())
        return false;

    if (keyboard::pressesButton (key))
    {
        showEditor();
        return true;
    }

    const auto step = keyboard::stepFor (key);

    if (step == 0.0f)
        return false;

    // Reached only once the key is known to be a step, so an unrelated key never switches the band
    // on.
    enableBand();
    keyboard::stepParameter (*parameter, step);
    updateText();
    return true;
}

void VelornParameterField::resized()
{
    // The label sizes an open text editor to fill the field.
    juce::Label::resized();

    const auto wanted = editorFont (juce::jmax (minimumFontHeight, fontHeightPerPixel * (float) getHeight()), true);

    if (wanted != getFont())
        setFont (wanted);
}

bool VelornParameterField::isEnabledByItsSwitch() const
{
    // A field without an enable parameter is never dimmed.
    return enableValue == nullptr || enableValue->load() >= 0.5f;
}

void VelornParameterField::timerCallback()
{
    refresh();
}

void VelornParameterField::refresh()
{
    if (state == nullptr)
        return;

    // Most ticks find the value, its switch and the text as they left them:
    // nothing to format or set.
    const auto enabled = isEnabledByItsSwitch();
    const auto value = parameter != nullptr ? parameter->getValue() : 0.0f;

    // The text is compared as well, to catch a label that changed while its parameter stood still.
    // An open editor fails the test, so the colours are set on each tick while updateText leaves
    // the typing alone.
    if (shown.has_value() && shown->enabled == enabled && shown->value == value && shown->text == getText()
        && ! isBeingEdited())
        return;

    if (enabled)
    {
        setColour (juce::Label::textColourId, colour);
        setColour (juce::Label::outlineColourId, colour.withAlpha ((juce::uint8) 0x52));
    }
    else
    {
        setColour (juce::Label::textColourId, palette::muted.withAlpha ((juce::uint8) 0xB8));
        setColour (juce::Label::outlineColourId, palette::line.withAlpha ((juce::uint8) 0x29));
    }

    updateText();
    // Read after updateText, so the record holds the text now on the label.
    shown = Shown { value, enabled, getText() };
}

void VelornParameterField::commitTypedText()
{
    if (parameter == nullptr || isBeingEdited())
        return;

    const auto value = parseTypedValue (getText(), display);
    enableBand();
    parameter->beginChangeGesture();
    // The limit holds typed values beyond the range at its nearest end.
    parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, parameter->convertTo0to1 ((float) value)));
    parameter->endChangeGesture();
    // Puts the text into the field's own format, so "3.5k" in a hertz field becomes "3.5 kHz" if
    // the range allows it.
    updateText();
}
