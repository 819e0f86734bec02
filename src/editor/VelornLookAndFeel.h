#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "KnobPictures.h"

/** Draws the window's knobs and switches (the flow buttons included) in the
    palette's colours; everything else is LookAndFeel_V4 with the palette's
    text-box and tooltip colours. */
class VelornLookAndFeel : public juce::LookAndFeel_V4
{
public:
    VelornLookAndFeel();
    ~VelornLookAndFeel() override = default;

    /** How much larger than at 1600 x 760 the window is drawn: the knobs' and
        switches' texts, lines and lamps, and the knobs' text boxes, follow it. */
    void setWindowScale (float newScale) noexcept { scale = newScale; }
    float getWindowScale() const noexcept { return scale; }

    /** The knobs' text boxes scale with the window; other labels keep their own font. */
    juce::Font getLabelFont (juce::Label& label) override;
    juce::Font getSliderPopupFont (juce::Slider& slider) override;
    juce::Font getPopupMenuFont() override;

    /** A switch with this property set lights in amber instead of blue: it
        changes what the user hears in a way they must not forget. */
    static constexpr const char* warningAccentProperty = "velornWarningAccent";

    /** A switch with this property set shows a text the user chose (a
        preset's name): where it is too long, it is shortened in its middle
        rather than squeezed (see shortenedToFit). */
    static constexpr const char* shortensTextProperty = "velornShortensText";

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** Tooltips are set in the window's bold font, 13 px at 1600 x 760, and
        scale with it like every other text. */
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;

    /** Knobs are drawn back from pictures made once per look (see KnobPictures). */
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    /** Draws a knob directly: what its picture holds. */
    static void paintKnob (juce::Graphics& g, const velorn::KnobLook& look);

private:
    float scale = 1.0f;
    velorn::KnobPictures knobPictures;
};
