// The window on a real (virtual) screen, as a user meets it: what the screen
// shows after each way of changing a setting, the field's text editor, and
// the keyboard. Keys go through the window's own peer, as the X server's
// would.

#include "EditorFixture.h"
#include "GestureCounter.h"
#include "OnScreenPixels.h"
#include "SyntheticPointer.h"
#include "X11Windows.h"
#include "editor/DesignSpace.h"
#include "editor/FlowOrder.h"

#include <iostream>
#include <map>
#include <set>

using namespace velorn;
using namespace velorn::test;

namespace
{
    int distance (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
    }

    /** The editor in a window of its own at 1600 x 760, with keyboard focus. */
    class OnScreenEditorTest : public EditorTest
    {
    protected:
        OnScreenEditorTest()
        {
            auto& editor = openEditor();
            editor.setSize (1600, 760);
            editor.addToDesktop (0);
            editor.setVisible (true);
            editor.toFront (true);

            // The window system maps the window and hands it the keyboard in
            // its own time, with focus events that may arrive late: the test
            // starts once the window has held the keyboard for a while, and
            // every focus event the X server made by then has been handled.
            // A focus-in handled after the first key would hand the keyboard
            // back to the window itself, from the control the key moved it to.
            for (int attempt = 0, heldFor = 0; attempt < 40 && heldFor < 4; ++attempt)
            {
                if (auto* peer = editor.getPeer())
                    flushEventsBefore ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle());

                runMessageLoop (50);
                heldFor = editor.hasKeyboardFocus (false) ? heldFor + 1 : 0;

                if (heldFor == 0)
                    editor.grabKeyboardFocus();
            }

            showOnScreen();
        }

        ~OnScreenEditorTest() override
        {
            if (openedEditor != nullptr)
                openedEditor->removeFromDesktop();
        }

        /** Paints what the window has asked to repaint, as the screen would next show it. */
        void showOnScreen()
        {
            runMessageLoop (20);

            if (auto* peer = openedEditor->getPeer())
                peer->performAnyPendingRepaintsNow();

            runMessageLoop (30);
        }

        /** Whether the screen shows what a check looks for, given the X
            server a moment to take the window's last picture (a stale
            picture never passes, however long one waits). */
        template <typename Check>
        bool screenShows (Check&& check)
        {
            for (int attempt = 0; attempt < 10; ++attempt)
            {
                if (check())
                    return true;

                showOnScreen();
            }

            return check();
        }

        /** One tick of the window's timer, then the screen as it then shows. */
        void tickAndShow()
        {
            inspect().tick();
            showOnScreen();
        }

        /** A key, as the window's peer gets it from the X server. The window
            system may take the keyboard away for a moment (a late focus
            event): the window takes it back first, as a user's click would,
            and its last focused control has the focus again. */
        bool press (int keyCode, juce::ModifierKeys mods = {})
        {
            auto* peer = openedEditor->getPeer();

            if (peer == nullptr)
                return false;

            for (int attempt = 0; attempt < 20 && ! peer->isFocused(); ++attempt)
            {
                // Said in the log: how often this happens, and where, is the
                // clue to why the window system does it.
                if (attempt == 0)
                    std::cerr << "note: the window had lost the keyboard focus before a key press in "
                              << ::testing::UnitTest::GetInstance()->current_test_info()->name() << "\n";
                peer->grabFocus();
                runMessageLoop (50);
            }

            return peer->handleKeyPress (juce::KeyPress (keyCode, mods, 0));
        }

        juce::Component* focused() const { return juce::Component::getCurrentlyFocusedComponent(); }

        /** The accent bar of band b's column on screen, and the FREQUENCY RESPONSE divider. */
        juce::Colour bandAccent (int b) { return pixelOnScreen (*openedEditor, { 668 + 81 * b + 38, 511 }); }
        juce::Colour responseDivider() { return pixelOnScreen (*openedEditor, { 600, 130 }); }
    };

    void automateFromAnotherThread (juce::RangedAudioParameter& parameter, float normalised)
    {
        std::thread host ([&] { parameter.setValueNotifyingHost (normalised); });
        host.join();
    }
}

