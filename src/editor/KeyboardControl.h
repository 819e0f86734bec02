#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

/** The window from the keyboard: Tab and Shift-Tab walk the controls in the
    order a user reads them, section by section; arrows and Page Up/Down step
    a focused knob or field (finer with Shift); Space and Return press a
    focused switch or button; Left and Right move a focused module of the
    flow. A key never reaches a control without focus. */
namespace velorn::keyboard
{

/** The normalised step a key makes on a knob or field: a hundredth of the
    range for an arrow, a tenth for Page Up/Down, a tenth of those with
    Shift; 0 for any other key. */
float stepFor (const juce::KeyPress& key) noexcept;

/** Moves a parameter by a normalised step as one gesture; a step too small
    to change a stepped value moves it by one of its intervals instead. */
void stepParameter (juce::RangedAudioParameter& parameter, float step);

/** Whether a key presses a focused switch or button. */
bool pressesButton (const juce::KeyPress& key) noexcept;

/** Walks a fixed list of controls, skipping those not on screen. */
class ControlOrder : public juce::ComponentTraverser
{
public:
    explicit ControlOrder (std::vector<juce::Component*> controlsInOrder) : controls (std::move (controlsInOrder)) {}

    /** JUCE asks this when something that takes no focus is clicked (a
        display, a panel, the resize corner): focus then stays with the
        window itself, never with a control the user did not pick. Only the
        window (the focus container) has a first control. */
    juce::Component* getDefaultComponent (juce::Component* parent) override;
    juce::Component* getNextComponent (juce::Component* current) override { return step (current, true); }
    juce::Component* getPreviousComponent (juce::Component* current) override { return step (current, false); }
    std::vector<juce::Component*> getAllComponents (juce::Component*) override;

    /** Every control of the list, shown or not. */
    const std::vector<juce::Component*>& getControls() const noexcept { return controls; }

    /** The control that is c or holds it; null for none. */
    juce::Component* controlHolding (const juce::Component* c) const noexcept;

    /** The next control on screen after (or before) current, wrapping round;
        the first (or last) one when current is no control of the list. */
    juce::Component* step (const juce::Component* current, bool forward) const;

private:
    std::vector<juce::Component*> controls;
};

/** Steps a focused knob and presses a focused switch or button; added as a
    key listener to each of them. */
class ControlKeys : public juce::KeyListener
{
public:
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;

    /** Presses a button the window handles itself (the flow buttons); false
        leaves the button to be clicked. */
    std::function<bool (juce::Button&)> onPress;
    /** Moves a button's module one place left (-1) or right (+1) in the
        flow, for Left and Right; false for a button that does not move. */
    std::function<bool (juce::Button&, int direction)> onMove;
    /** The parameter a knob sets; null for none. */
    std::function<juce::RangedAudioParameter* (const juce::Slider&)> parameterOf;
};

/** The focus ring lies this far outside its control and is this thick (at 1600 x 760). */
inline constexpr float focusRingGap = 2.0f;
inline constexpr float focusRingThickness = 2.0f;

/** How far the focus ring reaches beyond its control (at 1600 x 760). */
inline constexpr float focusRingReach = focusRingGap + focusRingThickness;

/** The ring around the control that has keyboard focus, drawn over the
    window in the palette's accent. It follows focus, the layout and the
    views; it never takes a mouse click. */
class FocusRing : public juce::Component,
                  private juce::FocusChangeListener
{
public:
    explicit FocusRing (const ControlOrder& order);
    ~FocusRing() override;

    /** Moves to the focused control, or hides when no control has focus. */
    void follow();

    /** Where the ring stands around a control, in the ring's parent's
        coordinates: its reach all round, less what fitToRoom takes back. */
    juce::Rectangle<int> boundsAround (const juce::Component& control) const;

    /** Given a control's bounds and the ring's around it, the ring's bounds
        with any side pulled in that would cross something painted beside
        the control (the window's captions). */
    std::function<juce::Rectangle<int> (juce::Rectangle<int> control, juce::Rectangle<int> ring)> fitToRoom;

    void setWindowScale (float newScale) noexcept { scale = newScale; }
    /** The control the ring is drawn around; null while it is hidden. */
    juce::Component* getTarget() const noexcept { return target.getComponent(); }

    void paint (juce::Graphics& g) override;

private:
    void globalFocusChanged (juce::Component*) override { follow(); }

    const ControlOrder& order;
    juce::Component::SafePointer<juce::Component> target;
    float scale = 1.0f;
};

} // namespace velorn::keyboard
