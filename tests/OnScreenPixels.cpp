/*
 * Asks the X server, not JUCE, for the colour at one point of a component, mapped to root-window
 * coordinates.
 */
#include "OnScreenPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace velorn::test
{

juce::Colour pixelOnScreen (juce::Component& c, juce::Point<int> p)
{
    // Opened once, on the first call, and kept for later ones; a failed open is kept too.
    static auto* display = XOpenDisplay (nullptr);

    if (display == nullptr || c.getPeer() == nullptr)
        return {};

    // What the screen shows there; nothing for a point off the screen.
    const auto onScreen = c.localPointToGlobal (p);
    const auto screen = DefaultScreen (display);

    if (onScreen.x < 0 || onScreen.y < 0 || onScreen.x >= DisplayWidth (display, screen)
        || onScreen.y >= DisplayHeight (display, screen))
        return {};

    // XGetImage raises BadMatch for a rectangle that leaves the root window, so the bounds check
    // has to come first.
    auto* image = XGetImage (display, RootWindow (display, screen), onScreen.x, onScreen.y, 1, 1, AllPlanes, ZPixmap);

    if (image == nullptr)
        return {};

    const auto pixel = XGetPixel (image, 0, 0);
    XDestroyImage (image);
    // Reads the pixel as 0xRRGGBB: 0x1D1F24 gives 29, 31, 36.
    return juce::Colour ((juce::uint8) ((pixel >> 16) & 0xFF), (juce::uint8) ((pixel >> 8) & 0xFF), (juce::uint8) (pixel & 0xFF));
}

} // namespace velorn::test
