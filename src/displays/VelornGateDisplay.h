#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class VelornAudioProcessor;

/** The live gate scope. For now a plate that holds its place in the layout
    and takes the focus flag and callback the editor gives it. */
class VelornGateDisplay : public juce::Component,
                          public juce::SettableTooltipClient,
                          private juce::Timer
{
public:
    explicit VelornGateDisplay (VelornAudioProcessor& processorToShow);
    ~VelornGateDisplay() override;

    void paint (juce::Graphics& g) override;

    /** Set by the editor while the gate focus view is open. */
    bool focused = false;
    /** Asks the editor to open or close the gate focus view. */
    std::function<void()> onFocusToggle;

private:
    void timerCallback() override {}

    [[maybe_unused]] VelornAudioProcessor& processor;
};
