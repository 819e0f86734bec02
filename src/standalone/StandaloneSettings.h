#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The Standalone application's own settings file: its audio and MIDI
    devices, whether the input is muted, the last state of the strip and
    the window's place. (The window's size is the editor's, in its own
    file.) */
namespace velorn::standaloneSettings
{

/** JUCE's file name, Velorn.settings. On Linux it lies in $XDG_CONFIG_HOME
    (~/.config when that is unset or not absolute); elsewhere where JUCE's
    Standalone puts it (on macOS under Application Support). */
juce::PropertiesFile::Options options (const juce::String& applicationName);

/** Earlier versions kept the file in ~/.config whatever $XDG_CONFIG_HOME
    said. When the file is not yet in its place but that one exists, a copy
    of it is put there, so that the devices and the last state carry over.
    True when it copied. A copy the disk cannot take in full is no copy:
    nothing is put in place, and the next start tries again. */
bool adoptEarlierFile (const juce::PropertiesFile::Options& options);

/** JUCE reads the file before the application can look at it, and text
    nested deep enough, or a document type, takes its parser down at every
    start. A file that is not plain UTF-8 XML is moved aside, beside it under
    a name of its own ending in ".unreadable", and the application starts on
    its defaults. The file set aside, or none. */
juce::File setAsideIfUnreadable (const juce::PropertiesFile::Options& options);

/** The options to give JUCE: as they are when their file can be read or
    has been set aside. A file that can be neither (its folder is read-only)
    is left as it is, and the application uses Velorn.settings.fallback
    beside it; when that one, too, can be neither read nor moved, a file in
    the temporary folder that does not exist, so this run's settings are
    not kept. JUCE is never given a file its parser cannot take. */
juce::PropertiesFile::Options readableOptions (juce::PropertiesFile::Options options);

} // namespace velorn::standaloneSettings
