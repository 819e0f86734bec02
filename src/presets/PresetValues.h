#pragma once

#include "core/ParameterIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstddef>
#include <string_view>

namespace velorn
{

/** The settings a preset holds, in host order: every setting except the last
    two, "bypass" (a preset never switches the strip out) and the analyser flag. */
inline constexpr auto presetParameterIds = []
{
    std::array<const char*, settingParameterIds.size() - 2> ids {};

    for (std::size_t i = 0; i < ids.size(); ++i)
        ids[i] = settingParameterIds[i];

    return ids;
}();

static_assert (std::string_view (settingParameterIds[presetParameterIds.size()]) == "bypass"
                   && std::string_view (settingParameterIds[presetParameterIds.size() + 1]) == "dspAnalyserActive",
               "a preset holds every setting but bypass and the analyser flag");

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
