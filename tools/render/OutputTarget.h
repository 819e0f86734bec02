#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <string>

namespace velorn::render
{

/** Where a file the tool writes goes. Each is written whole to a temporary
    file first, and put in place only once the run has succeeded:
    - a regular file (or a path with nothing there yet, or a link at the
      path) is replaced whole by the temporary file, which sits beside it;
    - a device, a pipe or a socket (/dev/null, a named pipe), or a link to
      one, and the standard output or error (/dev/stdout, even when it is
      redirected to a file), is written into as it stands. Replacing it
      would put a regular file in its place: run as root, writing to
      /dev/null or /dev/stdout would break the system's own;
    - the null device, which keeps nothing, is written to directly, with no
      temporary file: a long render sent there to read its summary or its
      meters would otherwise fill the temporary folder with all of it. */
class OutputTarget
{
public:
    /** description names the file in errors: "state file /tmp/a.state". */
    OutputTarget (const juce::File& target, std::string description);
    ~OutputTarget();

    /** The file to write to before commit(). */
    const juce::File& getFile() const noexcept;

    /** Throws RenderError, naming the file and why, unless the writing of
        getFile() went well to the last byte (see CheckedFileStream). */
    void requireWritten (const juce::Result& written) const;

    /** Puts what was written in the target's place. Throws RenderError. */
    void commit();

    /** Whether the path leads to something written into instead of
        replaced: not a regular file or a folder, or a standard stream. */
    static bool isWrittenInto (const juce::File& target);

    /** Whether the path leads to this process's standard output. */
    static bool isStandardOutput (const juce::File& target);

    /** Whether the path leads to the null device. */
    static bool isNullDevice (const juce::File& target);

private:
    bool copyIntoTarget() const;

    juce::File target;
    std::string description;
    bool discards;
    bool writtenInto;
    std::unique_ptr<juce::TemporaryFile> temporary;   // none for the null device
};

/** When the path is a named pipe that a reader is waiting on (cat, another
    tool), opens it and closes it at once, so the reader sees the end, with
    nothing in it, instead of waiting for good: what a run that failed before
    writing the pipe does. Nothing when no reader waits. */
void letAWaitingReaderGo (const juce::File& target);

/** A target whose temporary file holds the bytes, checked to the last one,
    ready to be put in place. Throws RenderError. */
std::unique_ptr<OutputTarget> writeWhole (const juce::File& target, std::string description, const void* data, size_t size);

} // namespace velorn::render
