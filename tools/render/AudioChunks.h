#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

namespace velorn::render
{

/** What the chunks of a WAV (RIFF or RF64) or AIFF file say about its
    layout, read before JUCE's readers see the file. */
struct ChunkLayout
{
    /** Where the samples start: after the header of a WAV's data chunk, or
        after an AIFF's SSND header and its offset. */
    std::optional<juce::int64> sampleDataStart;

    /** The name of a chunk other than the samples that claims more bytes
        than the file has left. JUCE's readers allocate what such a chunk
        claims and walk it (a 145-byte file kept one busy for minutes). The
        samples' chunk may run past the end: a recording cut short. */
    std::optional<std::string> chunkPastTheEnd;

    /** A WAV whose data chunk says it is empty while what follows it is no
        chunk (its first four bytes are no printable name): a writer that
        stopped before it wrote the size (JUCE's writer fills it in only
        when it closes the file). */
    bool samplesUnsized = false;
};

/** Walks the chunks from the start of the stream; a layout with nothing
    known for a stream that is neither RIFF, RF64 nor an AIFF form. */
ChunkLayout readChunkLayout (juce::InputStream& in);

} // namespace velorn::render
