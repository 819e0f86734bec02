/*
 * Turns a signal into a call on the message thread: the handler only writes a byte to a pipe, and
 * the message loop reads it and runs the callback. The constructor sets up pipe, callback and
 * handlers in that order; the destructor undoes them in reverse. Other platforms get empty
 * versions.
 */
#include "QuitOnSignals.h"

#include <juce_events/juce_events.h>

#if JUCE_LINUX || JUCE_BSD
 #include <cerrno>
 #include <fcntl.h>
 #include <unistd.h>
#endif

namespace velorn
{

#if JUCE_LINUX || JUCE_BSD

namespace
{
    /** Where the handler writes; -1 while no QuitOnSignals lives. */
    volatile std::sig_atomic_t wakeUpFd = -1;

    void wakeUpMessageLoop (int)
    {
        const auto savedErrno = errno;
        const char byte = 'q';

        if (wakeUpFd >= 0)
        {
            // A full pipe loses this byte harmlessly, since the bytes already waiting wake the
            // loop.
            [[maybe_unused]] const auto written = ::write (wakeUpFd, &byte, 1);
        }

        errno = savedErrno;
    }
}

QuitOnSignals::QuitOnSignals (std::function<void()> onSignal)
{
    if (::pipe2 (pipeEnds.data(), O_CLOEXEC | O_NONBLOCK) != 0)
    {
        // Tells the destructor that nothing was installed.
        pipeEnds = { -1, -1 };
        return;
    }

    juce::LinuxEventLoop::registerFdCallback (pipeEnds[0], [onSignal = std::move (onSignal)] (int fd)
    {
        std::array<char, 16> bytes;

        // The read end does not block, so this stops once the pipe is empty; signals that pile up
        // give one call.
        while (::read (fd, bytes.data(), bytes.size()) > 0)
        {
        }

        onSignal();
    });

    wakeUpFd = pipeEnds[1];
    struct sigaction action {};
    action.sa_handler = wakeUpMessageLoop;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;

    for (size_t i = 0; i < quitSignals.size(); ++i)
        sigaction (quitSignals[i], &action, &previousActions[i]);
}

QuitOnSignals::~QuitOnSignals()
{
    if (pipeEnds[0] < 0)
        return;

    for (size_t i = 0; i < quitSignals.size(); ++i)
        sigaction (quitSignals[i], &previousActions[i], nullptr);

    wakeUpFd = -1;
    juce::LinuxEventLoop::unregisterFdCallback (pipeEnds[0]);
    ::close (pipeEnds[0]);
    ::close (pipeEnds[1]);
}

#else

QuitOnSignals::QuitOnSignals (std::function<void()>) {}
QuitOnSignals::~QuitOnSignals() = default;

#endif

} // namespace velorn
