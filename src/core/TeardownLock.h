#pragma once

#include <juce_events/juce_events.h>

#include <optional>

namespace velorn
{

/** Holds JUCE's message manager lock while a processor's members are
    destroyed, when the processor is destroyed on a thread other than the
    message thread.

    A plug-in wrapper may destroy the processor on a host thread while JUCE's
    own message thread runs on beside it (the LV2 wrapper does, on Linux). The
    parameter state's timer then fires on the message thread and could be
    halfway through writing the values into the state tree while the tree is
    freed. With the lock held, no message is in flight while the members go.

    Declare it before the members it guards, so that it is destroyed after
    them, and call engage() in the owner's destructor. */
class TeardownLock
{
public:
    void engage()
    {
        auto* messages = juce::MessageManager::getInstanceWithoutCreating();

        // The message thread itself, or a thread that already holds the lock
        // (JUCE's VST3 wrapper destroys the processor under it), needs no lock.
        if (messages != nullptr && ! messages->currentThreadHasLockedMessageManager())
            lock.emplace();
    }

private:
    std::optional<juce::MessageManagerLock> lock;
};

} // namespace velorn
