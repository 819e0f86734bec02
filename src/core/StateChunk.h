#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace velorn
{

/** The XML of a saved state's chunk (JUCE's binary wrapper: "VC2!", the
    text's length, the text), or nothing when the chunk is not one or its
    text is not safe to parse: text that is not valid UTF-8 (JUCE's parser
    would read past the end of a malformed multi-byte sequence), or XML that
    is not plain (see PlainXml.h). A project's state comes from anywhere. */
std::unique_ptr<juce::XmlElement> readStateChunkXml (const void* data, int sizeInBytes);

/** A strip's state takes a few kilobytes: a file larger than this, picked
    as a state by mistake, is refused rather than read whole. */
constexpr juce::int64 maximumStateFileBytes = 16 * 1024 * 1024;

} // namespace velorn
