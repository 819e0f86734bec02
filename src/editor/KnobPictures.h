#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <unordered_map>

namespace velorn
{

/** Everything a knob's picture is drawn from. */
struct KnobLook
{
    /** The knob's rotary area, in the slider's own units. */
    juce::Rectangle<int> area;
    /** Where the value sits along the sweep, from 0 to 1. */
    float position = 0.0f;
    float startAngle = 0.0f;
    float endAngle = 0.0f;
    /** How much larger than at 1600 x 760 the window is drawn. */
    float windowScale = 1.0f;
    juce::Colour accent;
    /** A cut knob whose filter is off shows only a stub of its value arc. */
    bool switchedOff = false;

    bool operator== (const KnobLook& other) const noexcept
    {
        return area == other.area && position == other.position && startAngle == other.startAngle
            && endAngle == other.endAngle && windowScale == other.windowScale && accent == other.accent
            && switchedOff == other.switchedOff;
    }

    bool operator!= (const KnobLook& other) const noexcept { return ! operator== (other); }
};

/** Each knob's picture, drawn into an image at the screen's own pixel scale
    and drawn back on every paint while the knob's look and the pixel scale
    stay the same: a repaint of the whole window then copies some thirty
    knobs instead of stroking their arcs and ellipses again. A knob that
    moves is drawn again once per change, as it was drawn before.

    At a pixel scale that is not a whole number a knob's corner can fall
    inside a physical pixel, where the copy would have to be resampled:
    there the knob is drawn directly, as sharp as before. */
class KnobPictures : private juce::ComponentListener
{
public:
    using Paint = void (*) (juce::Graphics&, const KnobLook&);

    KnobPictures() = default;
    ~KnobPictures() override;

    KnobPictures (const KnobPictures&) = delete;
    KnobPictures& operator= (const KnobPictures&) = delete;

    /** Draws the knob's picture, drawing it again first if its look or the
        pixel scale changed since it was last drawn. */
    void draw (juce::Graphics& g, juce::Component& knob, const KnobLook& look, Paint paint);

private:
    struct Picture
    {
        KnobLook look;
        float pixelScale = 0.0f;
        juce::Image image;
    };

    void componentBeingDeleted (juce::Component& component) override;

    std::unordered_map<juce::Component*, Picture> pictures;
};

} // namespace velorn
