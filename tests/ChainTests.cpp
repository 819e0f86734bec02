#include "RandomSettings.h"
#include "ReferenceStrip.h"
#include "StripFixture.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <optional>

using namespace velorn;
using namespace velorn::test;

namespace
{
    /** A test signal with loud passages, quiet passages and silence, so the
        gate and compressor both move. */
    std::vector<float> programme (int numSamples, std::uint32_t seed)
    {
        auto x = noise (numSamples, 0.8f, seed);
        const auto tone = sine (numSamples, 220.0 + seed % 7 * 50.0, 48000.0, 0.5f);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto section = (i / 1500) % 4;
            const float level = section == 0 ? 1.0f : section == 1 ? 0.05f : section == 2 ? 0.0f : 0.3f;
            x[(size_t) i] = level * (x[(size_t) i] + tone[(size_t) i]);
        }

        return x;
    }

    bool bitIdentical (const std::vector<float>& a, const std::vector<float>& b)
    {
        return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
    }

    struct Run
    {
        std::vector<float> left, right;
    };

    /** A key input for expectMatchesReference: its channels (0 for none, 1 or
        2), with key settings that change with the other settings. */
    struct KeyInput
    {
        int channels = 0;
    };

    /** Key settings of every kind: sources, filters on and off, listening;
        one draw in four all at their defaults. */
    KeyValues randomKeyValues (std::uint32_t seed)
    {
        std::uint32_t state = seed * 2654435761u + 7u;
        auto next = [&] { state = state * 1664525u + 1013904223u; return (float) (state >> 8) / (float) (1u << 24); };

        KeyValues v;

        if (seed % 4 == 0)
            return v;

        v.gateKeySource = next() < 0.5f ? 1.0f : 0.0f;
        v.compKeySource = next() < 0.5f ? 1.0f : 0.0f;
        v.gateKeyHighPass = next() < 0.4f ? 20.0f + 1980.0f * next() * next() : KeyRanges::highPassOff;
        v.gateKeyLowPass = next() < 0.4f ? 1000.0f + 19000.0f * next() : KeyRanges::lowPassOff;
        v.compKeyHighPass = next() < 0.4f ? 20.0f + 1980.0f * next() * next() : KeyRanges::highPassOff;
        v.compKeyLowPass = next() < 0.4f ? 1000.0f + 19000.0f * next() : KeyRanges::lowPassOff;
        const auto listen = next();
        v.keyListen = listen < 0.7f ? 0.0f : listen < 0.85f ? 1.0f : 2.0f;
        return v;
    }

    /** Runs strip and reference side by side, with a settings change every
        few blocks; with a key input, through the keyed path. */
    void expectMatchesReference (std::uint32_t seed, bool stereo, const std::vector<int>& blockSizes, int forcedOrder,
                                 std::optional<KeyInput> key = std::nullopt, VectorPath path = defaultVectorPath())
    {
        const auto length = 12000;
        auto left = programme (length, seed);
        auto right = programme (length, seed + 99);
        const auto keyLeft = programme (length, seed + 7), keyRight = programme (length, seed + 8);
        auto refLeft = left, refRight = right;

        ChannelStrip strip;
        strip.setVectorPath (path);
        ASSERT_EQ (strip.getVectorPath(), path);
        reference::ReferenceStrip ref;
        size_t pos = 0;

        for (int block = 0; pos < (size_t) length; ++block)
        {
            if (block % 5 == 0)
            {
                auto v = randomSettings (seed * 131u + (std::uint32_t) block, block % 10 == 0);

                if (forcedOrder >= 0)
                    v.moduleOrder = (float) forcedOrder;

                strip.applyIfChanged (buildKernelSettings (v, 48000.0));
                ref.apply (strip.getActiveSettings());

                if (key.has_value())
                {
                    const auto keySettings = buildKeySettings (randomKeyValues (seed * 17u + (std::uint32_t) block), 48000.0);
                    strip.applyKeySettings (keySettings);
                    ref.applyKey (keySettings);
                }
            }

            const auto n = std::min ((size_t) blockSizes[(size_t) block % blockSizes.size()], (size_t) length - pos);
            auto* l = left.data() + pos;
            auto* r = stereo ? right.data() + pos : nullptr;
            auto* refL = refLeft.data() + pos;
            auto* refR = stereo ? refRight.data() + pos : nullptr;

            if (key.has_value())
            {
                const auto* kl = key->channels > 0 ? keyLeft.data() + pos : nullptr;
                const auto* kr = key->channels > 1 ? keyRight.data() + pos : nullptr;
                strip.process (l, r, kl, kr, (int) n);
                ref.process (refL, refR, kl, kr, (int) n);
            }
            else
            {
                strip.process (l, r, (int) n);
                ref.process (refL, refR, (int) n);
            }

            pos += n;

            ASSERT_EQ (strip.getGateGainDb(), ref.gateDb) << "block " << block;
            ASSERT_EQ (strip.getCompReductionDb(), ref.compDb) << "block " << block;

            if (key.has_value())
            {
                ASSERT_EQ (strip.getGateKeyPeak(), ref.gateKeyPeak) << "block " << block;
            }

            if (strip.getActiveSettings().gateOn != 0)
            {
                ASSERT_EQ (strip.isGateOpen(), ref.gateOpen) << "block " << block;
            }
        }

        EXPECT_TRUE (bitIdentical (left, refLeft));

        if (stereo)
        {
            EXPECT_TRUE (bitIdentical (right, refRight));
        }
        else if (! key.has_value())
        {
            EXPECT_TRUE (bitIdentical (right, programme (length, seed + 99)));   // the second channel is never touched
        }
    }
}

