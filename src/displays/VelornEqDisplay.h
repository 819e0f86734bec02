#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VelornAudioProcessor;

/** The graphical EQ with its analyser. For now a plate that holds its place
    in the layout. */
class VelornEqDisplay : public juce::Component,
                        public juce::SettableTooltipClient,
                        private juce::Timer
{
public:
    explicit VelornEqDisplay (VelornAudioProcessor& processorToShow);
    ~VelornEqDisplay() override;

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override {}

    [[maybe_unused]] VelornAudioProcessor& processor;
};
