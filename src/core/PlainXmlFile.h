#pragma once

#include <juce_core/juce_core.h>

namespace velorn::plainXml
{

/** Whether a settings file from outside is one JUCE's parser may be given:
    UTF-8 text without a NUL byte, and plain (see examine). A file that
    cannot be read is not, nor a named pipe or a device. */
bool isPlainTextFile (const juce::File& file);

} // namespace velorn::plainXml
