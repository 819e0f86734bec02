// The numeric fields: what they show, and how dragging and typing edit them.

#include "EditorFixture.h"

using namespace velorn::test;
using FieldDisplay = VelornParameterField::Display;

TEST (ParameterField, WritesEachDisplayFormat)
{
    // The last row casts a bare 7 to the enum and expects the plain hertz form.
    const std::vector<std::tuple<FieldDisplay, float, const char*>> cases {
        { FieldDisplay::hertz, 999.0f, "999 Hz" },        { FieldDisplay::hertz, 1000.0f, "1.0 kHz" },
        { FieldDisplay::hertz, 12000.0f, "12 kHz" },      { FieldDisplay::hertz, 12500.0f, "12.5 kHz" },
        { FieldDisplay::milliseconds, 2.0f, "2.0 ms" },   { FieldDisplay::milliseconds, 150.0f, "150 ms" },
        { FieldDisplay::milliseconds, 12.5f, "12.5 ms" }, { FieldDisplay::q, 0.9f, "Q 0.90" },
        { FieldDisplay::ratio, 4.0f, "4.0:1" },           { FieldDisplay::decibels, -45.0f, "-45.0 dB" },
        { FieldDisplay::keyHighPass, 10.0f, "HP OFF" },   { FieldDisplay::keyHighPass, 20.0f, "HP 20 Hz" },
        { FieldDisplay::keyLowPass, 21000.0f, "LP OFF" }, { FieldDisplay::keyLowPass, 20000.0f, "LP 20 kHz" },
        { (FieldDisplay) 7, 350.0f, "350 Hz" },
    };

    for (const auto& [display, value, text] : cases)
        EXPECT_EQ (VelornParameterField::formatValue (display, value), text) << value;
}

namespace
{
    // Google Test builds a new fixture for each test, so parameters start at their defaults and
    // nothing set in one test reaches the next.
    struct FieldTest : ::testing::Test
    {
        // Large enough to hold the point (30, 10), where the tests press.
        FieldTest() { field.setSize (68, 20); }

        // Binds the field to a parameter and to the switch of its section or band. The last
        // argument is the colour the dimming tests expect of a lit field. It may be called again
        // on the same field to bind it elsewhere.
        void configure (const char* id, const char* enable, FieldDisplay display)
        {
            field.configure (processor.parameters, id, enable, display, velorn::palette::bandColours[1]);
        }

        // Plays one whole gesture: press, a single move and release. A negative dy moves up and
        // raises the value. The modifiers go with the move and the release; the press is sent
        // without them.
        void drag (float dy, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
        {
            const juce::Point<float> from (30.0f, 10.0f);
            field.mouseDown (mouseEventAt (field, from));
            field.mouseDrag (dragEventAt (field, from, from.translated (0.0f, dy), mods));
            field.mouseUp (dragEventAt (field, from, from.translated (0.0f, dy), mods));
        }

        // Puts text through the label's own editor, as a user would, so that parsing, clamping and
        // the redrawn text are all covered.
        void type (const juce::String& text)
        {
            field.showEditor();
            // ASSERT returns from this helper alone, and the calling test goes on to its own
            // checks.
            ASSERT_NE (field.getCurrentTextEditor(), nullptr);
            field.getCurrentTextEditor()->setText (text);
            // The false means the editor's contents are not discarded, so closing it commits the
            // text.
            field.hideEditor (false);
        }

        // Declared before the field, so it is destroyed after it: the field is bound to this
        // processor's parameters and must go first.
        VelornAudioProcessor processor;
        VelornParameterField field;
    };
}

TEST_F (FieldTest, DragCoversTheRangeIn180PixelsOr700WithShift)
{
    configure ("lowMidGain", "lowMidOn", FieldDisplay::decibels);
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);

    // A drag counts from the value held at the press, so each one starts from a known value. The
    // range is 30 dB wide, from -15 to 15, and 180 pixels up cross all of it.
    setParameter (processor, "lowMidGain", -15.0f);
    drag (-180.0f);
    EXPECT_FLOAT_EQ (getParameter (processor, "lowMidGain"), 15.0f);
    EXPECT_EQ (field.getText(), "15.0 dB");

    setParameter (processor, "lowMidGain", -15.0f);
    drag (-180.0f, shift);
    // With shift, 180 pixels are worth 30 * 180 / 700 = 7.71 dB, which ends near -7.29.
    EXPECT_NEAR (getParameter (processor, "lowMidGain"), -15.0f + 30.0f * 180.0f / 700.0f, 0.06f);

    setParameter (processor, "lowMidGain", -15.0f);
    drag (-700.0f, shift);
    EXPECT_FLOAT_EQ (getParameter (processor, "lowMidGain"), 15.0f);

    // No overshoot past the end, and the press switched the band and the EQ on.
    drag (-500.0f);
    EXPECT_FLOAT_EQ (getParameter (processor, "lowMidGain"), 15.0f);
    EXPECT_FLOAT_EQ (getParameter (processor, "eqOn"), 1.0f);
    EXPECT_FLOAT_EQ (getParameter (processor, "lowMidOn"), 1.0f);

