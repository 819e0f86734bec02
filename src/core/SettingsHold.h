#pragma once

#include <atomic>
#include <cstdint>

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
    takes them up whole. */
class SettingsHold
{
public:
    class Scope
    {
    public:
        explicit Scope (SettingsHold& h) noexcept : hold (h) { hold.engage(); }
        ~Scope() { hold.release(); }

        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

    private:
        SettingsHold& hold;
    };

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
    void engage() noexcept
    {
        holders.fetch_add (1);
        holdsBegun.fetch_add (1);
    }

    void release() noexcept { holders.fetch_sub (1); }

    std::atomic<int> holders { 0 };
    std::atomic<std::uint32_t> holdsBegun { 0 };
};

} // namespace velorn
