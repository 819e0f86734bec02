#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Draws the window's knobs and switches (the flow buttons included) in the
    palette's colours; everything else is LookAndFeel_V4 with the palette's
    text-box and tooltip colours. */
class VelornLookAndFeel : public juce::LookAndFeel_V4
{
public:
    VelornLookAndFeel();
    ~VelornLookAndFeel() override = default;

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
};
