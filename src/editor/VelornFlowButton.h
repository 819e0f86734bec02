#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** One slot of the module flow in the header. Its toggle state only shows
    whether the module in its slot is on; the editor handles presses, drags
    and releases through the three callbacks. */
class VelornFlowButton : public juce::ToggleButton
{
public:
    std::function<void (const juce::MouseEvent&)> onMouseDown;
    std::function<void (const juce::MouseEvent&)> onMouseDrag;
    std::function<void (const juce::MouseEvent&)> onMouseUp;

    ~VelornFlowButton() override = default;

    void mouseDown (const juce::MouseEvent& e) override
    {
        juce::Button::mouseDown (e);

        if (onMouseDown)
            onMouseDown (e);
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        juce::Button::mouseDrag (e);

        if (onMouseDrag)
            onMouseDrag (e);
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        juce::Button::mouseUp (e);

        if (onMouseUp)
            onMouseUp (e);
    }
};
