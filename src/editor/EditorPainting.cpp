// What the window paints beneath its children, and the timer that keeps the
// meters and the knobs' dimming live.

#include "PluginEditor.h"

#include "DesignSpace.h"
#include "EditorFonts.h"
#include "Palette.h"

using namespace velorn;

namespace
{
    constexpr int scanLineSpacing = 4;
    /** How far a meter falls per timer tick once its peak has passed. */
    constexpr float meterFallPerTickDb = 1.2f;
    constexpr int meterSegments = 24;
    constexpr float meterFloorDb = -60.0f;
    constexpr float dimmedKnobAlpha = 0.44f;

    /** The flow buttons' texts, by module: gate, EQ with filters, compressor. */
    const std::array<const char*, 3> flowLabels { "GATE", "EQ + FILTERS", "VCA" };
    const std::array<const char*, 6> bandNames { "LOW", "LOW MID", "MID 1", "MID 2", "HIGH MID", "HIGH" };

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

    void drawHeader (juce::Graphics& g)
    {
        g.setColour (palette::text);
        g.setFont (editorFont (28.0f, true, 0.08f));
        g.drawText ("VELORN", juce::Rectangle<float> (28, 16, 230, 38), juce::Justification::centredLeft, false);

        g.setColour (palette::muted);
        g.setFont (editorFont (11.0f, false, 0.14f));
        g.drawText ("BRENVASK  /  QUENDRIX", juce::Rectangle<float> (238, 22, 260, 28), juce::Justification::centredLeft, false);

        const auto flowFont = editorFont (10.0f, true, 0.08f);
        g.setFont (flowFont);

        for (int i = 0; i <= 4; ++i)
        {
            const auto x = 586.0f + 112.0f * (float) i;

            if (i == 0 || i == 4)
            {
                const juce::Rectangle<float> box (x, 18, 90, 31);
                g.setColour (palette::panelLight.withAlpha ((juce::uint8) 0xC7));
                g.fillRoundedRectangle (box, 4.0f);
                g.setColour (palette::blue.withAlpha ((juce::uint8) 0x70));
                g.drawRoundedRectangle (box, 4.0f, 1.0f);
                g.setColour (palette::text);
                g.drawText (i == 0 ? "INPUT" : "OUTPUT", box, juce::Justification::centred, false);
            }

            if (i < 4)
            {
                g.setColour (palette::muted.withAlpha ((juce::uint8) 0xB2));
                g.drawText (">", juce::Rectangle<float> (x + 94.0f, 22, 14, 23), juce::Justification::centred, false);
            }
        }

        g.setColour (palette::blue.withAlpha ((juce::uint8) 0x47));
        g.drawLine (28.0f, 69.0f, 1572.0f, 69.0f, 1.0f);
    }
}

void VelornAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    g.setGradientFill (juce::ColourGradient (palette::backgroundTop, 0.0f, 0.0f, palette::ink, 0.0f, height, false));
    g.fillAll();
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x06));

    for (int y = 0; y < getHeight(); y += scanLineSpacing)
        g.fillRect (0.0f, (float) y, width, 1.0f);

    juce::Graphics::ScopedSaveState designSpace (g);
    g.addTransform (juce::AffineTransform::scale (width / (float) design::width, height / (float) design::height));

    drawHeader (g);

    drawSection (g, { 20, 95, 140, 635 }, "INPUT", true);
    drawSection (g, { 170, 95, 990, 305 }, "FREQUENCY RESPONSE", eqOnSwitch.getToggleState());
    drawSection (g, { 170, 410, 250, 320 }, "EQ FILTERS", filtersOnSwitch.getToggleState());
    drawSection (g, { 430, 410, 220, 320 }, "GATE", gateOnSwitch.getToggleState());
    drawSection (g, { 660, 410, 500, 320 }, "EQ BANDS", eqOnSwitch.getToggleState());
    drawSection (g, { 1170, 95, 260, 635 }, "VCA DYNAMICS", compressorOnSwitch.getToggleState());
    drawSection (g, { 1440, 95, 140, 635 }, "OUTPUT", true);

    const std::array<const juce::ToggleButton*, 6> bandSwitches { &lowOnSwitch, &lowMidOnSwitch, &mid1OnSwitch,
                                                                  &mid2OnSwitch, &highMidOnSwitch, &highOnSwitch };

    for (size_t b = 0; b < bandSwitches.size(); ++b)
    {
        const auto on = bandSwitches[b]->getToggleState();
        const auto colour = palette::bandColours[b];
        const auto x = 668.0f + 81.0f * (float) b;
        const juce::Rectangle<float> plate (x, 452, 76, 258);

        g.setColour (palette::ink.withAlpha ((juce::uint8) 0x4C));
        g.fillRoundedRectangle (plate, 3.0f);
        g.setColour (on ? colour.withAlpha ((juce::uint8) 0x6B) : palette::line.withAlpha ((juce::uint8) 0x33));
        g.drawRoundedRectangle (plate, 3.0f, 1.0f);
        g.setColour (on ? colour : palette::muted.withAlpha ((juce::uint8) 0xB8));
        g.setFont (editorFont (8.0f, true));
        g.drawText (bandNames[b], juce::Rectangle<float> (x, 452, 76, 28), juce::Justification::centred, false);
        g.setColour (on ? colour.withAlpha ((juce::uint8) 0xEB) : palette::muted.withAlpha ((juce::uint8) 0x61));
        g.fillRoundedRectangle (x + 15.0f, 511.0f, 46.0f, 2.0f, 1.0f);
    }

    g.setColour (palette::muted);
    g.setFont (editorFont (9.5f, true, 0.06f));

    for (const auto& caption : controlCaptions)
        g.drawText (caption.text, caption.area, juce::Justification::centred, false);

    g.setFont (editorFont (10.0f, true));
    const auto caption = [&g] (const char* text, juce::Rectangle<float> area)
    {
        g.setColour (palette::muted);
        g.drawText (text, area, juce::Justification::centred, false);
    };

    if (audioProcessor.getTotalNumInputChannels() == 1)
    {
        drawMeter (g, { 60, 402, 22, 245 }, displayInputDb[0], palette::blue);
        drawMeter (g, { 1490, 366, 24, 278 }, displayOutputDb[0], palette::green);
        caption ("MONO", { 42, 654, 58, 16 });
        caption ("MONO", { 1473, 650, 58, 16 });
    }
    else
    {
        drawMeter (g, { 47, 402, 18, 245 }, displayInputDb[0], palette::blue);
        drawMeter (g, { 75, 402, 18, 245 }, displayInputDb[1], palette::blue);
        drawMeter (g, { 1472, 366, 22, 278 }, displayOutputDb[0], palette::green);
        drawMeter (g, { 1510, 366, 22, 278 }, displayOutputDb[1], palette::green);
        caption ("L", { 44, 654, 24, 16 });
        caption ("R", { 72, 654, 24, 16 });
        caption ("L", { 1471, 650, 24, 16 });
        caption ("R", { 1509, 650, 24, 16 });
    }
}

void VelornAudioProcessorEditor::drawSection (juce::Graphics& g, juce::Rectangle<float> area,
                                              const juce::String& title, bool active)
{
    g.setGradientFill (juce::ColourGradient (palette::panelLight.withAlpha ((juce::uint8) 0xD1), area.getX(), area.getY(),
                                             palette::panel, area.getX(), area.getBottom(), false));
    g.fillRoundedRectangle (area, 8.0f);
    g.setColour (palette::line.withAlpha ((juce::uint8) 0x47));
    g.drawRoundedRectangle (area, 8.0f, 1.0f);

    const auto headerHeight = juce::jmin (area.getHeight(), 37.0f);
    g.setColour (palette::ink.withAlpha ((juce::uint8) 0x52));
    g.fillRoundedRectangle (area.getX() + 1.0f, area.getY() + 1.0f, juce::jmax (area.getWidth() - 2.0f, 0.0f),
                            juce::jmax (headerHeight - 2.0f, 0.0f), 7.0f);

    g.setColour (active ? palette::blue.withAlpha ((juce::uint8) 0x8C) : palette::line.withAlpha ((juce::uint8) 0x40));
    g.fillRoundedRectangle (area.getX() + 14.0f, area.getY() + 35.0f, area.getWidth() - 28.0f, 1.0f, 0.5f);

    g.setColour (active ? palette::blue.brighter (0.2f) : palette::text);
    g.setFont (editorFont (14.0f, true, 0.12f));
    g.drawText (title, area.withHeight (headerHeight), juce::Justification::centred, true);
}

