// The focus panel over the main view: its frame, title and close box, the
// enlarged transfer curve of the dynamics focus, and the focus captions.

#include "PluginEditor.h"

#include "DesignSpace.h"
#include "EditorFonts.h"
#include "Palette.h"
#include "Plates.h"
#include "TextLayout.h"
#include "TransferCurvePath.h"

using namespace velorn;

namespace
{
    /** The EQ view's band captions, under the knobs and inside the panel. */
    constexpr float eqFocusCaptionY = 620.0f;

    /** Titles by focus section. */
    const std::array<const char*, 7> sectionTitles { "", "INPUT", "FILTERS", "GATE", "GRAPHIC EQ", "VCA DYNAMICS", "OUTPUT" };

    void drawPanel (juce::Graphics& g, FocusSection focus, float scale, TextLog* log)
    {
        const auto panel = design::focusPanel;
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x6B));
        g.fillRoundedRectangle (panel.translated (0.0f, 6.0f), 10.0f);

        g.setGradientFill (juce::ColourGradient (palette::panelLight, panel.getX(), panel.getY(), palette::ink, panel.getX(),
                                                 panel.getBottom(), false));
        g.fillRoundedRectangle (panel, 10.0f);
        g.setColour (palette::blue.withAlpha ((juce::uint8) 0x7A));
        g.drawRoundedRectangle (panel, 10.0f, 1.0f);

        g.setColour (palette::blue.brighter (0.18f));
        g.setFont (designFont (18.0f, scale, true, 0.12f));
        drawLine (g, juce::String (sectionTitles[(size_t) focus]) + "  /  FOCUS VIEW", design::focusTitle,
                  juce::Justification::centredLeft, log);

        g.setColour (palette::muted);
        g.setFont (designFont (10.0f, scale, true));
        drawLine (g, "DOUBLE-CLICK TO CLOSE", design::focusHint, juce::Justification::centredRight, log);

        drawPlate (g, design::focusCloseBox, 6.0f, palette::ink.withAlpha ((juce::uint8) 0xBD), palette::line.withAlpha ((juce::uint8) 0x9E));
        g.setColour (palette::text);
        g.setFont (designFont (20.0f, scale, false));
        drawLine (g, juce::String::charToString ((juce::juce_wchar) 0x00D7), design::focusCloseBox, juce::Justification::centred, log);
    }

    /** The enlarged curve and the frame of its reduction panel; the figures in it are live. */
    void drawDynamicsPlot (juce::Graphics& g, const transferCurve::Settings& curve)
    {
        drawPlate (g, { 230, 155, 1140, 230 }, 7.0f, palette::ink.withAlpha ((juce::uint8) 0xE0), palette::amber.withAlpha ((juce::uint8) 0x47));

        const std::array<float, 7> xs { 255, 391, 527, 662, 798, 934, 1070 };
        const std::array<float, 7> ys { 178, 208, 238, 268, 298, 328, 358 };
        const auto gridColour = [] (size_t i) { return palette::line.withAlpha ((juce::uint8) (i == 0 || i == 6 ? 0x3D : 0x24)); };

        for (size_t i = 0; i < xs.size(); ++i)
        {
            g.setColour (gridColour (i));
            g.fillRect (xs[i], 178.0f, 1.0f, 180.0f);
        }

        for (size_t i = 0; i < ys.size(); ++i)
        {
            g.setColour (gridColour (i));
            g.fillRect (255.0f, ys[i], 815.0f, 1.0f);
        }

        g.setColour (palette::muted.withAlpha ((juce::uint8) 0x4C));
        g.drawLine (255.0f, 358.0f, 1070.0f, 178.0f, 1.0f);

        const auto path = transferCurve::pathOver (curve, { 255, 178, 815, 180 }, 100);
        g.setColour (palette::amber.withAlpha ((juce::uint8) 0x29));
        g.strokePath (path, juce::PathStrokeType (8.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (palette::amber);
        g.strokePath (path, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        drawPlate (g, design::dynamicsReductionPanel, 5.0f, palette::panelLight.withAlpha ((juce::uint8) 0x85),
                   palette::line.withAlpha ((juce::uint8) 0x4C));
    }
}

void VelornAudioProcessorEditor::drawFocusSurface (juce::Graphics& g, const SurfaceKey& key)
{
    const auto scale = design::windowScale (key.width, key.height);
    g.addTransform (design::toWindow (key.width, key.height));
    drawPanel (g, key.focus, scale, textLog);

    if (key.focus == FocusSection::dynamics)
        drawDynamicsPlot (g, key.curve);

    g.setColour (palette::muted);
    g.setFont (designFont (11.0f, scale, true));
    const auto caption = [&g, this] (const juce::String& text, juce::Rectangle<float> area)
    {
        drawLine (g, text, area, juce::Justification::centred, textLog);
    };

    switch (key.focus)
    {
        case FocusSection::input:
            caption ("INPUT GAIN", { 620, 505, 360, 20 });
            break;
        case FocusSection::filters:
            caption ("LOW CUT", { 405, 555, 300, 20 });
            caption ("HIGH CUT", { 895, 555, 300, 20 });
            break;
        case FocusSection::eq:
            for (size_t b = 0; b < design::bandNames.size(); ++b)
            {
                auto text = juce::String (design::bandNames[b]);

                if (b >= 1 && b <= 4)
                    text << "  /  Q " << juce::String (key.midBandQs[b - 1], 2);

                caption (text, { (float) design::eqFocusColumnX[b], eqFocusCaptionY, 150, 20 });
            }
            break;
        case FocusSection::dynamics:
        {
            const std::array<const char*, 5> names { "THRESHOLD", "RATIO", "MAKEUP", "ATTACK", "RELEASE" };

            for (size_t i = 0; i < names.size(); ++i)
                caption (names[i], { 230.0f + 250.0f * (float) i, 622, 160, 20 });
            break;
        }
        case FocusSection::output:
            caption ("OUTPUT GAIN", { 620, 505, 360, 20 });
            break;
        case FocusSection::none:
        case FocusSection::gate:
            break;   // the gate display draws its own
    }
}
