#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace velorn::render
{

struct RenderOptions
{
    juce::File input;
    juce::File output;
    juce::File keyFile;   ///< the key input's signal; none when empty
    bool demo = false;
    bool listParameters = false;
    bool listPresets = false;
    juce::String preset;       ///< a factory or user preset's name, or a preset file; none when empty
    juce::File savePresetFile;
    int blockSize = 512;
    int bitsPerSample = 32;
    std::vector<std::pair<juce::String, juce::String>> settings;   ///< identifier or name, value text
    juce::File stateFile;
    juce::File saveStateFile;
    juce::File metersFile;
    juce::File snapshotFile;   ///< a PNG of the window at the end of the render; none when empty
    int snapshotWidth = 1600;
    int snapshotHeight = 760;
    juce::String snapshotView = "main";   ///< the main view, or the section whose focus view is open
    juce::String plugin;   ///< path of a VST3 or LV2 bundle, or an LV2 URI; empty for the built-in processor
};

/** The views --snapshot-view names, in the order of the focus sections. */
extern const juce::StringArray snapshotViews;

/** Parses the arguments after the program name. Throws UsageError. */
RenderOptions parseOptions (const juce::StringArray& args);

extern const char* const usageText;

} // namespace velorn::render
