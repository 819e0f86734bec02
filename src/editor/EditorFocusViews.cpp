// The focus views: which components each view shows, and the double-clicks
// and the close box that open and close them.

#include "PluginEditor.h"

#include "DesignSpace.h"

using namespace velorn;

bool VelornAudioProcessorEditor::hitsDesignRect (juce::Point<float> p, juce::Rectangle<float> design) const noexcept
{
    const auto sx = (float) getWidth() / (float) design::width;
    const auto sy = (float) getHeight() / (float) design::height;
    return design.getX() * sx <= p.x && p.x < design.getRight() * sx
        && design.getY() * sy <= p.y && p.y < design.getBottom() * sy;
}

bool VelornAudioProcessorEditor::hitsCloseBox (juce::Point<float> p) const noexcept
{
    return hitsDesignRect (p, design::focusCloseBox);
}

bool VelornAudioProcessorEditor::isControlUnder (const juce::MouseEvent& e)
{
    for (const auto* c = e.eventComponent; c != nullptr && c != this; c = c->getParentComponent())
        if (dynamic_cast<const juce::Slider*> (c) != nullptr || dynamic_cast<const juce::Button*> (c) != nullptr)
            return true;

    return e.eventComponent == &eqDisplay && eqDisplay.bandAt (e.getEventRelativeTo (&eqDisplay).position) >= 0;
}

void VelornAudioProcessorEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    // A double-click on a knob, a switch or an EQ marker is that control's
    // own gesture (a knob returns to its default): it opens and closes no view.
    if (isControlUnder (e))
        return;

    // In a focus view a double-click anywhere else closes it.
    if (focusSection != FocusSection::none)
    {
        setFocusSection (FocusSection::none);
        return;
    }

    // The free area of a section (or of the EQ display) opens its view.
    if (e.eventComponent == &eqDisplay)
    {
        setFocusSection (FocusSection::eq);
        return;
    }

    const auto p = e.getEventRelativeTo (this).position;

    for (const auto& box : design::sectionBoxes)
    {
        if (hitsDesignRect (p, box.area))
        {
            setFocusSection (box.focus);
            return;
        }
    }

    // The background between the boxes returns the window to its design size.
    setBounds (getX(), getY(), design::width, design::height);
}

void VelornAudioProcessorEditor::setFocusSection (FocusSection newSection)
{
    focusSection = newSection;
    gateDisplay.focused = newSection == FocusSection::gate;
    gateDisplay.repaint();
    updateFocusVisibility();
    resized();

    // The enlarged gate display covers the panel; its section's switch, RESET,
    // knobs and fields go above it, or they could be neither seen nor clicked.
    if (newSection == FocusSection::gate)
        for (auto* c : std::initializer_list<juce::Component*> { &gateDisplay, &gateOnSwitch, &gateResetButton, &gateThresholdKnob,
                                                                 &gateRangeKnob, &gateAttackKnob, &gateReleaseKnob,
                                                                 &gateFields[0], &gateFields[1], &gateFields[2], &gateFields[3],
                                                                 &gateKeyControls })
            c->toFront (false);

    repaint();
}

void VelornAudioProcessorEditor::updateFocusVisibility()
{
    // Each group shows in the main view (or not) and in at most one focus view.
    const auto show = [this] (std::initializer_list<juce::Component*> components, bool inMainView, FocusSection view)
    {
        const auto visible = focusSection == FocusSection::none ? inMainView : focusSection == view;

        for (auto* c : components)
            c->setVisible (visible);
    };
    const auto showArray = [&] (auto& fields, bool inMainView, FocusSection view)
    {
        for (auto& f : fields)
            show ({ &f }, inMainView, view);
    };

    show ({ &inputGainKnob, &phaseSwitch, &inputResetButton }, true, FocusSection::input);
    show ({ &filtersOnSwitch, &filterResetButton, &highPassOnSwitch, &lowPassOnSwitch, &highPassKnob, &lowPassKnob },
          true, FocusSection::filters);
    show ({ &gateOnSwitch, &gateResetButton, &gateDisplay, &gateThresholdKnob, &gateRangeKnob, &gateAttackKnob,
            &gateReleaseKnob }, true, FocusSection::gate);
    show ({ &eqOnSwitch, &eqResetButton, &eqDisplay, &lowOnSwitch, &lowMidOnSwitch, &mid1OnSwitch, &mid2OnSwitch,
            &highMidOnSwitch, &highOnSwitch }, true, FocusSection::eq);
    show ({ &lowGainKnob, &lowMidFreqKnob, &lowMidGainKnob, &mid1FreqKnob, &mid1GainKnob, &mid2FreqKnob,
            &mid2GainKnob, &highMidFreqKnob, &highMidGainKnob, &highGainKnob }, false, FocusSection::eq);
    show ({ &compressorOnSwitch, &compResetButton, &compThresholdKnob, &compRatioKnob, &compAttackKnob,
            &compReleaseKnob, &compMakeupKnob, &compAutoGainSwitch }, true, FocusSection::dynamics);
    show ({ &outputGainKnob, &outputResetButton, &bypassSwitch }, true, FocusSection::output);
    showArray (eqGainFields, true, FocusSection::none);
    showArray (eqFreqFields, true, FocusSection::none);
    showArray (eqQFields, true, FocusSection::none);
    showArray (gateFields, true, FocusSection::gate);
    showArray (compFields, true, FocusSection::dynamics);
    show ({ &eqPostSwitch }, false, FocusSection::none);
    show ({ &gateKeyControls }, false, FocusSection::gate);
    show ({ &compKeyControls }, false, FocusSection::dynamics);

    // The flow strip in the header shows the processing order in every view.
    for (auto& button : flowButtons)
        button.setVisible (true);
}