TEST_F (OnScreenEditorTest, EveryRouteToABandShowsOnScreenAfterOneTick)
{
    ASSERT_NE (openedEditor->getPeer(), nullptr);
    constexpr int band = 3;   // MID 2, off by default
    const auto bandColour = palette::bandColours[(size_t) band];
    auto in = inspect();

    struct Route
    {
        const char* name;
        std::function<void()> switchOn;
        std::function<void()> prepare = [] {};
    };

    auto& eqDisplay = dynamic_cast<VelornEqDisplay&> (in["eqDisplay"]);
    auto& gainField = dynamic_cast<VelornParameterField&> (in["eqGainFields[3]"]);
    auto& state = processor.parameters;

    const Route routes[] = {
        { "its IN switch", [&] { in.button ("mid2OnSwitch").triggerClick(); } },
        { "typing into its field", [&] { gainField.setText ("3", juce::sendNotificationSync); } },
        { "dragging its marker", [&]
          {
              const auto p = eqDisplay.bandPoint (band);
              eqDisplay.mouseDown (mouseEventAt (eqDisplay, p));
              eqDisplay.mouseDrag (dragEventAt (eqDisplay, p, p + juce::Point<float> (0.0f, -20.0f)));
              eqDisplay.mouseUp (dragEventAt (eqDisplay, p, p + juce::Point<float> (0.0f, -20.0f)));
          } },
        { "host automation", [&]
          {
              automateFromAnotherThread (*state.getParameter ("eqOn"), 1.0f);
              automateFromAnotherThread (*state.getParameter ("mid2On"), 1.0f);
          } },
        { "a state restore", [&]
          {
              VelornAudioProcessor other;
              setParameter (other, "eqOn", 1.0f);
              setParameter (other, "mid2On", 1.0f);
              juce::MemoryBlock chunk;
              other.getStateInformation (chunk);
              processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
          } },
        { "a preset from the preset bar", [&]
          {
              for (const auto& entry : in.presetBar().entries())
                  if (entry.name == "Electric Rhythm")
                      in.presetBar().load (entry);
          } },
        { "switching to B", [&] { processor.presets.selectSlot (PresetSession::slotB); },
          [&]
          {
              // B holds the band switched on; A, where the route starts, does not.
              processor.presets.selectSlot (PresetSession::slotB);
              setParameter (processor, "eqOn", 1.0f);
              setParameter (processor, "mid2On", 1.0f);
              processor.presets.selectSlot (PresetSession::slotA);
          } },
    };

    for (const auto& route : routes)
    {
        route.prepare();

        // From a screen that shows the band and the EQ off...
        in.button ("eqResetButton").triggerClick();
        runMessageLoop();
        tickAndShow();
        ASSERT_EQ (getParameter (processor, "mid2On"), 0.0f) << route.name;
        EXPECT_TRUE (screenShows ([&] { return distance (bandAccent (band), bandColour) > 150; })) << route.name;

        // ...the route, the partial repaints it makes itself, and one tick.
        route.switchOn();
        showOnScreen();
        ASSERT_EQ (getParameter (processor, "mid2On"), 1.0f) << route.name;
        tickAndShow();

        EXPECT_TRUE (screenShows ([&] { return distance (bandAccent (band), bandColour) < 60; }))
            << route.name << ": " << bandAccent (band).toDisplayString (false);
        EXPECT_TRUE (screenShows ([&] { const auto d = responseDivider(); return d.getBlue() - d.getRed() > 40; }))
            << route.name << ": " << responseDivider().toDisplayString (false);
    }

    // RESET switches the band off again, on screen after one tick.
    in.button ("eqResetButton").triggerClick();
    runMessageLoop();
    showOnScreen();
    tickAndShow();
    EXPECT_TRUE (screenShows ([&] { return distance (bandAccent (band), bandColour) > 150; }));
}

TEST_F (OnScreenEditorTest, EveryRouteToAKeySettingLightsTheGatesKeyLampAfterOneTick)
{
    ASSERT_NE (openedEditor->getPeer(), nullptr);
    auto in = inspect();
    auto& keyRow = in.gateKeyControls();
    auto& state = processor.parameters;

    // Amber pixels across the middle of the KEY lamp right of GATE.
    const auto lampPixels = [&]
    {
        int count = 0;

        for (int x = 566; x < 596; ++x)
            count += distance (pixelOnScreen (*openedEditor, { x, 430 }), palette::amber) < 120 ? 1 : 0;

        return count;
    };

    const std::pair<const char*, std::function<void()>> routes[] = {
        { "EXT KEY in the gate's focus view", [&]
          {
              openedEditor->setFocusSection (FocusSection::gate);
              dynamic_cast<juce::Button&> (*keyRow.controls()[0]).triggerClick();
              runMessageLoop();
              openedEditor->setFocusSection (FocusSection::none);
          } },
        { "typing into the key high-pass", [&]
          {
              dynamic_cast<juce::Label&> (*keyRow.controls()[1]).setText ("150", juce::sendNotificationSync);
          } },
        { "host automation", [&] { automateFromAnotherThread (*state.getParameter ("gateKeyLowPass"), 0.5f); } },
        { "a state restore", [&]
          {
              VelornAudioProcessor other;
              setParameter (other, "keyListen", 1.0f);
              juce::MemoryBlock chunk;
              other.getStateInformation (chunk);
              processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
          } },
    };

    for (const auto& [name, route] : routes)
    {
        // From a screen with the gate's key at its defaults (its RESET)...
        in.button ("gateResetButton").triggerClick();
        setParameter (processor, "keyListen", 0.0f);
        runMessageLoop();
        tickAndShow();
        EXPECT_TRUE (screenShows ([&] { return lampPixels() == 0; })) << name << ": " << lampPixels();

        // ...the route and one tick.
        route();
        showOnScreen();
        tickAndShow();
        EXPECT_TRUE (screenShows ([&] { return lampPixels() > 2; })) << name << ": " << lampPixels();
    }
}

