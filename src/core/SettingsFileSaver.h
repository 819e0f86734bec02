#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

namespace velorn
{

/** Saves a settings file in JUCE's own format and at the times JUCE would (a
    few seconds after the last change, and when it goes), but checked to the
    last byte. JUCE's own save does not notice a write that a full disk cuts
    short: it puts the file cut short in place of the good one, and the next
    start finds it unreadable and loses every setting it held. Here the
    earlier file stays as it was, the failure is told on the standard error,
    and the save is tried again every little while (so once the disk has
    room again the file catches up without waiting for another change), at
    the next change, and at the end. The file must be opened with
    Options::doNotSave, which leaves the writing to this. Message thread
    only. */
class SettingsFileSaver final : private juce::ChangeListener, private juce::Timer
{
public:
    /** Tries a failed save again after retryDelayMs. */
    explicit SettingsFileSaver (juce::PropertiesFile& settings, int retryDelayMs = defaultRetryDelayMs);
    ~SettingsFileSaver() override;

    SettingsFileSaver (const SettingsFileSaver&) = delete;
    SettingsFileSaver& operator= (const SettingsFileSaver&) = delete;

    /** Writes the file when a setting changed since it was last written: ok,
        or why it could not (the earlier file then stays as it was). */
    juce::Result saveIfNeeded();

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    /** As long as JUCE waits by default. */
    static constexpr int saveDelayMs = 3000;

    static constexpr int defaultRetryDelayMs = 30000;

    juce::PropertiesFile& settings;
    const int retryDelayMs;
    juce::String lastFailure;
};

/** Writes the settings to the file as JUCE's PropertiesFile writes XML,
    replacing the file only once all of it is on the disk. */
juce::Result writeSettingsFile (const juce::File& file, juce::PropertySet& settings);

} // namespace velorn
