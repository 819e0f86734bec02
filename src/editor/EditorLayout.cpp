// Where every child of the window goes, in the main view and the six focus
// views.

#include "PluginEditor.h"

#include "DesignSpace.h"

using namespace velorn;

// Turns places written for a 1600 x 760 design into bounds in the window's own pixels, so one set
// of numbers serves every window size. A resize lays out the main view in full and then, with a
// focus view open, places that section's controls a second time. Controls the open view does not
// mention keep their main-view bounds. Stacking order is settled after placing, because several
// fields lie on top of their knobs. The two placing methods set bounds only; they neither show nor
// hide a control.
juce::Rectangle<int> VelornAudioProcessorEditor::scaledBounds (float x, float y, float w, float h) const noexcept
{
    return design::scaleToWindow (x, y, w, h, getWidth(), getHeight());
}

// Main-view places are set on every pass, even under a focus view. A layout after a view has
// closed therefore puts its controls back without any bounds having been saved.
void VelornAudioProcessorEditor::resized()
{
    storeWindowSize();
    applyWindowScale();
    placeMainView();

    // This must follow placeMainView(), which would otherwise return the section's controls to
    // their small places. In the input view, inputGainKnob first gets 104 x 112 and then 360 x
    // 300, both in design units.
    if (focusSection != FocusSection::none)
        placeFocusView();

    placeViewButtons();
    placeReadouts();
    bringSmallControlsToFront();
    // The ring is fitted to the focused control's bounds, so it follows once those are final.
    focusRing.follow();
}

// These components draw in their own pixels, not under the design transform that paint() uses, so
// the factor has to be handed to them. Both key rows get it in any view, though only the gate's
// and the compressor's views place them.
void VelornAudioProcessorEditor::applyWindowScale()
{
    // Texts, markers and lines are drawn at their 1600 x 760 sizes times this.
    const auto scale = design::windowScale (getWidth(), getHeight());
    lookAndFeel.setWindowScale (scale);
    eqDisplay.setWindowScale (scale);
    gateDisplay.setWindowScale (scale);
    gateKeyControls.setWindowScale (scale);
    compKeyControls.setWindowScale (scale);
    focusRing.setWindowScale (scale);

    // The knobs' value boxes are 74 x 20 at 1600 x 760.
    const auto box = scaledBounds (0, 0, 74, 20);

    // The gate's and compressor's knobs are left out, as their values stand in separate fields. A
    // slider's text box keeps its size when the slider's bounds change, so it is set again here,
    // but only if the rounded size differs. In a window of 800 x 380 the box is about 37 x 10.
    for (auto* knob : { &inputGainKnob, &highPassKnob, &lowPassKnob, &lowGainKnob, &lowMidFreqKnob, &lowMidGainKnob,
                        &mid1FreqKnob, &mid1GainKnob, &mid2FreqKnob, &mid2GainKnob, &highMidFreqKnob, &highMidGainKnob,
                        &highGainKnob, &outputGainKnob })
        if (knob->getTextBoxWidth() != box.getWidth() || knob->getTextBoxHeight() != box.getHeight())
            knob->setTextBoxStyle (juce::Slider::TextBoxBelow, false, box.getWidth(), box.getHeight());
}

