#pragma once

#include <juce_core/juce_core.h>

namespace velorn::render
{

/** Drawing the window needs an X display on Linux. Without one (a headless
    server), this starts a private Xvfb for the life of the object and points
    DISPLAY at it. Throws RenderError when none can be had. */
class VirtualDisplay
{
public:
    VirtualDisplay();
    ~VirtualDisplay();

    static bool isNeeded();

private:
    juce::ChildProcess server;
};

} // namespace velorn::render
