#pragma once

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <functional>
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

    /** Opens a file chooser, remembers the file picked as JUCE's menu did,
        and hands it on; nothing when the chooser is cancelled. */
    void askForFile (const juce::String& title, int chooserFlags, std::function<void (const juce::File&)> then);

    void saveStateTo (const juce::File& file);
    void loadStateFrom (const juce::File& file);

    std::unique_ptr<juce::FileChooser> chooser;
};

} // namespace velorn
