#pragma once

#include <juce_core/juce_core.h>

#include <sys/stat.h>

namespace velorn
{

/** Whether the path leads, through any links, to a regular file: what a
    settings, state, preset or audio file from outside must be before it is
    read. Opening a named pipe waits for a writer for good, and a device such
    as /dev/zero never ends. */
inline bool isRegularFile (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

} // namespace velorn
