#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <optional>

/** The per-user settings file that remembers the window size across projects
    and instances. */
namespace velorn::windowSettings
{

inline constexpr const char* widthKey = "guiWidth";
inline constexpr const char* heightKey = "guiHeight";

juce::PropertiesFile::Options options();

/** On Linux the desktop convention: $XDG_CONFIG_HOME/Brenvask/Velorn.settings,
    with ~/.config when that variable is unset or not absolute. Elsewhere
    JUCE's place for the options (on macOS under Application Support). */
juce::File location();

/** Opens the file, reading it if it exists. A file that is not valid UTF-8
    text, or not plain XML (see PlainXml.h), cannot hold a size JUCE could
    read safely; it is discarded so that the next save replaces it. The
    file does not save itself: give it a SettingsFileSaver. */
std::unique_ptr<juce::PropertiesFile> open();

/** A stored size as a whole number, or nothing when the value is missing or
    is not a whole number. */
std::optional<int> parseSize (const juce::var& stored);

} // namespace velorn::windowSettings
