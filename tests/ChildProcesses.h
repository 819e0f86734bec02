#pragma once

#include <juce_core/juce_core.h>

namespace velorn::test
{

/** The command as a shell runs it, whose status is the program's, or 128
    plus the signal's number when a signal ended it: JUCE's ChildProcess
    reports 0 for a process that a signal ended, so a crash would read as a
    clean exit. */
inline juce::StringArray reportingSignals (const juce::StringArray& command)
{
    juce::StringArray wrapped { "/bin/sh", "-c", "\"$@\"; exit $?", "sh" };
    wrapped.addArray (command);
    return wrapped;
}

/** What goes before a command for no file it writes to grow beyond that
    many bytes: a write that would is cut short, or refused, as on a full
    disk, and the signal that would end the program is ignored, as a full
    disk sends none (see FileSizeLimit.h). */
inline juce::StringArray fileSizeLimited (juce::int64 bytes)
{
    return { "/bin/sh", "-c", "trap '' XFSZ; exec prlimit --fsize=" + juce::String (bytes) + " \"$@\"", "sh" };
}

} // namespace velorn::test
