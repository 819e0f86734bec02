/*
 * Checks a chunk step by step before the XML parser sees it: size and magic number, stored length,
 * UTF-8, then the shape of the XML. Any failed check returns null, which restoreState answers with
 * false.
 */
#include "StateChunk.h"

#include "PlainXml.h"

namespace velorn
{

namespace
{
    constexpr juce::uint32 chunkMagic = 0x21324356;   // "VC2!"
    constexpr int chunkHeaderBytes = 8;
}

std::unique_ptr<juce::XmlElement> readStateChunkXml (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= chunkHeaderBytes || juce::ByteOrder::littleEndianInt (data) != chunkMagic)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    // A stored length of 0x80000000 or more turns negative in the cast and is refused here.
    if (length <= 0)
        return {};

    const auto* text = static_cast<const char*> (data) + chunkHeaderBytes;
    // Keeps the read inside the buffer: 108 bytes with a stored length of 500 give 100 bytes of
    // text.
    const auto textBytes = juce::jmin (sizeInBytes - chunkHeaderBytes, length);

    if (! juce::CharPointer_UTF8::isValidString (text, textBytes))
        return {};

    // The text as JUCE's parser reads it, up to a NUL byte if there is one.
    const auto xmlText = juce::String::fromUTF8 (text, textBytes);

    if (plainXml::examine (xmlText.toRawUTF8()) != plainXml::Shape::plain)
        return {};

    return juce::parseXML (xmlText);
}

} // namespace velorn
