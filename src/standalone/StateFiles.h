#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class VelornAudioProcessor;

/** The strip's whole state in a file of the user's choosing, as the
    Standalone's "Save current state..." and "Load a saved state..." keep it:
    the chunk a host would save, so that files saved by JUCE's own menu
    load as they did. */
namespace velorn::stateFiles
{

/** Writes the processor's state to the file, checked to the last byte: ok,
    or why not ("cannot write /path (No space left on device)"), and then
    the file holds what it held before. */
juce::Result save (juce::AudioProcessor& processor, const juce::File& file);

/** Restores the strip from the file: ok, or why not ("cannot load /path: it
    is not a saved Velorn state"), and then every setting stays as it was. A
    Velorn preset file loads too, as the preset bar would load it. */
juce::Result load (VelornAudioProcessor& processor, const juce::File& file);

} // namespace velorn::stateFiles
