#pragma once

#include <array>
#include <csignal>
#include <functional>

namespace velorn
{

/** Ctrl-C in the terminal the application runs from (SIGINT), `kill` or a
    session that ends (SIGTERM) and a closed terminal (SIGHUP) ask the
    application to quit the way its close button does, so that it keeps the
    strip's last state. Left to themselves, SIGTERM and SIGHUP end the
    process on the spot, and JUCE answers SIGINT with a quit that saves
    nothing. While one of these lives, each of those signals calls
    `onSignal` on the message thread. One at a time; Linux and BSD only. */
class QuitOnSignals
{
public:
    explicit QuitOnSignals (std::function<void()> onSignal);
    ~QuitOnSignals();

    QuitOnSignals (const QuitOnSignals&) = delete;
    QuitOnSignals& operator= (const QuitOnSignals&) = delete;

private:
    static constexpr std::array<int, 3> quitSignals { SIGINT, SIGTERM, SIGHUP };

    /** The signal handler writes a byte into the pipe; the message loop reads it. */
    std::array<int, 2> pipeEnds { -1, -1 };
    std::array<struct sigaction, quitSignals.size()> previousActions {};
};

} // namespace velorn
