// The window from the keyboard: which controls Tab reaches and in what
// order, what Escape does, and the ring that shows where focus is.

#include "PluginEditor.h"

#include "DesignSpace.h"

#include <cmath>
#include <utility>

using namespace velorn;

std::vector<juce::Component*> VelornAudioProcessorEditor::controlsInReadingOrder (bool withReadouts)
{
    // Section by section as a user reads the window: the flow strip and the
    // preset bar, then INPUT, the filters, the gate, the EQ, the compressor and OUTPUT; within
    // a section its header (RESET and the switch) first, then each knob with
    // its field, then what the section shows (its meters, the gate's state,
    // the compressor's reduction) for a screen reader. Controls that a view
    // hides are skipped.
    std::vector<juce::Component*> order;
    const auto add = [&order] (std::initializer_list<juce::Component*> controls)
    {
        for (auto* c : controls)
            order.push_back (c);
    };
    const auto addReadouts = [&] (std::initializer_list<juce::Component*> readouts)
    {
        if (withReadouts)
            add (readouts);
    };

    for (auto& button : flowButtons)
        add ({ &button });

    for (auto* control : presetBar.controls())
        add ({ control });

    // A focus view's close box, then its section; in the main view each
    // section's title (which opens its view) comes first.
    add ({ &viewCloser });
    add ({ &viewOpeners[0], &inputGainKnob, &phaseSwitch, &inputResetButton });
    addReadouts ({ &levelReadouts[0], &levelReadouts[1] });
    add ({ &viewOpeners[1], &filterResetButton, &filtersOnSwitch, &highPassKnob, &highPassOnSwitch, &lowPassKnob,
           &lowPassOnSwitch });
    add ({ &viewOpeners[2] });

    // A focus view's key row stands in its header, left of RESET.
    for (auto* control : gateKeyControls.controls())
        add ({ control });

    add ({ &gateResetButton, &gateOnSwitch,
           &gateThresholdKnob, &gateFields[0], &gateRangeKnob, &gateFields[1],
           &gateAttackKnob, &gateFields[2], &gateReleaseKnob, &gateFields[3] });
    addReadouts ({ &gateDisplay });
    add ({ &viewOpeners[3], &eqResetButton, &eqOnSwitch,
           &lowOnSwitch, &lowGainKnob, &eqGainFields[0], &eqFreqFields[0],
           &lowMidOnSwitch, &lowMidFreqKnob, &lowMidGainKnob, &eqGainFields[1], &eqFreqFields[1], &eqQFields[0],
           &mid1OnSwitch, &mid1FreqKnob, &mid1GainKnob, &eqGainFields[2], &eqFreqFields[2], &eqQFields[1],
           &mid2OnSwitch, &mid2FreqKnob, &mid2GainKnob, &eqGainFields[3], &eqFreqFields[3], &eqQFields[2],
           &highMidOnSwitch, &highMidFreqKnob, &highMidGainKnob, &eqGainFields[4], &eqFreqFields[4], &eqQFields[3],
           &highOnSwitch, &highGainKnob, &eqGainFields[5], &eqFreqFields[5] });
    add ({ &viewOpeners[4] });

    for (auto* control : compKeyControls.controls())
        add ({ control });

    add ({ &compResetButton, &compressorOnSwitch,
           &compThresholdKnob, &compFields[0], &compRatioKnob, &compFields[1], &compMakeupKnob, &compFields[2],
           &compAttackKnob, &compFields[3], &compReleaseKnob, &compFields[4], &compAutoGainSwitch });
    addReadouts ({ &reductionForScreenReader });
    add ({ &viewOpeners[5], &outputGainKnob, &outputResetButton, &bypassSwitch });
    addReadouts ({ &levelReadouts[2], &levelReadouts[3] });
    return order;
}

