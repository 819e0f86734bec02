/*
 * Shows the Options menu and carries out the item picked from it. Menu, file chooser and error box
 * are all asynchronous: each call returns at once and the work goes on in a callback on the
 * message thread. Saving and loading share askForFile, which passes the picked file to saveStateTo
 * or loadStateFrom; these leave the file work to stateFiles and show a box only on failure.
 */
#include "StandaloneWindow.h"

#include "StateFiles.h"
#include "../core/PluginProcessor.h"

namespace velorn
{

namespace
{
    // Starts at 1 because JUCE reports 0 for a menu dismissed without a choice, which
    // menuItemChosen then ignores.
    enum MenuItem
    {
        audioSettings = 1,
        saveState,
        loadState,
        resetState
    };

    void showError (const juce::String& title, const juce::String& message)
    {
        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withIconType (juce::MessageBoxIconType::WarningIcon)
                                          .withTitle (title)
                                          .withMessage (message)
                                          .withButton (TRANS ("OK")),
                                      nullptr);
    }
}

void StandaloneWindow::buttonClicked (juce::Button*)
{
    juce::PopupMenu menu;
    menu.addItem (audioSettings, TRANS ("Audio/MIDI Settings..."));
    menu.addSeparator();
    menu.addItem (saveState, TRANS ("Save current state..."));
    menu.addItem (loadState, TRANS ("Load a saved state..."));
    menu.addSeparator();
    menu.addItem (resetState, TRANS ("Reset to default state"));

    // The window may be deleted while the menu is still open; the pointer then turns null and the
    // choice is dropped.
    juce::Component::SafePointer<StandaloneWindow> window (this);
    menu.showMenuAsync (juce::PopupMenu::Options(), [window] (int item)
    {
        if (window != nullptr)
            window->menuItemChosen (item);
    });
}

void StandaloneWindow::menuItemChosen (int item)
{
    switch (item)
    {
        case audioSettings: pluginHolder->showAudioSettingsDialog(); break;
        case saveState:     askForFileToSave(); break;
        case loadState:     askForFileToLoad(); break;
        case resetState:    resetToDefaultState(); break;
        default:            break;
    }
}

void StandaloneWindow::askForFileToSave()
{
    askForFile (TRANS ("Save current state"),
                juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                    | juce::FileBrowserComponent::warnAboutOverwriting,
                [this] (const juce::File& file) { saveStateTo (file); });
}

void StandaloneWindow::askForFileToLoad()
{
    askForFile (TRANS ("Load a saved state"),
                juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                [this] (const juce::File& file) { loadStateFrom (file); });
}

void StandaloneWindow::askForFile (const juce::String& title, int chooserFlags, std::function<void (const juce::File&)> then)
{
    // Kept in a member because the chooser must outlive this call: destroying it would end the
    // dialog before its callback runs. A second request replaces the first chooser.
    chooser = std::make_unique<juce::FileChooser> (title, pluginHolder->getLastFile(), juce::String());
    chooser->launchAsync (chooserFlags, [this, then = std::move (then)] (const juce::FileChooser& fc)
    {
        const auto file = fc.getResult();

        if (file == juce::File())
            return;

        // Reached only with a file picked, so cancelling leaves the remembered file alone.
        pluginHolder->setLastFile (fc);
        then (file);
    });
}

void StandaloneWindow::saveStateTo (const juce::File& file)
{
    if (const auto saved = stateFiles::save (*getAudioProcessor(), file); saved.failed())
        showError (TRANS ("Error whilst saving"), "Velorn " + saved.getErrorMessage() + ". The file holds what it held before.");
}

void StandaloneWindow::loadStateFrom (const juce::File& file)
{
    // Loading needs Velorn's own processor type, for its restoreState and presets, whereas saving
    // works with any AudioProcessor.
    auto* processor = dynamic_cast<VelornAudioProcessor*> (getAudioProcessor());
    jassert (processor != nullptr);

    if (processor == nullptr)
        return;

    if (const auto loaded = stateFiles::load (*processor, file); loaded.failed())
        showError (TRANS ("Error whilst loading"), "Velorn " + loaded.getErrorMessage() + ". Every setting is as it was.");
}

} // namespace velorn
