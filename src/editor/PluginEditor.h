#pragma once

#include "FocusSection.h"
#include "PaintState.h"
#include "SwitchClickWatcher.h"
#include "VelornFlowButton.h"
#include "VelornLookAndFeel.h"
#include "VelornParameterField.h"
#include "core/PluginProcessor.h"
#include "displays/VelornEqDisplay.h"
#include "displays/VelornGateDisplay.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

namespace velorn::test
{
struct EditorInspector;
}

/** Velorn's window: every control of the strip, the two displays, the module
    flow and the meters, laid out on a 1600 x 760 design canvas that scales
    with the window. The members are declared in construction order; the
    look-and-feel comes first so it outlives every child that uses it. */
class VelornAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   private juce::Timer
{
public:
    explicit VelornAudioProcessorEditor (VelornAudioProcessor&);
    ~VelornAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Opens a focus view (or the main view with none), shows the components
        it holds and lays the window out again. */
    void setFocusSection (FocusSection newSection);
    FocusSection getFocusSection() const noexcept { return focusSection; }

    /** The pixel bounds of a design rectangle at the window's current size. */
    juce::Rectangle<int> scaledBounds (float x, float y, float w, float h) const noexcept;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    /** The processing order of the three modules (0 gate, 1 EQ with filters,
        2 compressor), read from "moduleOrder". */
    std::array<int, 3> getModuleOrder() const;
    /** Writes an order to "moduleOrder" as one gesture. */
    void setModuleOrder (const std::array<int, 3>& order);
    /** Switches a module on when off and off when on. */
    void toggleFlowModule (int module);

private:
    friend struct velorn::test::EditorInspector;

    void timerCallback() override;

    // Controls (EditorControls.cpp)
    void addKnob (juce::Slider& knob, const char* parameterID, const char* label, const char* suffix);
    void addSwitch (juce::ToggleButton& button, const char* parameterID, const char* text);
    void addResetButton (juce::ToggleButton& button);
    void buildControls();
    void styleKnobs();
    void configureFields();
    void installControlCallbacks();
    /** Writes a value as one gesture, only when it differs from the current one. */
    void applyParameterValue (const juce::String& parameterID, float plainValue);
    void writeNormalisedValue (juce::RangedAudioParameter& parameter, float normalised);
    void switchOn (const juce::String& parameterID);
    void switchOnEqBand (const juce::String& bandSwitchID);

    // Layout (EditorLayout.cpp)
    void placeMainView();
    void placeFocusView();
    void bringSmallControlsToFront();

    // Focus views (EditorFocusViews.cpp)
    void updateFocusVisibility();
    FocusSection sectionOf (const juce::Component* c) const noexcept;
    /** Whether an editor pixel lies in a design rectangle at the current size. */
    bool hitsDesignRect (juce::Point<float> p, juce::Rectangle<float> design) const noexcept;
    bool hitsCloseBox (juce::Point<float> p) const noexcept;

    // Module flow (EditorFlow.cpp)
    void startFlowGesture (int slot, juce::Point<float> editorPosition);
    void dragFlowModule (const juce::MouseEvent& e);
    void endFlowGesture();

    // Size (EditorSize.cpp)
    /** The size the project holds, read before anything resizes the window. */
    juce::Point<int> projectWindowSize() const;
    juce::Point<int> initialWindowSize (juce::Point<int> projectSize) const;
    void storeWindowSize();

    // Painting: what is cached and what is live (EditorPainting.cpp)
    velorn::SurfaceKey currentSurfaceKey (float physicalScale) const;
    velorn::LiveReadouts currentReadouts() const noexcept;
    void refreshSurfaces (const velorn::SurfaceKey& key);
    void repaintChangedReadouts (const velorn::LiveReadouts& now);
    float reductionFigure() const noexcept;
    /** The compressor plot's read-out, e.g. "GR 4.5 dB". */
    juce::String reductionReadout() const;

    // The main view's unchanging parts and the focus panel (EditorSurfaces.cpp, EditorFocusPainting.cpp)
    void drawFrameSurface (juce::Graphics& g, const velorn::SurfaceKey& key);
    void drawSettingsLayer (juce::Graphics& g, const velorn::SurfaceKey& key);
    void drawBandColumns (juce::Graphics& g);
    void drawCompressorGrid (juce::Graphics& g);
    void drawCompressorCurve (juce::Graphics& g, const velorn::transferCurve::Settings& curve);
    void drawFocusSurface (juce::Graphics& g, const velorn::SurfaceKey& key);
    void drawSectionBody (juce::Graphics& g, juce::Rectangle<float> area);
    void drawSectionHeading (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& title, bool active);

