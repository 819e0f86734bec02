#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/* Loads the built plug-in binaries the way hosts do, through JUCE's VST3
   and LV2 hosting. */
namespace velorn::test
{

inline const char* const lv2Uri = VELORN_LV2_URI;

/** The binaries under test: the build's, or others named in the
    environment (the package check points these at an unpacked package). */
inline juce::String vst3Bundle()
{
    return juce::SystemStats::getEnvironmentVariable ("VELORN_CHECK_VST3_BUNDLE", VELORN_VST3_BUNDLE);
}

inline juce::String lv2Folder()
{
    return juce::SystemStats::getEnvironmentVariable ("VELORN_CHECK_LV2_FOLDER", VELORN_LV2_FOLDER);
}

inline std::unique_ptr<juce::AudioPluginInstance> loadVst3()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, vst3Bundle());

    if (types.isEmpty())
        return {};

    juce::String error;
    return format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
}

inline std::unique_ptr<juce::AudioPluginInstance> loadLv2()
{
    juce::LV2PluginFormat format;
    const auto found = format.searchPathsForPlugins (juce::FileSearchPath (lv2Folder()), true, false);

    if (! found.contains (lv2Uri))
        return {};

    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, lv2Uri);

    if (types.isEmpty())
        return {};

    juce::String error;
    return format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
}

/** Processes a block of the main signal as a host does: in a buffer as wide
    as all of the plug-in's buses (the key input, where a format cannot
    switch it off, gets silence), handing back the main channels. */
inline void processMain (juce::AudioProcessor& plugin, juce::AudioBuffer<float>& main, juce::MidiBuffer& midi)
{
    const auto width = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels(), main.getNumChannels());

    if (width == main.getNumChannels())
    {
        plugin.processBlock (main, midi);
        return;
    }

    juce::AudioBuffer<float> all (width, main.getNumSamples());
    all.clear();

    for (int c = 0; c < main.getNumChannels(); ++c)
        all.copyFrom (c, 0, main, c, 0, main.getNumSamples());

    plugin.processBlock (all, midi);

    for (int c = 0; c < main.getNumChannels(); ++c)
        main.copyFrom (c, 0, all, c, 0, main.getNumSamples());
}

} // namespace velorn::test
