#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velorn::test
{

/** The pixel that a component's window shows on the X display at a point of
    the component: what the user sees, including parts the window has not
    repainted since. Transparent black without a window or display. */
juce::Colour pixelOnScreen (juce::Component& c, juce::Point<int> p);

} // namespace velorn::test
