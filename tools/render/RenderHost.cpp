/*
 * Sets up the processor that a render runs through, either a VelornAudioProcessor created here or
 * a hosted VST3 or LV2 binary, and applies states, presets and single settings to it. A non-null
 * builtIn marks the first case and decides the route: loadState and loadPreset then use Velorn's
 * own loaders, and otherwise go through JUCE's general plug-in interface. Failures are thrown as
 * RenderError, but a value beyond a known range is clamped and reported in the returned text.
 * State and preset files go to an OutputTarget that the caller still has to commit.
 */
#include "RenderHost.h"

#include "OutputTarget.h"
#include "RenderError.h"
#include "core/RegularFile.h"
#include "core/StateChunk.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetFile.h"
#include "presets/UserPresets.h"

#include <cmath>
#include <cstdlib>
#include <optional>

namespace velorn::render
{
namespace
{
    /** The URI of the first plug-in that an LV2 bundle's manifest declares. */
    juce::String lv2UriFromBundle (const juce::File& bundle)
    {
        // This is a text scan, not a Turtle parser: it takes each URI in angle brackets and looks
        // at what follows it. A manifest that cannot be read loads as empty text, so the loop does
        // not run and the result is empty.
        const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();
        auto rest = manifest;

        while (rest.contains ("<"))
        {
            const auto uri = rest.fromFirstOccurrenceOf ("<", false, false).upToFirstOccurrenceOf (">", false, false);
            rest = rest.fromFirstOccurrenceOf (">", false, false);

            if (rest.trimStart().startsWith ("a lv2:Plugin"))
                return uri;
        }

        return {};
    }

    // Returns null both when no plug-in is found and when creating it fails; the error text is
    // dropped, and the RenderHost constructor throws its own. The 48000 Hz and 512 samples are
    // only starting values, since renderAudio sets both again before it processes.
    std::unique_ptr<juce::AudioPluginInstance> createFirst (juce::AudioPluginFormat& format, const juce::String& fileOrId)
    {
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, fileOrId);

        if (types.isEmpty())
            return {};

        juce::String error;
        return format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
    }

    /** A .vst3 bundle path, an .lv2 bundle path, or an LV2 URI of an installed plug-in. */
    std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::String& pathOrUri)
    {
        const auto isUri = pathOrUri.contains ("://") || pathOrUri.startsWith ("urn:");
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (pathOrUri);

        if (! isUri && file.getFileExtension() == ".vst3")
        {
            juce::VST3PluginFormat vst3;
            return createFirst (vst3, file.getFullPathName());
        }

        juce::LV2PluginFormat lv2;

        if (isUri)
        {
            lv2.searchPathsForPlugins (lv2.getDefaultLocationsToSearch(), true, false);
            return createFirst (lv2, pathOrUri);
        }

        if (file.isDirectory())
        {
            // The search looks for bundles inside the folders it is given, so it gets the bundle's
            // parent: for /opt/a.lv2 it scans /opt, without going into subfolders. The manifest
            // then tells which of the plug-ins found there is meant.
            lv2.searchPathsForPlugins (juce::FileSearchPath (file.getParentDirectory().getFullPathName()), false, false);
            return createFirst (lv2, lv2UriFromBundle (file));
        }

        return {};
    }

    /** A number that is all there is to the text. */
    bool parseNumber (const juce::String& text, float& value)
    {
        // strtod stops at the first character it cannot use, so end has to reach the end of the
        // text: '3.5dB' stops at the d and is refused. Empty text would pass that test, hence its
        // own check, and isfinite refuses 'nan', 'inf' and an overflow such as '1e999'.
        const auto s = text.trim().toStdString();
        char* end = nullptr;
        const auto parsed = std::strtod (s.c_str(), &end);

        if (s.empty() || end != s.c_str() + s.size() || ! std::isfinite (parsed))
            return false;

        value = static_cast<float> (parsed);
        return true;
    }

    /** The identifier JUCE's VST3 wrapper gives a parameter: its ID's hash, top bit clear. */
    juce::String vst3ParameterId (const juce::String& id)
    {
        return juce::String ((juce::uint32) id.hashCode() & 0x7fffffffu);
    }
}

RenderHost::RenderHost (const juce::String& pluginPathOrUri)
{
    if (pluginPathOrUri.isEmpty())
    {
        auto velorn = std::make_unique<VelornAudioProcessor>();
        builtIn = velorn.get();
        processor = std::move (velorn);
        return;
    }

    processor = loadPlugin (pluginPathOrUri);

    if (processor == nullptr)
        throw RenderError ("cannot load a VST3 or LV2 plug-in from '" + pluginPathOrUri.toStdString() + "'");
}