void VelornAudioProcessorEditor::setUpKeyboard()
{
    // The window takes focus itself (a click on its background gives it), so
    // Tab has somewhere to start; a click on a control leaves focus where it
    // is, so that no key ever changes a control the user did not pick.
    setWantsKeyboardFocus (true);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);

    for (auto* control : controlOrder.getControls())
    {
        control->setWantsKeyboardFocus (true);
        control->setMouseClickGrabsKeyboardFocus (false);

        if (dynamic_cast<VelornParameterField*> (control) == nullptr)
            control->addKeyListener (&controlKeys);
    }

    // A flow button from the keyboard switches its module, as a click does.
    controlKeys.onPress = [] (juce::Button& button)
    {
        auto* flowButton = dynamic_cast<VelornFlowButton*> (&button);

        if (flowButton == nullptr || flowButton->onPress == nullptr)
            return false;

        flowButton->onPress();
        return true;
    };

    // Left and Right move a focused flow button's module one place, as a
    // drag does; the keyboard goes with the module.
    controlKeys.onMove = [] (juce::Button& button, int direction)
    {
        auto* flowButton = dynamic_cast<VelornFlowButton*> (&button);

        if (flowButton == nullptr || flowButton->onMove == nullptr)
            return false;

        flowButton->onMove (direction);
        return true;
    };

    controlKeys.parameterOf = [this] (const juce::Slider& knob) -> juce::RangedAudioParameter*
    {
        for (const auto& [k, parameter] : knobParameters)
            if (k == &knob)
                return parameter;

        return nullptr;
    };

    focusRing.fitToRoom = [this] (juce::Rectangle<int> control, juce::Rectangle<int> ring) { return fitFocusRing (control, ring); };
    addChildComponent (focusRing);
}

/** The captions and titles the window paints for its current settings and
    view, where the user sees them, in the window's pixels. They are drawn
    into a picture of one pixel, which notes where each line of text goes. */
std::vector<juce::Rectangle<float>> VelornAudioProcessorEditor::textsBesideControls()
{
    TextLog log;
    auto* const earlierLog = std::exchange (textLog, &log);
    const auto key = currentSurfaceKey (1.0f);
    juce::Image scratch (juce::Image::RGB, 1, 1, false);

    {
        juce::Graphics g (scratch);
        drawSettingsLayer (g, key);
    }

    if (key.focus != FocusSection::none)
    {
        const FocusPanelLines onPanel (&log);
        juce::Graphics g (scratch);
        drawFocusSurface (g, key);
    }

    textLog = earlierLog;

    // A focus panel covers the main view's lines beneath it; in the gate's
    // view the enlarged scope covers the panel's own.
    std::vector<juce::Rectangle<float>> texts;
    const auto toWindow = design::toWindow (getWidth(), getHeight());

    for (const auto& line : log.lines)
    {
        const auto covered = key.focus != FocusSection::none
                          && (line.onFocusPanel ? key.focus == FocusSection::gate : design::focusPanel.intersects (line.extent));

        if (! covered)
            texts.push_back (line.extent.transformedBy (toWindow));
    }

    return texts;
}

/** A side of the focus ring that would cross a caption or title beside its
    control stands just clear of the text instead, on or inside the
    control's own edge: the gate's fields and knobs have their captions
    right below them. A text the control holds (a section's title in its
    view button) stays inside the ring. */
juce::Rectangle<int> VelornAudioProcessorEditor::fitFocusRing (juce::Rectangle<int> control, juce::Rectangle<int> ring)
{
    const auto inside = control.toFloat().expanded (1.0f);

    for (const auto& text : textsBesideControls())
    {
        if (! text.intersects (ring.toFloat()) || inside.contains (text))
            continue;

        const auto centre = text.getCentre();

        if (centre.y >= (float) control.getBottom())
            ring.setBottom (juce::jmax (control.getCentreY(), juce::jmin (ring.getBottom(), (int) std::floor (text.getY()))));
        else if (centre.y <= (float) control.getY())
            ring.setTop (juce::jmin (control.getCentreY(), juce::jmax (ring.getY(), (int) std::ceil (text.getBottom()))));
        else if (centre.x >= (float) control.getRight())
            ring.setRight (juce::jmax (control.getCentreX(), juce::jmin (ring.getRight(), (int) std::floor (text.getX()))));
        else if (centre.x <= (float) control.getX())
            ring.setLeft (juce::jmin (control.getCentreX(), juce::jmax (ring.getX(), (int) std::ceil (text.getRight()))));
    }

    return ring;
}

bool VelornAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::escapeKey) && focusSection != FocusSection::none)
    {
        setFocusSection (FocusSection::none);
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::tabKey))
    {
        const auto forward = ! key.getModifiers().isShiftDown();

        if (auto* next = controlOrder.step (getCurrentlyFocusedComponent(), forward))
            next->grabKeyboardFocus();

        return true;
    }

    return false;
}

std::unique_ptr<juce::ComponentTraverser> VelornAudioProcessorEditor::createKeyboardFocusTraverser()
{
    return std::make_unique<keyboard::ControlOrder> (controlOrder);
}

std::unique_ptr<juce::ComponentTraverser> VelornAudioProcessorEditor::createFocusTraverser()
{
    return std::make_unique<keyboard::ControlOrder> (accessibleOrder);
}
