// The live parts of the window: the level meters and the compressor's
// gain-reduction read-outs.

#include "PluginEditor.h"

#include "DesignSpace.h"
#include "EditorFonts.h"
#include "MeterScale.h"
#include "Palette.h"
#include "Plates.h"
#include "TextLayout.h"

using namespace velorn;

// Shows levels and gain reduction as figures and lit segments, and places the matching read-outs
// for screen readers. Drawing takes its values from the display fields that timerCallback()
// updates, and uses the same meterScale steps by which the timer decides what to repaint. paint()
// calls the drawing code under the design transform, so its coordinates are 1600 x 760 units,
// while placeReadouts() converts to window pixels. Whatever is drawn must stay inside the areas
// repaintChangedReadouts() marks, or old pixels remain.
juce::String VelornAudioProcessorEditor::reductionReadout() const
{
    return "GR " + juce::String (reductionFigure(), 1) + " dB";
}

// paint() runs this in every view, before the focus panel goes over it. Fonts are sized against
// the transform: at scale 0.5 the 9 unit text is held at 7 pixels, so designFont() asks for 14
// units.
void VelornAudioProcessorEditor::drawLiveReadouts (juce::Graphics& g, bool monoInput, float scale)
{
    const auto gr = reductionFigure();
    g.setColour (palette::text);
    g.setFont (designFont (9.0f, scale, true));
    drawLine (g, reductionReadout(), design::reductionReadout, juce::Justification::centredRight, textLog);

    g.setColour (palette::amber.withAlpha ((juce::uint8) 0xFA));

    // The bar grows downwards from 177 in steps of 8.25, leaving a gap of 2. Only lit segments are
    // drawn; below them the cached main surface shows through.
    for (int i = 0; i < meterScale::litReductionSegments (gr); ++i)
        g.fillRect (1397.0f, 177.0f + 8.25f * (float) i, 6.0f, 6.25f);

    if (monoInput)
    {
        drawMeter (g, design::monoMeters[0], displayInputDb[0], palette::blue);
        drawMeter (g, design::monoMeters[1], displayOutputDb[0], palette::green);
    }
    else
    {
        drawMeter (g, design::stereoMeters[0], displayInputDb[0], palette::blue);
        drawMeter (g, design::stereoMeters[1], displayInputDb[1], palette::blue);
        drawMeter (g, design::stereoMeters[2], displayOutputDb[0], palette::green);
        drawMeter (g, design::stereoMeters[3], displayOutputDb[1], palette::green);
    }
}

// Must be drawn after the focus surface, which would otherwise cover it.
void VelornAudioProcessorEditor::drawDynamicsReduction (juce::Graphics& g, float scale)
{
    const auto gr = reductionFigure();
    g.setColour (palette::muted);
    g.setFont (designFont (10.0f, scale, true, 0.1f));
    drawLine (g, "GAIN REDUCTION", { 1122, 188, 206, 18 }, juce::Justification::centred, textLog);
    g.setColour (palette::text);
    g.setFont (designFont (18.0f, scale, true));
    drawLine (g, juce::String (gr, 1) + " dB GR", design::dynamicsReductionFigure, juce::Justification::centred, textLog);

    drawPlate (g, { 1205, 246, 40, 94 }, 3.0f, palette::ink.withAlpha ((juce::uint8) 0xF0), palette::line.withAlpha ((juce::uint8) 0x61));

    g.setColour (palette::amber.withAlpha ((juce::uint8) 0xFA));

    // The count is the same as for the main view's bar, only the step differs (5.625 with a gap of
    // 1.5), so both bars always agree.
    for (int i = 0; i < meterScale::litReductionSegments (gr); ++i)
        g.fillRoundedRectangle (1209.0f, 248.0f + 5.625f * (float) i, 32.0f, 4.125f, 1.0f);

    g.setColour (palette::muted);
    g.setFont (designFont (8.5f, scale, false));
    drawLine (g, "0", { 1252, 242, 30, 14 }, juce::Justification::centredLeft, textLog);
    drawLine (g, "-12", { 1252, 283, 34, 14 }, juce::Justification::centredLeft, textLog);
    drawLine (g, "-24", { 1252, 329, 34, 14 }, juce::Justification::centredLeft, textLog);
}

void VelornAudioProcessorEditor::placeReadouts()
{
    const auto place = [this] (juce::Component& c, juce::Rectangle<float> r)
    {
        c.setBounds (scaledBounds (r.getX(), r.getY(), r.getWidth(), r.getHeight()));
    };

    // A mono input shows one input and one output meter.
    readoutsMono = audioProcessor.getTotalNumInputChannels() == 1;

    if (readoutsMono)
    {
        // Read-outs are ordered input left, input right, output left, output right, so the mono
        // output is number 2. Numbers 1 and 3 keep their old bounds and are hidden below.
        place (levelReadouts[0], design::monoMeters[0]);
        place (levelReadouts[2], design::monoMeters[1]);
    }
    else
    {
        for (size_t m = 0; m < levelReadouts.size(); ++m)
            place (levelReadouts[m], design::stereoMeters[m]);
    }

    levelReadouts[0].setTitle (readoutsMono ? "Input Level" : "Input Level Left");
    levelReadouts[2].setTitle (readoutsMono ? "Output Level" : "Output Level Left");
    levelReadouts[1].setVisible (! readoutsMono);
    levelReadouts[3].setVisible (! readoutsMono);

    // The compressor's reduction shows in the main view (a focus panel
    // covers it) and large in its own view.
    reductionForScreenReader.setVisible (focusSection == FocusSection::none || focusSection == FocusSection::dynamics);
    place (reductionForScreenReader, focusSection == FocusSection::dynamics ? design::dynamicsReductionFigure : design::reductionReadout);
}

// Fills the background itself and draws unlit segments too, so it needs nothing beneath it.
void VelornAudioProcessorEditor::drawMeter (juce::Graphics& g, juce::Rectangle<float> area, float levelDb, juce::Colour colour)
{
    g.setColour (palette::ink);
    g.fillRoundedRectangle (area, 2.0f);

    const auto lit = meterScale::litLevelSegments (levelDb);
    const auto segmentHeight = area.getHeight() / (float) meterScale::levelSegments;

    for (int i = 0; i < meterScale::levelSegments; ++i)
    {
        // Segments count from the top: two red, four amber, the rest in the given colour.
        const auto base = i < 2 ? palette::red : i < 6 ? palette::amber : colour;
        // Lighting starts at the bottom: with lit at 3, just the last three values of i pass the
        // test. The others stay faintly visible at 28 of 255.
        g.setColour (base.withAlpha ((juce::uint8) (lit >= meterScale::levelSegments - i ? 0xFF : 0x1C)));
        g.fillRect (area.getX() + 2.0f, area.getY() + (float) i * segmentHeight + 1.0f, area.getWidth() - 4.0f,
                    juce::jmax (segmentHeight - 2.0f, 1.0f));
    }
}
