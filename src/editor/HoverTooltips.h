#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace velorn
{

/** Shows the tooltips of a window's components, with a tooltip window that
    exists only while the mouse is over the window. JUCE's tooltip window
    asks the window system where the mouse is about eight times a second, and
    makes the desktop ask ten times a second too, for as long as it exists;
    on X11 each question is a round trip to the server. A window that is
    merely open, with a track playing, should not pay for that. */
class HoverTooltips : private juce::MouseListener
{
public:
    explicit HoverTooltips (juce::Component& window);
    ~HoverTooltips() override;

private:
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    juce::Component& window;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;

    JUCE_DECLARE_NON_COPYABLE (HoverTooltips)
};

} // namespace velorn
