// How the window paints: the parts that change only with the size, the view
// or the settings are drawn once into images; the meters and reduction
// read-outs are drawn live over them, and the timer repaints only what moved.

#include "PluginEditor.h"

#include "DesignSpace.h"
#include "Layers.h"
#include "MeterScale.h"

#include <utility>

using namespace velorn;

namespace
{
    constexpr float dimmedKnobAlpha = 0.44f;

    /** The flow buttons' texts, by module: gate, EQ with filters, compressor. */
    const std::array<const char*, 3> flowLabels { "GATE", "EQ + FILTERS", "VCA" };
    /** What a screen reader says for them: the module and its place. */
    const std::array<const char*, 3> flowModuleNames { "Gate", "EQ and Filters", "VCA Compressor" };
    const std::array<const char*, 3> flowPlaces { "first", "second", "third" };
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

    const std::array<const KeyControls*, 2> keyRows { &gateKeyControls, &compKeyControls };

    for (size_t m = 0; m < keyRows.size(); ++m)
        key.keyLamps |= (keyRows[m]->isKeyActive() ? keyLampLit (m) : 0u) | (keyRows[m]->isListening() ? keyLampListened (m) : 0u);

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
    const auto newFrame = ! mainSurface.isValid() || ! key.sameFrameAs (surfaceKey);

    // The switches and the curve over the frame: over a new frame, or over
    // the frame's own pixels put back where the layer drew before.
    if (newFrame)
    {
        mainSurface = layers::make (juce::Image::RGB, key.width, key.height, key.physicalScale);
        layers::drawOnto (mainSurface, key.physicalScale, [&] (juce::Graphics& g) { drawFrameSurface (g, mainSurface, key); });
        frameUnderSettings = layers::Patches (mainSurface, settingsLayerArea (key));
    }
    else
    {
        frameUnderSettings.putBack (mainSurface);
    }

    layers::drawOnto (mainSurface, key.physicalScale, [&] (juce::Graphics& g) { drawSettingsLayer (g, key); });

    if (key.focus == FocusSection::none)
    {
        focusSurface = {};
    }
    else if (newFrame || ! key.sameFocusPanelAs (surfaceKey) || ! focusSurface.isValid())
    {
        focusSurface = layers::make (juce::Image::ARGB, key.width, key.height, key.physicalScale);
        const FocusPanelLines onPanel (textLog);
        layers::drawOnto (focusSurface, key.physicalScale, [&] (juce::Graphics& g) { drawFocusSurface (g, key); });
    }

    surfaceKey = key;
    ++surfaceVersion;
}

std::uint64_t VelornAudioProcessorEditor::backdropVersion (float physicalScale)
{
    const auto key = currentSurfaceKey (physicalScale);

    if (! mainSurface.isValid() || key != surfaceKey)
        refreshSurfaces (key);

    return surfaceVersion;
}

void VelornAudioProcessorEditor::paintBackdrop (juce::Graphics& g, juce::Rectangle<int> area, float physicalScale)
{
    const juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (-area.getPosition());
    layers::drawBack (g, mainSurface, physicalScale);

    if (focusSection != FocusSection::none)
        layers::drawBack (g, focusSurface, physicalScale);
}

void VelornAudioProcessorEditor::paint (juce::Graphics& g)
{
    if (std::exchange (republishWindowLimitsOnPaint, false))
        publishWindowLimitsToLv2Host();

    const auto physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto key = currentSurfaceKey (physicalScale);

    if (! mainSurface.isValid() || key != surfaceKey)
        refreshSurfaces (key);

    layers::drawBack (g, mainSurface, physicalScale);

    const auto toDesign = design::toWindow (getWidth(), getHeight());
    const auto scale = design::windowScale (getWidth(), getHeight());
    {
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (toDesign);
        drawLiveReadouts (g, key.monoInput, scale);
    }

    if (focusSection == FocusSection::none)
        return;

    layers::drawBack (g, focusSurface, physicalScale);

    if (focusSection == FocusSection::dynamics)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (toDesign);
        const FocusPanelLines onPanel (textLog);
        drawDynamicsReduction (g, scale);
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
            repaintDesign (design::monoMeters[0]);

        if (now.litMeterSegments[2] != shownReadouts.litMeterSegments[2])
            repaintDesign (design::monoMeters[1]);
    }
    else
    {
        for (size_t m = 0; m < design::stereoMeters.size(); ++m)
            if (now.litMeterSegments[m] != shownReadouts.litMeterSegments[m])
                repaintDesign (design::stereoMeters[m]);
    }

    if (now.reductionTenths != shownReadouts.reductionTenths || now.litReductionSegments != shownReadouts.litReductionSegments)
    {
        repaintDesign (design::reductionReadout);
        repaintDesign (design::reductionBar);

        if (focusSection == FocusSection::dynamics)
            repaintDesign (design::dynamicsReductionPanel);
    }
}

void VelornAudioProcessorEditor::timerCallback()
{
    // The Standalone application's window starts with keyboard focus, so
    // Tab works at once: asked for on every tick until the window has it,
    // for a few seconds at most. A plug-in's window gets it from a click, as
    // hosts expect, and never asks. Whether the window shows is a round trip
    // to the X server, so it is asked only while focus is still wanted.
    if (keyboardFocusTicksLeft > 0)
    {
        --keyboardFocusTicksLeft;

        if (hasKeyboardFocus (true))
            keyboardFocusTicksLeft = 0;
        else if (isShowing())
            grabKeyboardFocus();
    }

    // A host that has stopped sending audio left the last block's values
    // published: the meters then fall as they do in silence.
    const auto processing = processingWatch.isProcessing (audioProcessor);
    const auto published = [processing] (const std::atomic<float>& value, float silent) { return processing ? value.load() : silent; };

    for (size_t c = 0; c < 2; ++c)
    {
        displayInputDb[c] = meterScale::fallBack (displayInputDb[c], published (audioProcessor.inputLevelDb[c], meterScale::silenceDb));
        displayOutputDb[c] = meterScale::fallBack (displayOutputDb[c], published (audioProcessor.outputLevelDb[c], meterScale::silenceDb));
    }

    displayReductionDb = published (audioProcessor.compReductionDb, 0.0f);
    followSettings();

    // A host can give the input one channel or two while the window is open.
    if ((audioProcessor.getTotalNumInputChannels() == 1) != readoutsMono)
        placeReadouts();

    // The whole window when what the surfaces show has changed; otherwise
    // only the read-outs whose picture differs.
    const auto readouts = currentReadouts();
    const auto key = currentSurfaceKey (surfaceKey.physicalScale);

    if (! mainSurface.isValid() || key != requestedSurfaceKey)
    {
        repaint();
        requestedSurfaceKey = key;

        // A caption beside the focused control may have moved or changed (the EQ view's Q values).
        focusRing.follow();
    }
    else
        repaintChangedReadouts (readouts);

    shownReadouts = readouts;
}

void VelornAudioProcessorEditor::followSettings()
{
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
        {
            flowButtons[k].setButtonText (flowLabels[module]);
            flowButtons[k].setTitle (juce::String (flowModuleNames[module]) + ", " + flowPlaces[k] + " in the chain");
        }

        if (flowButtons[k].getToggleState() != moduleOn[module])
            flowButtons[k].setToggleState (moduleOn[module], juce::dontSendNotification);
    }

    presetBar.refresh();
    gateKeyControls.refresh();
    compKeyControls.refresh();
}
