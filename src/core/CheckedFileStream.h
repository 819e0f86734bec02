#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace velorn
{

/** A new file written through a descriptor of its own, which notices every
    byte that does not reach it. JUCE's FileOutputStream reports a write that
    fails outright but not one the system cuts short, as it does when the
    disk fills or the file size limit is reached, and juce::File's
    replaceWithData and replaceWithText ignore failures: either puts a file
    cut short in place of a good one and calls it done. Write what is to be
    replaced to one of these first, and put it in place only once finish()
    has succeeded. */
class CheckedFileStream final : public juce::OutputStream
{
public:
    /** Creates the file, or empties it if it is there. */
    explicit CheckedFileStream (const juce::File& file);
    ~CheckedFileStream() override;

    CheckedFileStream (const CheckedFileStream&) = delete;
    CheckedFileStream& operator= (const CheckedFileStream&) = delete;

    bool openedOk() const noexcept { return descriptor >= 0; }
    /** True once a write has failed; finish() says why. */
    bool hasFailed() const noexcept { return status.failed(); }

    /** Writes out what is held back and waits until the disk holds it: the
        first failure since the file was opened ("No space left on device"),
        or ok. */
    juce::Result finish();

    void flush() override;
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;
    bool write (const void* data, size_t numBytes) override;

private:
    bool writeOut (const char* bytes, size_t size);
    bool fail (int error);

    static constexpr size_t bufferBytes = 65536;

    int descriptor = -1;
    juce::int64 position = 0;
    std::vector<char> buffer;
    size_t buffered = 0;
    juce::Result status = juce::Result::ok();
};

/** Replaces the file with what write puts into the stream, written first to
    a hidden temporary file beside it through a CheckedFileStream: ok, or why
    not ("No space left on device", "it is read-only"), and then the file
    holds what it held before and no temporary file is left. Through a link,
    the file it leads to is replaced and the link stays; the replaced file
    keeps its permissions. A folder, a pipe or a device, and a file that no
    one may write, are refused untouched. */
juce::Result replaceFileChecked (const juce::File& file, const std::function<void (juce::OutputStream&)>& write);

} // namespace velorn
