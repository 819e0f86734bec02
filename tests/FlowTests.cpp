// The module flow: the order code, and the header's click and drag gestures.

#include "EditorFixture.h"
#include "editor/FlowOrder.h"

using namespace velorn;
using namespace velorn::test;

TEST (FlowOrder, SixOrdersHaveOneCodeEachAndEveryCodeDecodes)
{
    const std::vector<std::pair<flow::ModuleOrder, int>> table {
        { { 0, 1, 2 }, 6 }, { { 0, 2, 1 }, 10 }, { { 1, 0, 2 }, 2 },
        { { 1, 2, 0 }, 3 }, { { 2, 0, 1 }, 20 }, { { 2, 1, 0 }, 19 },
    };

    for (const auto& [order, code] : table)
    {
        EXPECT_EQ (flow::toCode (order), code);
        EXPECT_EQ (flow::fromCode (code), order);
    }

    // Every code is one of the six orders, with the engine's own decoding:
    // the same order as the code the editor would write for it.
    std::map<flow::ModuleOrder, int> seen;

    for (int code = 0; code < 24; ++code)
    {
        const auto order = flow::fromCode (code);
        ++seen[order];
        const auto processed = decodeModuleOrder (flow::toCode (order));
        const auto original = decodeModuleOrder (code);
        const auto withoutEmpty = [] (ModuleSlots s) { return std::vector<int> { s.begin(), std::remove (s.begin(), s.end(), 0) }; };
        EXPECT_EQ (withoutEmpty (processed), withoutEmpty (original)) << code;
    }

    EXPECT_EQ (seen.size(), 6u);
    EXPECT_EQ (flow::fromCode (-5), flow::fromCode (0));
    EXPECT_EQ (flow::fromCode (99), flow::fromCode (23));
}

TEST (FlowOrder, MovingAModuleShiftsTheOnesBetween)
{
    EXPECT_EQ (flow::moveModule ({ 0, 1, 2 }, 0, 2), (flow::ModuleOrder { 1, 2, 0 }));
    EXPECT_EQ (flow::moveModule ({ 1, 2, 0 }, 2, 0), (flow::ModuleOrder { 0, 1, 2 }));
    EXPECT_EQ (flow::moveModule ({ 0, 1, 2 }, 1, 2), (flow::ModuleOrder { 0, 2, 1 }));
    EXPECT_EQ (flow::moveModule ({ 2, 0, 1 }, 1, 1), (flow::ModuleOrder { 2, 0, 1 }));
}

namespace
{
    /** Every value written to "moduleOrder", as a host records it. */
    struct OrderRecorder : juce::AudioProcessorParameter::Listener
    {
        explicit OrderRecorder (juce::RangedAudioParameter& p) : parameter (p) { parameter.addListener (this); }
        ~OrderRecorder() override { parameter.removeListener (this); }

        void parameterValueChanged (int, float value) override { codes.push_back (juce::roundToInt (parameter.convertFrom0to1 (value))); }
        void parameterGestureChanged (int, bool starting) override { gestures += starting ? 1 : 0; }

        juce::RangedAudioParameter& parameter;
        std::vector<int> codes;
        int gestures = 0;
    };

    struct FlowTest : EditorTest
    {
        FlowTest()
        {
            openEditor();
            inspect().tick();
        }

        /** Presses flow button k at its centre, drags by the given offsets, releases. */
        void gesture (int k, std::initializer_list<juce::Point<float>> moves)
        {
            auto& button = inspect()[juce::String ("flowButtons[") + juce::String (k) + "]"];
            const auto centre = button.getLocalBounds().getCentre().toFloat();
            auto last = centre;
            button.mouseDown (mouseEventAt (button, centre));

            for (const auto& offset : moves)
            {
                last = centre + offset;
                button.mouseDrag (dragEventAt (button, centre, last));
            }

            button.mouseUp (dragEventAt (button, centre, last));
            inspect().tick();
        }