TEST_F (OnScreenEditorTest, AFieldsTextEditorFillsItInItsFontAtEverySize)
{
    for (const auto& [w, h] : { std::pair (1120, 532), std::pair (1600, 760), std::pair (3200, 1520) })
    {
        openedEditor->setSize (w, h);
        auto& field = dynamic_cast<VelornParameterField&> (inspect()["eqGainFields[1]"]);
        openedEditor->setTopLeftPosition (40 - field.getX(), 40 - field.getY());   // the field on the screen, whatever its size
        field.showEditor();
        auto* typing = field.getCurrentTextEditor();
        ASSERT_NE (typing, nullptr);
        EXPECT_EQ (typing->getBounds(), field.getLocalBounds()) << w;
        EXPECT_FLOAT_EQ (typing->getFont().getHeight(), field.getFont().getHeight()) << w;
        EXPECT_EQ (typing->findColour (juce::CaretComponent::caretColourId), palette::text);

        // What the user types shows on screen, in the field's middle.
        typing->setText ("-8.8", false);
        showOnScreen();
        const auto middle = field.getBounds().getCentre();
        int bright = 0;

        for (int dx = -field.getWidth() / 4; dx <= field.getWidth() / 4; ++dx)
            bright += pixelOnScreen (*openedEditor, middle + juce::Point<int> (dx, 0)).getBrightness() > 0.6f ? 1 : 0;

        EXPECT_GT (bright, 2) << w;
        field.hideEditor (true);
    }
}

