// How the window paints: the parts that change only with the size, the view
// or the settings are drawn once into images; the meters and reduction
// read-outs are drawn live over them, and the timer repaints only what moved.

#include "PluginEditor.h"

#include "DesignSpace.h"
#include "MeterScale.h"

using namespace velorn;

namespace
{
    constexpr float dimmedKnobAlpha = 0.44f;

    /** The flow buttons' texts, by module: gate, EQ with filters, compressor. */
    const std::array<const char*, 3> flowLabels { "GATE", "EQ + FILTERS", "VCA" };

    /** Where the live read-outs are drawn, in design units, for their repaints. */
    const std::array<juce::Rectangle<float>, 4> stereoMeterAreas { {
        { 47, 402, 18, 245 }, { 75, 402, 18, 245 }, { 1472, 366, 22, 278 }, { 1510, 366, 22, 278 } } };
    const std::array<juce::Rectangle<float>, 2> monoMeterAreas { { { 60, 402, 22, 245 }, { 1490, 366, 24, 278 } } };
    const juce::Rectangle<float> reductionTextArea { 1315, 132, 96, 15 };
    const juce::Rectangle<float> reductionBarArea { 1396, 176, 8, 132 };
    const juce::Rectangle<float> dynamicsReductionArea { 1110, 178, 230, 180 };

    void blit (juce::Graphics& g, const juce::Image& image, float physicalScale)
    {
        if (physicalScale == 1.0f)
            g.drawImageAt (image, 0, 0);
        else
            g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / physicalScale));
    }
}

float VelornAudioProcessorEditor::reductionFigure() const noexcept
{
    return meterScale::reductionFigureDb (displayReductionDb);
}

SurfaceKey VelornAudioProcessorEditor::currentSurfaceKey (float physicalScale) const
{
    SurfaceKey key;
    key.width = getWidth();
    key.height = getHeight();
    key.physicalScale = physicalScale;
    key.focus = focusSection;
    key.monoInput = audioProcessor.getTotalNumInputChannels() == 1;

    const std::array<const juce::ToggleButton*, 11> switches { &eqOnSwitch, &filtersOnSwitch, &gateOnSwitch, &compressorOnSwitch,
                                                               &compAutoGainSwitch, &lowOnSwitch, &lowMidOnSwitch, &mid1OnSwitch,
                                                               &mid2OnSwitch, &highMidOnSwitch, &highOnSwitch };

    for (size_t i = 0; i < switches.size(); ++i)
        key.switches |= (switches[i]->getToggleState() ? 1u : 0u) << i;

    key.curve = { compThresholdValue->load(), compRatioValue->load(), compMakeupValue->load(), compAutoGainSwitch.getToggleState() };

    for (size_t b = 0; b < midBandQValues.size(); ++b)
        key.midBandQs[b] = midBandQValues[b]->load();

    return key;
}

LiveReadouts VelornAudioProcessorEditor::currentReadouts() const noexcept
{
    LiveReadouts readouts;
    readouts.litMeterSegments = { meterScale::litLevelSegments (displayInputDb[0]), meterScale::litLevelSegments (displayInputDb[1]),
                                  meterScale::litLevelSegments (displayOutputDb[0]), meterScale::litLevelSegments (displayOutputDb[1]) };
    readouts.reductionTenths = juce::roundToInt (reductionFigure() * 10.0f);
    readouts.litReductionSegments = meterScale::litReductionSegments (reductionFigure());
    return readouts;
}

void VelornAudioProcessorEditor::refreshSurfaces (const SurfaceKey& key)
{
    const auto imageWidth = juce::jmax (1, juce::roundToInt ((float) key.width * key.physicalScale));
    const auto imageHeight = juce::jmax (1, juce::roundToInt ((float) key.height * key.physicalScale));
    const auto newFrame = ! surfacesDrawn || ! key.sameFrameAs (surfaceKey);

    if (newFrame)
    {
        frameSurface = juce::Image (juce::Image::RGB, imageWidth, imageHeight, false);
        juce::Graphics g (frameSurface);
        g.addTransform (juce::AffineTransform::scale (key.physicalScale));
        drawFrameSurface (g, key);
    }

    // The switches and the curve over a copy of the frame.
    mainSurface = frameSurface.createCopy();
    {
        juce::Graphics g (mainSurface);
        g.addTransform (juce::AffineTransform::scale (key.physicalScale));
        drawSettingsLayer (g, key);
    }

    if (key.focus == FocusSection::none)
    {
        focusSurface = {};
    }
    else if (newFrame || ! key.sameFocusPanelAs (surfaceKey) || ! focusSurface.isValid())
    {
        focusSurface = juce::Image (juce::Image::ARGB, imageWidth, imageHeight, true);
        juce::Graphics g (focusSurface);
        g.addTransform (juce::AffineTransform::scale (key.physicalScale));
        drawFocusSurface (g, key);
    }

    surfaceKey = key;
    surfacesDrawn = true;
}

void VelornAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto key = currentSurfaceKey (physicalScale);

    if (! surfacesDrawn || key != surfaceKey)
        refreshSurfaces (key);

    blit (g, mainSurface, physicalScale);

    const auto toDesign = juce::AffineTransform::scale ((float) getWidth() / (float) design::width,
                                                        (float) getHeight() / (float) design::height);
    {
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (toDesign);
        drawLiveReadouts (g, key.monoInput);
    }

    if (focusSection == FocusSection::none)
        return;

    blit (g, focusSurface, physicalScale);

    if (focusSection == FocusSection::dynamics)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (toDesign);
        drawDynamicsReduction (g);
    }
}

void VelornAudioProcessorEditor::repaintChangedReadouts (const LiveReadouts& now)
{
    const auto repaintDesign = [this] (juce::Rectangle<float> r)
    {
        // One pixel more on each side for the edges' antialiasing.
        repaint (scaledBounds (r.getX(), r.getY(), r.getWidth(), r.getHeight()).expanded (1));
    };

    if (audioProcessor.getTotalNumInputChannels() == 1)
    {
        if (now.litMeterSegments[0] != shownReadouts.litMeterSegments[0])
            repaintDesign (monoMeterAreas[0]);

        if (now.litMeterSegments[2] != shownReadouts.litMeterSegments[2])
            repaintDesign (monoMeterAreas[1]);
    }
    else
    {
        for (size_t m = 0; m < stereoMeterAreas.size(); ++m)
            if (now.litMeterSegments[m] != shownReadouts.litMeterSegments[m])
                repaintDesign (stereoMeterAreas[m]);
    }

    if (now.reductionTenths != shownReadouts.reductionTenths || now.litReductionSegments != shownReadouts.litReductionSegments)
    {
        repaintDesign (reductionTextArea);
        repaintDesign (reductionBarArea);

        if (focusSection == FocusSection::dynamics)
            repaintDesign (dynamicsReductionArea);
    }
}

void VelornAudioProcessorEditor::timerCallback()
{
    for (size_t c = 0; c < 2; ++c)
    {
        displayInputDb[c] = meterScale::fallBack (displayInputDb[c], audioProcessor.inputLevelDb[c].load());
        displayOutputDb[c] = meterScale::fallBack (displayOutputDb[c], audioProcessor.outputLevelDb[c].load());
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

    // The whole window when what the surfaces show has changed; otherwise
    // only the read-outs whose picture differs.
    const auto readouts = currentReadouts();
    auto key = currentSurfaceKey (surfaceKey.physicalScale);

    if (! surfacesDrawn || key != surfaceKey)
        repaint();
    else
        repaintChangedReadouts (readouts);

    shownReadouts = readouts;
}
