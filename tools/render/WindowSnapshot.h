#pragma once

#include "OutputTarget.h"
#include "core/PluginProcessor.h"

#include <memory>
#include <optional>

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

    /** Called after each block with the seconds of audio rendered so far and
        the whole file's length. A render runs faster than the audio plays,
        so the window would see its last block at once and nothing before
        it: the meters would show the last block's peak alone, with no fall
        from the louder ones before it, and the gate's read-out and the
        analyser would stand where they stood when the window opened. The
        window watches the file's last seconds at the pace they would play
        instead, and so stands at the end as it would in a host. */
    void watch (double renderedSeconds, double totalSeconds);

    /** Lets each of the window's timers run once more, then writes it as a PNG
        to a temporary file, to be put in place once the target is committed.
        Throws RenderError. */
    std::unique_ptr<OutputTarget> write (const juce::File& png);

private:
    juce::TemporaryFile settingsFolder;
    juce::String previousConfigHome;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    /** Where the watched seconds began: the wall clock and the audio's time. */
    struct Pace { double wallSeconds, audioSeconds; };
    std::optional<Pace> paceStart;
};

} // namespace velorn::render
