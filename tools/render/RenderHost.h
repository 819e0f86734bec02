#pragma once

#include "OutputTarget.h"
#include "core/PluginProcessor.h"
#include "presets/PresetValues.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace velorn::render
{

/** The processor a render runs through: the built-in VelornAudioProcessor, or
    a VST3 or LV2 plug-in binary loaded through JUCE's hosting. */
class RenderHost
{
public:
    /** pluginPathOrUri empty: the built-in processor. Throws RenderError. */
    explicit RenderHost (const juce::String& pluginPathOrUri);

    juce::AudioProcessor& getProcessor() noexcept { return *processor; }

    /** The built-in processor, whose published values the meters read; nullptr when hosting. */
    VelornAudioProcessor* getBuiltIn() noexcept { return builtIn; }

    /** Sets a parameter by identifier (or, for other plug-ins, by name) from a
        value in plain units; a value beyond the parameter's range sets its
        nearer end. Returns what to tell the user of that, or nothing. Throws
        RenderError. */
    juce::String setParameter (const juce::String& idOrName, const juce::String& valueText);

    void loadState (const juce::File& file);

    /** The processor's state chunk, as a host saves it. */
    juce::MemoryBlock getState();

    /** Writes a state chunk, to replace the file whole once the target is
        committed. Throws RenderError. */
    static std::unique_ptr<OutputTarget> writeState (const juce::File& file, const juce::MemoryBlock& chunk);

    /** Loads a factory preset or a user preset by name (ignoring case; a user
        preset may be named "Group/Name"), or a preset file by its path. A
        hosted plug-in loads a factory preset as the program of that name.
        Throws RenderError. */
    void loadPreset (const juce::String& nameOrPath);

    /** The file loadPreset reads for a name or path: a user preset's file or
        the file of that path; none for a factory preset. */
    static juce::File findPresetFile (const juce::String& nameOrPath);

    /** The built-in processor's settings, as a preset holds them. */
    PresetValues capturePreset() const;

    /** Writes settings as a preset file named after the file, to replace it
        once the target is committed. Throws RenderError. */
    static std::unique_ptr<OutputTarget> writePreset (const juce::File& file, const PresetValues& values);

    /** One line per factory preset and per user preset. */
    static juce::String describePresets();

    /** One line per parameter: identifier, name, range, default and unit. */
    juce::String describeParameters();

private:
    juce::AudioProcessorParameter* findParameter (const juce::String& idOrName) const;

    std::unique_ptr<juce::AudioProcessor> processor;
    VelornAudioProcessor* builtIn = nullptr;
    VelornAudioProcessor ownLayout;   ///< Velorn's own parameters, whose ranges a hosted Velorn shares
};

} // namespace velorn::render