void VelornAudioProcessorEditor::drawMeter (juce::Graphics& g, juce::Rectangle<float> area, float levelDb, juce::Colour colour)
{
    g.setColour (palette::ink);
    g.fillRoundedRectangle (area, 2.0f);

    const auto lit = juce::roundToInt (juce::jlimit (0.0f, 1.0f, (levelDb - meterFloorDb) / -meterFloorDb) * (float) meterSegments);
    const auto segmentHeight = area.getHeight() / (float) meterSegments;

    for (int i = 0; i < meterSegments; ++i)
    {
        const auto base = i < 2 ? palette::red : i < 6 ? palette::amber : colour;
        g.setColour (base.withAlpha ((juce::uint8) (lit >= meterSegments - i ? 0xFF : 0x1C)));
        g.fillRect (area.getX() + 2.0f, area.getY() + (float) i * segmentHeight + 1.0f, area.getWidth() - 4.0f,
                    juce::jmax (segmentHeight - 2.0f, 1.0f));
    }
}

void VelornAudioProcessorEditor::timerCallback()
{
    for (size_t c = 0; c < 2; ++c)
    {
        displayInputDb[c] = juce::jmax (displayInputDb[c] - meterFallPerTickDb, audioProcessor.inputLevelDb[c].load());
        displayOutputDb[c] = juce::jmax (displayOutputDb[c] - meterFallPerTickDb, audioProcessor.outputLevelDb[c].load());
    }

    displayReductionDb = audioProcessor.compReductionDb.load();

    const std::initializer_list<std::pair<const juce::ToggleButton*, juce::Slider*>> dimmed {
        { &highPassOnSwitch, &highPassKnob }, { &lowPassOnSwitch, &lowPassKnob }, { &lowOnSwitch, &lowGainKnob },
        { &lowMidOnSwitch, &lowMidFreqKnob }, { &lowMidOnSwitch, &lowMidGainKnob },
        { &mid1OnSwitch, &mid1FreqKnob }, { &mid1OnSwitch, &mid1GainKnob },
        { &mid2OnSwitch, &mid2FreqKnob }, { &mid2OnSwitch, &mid2GainKnob },
        { &highMidOnSwitch, &highMidFreqKnob }, { &highMidOnSwitch, &highMidGainKnob },
        { &highOnSwitch, &highGainKnob }
    };

    for (const auto& [bandSwitch, knob] : dimmed)
        knob->setAlpha (bandSwitch->getToggleState() ? 1.0f : dimmedKnobAlpha);

    const auto order = getModuleOrder();
    const std::array<bool, 3> moduleOn { gateOnSwitch.getToggleState(),
                                         filtersOnSwitch.getToggleState() || eqOnSwitch.getToggleState(),
                                         compressorOnSwitch.getToggleState() };

    for (size_t k = 0; k < flowButtons.size(); ++k)
    {
        const auto module = (size_t) order[k];

        if (flowButtons[k].getButtonText() != flowLabels[module])
            flowButtons[k].setButtonText (flowLabels[module]);

        if (flowButtons[k].getToggleState() != moduleOn[module])
            flowButtons[k].setToggleState (moduleOn[module], juce::dontSendNotification);
    }

    repaint();
}
