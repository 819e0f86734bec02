#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

namespace velorn
{

/** Keeps the audio thread on the settings it plays while a group of
    settings changes together (a preset, an A/B switch, a restored state, a
    section's RESET), so that no block plays part of the old settings with
    part of the new: a preset's make-up gain with the threshold before it
    would be a loud block.

    The thread that changes the settings holds them with a Scope for as long
    as it writes. The audio thread reads the values only while nothing holds
    them, and throws its reading away when a hold began while it read; the
    settings stay marked as changed, and the first block after the hold
    takes them up whole.

    A host may save the state, or restore one, on a thread of its own while
    the window writes a group on the message thread. The writers of groups
    and the host's save take turns, so that a saved state never holds half a
    preset, and two groups written at once never mix. Neither waits longer
    than groupWait for the other: past that it goes ahead, so that a group
    that waits on the other thread can never stop both. */
class SettingsHold
{
    /** This thread's turn to write or read a group, for as long as it
        lives; or, after groupWait, no turn, and the thread goes ahead. */
    class Turn
    {
    public:
        explicit Turn (const SettingsHold& h) noexcept : hold (h), owned (h.takeTurn()) {}

        ~Turn()
        {
            if (owned)
                hold.turn.unlock();
        }

        Turn (const Turn&) = delete;
        Turn& operator= (const Turn&) = delete;

    private:
        const SettingsHold& hold;
        const bool owned;
    };

public:
    /** The longest a group or a save waits for one on another thread. */
    static constexpr std::chrono::milliseconds groupWait { 1000 };

    class Scope
    {
    public:
        explicit Scope (SettingsHold& h) noexcept : hold (h), groupTurn (h)
        {
            hold.engage();
        }

        ~Scope() { hold.release(); }

        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

    private:
        SettingsHold& hold;
        const Turn groupTurn;   ///< taken before the hold engages, given back after it ends
    };

    /** Host or message thread, never the audio thread: reads a group's
        settings (a save of the state) while no group is being written on
        another thread. The thread that writes a group may read inside it. */
    template <typename Read>
    void readWhole (Read&& read) const
    {
        const Turn whileReading (*this);
        read();
    }

    /** Audio thread: a token to read the settings under, or none while they are held. */
    bool beginReading (std::uint32_t& token) const noexcept
    {
        token = holdsBegun.load();
        return holders.load() == 0;
    }

    /** Audio thread, after reading the values with relaxed loads: true when
        no hold began meanwhile, so that they all belong to one moment
        outside a group of changes. A value written inside a hold is written
        after the hold began; reading it makes the hold's beginning visible
        here. */
    bool finishReading (std::uint32_t token) const noexcept
    {
        std::atomic_thread_fence (std::memory_order_acquire);
        return holdsBegun.load() == token && holders.load() == 0;
    }

private:
    /** Polls rather than waits on a clock: the thread sanitizer does not
        follow the clock-based lock that a timed mutex waits with. */
    bool takeTurn() const noexcept
    {
        constexpr std::chrono::milliseconds poll { 1 };
        const auto deadline = std::chrono::steady_clock::now() + groupWait;

        while (! turn.try_lock())
        {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;

            std::this_thread::sleep_for (poll);
        }

        return true;
    }

    void engage() noexcept
    {
        holders.fetch_add (1);
        holdsBegun.fetch_add (1);
    }

    void release() noexcept { holders.fetch_sub (1); }

    std::atomic<int> holders { 0 };
    std::atomic<std::uint32_t> holdsBegun { 0 };
    mutable std::recursive_mutex turn;   ///< never touched by the audio thread
};

} // namespace velorn
