// processBlock must never allocate, free or lock: this test binary replaces
// the global allocation functions and pthread_mutex_lock with versions that
// count calls made while a block is being processed.

#include "ProcessorFixture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <malloc.h>
#include <mutex>
#include <pthread.h>

// glibc's own entry points. The replacements below forward to these, since calling malloc or free
// from inside them would recurse.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);
}

namespace
{
    // Per thread, so what other threads allocate or lock during a watch is not counted.
    thread_local bool watching = false;
    std::atomic<int> allocations { 0 };
    std::atomic<int> locks { 0 };

    // Called for frees as well as allocations, so one new and delete pair counts as two.
    void noteAllocation() noexcept
    {
        if (watching)
            ++allocations;
    }

    using MutexLock = int (*) (pthread_mutex_t*);

    // RTLD_NEXT looks past this binary's own pthread_mutex_lock to the next definition, the one
    // that really locks. The static keeps the answer, so the lookup is made once.
    MutexLock realMutexLock()
    {
        static const auto real = reinterpret_cast<MutexLock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
        return real;
    }

    /** Counts what the calling thread allocates and locks while it lives. */
    struct Watch
    {
        // The counters are cleared before counting starts. They are shared by all watches, and any
        // watch that ends turns counting off for its thread, so watches must not be nested or
        // overlap.
        Watch() noexcept  { allocations = 0; locks = 0; watching = true; }
        ~Watch() noexcept { watching = false; }
    };

    // Makes the lookup during static initialisation. Left to the first watched lock, whatever
    // dlsym itself allocates or locks could be counted against the block under test.
    [[maybe_unused]] const auto resolvedBeforeAnyWatch = realMutexLock();
}

extern "C"
{
    // Defined in the executable, these take the place of the C library's versions for shared
    // libraries too, so allocations made inside a library on the watched thread are also seen.
    void* malloc (size_t size)                       { noteAllocation(); return __libc_malloc (size); }
    void* calloc (size_t count, size_t size)         { noteAllocation(); return __libc_calloc (count, size); }
    void* realloc (void* p, size_t size)             { noteAllocation(); return __libc_realloc (p, size); }
    void* memalign (size_t alignment, size_t size)   { noteAllocation(); return __libc_memalign (alignment, size); }
    void* aligned_alloc (size_t alignment, size_t size) { noteAllocation(); return __libc_memalign (alignment, size); }
    void free (void* p)                              { noteAllocation(); __libc_free (p); }

    int posix_memalign (void** out, size_t alignment, size_t size)
    {
        noteAllocation();
        *out = __libc_memalign (alignment, size);
        // posix_memalign reports failure through its return value, not through errno.
        return *out != nullptr ? 0 : ENOMEM;
    }

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        if (watching)
            ++locks;

        // Forwards whether or not it counted, as the whole process locks its mutexes through this
        // function.
        return realMutexLock() (mutex);
    }
}

