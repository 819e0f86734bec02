#include "WindowSnapshot.h"

#include "OutputTarget.h"
#include "RenderError.h"
#include "editor/PluginEditor.h"

#include <cmath>
#include <cstdlib>

namespace velorn::render
{
namespace
{
    /** How much of the file's end the window watches as it plays: long
        enough for a meter to fall from full scale to its floor (60 dB at
        36 dB a second) and for the gate's read-out to settle (it moves a
        quarter of the way on each of its ticks). */
    constexpr double watchedSeconds = 1.8;
    /** After the last block: long enough for every timer of the window (the
        longest ticks every 100 ms) to run once more. */
    constexpr int settleMilliseconds = 120;

    const char* const configHomeVariable = "XDG_CONFIG_HOME";

    double wallSeconds() noexcept { return juce::Time::getMillisecondCounterHiRes() * 0.001; }
}

WindowSnapshot::WindowSnapshot (VelornAudioProcessor& processor, int width, int height, int view)
    : previousConfigHome (juce::SystemStats::getEnvironmentVariable (configHomeVariable, {}))
{
    settingsFolder.getFile().createDirectory();
    setenv (configHomeVariable, settingsFolder.getFile().getFullPathName().toRawUTF8(), 1);

    editor.reset (processor.createEditorIfNeeded());

    if (editor == nullptr)
        throw RenderError ("the processor has no window to draw");

    editor->setSize (width, height);

    if (auto* window = dynamic_cast<VelornAudioProcessorEditor*> (editor.get()))
        window->setFocusSection (static_cast<FocusSection> (view));
}

WindowSnapshot::~WindowSnapshot()
{
    editor.reset();
    settingsFolder.getFile().deleteRecursively();

    if (previousConfigHome.isEmpty())
        unsetenv (configHomeVariable);
    else
        setenv (configHomeVariable, previousConfigHome.toRawUTF8(), 1);
}

void WindowSnapshot::watch (double renderedSeconds, double totalSeconds)
{
    if (renderedSeconds < totalSeconds - watchedSeconds)
        return;

    if (! paceStart.has_value())
        paceStart = Pace { wallSeconds(), renderedSeconds };

    // The window's timers and repaints run while the wall clock catches up
    // with the audio rendered.
    const auto ahead = paceStart->wallSeconds + (renderedSeconds - paceStart->audioSeconds) - wallSeconds();

    if (ahead > 0.0)
        juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) std::ceil (ahead * 1000.0));
}

std::unique_ptr<OutputTarget> WindowSnapshot::write (const juce::File& png)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (settleMilliseconds);

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    juce::MemoryOutputStream encoded;

    if (! juce::PNGImageFormat().writeImageToStream (image, encoded))
        throw RenderError ("cannot write " + png.getFullPathName().toStdString());

    return writeWhole (png, png.getFullPathName().toStdString(), encoded.getData(), encoded.getDataSize());
}

} // namespace velorn::render
