// The window's size: read from the settings file or the project when the
// window opens, written to both whenever it changes.

#include "PluginEditor.h"

#include "DesignSpace.h"
#include "WindowSettings.h"

using namespace velorn;

juce::Point<int> VelornAudioProcessorEditor::projectWindowSize() const
{
    const auto& state = audioProcessor.parameters.state;
    return { windowSettings::parseSize (state.getProperty (windowSettings::widthKey)).value_or (design::width),
             windowSettings::parseSize (state.getProperty (windowSettings::heightKey)).value_or (design::height) };
}

juce::Point<int> VelornAudioProcessorEditor::initialWindowSize (juce::Point<int> projectSize) const
{
    // A size in the settings file wins over the project's.
    const auto stored = [this] (const char* key, int projectValue)
    {
        if (settings == nullptr || ! settings->containsKey (key))
            return projectValue;

        return windowSettings::parseSize (settings->getValue (key)).value_or (projectValue);
    };

    return { juce::jlimit (design::minimumWidth, design::maximumWidth, stored (windowSettings::widthKey, projectSize.x)),
             juce::jlimit (design::minimumHeight, design::maximumHeight, stored (windowSettings::heightKey, projectSize.y)) };
}

void VelornAudioProcessorEditor::storeWindowSize()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // A smaller size forced by a host is laid out but not remembered.
    if (w < design::minimumWidth || h < design::minimumHeight)
        return;

    audioProcessor.parameters.state.setProperty (windowSettings::widthKey, w, nullptr);
    audioProcessor.parameters.state.setProperty (windowSettings::heightKey, h, nullptr);

    if (settings != nullptr)
    {
        settings->setValue (windowSettings::widthKey, w);
        settings->setValue (windowSettings::heightKey, h);
    }
}