        juce::String flowText (int k) { return dynamic_cast<juce::Button&> (inspect()[juce::String ("flowButtons[") + juce::String (k) + "]"]).getButtonText(); }

        juce::RangedAudioParameter& orderParameter() { return *processor.parameters.getParameter ("moduleOrder"); }
    };
}

TEST_F (FlowTest, ASmallMovementIsStillAClickAndALargerOneIsADrag)
{
    EXPECT_EQ (flowText (0), "GATE");
    gesture (0, { { 6.0f, 0.0f } });
    EXPECT_FLOAT_EQ (getParameter (processor, "gateOn"), 1.0f);

    OrderRecorder recorder (orderParameter());
    gesture (0, { { 7.0f, 0.0f } });
    EXPECT_FLOAT_EQ (getParameter (processor, "gateOn"), 1.0f);
    EXPECT_TRUE (recorder.codes.empty());
}

TEST_F (FlowTest, DraggingMovesTheModuleSlotBySlotAndWritesEachChange)
{
    OrderRecorder recorder (orderParameter());

    // From code 0: GATE one slot right and back writes 2 and then 6.
    gesture (0, { { 112.0f, 0.0f }, { 0.0f, 40.0f } });
    EXPECT_EQ (recorder.codes, (std::vector<int> { 2, 6 }));
    EXPECT_EQ (recorder.gestures, 2);
    EXPECT_EQ (flowText (0), "GATE");

    // The first module dragged past the end lands last; dragged back it is first again.
    recorder.codes.clear();
    gesture (0, { { 600.0f, 0.0f } });
    EXPECT_EQ (flowText (2), "GATE");
    EXPECT_EQ (flowText (0), "EQ + FILTERS");
    gesture (2, { { -600.0f, 80.0f } });
    EXPECT_EQ (recorder.codes, (std::vector<int> { 3, 6 }));
    EXPECT_EQ (flowText (0), "GATE");
    EXPECT_FLOAT_EQ (getParameter (processor, "gateOn"), 0.0f);
}

TEST_F (FlowTest, EqAndFiltersToggleTogether)
{
    setParameter (processor, "filtersOn", 1.0f);
    runMessageLoop();
    gesture (1, {});
    EXPECT_FLOAT_EQ (getParameter (processor, "filtersOn"), 0.0f);
    EXPECT_FLOAT_EQ (getParameter (processor, "eqOn"), 0.0f);
    runMessageLoop();
    gesture (1, {});
    EXPECT_FLOAT_EQ (getParameter (processor, "filtersOn"), 1.0f);
    EXPECT_FLOAT_EQ (getParameter (processor, "eqOn"), 1.0f);
    EXPECT_TRUE (dynamic_cast<juce::Button&> (inspect()["flowButtons[1]"]).getToggleState());

    gesture (2, {});
    EXPECT_FLOAT_EQ (getParameter (processor, "compressorOn"), 1.0f);
}

