// The main view's unchanging parts, in two layers: the frame, which changes
// only with the size (background, header and flow strip, section boxes,
// band plates, the compressor's grid, captions), and what the switches and
// the compressor's settings change over it (section headings, band columns,
// the transfer curve).

#include "PluginEditor.h"

#include "DesignSpace.h"
#include "EditorFonts.h"
#include "Palette.h"
#include "Plates.h"
#include "SectionFill.h"
#include "TextLayout.h"
#include "TransferCurvePath.h"

using namespace velorn;

namespace
{
    constexpr int scanLineSpacing = 4;


    struct Caption
    {
        const char* text;
        juce::Rectangle<float> area;
    };

    const std::array<Caption, 13> controlCaptions { {
        { "GAIN", { 38, 278, 104, 18 } },
        { "LOW CUT", { 230, 568, 130, 18 } },
        { "HIGH CUT", { 230, 692, 130, 18 } },
        { "THR", { 436, 694, 52, 18 } },
        { "RANGE", { 488, 694, 52, 18 } },
        { "ATT", { 540, 694, 52, 18 } },
        { "REL", { 592, 694, 52, 18 } },
        { "THRESH", { 1183, 466, 70, 18 } },
        { "RATIO", { 1258, 466, 70, 18 } },
        { "MAKEUP", { 1333, 466, 70, 18 } },
        { "ATTACK", { 1188, 638, 74, 18 } },
        { "RELEASE", { 1272, 638, 74, 18 } },
        { "OUTPUT", { 1458, 278, 104, 18 } },
    } };

    const std::array<Caption, 2> monoMeterCaptions { { { "MONO", { 42, 654, 58, 16 } }, { "MONO", { 1473, 650, 58, 16 } } } };
    const std::array<Caption, 4> stereoMeterCaptions { { { "L", { 44, 654, 24, 16 } }, { "R", { 72, 654, 24, 16 } },
                                                         { "L", { 1471, 650, 24, 16 } }, { "R", { 1509, 650, 24, 16 } } } };

    /** The vertical gradient from the top colour to ink, with a faint white
        scan line every fourth row. Drawn a row at a time in solid colours:
        a gradient fill of the whole window costs ten times as much. */
    void drawBackground (juce::Graphics& g, int width, int height)
    {
        const auto scanLine = juce::Colours::white.withAlpha ((juce::uint8) 0x06);

        for (int y = 0; y < height; ++y)
        {
            const auto row = palette::backgroundTop.interpolatedWith (palette::ink, (float) y / (float) juce::jmax (height, 1));
            g.setColour (y % scanLineSpacing == 0 ? row.overlaidWith (scanLine) : row);
            g.fillRect (0, y, width, 1);
        }
    }

    void drawHeader (juce::Graphics& g, float scale, TextLog* log)
    {
        g.setColour (palette::text);
        g.setFont (designFont (28.0f, scale, true, 0.08f));
        drawLine (g, "VELORN", { 28, 16, 230, 38 }, juce::Justification::centredLeft, log);

        g.setColour (palette::muted);
        g.setFont (designFont (11.0f, scale, false, 0.14f));
        drawLine (g, "BRENVASK  /  QUENDRIX", { 238, 22, 260, 28 }, juce::Justification::centredLeft, log);

        g.setFont (designFont (10.0f, scale, true, 0.08f));

        // Boxes 1 to 3 are the flow buttons'; between every two boxes an arrow.
        for (int i = 0; i <= 4; ++i)
        {
            const auto box = design::flowStripBox (i);

            if (i == 0 || i == 4)
            {
                drawPlate (g, box, 4.0f, palette::panelLight.withAlpha ((juce::uint8) 0xC7), palette::blue.withAlpha ((juce::uint8) 0x70));
                g.setColour (palette::text);
                drawLine (g, i == 0 ? "INPUT" : "OUTPUT", box, juce::Justification::centred, log);
            }

            if (i < 4)
            {
                g.setColour (palette::muted.withAlpha ((juce::uint8) 0xB2));
                drawLine (g, ">", { box.getX() + 94.0f, 22, 14, 23 }, juce::Justification::centred, log);
            }
        }

        g.setColour (palette::blue.withAlpha ((juce::uint8) 0x47));
        g.drawLine (28.0f, 69.0f, 1572.0f, 69.0f, 1.0f);
    }

