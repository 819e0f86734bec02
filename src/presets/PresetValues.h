#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace velorn
{

/** The settings a preset holds, in host order: every setting except "bypass"
    (a preset never switches the strip out) and the analyser flag. */
inline constexpr std::array<const char*, 45> presetParameterIds {
    "inputGain", "phase", "moduleOrder", "filtersOn", "highPassOn", "lowPassOn", "highPass", "lowPass",
    "gateOn", "gateThreshold", "gateRange", "gateAttack", "gateRelease",
    "eqOn", "lowOn", "lowMidOn", "mid1On", "mid2On", "highMidOn", "highOn",
    "lowFreq", "lowGain", "lowMidFreq", "lowMidGain", "lowMidQ", "mid1Freq", "mid1Gain", "mid1Q",
    "mid2Freq", "mid2Gain", "mid2Q", "highMidFreq", "highMidGain", "highMidQ", "highFreq", "highGain",
    "compressorOn", "compThreshold", "compRatio", "compAttack", "compRelease", "compMakeup", "compAutoGain",
    "eqPost", "outputGain"
};

/** Index of a preset parameter in presetParameterIds, or -1. */
int presetParameterIndex (juce::StringRef id) noexcept;

/** One complete set of preset settings, as plain parameter values. */
struct PresetValues
{
    std::array<float, presetParameterIds.size()> plain {};

    float get (juce::StringRef id) const noexcept;
    void set (juce::StringRef id, float value) noexcept;

    /** Equal when every value lies within half a step of the other's, which
        is how near a parameter can hold a value. */
    bool sameSettingsAs (const PresetValues& other, const juce::AudioProcessorValueTreeState& state) const noexcept;
};

/** The parameters' defaults: the flat starting state. */
PresetValues defaultPresetValues (const juce::AudioProcessorValueTreeState& state);

/** What the parameters hold now. */
PresetValues capturePresetValues (const juce::AudioProcessorValueTreeState& state);

/** Sets every parameter that differs through its parameter object, inside a
    gesture, so the host sees one change per parameter it can undo and record.
    Values are limited to each parameter's range. Message thread. */
void applyPresetValues (juce::AudioProcessorValueTreeState& state, const PresetValues& values);

} // namespace velorn
