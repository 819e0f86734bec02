#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace velorn
{

/** Hands the strip's state to the application's settings file once a second
    while the application runs, not only when it quits, so that a crash, a
    `kill -9` or an X server that goes away costs at most the last few
    seconds of work. The settings file takes a state only when it differs
    from the one it holds, and writes itself a few seconds after its last
    change, replacing the file whole. Message thread only. */
class StateAutosave : private juce::Timer
{
public:
    explicit StateAutosave (std::function<void()> saveStateToSettings) : save (std::move (saveStateToSettings))
    {
        startTimer (intervalMs);
    }

    ~StateAutosave() override { stopTimer(); }

private:
    static constexpr int intervalMs = 1000;

    void timerCallback() override { save(); }

    std::function<void()> save;
};

} // namespace velorn