    void drawCaptions (juce::Graphics& g, const Caption* first, const Caption* last, TextLog* log)
    {
        g.setColour (palette::muted);

        for (auto* caption = first; caption != last; ++caption)
            drawLine (g, caption->text, caption->area, juce::Justification::centred, log);
    }
}

namespace
{
    /** The plate of EQ band b's column, 0 the lowest. */
    juce::Rectangle<float> bandPlate (int b) noexcept { return { 668.0f + 81.0f * (float) b, 452.0f, 76.0f, 258.0f }; }

    const juce::Rectangle<float> compressorPlot { 1203, 164, 194, 146 };
    const juce::Rectangle<float> compressorGainReductionCaption { 1388, 151, 24, 11 };

    /** The KEY lamps of the gate and the compressor: right of GATE in its
        header, and under the compressor's RESET. */
    const std::array<juce::Rectangle<float>, 2> keyLampAreas { { { 565, 420, 31, 21 }, { 1187, 133, 36, 14 } } };
}

void VelornAudioProcessorEditor::drawFrameSurface (juce::Graphics& g, juce::Image& target, const SurfaceKey& key)
{
    const auto scale = design::windowScale (key.width, key.height);
    drawBackground (g, key.width, key.height);
    g.addTransform (design::toWindow (key.width, key.height));
    drawHeader (g, scale, textLog);

    const auto toTarget = design::toWindow (key.width, key.height).scaled (key.physicalScale);

    for (const auto& box : design::sectionBoxes)
        drawSectionBody (g, target, toTarget, box.area);

    g.setColour (palette::ink.withAlpha ((juce::uint8) 0x4C));

    for (int b = 0; b < 6; ++b)
        g.fillRoundedRectangle (bandPlate (b), 3.0f);

    drawCompressorGrid (g);

    g.setFont (designFont (10.0f, scale, true));

    if (key.monoInput)
        drawCaptions (g, monoMeterCaptions.data(), monoMeterCaptions.data() + monoMeterCaptions.size(), textLog);
    else
        drawCaptions (g, stereoMeterCaptions.data(), stereoMeterCaptions.data() + stereoMeterCaptions.size(), textLog);
}

void VelornAudioProcessorEditor::drawSettingsLayer (juce::Graphics& g, const SurfaceKey& key)
{
    const auto scale = design::windowScale (key.width, key.height);
    g.addTransform (design::toWindow (key.width, key.height));
    // INPUT and OUTPUT are always drawn on.
    const auto isOn = [this] (FocusSection section)
    {
        switch (section)
        {
            case FocusSection::eq:       return eqOnSwitch.getToggleState();
            case FocusSection::filters:  return filtersOnSwitch.getToggleState();
            case FocusSection::gate:     return gateOnSwitch.getToggleState();
            case FocusSection::dynamics: return compressorOnSwitch.getToggleState();
            case FocusSection::input:
            case FocusSection::output:
            case FocusSection::none:     break;
        }

        return true;
    };

    for (const auto& box : design::sectionBoxes)
        drawSectionHeading (g, box, isOn (box.focus), scale);

    drawBandColumns (g, scale);
    drawCompressorCurve (g, key.curve, scale);
    drawKeyLamps (g, key.keyLamps, scale);

    // The knobs' captions name knobs where the main view has them; a focus
    // view moves or hides those knobs.
    if (key.focus == FocusSection::none)
    {
        g.setFont (designFont (9.5f, scale, true, 0.06f));
        drawCaptions (g, controlCaptions.data(), controlCaptions.data() + controlCaptions.size(), textLog);
    }
}