// The EQ's knobs and the two key rows get no place here; placeFocusView() gives them one when
// their view is open.
void VelornAudioProcessorEditor::placeMainView()
{
    const auto place = [this] (juce::Component& c, float x, float y, float w, float h) { c.setBounds (scaledBounds (x, y, w, h)); };

    for (size_t k = 0; k < flowButtons.size(); ++k)
    {
        // Strip boxes are asked for from 1, so button 0 takes box 1.
        const auto box = design::flowStripBox ((int) k + 1);
        place (flowButtons[k], box.getX(), box.getY(), box.getWidth(), box.getHeight());
    }

    const auto& bar = velorn::PresetBar::designBox;
    place (presetBar, bar.getX(), bar.getY(), bar.getWidth(), bar.getHeight());

    place (inputGainKnob, 38, 162, 104, 112);
    place (phaseSwitch, 38, 306, 104, 34);
    place (inputResetButton, 38, 355, 104, 23);

    place (filterResetButton, 182, 420, 58, 21);
    place (filtersOnSwitch, 370, 420, 36, 21);
    place (highPassKnob, 241, 468, 108, 104);
    place (highPassOnSwitch, 378, 520, 30, 19);
    place (lowPassKnob, 241, 592, 108, 104);
    place (lowPassOnSwitch, 378, 644, 30, 19);

    place (gateResetButton, 442, 420, 58, 21);
    place (gateOnSwitch, 599, 420, 36, 21);
    place (gateDisplay, 445, 452, 190, 122);
    // The order must match gateFields, since one index places a knob and its field: attack is 2 in
    // both.
    const std::array<juce::Slider*, 4> gateKnobs { &gateThresholdKnob, &gateRangeKnob, &gateAttackKnob, &gateReleaseKnob };

    for (size_t i = 0; i < gateKnobs.size(); ++i)
    {
        const auto x = 434.0f + 52.0f * (float) i;
        place (*gateKnobs[i], x, 590, 52, 108);
        // The field covers the lowest 20 units of its knob (678 to 698), which is why
        // bringSmallControlsToFront() must raise it.
        place (gateFields[i], x, 678, 52, 20);
    }

    place (eqDisplay, 188, 140, 954, 242);
    place (eqResetButton, 1032, 105, 66, 21);
    place (eqOnSwitch, 1106, 105, 36, 21);
    const std::array<juce::ToggleButton*, 6> bandSwitches { &lowOnSwitch, &lowMidOnSwitch, &mid1OnSwitch,
                                                            &mid2OnSwitch, &highMidOnSwitch, &highOnSwitch };

    for (size_t i = 0; i < bandSwitches.size(); ++i)
    {
        // Bands run from low to high, 81 units apart: the fourth, mid 2, has its gain field at 672
        // + 243 = 915.
        const auto column = 81.0f * (float) i;
        place (*bandSwitches[i], 690 + column, 482, 32, 19);
        place (eqGainFields[i], 672 + column, 538, 68, 24);
        place (eqFreqFields[i], 672 + column, 574, 68, 20);

        // The lowest and highest bands have no Q field, so the Q array is one behind the band
        // index: band 1 uses field 0 and band 4 uses field 3.
        if (i >= 1 && i <= 4)
            place (eqQFields[i - 1], 672 + column, 603, 68, 20);
    }

    place (compResetButton, 1183, 105, 58, 21);
    place (compressorOnSwitch, 1379, 105, 36, 21);
    place (compThresholdKnob, 1183, 344, 70, 116);
    place (compRatioKnob, 1258, 344, 70, 116);
    place (compMakeupKnob, 1333, 344, 70, 116);
    // Each field shares its knob's centre although it is wider: 1181 + 37 and 1183 + 35 are both
    // 1218. Move the two together.
    place (compFields[0], 1181, 440, 74, 20);
    place (compFields[1], 1256, 440, 74, 20);
    place (compFields[2], 1331, 440, 74, 20);
    place (compAttackKnob, 1188, 515, 74, 116);
    place (compReleaseKnob, 1272, 515, 74, 116);
    place (compFields[3], 1188, 611, 74, 20);
    place (compFields[4], 1272, 611, 74, 20);
    place (compAutoGainSwitch, 1360, 574, 58, 24);

    place (outputGainKnob, 1458, 162, 104, 112);
    place (outputResetButton, 1456, 320, 108, 23);
    place (bypassSwitch, 1456, 675, 108, 38);
}

