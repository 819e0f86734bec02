#include "HoverTooltips.h"

namespace velorn
{

HoverTooltips::HoverTooltips (juce::Component& windowToWatch) : window (windowToWatch)
{
    // Entering and leaving the window or any component inside it.
    window.addMouseListener (this, true);
}

HoverTooltips::~HoverTooltips()
{
    window.removeMouseListener (this);
}

void HoverTooltips::mouseEnter (const juce::MouseEvent&)
{
    if (tooltipWindow == nullptr)
        tooltipWindow = std::make_unique<juce::TooltipWindow> (&window);
}

void HoverTooltips::mouseExit (const juce::MouseEvent& e)
{
    // Moving from one component to the next leaves one and enters the other,
    // both inside the window; only a mouse that left the window ends the tips.
    if (! window.getLocalBounds().contains (e.getEventRelativeTo (&window).getPosition()))
        tooltipWindow.reset();
}

} // namespace velorn
