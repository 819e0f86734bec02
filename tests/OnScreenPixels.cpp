#include "OnScreenPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace velorn::test
{

juce::Colour pixelOnScreen (juce::Component& c, juce::Point<int> p)
{
    static auto* display = XOpenDisplay (nullptr);
    auto* peer = c.getPeer();

    if (display == nullptr || peer == nullptr)
        return {};

    const auto inWindow = peer->getComponent().getLocalPoint (&c, p);
    const auto window = (Window) reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle());
    auto* image = XGetImage (display, window, inWindow.x, inWindow.y, 1, 1, AllPlanes, ZPixmap);

    if (image == nullptr)
        return {};

    const auto pixel = XGetPixel (image, 0, 0);
    XDestroyImage (image);
    return juce::Colour ((juce::uint8) ((pixel >> 16) & 0xFF), (juce::uint8) ((pixel >> 8) & 0xFF), (juce::uint8) (pixel & 0xFF));
}

} // namespace velorn::test
