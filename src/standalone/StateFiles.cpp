/*
 * Saves the processor's state chunk to a file and loads it back, reporting failures as a Result
 * whose message names the file. Loading reads the bytes once, then tries them as a state chunk and
 * after that as preset text. The processor is touched by the second attempt only if the text
 * parsed as a preset.
 */
#include "StateFiles.h"

#include "../core/CheckedFileStream.h"
#include "../core/PluginProcessor.h"
#include "../core/RegularFile.h"
#include "../core/StateChunk.h"
#include "../presets/PresetFile.h"

namespace velorn::stateFiles
{

namespace
{
    juce::Result refused (const juce::File& file, const juce::String& reason)
    {
        return juce::Result::fail ("cannot load " + file.getFullPathName() + ": " + reason);
    }
}

juce::Result save (juce::AudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    // The chunk is complete in memory before the file is replaced.
    const auto written = replaceFileChecked (file, [&state] (juce::OutputStream& out) { out.write (state.getData(), state.getSize()); });

    if (written.failed())
        return juce::Result::fail ("cannot write " + file.getFullPathName() + " (" + written.getErrorMessage() + ")");

    return juce::Result::ok();
}

juce::Result load (VelornAudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock state;

    // Refuses a file over the size limit before the processor sees any of it.
    if (const auto read = readSmallFile (file, maximumStateFileBytes, "a saved state", state); read.failed())
        return refused (file, read.getErrorMessage());

    if (processor.restoreState (state.getData(), (int) state.getSize()))
        return juce::Result::ok();

    // A preset (from the preset bar's folder, or one shared by someone) loads
    // as the preset bar loads one: its settings, with its name in the bar.
    auto asPreset = readPresetText (state, processor.parameters);

    if (asPreset.preset.has_value())
    {
        processor.presets.loadPresetFrom (std::move (*asPreset.preset), file);
        return juce::Result::ok();
    }

    // A Velorn preset that failed to parse gives its own error; other content gets the general
    // message.
    return refused (file, asPreset.isVelornPreset ? "it is a Velorn preset, but " + asPreset.error
                                                  : "it is not a saved Velorn state");
}

} // namespace velorn::stateFiles
