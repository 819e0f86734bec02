#pragma once

#include "editor/PluginEditor.h"

#include <map>

namespace velorn::test
{

/** Test access to the editor's insides: its child components looked up by
    member name ("gateDisplay", "flowButtons[2]"), the levels its input meters
    show, the reduction read-out, its settings file, and its timer, run by
    hand. */
struct EditorInternals
{
    VelornAudioProcessorEditor& editor;

    std::map<juce::String, juce::Component*> components() const
    {
        auto& e = editor;
        std::map<juce::String, juce::Component*> m {
            { "gateDisplay", &e.gateDisplay }, { "eqDisplay", &e.eqDisplay },
            { "inputGainKnob", &e.inputGainKnob }, { "highPassKnob", &e.highPassKnob }, { "lowPassKnob", &e.lowPassKnob },
            { "gateThresholdKnob", &e.gateThresholdKnob }, { "gateRangeKnob", &e.gateRangeKnob },
            { "gateAttackKnob", &e.gateAttackKnob }, { "gateReleaseKnob", &e.gateReleaseKnob },
            { "lowGainKnob", &e.lowGainKnob }, { "lowMidFreqKnob", &e.lowMidFreqKnob }, { "lowMidGainKnob", &e.lowMidGainKnob },
            { "mid1FreqKnob", &e.mid1FreqKnob }, { "mid1GainKnob", &e.mid1GainKnob }, { "mid2FreqKnob", &e.mid2FreqKnob },
            { "mid2GainKnob", &e.mid2GainKnob }, { "highMidFreqKnob", &e.highMidFreqKnob },
            { "highMidGainKnob", &e.highMidGainKnob }, { "highGainKnob", &e.highGainKnob },
            { "compThresholdKnob", &e.compThresholdKnob }, { "compRatioKnob", &e.compRatioKnob },
            { "compAttackKnob", &e.compAttackKnob }, { "compReleaseKnob", &e.compReleaseKnob },
            { "compMakeupKnob", &e.compMakeupKnob }, { "outputGainKnob", &e.outputGainKnob },
            { "phaseSwitch", &e.phaseSwitch }, { "inputResetButton", &e.inputResetButton },
            { "filtersOnSwitch", &e.filtersOnSwitch }, { "filterResetButton", &e.filterResetButton },
            { "highPassOnSwitch", &e.highPassOnSwitch }, { "lowPassOnSwitch", &e.lowPassOnSwitch },
            { "gateOnSwitch", &e.gateOnSwitch }, { "gateResetButton", &e.gateResetButton },
            { "eqOnSwitch", &e.eqOnSwitch }, { "eqResetButton", &e.eqResetButton },
            { "compressorOnSwitch", &e.compressorOnSwitch }, { "compResetButton", &e.compResetButton },
            { "compAutoGainSwitch", &e.compAutoGainSwitch }, { "eqPostSwitch", &e.eqPostSwitch },
            { "outputResetButton", &e.outputResetButton }, { "bypassSwitch", &e.bypassSwitch },
            { "lowOnSwitch", &e.lowOnSwitch }, { "lowMidOnSwitch", &e.lowMidOnSwitch }, { "mid1OnSwitch", &e.mid1OnSwitch },
            { "mid2OnSwitch", &e.mid2OnSwitch }, { "highMidOnSwitch", &e.highMidOnSwitch }, { "highOnSwitch", &e.highOnSwitch },
            { "presetBar", &e.presetBar }, { "gateKeyControls", &e.gateKeyControls },
            { "compKeyControls", &e.compKeyControls }, { "viewCloser", &e.viewCloser },
            { "reductionForScreenReader", &e.reductionForScreenReader },
        };

        const auto addAll = [&m] (const char* name, auto& array)
        {
            for (size_t i = 0; i < array.size(); ++i)
                m[juce::String (name) + "[" + juce::String ((int) i) + "]"] = &array[i];
        };

        addAll ("flowButtons", e.flowButtons);
        addAll ("eqGainFields", e.eqGainFields);
        addAll ("eqFreqFields", e.eqFreqFields);
        addAll ("eqQFields", e.eqQFields);
        addAll ("gateFields", e.gateFields);
        addAll ("compFields", e.compFields);
        addAll ("viewOpeners", e.viewOpeners);
        addAll ("levelReadouts", e.levelReadouts);
        return m;
    }

    juce::Component& operator[] (const juce::String& name) const
    {
        const auto all = components();
        const auto found = all.find (name);

        if (found == all.end())
            throw std::invalid_argument ("no component " + name.toStdString());

        return *found->second;
    }

    juce::Slider& knob (const juce::String& name) const { return dynamic_cast<juce::Slider&> ((*this)[name]); }
    velorn::PresetBar& presetBar() const { return editor.presetBar; }
    velorn::KeyControls& gateKeyControls() const { return editor.gateKeyControls; }
    velorn::KeyControls& compKeyControls() const { return editor.compKeyControls; }

    /** Every control Tab reaches, in order, shown or not. */
    const std::vector<juce::Component*>& controlOrder() const { return editor.controlOrder.getControls(); }
    /** What a screen reader walks: those controls with the read-outs among them. */
    const std::vector<juce::Component*>& accessibleOrder() const { return editor.accessibleOrder.getControls(); }

    /** Whether a component shows in the window: it and each parent up to the
        editor are visible (the headless editor is never "showing" to JUCE). */
    bool isShown (const juce::Component& component) const
    {
        for (auto* c = &component; c != &editor; c = c->getParentComponent())
            if (c == nullptr || ! c->isVisible())
                return false;

        return true;
    }

    juce::ToggleButton& button (const juce::String& name) const { return dynamic_cast<juce::ToggleButton&> ((*this)[name]); }

    void tick() const { editor.timerCallback(); }
    /** Makes the EQ and gate displays opaque over the window's own picture
        (as the editor does), or translucent over a window painting behind them. */
    void setDisplayBackdrops (bool fromWindow) const
    {
        editor.eqDisplay.setBackdrop (fromWindow ? &editor : nullptr);
        editor.gateDisplay.setBackdrop (fromWindow ? &editor : nullptr);
    }
    const velorn::keyboard::FocusRing& focusRing() const { return editor.focusRing; }

    const juce::Image& mainSurface() const { return editor.mainSurface; }

    /** The main surface as the window last asked for it, drawn in one go:
        the frame, and the whole settings layer over it. */
    juce::Image mainSurfaceDrawnInOneGo() const
    {
        const auto& key = editor.surfaceKey;
        auto image = layers::make (juce::Image::RGB, key.width, key.height, key.physicalScale);
        layers::drawOnto (image, key.physicalScale, [&] (juce::Graphics& g) { editor.drawFrameSurface (g, image, key); });
        layers::drawOnto (image, key.physicalScale, [&] (juce::Graphics& g) { editor.drawSettingsLayer (g, key); });
        return image;
    }

    /** Paints the whole window afresh, surfaces included, noting where its texts go. */
    TextLog paintedTexts() const
    {
        TextLog log;
        editor.textLog = &log;
        editor.mainSurface = {};
        editor.focusSurface = {};
        editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
        editor.textLog = nullptr;
        return log;
    }
    float shownInputDb (size_t channel) const { return editor.displayInputDb[channel]; }
    juce::String reductionReadout() const { return editor.reductionReadout(); }
    juce::PropertiesFile* settings() const { return editor.settings.get(); }
};

} // namespace velorn::test
