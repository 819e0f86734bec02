/*
 * Turns a change to the settings into a delayed, checked write. A change message starts the timer,
 * the timer calls saveIfNeeded, and that builds the XML document and hands it to
 * replaceFileChecked. One timer serves both the wait after a change and the wait before a retry,
 * so whichever started it last decides when the next save runs.
 */
#include "SettingsFileSaver.h"

#include "CheckedFileStream.h"

#include <iostream>

namespace velorn
{

namespace
{
    /** The document JUCE's PropertiesFile writes: a value that reads as XML
        is kept as an element, any other as an attribute. */
    juce::XmlElement settingsDocument (juce::PropertySet& settings)
    {
        juce::XmlElement document ("PROPERTIES");
        // Held until the document is complete, so that the count, names and values read by index
        // belong to one state of the set.
        const juce::ScopedLock lock (settings.getLock());
        const auto& properties = settings.getAllProperties();

        for (int i = 0; i < properties.size(); ++i)
        {
            auto* value = document.createNewChildElement ("VALUE");
            value->setAttribute ("name", properties.getAllKeys()[i]);

            // Text that does not parse, such as 12, gives null and goes into "val"; a parsed
            // element passes into the ownership of value.
            if (auto element = juce::parseXML (properties.getAllValues()[i]))
                value->addChildElement (element.release());
            else
                value->setAttribute ("val", properties.getAllValues()[i]);
        }

        return document;
    }
}

juce::Result writeSettingsFile (const juce::File& file, juce::PropertySet& settings)
{
    if (const auto folder = file.getParentDirectory().createDirectory(); folder.failed())
        return folder;

    return replaceFileChecked (file, [&settings] (juce::OutputStream& out) { settingsDocument (settings).writeTo (out, {}); });
}

SettingsFileSaver::SettingsFileSaver (juce::PropertiesFile& settingsToSave, int retryDelay)
    : settings (settingsToSave), retryDelayMs (retryDelay)
{
    settings.addChangeListener (this);
}

SettingsFileSaver::~SettingsFileSaver()
{
    // Removed first, so that no change message can start the timer again during the last save.
    settings.removeChangeListener (this);
    saveIfNeeded();
    // A last save that failed has just started the retry timer.
    stopTimer();
}

juce::Result SettingsFileSaver::saveIfNeeded()
{
    stopTimer();

    if (! settings.needsToBeSaved())
        return juce::Result::ok();

    const auto file = settings.getFile();
    const auto saved = writeSettingsFile (file, settings);

    if (saved.wasOk())
    {
        // Cleared only on success: after a failure the flag stays set, so the retry does not
        // return early above.
        settings.setNeedsToBeSaved (false);
        lastFailure = {};
    }
    else
    {
        startTimer (retryDelayMs);

        // Retries that fail for the same reason stay quiet; a new reason, or the same one after a
        // good save, is printed.
        if (saved.getErrorMessage() != lastFailure)
        {
            lastFailure = saved.getErrorMessage();
            std::cerr << "Velorn could not save its settings file " << file.getFullPathName() << " (" << lastFailure
                      << "); the file keeps the settings it last saved, and Velorn tries again in "
                      << juce::String (retryDelayMs / 1000.0) << " seconds and at the next change." << std::endl;
        }
    }

    return saved;
}

void SettingsFileSaver::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Restarts the countdown: changes told at 0 and 2 seconds are saved together at 5.
    startTimer (saveDelayMs);
}

void SettingsFileSaver::timerCallback()
{
    saveIfNeeded();
}

} // namespace velorn
