/*
 * Loads the candidate whole into memory and lets it through only when checks on its bytes agree,
 * each run only if the one before passed.
 */
#include "PlainXmlFile.h"

#include "PlainXml.h"
#include "RegularFile.h"

#include <cstring>

namespace velorn::plainXml
{

bool isPlainTextFile (const juce::File& file)
{
    juce::MemoryBlock bytes;

    // The file kind is tested first, so loadFileAsData never touches a file that isRegularFile
    // turns down.
    if (! isRegularFile (file) || ! file.loadFileAsData (bytes))
        return false;

    const auto* text = static_cast<const char*> (bytes.getData());
    const auto size = bytes.getSize();

    // isValidString stops at a NUL byte; text has none.
    return std::memchr (text, 0, size) == nullptr && juce::CharPointer_UTF8::isValidString (text, (int) size)
             && examine ({ text, size }) == Shape::plain;
}

} // namespace velorn::plainXml