    // A modifier pressed mid-drag rescales the whole distance from the press point.
    setParameter (processor, "lowMidGain", 0.0f);
    // The press, moves and release are sent one by one here, because drag() makes a single move
    // and the modifier has to change between two of them.
    const juce::Point<float> from (30.0f, 10.0f);
    field.mouseDown (mouseEventAt (field, from));
    field.mouseDrag (dragEventAt (field, from, from.translated (0.0f, -90.0f)));
    EXPECT_NEAR (getParameter (processor, "lowMidGain"), 15.0f, 0.01f);
    field.mouseDrag (dragEventAt (field, from, from.translated (0.0f, -90.0f), shift));
    // The mouse stays 90 pixels above the press, yet the value drops from 15 to about 3.86: the
    // start of 0 dB is 0.5 of the range, and 90 / 700 adds 0.129 of it.
    EXPECT_NEAR (getParameter (processor, "lowMidGain"), -15.0f + 30.0f * (0.5f + 90.0f / 700.0f), 0.06f);
    field.mouseUp (dragEventAt (field, from, from.translated (0.0f, -90.0f), shift));
}

// Covers the ways to write a number: a comma serves as the decimal point, "k" in either case means
// thousands in a frequency field, and a unit or spaces around the number do no harm.
TEST_F (FieldTest, TypedTextIsReadAsTheUserMeansIt)
{
    configure ("lowMidFreq", "lowMidOn", FieldDisplay::hertz);
    type ("2,5k");
    // 2500 Hz lies above the band's range: it stops at its top.
    EXPECT_FLOAT_EQ (getParameter (processor, "lowMidFreq"), 2000.0f);
    EXPECT_EQ (field.getText(), "2.0 kHz");
    EXPECT_FLOAT_EQ (getParameter (processor, "eqOn"), 1.0f);
    EXPECT_FLOAT_EQ (getParameter (processor, "lowMidOn"), 1.0f);

    for (const auto* text : { "1.2 kHz", "1200", " 1,2K " })
    {
        type (text);
        EXPECT_FLOAT_EQ (getParameter (processor, "lowMidFreq"), 1200.0f) << text;
    }

    // The "k" counts for frequencies alone: in a decibel field "1k" is 1, not 1000, and text
    // without a number is 0.
    EXPECT_DOUBLE_EQ (VelornParameterField::parseTypedValue ("1k", FieldDisplay::decibels), 1.0);
    EXPECT_DOUBLE_EQ (VelornParameterField::parseTypedValue ("abc", FieldDisplay::decibels), 0.0);
}

TEST_F (FieldTest, KeyFilterFieldsReadOffAndKilohertz)
{
    // "off", or text with no number, puts a key filter past its range's end;
    // anything past that end is off too. A touch switches the section on.
    struct Case { const char* id; FieldDisplay display; const char* typed; float value; const char* shown; };
    // Each row expected to end at OFF follows one that set a frequency, so the parameter has to
    // move to 21000 or 10 because of the typed text and cannot pass by still being there.
    const Case cases[] = {
        { "compKeyLowPass", FieldDisplay::keyLowPass, "8k", 8000.0f, "LP 8.0 kHz" },
        { "compKeyLowPass", FieldDisplay::keyLowPass, "", 21000.0f, "LP OFF" },
        { "compKeyLowPass", FieldDisplay::keyLowPass, "12k", 12000.0f, "LP 12 kHz" },
        { "compKeyLowPass", FieldDisplay::keyLowPass, "25k", 21000.0f, "LP OFF" },
        { "compKeyLowPass", FieldDisplay::keyLowPass, "8000", 8000.0f, "LP 8.0 kHz" },
        { "compKeyLowPass", FieldDisplay::keyLowPass, "OFF", 21000.0f, "LP OFF" },
        { "gateKeyHighPass", FieldDisplay::keyHighPass, "150 Hz", 150.0f, "HP 150 Hz" },
        { "gateKeyHighPass", FieldDisplay::keyHighPass, "1,5k", 1500.0f, "HP 1.5 kHz" },
        { "gateKeyHighPass", FieldDisplay::keyHighPass, "off", 10.0f, "HP OFF" },
    };

    for (const auto& c : cases)
    {
        const auto* section = juce::String (c.id).startsWith ("gate") ? "gateOn" : "compressorOn";
        configure (c.id, section, c.display);
        // The previous row left the section on. Switching it off again makes the last check of the
        // loop show that this row's typing turned it on.
        setParameter (processor, section, 0.0f);
        type (c.typed);
        EXPECT_FLOAT_EQ (getParameter (processor, c.id), c.value) << c.typed;
        EXPECT_EQ (field.getText(), c.shown) << c.typed;
        EXPECT_FLOAT_EQ (getParameter (processor, section), 1.0f) << c.typed;
    }
}