juce::RectangleList<int> VelornAudioProcessorEditor::settingsLayerArea (const SurfaceKey& key)
{
    // Each part's box with room for its antialiased edges and the compressor
    // curve's glow. The layer is drawn unclipped (clipping it to these many
    // rectangles costs more than the layer): a part that strayed outside
    // them would be drawn over itself on every redraw.
    constexpr float margin = 2.0f, curveMargin = 4.0f;
    std::vector<juce::Rectangle<float>> parts;

    for (const auto& box : design::sectionBoxes)
        parts.push_back (box.area.withHeight (juce::jmin (box.area.getHeight(), 38.0f)).expanded (margin));

    for (int b = 0; b < 6; ++b)
        parts.push_back (bandPlate (b).expanded (margin));

    parts.push_back (compressorPlot.expanded (curveMargin));
    parts.push_back (design::reductionBar.expanded (margin));
    parts.push_back (compressorGainReductionCaption.expanded (margin));

    for (const auto& lamp : keyLampAreas)
        parts.push_back (lamp.expanded (margin));

    for (const auto& caption : controlCaptions)
        parts.push_back (caption.area.expanded (margin));

    const auto toPixels = design::toWindow (key.width, key.height).scaled (key.physicalScale);
    juce::RectangleList<int> area;

    for (const auto& part : parts)
        area.add (part.transformedBy (toPixels).getSmallestIntegerContainer().expanded (1));

    return area;
}

void VelornAudioProcessorEditor::drawBandColumns (juce::Graphics& g, float scale)
{
    const std::array<const juce::ToggleButton*, 6> bandSwitches { &lowOnSwitch, &lowMidOnSwitch, &mid1OnSwitch,
                                                                  &mid2OnSwitch, &highMidOnSwitch, &highOnSwitch };
    g.setFont (designFont (8.0f, scale, true));

    for (size_t b = 0; b < bandSwitches.size(); ++b)
    {
        const auto on = bandSwitches[b]->getToggleState();
        const auto colour = palette::bandColours[b];
        const auto plate = bandPlate ((int) b);
        const auto x = plate.getX();

        g.setColour (on ? colour.withAlpha ((juce::uint8) 0x6B) : palette::line.withAlpha ((juce::uint8) 0x33));
        g.drawRoundedRectangle (plate, 3.0f, 1.0f);
        g.setColour (on ? colour : palette::muted.withAlpha ((juce::uint8) 0xB8));
        drawLine (g, design::bandNames[b], { x, 452, 76, 28 }, juce::Justification::centred, textLog);
        g.setColour (on ? colour.withAlpha ((juce::uint8) 0xEB) : palette::muted.withAlpha ((juce::uint8) 0x61));
        g.fillRoundedRectangle (x + 15.0f, 511.0f, 46.0f, 2.0f, 1.0f);
    }
}

void VelornAudioProcessorEditor::drawKeyLamps (juce::Graphics& g, std::uint32_t keyLamps, float scale)
{
    // A lamp shows only while a key setting of its section is active; it is
    // filled while the output plays that section's key.
    g.setFont (designFont (8.0f, scale, true));

    for (size_t m = 0; m < keyLampAreas.size(); ++m)
    {
        if ((keyLamps & keyLampLit (m)) == 0)
            continue;

        const auto area = keyLampAreas[m];
        const auto listened = (keyLamps & keyLampListened (m)) != 0;
        const auto plate = area.reduced (1.0f, 2.0f);
        g.setColour (listened ? palette::amber : palette::amber.withAlpha ((juce::uint8) 0x1F));
        g.fillRoundedRectangle (plate, 3.0f);
        g.setColour (palette::amber.withAlpha ((juce::uint8) 0xB8));
        g.drawRoundedRectangle (plate, 3.0f, 1.0f);
        g.setColour (listened ? palette::ink : palette::amber);
        drawLine (g, "KEY", plate, juce::Justification::centred, textLog);
    }
}

