#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velorn::test
{

/** The pixel that the X display shows at a point of a component on it: what
    the user sees, including parts the window has not repainted since.
    Transparent black without a window or display, or off the screen. */
juce::Colour pixelOnScreen (juce::Component& c, juce::Point<int> p);

} // namespace velorn::test
