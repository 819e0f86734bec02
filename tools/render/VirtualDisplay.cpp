/*
 * Runs an X server as a child process and learns its display number from the child's standard
 * output. The constructor does not look at DISPLAY itself, so isNeeded() has to be asked first.
 */
#include "VirtualDisplay.h"

#include "RenderError.h"

#include <cstdlib>

namespace velorn::render
{
namespace
{
    const char* const installHint =
        "no X display to draw the window on: set DISPLAY, or install Xvfb (apt-get install xvfb) "
        "and velorn-render starts one itself";
    constexpr int startTimeoutMs = 10000;
}

bool VirtualDisplay::isNeeded()
{
   #if JUCE_LINUX || JUCE_BSD
    // A DISPLAY that is set but empty counts as missing.
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty();
   #else
    return false;
   #endif
}

VirtualDisplay::VirtualDisplay()
{
    // Xvfb picks a free display number and writes it to the descriptor given.
    const juce::StringArray command { "Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-noreset", "-screen", "0", "3300x1600x24" };

    if (! server.start (command, juce::ChildProcess::wantStdOut))
        throw RenderError (installHint);

    juce::String number;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) startTimeoutMs;

    // The newline marks the number as complete; without it, "12" could be taken as 1.
    while (! number.endsWithChar ('\n') && juce::Time::getMillisecondCounter() < deadline)
    {
        char c = 0;

        if (server.readProcessOutput (&c, 1) != 1)
            break;

        number += c;
    }

    number = number.trim();

    // containsOnly() accepts an empty string, hence the separate test.
    if (number.isEmpty() || ! number.containsOnly ("0123456789"))
    {
        server.kill();
        throw RenderError (installHint);
    }

    // A reply of 99 becomes ":99", replacing any earlier value.
    setenv ("DISPLAY", (":" + number).toRawUTF8(), 1);
}

VirtualDisplay::~VirtualDisplay()
{
    server.kill();
}

} // namespace velorn::render
