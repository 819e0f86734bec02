/*
 * Tests the processor through the calls a host makes: layouts, parameters, blocks, preparation,
 * state and destruction. Tests of the sound mostly set parameters, play seeded noise and compare
 * the buffer bit for bit with its input, a product of gains or a twin processor. A change waits
 * until a block takes it up, so a block has to be played before the active settings are inspected.
 * Two tests work below the processor, on the settings builder, checksum cache and channel strip,
 * and one runs a second thread beside the message loop.
 */
#include "ProcessorFixture.h"
#include "dsp/FastMath.h"
#include "dsp/SettingsBuilder.h"
#include "presets/FactoryPresets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>

using namespace velorn::test;
using Set = juce::AudioChannelSet;

TEST (Processor, AcceptsOnlyMonoToMonoAndStereoToStereo)
{
    VelornAudioProcessor p;
    auto layout = [] (Set in, Set out, Set key = Set::disabled())
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.inputBuses.add (key);
        l.outputBuses.add (out);
        return l;
    };

    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (Set::mono(), Set::mono())));
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (Set::stereo(), Set::mono())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (Set::mono(), Set::stereo())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (Set::create5point1(), Set::create5point1())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (Set::disabled(), Set::stereo())));

    // The key input: off (as by default), mono or stereo, beside either main layout.
    EXPECT_FALSE (p.getBus (true, 1)->isEnabledByDefault());
    EXPECT_EQ (p.getBus (true, 1)->getName(), "Key");

    for (const auto& main : { Set::mono(), Set::stereo() })
    {
        EXPECT_TRUE (p.checkBusesLayoutSupported (layout (main, main, Set::mono())));
        EXPECT_TRUE (p.checkBusesLayoutSupported (layout (main, main, Set::stereo())));
        EXPECT_FALSE (p.checkBusesLayoutSupported (layout (main, main, Set::create5point1())));
    }
}

