#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace velorn
{

/** What lies behind a display in its window. A display that draws its
    backdrop itself can be opaque, and the window then paints nothing behind
    it: a display whose picture changes 30 times a second is blended onto
    the window once, not layer by layer over a repainted window. */
class Backdrop
{
public:
    virtual ~Backdrop() = default;

    /** Brings the backdrop up to date at the given pixel scale and returns a
        number that changes whenever what paintBackdrop draws changes. */
    virtual std::uint64_t backdropVersion (float physicalScale) = 0;

    /** Draws what lies behind area (in the backdrop's own coordinates) with
        area's top-left corner at the graphics context's origin. */
    virtual void paintBackdrop (juce::Graphics& g, juce::Rectangle<int> area, float physicalScale) = 0;
};

} // namespace velorn
