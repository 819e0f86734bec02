#include "CheckedFileStream.h"

#include "RegularFile.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velorn
{

CheckedFileStream::CheckedFileStream (const juce::File& file)
    : descriptor (::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)),
      buffer (bufferBytes)
{
    if (descriptor < 0)
        fail (errno);
}

CheckedFileStream::~CheckedFileStream()
{
    flush();

    if (descriptor >= 0)
        ::close (descriptor);
}

bool CheckedFileStream::fail (int error)
{
    if (status.wasOk())
        status = juce::Result::fail (std::strerror (error));

    return false;
}

bool CheckedFileStream::writeOut (const char* bytes, size_t size)
{
    if (descriptor < 0 || status.failed())
        return false;

    // The system may take part of a write and refuse the rest only on the
    // next: a full disk takes what still fits.
    while (size > 0)
    {
        const auto written = ::write (descriptor, bytes, size);

        if (written < 0 && errno == EINTR)
            continue;

        if (written < 0)
            return fail (errno);

        if (written == 0)
            return fail (ENOSPC);

        bytes += written;
        size -= (size_t) written;
    }

    return true;
}

void CheckedFileStream::flush()
{
    const auto held = std::exchange (buffered, (size_t) 0);
    writeOut (buffer.data(), held);
}

bool CheckedFileStream::write (const void* data, size_t numBytes)
{
    if (descriptor < 0 || status.failed())
        return false;

    position += (juce::int64) numBytes;

    if (buffered + numBytes > buffer.size())
        flush();

    if (numBytes >= buffer.size())
        return writeOut (static_cast<const char*> (data), numBytes);

    std::memcpy (buffer.data() + buffered, data, numBytes);
    buffered += numBytes;
    return status.wasOk();
}

bool CheckedFileStream::setPosition (juce::int64 newPosition)
{
    flush();

    if (descriptor < 0 || status.failed())
        return false;

    if (::lseek (descriptor, (off_t) newPosition, SEEK_SET) < 0)
        return fail (errno);

    position = newPosition;
    return true;
}

juce::Result CheckedFileStream::finish()
{
    flush();

    // Only a file on a disk has anything to wait for: a device such as the
    // null device refuses to be synchronised.
    struct stat info {};

    if (descriptor >= 0 && status.wasOk() && ::fstat (descriptor, &info) == 0 && S_ISREG (info.st_mode) && ::fsync (descriptor) != 0)
        fail (errno);

    return status;
}

namespace
{
    /** Linux gives up on a path after as many links. */
    constexpr int maximumLinksFollowed = 40;

    /** The folder as the system finds it, through any links on the way. */
    juce::File realFolder (const juce::File& folder)
    {
        std::array<char, PATH_MAX> real {};
        return ::realpath (folder.getFullPathName().toRawUTF8(), real.data()) != nullptr ? juce::File (real.data()) : folder;
    }

    /** The file the path leads to through any links, or none when the links
        go round in a loop. A link's target is taken from the real folder the
        link lies in, as the system takes it: "../x" in a folder reached
        through a link is beside that folder's real place. */
    std::optional<juce::File> followLinks (juce::File file)
    {
        for (int followed = 0; file.isSymbolicLink(); ++followed)
        {
            if (followed == maximumLinksFollowed)
                return std::nullopt;

            const auto target = file.getNativeLinkedTarget();
            file = juce::File::isAbsolutePath (target) ? juce::File (target) : realFolder (file.getParentDirectory()).getChildFile (target);
        }

        return file;
    }

    /** Why a file that is there may not be replaced, or ok. */
    juce::Result mayBeReplaced (const juce::File& file, const struct stat& info)
    {
        if (S_ISDIR (info.st_mode))
            return juce::Result::fail ("it is a folder");

        if (! S_ISREG (info.st_mode))
            return juce::Result::fail (notAFileReason);

        if (isMadeReadOnly (info.st_mode))
            return juce::Result::fail ("it is read-only");

        if (::access (file.getFullPathName().toRawUTF8(), W_OK) != 0)
            return juce::Result::fail (std::strerror (errno));

        return juce::Result::ok();
    }
}

juce::Result replaceFileChecked (const juce::File& path, const std::function<void (juce::OutputStream&)>& write)
{
    // A file kept elsewhere and linked in (as dotfile managers link settings
    // files) is replaced where it lives, and the link stays a link.
    const auto file = followLinks (path);

    if (! file.has_value())
        return juce::Result::fail (std::strerror (ELOOP));

    struct stat info {};
    const auto existing = ::stat (file->getFullPathName().toRawUTF8(), &info) == 0;

    if (existing)
        if (const auto allowed = mayBeReplaced (*file, info); allowed.failed())
            return allowed;

    juce::TemporaryFile temporary (*file, juce::TemporaryFile::useHiddenFile);

    {
        CheckedFileStream out (temporary.getFile());
        write (out);

        if (const auto written = out.finish(); written.failed())
            return written;
    }

    // Whoever could read the file before still can, and no one else; where
    // the file system keeps no modes this does nothing, and the file is
    // still saved.
    if (existing)
        ::chmod (temporary.getFile().getFullPathName().toRawUTF8(), info.st_mode & 07777);

    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("it cannot be replaced");

    return juce::Result::ok();
}

} // namespace velorn
