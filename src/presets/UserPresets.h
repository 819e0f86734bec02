#pragma once

#include "PresetFile.h"

#include <vector>

namespace velorn
{

/** A preset the user saved: one file in a folder per group. */
struct UserPreset
{
    juce::String group;
    juce::String name;
    juce::File file;
};

/** $XDG_DATA_HOME/Brenvask/Velorn/Presets, or ~/.local/share/... when the
    variable is unset or not an absolute path. */
juce::File userPresetFolder();

/** The name made safe as a file or folder name: no path separators, no
    characters that file systems reserve, no leading dots, at most
    maximumPresetNameLength characters and short enough in bytes for a file
    name; "Untitled" when nothing is left. */
juce::String safePresetName (const juce::String& name);

/** The user's presets, sorted by group and then by name. */
std::vector<UserPreset> listUserPresets();

/** Where a preset of this group and name is kept. */
juce::File userPresetFile (const juce::String& group, const juce::String& name);

/** Saves (or replaces) a user preset; the names are made safe first. */
juce::Result saveUserPreset (const juce::String& group, const juce::String& name, const PresetValues& values);

/** Deletes a user preset's file, and its group folder once it is empty. */
juce::Result deleteUserPreset (const UserPreset& preset);

} // namespace velorn