// Identifiers are tried on every parameter before names are, so an identifier wins over an equal
// name earlier in the list. The endings let a short identifier find a longer one: 'mix' matches
// 'urn:x:mix' or 'urn:x#mix', and the first match is returned. The result is null when nothing
// matches.
juce::AudioProcessorParameter* RenderHost::findParameter (const juce::String& idOrName) const
{
    const auto vst3Id = vst3ParameterId (idOrName);

    for (auto* parameter : processor->getParameters())
    {
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (withId->paramID == idOrName || withId->paramID == vst3Id
                || withId->paramID.endsWith (":" + idOrName) || withId->paramID.endsWith ("#" + idOrName))
                return parameter;

        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
        {
            const auto id = hosted->getParameterID();

            if (id == idOrName || id == vst3Id || id.endsWith (":" + idOrName) || id.endsWith ("#" + idOrName)
                || id.endsWith ("/" + idOrName))
                return parameter;
        }
    }

    juce::AudioProcessorParameter* byName = nullptr;

    for (auto* parameter : processor->getParameters())
    {
        // The loop runs on after a match, because a second parameter of that name has to raise the
        // error instead of being silently passed over.
        if (parameter->getName (1024) == idOrName)
        {
            if (byName != nullptr)
                throw RenderError ("parameter name '" + idOrName.toStdString() + "' is ambiguous: use its identifier");

            byName = parameter;
        }
    }

    return byName;
}

juce::String RenderHost::setParameter (const juce::String& idOrName, const juce::String& valueText)
{
    auto* parameter = findParameter (idOrName);

    if (parameter == nullptr)
        throw RenderError ("unknown parameter '" + idOrName.toStdString() + "'");

    float plain = 0.0f;

    if (! parseNumber (valueText, plain))
        throw RenderError ("value of " + idOrName.toStdString() + " is not a number: '" + valueText.toStdString() + "'");

    // A hosted plug-in turns the plain value into its own normalised one (an
    // LV2 port's range is linear, a VST3 parameter's may be skewed). A
    // hosted Velorn's own settings are worked out from Velorn's ranges: the
    // text of a choice's value is its name, not its number.
    float normalised = 0.0f;
    auto* hostedInstance = dynamic_cast<juce::AudioPluginInstance*> (processor.get());
    juce::RangedAudioParameter* own = nullptr;

    // own is set only when the text matches one of Velorn's parameters and the hosted parameter
    // has that same name too; a different plug-in that merely shares an identifier keeps its own
    // conversion.
    if (builtIn == nullptr)
        for (auto* candidate : ownLayout.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (candidate);
                ranged != nullptr && (ranged->getParameterID() == idOrName || ranged->getName (100) == idOrName)
                && ranged->getName (100) == parameter->getName (100))
                own = ranged;

    // The first case covers the built-in processor. A switch is on from 0.5 upwards. The LV2 case
    // maps linearly even where Velorn's range is skewed: in a range of -60 to 0, -15 gives (-15 +
    // 60) / 60 = 0.75. A parameter that fits no case has its plain value turned into text for the
    // plug-in to read.
    if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        normalised = ranged->convertTo0to1 (plain);
    else if (parameter->isBoolean())
        normalised = plain >= 0.5f ? 1.0f : 0.0f;
    else if (own != nullptr && hostedInstance != nullptr && hostedInstance->getPluginDescription().pluginFormatName == "LV2")
        normalised = (plain - own->getNormalisableRange().start) / (own->getNormalisableRange().end - own->getNormalisableRange().start);
    else if (own != nullptr)
        normalised = own->convertTo0to1 (plain);
    else
        normalised = parameter->getValueForText (juce::String (plain));

    // The linear case can leave 0 to 1, as 6 in a range of -60 to 0 gives 1.1, so the result is
    // clamped before it is sent.
    parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));

    const auto* known = own != nullptr ? own : dynamic_cast<juce::RangedAudioParameter*> (parameter);

    if (known == nullptr)
        return {};

    const auto& range = known->getNormalisableRange();

    if (plain >= range.start && plain <= range.end)
        return {};

    const auto used = plain < range.start ? range.start : range.end;
    return idOrName + "=" + valueText + " is beyond its range, " + juce::String (range.start) + " to " + juce::String (range.end)
           + "; " + juce::String (used) + " is used";
}

void RenderHost::loadState (const juce::File& file)
{
    juce::MemoryBlock chunk;

    if (const auto read = readSmallFile (file, maximumStateFileBytes, "a saved state", chunk); read.failed())
        throw RenderError ("cannot read state file " + file.getFullPathName().toStdString() + ": " + read.getErrorMessage().toStdString());

    // A chunk the processor cannot read leaves it at its defaults: say so rather than render with them.
    if (builtIn != nullptr)
    {
        if (! builtIn->restoreState (chunk.getData(), (int) chunk.getSize()))
            throw RenderError ("not a Velorn state chunk: " + file.getFullPathName().toStdString());

        return;
    }

    // The built-in processor reports whether it took the chunk, but setStateInformation returns
    // nothing, so for a hosted plug-in an empty chunk is the only one refused here.
    if (chunk.isEmpty())
        throw RenderError ("empty state file " + file.getFullPathName().toStdString());

    processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
}

juce::MemoryBlock RenderHost::getState()
{
    juce::MemoryBlock chunk;
    processor->getStateInformation (chunk);
    return chunk;
}