// operator new must return a distinct non-null pointer even for zero bytes, while malloc (0) may
// return null, hence the 1. Going through malloc also counts each new exactly once.
void* operator new (std::size_t size)                                   { return malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size)                                 { return malloc (size == 0 ? 1 : size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept   { return malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return malloc (size == 0 ? 1 : size); }
void* operator new (std::size_t size, std::align_val_t a)               { return memalign ((size_t) a, size); }
void* operator new[] (std::size_t size, std::align_val_t a)             { return memalign ((size_t) a, size); }
void operator delete (void* p) noexcept                                 { free (p); }
void operator delete[] (void* p) noexcept                               { free (p); }
void operator delete (void* p, std::size_t) noexcept                    { free (p); }
void operator delete[] (void* p, std::size_t) noexcept                  { free (p); }
// Blocks from memalign are released with plain free in glibc, so the aligned forms need no path of
// their own.
void operator delete (void* p, std::align_val_t) noexcept               { free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept             { free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept  { free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { free (p); }

using namespace velorn::test;

// Guards the other test against passing because nothing is counted. The two allocations are the
// new and the delete; the two locks are the std::mutex and the JUCE critical section.
TEST (RealtimeSafety, TheCountersSeeAllocationsAndLocks)
{
    std::mutex mutex;
    {
        Watch watch;
        auto* p = new int (3);
        delete p;
        std::lock_guard<std::mutex> lock (mutex);
        juce::CriticalSection section;
        const juce::ScopedLock juceLock (section);
        EXPECT_EQ (allocations.load(), 2);
        EXPECT_EQ (locks.load(), 2);
    }
}

TEST (RealtimeSafety, ProcessBlockNeverAllocatesOrLocks)
{
    // The processor and its buffers are built before any watch, so their own allocations do not
    // count.
    PreparedProcessor pp;
    auto& p = pp.processor;
    juce::MidiBuffer midi;
    auto stereo = noiseBuffer (2, 512, 0.5f, 1);
    auto mono = noiseBuffer (1, 300, 0.5f, 2);
    juce::AudioBuffer<float> empty (2, 0);

    // Only processBlock runs between the start of the watch and the reading of the counters.
    // Parameter changes, program loads and prepareToPlay stay outside it, as they may allocate.
    auto processWatched = [&] (juce::AudioBuffer<float>& buffer, const char* what)
    {
        Watch watch;
        p.processBlock (buffer, midi);
        EXPECT_EQ (allocations.load(), 0) << what;
        EXPECT_EQ (locks.load(), 0) << what;
    };

    processWatched (stereo, "first block, defaults");

    for (const auto* id : { "gateOn", "filtersOn", "highPassOn", "lowPassOn", "eqOn", "lowOn", "lowMidOn",
                            "mid1On", "mid2On", "highMidOn", "highOn", "compressorOn" })
        setParameter (p, id, 1.0f);

    processWatched (stereo, "block that rebuilds with every module on");
    processWatched (stereo, "steady block");
    processWatched (mono, "mono block");
    processWatched (empty, "zero-length block");

    // The 24 rounds visit every module order from 0 to 23 while the threshold climbs from -40 to
    // -17 and the frequency from 500 to 2800. Even rounds use the stereo buffer of 512 samples,
    // odd ones the mono buffer of 300.
    for (int change = 0; change < 24; ++change)
    {
        setParameter (p, "moduleOrder", (float) change);
        setParameter (p, "compThreshold", -40.0f + (float) change);
        setParameter (p, "mid2Freq", 500.0f + 100.0f * (float) change);
        processWatched (change % 2 == 0 ? stereo : mono, "block after a change");
    }

    for (int program = 0; program < p.getNumPrograms(); ++program)
    {
        p.setCurrentProgram (program);
        processWatched (program % 2 == 0 ? stereo : mono, "block after a preset load");
    }

    // Program 1 is loaded while slot B is selected, so the return to slot A comes after a change
    // made in the other slot.
    p.presets.selectSlot (velorn::PresetSession::slotB);
    p.setCurrentProgram (1);
    p.presets.selectSlot (velorn::PresetSession::slotA);
    processWatched (stereo, "block after an A/B switch");

    p.spectrumConsumers = 1;
    processWatched (stereo, "block feeding the spectrum");
    setParameter (p, "bypass", 1.0f);
    processWatched (stereo, "bypassed block");
    setParameter (p, "bypass", 0.0f);
    processWatched (stereo, "block after bypass");

    // Announces 64 samples, then sends 512, eight times as many.
    p.prepareToPlay (96000.0, 64);
    processWatched (stereo, "first block after preparing at a new rate, larger than announced");

    // The key input connected, heard through its filters, and listened to.
    juce::AudioProcessor::BusesLayout withKey;
    withKey.inputBuses.add (juce::AudioChannelSet::stereo());
    withKey.inputBuses.add (juce::AudioChannelSet::stereo());
    withKey.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (p.setBusesLayout (withKey));
    p.prepareToPlay (48000.0, 512);
    // Four channels, the main stereo pair followed by the key pair, and 1500 samples against the
    // 512 announced.
    auto keyed = noiseBuffer (4, 1500, 0.5f, 3);
    processWatched (keyed, "first block with the key input");

    // The settings add up: each block keeps the earlier ones, and the last runs with all four.
    for (const auto& [id, value] : { std::pair { "gateKeySource", 1.0f }, std::pair { "gateKeyHighPass", 120.0f },
                                     std::pair { "compKeyLowPass", 4000.0f }, std::pair { "compKeySource", 1.0f } })
    {
        setParameter (p, id, value);
        processWatched (keyed, "block after a key setting");
    }

    setParameter (p, "keyListen", 2.0f);
    processWatched (keyed, "block listening to the key");
    // Two channels under a layout that has four, so the buffer holds no key channels.
    processWatched (stereo, "block whose key input is not connected");
}