TEST_F (FieldTest, GainFieldReadsNonsenseAsZeroAndEscapeChangesNothing)
{
    configure ("mid1Gain", "mid1On", FieldDisplay::decibels);
    // Zero is also this parameter's default, so it is moved to 7 first; the 0 below can then come
    // from nothing but the typed text.
    setParameter (processor, "mid1Gain", 7.0f);
    type ("abc");
    EXPECT_FLOAT_EQ (getParameter (processor, "mid1Gain"), 0.0f);

    // Typing waits for Return or Escape only while the field has the keyboard
    // focus, as it does in a window on screen.
    setParameter (processor, "mid1Gain", 5.0f);
    // A component needs a window of its own before it can take the keyboard focus, and the message
    // loop has to run for the window system to hand it over.
    field.addToDesktop (0);
    field.setVisible (true);
    field.toFront (true);
    runMessageLoop (100);
    // Called through Component, where the handler is public; being virtual, it still reaches the
    // field's own.
    static_cast<juce::Component&> (field).mouseDoubleClick (mouseEventAt (field, { 30.0f, 10.0f }, 2));
    auto* editor = field.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId), velorn::palette::text);
    EXPECT_EQ (editor->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xFF1D1F24));
    editor->setText ("-12");
    // Closing the editor deletes it, so the pointer is not to be used after this key press. The
    // loop then runs to deliver whatever the key press posted.
    editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    runMessageLoop();
    EXPECT_FALSE (field.isBeingEdited());
    EXPECT_FLOAT_EQ (getParameter (processor, "mid1Gain"), 5.0f);
}

TEST_F (FieldTest, DimsWhileItsSectionIsOffAndWakesItWhenClicked)
{
    configure ("gateRange", "gateOn", FieldDisplay::decibels);

    // The field follows its section on its own 100 ms timer: wait for one
    // tick of it, however late a busy machine runs it.
    const auto waitForTick = [this] (juce::Colour expected)
    {
        // Gives up after 40 turns of 25 ms, about a second. Running out reports nothing here; the
        // colour check after the call does.
        for (int wait = 0; wait < 40 && field.findColour (juce::Label::textColourId) != expected; ++wait)
            runMessageLoop (25);
    };

    // Dimmed from its first paint, before its timer has ticked.
    EXPECT_EQ (field.findColour (juce::Label::textColourId), velorn::palette::muted.withAlpha ((juce::uint8) 0xB8));
    EXPECT_EQ (field.findColour (juce::Label::outlineColourId), velorn::palette::line.withAlpha ((juce::uint8) 0x29));

    // A click switches the gate on (not the EQ) and the field lights up within 100 ms.
    field.mouseDown (mouseEventAt (field, { 30.0f, 10.0f }));
    field.mouseUp (mouseEventAt (field, { 30.0f, 10.0f }));
    EXPECT_FLOAT_EQ (getParameter (processor, "gateOn"), 1.0f);
    EXPECT_FLOAT_EQ (getParameter (processor, "eqOn"), 0.0f);
    waitForTick (velorn::palette::bandColours[1]);
    EXPECT_EQ (field.findColour (juce::Label::textColourId), velorn::palette::bandColours[1]);

    // A field bound while its section is on is lit from its first paint.
    VelornParameterField another;
    // No message loop runs before the check, so the lit colour must be set by configure itself and
    // not by a later timer tick.
    another.configure (processor.parameters, "gateThreshold", "gateOn", FieldDisplay::decibels, velorn::palette::bandColours[1]);
    EXPECT_EQ (another.findColour (juce::Label::textColourId), velorn::palette::bandColours[1]);
}

TEST_F (FieldTest, UnknownParametersLeaveTheFieldInertWithoutACrash)
{
    // An enable ID the state does not hold counts as always on.
    configure ("lowMidGain", "noSuchSwitch", FieldDisplay::decibels);
    // Longer than the field's 100 ms timer period, so a tick has the chance to dim the field
    // wrongly before the colour is checked.
    runMessageLoop (150);
    EXPECT_EQ (field.findColour (juce::Label::textColourId), velorn::palette::bandColours[1]);
    EXPECT_EQ (field.getText(), "0.0 dB");

    VelornParameterField unbound;
    unbound.setSize (68, 20);
    // The switch named here does exist, so the last check has a meaning: a click on a field
    // without a parameter must not turn the gate on.
    unbound.configure (processor.parameters, "noSuchParameter", "gateOn", FieldDisplay::decibels, velorn::palette::green);
    unbound.mouseDown (mouseEventAt (unbound, { 30.0f, 10.0f }));
    unbound.mouseUp (mouseEventAt (unbound, { 30.0f, 10.0f }));
    runMessageLoop (150);
    EXPECT_TRUE (unbound.getText().isEmpty());
    EXPECT_FLOAT_EQ (getParameter (processor, "gateOn"), 0.0f);
}