TEST_F (OnScreenEditorTest, TabWalksTheControlsInReadingOrderWithARing)
{
    ASSERT_TRUE (openedEditor->hasKeyboardFocus (false)) << "the window has no keyboard focus";
    auto in = inspect();
    const auto& ring = in.focusRing();

    // From the window itself, Tab starts at the flow strip, then INPUT.
    EXPECT_TRUE (press (juce::KeyPress::tabKey));
    runMessageLoop();
    EXPECT_EQ (focused(), &in["flowButtons[0]"]);

    // Then the preset bar, where Return on ">" loads the next preset.
    for (int i = 0; i < 5; ++i)
        press (juce::KeyPress::tabKey);

    runMessageLoop();
    const auto barControls = in.presetBar().controls();
    ASSERT_EQ (focused(), barControls[2]);

    for (int i = 0; i < 2; ++i)
    {
        press (juce::KeyPress::returnKey);
        runMessageLoop();
    }

    EXPECT_EQ (processor.presets.getPresetName(), "Kick");
    EXPECT_EQ (focused(), barControls[2]);

    // SAVE, A, B and COPY (DELETE is off for a factory preset), then
    // INPUT's title, which opens its view, and its knob.
    for (int i = 0; i < 5; ++i)
        press (juce::KeyPress::tabKey);

    runMessageLoop();
    EXPECT_EQ (focused(), &in["viewOpeners[0]"]);
    press (juce::KeyPress::tabKey);
    runMessageLoop();
    EXPECT_EQ (focused(), &in["inputGainKnob"]);
    EXPECT_TRUE (ring.isVisible());
    EXPECT_TRUE (ring.getBounds().contains (in["inputGainKnob"].getBounds()));

    press (juce::KeyPress::tabKey);
    runMessageLoop();
    EXPECT_EQ (focused(), &in["phaseSwitch"]);
    EXPECT_TRUE (ring.getBounds().contains (in["phaseSwitch"].getBounds()));
    const auto ringPixel = [&] { return pixelOnScreen (*openedEditor, { ring.getX() + ring.getWidth() / 2, ring.getY() + 2 }); };
    EXPECT_TRUE (screenShows ([&] { return distance (ringPixel(), palette::blue.brighter (0.35f)) < 90; }))
        << ringPixel().toDisplayString (false);

    press (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier);
    runMessageLoop();
    EXPECT_EQ (focused(), &in["inputGainKnob"]);

    // Shift-Tab from the window itself goes to the last control.
    openedEditor->grabKeyboardFocus();
    press (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (focused(), &in["bypassSwitch"]);

    // The EQ's hidden knobs are passed over in the main view and reached in
    // the EQ view, where the fields are hidden.
    openedEditor->grabKeyboardFocus();
    openedEditor->setFocusSection (FocusSection::eq);
    std::vector<juce::Component*> reached;

    for (int i = 0; i < 30; ++i)
    {
        press (juce::KeyPress::tabKey);
        reached.push_back (focused());
    }

    EXPECT_NE (std::find (reached.begin(), reached.end(), &in["mid2FreqKnob"]), reached.end());
    EXPECT_EQ (std::find (reached.begin(), reached.end(), &in["eqGainFields[0]"]), reached.end());
    EXPECT_EQ (std::find (reached.begin(), reached.end(), &in["inputGainKnob"]), reached.end());

    // Escape closes the view.
    EXPECT_TRUE (press (juce::KeyPress::escapeKey));
    EXPECT_EQ (openedEditor->getFocusSection(), FocusSection::none);
}

TEST_F (OnScreenEditorTest, KeysChangeOnlyTheFocusedControl)
{
    auto in = inspect();

    // A click on POLARITY leaves focus where it was: Return and Space
    // afterwards change nothing.
    auto& polarity = in.button ("phaseSwitch");
    polarity.triggerClick();
    runMessageLoop();
    ASSERT_EQ (getParameter (processor, "phase"), 1.0f);

    for (const auto key : { juce::KeyPress::returnKey, juce::KeyPress::spaceKey, juce::KeyPress::upKey })
        press (key);

    runMessageLoop();
    EXPECT_EQ (getParameter (processor, "phase"), 1.0f);
    EXPECT_EQ (getParameter (processor, "inputGain"), 0.0f);

    // Space toggles the focused switch, Return too.
    polarity.grabKeyboardFocus();
    EXPECT_TRUE (press (juce::KeyPress::spaceKey));
    runMessageLoop();
    EXPECT_EQ (getParameter (processor, "phase"), 0.0f);
    EXPECT_TRUE (press (juce::KeyPress::returnKey));
    runMessageLoop();
    EXPECT_EQ (getParameter (processor, "phase"), 1.0f);

    // Arrows step a focused knob by a hundredth of its range (a thousandth
    // with Shift), Page keys by a tenth; each step is a gesture, and a touch
    // switches the knob's section on.
    auto& gain = in.knob ("compThresholdKnob");
    GestureCounter gestures (processor);
    gain.grabKeyboardFocus();
    const auto start = gain.valueToProportionOfLength (gain.getValue());
    press (juce::KeyPress::upKey);
    EXPECT_NEAR (gain.valueToProportionOfLength (gain.getValue()), start + 0.01, 0.002);
    EXPECT_EQ (getParameter (processor, "compressorOn"), 1.0f);
    press (juce::KeyPress::pageDownKey);
    EXPECT_NEAR (gain.valueToProportionOfLength (gain.getValue()), start - 0.09, 0.002);
    press (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR (gain.valueToProportionOfLength (gain.getValue()), start - 0.089, 0.002);
    EXPECT_EQ (gestures.begins["compThreshold"], 3);
    EXPECT_EQ (gestures.ends["compThreshold"], 3);

    // A focused field steps its own value and opens for typing on Return.
    auto& field = dynamic_cast<VelornParameterField&> (in["eqFreqFields[2]"]);
    field.grabKeyboardFocus();
    const auto before = getParameter (processor, "mid1Freq");
    press (juce::KeyPress::upKey);
    EXPECT_GT (getParameter (processor, "mid1Freq"), before);
    EXPECT_EQ (getParameter (processor, "mid1On"), 1.0f);
    press (juce::KeyPress::returnKey);
    EXPECT_TRUE (field.isBeingEdited());
    field.hideEditor (true);

    // A focused flow button switches its module.
    const auto gateWasOn = getParameter (processor, "gateOn");
    in["flowButtons[0]"].grabKeyboardFocus();
    press (juce::KeyPress::spaceKey);
    EXPECT_NE (getParameter (processor, "gateOn"), gateWasOn);

    // Left and Right move it one place in the processing order, each move one
    // gesture, and the keyboard goes with the module; at either end of the
    // strip nothing moves.
    const auto order = [&] { return flow::fromCode (juce::roundToInt (getParameter (processor, "moduleOrder"))); };
    const auto flowStart = order();
    press (juce::KeyPress::leftKey);
    EXPECT_EQ (order(), flowStart);
    press (juce::KeyPress::rightKey);
    EXPECT_EQ (order(), (flow::ModuleOrder { flowStart[1], flowStart[0], flowStart[2] }));
    EXPECT_EQ (focused(), &in["flowButtons[1]"]);
    press (juce::KeyPress::rightKey);
    press (juce::KeyPress::rightKey);
    EXPECT_EQ (order(), (flow::ModuleOrder { flowStart[1], flowStart[2], flowStart[0] }));
    EXPECT_EQ (focused(), &in["flowButtons[2]"]);
    EXPECT_EQ (gestures.begins["moduleOrder"], 2);
    EXPECT_EQ (gestures.ends["moduleOrder"], 2);

    // With a modifier, or on any other button, an arrow moves nothing.
    press (juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier);
    in["phaseSwitch"].grabKeyboardFocus();
    press (juce::KeyPress::leftKey);
    EXPECT_EQ (order(), (flow::ModuleOrder { flowStart[1], flowStart[2], flowStart[0] }));
}

TEST_F (OnScreenEditorTest, TooltipsLiveOnlyWhileThePointerIsOverTheWindow)
{
    ASSERT_NE (openedEditor->getPeer(), nullptr);
    auto in = inspect();

    const auto tooltipWindow = [this]() -> juce::TooltipWindow*
    {
        for (auto* child : openedEditor->getChildren())
            if (auto* tips = dynamic_cast<juce::TooltipWindow*> (child))
                return tips;

        return nullptr;
    };

    // A tooltip window asks the X server where the pointer is several times a
    // second for as long as it exists: with the pointer elsewhere there is none.
    const auto window = openedEditor->getScreenBounds();
    const auto away = window.getBottomRight() + juce::Point<int> (40, 40);
    ASSERT_TRUE (movePointerTo (away.x, away.y));
    runMessageLoop (300);
    EXPECT_EQ (tooltipWindow(), nullptr);

    // Resting on the EQ display shows its tip, near the pointer.
    const auto overEq = in["eqDisplay"].getScreenBounds().getCentre();
    movePointerTo (overEq.x, overEq.y);

    for (int waited = 0; waited < 3000 && (tooltipWindow() == nullptr || ! tooltipWindow()->isVisible()); waited += 50)
        runMessageLoop (50);

    auto* tips = tooltipWindow();
    ASSERT_NE (tips, nullptr);
    EXPECT_TRUE (tips->isVisible());
    EXPECT_LT (tips->getScreenBounds().getCentre().getDistanceFrom (overEq), 400);

    // Moving on to the gate display keeps the same tooltip window...
    const auto overGate = in["gateDisplay"].getScreenBounds().getCentre();
    movePointerTo (overGate.x, overGate.y);
    runMessageLoop (300);
    EXPECT_EQ (tooltipWindow(), tips);

    // ...and leaving the window ends it.
    movePointerTo (away.x, away.y);
    runMessageLoop (300);
    EXPECT_EQ (tooltipWindow(), nullptr);
}

TEST_F (OnScreenEditorTest, ADialogFromThePresetBarGivesTheKeyboardBackToTheButtonThatOpenedIt)
{
    auto in = inspect();
    auto& save = *in.presetBar().controls()[3];
    const auto dialog = [&] { return dialogOver (*openedEditor); };

    // A dialog stands inside the window: opening it never hands the window
    // system's keyboard focus to a window of its own, which a window manager
    // could give on to another application when it goes.
    const auto windowKeptTheKeyboard = [&]
    {
        auto* peer = openedEditor->getPeer();
        return peer != nullptr && peer->isFocused();
    };

    // Cancelled with Escape, saved with Return, and through the replace
    // dialog that follows SAVE with an existing preset's name.
    struct Step { const char* name; std::vector<int> keys; bool saved; };
    const Step steps[] = { { "Keys", { juce::KeyPress::escapeKey }, false },
                           { "Keys", { juce::KeyPress::returnKey }, true },
                           { "Keys", { juce::KeyPress::returnKey, juce::KeyPress::returnKey }, true } };

    for (const auto& step : steps)
    {
        processor.setCurrentProgram (0);
        save.grabKeyboardFocus();
        ASSERT_TRUE (press (juce::KeyPress::returnKey));
        runMessageLoop();
        ASSERT_NE (dialog(), nullptr);
        EXPECT_TRUE (dialog()->isParentOf (focused())) << "typing goes to the dialog";
        EXPECT_TRUE (windowKeptTheKeyboard()) << "opening the save dialog";
        dialog()->getTextEditor ("name")->setText (step.name);

        for (const auto key : step.keys)
        {
            press (key);
            runMessageLoop();
            EXPECT_TRUE (dialog() == nullptr || windowKeptTheKeyboard()) << "opening the dialog that asks to replace";
        }

        EXPECT_EQ (dialog(), nullptr) << step.name;
        EXPECT_EQ (processor.presets.getPresetName() == step.name, step.saved) << step.name;
        EXPECT_EQ (focused(), &save) << (focused() != nullptr ? focused()->getName() : juce::String ("nothing")) << " has the keyboard";
        EXPECT_TRUE (in.focusRing().isVisible() && in.focusRing().getBounds().contains (save.getBounds().translated (in.presetBar().getX(), in.presetBar().getY())));
    }

    // DELETE, confirmed with Return, goes grey with its preset: the keyboard
    // moves on to the preset's name beside it, not back to the window's start.
    auto& deleteButton = *in.presetBar().controls()[4];
    auto& nameButton = *in.presetBar().controls()[1];
    ASSERT_TRUE (deleteButton.isEnabled());
    deleteButton.grabKeyboardFocus();
    ASSERT_TRUE (press (juce::KeyPress::returnKey));
    runMessageLoop();
    ASSERT_NE (dialog(), nullptr);
    EXPECT_TRUE (windowKeptTheKeyboard()) << "opening the dialog that asks to delete";
    press (juce::KeyPress::returnKey);
    runMessageLoop();
    EXPECT_EQ (dialog(), nullptr);
    EXPECT_EQ (processor.presets.getPresetName(), juce::String());
    EXPECT_FALSE (deleteButton.isEnabled());
    EXPECT_EQ (focused(), &nameButton) << (focused() != nullptr ? focused()->getName() : juce::String ("nothing")) << " has the keyboard";
}

TEST_F (OnScreenEditorTest, AClickAwayFromTheControlsGivesNoControlTheKeyboard)
{
    auto in = inspect();
    auto& editor = *openedEditor;
    const auto& bar = in.presetBar();
    const auto barUnit = (float) bar.getWidth() / PresetBar::designBox.getWidth();

    // Pressed with the pointer, as a user does on the way to something else;
    // a key pressed afterwards (Space for the host's transport) must not
    // reach a control the user never picked.
    struct Place { const char* what; juce::Point<int> at; };
    const Place places[] = {
        { "the resize corner", editor.getLocalBounds().getBottomRight() - juce::Point<int> (4, 4) },
        { "the EQ display's free area", in["eqDisplay"].getBounds().getTopLeft() + juce::Point<int> (24, 14) },
        { "the gate display", in["gateDisplay"].getBounds().getCentre() },
        { "the preset bar between SAVE and DELETE", bar.getPosition() + juce::Point<int> (juce::roundToInt (274.0f * barUnit), bar.getHeight() / 2) },
        { "the window's title", { 60, 40 } },
    };

    for (const auto& place : places)
    {
        editor.grabKeyboardFocus();
        const auto onScreen = editor.localPointToGlobal (place.at);
        ASSERT_TRUE (movePointerTo (onScreen.x, onScreen.y));
        runMessageLoop (50);
        setPointerButton (true);
        runMessageLoop (50);
        setPointerButton (false);
        runMessageLoop (400);   // past the double-click time

        EXPECT_EQ (focused(), &editor) << place.what << " gave the keyboard to "
                                        << (focused() != nullptr ? focused()->getName() : juce::String ("nothing"));
        EXPECT_FALSE (in.focusRing().isVisible()) << place.what;
    }
}

TEST_F (OnScreenEditorTest, TheKeyboardOpensEachSectionsViewFromItsTitleAndComesBackToIt)
{
    auto in = inspect();
    const auto& ring = in.focusRing();

    // Each section's title in reading order, the view it opens and the first
    // control a keyboard user meets there.
    struct Case
    {
        FocusSection view;
        const char* title;
        juce::Component* first;
    };

    const Case cases[] = {
        { FocusSection::input, "INPUT", &in["inputGainKnob"] },
        { FocusSection::filters, "EQ FILTERS", &in["filterResetButton"] },
        { FocusSection::gate, "GATE", in.gateKeyControls().controls()[0] },
        { FocusSection::eq, "EQ BANDS", &in["eqResetButton"] },
        { FocusSection::dynamics, "VCA DYNAMICS", in.compKeyControls().controls()[0] },
        { FocusSection::output, "OUTPUT", &in["outputGainKnob"] },
    };

    for (size_t k = 0; k < std::size (cases); ++k)
    {
        const auto& c = cases[k];
        auto& opener = in["viewOpeners[" + juce::String ((int) k) + "]"];
        opener.grabKeyboardFocus();
        runMessageLoop();

        // The ring marks the section's title, which the opener holds.
        const auto& box = *std::find_if (design::sectionBoxes.begin(), design::sectionBoxes.end(),
                                         [&] (const auto& b) { return juce::String (b.title) == c.title; });
        const auto titleCentre = design::scaleToWindow (box.titleArea.getX(), box.titleArea.getY(), box.titleArea.getWidth(),
                                                        box.titleArea.getHeight(), 1600, 760).getCentre();
        EXPECT_TRUE (opener.getBounds().contains (titleCentre)) << c.title;
        EXPECT_TRUE (ring.isVisible() && ring.getBounds().contains (opener.getBounds())) << c.title;

        EXPECT_TRUE (press (juce::KeyPress::returnKey));
        runMessageLoop();
        EXPECT_EQ (openedEditor->getFocusSection(), c.view) << c.title;
        EXPECT_EQ (focused(), c.first) << c.title;

        // Escape closes the view; the keyboard is back on the title.
        EXPECT_TRUE (press (juce::KeyPress::escapeKey));
        runMessageLoop();
        EXPECT_EQ (openedEditor->getFocusSection(), FocusSection::none) << c.title;
        EXPECT_EQ (focused(), &opener) << c.title;
    }

    // The gate's key settings, only in its view, from the keyboard alone:
    // Space switches the detector to the key input. Shift-Tab from the view's
    // first control reaches its close box, which Return presses.
    in["viewOpeners[2]"].grabKeyboardFocus();
    press (juce::KeyPress::returnKey);
    runMessageLoop();
    ASSERT_EQ (focused(), in.gateKeyControls().controls()[0]);
    press (juce::KeyPress::spaceKey);
    runMessageLoop();
    EXPECT_EQ (getParameter (processor, "gateKeySource"), 1.0f);

    press (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier);
    runMessageLoop();
    ASSERT_EQ (focused(), &in["viewCloser"]);
    const auto closeBox = design::scaleToWindow (design::focusCloseBox.getX(), design::focusCloseBox.getY(),
                                                 design::focusCloseBox.getWidth(), design::focusCloseBox.getHeight(), 1600, 760);
    EXPECT_TRUE (ring.isVisible() && ring.getBounds().contains (closeBox));
    press (juce::KeyPress::returnKey);
    runMessageLoop();
    EXPECT_EQ (openedEditor->getFocusSection(), FocusSection::none);
    EXPECT_EQ (focused(), &in["viewOpeners[2]"]);

    // The titles take no clicks: the window gets them, and a double-click
    // on one still opens its view.
    const auto gateTitle = in["viewOpeners[2]"].getBounds().getCentre().toFloat();
    EXPECT_EQ (openedEditor->getComponentAt (gateTitle.roundToInt()), openedEditor.get());
    openedEditor->mouseDoubleClick (mouseEventAt (*openedEditor, gateTitle));
    EXPECT_EQ (openedEditor->getFocusSection(), FocusSection::gate);
}

TEST_F (OnScreenEditorTest, AScreenReaderHearsEveryControlByNameInReadingOrder)
{
    auto in = inspect();
    auto* window = openedEditor->getAccessibilityHandler();
    ASSERT_NE (window, nullptr);

    // What a screen reader names a control by: a field's text is its value,
    // so its description names it; anything else has a title.
    const auto nameOf = [] (const juce::AccessibilityHandler& h)
    {
        if (h.getDescription().isNotEmpty())
            return h.getDescription();

        const auto role = h.getRole();
        return role == juce::AccessibilityRole::editableText || role == juce::AccessibilityRole::label ? juce::String()
                                                                                                      : h.getTitle();
    };

    for (const auto view : { FocusSection::none, FocusSection::gate, FocusSection::eq, FocusSection::dynamics })
    {
        openedEditor->setFocusSection (view);
        const auto children = window->getChildren();
        const auto& order = in.accessibleOrder();
        std::vector<juce::Component*> shown;
        std::copy_if (order.begin(), order.end(), std::back_inserter (shown), [] (auto* c) { return c->isShowing() && c->isEnabled(); });
        ASSERT_EQ (children.size(), shown.size()) << (int) view;
        std::set<std::pair<int, juce::String>> heard;

        for (size_t i = 0; i < children.size(); ++i)
        {
            const auto& h = *children[i];
            const auto name = nameOf (h);
            EXPECT_EQ (&h.getComponent(), shown[i]) << "view " << (int) view << ": out of reading order at " << name;
            EXPECT_TRUE (name.isNotEmpty()) << "view " << (int) view << ": a control without a name, titled "
                                            << h.getTitle() << ", at " << h.getComponent().getBounds().toString();
            EXPECT_TRUE (heard.insert ({ (int) h.getRole(), name }).second) << "view " << (int) view << ": two " << name;
        }

        // The meters are heard in every view; the gate's state and the
        // compressor's reduction wherever the window shows them.
        const auto hears = [&] (const char* name) { return heard.count ({ (int) juce::AccessibilityRole::staticText, name }) == 1; };
        EXPECT_TRUE (hears ("Input Level Left") && hears ("Input Level Right") && hears ("Output Level Left")
                     && hears ("Output Level Right")) << (int) view;
        EXPECT_EQ (hears ("Gate Scope"), view == FocusSection::none || view == FocusSection::gate) << (int) view;
        EXPECT_EQ (hears ("Compressor Gain Reduction"), view == FocusSection::none || view == FocusSection::dynamics) << (int) view;
    }

    // Tab never stops at a read-out.
    for (const auto* readout : { &in["levelReadouts[0]"], &in["reductionForScreenReader"], &in["gateDisplay"] })
        EXPECT_EQ (std::count (in.controlOrder().begin(), in.controlOrder().end(), readout), 0);

    openedEditor->setFocusSection (FocusSection::none);
    const auto handler = [&] (const char* component) { return in[component].getAccessibilityHandler(); };

    // The figures as the window shows them now: the gate closed (the gate
    // display follows on its own timer), the left input at -12 dB, the right
    // one silent, the compressor reducing by 4.5 dB.
    processor.gateOpen.store (false);
    runMessageLoop (200);
    processor.inputLevelDb[0].store (-12.0f);
    processor.inputLevelDb[1].store (-100.0f);
    processor.outputLevelDb[0].store (-75.0f);
    processor.compReductionDb.store (-4.5f);
    processor.blocksPublished.store (processor.blocksPublished.load() + 1);
    in.tick();

    // Names and values, as said.
    struct Said
    {
        const char* component;
        const char* name;
        const char* value;   ///< "" for a control without one
    };

    const Said said[] = {
        { "gateThresholdKnob", "Gate Threshold", "-45.0 dB" },
        { "lowMidOnSwitch", "Low Mid Band", "Off" },
        { "phaseSwitch", "Phase Invert", "Off" },
        { "gateResetButton", "Reset Gate", "" },
        { "compFields[1]", "Compressor Ratio", "" },
        { "eqQFields[0]", "Low Mid Q", "" },
        { "viewOpeners[4]", "Open the VCA Dynamics View", "" },
        { "flowButtons[1]", "EQ and Filters, second in the chain", "" },
        { "levelReadouts[0]", "Input Level Left", "-12.0 dB" },
        { "levelReadouts[1]", "Input Level Right", "silence" },
        { "levelReadouts[2]", "Output Level Left", "below -60 dB" },
        { "reductionForScreenReader", "Compressor Gain Reduction", "4.5 dB" },
    };

    for (const auto& s : said)
    {
        auto* h = handler (s.component);
        ASSERT_NE (h, nullptr) << s.component;
        EXPECT_EQ (nameOf (*h), s.name) << s.component;

        if (juce::String (s.value).isNotEmpty())
        {
            ASSERT_NE (h->getValueInterface(), nullptr) << s.component;
            EXPECT_EQ (h->getValueInterface()->getCurrentValueAsString(), s.value) << s.component;
        }
    }

    const auto gateHeard = handler ("gateDisplay")->getValueInterface()->getCurrentValueAsString();
    EXPECT_TRUE (gateHeard.startsWith ("closed, GR ") && gateHeard.endsWith (" dB")) << gateHeard;

    // A field's title is the value it shows.
    EXPECT_EQ (handler ("compFields[1]")->getTitle(), dynamic_cast<juce::Label&> (in["compFields[1]"]).getText());

    // A screen reader's press on a flow button switches its module, as a
    // click does, and hears the module's state as the button's.
    auto* flow = handler ("flowButtons[0]");
    EXPECT_TRUE (flow->getCurrentState().isCheckable());
    const auto gateWasOn = getParameter (processor, "gateOn") >= 0.5f;
    EXPECT_EQ (flow->getCurrentState().isChecked(), gateWasOn);
    ASSERT_TRUE (flow->getActions().invoke (juce::AccessibilityActionType::press));
    inspect().tick();
    EXPECT_NE (getParameter (processor, "gateOn") >= 0.5f, gateWasOn);
    EXPECT_NE (flow->getCurrentState().isChecked(), gateWasOn);

    // RESET is a button to press, never a box to tick; A and B say which
    // one is active, and COPY says which way it copies.
    EXPECT_FALSE (handler ("gateResetButton")->getCurrentState().isCheckable());
    const auto bar = in.presetBar().controls();
    processor.presets.selectSlot (PresetSession::slotB);
    in.presetBar().refresh();
    EXPECT_FALSE (bar[5]->getAccessibilityHandler()->getCurrentState().isChecked());
    EXPECT_TRUE (bar[6]->getAccessibilityHandler()->getCurrentState().isChecked());
    EXPECT_EQ (bar[7]->getAccessibilityHandler()->getTitle(), "Copy B to A");
    EXPECT_EQ (bar[0]->getAccessibilityHandler()->getTitle(), "Previous Preset");

    // A screen reader's change to a knob is one gesture, and switches the
    // knob's band and the EQ on, as a drag or the keyboard does.
    ASSERT_LT (getParameter (processor, "lowMidOn"), 0.5f);
    GestureCounter gestures (processor);
    handler ("lowMidGainKnob")->getValueInterface()->setValue (6.0);
    inspect().tick();
    EXPECT_GE (getParameter (processor, "lowMidOn"), 0.5f);
    EXPECT_GE (getParameter (processor, "eqOn"), 0.5f);
    EXPECT_EQ (handler ("lowMidGainKnob")->getValueInterface()->getCurrentValueAsString(), "6.0 dB");
    EXPECT_EQ (gestures.begins["lowMidGain"], 1);
    EXPECT_EQ (gestures.ends["lowMidGain"], 1);

    // A screen reader's "show menu" on a flow button offers the ways its
    // module can move, and only those; choosing one moves it, as one
    // gesture, as a drag does.
    const auto order = [&] { return flow::fromCode (juce::roundToInt (getParameter (processor, "moduleOrder"))); };
    const auto flowStart = order();
    const auto openMenu = [&] (const char* button)
    {
        EXPECT_TRUE (handler (button)->getActions().invoke (juce::AccessibilityActionType::showMenu));
        runMessageLoop();
        std::map<juce::String, const juce::AccessibilityHandler*> items;
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* menu = desktop.getComponent (i)->getAccessibilityHandler();
                menu != nullptr && menu->getRole() == juce::AccessibilityRole::popupMenu)
                for (const auto* item : menu->getChildren())
                    items[item->getTitle()] = item;

        return items;
    };

    const juce::String earlier = "Move Earlier in the Chain", later = "Move Later in the Chain";
    auto items = openMenu ("flowButtons[0]");
    ASSERT_EQ (items.size(), 1u);
    ASSERT_EQ (items.count (later), 1u);
    ASSERT_TRUE (items[later]->getActions().invoke (juce::AccessibilityActionType::press));
    runMessageLoop();
    EXPECT_EQ (order(), (flow::ModuleOrder { flowStart[1], flowStart[0], flowStart[2] }));
    EXPECT_EQ (gestures.begins["moduleOrder"], 1);
    EXPECT_EQ (gestures.ends["moduleOrder"], 1);

    items = openMenu ("flowButtons[1]");
    EXPECT_EQ (items.size(), 2u);
    EXPECT_TRUE (items.count (earlier) == 1 && items.count (later) == 1);
    juce::PopupMenu::dismissAllActiveMenus();
    runMessageLoop();

    items = openMenu ("flowButtons[2]");
    ASSERT_EQ (items.size(), 1u);
    ASSERT_EQ (items.count (earlier), 1u);
    ASSERT_TRUE (items[earlier]->getActions().invoke (juce::AccessibilityActionType::press));
    runMessageLoop();
    EXPECT_EQ (order(), (flow::ModuleOrder { flowStart[1], flowStart[2], flowStart[0] }));
    EXPECT_EQ (gestures.begins["moduleOrder"], 2);
    EXPECT_EQ (focused(), &in["flowButtons[1]"]) << "the keyboard did not follow the module";
}
