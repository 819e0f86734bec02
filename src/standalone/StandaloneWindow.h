#pragma once

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <memory>

namespace velorn
{

/** JUCE's Standalone window, whose Options menu keeps the strip's state in
    files that are checked both ways. JUCE's own "Save current state..."
    called a file that a full disk cut short saved, and its "Load a saved
    state..." took any file without a word, leaving the strip as it was. */
class StandaloneWindow final : public juce::StandaloneFilterWindow
{
public:
    using juce::StandaloneFilterWindow::StandaloneFilterWindow;

private:
    /** The Options button: JUCE's menu, with the two state files our own. */
    void buttonClicked (juce::Button*) override;
    void menuItemChosen (int item);

    void askForFileToSave();
    void askForFileToLoad();
    void chosen (const juce::FileChooser& chooser, bool saving);

    std::unique_ptr<juce::FileChooser> chooser;
};

} // namespace velorn
