#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

/** Tells a user's click on a parameter switch from the switch merely
    following its parameter. JUCE calls a switch's onClick in both cases (its
    attachment sets the toggle state with a notification when the host
    automates the parameter, restores a project, loads a preset or opens the
    window). A click toggles the switch first, and its attachment then writes
    the parameter as a gesture, which starts while the switch already shows
    the new state. Every other writer starts its gesture while the switch
    still shows the parameter's value. So the switches' callbacks, which
    switch a section on, act only after a click: automating AUTO GAIN or a
    band switch, or loading a preset or the other of A | B with a band on and
    its section off, never switches anything else on, and neither do the
    editor's own writes (resets, flow toggles). */
class SwitchClickWatcher : private juce::AudioProcessorParameter::Listener
{
public:
    struct WatchedSwitch
    {
        const char* parameterID;
        const juce::Button* button;
    };

    SwitchClickWatcher (juce::AudioProcessorValueTreeState& state, std::initializer_list<WatchedSwitch> switches);
    ~SwitchClickWatcher() override;

    /** True once after a click on the parameter's switch since the last call. */
    bool takeClick (const juce::String& parameterID);

private:
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    struct Watched
    {
        juce::RangedAudioParameter* parameter;
        const juce::Button* button;
    };

    std::map<int, Watched> watched;
    std::map<juce::String, bool> clicked;

    JUCE_DECLARE_NON_COPYABLE (SwitchClickWatcher)
};
