#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** One slot of the module flow in the header. Its toggle state only shows
    whether the module in its slot is on; the editor handles presses, drags
    and releases through the three callbacks, a press from the keyboard or a
    screen reader through onPress, and a screen reader's move through onMove. */
class VelornFlowButton : public juce::ToggleButton
{
public:
    /** Switches the slot's module on or off, as a click does. */
    std::function<void()> onPress;
    /** Moves the slot's module one place: -1 earlier, +1 later. */
    std::function<void (int direction)> onMove;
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

    /** Which of how many slots this one is, for the move menu. */
    void setPlace (int slot, int numSlots) noexcept
    {
        place = slot;
        places = numSlots;
    }

    /** A screen reader's press or toggle switches the module, as a click
        does; it reads the module's state as the button's. Its "show menu"
        offers to move the module, as a drag or Left and Right do. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return std::make_unique<Accessibility> (*this);
    }

    /** The menu that moves the slot's module, with only the ways it can go
        (a screen reader does not hear a menu's disabled items). */
    void showMoveMenu()
    {
        const auto moveBy = [safe = juce::Component::SafePointer<VelornFlowButton> (this)] (int direction)
        {
            return [safe, direction]
            {
                if (safe != nullptr && safe->onMove != nullptr)
                    safe->onMove (direction);
            };
        };

        juce::PopupMenu menu;

        if (place > 0)
            menu.addItem ("Move Earlier in the Chain", moveBy (-1));

        if (place + 1 < places)
            menu.addItem ("Move Later in the Chain", moveBy (1));

        menu.setLookAndFeel (&getLookAndFeel());
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this));
    }

private:
    class Accessibility : public juce::AccessibilityHandler
    {
    public:
        explicit Accessibility (VelornFlowButton& b)
            : juce::AccessibilityHandler (b, juce::AccessibilityRole::toggleButton,
                                          juce::AccessibilityActions()
                                              .addAction (juce::AccessibilityActionType::press, [&b] { b.press(); })
                                              .addAction (juce::AccessibilityActionType::toggle, [&b] { b.press(); })
                                              .addAction (juce::AccessibilityActionType::showMenu, [&b] { b.showMoveMenu(); })),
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

    int place = 0, places = 1;
};
