#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace velorn
{

/** A parameter's name as a screen reader hears it, on a knob, a switch or a
    field: the whole name (no parameter's name comes near the limit). */
inline juce::String accessibleName (const juce::AudioProcessorParameter& parameter)
{
    constexpr int maximumLength = 64;
    return parameter.getName (maximumLength);
}

} // namespace velorn
