#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

/** Tells a user's click on a parameter switch from the switch merely
    following its parameter. JUCE calls a switch's onClick in both cases (its
    attachment sets the toggle state with a notification when the host
    automates the parameter, restores a project or opens the window), but only
    a click writes the parameter as a gesture. So the switches' callbacks,
    which switch a section on, act only after such a gesture: automating AUTO
    GAIN or a band switch never switches anything else on. Gestures the
    editor makes itself (resets, flow toggles) do not count. */
class SwitchClickWatcher : private juce::AudioProcessorParameter::Listener
{
public:
    SwitchClickWatcher (juce::AudioProcessorValueTreeState& state, std::initializer_list<const char*> parameterIDs);
    ~SwitchClickWatcher() override;

    /** True once after a gesture on the parameter since the last call. */
    bool takeClick (const juce::String& parameterID);

    /** While true, gestures are the editor's own and are not clicks. */
    bool editorIsWriting = false;

private:
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    std::map<int, juce::RangedAudioParameter*> watched;
    std::map<juce::String, bool> clicked;

    JUCE_DECLARE_NON_COPYABLE (SwitchClickWatcher)
};
