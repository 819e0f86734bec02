#pragma once

#include "OutputTarget.h"
#include "core/PluginProcessor.h"

#include <memory>

namespace velorn::render
{

/** Velorn's window, open on a processor while it renders, so that a picture
    of it shows what a user would see at the end of the file. The window
    keeps its size preference in a folder of its own for its lifetime: a
    picture never changes the size the user's windows open at. */
class WindowSnapshot
{
public:
    /** view: 0 for the main view, else the focus section to open. */
    WindowSnapshot (VelornAudioProcessor& processor, int width, int height, int view);
    ~WindowSnapshot();

    /** Lets the window's timers run for a few ticks, then writes it as a PNG
        to a temporary file, to be put in place once the target is committed.
        Throws RenderError. */
    std::unique_ptr<OutputTarget> write (const juce::File& png);

private:
    juce::TemporaryFile settingsFolder;
    juce::String previousConfigHome;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

} // namespace velorn::render
