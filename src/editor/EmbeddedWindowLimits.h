#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Size limits for a plug-in window that a host embeds in a window of its own. */
namespace velorn::embeddedWindowLimits
{

/** Tells the host the smallest and the largest size of the native window that
    holds `embedded`, in logical pixels of `embedded`, through the window's
    size hints (WM_NORMAL_HINTS on X11). A host that embeds the window with
    suil, as Ardour and jalv do, reads them: without a smallest size it takes
    the size the window opened with as the smallest its own window may have,
    and the user can never make the window smaller again. Does nothing where
    the window has no native peer or the platform has no such hints. */
void publish (juce::Component& embedded, juce::Point<int> smallest, juce::Point<int> largest);

} // namespace velorn::embeddedWindowLimits
