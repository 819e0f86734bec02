#include "StandaloneWindow.h"

#include "StateFiles.h"
#include "../core/PluginProcessor.h"

namespace velorn
{

namespace
{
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
    chooser = std::make_unique<juce::FileChooser> (TRANS ("Save current state"), pluginHolder->getLastFile(), juce::String());
    const auto chooserFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                     | juce::FileBrowserComponent::warnAboutOverwriting;
    chooser->launchAsync (chooserFlags, [this] (const juce::FileChooser& fc) { chosen (fc, true); });
}

void StandaloneWindow::askForFileToLoad()
{
    chooser = std::make_unique<juce::FileChooser> (TRANS ("Load a saved state"), pluginHolder->getLastFile(), juce::String());
    const auto chooserFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    chooser->launchAsync (chooserFlags, [this] (const juce::FileChooser& fc) { chosen (fc, false); });
}

void StandaloneWindow::chosen (const juce::FileChooser& fc, bool saving)
{
    const auto file = fc.getResult();

    if (file == juce::File())
        return;

    pluginHolder->setLastFile (fc);

    if (saving)
    {
        if (const auto saved = stateFiles::save (*getAudioProcessor(), file); saved.failed())
            showError (TRANS ("Error whilst saving"),
                       "Velorn " + saved.getErrorMessage() + ". The file holds what it held before.");
        return;
    }

    auto* processor = dynamic_cast<VelornAudioProcessor*> (getAudioProcessor());
    jassert (processor != nullptr);

    if (processor == nullptr)
        return;

    if (const auto loaded = stateFiles::load (*processor, file); loaded.failed())
        showError (TRANS ("Error whilst loading"),
                   "Velorn " + loaded.getErrorMessage() + ". Every setting is as it was.");
}

} // namespace velorn
