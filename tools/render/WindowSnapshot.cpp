#include "WindowSnapshot.h"

#include "OutputTarget.h"
#include "RenderError.h"
#include "editor/PluginEditor.h"

#include <cstdlib>

namespace velorn::render
{
namespace
{
    /** Long enough for the window's 33 ms timer and the displays' timers to
        run several times after the last block. */
    constexpr int settleMilliseconds = 250;
    const char* const configHomeVariable = "XDG_CONFIG_HOME";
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