namespace velorn
{
    /** Names a path in the test's messages. */
    void PrintTo (VectorPath path, std::ostream* out) { *out << vectorPathName (path); }
}

/** The reference comparisons run on every vector path the EQ has; a path
    this processor lacks is skipped and says so. */
class ChainOnEveryPath : public ::testing::TestWithParam<VectorPath>
{
protected:
    void SetUp() override
    {
        if (supportedVectorPath (GetParam()) != GetParam())
            GTEST_SKIP() << "this processor has no " << vectorPathName (GetParam());
    }
};

INSTANTIATE_TEST_SUITE_P (Chain, ChainOnEveryPath,
                          ::testing::Values (VectorPath::baseline, VectorPath::avx2, VectorPath::avx512),
                          [] (const ::testing::TestParamInfo<VectorPath>& path) { return std::string (vectorPathName (path.param)); });

TEST_P (ChainOnEveryPath, BitIdenticalToThePerSampleReferenceInEveryOrder)
{
    for (int order = 0; order < numModuleOrders; ++order)
        for (const bool stereo : { false, true })
        {
            SCOPED_TRACE (::testing::Message() << "order " << order << (stereo ? " stereo" : " mono"));
            expectMatchesReference ((std::uint32_t) order + 1, stereo, { 512 }, order, std::nullopt, GetParam());
        }
}

TEST_P (ChainOnEveryPath, BitIdenticalForEveryBlockShape)
{
    const std::vector<std::vector<int>> shapes { { 1 }, { 2, 3 }, { 64 }, { 511, 1, 4096 }, { 17, 333, 1024 } };

    for (size_t s = 0; s < shapes.size(); ++s)
        for (const bool stereo : { false, true })
        {
            SCOPED_TRACE (::testing::Message() << "shape " << s << (stereo ? " stereo" : " mono"));
            expectMatchesReference (1000u + (std::uint32_t) s, stereo, shapes[s], -1, std::nullopt, GetParam());
        }
}

TEST (Chain, SixOrdersGiveSixDifferentResults)
{
    std::vector<std::vector<float>> results;

    for (const int order : { 0, 1, 2, 3, 4, 5 })
    {
        auto v = randomSettings (5, true);
        v.moduleOrder = (float) order;
        v.gateThreshold = -20.0f;
        v.compThreshold = -30.0f;
        StripFixture f;
        f.apply (v);
        results.push_back (f.run (programme (9600, 3)));
    }

    for (size_t a = 0; a < results.size(); ++a)
        for (size_t b = a + 1; b < results.size(); ++b)
            EXPECT_FALSE (bitIdentical (results[a], results[b])) << a << " vs " << b;
}

