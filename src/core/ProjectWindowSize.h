#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The window's size as the host's project keeps it: the root attributes
    "guiWidth" and "guiHeight" of the saved state. The editor remembers a size
    on the message thread while a host may save or load the state on a thread
    of its own, so the size is kept here, under a lock of its own, and written
    into each saved copy of the state, never into the live parameter tree. */
namespace velorn
{

class ProjectWindowSize
{
public:
    static inline const juce::Identifier widthId { "guiWidth" };
    static inline const juce::Identifier heightId { "guiHeight" };

    /** As a restored state carried them: void where an attribute was absent. */
    struct Stored
    {
        juce::var width, height;
    };

    /** The size the editor remembered last, or what the last restored state carried. */
    Stored get() const;

    /** The editor's size, set by the user. */
    void remember (int width, int height);

    /** Takes the attributes of a state about to be restored; a state without
        them forgets the size. */
    void takeFrom (const juce::ValueTree& restored);

    /** Sets the attributes on a copy of the state about to be saved. */
    void writeTo (juce::ValueTree& copy) const;

private:
    mutable juce::CriticalSection lock;
    Stored stored;
};

} // namespace velorn
