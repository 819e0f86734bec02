#pragma once

#include "AccessibleReadout.h"
#include "DesignSpace.h"
#include "FocusSection.h"
#include "HoverTooltips.h"
#include "KeyboardControl.h"
#include "KnobDrags.h"
#include "Layers.h"
#include "PaintState.h"
#include "TextLayout.h"
#include "SwitchClickWatcher.h"
#include "VelornFlowButton.h"
#include "VelornLookAndFeel.h"
#include "VelornParameterField.h"
#include "ViewButton.h"
#include "core/PluginProcessor.h"
#include "core/SettingsFileSaver.h"
#include "displays/ProcessingWatch.h"
#include "displays/VelornEqDisplay.h"
#include "displays/VelornGateDisplay.h"
#include "keyinput/KeyControls.h"
#include "presets/PresetBar.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace velorn::test
{
struct EditorInternals;
}

/** Velorn's window: every control of the strip, the two displays, the module
    flow and the meters, laid out on a 1600 x 760 design canvas that scales
    with the window. The members are declared in construction order; the
    look-and-feel comes first so it outlives every child that uses it. */
class VelornAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   private velorn::Backdrop,
                                   private juce::Timer
{
public:
    explicit VelornAudioProcessorEditor (VelornAudioProcessor&);
    ~VelornAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** In an LV2 host, which owns its window's size: fits the editor inside
        the area the host gives it, and tells the host the window's limits. */
    void parentSizeChanged() override;
    void parentHierarchyChanged() override;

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

    /** A host's scale for the window. JUCE's plug-in wrappers pass 1 when the
        host has said nothing; on a desktop scaled by Xft.dpi the window then
        keeps the desktop's scale. Any other scale is the host's to decide. */
    void setScaleFactor (float newScale) override;

    /** Tab and Shift-Tab move through the controls, Escape closes a focus view. */
    bool keyPressed (const juce::KeyPress& key) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    /** A screen reader walks the same controls, in the same order, and hears
        the meters, the gate's state and the compressor's reduction. */
    std::unique_ptr<juce::ComponentTraverser> createFocusTraverser() override;

    /** The processing order of the three modules (0 gate, 1 EQ with filters,
        2 compressor), read from "moduleOrder". */
    std::array<int, 3> getModuleOrder() const;
    /** Writes an order to "moduleOrder" as one gesture. */
    void setModuleOrder (const std::array<int, 3>& order);
    /** Switches a module on when off and off when on. */
    void toggleFlowModule (int module);
    /** Moves the module in a slot one place (-1 earlier, +1 later) as one
        gesture, with the keyboard following it; at an end, nothing. */
    void moveFlowModule (int slot, int direction);

private:
    friend struct velorn::test::EditorInternals;

    void timerCallback() override;
    /** Dims the knobs of switched-off bands and cut filters, names and lights
        the flow buttons, and brings the preset bar and key rows up to date:
        when the window opens, then on every tick. */
    void followSettings();

    // Controls (EditorControls.cpp)
    void addKnob (juce::Slider& knob, const char* parameterID, const char* label, const char* suffix);
    void addSwitch (juce::ToggleButton& button, const char* parameterID, const char* text);
    void addResetButton (juce::ToggleButton& button, FocusSection section);
    void buildControls();
    void styleKnobs();
    void configureFields();
    void installControlCallbacks();
    /** Writes a value as one gesture, only when it differs from the current one. */
    void applyParameterValue (const juce::String& parameterID, float plainValue);
    void switchOn (const juce::String& parameterID);
    void switchOnEqBand (const juce::String& bandSwitchID);

    // Layout (EditorLayout.cpp)
    void applyWindowScale();
    void placeMainView();
    void placeFocusView();
    /** Puts the view buttons over the section titles and the close box. */
    void placeViewButtons();
    void setUpViewButtons();
    /** The main view's section box whose title opener k lies over. */
    static const velorn::design::SectionBox& openerBox (size_t k) noexcept;
    void bringSmallControlsToFront();

    // Focus views (EditorFocusViews.cpp)
    void updateFocusVisibility();
    /** Whether a mouse event lies on a control (knob, switch, button, EQ marker). */
    bool isControlUnder (const juce::MouseEvent& e);
    /** Whether an editor pixel lies in a design rectangle at the current size. */
    bool hitsDesignRect (juce::Point<float> p, juce::Rectangle<float> design) const noexcept;
    bool hitsCloseBox (juce::Point<float> p) const noexcept;

    // Keyboard (EditorKeyboard.cpp)
    /** Every control a user can reach with Tab, in the order they read them;
        for a screen reader, with the read-outs among them. */
    std::vector<juce::Component*> controlsInReadingOrder (bool withReadouts);
    void setUpKeyboard();

    // Module flow (EditorFlow.cpp)
    void startFlowGesture (int slot, juce::Point<float> editorPosition);
    void dragFlowModule (const juce::MouseEvent& e);
    void endFlowGesture();

    // Size (EditorSize.cpp)
    /** The size the project holds, read before anything resizes the window. */
    juce::Point<int> projectWindowSize() const;
    juce::Point<int> initialWindowSize (juce::Point<int> projectSize) const;
    /** The size, made smaller where this screen has no room for it (and the
        desktop's scale with it where not even the smallest window fits); the
        size wanted is what stays stored while the window keeps the smaller one. */
    juce::Point<int> sizeOnThisScreen (juce::Point<int> wanted);
    void storeWindowSize();
    void publishWindowLimitsToLv2Host();
    bool republishWindowLimitsOnPaint = false;

    // Painting: what is cached and what is live (EditorPainting.cpp)
    velorn::SurfaceKey currentSurfaceKey (float physicalScale) const;
    velorn::LiveReadouts currentReadouts() const noexcept;
    void refreshSurfaces (const velorn::SurfaceKey& key);
    /** The EQ and gate displays' backdrop: the main surface and the focus
        panel over it. The meters and read-outs drawn live never lie behind a
        display (in a focus view the panel covers them). */
    std::uint64_t backdropVersion (float physicalScale) override;
    void paintBackdrop (juce::Graphics& g, juce::Rectangle<int> area, float physicalScale) override;
    void repaintChangedReadouts (const velorn::LiveReadouts& now);
    float reductionFigure() const noexcept;
    /** The compressor plot's read-out, e.g. "GR 4.5 dB". */
    juce::String reductionReadout() const;

    // The main view's unchanging parts and the focus panel (EditorSurfaces.cpp, EditorFocusPainting.cpp)
    void drawFrameSurface (juce::Graphics& g, juce::Image& target, const velorn::SurfaceKey& key);
    void drawSettingsLayer (juce::Graphics& g, const velorn::SurfaceKey& key);
    /** The pixels of the main surface that the settings layer draws over. */
    static juce::RectangleList<int> settingsLayerArea (const velorn::SurfaceKey& key);
    void drawBandColumns (juce::Graphics& g, float scale);
    void drawKeyLamps (juce::Graphics& g, std::uint32_t keyLamps, float scale);
    void drawCompressorGrid (juce::Graphics& g);
    void drawCompressorCurve (juce::Graphics& g, const velorn::transferCurve::Settings& curve, float scale);
    void drawFocusSurface (juce::Graphics& g, const velorn::SurfaceKey& key);
    void drawSectionBody (juce::Graphics& g, juce::Image& target, const juce::AffineTransform& toTarget,
                          juce::Rectangle<float> area);
    /** Where a section's title is centred, and its font at a window scale. */
    static juce::Rectangle<float> sectionTitleArea (const velorn::design::SectionBox& box) noexcept;
    static juce::Font sectionTitleFont (const velorn::design::SectionBox& box, float scale);
    void drawSectionHeading (juce::Graphics& g, const velorn::design::SectionBox& box, bool active, float scale);

    // The live parts: meters and reduction read-outs (EditorMeters.cpp)
    void drawLiveReadouts (juce::Graphics& g, bool monoInput, float scale);
    void drawDynamicsReduction (juce::Graphics& g, float scale);
    void drawMeter (juce::Graphics& g, juce::Rectangle<float> area, float levelDb, juce::Colour colour);
    /** Puts the screen reader's read-outs over the figures they read, as
        the view and the input's channels show them. */
    void placeReadouts();
    std::vector<juce::Rectangle<float>> textsBesideControls();
    juce::Rectangle<int> fitFocusRing (juce::Rectangle<int> control, juce::Rectangle<int> ring);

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
    velorn::PresetBar presetBar { audioProcessor };
    velorn::KeyControls gateKeyControls { audioProcessor, velorn::KeyControls::Module::gate };
    velorn::KeyControls compKeyControls { audioProcessor, velorn::KeyControls::Module::compressor };
    /** Over the six sections' titles in the main view, in reading order: each
        opens its section's focus view. */
    std::array<ViewButton, 6> viewOpeners;
    /** Over the close box of a focus view. */
    ViewButton viewCloser;
    /** For a screen reader, over the meters (input left and right, output
        left and right) and the compressor's gain reduction. */
    std::array<velorn::AccessibleReadout, 4> levelReadouts { {
        { "Input Level Left", [this] { return velorn::levelInWords (displayInputDb[0]); } },
        { "Input Level Right", [this] { return velorn::levelInWords (displayInputDb[1]); } },
        { "Output Level Left", [this] { return velorn::levelInWords (displayOutputDb[0]); } },
        { "Output Level Right", [this] { return velorn::levelInWords (displayOutputDb[1]); } },
    } };
    velorn::AccessibleReadout reductionForScreenReader { "Compressor Gain Reduction",
                                                         [this] { return juce::String (reductionFigure(), 1) + " dB"; } };
    /** Whether the read-outs were last placed for a mono input. */
    bool readoutsMono = false;

    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    /** Each knob's parameter, for the keyboard's steps. */
    std::vector<std::pair<const juce::Slider*, juce::RangedAudioParameter*>> knobParameters;
    KnobDrags knobDrags;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;
    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<velorn::SettingsFileSaver> settingsSaver;

    std::array<float, 2> displayInputDb { -100.0f, -100.0f };
    std::array<float, 2> displayOutputDb { -100.0f, -100.0f };
    float displayReductionDb = 0.0f;
    /** While the host sends no audio, the meters fall to silence. */
    velorn::ProcessingWatch processingWatch;

    /** The Xft.dpi scale JUCE does not apply itself (1 on most desktops), as
        far as the screen has room for the smallest window at it. */
    float desktopScaleFactor = 1.0f;

    /** A window opened smaller than stored, to fit the screen it opened on. */
    struct ScreenFittedSize
    {
        juce::Point<int> wanted, shown;
    };
    std::optional<ScreenFittedSize> screenFittedSize;

    FocusSection focusSection = FocusSection::none;
    int draggedFlowSlot = -1;
    bool flowDragMoved = false;
    juce::Point<float> flowDragStart;

    /** Lets the switch callbacks act on a user's click only. */
    SwitchClickWatcher switchClicks { audioProcessor.parameters,
                                      { { "lowOn", &lowOnSwitch }, { "lowMidOn", &lowMidOnSwitch },
                                        { "mid1On", &mid1OnSwitch }, { "mid2On", &mid2OnSwitch },
                                        { "highMidOn", &highMidOnSwitch }, { "highOn", &highOnSwitch },
                                        { "compAutoGain", &compAutoGainSwitch }, { "highPassOn", &highPassOnSwitch },
                                        { "lowPassOn", &lowPassOnSwitch } } };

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
    juce::Image mainSurface, focusSurface;
    /** The frame's pixels under the settings layer, put back before the
        layer is drawn again over the main surface. */
    velorn::layers::Patches frameUnderSettings;
    velorn::SurfaceKey surfaceKey;
    /** Counts the surfaces' redraws: the EQ display's copy of them is stale
        when it has drawn an older one. */
    std::uint64_t surfaceVersion = 1;
    /** What the timer last asked to be painted over the whole window: a paint
        of part of it (a switch repainting itself) draws new surfaces but
        leaves the rest of the window showing the old ones. */
    velorn::SurfaceKey requestedSurfaceKey;
    velorn::LiveReadouts shownReadouts;
    /** Notes where the painted texts go while a layout check asks; null otherwise. */
    velorn::TextLog* textLog = nullptr;

    /** Shows the displays' tooltips inside the window while the mouse is over it. */
    velorn::HoverTooltips tooltips { *this };

    velorn::keyboard::ControlOrder controlOrder { controlsInReadingOrder (false) };
    velorn::keyboard::ControlOrder accessibleOrder { controlsInReadingOrder (true) };
    velorn::keyboard::ControlKeys controlKeys;
    velorn::keyboard::FocusRing focusRing { controlOrder };
    /** Ticks during which the Standalone application's window still asks
        for keyboard focus when it first shows (five seconds); none in a
        plug-in's window. */
    int keyboardFocusTicksLeft = juce::JUCEApplicationBase::isStandaloneApp() ? 150 : 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelornAudioProcessorEditor)
};