namespace
{
    struct PoisonCase
    {
        const char* name;
        SettingValues settings;
    };

    std::vector<PoisonCase> poisonCases()
    {
        SettingValues gateOnly;
        gateOnly.gateOn = 1.0f;
        SettingValues eqOnly;
        eqOnly.filtersOn = eqOnly.highPassOn = eqOnly.lowPassOn = eqOnly.eqOn = eqOnly.mid1On = eqOnly.highOn = 1.0f;
        eqOnly.mid1Gain = 6.0f;
        SettingValues compOnly;
        compOnly.compressorOn = 1.0f;
        auto all = eqOnly;
        all.gateOn = all.compressorOn = 1.0f;
        all.moduleOrder = 0.0f;   // gate first, so it sees the same input in both instances
        return { { "gate", gateOnly }, { "eq", eqOnly }, { "compressor", compOnly }, { "all", all } };
    }
}

TEST (Chain, NonFiniteInputDoesNotPoisonTheStates)
{
    const float poisons[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity() };

    for (const auto& c : poisonCases())
        for (const auto poison : poisons)
            for (const int channel : { 0, 1 })
            {
                SCOPED_TRACE (::testing::Message() << c.name << " " << poison << " in channel " << channel);
                StripFixture poisoned, fresh;
                poisoned.apply (c.settings);
                fresh.apply (c.settings);

                auto left = programme (512, 1), right = programme (512, 2);
                (channel == 0 ? left : right)[100] = poison;
                (channel == 0 ? left : right)[101] = poison;
                poisoned.processStereo (left, right);

                // From the next block on, the output is finite and converges on a fresh
                // instance's (a one-pole in float stops short of its target by up to a
                // few parts in ten thousand, depending on where it came from).
                for (int block = 0; block < 400; ++block)
                {
                    auto l = programme (512, 10 + (std::uint32_t) block), r = programme (512, 500 + (std::uint32_t) block);
                    auto fl = l, fr = r;
                    poisoned.processStereo (l, r);
                    fresh.processStereo (fl, fr);

                    for (size_t i = 0; i < l.size(); ++i)
                        ASSERT_TRUE (std::isfinite (l[i]) && std::isfinite (r[i])) << "block " << block;

                    if (block == 399)
                        for (size_t i = 0; i < l.size(); ++i)
                        {
                            ASSERT_NEAR (l[i], fl[i], 1.0e-3f * std::abs (fl[i]) + 1.0e-4f);
                            ASSERT_NEAR (r[i], fr[i], 1.0e-3f * std::abs (fr[i]) + 1.0e-4f);
                        }
                }

                EXPECT_TRUE (std::isfinite (poisoned.strip.getGateGainDb()));
                EXPECT_TRUE (std::isfinite (poisoned.strip.getCompReductionDb()));
            }
}

TEST (Chain, MakeUpGlideThatStopsShortOfItsTargetStaysBitIdentical)
{
    // With auto gain at -18 dB and 4:1 the make-up heads for 2.1752040 but
    // stops at 2.1751924: from there 1 % of the remaining way is less than
    // half a float step, and the snap distance is not reached. The strip
    // skips the glide once it stops; every sample must still match.
    SettingValues v;
    v.compressorOn = 1.0f;
    auto left = programme (48000, 7), right = programme (48000, 8);
    auto refLeft = left, refRight = right;

    ChannelStrip strip;
    reference::ReferenceStrip ref;
    auto applyBoth = [&]
    {
        strip.applyIfChanged (buildKernelSettings (v, 48000.0));
        ref.apply (strip.getActiveSettings());
    };

    applyBoth();
    const auto half = left.size() / 2;

    for (size_t pos = 0; pos < left.size(); pos += 500)
    {
        if (pos == half)
        {
            const auto& comp = strip.getCompressorState();
            const auto target = strip.getActiveSettings().makeupGain;
            EXPECT_NE (comp.makeupGainSmoothed, target);
            EXPECT_GT (std::abs (comp.makeupGainSmoothed - target), 1.0e-5f);

            v.compThreshold = -24.0f;   // a new target: the glide moves on from where it stopped
            applyBoth();
        }

        const auto n = (int) std::min ((size_t) 500, left.size() - pos);
        strip.process (left.data() + pos, right.data() + pos, n);
        ref.process (refLeft.data() + pos, refRight.data() + pos, n);
        ASSERT_EQ (strip.getCompReductionDb(), ref.compDb) << "at " << pos;
    }

    EXPECT_TRUE (bitIdentical (left, refLeft));
    EXPECT_TRUE (bitIdentical (right, refRight));
}

