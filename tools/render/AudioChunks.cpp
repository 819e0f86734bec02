#include "AudioChunks.h"

#include <algorithm>
#include <array>

namespace velorn::render
{

namespace
{
    bool isId (int id, const char* name) noexcept
    {
        return id == (int) juce::ByteOrder::bigEndianInt (name);
    }

    bool isPrintable (char c) noexcept
    {
        return c >= 0x20 && c < 0x7f;
    }

    /** The four characters of a chunk's name, first to last. */
    std::array<char, 4> charactersOf (int id) noexcept
    {
        const auto bits = (juce::uint32) id;
        return { (char) (bits >> 24), (char) (bits >> 16), (char) (bits >> 8), (char) bits };
    }

    /** A chunk's four-character name, with anything unprintable as '?'. */
    std::string nameOf (int id)
    {
        std::string name;

        for (const auto c : charactersOf (id))
            name += isPrintable (c) ? c : '?';

        return name;
    }

    /** Whether four bytes read as a chunk's name are one: every chunk is
        named in printable characters; samples seldom are. */
    bool isChunkName (int id) noexcept
    {
        const auto characters = charactersOf (id);
        return std::all_of (characters.begin(), characters.end(), isPrintable);
    }
}

ChunkLayout readChunkLayout (juce::InputStream& in)
{
    ChunkLayout layout;
    in.setPosition (0);
    const auto form = in.readIntBigEndian();
    const auto isRiff = isId (form, "RIFF") || isId (form, "RF64");
    const auto isAiff = isId (form, "FORM");

    if (! isRiff && ! isAiff)
        return layout;

    in.skipNextBytes (8);   // the form's size, and WAVE, AIFF or AIFC

    constexpr juce::int64 chunkHeaderBytes = 8;
    constexpr juce::int64 ssndHeaderBytes = 8;   // an AIFF's SSND chunk: offset and block size
    const auto end = in.getTotalLength();
    auto afterEmptySamples = false;

    while (in.getPosition() + chunkHeaderBytes <= end)
    {
        const auto id = in.readIntBigEndian();

        if (afterEmptySamples && ! isChunkName (id))
        {
            layout.samplesUnsized = true;
            break;
        }

        const auto size = (juce::int64) (juce::uint32) (isAiff ? in.readIntBigEndian() : in.readInt());
        const auto start = in.getPosition();
        const auto isSamples = isRiff ? isId (id, "data") : isId (id, "SSND");

        if (isSamples)
            layout.sampleDataStart = isRiff ? start : start + ssndHeaderBytes + (juce::int64) (juce::uint32) in.readIntBigEndian();

        if (start + size > end)
        {
            if (! isSamples)
                layout.chunkPastTheEnd = nameOf (id);

            break;
        }

        afterEmptySamples = isRiff && isSamples && size == 0;

        // Chunks are padded to an even length.
        in.setPosition (start + size + (size & 1));
    }

    return layout;
}

} // namespace velorn::render
