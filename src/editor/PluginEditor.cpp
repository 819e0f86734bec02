#include "PluginEditor.h"

#include "DesignSpace.h"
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
    setResizable (true, true);
    getConstrainer()->setFixedAspectRatio (1600.0f / 760.0f);
    setResizeLimits (design::minimumWidth, design::minimumHeight, design::maximumWidth, design::maximumHeight);

    buildControls();

    addAndMakeVisible (gateDisplay);
    addAndMakeVisible (eqDisplay);

    for (size_t slot = 0; slot < flowButtons.size(); ++slot)
    {
        auto& button = flowButtons[slot];
        button.setClickingTogglesState (false);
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
        if (child != &gateDisplay && child != &tooltipWindow
            && std::none_of (flowButtons.begin(), flowButtons.end(), [child] (auto& b) { return child == &b; }))
            child->addMouseListener (this, true);

    styleKnobs();

    for (size_t band = 0; band < eqGainFields.size(); ++band)
    {
        addAndMakeVisible (eqGainFields[band]);
        addAndMakeVisible (eqFreqFields[band]);

        if (band >= 1 && band <= 4)
            addAndMakeVisible (eqQFields[band - 1]);
    }

    for (auto& field : gateFields) addAndMakeVisible (field);
    for (auto& field : compFields) addAndMakeVisible (field);

    installControlCallbacks();

    settings = windowSettings::open();

    const auto size = initialWindowSize (projectSize);
    updateFocusVisibility();
    setSize (size.x, size.y);

    startTimer (refreshIntervalMs);
}

VelornAudioProcessorEditor::~VelornAudioProcessorEditor()
{
    if (settings != nullptr)
        settings->saveIfNeeded();

    setLookAndFeel (nullptr);
}
