#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velorn
{

/** The application's icon, drawn from the same picture as the desktop
    entry's icon (packaging/velorn.svg), size x size pixels. */
juce::Image applicationIcon (int size);

/** Gives a window on the desktop the application's icon, for the task bar
    and the window switcher: the desktop finds the application's entry by
    the window's class, and its icon this way where it does not. */
void showApplicationIcon (juce::Component& window);

} // namespace velorn
