#include "OutputTarget.h"

#include "RenderError.h"
#include "core/CheckedFileStream.h"

#include <array>
#include <cerrno>
#include <iostream>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velorn::render
{

namespace
{
    /** Whether the file described is the one open as the descriptor. */
    bool isOpenAs (const struct stat& file, int descriptor) noexcept
    {
        struct stat opened {};

        return ::fstat (descriptor, &opened) == 0 && file.st_dev == opened.st_dev && file.st_ino == opened.st_ino;
    }

    /** The standard output's or error's descriptor when the path leads to it, or -1. */
    int standardStreamOf (const juce::File& target) noexcept
    {
        struct stat info {};

        if (::stat (target.getFullPathName().toRawUTF8(), &info) != 0)
            return -1;

        for (const auto descriptor : { STDOUT_FILENO, STDERR_FILENO })
            if (isOpenAs (info, descriptor))
                return descriptor;

        return -1;
    }

    bool writeAll (int descriptor, const char* bytes, size_t size) noexcept
    {
        while (size > 0)
        {
            const auto written = ::write (descriptor, bytes, size);

            if (written < 0 && errno == EINTR)
                continue;

            if (written <= 0)
                return false;

            bytes += written;
            size -= (size_t) written;
        }

        return true;
    }
}

OutputTarget::OutputTarget (const juce::File& targetFile, std::string whatItIs)
    : target (targetFile),
      description (std::move (whatItIs)),
      discards (isNullDevice (targetFile)),
      writtenInto (isWrittenInto (targetFile))
{
    // A device's folder (/dev) is not the place for a temporary file, nor
    // always one the user can write to.
    if (! discards)
        temporary = writtenInto ? std::make_unique<juce::TemporaryFile> (targetFile.getFileExtension())
                                : std::make_unique<juce::TemporaryFile> (targetFile);
}

OutputTarget::~OutputTarget() = default;

const juce::File& OutputTarget::getFile() const noexcept
{
    return discards ? target : temporary->getFile();
}

void OutputTarget::requireWritten (const juce::Result& written) const
{
    if (written.failed())
        throw RenderError ("cannot write " + description + " (" + written.getErrorMessage().toStdString() + ")");
}

void OutputTarget::commit()
{
    if (discards)
        return;

    const auto done = writtenInto ? copyIntoTarget() : temporary->overwriteTargetFileWithTemporary();

    if (! done)
        throw RenderError ("cannot write " + description);
}

bool OutputTarget::copyIntoTarget() const
{
    juce::FileInputStream in (getFile());

    if (in.failedToOpen())
        return false;

    // A standard stream is written where it stands, so a redirection that
    // appends (>>) keeps what the file held; anything else is opened as it
    // is, neither created nor cut. Written in order, without seeking: a pipe
    // takes it as a file would.
    const auto standardStream = standardStreamOf (target);
    const auto descriptor = standardStream >= 0 ? standardStream : ::open (target.getFullPathName().toRawUTF8(), O_WRONLY | O_CLOEXEC);

    if (descriptor < 0)
        return false;

    std::cout.flush();
    std::cerr.flush();
    std::array<char, 65536> buffer {};
    auto written = true;

    for (auto got = in.read (buffer.data(), (int) buffer.size()); got > 0 && written; got = in.read (buffer.data(), (int) buffer.size()))
        written = writeAll (descriptor, buffer.data(), (size_t) got);

    if (standardStream < 0 && ::close (descriptor) != 0)
        written = false;

    return written;
}

bool OutputTarget::isWrittenInto (const juce::File& target)
{
    struct stat info {};

    if (::stat (target.getFullPathName().toRawUTF8(), &info) != 0)
        return false;

    // The standard output and error, even redirected to a regular file
    // (/dev/stdout is a link into /proc that replacing would put an end to).
    return (! S_ISREG (info.st_mode) && ! S_ISDIR (info.st_mode)) || standardStreamOf (target) >= 0;
}

bool OutputTarget::isNullDevice (const juce::File& target)
{
    struct stat info {}, null {};

    return ::stat (target.getFullPathName().toRawUTF8(), &info) == 0 && ::stat ("/dev/null", &null) == 0
        && S_ISCHR (info.st_mode) && S_ISCHR (null.st_mode) && info.st_rdev == null.st_rdev;
}

bool OutputTarget::isStandardOutput (const juce::File& target)
{
    return target != juce::File() && standardStreamOf (target) == STDOUT_FILENO;
}

void letAWaitingReaderGo (const juce::File& target)
{
    struct stat info {};

    if (::stat (target.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISFIFO (info.st_mode))
        return;

    // Without a reader, a pipe refuses a writer that will not wait.
    if (const auto descriptor = ::open (target.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); descriptor >= 0)
        ::close (descriptor);
}

std::unique_ptr<OutputTarget> writeWhole (const juce::File& target, std::string description, const void* data, size_t size)
{
    auto written = std::make_unique<OutputTarget> (target, std::move (description));
    CheckedFileStream out (written->getFile());
    out.write (data, size);
    written->requireWritten (out.finish());
    return written;
}

} // namespace velorn::render
