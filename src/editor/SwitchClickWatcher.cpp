#include "SwitchClickWatcher.h"

SwitchClickWatcher::SwitchClickWatcher (juce::AudioProcessorValueTreeState& state,
                                        std::initializer_list<WatchedSwitch> switches)
{
    for (const auto& [id, button] : switches)
    {
        if (auto* parameter = state.getParameter (id))
        {
            watched[parameter->getParameterIndex()] = { parameter, button };
            parameter->addListener (this);
        }
    }
}

SwitchClickWatcher::~SwitchClickWatcher()
{
    for (const auto& [index, w] : watched)
        w.parameter->removeListener (this);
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
    // A click is the message thread's. A gesture from another thread (a
    // host that changes the program from its own) is no click, and would
    // compare the switch with its parameter while the switch is in the middle
    // of following it.
    const auto found = watched.find (parameterIndex);

    if (! gestureIsStarting || found == watched.end() || ! juce::MessageManager::existsAndIsCurrentThread())
        return;

    const auto& [parameter, button] = found->second;
    const auto switchAhead = button->getToggleState() != (parameter->getValue() >= 0.5f);

    if (switchAhead)
        clicked[parameter->paramID] = true;
}
