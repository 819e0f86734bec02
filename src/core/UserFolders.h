#pragma once

#include <juce_core/juce_core.h>

/** Where the user's own files go: on Linux, by the desktop's base-directory
    convention, a variable's value when it is an absolute path, otherwise
    (unset, empty or relative, which the convention says to ignore) the
    usual folder in the home folder. */
namespace velorn::userFolders
{

inline juce::File baseFolder (const char* variable, const char* usualFolder)
{
    const auto value = juce::SystemStats::getEnvironmentVariable (variable, {});
    return juce::File::isAbsolutePath (value) ? juce::File (value) : juce::File (usualFolder);
}

/** Settings: $XDG_CONFIG_HOME, or ~/.config. */
inline juce::File configHome()
{
    return baseFolder ("XDG_CONFIG_HOME", "~/.config");
}

/** Data such as presets: $XDG_DATA_HOME, or ~/.local/share; on macOS the
    Application Support folder, where the window's settings also go, and on
    Windows the roaming application data. */
inline juce::File dataHome()
{
   #if JUCE_MAC
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Application Support");
   #elif JUCE_WINDOWS
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
   #else
    return baseFolder ("XDG_DATA_HOME", "~/.local/share");
   #endif
}

} // namespace velorn::userFolders