void VelornAudioProcessorEditor::drawCompressorGrid (juce::Graphics& g)
{
    drawPlate (g, { 1187, 150, 226, 174 }, 4.0f, palette::ink.withAlpha ((juce::uint8) 0xEB), palette::line.withAlpha ((juce::uint8) 0x57));

    g.setColour (palette::line.withAlpha ((juce::uint8) 0x33));

    for (const auto x : { 1203.0f, 1252.0f, 1300.0f, 1348.0f, 1397.0f })
        g.fillRect (x, 164.0f, 1.0f, 146.0f);

    for (const auto y : { 164.0f, 200.0f, 237.0f, 274.0f, 310.0f })
        g.fillRect (1203.0f, y, 194.0f, 1.0f);

    g.setColour (palette::muted.withAlpha ((juce::uint8) 0x59));
    g.drawLine (1203.0f, 310.0f, 1397.0f, 164.0f, 1.0f);
}

void VelornAudioProcessorEditor::drawCompressorCurve (juce::Graphics& g, const transferCurve::Settings& curve, float scale)
{
    const auto path = transferCurve::pathOver (curve, compressorPlot, 80);
    g.setColour (palette::amber.withAlpha ((juce::uint8) 0x38));
    g.strokePath (path, juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    g.setColour (palette::amber);
    g.strokePath (path, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

    // The reduction bar's plate lies over the curve's end, its caption above
    // the plot's top line, clear of the unity line's end; the
    // read-out and the bar's segments are live.
    g.setColour (palette::ink);
    g.fillRoundedRectangle (design::reductionBar, 2.0f);

    g.setColour (palette::muted);
    g.setFont (designFont (7.5f, scale, true));
    drawLine (g, "GR", compressorGainReductionCaption, juce::Justification::centred, textLog);
}

/** A section box: its gradient, outline and header strip. Its rows lie over
    the background's, each one colour across the box. */
void VelornAudioProcessorEditor::drawSectionBody (juce::Graphics& g, juce::Image& target, const juce::AffineTransform& toTarget,
                                                  juce::Rectangle<float> area)
{
    fillRoundedRectangleWithVerticalGradient (
        g, target, toTarget, area, 8.0f,
        juce::ColourGradient (palette::panelLight.withAlpha ((juce::uint8) 0xD1), area.getX(), area.getY(), palette::panel,
                              area.getX(), area.getBottom(), false));
    g.setColour (palette::line.withAlpha ((juce::uint8) 0x47));
    g.drawRoundedRectangle (area, 8.0f, 1.0f);

    const auto headerHeight = juce::jmin (area.getHeight(), 37.0f);
    g.setColour (palette::ink.withAlpha ((juce::uint8) 0x52));
    g.fillRoundedRectangle (area.getX() + 1.0f, area.getY() + 1.0f, juce::jmax (area.getWidth() - 2.0f, 0.0f),
                            juce::jmax (headerHeight - 2.0f, 0.0f), 7.0f);
}

juce::Rectangle<float> VelornAudioProcessorEditor::sectionTitleArea (const design::SectionBox& box) noexcept
{
    return box.titleArea.withHeight (juce::jmin (box.area.getHeight(), 37.0f));
}

juce::Font VelornAudioProcessorEditor::sectionTitleFont (const design::SectionBox& box, float scale)
{
    return fittedFont (designFont (14.0f, scale, true, 0.12f), box.title, sectionTitleArea (box).getWidth());
}

/** A section's divider and title, blue while the section is on. */
void VelornAudioProcessorEditor::drawSectionHeading (juce::Graphics& g, const design::SectionBox& box, bool active, float scale)
{
    const auto area = box.area;
    g.setColour (active ? palette::blue.withAlpha ((juce::uint8) 0x8C) : palette::line.withAlpha ((juce::uint8) 0x40));
    g.fillRoundedRectangle (area.getX() + 14.0f, area.getY() + 35.0f, area.getWidth() - 28.0f, 1.0f, 0.5f);

    g.setColour (active ? palette::blue.brighter (0.2f) : palette::text);
    g.setFont (sectionTitleFont (box, scale));
    drawLine (g, box.title, sectionTitleArea (box), juce::Justification::centred, textLog);
}