void VelornAudioProcessorEditor::placeFocusView()
{
    const auto place = [this] (juce::Component& c, float x, float y, float w, float h) { c.setBounds (scaledBounds (x, y, w, h)); };
    // Every view moves its section's reset button and switch to the top right.
    const auto placeAt = [&] (juce::Component& c, juce::Rectangle<float> r) { place (c, r.getX(), r.getY(), r.getWidth(), r.getHeight()); };
    const auto placeHeader = [&] (juce::Component& reset, juce::Component& sectionSwitch)
    {
        placeAt (reset, design::focusResetButton);
        placeAt (sectionSwitch, design::focusSectionSwitch);
    };

    switch (focusSection)
    {
        case FocusSection::input:
            // Input has no section switch to stand beside its reset button, so the button takes
            // the place meant for one alone. The output view does the same.
            placeAt (inputResetButton, design::focusResetButtonAlone);
            place (inputGainKnob, 620, 205, 360, 300);
            place (phaseSwitch, 675, 535, 250, 46);
            break;

        case FocusSection::filters:
            placeHeader (filterResetButton, filtersOnSwitch);
            place (highPassKnob, 405, 220, 300, 300);
            place (lowPassKnob, 895, 220, 300, 300);
            place (highPassOnSwitch, 535, 530, 32, 19);
            place (lowPassOnSwitch, 1025, 530, 32, 19);
            break;

        case FocusSection::gate:
        {
            placeHeader (gateResetButton, gateOnSwitch);
            placeAt (gateKeyControls, KeyControls::designBox);
            placeAt (gateDisplay, design::focusPanel);
            const std::array<juce::Slider*, 4> knobs { &gateThresholdKnob, &gateRangeKnob, &gateAttackKnob, &gateReleaseKnob };

            for (size_t i = 0; i < knobs.size(); ++i)
            {
                const auto x = 330.0f + 260.0f * (float) i;
                // The knob is 160 wide and the field 74, so an offset of 43 centres the field
                // below it. Here the field starts at 600, clear of the knob's end at 595.
                place (*knobs[i], x, 445, 160, 150);
                place (gateFields[i], x + 43.0f, 600, 74, 22);
            }
            break;
        }

        case FocusSection::eq:
        {
            placeHeader (eqResetButton, eqOnSwitch);
            place (eqDisplay, 190, 150, 1220, 285);
            // Takes the band number from 0 (low) to 5 (high), as in the main view. The column is
            // the knob's left edge; the switch stands 155 to its right, 5 past the knob's 150.
            const auto column = [] (int band) { return (float) design::eqFocusColumnX[(size_t) band]; };
            place (lowGainKnob, column (0), 455, 150, 135);
            place (lowOnSwitch, column (0) + 155, 545, 32, 19);

            const std::array<std::array<juce::Component*, 3>, 4> mids { {
                { &lowMidFreqKnob, &lowMidGainKnob, &lowMidOnSwitch },
                { &mid1FreqKnob, &mid1GainKnob, &mid1OnSwitch },
                { &mid2FreqKnob, &mid2GainKnob, &mid2OnSwitch },
                { &highMidFreqKnob, &highMidGainKnob, &highMidOnSwitch },
            } };

            for (int band = 1; band <= 4; ++band)
            {
                // The middle bands' table starts at band 1, hence the minus one. Their two knobs
                // are 72 high each, where an outer band has a single one of 135.
                const auto& [freq, gain, bandSwitch] = mids[(size_t) band - 1];
                place (*freq, column (band), 445, 150, 72);
                place (*gain, column (band), 540, 150, 72);
                place (*bandSwitch, column (band) + 155, 480, 32, 19);
            }

            place (highGainKnob, column (5), 455, 150, 135);
            place (highOnSwitch, column (5) + 155, 545, 32, 19);
            break;
        }

        case FocusSection::dynamics:
        {
            placeHeader (compResetButton, compressorOnSwitch);
            placeAt (compKeyControls, KeyControls::designBox);
            // Knobs and fields in one row: threshold, ratio, makeup, attack, release.
            const std::array<juce::Slider*, 5> knobs { &compThresholdKnob, &compRatioKnob, &compMakeupKnob,
                                                       &compAttackKnob, &compReleaseKnob };

            for (size_t i = 0; i < knobs.size(); ++i)
            {
                const auto x = 230.0f + 250.0f * (float) i;
                place (*knobs[i], x, 390, 160, 155);
                place (compFields[i], x + 43.0f, 552, 74, 22);
            }

            place (compAutoGainSwitch, 760, 590, 100, 24);
            break;
        }

        case FocusSection::output:
            placeAt (outputResetButton, design::focusResetButtonAlone);
            place (outputGainKnob, 620, 205, 360, 300);
            place (bypassSwitch, 675, 535, 250, 46);
            break;

        case FocusSection::none:
            break;
    }
}

// Runs after placing so that small controls overlapping larger ones are drawn above them and get
// the mouse first. Passing false raises a control without giving it keyboard focus, so a resize
// does not take focus from where the user left it.
void VelornAudioProcessorEditor::bringSmallControlsToFront()
{
    for (auto* c : std::initializer_list<juce::Component*> { &filtersOnSwitch, &inputResetButton, &filterResetButton,
                                                             &gateResetButton, &eqResetButton, &compResetButton,
                                                             &compAutoGainSwitch, &outputResetButton,
                                                             &highPassOnSwitch, &lowPassOnSwitch })
        c->toFront (false);

    for (auto& f : eqGainFields) f.toFront (false);
    for (auto& f : eqFreqFields) f.toFront (false);
    for (auto& f : eqQFields)  f.toFront (false);
    for (auto& f : gateFields) f.toFront (false);
    for (auto& f : compFields) f.toFront (false);
}
