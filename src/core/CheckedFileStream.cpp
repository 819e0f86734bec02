#include "CheckedFileStream.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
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

    if (descriptor >= 0 && status.wasOk() && ::fsync (descriptor) != 0)
        fail (errno);

    return status;
}

juce::Result replaceFileChecked (const juce::File& file, const std::function<void (juce::OutputStream&)>& write)
{
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);

    {
        CheckedFileStream out (temporary.getFile());
        write (out);

        if (const auto written = out.finish(); written.failed())
            return written;
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("it cannot be replaced");

    return juce::Result::ok();
}

} // namespace velorn
