#include "PluginEditor.h"

#include "DesignSpace.h"
#include "DesktopScale.h"
#include "Palette.h"
#include "WindowSettings.h"

using namespace velorn;

namespace
{
    constexpr int refreshIntervalMs = 33;
}

VelornAudioProcessorEditor::VelornAudioProcessorEditor (VelornAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      audioProcessor (p),
      gateDisplay (p),
      eqDisplay (p)
{
    // Setting the limits below resizes the window, which stores that size:
    // the project's size is read first.
    const auto projectSize = projectWindowSize();

    setLookAndFeel (&lookAndFeel);
    // The background fills the whole window: nothing behind it need be drawn.
    setOpaque (true);
    setResizable (true, true);
    getConstrainer()->setFixedAspectRatio (1600.0f / 760.0f);
    setResizeLimits (design::minimumWidth, design::minimumHeight, design::maximumWidth, design::maximumHeight);

    buildControls();

    addAndMakeVisible (gateDisplay);
    addAndMakeVisible (eqDisplay);
    eqDisplay.setBackdrop (this);
    gateDisplay.setBackdrop (this);

    for (size_t slot = 0; slot < flowButtons.size(); ++slot)
    {
        auto& button = flowButtons[slot];
        button.setClickingTogglesState (false);
        button.onPress = [this, slot] { toggleFlowModule (getModuleOrder()[slot]); };
        button.onMove = [this, slot] (int direction) { moveFlowModule ((int) slot, direction); };
        button.setPlace ((int) slot, (int) flowButtons.size());
        button.onMouseDown = [this, slot] (const juce::MouseEvent& e)
        {
            startFlowGesture ((int) slot, e.getEventRelativeTo (this).position);
        };
        button.onMouseDrag = [this] (const juce::MouseEvent& e) { dragFlowModule (e); };
        button.onMouseUp = [this] (const juce::MouseEvent&) { endFlowGesture(); };
        addAndMakeVisible (button);
    }

    gateDisplay.onFocusToggle = [this]
    {
        setFocusSection (focusSection == FocusSection::gate ? FocusSection::none : FocusSection::gate);
    };

    // The editor hears presses and double-clicks on its controls and the EQ
    // display (focus views, flow gestures); the gate display, the flow buttons
    // and the fields keep theirs.
    for (auto* child : getChildren())
        if (child != &gateDisplay
            && std::none_of (flowButtons.begin(), flowButtons.end(), [child] (auto& b) { return child == &b; }))
            child->addMouseListener (this, true);

    // The preset bar and the key rows handle their own clicks.
    addAndMakeVisible (presetBar);
    addChildComponent (gateKeyControls);
    addChildComponent (compKeyControls);

    for (auto& readout : levelReadouts)
        addAndMakeVisible (readout);

    addAndMakeVisible (reductionForScreenReader);

    styleKnobs();

    configureFields();
    installControlCallbacks();
    setUpViewButtons();
    setUpKeyboard();

    settings = windowSettings::open();
    settingsSaver = std::make_unique<SettingsFileSaver> (*settings);

    // A desktop scaled by Xft.dpi, which JUCE does not read: the window keeps
    // its size in logical pixels and draws at the screen's resolution. A host
    // that sets a scale of its own overrides this.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        desktopScaleFactor = desktopScale::extraScale (desktopScale::xftDpi(), display->scale);

    const auto size = sizeOnThisScreen (initialWindowSize (projectSize));
    updateFocusVisibility();
    setSize (size.x, size.y);
    // Opened at the smallest size the limits already gave it, the window was
    // not resized, and the project would keep that size, not the one wanted.
    storeWindowSize();

    if (desktopScaleFactor != 1.0f)
        setScaleFactor (desktopScaleFactor);

    // The first paint shows the settings as they are, not as at the first tick.
    followSettings();
    startTimer (refreshIntervalMs);
}

void VelornAudioProcessorEditor::setScaleFactor (float newScale)
{
    juce::AudioProcessorEditor::setScaleFactor (juce::approximatelyEqual (newScale, 1.0f) ? desktopScaleFactor : newScale);
}

void VelornAudioProcessorEditor::configureFields()
{
    using Display = VelornParameterField::Display;
    auto& state = audioProcessor.parameters;

    struct Band
    {
        const char* gain;
        const char* freq;
        const char* q;
        const char* enable;
    };

    const std::array<Band, 6> bands { {
        { "lowGain", "lowFreq", nullptr, "lowOn" },
        { "lowMidGain", "lowMidFreq", "lowMidQ", "lowMidOn" },
        { "mid1Gain", "mid1Freq", "mid1Q", "mid1On" },
        { "mid2Gain", "mid2Freq", "mid2Q", "mid2On" },
        { "highMidGain", "highMidFreq", "highMidQ", "highMidOn" },
        { "highGain", "highFreq", nullptr, "highOn" },
    } };

    const auto add = [this, &state] (VelornParameterField& field, const char* id, const char* enable, Display display,
                                     juce::Colour colour)
    {
        field.configure (state, id, enable, display, colour);
        addAndMakeVisible (field);
    };

    for (size_t b = 0; b < bands.size(); ++b)
    {
        const auto colour = palette::bandColours[b];
        add (eqGainFields[b], bands[b].gain, bands[b].enable, Display::decibels, colour);
        add (eqFreqFields[b], bands[b].freq, bands[b].enable, Display::hertz, colour);

        if (bands[b].q != nullptr)
            add (eqQFields[b - 1], bands[b].q, bands[b].enable, Display::q, colour);
    }

    add (gateFields[0], "gateThreshold", "gateOn", Display::decibels, palette::green);
    add (gateFields[1], "gateRange", "gateOn", Display::decibels, palette::green);
    add (gateFields[2], "gateAttack", "gateOn", Display::milliseconds, palette::green);
    add (gateFields[3], "gateRelease", "gateOn", Display::milliseconds, palette::green);

    add (compFields[0], "compThreshold", "compressorOn", Display::decibels, palette::amber);
    add (compFields[1], "compRatio", "compressorOn", Display::ratio, palette::amber);
    add (compFields[2], "compMakeup", "compressorOn", Display::decibels, palette::amber);
    add (compFields[3], "compAttack", "compressorOn", Display::milliseconds, palette::amber);
    add (compFields[4], "compRelease", "compressorOn", Display::milliseconds, palette::amber);
}

VelornAudioProcessorEditor::~VelornAudioProcessorEditor()
{
    // A knob held as the window closes: the host hears its drag end.
    knobDrags.endOpenDrags();

    settingsSaver = nullptr;   // writes the size the window was left at

    setLookAndFeel (nullptr);
}