TEST_P (ChainOnEveryPath, WithAKeyBitIdenticalToTheReferenceInEveryOrder)
{
    for (int order = 0; order < numModuleOrders; ++order)
        for (const bool stereo : { false, true })
            for (const int keyChannels : { 0, 1, 2 })
            {
                SCOPED_TRACE (::testing::Message() << "order " << order << (stereo ? " stereo" : " mono") << ", key of " << keyChannels);
                expectMatchesReference ((std::uint32_t) order * 3u + (std::uint32_t) keyChannels + 1u, stereo, { 512 }, order,
                                        KeyInput { keyChannels }, GetParam());
            }
}

TEST_P (ChainOnEveryPath, WithAKeyBitIdenticalForEveryBlockShape)
{
    const std::vector<std::vector<int>> shapes { { 1 }, { 2, 3 }, { 64 }, { 511, 1, 4096 }, { 17, 333, 1024 }, { 513, 1537 } };

    for (size_t s = 0; s < shapes.size(); ++s)
        for (const bool stereo : { false, true })
        {
            SCOPED_TRACE (::testing::Message() << "shape " << s << (stereo ? " stereo" : " mono"));
            expectMatchesReference (2000u + (std::uint32_t) s, stereo, shapes[s], -1, KeyInput { 2 }, GetParam());
        }
}

TEST (Chain, KeySettingsAtTheirDefaultsLeaveTheOutputAsWithoutAKey)
{
    // The same settings and signal with and without a (loud, different) key:
    // while every key setting is at its default the key is never heard.
    for (int order = 0; order < numModuleOrders; ++order)
        for (const bool stereo : { false, true })
        {
            SCOPED_TRACE (::testing::Message() << "order " << order << (stereo ? " stereo" : " mono"));
            auto v = randomSettings ((std::uint32_t) order + 40u, true);
            v.moduleOrder = (float) order;
            ChannelStrip withKey, without;
            withKey.applyIfChanged (buildKernelSettings (v, 48000.0));
            without.applyIfChanged (buildKernelSettings (v, 48000.0));
            withKey.applyKeySettings (buildKeySettings (KeyValues {}, 48000.0));

            auto left = programme (9000, 3), right = programme (9000, 4);
            auto plainLeft = left, plainRight = right;
            const auto key = programme (9000, 5);

            for (size_t pos = 0; pos < left.size(); pos += 700)
            {
                const auto n = (int) std::min ((size_t) 700, left.size() - pos);
                withKey.process (left.data() + pos, stereo ? right.data() + pos : nullptr, key.data() + pos, key.data() + pos, n);
                without.process (plainLeft.data() + pos, stereo ? plainRight.data() + pos : nullptr, n);
                ASSERT_EQ (withKey.getGateGainDb(), without.getGateGainDb());
                ASSERT_EQ (withKey.getCompReductionDb(), without.getCompReductionDb());
                ASSERT_EQ (withKey.getInputChannelPeak (1), without.getInputChannelPeak (1));
                ASSERT_EQ (withKey.getOutputChannelPeak (1), without.getOutputChannelPeak (1));
            }

            EXPECT_TRUE (bitIdentical (left, plainLeft));
            EXPECT_TRUE (bitIdentical (right, plainRight));
        }
}
