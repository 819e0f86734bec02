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

/** Why a path that is there is neither read nor replaced: it is not a
    regular file or a folder. */
inline const char* const notAFileReason = "it is a pipe or a device, not a file";

/** Whether a file's mode lets no one write it: a file made read-only on
    purpose, which a save leaves as it is even when run as root, who could
    write it. */
inline bool isMadeReadOnly (mode_t mode) noexcept
{
    return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

/** Reads the whole of a file from outside that should be small (a preset,
    a state): ok, or why not ("there is no such file", "it is a pipe or a
    device, not a file", "it is too large to be " + what, "it cannot be
    read"). A file picked by mistake (a take, a disk image) is refused by
    its size, unread. */
inline juce::Result readSmallFile (const juce::File& file, juce::int64 maximumBytes, const juce::String& what, juce::MemoryBlock& bytes)
{
    if (! file.existsAsFile())
        return juce::Result::fail ("there is no such file");

    if (! isRegularFile (file))
        return juce::Result::fail (notAFileReason);

    const auto tooLarge = juce::Result::fail ("it is too large to be " + what);

    if (file.getSize() > maximumBytes)
        return tooLarge;

    if (! file.loadFileAsData (bytes))
        return juce::Result::fail ("it cannot be read");

    return (juce::int64) bytes.getSize() > maximumBytes ? tooLarge : juce::Result::ok();   // it grew meanwhile
}

} // namespace velorn
