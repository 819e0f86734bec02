// libFuzzer target for the two readers of outside bytes. Any bytes handed to
// setStateInformation must neither crash nor leave a parameter outside its
// range, even after switching to the other A/B slot the bytes held, and the
// state must still save. The same bytes read as a preset file (one a user
// downloaded) are refused with a message, or give values inside their
// ranges that load as any preset does. Either way a preset's name stays one
// short line. And where the check of XML from outside lets the bytes through
// at a depth, JUCE's parser makes no deeper tree of them.

#include "../XmlTreeDepth.h"
#include "core/PlainXml.h"
#include "core/PluginProcessor.h"
#include "presets/PresetFile.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
    void abortUnlessEveryParameterIsInRange (const VelornAudioProcessor& processor)
    {
        for (const auto* parameter : processor.getParameters())
        {
            const auto value = parameter->getValue();

            if (! (value >= 0.0f && value <= 1.0f))
                std::abort();
        }
    }

    void abortUnlessTheNameIsOneShortLine (const juce::String& name)
    {
        if (name.length() > velorn::maximumPresetNameLength || name != velorn::shownPresetName (name))
            std::abort();
    }

    void readAsAPreset (VelornAudioProcessor& processor, const std::uint8_t* data, std::size_t size)
    {
        const juce::MemoryBlock bytes (data, size);
        const auto read = velorn::readPresetText (bytes, processor.parameters);

        if (read.preset.has_value() == read.error.isNotEmpty())
            std::abort();   // either a preset or a reason, never both or neither

        if (! read.preset.has_value())
            return;

        abortUnlessTheNameIsOneShortLine (read.preset->name);
        abortUnlessTheNameIsOneShortLine (read.preset->group);

        for (size_t i = 0; i < velorn::presetParameterIds.size(); ++i)
        {
            const auto plain = read.preset->values.plain[i];
            const auto& range = processor.parameters.getParameter (velorn::presetParameterIds[i])->getNormalisableRange();

            if (! (plain >= range.start && plain <= range.end))
                std::abort();
        }

        processor.presets.loadPreset (*read.preset);
        abortUnlessEveryParameterIsInRange (processor);
    }

    /** Texts the check passes are parsed here; at this fuzzer's lengths the
        parser cannot nest deep enough to overflow the stack. */
    void abortUnlessTheCheckKnowsTheDepth (const std::uint8_t* data, std::size_t size)
    {
        constexpr int depth = 3;
        const auto* text = reinterpret_cast<const char*> (data);

        if (size > (1 << 16) || ! juce::CharPointer_UTF8::isValidString (text, (int) size))
            return;

        const auto xmlText = juce::String::fromUTF8 (text, (int) size);

        if (velorn::plainXml::examine (xmlText.toRawUTF8(), depth) != velorn::plainXml::Shape::plain)
            return;

        if (const auto tree = juce::parseXML (xmlText); tree != nullptr && velorn::test::treeDepth (*tree) > depth)
            std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Made once and never destroyed: the fuzzer exits without unwinding
    // JUCE's own shutdown, which would otherwise run twice.
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    static auto& processor = *new VelornAudioProcessor();
    juce::ignoreUnused (juce);

    processor.setStateInformation (data, (int) std::min<std::size_t> (size, 1 << 20));

    // A restored A/B slot is applied like any preset: limited to the ranges.
    processor.presets.selectSlot (processor.presets.getActiveSlot() == velorn::PresetSession::slotA
                                      ? velorn::PresetSession::slotB : velorn::PresetSession::slotA);
    abortUnlessEveryParameterIsInRange (processor);
    abortUnlessTheNameIsOneShortLine (processor.presets.getPresetName());

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    if (saved.getSize() <= 9)
        std::abort();

    readAsAPreset (processor, data, std::min<std::size_t> (size, 1 << 20));
    abortUnlessTheCheckKnowsTheDepth (data, size);
    return 0;
}
