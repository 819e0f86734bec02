#include "PresetFile.h"

#include "../core/CheckedFileStream.h"
#include "../core/PlainXml.h"
#include "../core/RegularFile.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace velorn
{

namespace
{
    const juce::Identifier rootTag { "VelornPreset" };
    const juce::Identifier parameterTag { "PARAM" };

    PresetReadResult refused (const juce::String& why)
    {
        return { std::nullopt, why };
    }

    /** A number written as plain decimal text with a decimal point, and
        nothing else. Read the same in every locale (std::from_chars, unlike
        strtod, ignores it): a host that takes the user's (a decimal comma in
        German or French) leaves it in force while the plug-in reads its
        files. JUCE's own reader overflows an int on an exponent of ten
        digits, so a hostile file never reaches it. */
    std::optional<double> strictNumber (const juce::String& text)
    {
        const auto trimmed = text.trim().toStdString();
        const auto* first = trimmed.data() + (trimmed.size() > 1 && trimmed[0] == '+' ? 1 : 0);
        const auto* last = trimmed.data() + trimmed.size();
        double value = 0.0;
        const auto [end, error] = std::from_chars (first, last, value);

        if (trimmed.empty() || error != std::errc() || end != last || ! std::isfinite (value))
            return {};

        return value;
    }
}

juce::String shownPresetName (const juce::String& name)
{
    juce::String shown;

    for (const auto c : name)
    {
        const auto control = c < 32 || (c >= 127 && c < 160);
        shown << juce::String::charToString (control ? (juce::juce_wchar) ' ' : c);
    }

    return shown.trim().substring (0, maximumPresetNameLength).trimEnd();
}

juce::String presetFileText (const PresetFileContents& preset)
{
    juce::XmlElement root (rootTag);
    root.setAttribute ("formatVersion", presetFormatVersion);
    root.setAttribute ("velornVersion", VELORN_VERSION_TEXT);
    root.setAttribute ("name", preset.name);
    root.setAttribute ("group", preset.group);

    for (size_t i = 0; i < presetParameterIds.size(); ++i)
    {
        auto* child = root.createNewChildElement (parameterTag);
        child->setAttribute ("id", presetParameterIds[i]);
        child->setAttribute ("value", (double) preset.values.plain[i]);
    }

    juce::XmlElement::TextFormat format;
    format.newLineChars = "\n";   // a text file of the desktop's kind
    return root.toString (format);
}

PresetReadResult readPresetText (const juce::MemoryBlock& bytes, const juce::AudioProcessorValueTreeState& state)
{
    if ((juce::int64) bytes.getSize() > maximumPresetFileBytes)
        return refused ("it is too large to be a preset");

    if (bytes.isEmpty())
        return refused ("it is empty");

    const auto* data = static_cast<const char*> (bytes.getData());

    if (! juce::CharPointer_UTF8::isValidString (data, (int) bytes.getSize()))
        return refused ("it is not UTF-8 text");

    const auto text = juce::String::fromUTF8 (data, (int) bytes.getSize());

    // A preset nests two deep, in plain XML; anything else could take the
    // parser down with it (see PlainXml.h).
    if (plainXml::examine (text.toRawUTF8()) != plainXml::Shape::plain)
        return refused ("it is not a Velorn preset");

    juce::XmlDocument document (text);
    const auto root = document.getDocumentElement();

    if (root == nullptr)
        return refused (document.getLastParseError().isEmpty() ? "it is not XML"
                                                                : "it is not readable XML (" + document.getLastParseError() + ")");

    if (! root->hasTagName (rootTag.toString()))
        return refused ("it is not a Velorn preset");

    const auto refusedPreset = [] (const juce::String& why) { return PresetReadResult { std::nullopt, why, true }; };

    PresetFileContents preset;
    preset.name = shownPresetName (root->getStringAttribute ("name"));
    preset.group = shownPresetName (root->getStringAttribute ("group"));
    preset.values = defaultPresetValues (state);

    for (const auto* child : root->getChildWithTagNameIterator (parameterTag.toString()))
    {
        const auto id = child->getStringAttribute ("id");
        const auto index = presetParameterIndex (id);

        if (index < 0)
            continue;   // a setting of a later version, or one a preset never holds

        const auto value = strictNumber (child->getStringAttribute ("value"));
        const auto& range = state.getParameter (id)->getNormalisableRange();

        if (! value.has_value())
            return refusedPreset ("the value of \"" + id + "\" is not a number");

        if (*value < range.start || *value > range.end)
            return refusedPreset ("the value of \"" + id + "\" lies outside its range ("
                            + juce::String (range.start) + " to " + juce::String (range.end) + ")");

        preset.values.plain[(size_t) index] = (float) *value;
    }

    return { preset, {}, true };
}

PresetReadResult readPresetFile (const juce::File& file, const juce::AudioProcessorValueTreeState& state)
{
    juce::MemoryBlock bytes;

    if (const auto read = readSmallFile (file, maximumPresetFileBytes, "a preset", bytes); read.failed())
        return refused (read.getErrorMessage());

    return readPresetText (bytes, state);
}

juce::Result writePresetFile (const juce::File& file, const PresetFileContents& preset)
{
    if (! file.getParentDirectory().isDirectory())
        return juce::Result::fail ("the folder " + file.getParentDirectory().getFullPathName() + " does not exist");

    // Checked to the last byte: a disk that fills part-way through would
    // otherwise put a preset cut short in place of the one saved before.
    const auto written = replaceFileChecked (file, [&preset] (juce::OutputStream& out)
    {
        out.writeText (presetFileText (preset), false, false, nullptr);
    });

    if (written.failed())
        return juce::Result::fail ("cannot write " + file.getFullPathName() + " (" + written.getErrorMessage() + ")");

    return juce::Result::ok();
}

} // namespace velorn
