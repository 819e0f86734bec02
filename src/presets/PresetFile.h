#pragma once

#include "PresetValues.h"

#include <optional>

namespace velorn
{

/** A preset as it is kept in a file: its name, its group and its settings. */
struct PresetFileContents
{
    juce::String name;
    juce::String group;
    PresetValues values;
};

/** What reading a preset file gave: the preset, or a message for the user
    that says what is wrong with the file. */
struct PresetReadResult
{
    std::optional<PresetFileContents> preset;
    juce::String error;
    /** True once the file is known to be a Velorn preset, even when a value
        in it is then refused. */
    bool isVelornPreset = false;
};

inline constexpr int presetFormatVersion = 1;

/** The longest name a preset or a group can have. */
inline constexpr int maximumPresetNameLength = 64;

/** A preset's or a group's name as a file or a project's state hands it in,
    fit to show in one line of the window: control characters (line breaks,
    tabs) become spaces, and it is trimmed and cut to maximumPresetNameLength
    characters. */
juce::String shownPresetName (const juce::String& name);

/** Files larger than this are refused unread: a preset is a few kilobytes. */
inline constexpr juce::int64 maximumPresetFileBytes = 256 * 1024;

/** The preset file's text, XML with Unix line ends: the settings, the format
    version and the Velorn version that wrote it; never the window size or
    the meters. */
juce::String presetFileText (const PresetFileContents& preset);

/** Reads a preset, its names as shownPresetName gives them. Parameters the
    file does not name keep their defaults and parameters this version does
    not know are ignored, so a preset from a later version still loads; a
    file that is not a readable Velorn preset, or that holds a value that is
    not a number or lies outside its parameter's range, is refused as a
    whole. */
PresetReadResult readPresetFile (const juce::File& file, const juce::AudioProcessorValueTreeState& state);
PresetReadResult readPresetText (const juce::MemoryBlock& bytes, const juce::AudioProcessorValueTreeState& state);

/** Writes the preset beside the target and renames it into place, so that a
    crash while saving never leaves a half-written preset behind. */
juce::Result writePresetFile (const juce::File& file, const PresetFileContents& preset);

} // namespace velorn