    // The live parts: meters and reduction read-outs (EditorMeters.cpp)
    void drawLiveReadouts (juce::Graphics& g, bool monoInput);
    void drawDynamicsReduction (juce::Graphics& g);
    void drawMeter (juce::Graphics& g, juce::Rectangle<float> area, float levelDb, juce::Colour colour);

    VelornAudioProcessor& audioProcessor;
    VelornLookAndFeel lookAndFeel;
    VelornGateDisplay gateDisplay;
    VelornEqDisplay eqDisplay;

    juce::Slider inputGainKnob, highPassKnob, lowPassKnob,
                 gateThresholdKnob, gateRangeKnob, gateAttackKnob, gateReleaseKnob,
                 lowGainKnob, lowMidFreqKnob, lowMidGainKnob, mid1FreqKnob, mid1GainKnob,
                 mid2FreqKnob, mid2GainKnob, highMidFreqKnob, highMidGainKnob, highGainKnob,
                 compThresholdKnob, compRatioKnob, compAttackKnob, compReleaseKnob, compMakeupKnob,
                 outputGainKnob;

    juce::ToggleButton phaseSwitch, inputResetButton, filtersOnSwitch, filterResetButton,
                       highPassOnSwitch, lowPassOnSwitch, gateOnSwitch, gateResetButton,
                       eqOnSwitch, eqResetButton, compressorOnSwitch, compResetButton,
                       compAutoGainSwitch, eqPostSwitch, outputResetButton, bypassSwitch,
                       lowOnSwitch, lowMidOnSwitch, mid1OnSwitch, mid2OnSwitch, highMidOnSwitch, highOnSwitch;

    std::array<VelornParameterField, 6> eqGainFields;
    std::array<VelornParameterField, 6> eqFreqFields;
    std::array<VelornParameterField, 4> eqQFields;
    std::array<VelornParameterField, 4> gateFields;
    std::array<VelornParameterField, 5> compFields;
    std::array<VelornFlowButton, 3> flowButtons;

    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;
    std::unique_ptr<juce::PropertiesFile> settings;

    std::array<float, 2> displayInputDb { -100.0f, -100.0f };
    std::array<float, 2> displayOutputDb { -100.0f, -100.0f };
    float displayReductionDb = 0.0f;

    FocusSection focusSection = FocusSection::none;
    int draggedFlowSlot = -1;
    bool flowDragMoved = false;
    juce::Point<float> flowDragStart;

    /** Lets the switch callbacks act on a user's click only. */
    SwitchClickWatcher switchClicks { audioProcessor.parameters,
                                      { "lowOn", "lowMidOn", "mid1On", "mid2On", "highMidOn", "highOn",
                                        "compAutoGain", "highPassOn", "lowPassOn" } };

    /** Plain values the timer and the painting read, resolved once. */
    const std::atomic<float>* moduleOrderValue = audioProcessor.parameters.getRawParameterValue ("moduleOrder");
    const std::atomic<float>* compThresholdValue = audioProcessor.parameters.getRawParameterValue ("compThreshold");
    const std::atomic<float>* compRatioValue = audioProcessor.parameters.getRawParameterValue ("compRatio");
    const std::atomic<float>* compMakeupValue = audioProcessor.parameters.getRawParameterValue ("compMakeup");
    std::array<const std::atomic<float>*, 4> midBandQValues {
        audioProcessor.parameters.getRawParameterValue ("lowMidQ"), audioProcessor.parameters.getRawParameterValue ("mid1Q"),
        audioProcessor.parameters.getRawParameterValue ("mid2Q"), audioProcessor.parameters.getRawParameterValue ("highMidQ")
    };

    /** The window's unchanging parts, drawn once per size, view and settings:
        the main view, and the focus panel over it. */
    juce::Image frameSurface, mainSurface, focusSurface;
    velorn::SurfaceKey surfaceKey;
    velorn::LiveReadouts shownReadouts;

    /** Shows the displays' tooltips inside the window. */
    juce::TooltipWindow tooltipWindow { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelornAudioProcessorEditor)
};