std::unique_ptr<OutputTarget> RenderHost::writeState (const juce::File& file, const juce::MemoryBlock& chunk)
{
    return writeWhole (file, "state file " + file.getFullPathName().toStdString(), chunk.getData(), chunk.getSize());
}

// Each line has five columns parted by tabs, as the range text holds a tab of its own before the
// default. The identifier stays empty when the parameter's type offers none.
juce::String RenderHost::describeParameters()
{
    juce::String text;

    for (auto* parameter : processor->getParameters())
    {
        juce::String id;

        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            id = withId->paramID;
        else if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            id = hosted->getParameterID();

        juce::String range;

        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            const auto& r = ranged->getNormalisableRange();
            range = juce::String (r.start) + " to " + juce::String (r.end)
                  + "\tdefault " + juce::String (ranged->convertFrom0to1 (ranged->getDefaultValue()));
        }
        else
        {
            range = "normalised 0 to 1\tdefault " + juce::String (parameter->getDefaultValue());
        }

        text << id << "\t" << parameter->getName (1024) << "\t" << range << "\t" << parameter->getLabel() << "\n";
    }

    return text;
}

namespace
{
    // The first match in the order of the list wins, so when two groups hold the same name,
    // 'Group/Name' picks the one meant.
    std::optional<UserPreset> findUserPreset (const juce::String& name)
    {
        for (const auto& preset : listUserPresets())
            if (preset.name.equalsIgnoreCase (name) || (preset.group + "/" + preset.name).equalsIgnoreCase (name))
                return preset;

        return {};
    }
}

// A factory name comes first, then a user preset's, then a path, so a file in the working
// directory that has a preset's name is not the one loaded.
void RenderHost::loadPreset (const juce::String& nameOrPath)
{
    const auto factoryIndex = findFactoryPreset (nameOrPath);

    if (factoryIndex >= 0 && builtIn != nullptr)
    {
        builtIn->presets.loadFactoryPreset (factoryIndex);
        return;
    }

    if (factoryIndex >= 0)
    {
        for (int program = 0; program < processor->getNumPrograms(); ++program)
        {
            if (processor->getProgramName (program).equalsIgnoreCase (nameOrPath))
            {
                processor->setCurrentProgram (program);
                return;
            }
        }

        throw RenderError ("the plug-in has no program named '" + nameOrPath.toStdString() + "'");
    }

    const auto file = findPresetFile (nameOrPath);

    if (! file.existsAsFile())
        throw RenderError ("no preset named '" + nameOrPath.toStdString() + "' and no such file (see --list-presets)");

    if (builtIn != nullptr)
    {
        if (const auto loaded = builtIn->presets.loadPresetFile (file); loaded.failed())
            throw RenderError (loaded.getErrorMessage().toStdString());

        return;
    }

    // A hosted plug-in gets the preset's settings one parameter at a time,
    // read against a reference processor's ranges.
    VelornAudioProcessor reference;
    // The file is read before the first setting is made, so one that cannot be read leaves the
    // plug-in unchanged.
    const auto read = readPresetFile (file, reference.parameters);

    if (! read.preset.has_value())
        throw RenderError ("Cannot load " + file.getFileName().toStdString() + ": " + read.error.toStdString() + ".");

    // presetParameterIds and values.plain run in the same order, so one index serves both.
    // setParameter throws at the first identifier the plug-in lacks, with the settings before it
    // already made.
    for (size_t i = 0; i < presetParameterIds.size(); ++i)
        setParameter (presetParameterIds[i], juce::String (read.preset->values.plain[i]));
}

juce::File RenderHost::findPresetFile (const juce::String& nameOrPath)
{
    if (findFactoryPreset (nameOrPath) >= 0)
        return {};

    const auto user = findUserPreset (nameOrPath);
    return user.has_value() ? user->file : juce::File::getCurrentWorkingDirectory().getChildFile (nameOrPath);
}

PresetValues RenderHost::capturePreset() const
{
    // Only for the built-in processor, which jassert checks in debug builds alone; parseOptions
    // keeps to this by refusing --save-preset together with --plugin.
    jassert (builtIn != nullptr);
    return capturePresetValues (builtIn->parameters);
}

std::unique_ptr<OutputTarget> RenderHost::writePreset (const juce::File& file, const PresetValues& values)
{
    const PresetFileContents preset { file.getFileNameWithoutExtension(), "User", values };
    const auto text = presetFileText (preset);
    // The pointer belongs to text, which has to live until writeWhole has taken the bytes; the
    // count leaves out the closing zero.
    return writeWhole (file, "preset file " + file.getFullPathName().toStdString(), text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::String RenderHost::describePresets()
{
    juce::String text;

    for (const auto& preset : factoryPresets())
        text << preset.group << " / " << preset.name << ": " << preset.summary << "\n";

    for (const auto& preset : listUserPresets())
        text << "User: " << preset.group << " / " << preset.name << " (" << preset.file.getFullPathName() << ")\n";

    return text;
}

} // namespace velorn::render
