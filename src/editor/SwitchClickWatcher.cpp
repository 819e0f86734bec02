#include "SwitchClickWatcher.h"

SwitchClickWatcher::SwitchClickWatcher (juce::AudioProcessorValueTreeState& state,
                                        std::initializer_list<const char*> parameterIDs)
{
    for (const auto* id : parameterIDs)
    {
        if (auto* parameter = state.getParameter (id))
        {
            watched[parameter->getParameterIndex()] = parameter;
            parameter->addListener (this);
        }
    }
}

SwitchClickWatcher::~SwitchClickWatcher()
{
    for (const auto& [index, parameter] : watched)
        parameter->removeListener (this);
}

bool SwitchClickWatcher::takeClick (const juce::String& parameterID)
{
    const auto found = clicked.find (parameterID);

    if (found == clicked.end() || ! found->second)
        return false;

    found->second = false;
    return true;
}

void SwitchClickWatcher::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    // Gestures come from the editors, on the message thread.
    const auto found = watched.find (parameterIndex);

    if (gestureIsStarting && ! editorIsWriting && found != watched.end())
        clicked[found->second->paramID] = true;
}
