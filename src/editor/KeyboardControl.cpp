/*
 * Turns key presses into parameter steps, button presses and focus moves, and marks the focused
 * control with a ring. ControlKeys tells by a cast whether the key came from a slider or a button,
 * and hands it to stepFor and stepParameter or to its callbacks. ControlOrder answers the Tab
 * traversal from its own list, not from the component tree. FocusRing looks the focused component
 * up in that same list, so it marks only listed controls, and the list must outlive it.
 */
#include "KeyboardControl.h"

#include "Palette.h"

#include <algorithm>

namespace velorn::keyboard
{
namespace
{
    constexpr float arrowStep = 0.01f;
    constexpr float pageStep = 0.1f;
    constexpr float fineStepShare = 0.1f;

    constexpr float ringCorner = 4.0f;

    bool isOnScreen (const juce::Component& c)
    {
        return c.isShowing() && c.isEnabled();
    }

}

float stepFor (const juce::KeyPress& key) noexcept
{
    const auto code = key.getKeyCode();
    auto step = 0.0f;

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        step = arrowStep;
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        step = -arrowStep;
    else if (code == juce::KeyPress::pageUpKey)
        step = pageStep;
    else if (code == juce::KeyPress::pageDownKey)
        step = -pageStep;

    const auto mods = key.getModifiers();

    // A step of 0 makes keyPressed return false, so a knob leaves such a chord for others to
    // handle.
    if (mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return 0.0f;

    return mods.isShiftDown() ? step * fineStepShare : step;
}

void stepParameter (juce::RangedAudioParameter& parameter, float step)
{
    const auto before = parameter.getValue();
    auto target = juce::jlimit (0.0f, 1.0f, before + step);
    const auto interval = parameter.getNormalisableRange().interval;

    // Both values come back snapped to the interval. With a range of 0 to 4 in steps of 1, an
    // arrow at 2 goes from 0.5 to 0.51, which is still 2, so the target becomes 3, or 0.75.
    if (interval > 0.0f && parameter.convertFrom0to1 (target) == parameter.convertFrom0to1 (before))
    {
        const auto plain = parameter.convertFrom0to1 (before) + (step > 0.0f ? interval : -interval);
        target = juce::jlimit (0.0f, 1.0f, parameter.convertTo0to1 (plain));
    }

    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (target);
    parameter.endChangeGesture();
}

bool pressesButton (const juce::KeyPress& key) noexcept
{
    return (key.getKeyCode() == juce::KeyPress::spaceKey || key.getKeyCode() == juce::KeyPress::returnKey)
        && ! key.getModifiers().isAnyModifierKeyDown();
}

juce::Component* ControlOrder::getDefaultComponent (juce::Component* parent)
{
    return parent != nullptr && parent->isKeyboardFocusContainer() ? step (nullptr, true) : nullptr;
}

std::vector<juce::Component*> ControlOrder::getAllComponents (juce::Component*)
{
    std::vector<juce::Component*> shown;
    std::copy_if (controls.begin(), controls.end(), std::back_inserter (shown), [] (auto* c) { return isOnScreen (*c); });
    return shown;
}

// Climbs from c through its parents, so focus in a child of a control, such as a knob's text box,
// counts as focus on that control.
juce::Component* ControlOrder::controlHolding (const juce::Component* c) const noexcept
{
    for (; c != nullptr; c = c->getParentComponent())
        if (std::find (controls.begin(), controls.end(), c) != controls.end())
            return const_cast<juce::Component*> (c);

    return nullptr;
}

juce::Component* ControlOrder::step (const juce::Component* current, bool forward) const
{
    const auto count = (int) controls.size();

    if (count == 0)
        return nullptr;

    const auto* held = controlHolding (current);
    // Without a current control, start just outside the list: -1 steps forward to 0, count steps
    // back to count - 1.
    const auto at = held != nullptr ? (int) (std::find (controls.begin(), controls.end(), held) - controls.begin())
                                    : (forward ? -1 : count);

    for (int n = 1; n <= count; ++n)
    {
        // The added count lifts a negative remainder: stepping back from 0 of 5 gives -1, then 4.
        // At n = count the walk is back at its start, so a lone control on screen returns itself.
        const auto i = ((at + (forward ? n : -n)) % count + count) % count;

        if (isOnScreen (*controls[(size_t) i]))
            return controls[(size_t) i];
    }

    return nullptr;
}

bool ControlKeys::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    if (auto* knob = dynamic_cast<juce::Slider*> (origin))
    {
        const auto step = stepFor (key);
        auto* parameter = parameterOf != nullptr ? parameterOf (*knob) : nullptr;

        if (step == 0.0f || parameter == nullptr)
            return false;

        // Touching a knob switches its section on, as a wheel step does; the
        // knob follows its parameter.
        if (knob->onDragStart != nullptr)
            knob->onDragStart();

        stepParameter (*parameter, step);
        return true;
    }

    auto* button = dynamic_cast<juce::Button*> (origin);

    if (button == nullptr)
        return false;

    if (pressesButton (key))
    {
        if (onPress == nullptr || ! onPress (*button))
            button->triggerClick();

        return true;
    }

    const auto left = key.isKeyCode (juce::KeyPress::leftKey), right = key.isKeyCode (juce::KeyPress::rightKey);
    return (left || right) && key.getModifiers().getRawFlags() == 0 && onMove != nullptr && onMove (*button, right ? 1 : -1);
}

FocusRing::FocusRing (const ControlOrder& controlOrder) : order (controlOrder)
{
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

FocusRing::~FocusRing()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void FocusRing::follow()
{
    auto* parent = getParentComponent();
    auto* control = order.controlHolding (juce::Component::getCurrentlyFocusedComponent());

    if (parent == nullptr || control == nullptr || ! isOnScreen (*control) || ! parent->isParentOf (control))
    {
        target = nullptr;
        setVisible (false);
        return;
    }

    target = control;
    setBounds (boundsAround (*control));
    setVisible (true);
    toFront (false);
    // setBounds repaints nothing when the bounds stay the same, yet the scale may have changed.
    repaint();
}

// At scale 1.5 the reach is 4 x 1.5 = 6, so the ring's bounds lie 7 pixels outside the control
// before fitToRoom.
juce::Rectangle<int> FocusRing::boundsAround (const juce::Component& control) const
{
    auto* parent = getParentComponent();
    const auto area = parent != nullptr ? parent->getLocalArea (&control, control.getLocalBounds()) : control.getBounds();

    // The stroke's outer edge lies a pixel inside the ring's bounds.
    const auto ring = area.expanded (juce::roundToInt (focusRingReach * scale) + 1);
    return fitToRoom != nullptr ? fitToRoom (area, ring) : ring;
}

void FocusRing::paint (juce::Graphics& g)
{
    // At scale 1 the stroke is 2 thick and centred 2 inside the bounds, so it covers 1 to 3 pixels
    // in; the bounds lie 5 out, which leaves a gap of 2.
    const auto thickness = juce::jmax (1.0f, focusRingThickness * scale);
    g.setColour (palette::blue.brighter (0.35f));
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (1.0f + thickness / 2.0f), ringCorner * scale, thickness);
}

} // namespace velorn::keyboard
