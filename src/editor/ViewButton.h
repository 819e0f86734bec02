#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The keyboard's and a screen reader's way into a section's focus view (it
    lies over the section's title) and out of it again (over the close box).
    It draws nothing: the window draws the title and the close box, and the
    focus ring marks the button while it has focus. The mouse passes through
    it to the window, whose double-clicks and close box do the same. */
class ViewButton : public juce::Button
{
public:
    ViewButton() : juce::Button ({})
    {
        setInterceptsMouseClicks (false, false);
    }

    void paintButton (juce::Graphics&, bool, bool) override {}
};
