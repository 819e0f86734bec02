#include "ProjectWindowSize.h"

namespace velorn
{

ProjectWindowSize::Stored ProjectWindowSize::get() const
{
    const juce::ScopedLock sl (lock);
    return stored;
}

void ProjectWindowSize::remember (int width, int height)
{
    const juce::ScopedLock sl (lock);
    stored = { width, height };
}

void ProjectWindowSize::takeFrom (const juce::ValueTree& restored)
{
    // The values stay as the state had them, so that a save writes back
    // exactly what was loaded until the user resizes the window.
    Stored fromState { restored.getProperty (widthId), restored.getProperty (heightId) };
    const juce::ScopedLock sl (lock);
    stored = std::move (fromState);
}

void ProjectWindowSize::writeTo (juce::ValueTree& copy) const
{
    const auto size = get();

    // setProperty keeps an attribute the copy already has in its place.
    if (! size.width.isVoid())
        copy.setProperty (widthId, size.width, nullptr);

    if (! size.height.isVoid())
        copy.setProperty (heightId, size.height, nullptr);
}

} // namespace velorn
