#include "ApplicationIcon.h"
#include "QuitOnSignals.h"
#include "StandaloneSettings.h"
#include "StandaloneWindow.h"
#include "StateAutosave.h"
#include "../core/SettingsFileSaver.h"
#include "../editor/DesktopScale.h"
#include "../editor/ScreenFit.h"

namespace velorn
{

namespace
{
    /** A desktop scaled by Xft.dpi, which JUCE does not read: the whole
        application draws at that scale, its title bar, menus and audio
        settings as well as the strip's window (which then has nothing to add
        of its own). On a screen without room for the smallest window at that
        scale the strip's window alone draws as large as fits, as in a host. */
    void scaleToTheDesktop()
    {
        auto& desktop = juce::Desktop::getInstance();
        const auto* display = desktop.getDisplays().getPrimaryDisplay();

        if (display == nullptr)
            return;

        const auto wanted = desktopScale::extraScale (desktopScale::xftDpi(), display->scale);

        if (wanted > 1.0f && screenFit::scaleForSmallestWindow (display->userArea, wanted) >= wanted)
            desktop.setGlobalScaleFactor (wanted);
    }
}

/** The Standalone application: JUCE's own window and audio set-up around
    the plug-in, as JUCE's default application builds them, with the
    application's settings file where the desktop keeps settings and the
    Options menu's state files checked (see StandaloneWindow). */
class VelornStandaloneApp final : public juce::JUCEApplication
{
public:
    VelornStandaloneApp()
    {
        const auto options = standaloneSettings::options (getApplicationName());
        standaloneSettings::adoptEarlierFile (options);
        auto given = standaloneSettings::readableOptions (options);
        given.doNotSave = true;   // the saver writes it, checked
        properties.setStorageParameters (given);
    }

    const juce::String getApplicationName() override { return juce::CharPointer_UTF8 (JucePlugin_Name); }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        signals = std::make_unique<QuitOnSignals> ([this] { systemRequestedQuit(); });
        auto* settings = properties.getUserSettings();
        saver = std::make_unique<SettingsFileSaver> (*settings);

        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        {
            // No screen to open a window on: the strip still runs on the audio device.
            holder = std::make_unique<juce::StandalonePluginHolder> (settings, false);
            autosave = std::make_unique<StateAutosave> ([this] { holder->savePluginState(); });
            return;
        }

        scaleToTheDesktop();
        const auto background = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
        window = std::make_unique<StandaloneWindow> (getApplicationName(), background, settings, false);
        showApplicationIcon (*window);
        window->setVisible (true);
        autosave = std::make_unique<StateAutosave> ([this] { window->pluginHolder->savePluginState(); });
    }

    void shutdown() override
    {
        signals = nullptr;
        autosave = nullptr;

        // Every way out keeps the strip's last state for the next start: the
        // close button, a quit the desktop asks for, a signal.
        if (holder != nullptr)
            holder->savePluginState();

        if (window != nullptr)
            window->pluginHolder->savePluginState();

        holder = nullptr;
        window = nullptr;
        saver = nullptr;   // writes what the strip and the window left
    }

    void systemRequestedQuit() override
    {
        // A menu or dialog still open is closed first; the quit comes back once it has gone.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            constexpr int retryAfterMs = 100;
            juce::Timer::callAfterDelay (retryAfterMs, []
            {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
            return;
        }

        quit();
    }

private:
    juce::ApplicationProperties properties;
    std::unique_ptr<SettingsFileSaver> saver;
    std::unique_ptr<QuitOnSignals> signals;
    std::unique_ptr<StateAutosave> autosave;
    std::unique_ptr<juce::StandalonePluginHolder> holder;
    std::unique_ptr<StandaloneWindow> window;
};

} // namespace velorn

// JUCE's Standalone entry point asks for the application here.
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new velorn::VelornStandaloneApp();
}
