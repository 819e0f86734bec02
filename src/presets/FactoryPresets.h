#pragma once

#include "PresetValues.h"

#include <array>

namespace velorn
{

/** One setting of a factory preset, in the parameter's own units. */
struct PresetSetting
{
    const char* id = nullptr;
    float value = 0.0f;
};

/** A factory preset: the settings it changes from the defaults, and one line
    saying what it does. */
struct FactoryPreset
{
    const char* group;
    const char* name;
    const char* summary;
    std::array<PresetSetting, 32> settings;
};

inline constexpr int numFactoryPresets = 25;

/** "Default" first, then the presets by group; a host's programs in this order. */
const std::array<FactoryPreset, numFactoryPresets>& factoryPresets() noexcept;

/** The factory preset's complete settings: the defaults with its own on top. */
PresetValues factoryPresetValues (const FactoryPreset& preset, const juce::AudioProcessorValueTreeState& state);

/** Index of the factory preset with this name (ignoring case), or -1. */
int findFactoryPreset (juce::StringRef name) noexcept;

} // namespace velorn