TEST (Processor, HostIdentityProgramsTailAndLatency)
{
    VelornAudioProcessor p;
    EXPECT_EQ (p.getName(), "Velorn");
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");
    p.changeProgramName (0, "Lead Vocal");   // factory programs keep their names
    EXPECT_EQ (p.getProgramName (0), "Default");
    EXPECT_FALSE (p.acceptsMidi() || p.producesMidi() || p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");

    for (const float bypass : { 0.0f, 1.0f })
    {
        setParameter (p, "bypass", bypass);
        EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
        EXPECT_EQ (p.getLatencySamples(), 0);
    }
}

TEST (Processor, EverySettingButNoMeterMarksTheSettingsForRebuild)
{
    PreparedProcessor pp;
    auto& p = pp.processor;
    auto buffer = noiseBuffer (2, 16, 0.1f, 1);

    // The test goes by parameter index: 0 to 46 must mark the settings, 47 to 75 must not. Adding
    // or moving parameters means revisiting both numbers.
    for (int i = 0; i < 76; ++i)
    {
        // Takes up the change made in the previous round; without this the flag would still be set
        // and say nothing about parameter i.
        pp.process (buffer);
        ASSERT_FALSE (p.isSettingsChangePending());
        auto* parameter = p.getParameters()[i];
        // The new value lies on the other side of the middle, so even a switch really changes: 0
        // goes to 0.9 and 1 goes to 0.1.
        parameter->setValueNotifyingHost (parameter->getValue() > 0.5f ? 0.1f : 0.9f);
        EXPECT_EQ (p.isSettingsChangePending(), i < 47) << i;
    }
}

TEST (Processor, GainsAndPolarityAreExact)
{
    PreparedProcessor pp;
    setParameter (pp.processor, "inputGain", 7.5f);
    setParameter (pp.processor, "outputGain", -3.2f);
    setParameter (pp.processor, "phase", 1.0f);

    const auto input = noiseBuffer (2, 512, 0.7f, 2);
    auto buffer = input;
    pp.process (buffer);

    // Read back from the parameters rather than taken from the literals, because conversion to the
    // 0 to 1 range and back can round. Polarity is folded into the input gain as its sign.
    const auto g = -velorn::decibelsToGain (getParameter (pp.processor, "inputGain"));
    const auto out = velorn::decibelsToGain (getParameter (pp.processor, "outputGain"));
    // Anchors the conversion to known figures, 10^(7.5/20) and 10^(-3.2/20). Otherwise an error in
    // decibelsToGain could appear on both sides of the comparison below and cancel out.
    ASSERT_NEAR (g, -2.3714f, 1.0e-4f);
    ASSERT_NEAR (out, 0.6918f, 1.0e-4f);

    // Exact equality depends on the order of multiplication, signed input gain first and output
    // gain second; another grouping may round differently.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (buffer.getSample (c, i), input.getSample (c, i) * g * out);
}

TEST (Processor, DefaultsPassAudioUnchanged)
{
    PreparedProcessor pp;
    const auto input = noiseBuffer (2, 512, 1.0f, 3);
    auto buffer = input;
    pp.process (buffer);
    EXPECT_TRUE (buffersIdentical (buffer, input));
}

TEST (Processor, BypassIsBitIdenticalWhateverTheSettings)
{
    PreparedProcessor pp;
    auto& p = pp.processor;

    for (const auto* id : { "gateOn", "filtersOn", "highPassOn", "eqOn", "lowOn", "compressorOn", "phase" })
        setParameter (p, id, 1.0f);

    setParameter (p, "inputGain", 12.0f);
    setParameter (p, "lowGain", 9.0f);
    setParameter (p, "bypass", 1.0f);

    for (int block = 0; block < 4; ++block)
    {
        const auto input = noiseBuffer (2, 512, 0.9f, 10 + (std::uint32_t) block);
        auto buffer = input;
        pp.process (buffer);
        EXPECT_TRUE (buffersIdentical (buffer, input));
    }
}

TEST (Processor, MonoAndExtraChannels)
{
    PreparedProcessor pp;
    setParameter (pp.processor, "inputGain", 6.0f);
    const auto g = velorn::decibelsToGain (6.0f);

    const auto mono = noiseBuffer (1, 256, 0.5f, 4);
    auto monoOut = mono;
    pp.process (monoOut);

    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (monoOut.getSample (0, i), mono.getSample (0, i) * g);

    // Channels 0 and 1 get the gain, about 1.995, while 2 and 3 must keep their bits.
    const auto wide = noiseBuffer (4, 256, 0.5f, 5);
    auto wideOut = wide;
    pp.process (wideOut);

    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (wideOut.getSample (c, i), c < 2 ? wide.getSample (c, i) * g : wide.getSample (c, i)) << c;
}

// The settings must be taken up before any early return for a block without samples.
TEST (Processor, ZeroLengthBlockStillTakesUpChanges)
{
    PreparedProcessor pp;
    setParameter (pp.processor, "outputGain", -6.0f);
    juce::AudioBuffer<float> empty (2, 0);
    pp.process (empty);
    EXPECT_FALSE (pp.processor.isSettingsChangePending());
    EXPECT_EQ (pp.processor.getChannelStrip().getActiveSettings().outputGain, velorn::decibelsToGain (-6.0f));
}

TEST (Processor, ChangesTakeEffectAtTheNextBlock)
{
    PreparedProcessor pp;
    auto first = noiseBuffer (2, 128, 0.5f, 6);
    const auto firstIn = first;
    pp.process (first);
    EXPECT_TRUE (buffersIdentical (first, firstIn));

    setParameter (pp.processor, "outputGain", 6.0f);
    auto second = noiseBuffer (2, 128, 0.5f, 7);
    const auto secondIn = second;
    pp.process (second);
    // The very first sample already has the full new gain, about 1.995, so the change is not
    // ramped in.
    EXPECT_EQ (second.getSample (0, 0), secondIn.getSample (0, 0) * velorn::decibelsToGain (6.0f));
}

TEST (Processor, EqPostAndAnalyserFlagNeverChangeTheAudio)
{
    PreparedProcessor a, b;

    for (auto* pp : { &a, &b })
        for (const auto* id : { "gateOn", "eqOn", "mid1On", "compressorOn" })
            setParameter (pp->processor, id, 1.0f);

    // eqPost alternates with each block and the analyser flag with every second one: blocks 0 to 3
    // give 0/0, 1/0, 0/1 and 1/1, and blocks 4 to 7 repeat them, so all four combinations are
    // played.
    for (int block = 0; block < 8; ++block)
    {
        setParameter (b.processor, "eqPost", (float) (block % 2));
        setParameter (b.processor, "dspAnalyserActive", (float) ((block / 2) % 2));
        auto x = noiseBuffer (2, 512, 0.8f, 20 + (std::uint32_t) block);
        auto y = x;
        a.process (x);
        b.process (y);
        EXPECT_TRUE (buffersIdentical (x, y)) << block;
    }
}

TEST (Processor, RecordThatDoesNotVerifyIsIgnored)
{
    velorn::SettingValues v;
    v.outputGain = 6.0f;
    velorn::KernelSettingsBuilder builder;
    const auto good = builder.build (v, 48000.0);
    ASSERT_EQ (good.settingsChecksum, velorn::computeSettingsChecksum (good));

    // Verified by hashing afresh, and through the builder's cache, which
    // knows the checksum of the record it built and must not vouch for
    // anything else.
    for (const bool throughTheCache : { false, true })
    {
        SCOPED_TRACE (throughTheCache ? "through the builder's cache" : "hashed afresh");
        const velorn::SettingsChecksumCache none;
        const auto& checksums = throughTheCache ? builder.getChecksums() : none;
        // Each pass needs a fresh strip, since the previous one has applied the good record and
        // would turn it down as unchanged.
        velorn::ChannelStrip strip;

        auto corrupted = good;
        corrupted.outputGain = 2.0f;   // checksum no longer matches the content
        EXPECT_FALSE (strip.applyIfChanged (corrupted, checksums));

        auto flipped = good;
        // nextafter moves the coefficient by the smallest possible step, so a hash that stopped a
        // word too early would miss it.
        flipped.coefficients[velorn::highShelf][4] = std::nextafter (good.coefficients[velorn::highShelf][4], 1.0f);
        EXPECT_FALSE (strip.applyIfChanged (flipped, checksums));   // the last hashed byte differs

        auto wrongTag = good;
        wrongTag.settingsTag = 0;
        EXPECT_FALSE (strip.applyIfChanged (wrongTag, checksums));
        EXPECT_EQ (strip.getActiveSettings().outputGain, 1.0f);

        EXPECT_TRUE (strip.applyIfChanged (good, checksums));
        EXPECT_FALSE (strip.applyIfChanged (good, checksums));   // unchanged checksum: nothing to apply
        EXPECT_EQ (strip.getActiveSettings().outputGain, good.outputGain);
    }
}

TEST (Processor, ChecksumIsFnv1aWhateverFieldsChangeBetweenRecords)
{
    // 32-bit FNV-1a over the bytes before the checksum, from its definition.
    const auto fnv1a = [] (const velorn::KernelSettings& r)
    {
        std::array<unsigned char, sizeof (r)> bytes;
        std::memcpy (bytes.data(), &r, sizeof (r));
        std::uint32_t hash = 2166136261u;

        // Stops at the checksum's own offset, since the stored hash can't cover itself. The xor
        // comes before the multiplication, which is what separates FNV-1a from FNV-1.
        for (std::size_t i = 0; i < offsetof (velorn::KernelSettings, settingsChecksum); ++i)
            hash = (hash ^ bytes[i]) * 16777619u;

        return hash;
    };

    // Records that change a few fields at a time, at the start, among the
    // settings or in the filter coefficients, and often change back, so the
    // cache hashes them in every way it knows: from a changed field on, and
    // across unchanged coefficients in one step.
    {
        velorn::SettingsChecksumCache cache;
        auto record = velorn::makeNeutralSettings();
        std::array<std::uint32_t, sizeof (record) / 4> words;
        std::memcpy (words.data(), &record, sizeof (record));
        const auto saved = words;
        // Indices below coefficientWords are the fields ahead of the coefficients; from there up
        // to hashedWords lies the rest of the hashed part.
        constexpr auto coefficientWords = offsetof (velorn::KernelSettings, coefficients) / 4;
        constexpr auto hashedWords = offsetof (velorn::KernelSettings, settingsChecksum) / 4;
        std::uint32_t random = 12345u;
        // The fixed start value gives the same records on each run. The shift drops the low bits,
        // which have short periods in such a generator and would spoil the remainders below.
        const auto next = [&random] { random = random * 1664525u + 1013904223u; return random >> 8; };

        for (int i = 0; i < 4000; ++i)
        {
            // Kinds 0 to 2 flip one bit of a setting, 3 scrambles a coefficient word, 4 restores
            // the start, 5 to 7 toggle a switch, and 8 and 9 change nothing, so the same record is
            // hashed twice running.
            const auto kind = next() % 10;

            if (kind < 3)
                words[next() % coefficientWords] ^= 1u << (next() % 32);              // a setting
            else if (kind < 4)
                words[coefficientWords + next() % (hashedWords - coefficientWords)] ^= next();   // a coefficient
            else if (kind < 5)
                words = saved;                                                        // back to the start
            else if (kind < 8)
                words[5 + next() % 2] ^= 1;                                           // one of two switches, back and forth

            std::memcpy (&record, words.data(), sizeof (record));
            // One cache serves all 4000 records, so an entry left wrong by one record can surface
            // at a later one.
            ASSERT_EQ (cache.compute (record), fnv1a (record)) << "record " << i;
        }
    }

    // The builder hashes each record from its first changed field on; every
    // checksum must still be the whole record's.
    velorn::KernelSettingsBuilder builder;
    // These values carry over from call to call, so each step below is a difference against the
    // record built just before it.
    velorn::SettingValues v;
    const auto expectChecksum = [&] (const char* change)
    {
        SCOPED_TRACE (change);
        const auto r = builder.build (v, 48000.0);
        EXPECT_EQ (r.settingsChecksum, fnv1a (r));
        EXPECT_EQ (builder.getChecksums().lookUp (r), r.settingsChecksum);
    };

    expectChecksum ("the first record");
    expectChecksum ("the same record again");
    v.bypass = 1.0f;
    expectChecksum ("the second field");
    v.compThreshold = -30.0f;
    expectChecksum ("a field in the middle");
    v.highFreq = 9000.0f;
    expectChecksum ("the last section's coefficients");
    v.bypass = 0.0f;
    v.highGain = 4.0f;
    expectChecksum ("the second field and the last section");
    v = velorn::SettingValues {};
    expectChecksum ("back to the first record");
}

TEST (Processor, PrepareResetsTheSignalPath)
{
    PreparedProcessor pp;
    setParameter (pp.processor, "gateOn", 1.0f);
    // One second at 48 kHz is long enough for the gate to close below half gain, which gives the
    // reset something to undo.
    auto silence = juce::AudioBuffer<float> (2, 48000);
    silence.clear();
    pp.process (silence);
    ASSERT_LT (pp.processor.getChannelStrip().getChannelState (0).gateGain, 0.5f);

    pp.processor.prepareToPlay (44100.0, 256);
    const auto& strip = pp.processor.getChannelStrip();
    EXPECT_EQ (strip.getChannelState (0).gateGain, 1.0f);
    EXPECT_EQ (strip.getChannelState (0).gateEnvelope, 0.0f);
    // Zero stands for no record applied, so the next block can't skip its settings as unchanged;
    // the pending flag below makes it take them up again.
    EXPECT_EQ (strip.getAppliedChecksum(), 0u);
    EXPECT_FLOAT_EQ (strip.getGateThresholdLinear(), 0.0056231916f);
    EXPECT_TRUE (pp.processor.isSettingsChangePending());
}

TEST (Processor, ANewRateWhileAGroupOfChangesIsWrittenPlaysTheEarlierSettingsAtThatRate)
{
    // The twin runs at 96 kHz from the start and so shows the earlier settings as designed for
    // that rate.
    PreparedProcessor pp, atTheNewRate (96000.0);

    for (auto* p : { &pp.processor, &atTheNewRate.processor })
        for (const auto& [id, value] : { std::pair ("filtersOn", 1.0f), std::pair ("highPassOn", 1.0f), std::pair ("highPass", 800.0f),
                                         std::pair ("compKeyHighPass", 300.0f) })
            setParameter (*p, id, value);

    // Both processors work on this one buffer in turn, so their audio differs; the comparison
    // below is of settings, not sound.
    auto block = noiseBuffer (2, 256, 0.5f, 5);
    pp.process (block);
    atTheNewRate.process (block);

    {
        // While this scope lives, new settings are held back, so the -6 dB set next must stay out
        // of the block played inside it.
        const velorn::SettingsHold::Scope group (pp.processor.getSettingsHold());
        setParameter (pp.processor, "outputGain", -6.0f);
        pp.processor.prepareToPlay (96000.0, 256);
        // Preparing clears the applied checksum, so a block has to run before there is one to
        // compare.
        pp.process (block);

        const auto& played = pp.processor.getChannelStrip();
        const auto& expected = atTheNewRate.processor.getChannelStrip();
        EXPECT_EQ (played.getAppliedChecksum(), expected.getAppliedChecksum()) << "the earlier settings, designed for 96 kHz";
        EXPECT_EQ (played.getKeySettings().compressor.highPass, expected.getKeySettings().compressor.highPass);
    }

    pp.process (block);
    EXPECT_EQ (pp.processor.getChannelStrip().getActiveSettings().outputGain, velorn::decibelsToGain (-6.0f));
}

// A host may destroy the processor on its own thread while JUCE's message
// thread runs beside it (the LV2 wrapper does). The parameter state's timer
// writes the values into the state tree on the message thread; the
// destruction must wait until that write has finished, not free the tree
// under it.
TEST (Processor, DestroyedOffTheMessageThreadWaitsForTheStateTimer)
{
    struct SlowStateWrite : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override
        {
            // Writes on other threads are ignored, and the exchange lets just the first one on the
            // message thread through, so the sleep happens once.
            if (! juce::MessageManager::getInstance()->isThisTheMessageThread() || writing.exchange (true))
                return;

            started.signal();
            juce::Thread::sleep (200);   // the host thread has ample time to destroy the processor now
            // If destruction didn't wait, the host thread would set the flag during the sleep and
            // this copy would be true.
            processorGoneDuringWrite = processorGone.load();
        }

        std::atomic<bool> writing { false }, processorGone { false }, processorGoneDuringWrite { false };
        juce::WaitableEvent started;
    };

    // Declared before the processor so that it outlives the state tree it listens to.
    SlowStateWrite listener;
    auto processor = std::make_unique<VelornAudioProcessor>();
    processor->parameters.state.addListener (&listener);
    setParameter (*processor, "outputGain", -3.0f);   // the timer's next write has something to write

    std::thread host ([&]
    {
        // Waits for the write to be under way, so that the destruction starts in the middle of it.
        // Without a write the thread gives up after 5 seconds and leaves the processor alone.
        if (listener.started.wait (5000))
        {
            processor.reset();
            // Set after reset() has returned, so true means the destructor has finished.
            listener.processorGone = true;
        }
    });

    const auto deadline = juce::Time::getMillisecondCounter() + 5000;

    // The state's timer needs this thread's message loop to keep running. Slices of 10 ms let the
    // flag and the deadline be looked at in between.
    while (! listener.processorGone && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    // The thread holds references to local objects, so it must end before an assertion can leave
    // the test and destroy them.
    host.join();
    ASSERT_TRUE (listener.writing) << "the state's timer never wrote the changed value";
    EXPECT_TRUE (listener.processorGone);
    EXPECT_FALSE (listener.processorGoneDuringWrite) << "the processor was destroyed while its state was being written";
}

TEST (Processor, AGroupOfChangesReachesTheSoundWhole)
{
    // Every route that writes many settings at once: a block played while
    // it writes plays the settings before it, and the next block the new
    // ones, never a part of each (a preset's make-up gain with the
    // threshold before it would be a loud block).
    const auto kick = velorn::findFactoryPreset ("Kick");
    const auto snare = velorn::findFactoryPreset ("Snare");

    struct Route
    {
        const char* name;
        std::function<void (VelornAudioProcessor&)> setUp, change;
    };

    const Route routes[] {
        { "a factory preset", [=] (auto& p) { p.setCurrentProgram (kick); },
                              [=] (auto& p) { p.setCurrentProgram (snare); } },
        { "a preset from a file",
          [=] (auto& p) { p.setCurrentProgram (snare); },
          [=] (auto& p) { p.presets.loadPreset ({ "Mine", "User", velorn::factoryPresetValues (velorn::factoryPresets()[(size_t) kick], p.parameters) }); } },
        { "the other A/B slot",
          [=] (auto& p)
          {
              // Leaves the snare playing in slot B, so the change back to slot A has a whole set
              // of values to write.
              p.setCurrentProgram (kick);
              p.presets.selectSlot (velorn::PresetSession::slotB);
              p.setCurrentProgram (snare);
          },
          [] (auto& p) { p.presets.selectSlot (velorn::PresetSession::slotA); } },
        { "a restored state",
          [=] (auto& p) { p.setCurrentProgram (snare); },
          [=] (auto& p)
          {
              // The state is made in a separate processor, so the played one changes in
              // setStateInformation alone.
              VelornAudioProcessor other;
              other.setCurrentProgram (kick);
              setParameter (other, "outputGain", 9.0f);
              juce::MemoryBlock state;
              other.getStateInformation (state);
              p.setStateInformation (state.getData(), (int) state.getSize());
          } },
    };

    for (const auto& route : routes)
    {
        SCOPED_TRACE (route.name);
        // The second processor is a twin that keeps the old settings during the group and shows
        // how those blocks should sound.
        PreparedProcessor played, before;

        for (auto* pp : { &played, &before })
        {
            route.setUp (pp->processor);
            // The same seed brings both processors to equal internal states, and the block takes
            // up the set-up values before the group starts.
            auto warmUp = noiseBuffer (2, 512, 0.7f, 299);
            pp->process (warmUp);
        }

        std::vector<juce::AudioBuffer<float>> inside;
        {
            // Listening starts after the set-up, so the blocks come from the change alone, and
            // stops before the state is copied to the twin.
            BlocksInsideAGroup group (played.processor);
            route.change (played.processor);
            inside = group.blocks;
        }

        ASSERT_GT (inside.size(), 3u);

        // The blocks must be replayed in order, because the state the twin has after block i is
        // what block i + 1 starts from.
        for (size_t i = 0; i < inside.size(); ++i)
        {
            auto expected = noiseBuffer (2, 256, 0.7f, 300 + (std::uint32_t) i);
            before.process (expected);
            EXPECT_TRUE (buffersIdentical (inside[i], expected)) << "block " << i << " inside the group";
        }

        // Given the new settings between blocks, the twin plays the next block as the strip does.
        juce::MemoryBlock state;
        played.processor.getStateInformation (state);
        before.processor.setStateInformation (state.getData(), (int) state.getSize());
        auto next = noiseBuffer (2, 256, 0.7f, 400);
        auto expected = next;
        played.process (next);
        before.process (expected);
        EXPECT_TRUE (buffersIdentical (next, expected));
        // The result must differ from the raw noise; otherwise two processors that merely pass
        // audio through would satisfy the check above.
        EXPECT_FALSE (buffersIdentical (next, noiseBuffer (2, 256, 0.7f, 400)));
    }
}
