#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** One slot of the module flow in the header. Its toggle state only shows
    whether the module in its slot is on; the editor handles presses, drags
    and releases through the three callbacks, and a press from the keyboard
    or a screen reader through onPress. */
class VelornFlowButton : public juce::ToggleButton
{
public:
    /** Switches the slot's module on or off, as a click does. */
    std::function<void()> onPress;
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

    /** A screen reader's press or toggle switches the module, as a click
        does; it reads the module's state as the button's. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return std::make_unique<Accessibility> (*this);
    }

private:
    class Accessibility : public juce::AccessibilityHandler
    {
    public:
        explicit Accessibility (VelornFlowButton& b)
            : juce::AccessibilityHandler (b, juce::AccessibilityRole::toggleButton,
                                          juce::AccessibilityActions()
                                              .addAction (juce::AccessibilityActionType::press, [&b] { b.press(); })
                                              .addAction (juce::AccessibilityActionType::toggle, [&b] { b.press(); })),
              button (b)
        {
        }

        juce::AccessibleState getCurrentState() const override
        {
            const auto state = juce::AccessibilityHandler::getCurrentState().withCheckable();
            return button.getToggleState() ? state.withChecked() : state;
        }

        juce::String getHelp() const override { return button.getTooltip(); }

    private:
        VelornFlowButton& button;
    };

    void press()
    {
        if (onPress)
            onPress();
    }
};
