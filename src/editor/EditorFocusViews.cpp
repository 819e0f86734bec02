// The focus views: which components each view shows, and the double-clicks,
// the close box and the view buttons (the keyboard's way) that open and close
// them.

#include "PluginEditor.h"

#include "DesignSpace.h"

using namespace velorn;

namespace
{
    /** The sections whose titles the view openers lie over, in reading
        order, as indices into the main view's boxes: EQ BANDS stands for the
        EQ, whose controls it holds. */
    constexpr std::array<size_t, 6> openerBoxIndices { 0, 2, 3, 4, 5, 6 };

    /** Room around a title's text inside the opener (and its focus ring). */
    constexpr float openerPadding = 4.0f;
}

const design::SectionBox& VelornAudioProcessorEditor::openerBox (size_t k) noexcept
{
    return design::sectionBoxes[openerBoxIndices[k]];
}

void VelornAudioProcessorEditor::setUpViewButtons()
{
    for (size_t k = 0; k < viewOpeners.size(); ++k)
    {
        const auto section = openerBox (k).focus;
        auto& opener = viewOpeners[k];
        opener.setTitle (juce::String ("Open the ") + sectionName (section) + " View");
        opener.onClick = [this, section] { setFocusSection (section); };
        addChildComponent (opener);
    }

    viewCloser.onClick = [this] { setFocusSection (FocusSection::none); };
    addChildComponent (viewCloser);
}

void VelornAudioProcessorEditor::placeViewButtons()
{
    const auto scale = design::windowScale (getWidth(), getHeight());

    for (size_t k = 0; k < viewOpeners.size(); ++k)
    {
        const auto& box = openerBox (k);
        const auto area = sectionTitleArea (box);
        const auto font = sectionTitleFont (box, scale);
        // The opener's focus ring stays inside the title's area, clear of
        // the RESET and IN that VCA DYNAMICS stands between.
        const auto room = area.reduced (keyboard::focusRingReach);
        const auto r = area.withSizeKeepingCentre (
            juce::jmin (font.getStringWidthFloat (box.title) + 2.0f * openerPadding, room.getWidth()),
            juce::jmin (font.getHeight() + 2.0f * openerPadding, room.getHeight()));
        viewOpeners[k].setBounds (scaledBounds (r.getX(), r.getY(), r.getWidth(), r.getHeight()));
    }

    const auto& close = design::focusCloseBox;
    viewCloser.setBounds (scaledBounds (close.getX(), close.getY(), close.getWidth(), close.getHeight()));
}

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
    const auto previousSection = focusSection;
    // Whether a keyboard user is at a control, who should stay with the view.
    const auto fromKeyboard = controlOrder.controlHolding (getCurrentlyFocusedComponent()) != nullptr;

    focusSection = newSection;
    viewCloser.setTitle (juce::String ("Close the ") + sectionName (newSection) + " View");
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

    // A keyboard user goes on at the first control of the view that opened,
    // or, back in the main view, at the title of the section they left.
    if (fromKeyboard && newSection != previousSection)
    {
        auto* next = newSection != FocusSection::none ? controlOrder.step (&viewCloser, true) : nullptr;

        for (size_t k = 0; k < viewOpeners.size(); ++k)
            if (newSection == FocusSection::none && openerBox (k).focus == previousSection)
                next = &viewOpeners[k];

        if (next != nullptr)
            next->grabKeyboardFocus();
    }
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

    for (auto& opener : viewOpeners)
        opener.setVisible (focusSection == FocusSection::none);

    viewCloser.setVisible (focusSection != FocusSection::none);

    // The flow strip in the header shows the processing order in every view.
    for (auto& button : flowButtons)
        button.setVisible (true);
}
