#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace velorn
{

/** What a screen reader hears of a figure the window paints: a handler for
    a component, titled by the component's title, whose read-only value is
    the figure as it is when asked. */
std::unique_ptr<juce::AccessibilityHandler> makeReadoutHandler (juce::Component& component,
                                                                std::function<juce::String()> readFigure);

/** A live figure the window paints itself (a meter's level, the gain
    reduction), for a screen reader: an unseen component over the drawing
    that takes no click and no key. */
class AccessibleReadout final : public juce::Component
{
public:
    AccessibleReadout (const juce::String& name, std::function<juce::String()> readFigure);

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    std::function<juce::String()> read;
};

/** A meter's level in words: "-12.5 dB", "below -60 dB" under the meter's
    scale, or "silence". */
juce::String levelInWords (float levelDb);

} // namespace velorn