TEST_F (FlowTest, DoubleClicksOpenAndCloseFocusViews)
{
    auto& editor = *openedEditor;
    const auto doubleClickAt = [&editor] (float x, float y)
    {
        editor.mouseDoubleClick (mouseEventAt (editor, { x * (float) editor.getWidth() / 1600.0f, y * (float) editor.getHeight() / 760.0f }, 2));
    };

    // The painted EQ BANDS box, left of the first band column.
    doubleClickAt (665.0f, 680.0f);
    EXPECT_EQ (editor.getFocusSection(), FocusSection::eq);
    // In a focus view any double-click closes it.
    doubleClickAt (665.0f, 680.0f);
    EXPECT_EQ (editor.getFocusSection(), FocusSection::none);

    // A double-click on a control is the control's own gesture: the knob
    // returns to its default, and no view opens, or closes.
    auto& knob = dynamic_cast<juce::Slider&> (inspect()["compRatioKnob"]);
    knob.setValue (8.0);
    knob.mouseDoubleClick (mouseEventAt (knob, { 5.0f, 5.0f }, 2));
    editor.mouseDoubleClick (mouseEventAt (knob, { 5.0f, 5.0f }, 2));
    EXPECT_DOUBLE_EQ (knob.getValue(), 4.0);
    EXPECT_EQ (editor.getFocusSection(), FocusSection::none);

    auto& bandSwitch = inspect()["mid1OnSwitch"];
    editor.mouseDoubleClick (mouseEventAt (bandSwitch, { 5.0f, 5.0f }, 2));
    EXPECT_EQ (editor.getFocusSection(), FocusSection::none);

    // The EQ display opens its view from its free area, not from a marker.
    auto& display = dynamic_cast<VelornEqDisplay&> (inspect()["eqDisplay"]);
    editor.mouseDoubleClick (mouseEventAt (display, display.bandPoint (2), 2));
    EXPECT_EQ (editor.getFocusSection(), FocusSection::none);
    editor.mouseDoubleClick (mouseEventAt (display, { 30.0f, 30.0f }, 2));
    EXPECT_EQ (editor.getFocusSection(), FocusSection::eq);

    editor.setFocusSection (FocusSection::dynamics);
    auto& threshold = inspect()["compThresholdKnob"];
    editor.mouseDoubleClick (mouseEventAt (threshold, { 5.0f, 5.0f }, 2));
    EXPECT_EQ (editor.getFocusSection(), FocusSection::dynamics);
    editor.setFocusSection (FocusSection::none);

    auto& field = inspect()["eqGainFields[2]"];
    field.mouseDoubleClick (mouseEventAt (field, { 5.0f, 5.0f }, 2));
    EXPECT_EQ (editor.getFocusSection(), FocusSection::none);
    EXPECT_TRUE (dynamic_cast<juce::Label&> (field).isBeingEdited());

    // The close box closes a view.
    editor.setFocusSection (FocusSection::input);
    editor.mouseDown (mouseEventAt (editor, { 1390.0f, 120.0f }));
    EXPECT_EQ (editor.getFocusSection(), FocusSection::none);

    // The background between the boxes returns the window to its design size.
    editor.setSize (2000, 950);
    doubleClickAt (165.0f, 300.0f);
    EXPECT_EQ (editor.getBounds().getBottomRight(), juce::Point<int> (1600, 760));
    EXPECT_EQ (editor.getFocusSection(), FocusSection::none);
}

TEST_F (FlowTest, TheGateViewsHeaderControlsLieAboveTheEnlargedDisplay)
{
    openedEditor->setFocusSection (FocusSection::gate);
    auto& display = inspect()["gateDisplay"];
    auto& children = openedEditor->getChildren();

    for (const auto* name : { "gateResetButton", "gateOnSwitch" })
    {
        auto& control = inspect()[name];
        EXPECT_TRUE (control.isVisible()) << name;
        EXPECT_TRUE (display.getBounds().contains (control.getBounds())) << name;
        EXPECT_GT (children.indexOf (&control), children.indexOf (&display)) << name;
    }
}

TEST_F (FlowTest, GateDisplayTogglesTheGateViewAndReturnsToItsPlace)
{
    auto& display = dynamic_cast<VelornGateDisplay&> (inspect()["gateDisplay"]);
    display.onFocusToggle();
    EXPECT_EQ (openedEditor->getFocusSection(), FocusSection::gate);
    EXPECT_TRUE (display.focused);
    // The gate knobs lie in front of the enlarged display.
    auto& children = openedEditor->getChildren();
    EXPECT_GT (children.indexOf (&inspect()["gateReleaseKnob"]), children.indexOf (&display));

    display.onFocusToggle();
    EXPECT_EQ (openedEditor->getFocusSection(), FocusSection::none);
    EXPECT_FALSE (display.focused);
    EXPECT_EQ (display.getBounds(), juce::Rectangle<int> (445, 452, 190, 122));
}
