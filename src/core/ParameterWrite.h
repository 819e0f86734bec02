#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace velorn
{

/** Writes a parameter as the user's own change, which a host records in its
    touch automation: one gesture, and none at all where the value stands
    already. */
inline void writeAsGesture (juce::RangedAudioParameter& parameter, float normalised)
{
    const auto current = parameter.getValue();

    if (! (current < normalised) && ! (normalised < current))
        return;

    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}

} // namespace velorn
