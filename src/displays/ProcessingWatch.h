#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace velorn
{

/** Tells the window whether the host still sends audio. A host that stops
    calling the plug-in (a stopped transport in some hosts, a suspended or
    disabled track, an audio device that went away) leaves the last block's
    levels published; the meters and the analyser would hold them lit for as
    long as the window stays open. The window's timers ask once per tick with
    the processor's count of blocks: when it has not moved for longer than a
    host's slowest block could take, they show silence instead. */
class ProcessingWatch
{
public:
    /** No block for this long, or three times the last block's length if
        that is longer, means the host has stopped processing. */
    static constexpr double quietAfterSeconds = 0.5;
    static constexpr double blocksOfQuiet = 3.0;

    ProcessingWatch() noexcept : ProcessingWatch (steadySeconds()) {}
    explicit ProcessingWatch (double nowSeconds) noexcept : lastChangeSeconds (nowSeconds) {}

    /** Asks now, with what the processor publishes after each block. */
    template <typename Processor>
    bool isProcessing (const Processor& processor) noexcept
    {
        return isProcessing (processor.blocksPublished.load (std::memory_order_acquire),
                             processor.lastBlockSeconds.load(), steadySeconds());
    }

    /** True while blocks arrive; blocks is the processor's running count,
        lastBlockSeconds the length of its last block. */
    bool isProcessing (std::uint64_t blocks, double lastBlockSeconds, double nowSeconds) noexcept
    {
        if (blocks != lastBlocks)
        {
            lastBlocks = blocks;
            lastChangeSeconds = nowSeconds;
        }

        return nowSeconds - lastChangeSeconds <= std::max (quietAfterSeconds, blocksOfQuiet * lastBlockSeconds);
    }

private:
    static double steadySeconds() noexcept
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    std::uint64_t lastBlocks = 0;
    double lastChangeSeconds;
};

} // namespace velorn
