#include "StripFixture.h"
#include "TestSignals.h"
#include "RandomSettings.h"
#include "core/ParameterIds.h"
#include "dsp/FilterDesign.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace velorn;
using namespace velorn::test;

namespace
{
    BiquadCoefficients fromJuce (const juce::dsp::IIR::Coefficients<float>::Ptr& c)
    {
        const auto* raw = c->getRawCoefficients();
        return { raw[0], raw[1], raw[2], raw[3], raw[4] };
    }

    std::vector<float> impulseResponse (const SettingValues& v, double rate = 48000.0, int length = 1 << 16)
    {
        StripFixture f (rate);
        f.apply (v);
        std::vector<float> x ((size_t) length, 0.0f);
        x[0] = 1.0f;
        return f.run (x);
    }

    SettingValues filters (bool lowCut, bool highCut)
    {
        SettingValues v;
        v.filtersOn = 1.0f;
        v.highPassOn = lowCut ? 1.0f : 0.0f;
        v.lowPassOn = highCut ? 1.0f : 0.0f;
        return v;
    }
}

TEST (FilterDesign, SameNumbersAsJuceCoefficientMakers)
{
    using Juce = juce::dsp::IIR::Coefficients<float>;

    for (const double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (float f = 20.0f; f < 0.45f * (float) rate; f *= 1.37f)
        {
            SCOPED_TRACE (juce::String (rate) + " Hz rate, " + juce::String (f) + " Hz");
            EXPECT_EQ (FilterDesign::makeHighPass (rate, f), fromJuce (Juce::makeHighPass (rate, f)));
            EXPECT_EQ (FilterDesign::makeLowPass (rate, f), fromJuce (Juce::makeLowPass (rate, f)));

            for (const float gain : { 0.1778f, 0.5f, 1.0f, 2.3f, 5.6234f })
            {
                EXPECT_EQ (FilterDesign::makeLowShelf (rate, f, 0.7071f, gain), fromJuce (Juce::makeLowShelf (rate, f, 0.7071f, gain)));
                EXPECT_EQ (FilterDesign::makeHighShelf (rate, f, 0.7071f, gain), fromJuce (Juce::makeHighShelf (rate, f, 0.7071f, gain)));

                for (const float q : { 0.2f, 0.9f, 2.0f, 12.0f })
                    EXPECT_EQ (FilterDesign::makePeakFilter (rate, f, q, gain), fromJuce (Juce::makePeakFilter (rate, f, q, gain)));
            }
        }
    }
}

TEST (FilterDesign, BuilderThatReusesSectionsGivesTheRecordsOfAFreshBuild)
{
    // Every parameter changed on its own, a sample rate change, a return to
    // values built before, and values that change everything at once.
    KernelSettingsBuilder builder;
    auto values = randomSettings (7, true);
    double rate = 48000.0;

    auto expectFreshRecord = [&] (const char* what)
    {
        const auto reused = builder.build (values, rate);
        const auto fresh = buildKernelSettings (values, rate);
        EXPECT_EQ (0, std::memcmp (&reused, &fresh, sizeof fresh)) << what;
    };

    expectFreshRecord ("first build");

    for (const auto& field : settingFields)
    {
        values.*(field.member) = values.*(field.member) * 0.9f + 0.25f;
        expectFreshRecord (field.id);
    }

    rate = 96000.0;
    expectFreshRecord ("sample rate");
    values.lowMidFreq = 30000.0f;   // above 0.45 x fs at 44.1 kHz, not at 96 kHz
    expectFreshRecord ("frequency above the limit");
    rate = 44100.0;
    expectFreshRecord ("the same frequency, now limited");

    for (std::uint32_t seed = 0; seed < 20; ++seed)
    {
        values = randomSettings (seed, seed % 2 == 0);
        expectFreshRecord ("random settings");
        expectFreshRecord ("the same again");
    }
}

TEST (Eq, CutFiltersAreMinus3dBAtTheirCornersAndFall12dBPerOctave)
{
    auto both = filters (true, true);   // 20 Hz and 22000 Hz, the latter limited to 21600 Hz at 48 kHz
    const auto ir = impulseResponse (both);
    // Float coefficients of a 20 Hz corner at 48 kHz move it by about 0.1 dB.
    EXPECT_NEAR (responseDb (ir, 20.0, 48000.0), -3.01, 0.15);
    EXPECT_NEAR (responseDb (ir, 21600.0, 48000.0), -3.01, 0.05);
    EXPECT_NEAR (responseDb (ir, 1000.0, 48000.0), 0.0, 0.01);

    auto lowCut = filters (true, false);
    lowCut.highPass = 200.0f;
    const auto lowCutIr = impulseResponse (lowCut);
    const auto octaveSlope = responseDb (lowCutIr, 25.0, 48000.0) - responseDb (lowCutIr, 50.0, 48000.0);
    EXPECT_NEAR (octaveSlope, -12.0, 0.2);
}

TEST (Eq, FrequenciesAreLimitedTo45PercentOfTheSampleRate)
{
    SettingValues v;
    v.lowPass = 22000.0f;
    v.highFreq = 21000.0f;
    const auto limited = buildKernelSettings (v, 44100.0);
    EXPECT_EQ (limited.coefficients[highCut], FilterDesign::makeLowPass (44100.0, 19845.0f));
    EXPECT_EQ (limited.coefficients[highShelf], FilterDesign::makeHighShelf (44100.0, 19845.0f, 0.7071f, 1.0f));
}

TEST (Eq, PeakBandAtZeroGainIsIdentity)
{
    for (const float q : { 0.2f, 0.9f, 12.0f })
    {
        SettingValues v;
        v.eqOn = v.mid1On = 1.0f;
        v.mid1Q = q;
        v.mid1Gain = 0.0f;
        const auto c = buildKernelSettings (v, 48000.0).coefficients[mid1];
        EXPECT_FLOAT_EQ (c[0], 1.0f);
        EXPECT_FLOAT_EQ (c[2], c[4]);

        const auto input = noise (4096, 0.5f, 7);
        StripFixture f;
        f.apply (v);
        const auto out = f.run (input);

        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_NEAR (out[i], input[i], 1.0e-5f);
    }
}

TEST (Eq, ShelvesBoostFarFromTheirCornerAndLeaveTheOtherSide)
{
    SettingValues low;
    low.eqOn = low.lowOn = 1.0f;
    low.lowFreq = 200.0f;
    low.lowGain = 15.0f;
    const auto lowIr = impulseResponse (low);
    EXPECT_NEAR (responseDb (lowIr, 20.0, 48000.0), 15.0, 0.2);
    EXPECT_NEAR (responseDb (lowIr, 8000.0, 48000.0), 0.0, 0.2);

    SettingValues high;
    high.eqOn = high.highOn = 1.0f;
    high.highFreq = 4000.0f;
    high.highGain = 15.0f;
    const auto highIr = impulseResponse (high);
    EXPECT_NEAR (responseDb (highIr, 20000.0, 48000.0), 15.0, 0.5);
    EXPECT_NEAR (responseDb (highIr, 100.0, 48000.0), 0.0, 0.2);
}

TEST (Eq, PeakBandBoostsAtItsFrequency)
{
    SettingValues v;
    v.eqOn = v.mid2On = 1.0f;
    v.mid2Freq = 2000.0f;
    v.mid2Gain = -12.0f;
    v.mid2Q = 4.0f;
    const auto ir = impulseResponse (v);
    EXPECT_NEAR (responseDb (ir, 2000.0, 48000.0), -12.0, 0.05);
    EXPECT_NEAR (responseDb (ir, 200.0, 48000.0), 0.0, 0.1);
}

TEST (Eq, SwitchedOffBandFreezesAndResumesWithoutReset)
{
    SettingValues on;
    on.eqOn = on.lowMidOn = 1.0f;
    on.lowMidGain = 9.0f;
    SettingValues off = on;
    off.lowMidOn = 0.0f;

    StripFixture f;
    auto block = noise (300, 0.5f, 3);
    f.apply (on);
    f.processMono (block);
    const auto frozen = f.strip.getChannelState (0).biquadState[lowMid];
    EXPECT_NE (frozen[0], 0.0f);

    f.apply (off);
    auto silentBlock = noise (300, 0.5f, 4);
    const auto untouched = silentBlock;
    f.processMono (silentBlock);
    EXPECT_EQ (silentBlock, untouched);
    EXPECT_EQ (f.strip.getChannelState (0).biquadState[lowMid], frozen);

    // Back on: the first output sample uses the frozen state.
    f.apply (on);
    std::vector<float> one { 0.0f };
    f.processMono (one);
    EXPECT_EQ (one[0], frozen[0]);
}

TEST (Eq, FiltersAndBandsRunOnlyWhenTheirModuleSwitchIsOn)
{
    SettingValues v = filters (true, false);
    v.highPass = 300.0f;
    v.lowOn = 1.0f;        // band on but EQ off: only the low cut runs
    v.lowGain = 15.0f;
    auto ir = impulseResponse (v);
    EXPECT_LT (responseDb (ir, 50.0, 48000.0), -25.0);

    v.filtersOn = 0.0f;    // filters off, EQ on: only the shelf runs
    v.eqOn = 1.0f;
    ir = impulseResponse (v);
    EXPECT_NEAR (responseDb (ir, 20.0, 48000.0), 15.0, 0.3);
}

TEST (Eq, CascadeOnEveryPathMatchesItsSectionsRunInTurn)
{
    // Every section count, mono and stereo, sections in a shuffled slot
    // order, blocks of one sample, odd lengths and more than one stretch of
    // interleaved frames; the states carry on from block to block.
    const std::array<int, numFilterSlots> slotOrder { 6, 1, 7, 3, 0, 5, 2, 4 };
    std::array<BiquadCoefficients, numFilterSlots> coefficients {};

    for (size_t slot = 0; slot < coefficients.size(); ++slot)
        coefficients[slot] = FilterDesign::makePeakFilter (48000.0, 60.0f * (float) (slot + 1) * (float) (slot + 1), 0.7f + 0.4f * (float) slot,
                                                           slot % 2 == 0 ? 3.0f : 0.4f);

    const std::vector<int> blocks { 1, 5, 512, 700, 1031, 3 };

    for (const auto path : supportedVectorPaths())
        for (int sections = 1; sections <= SectionCascade::maxSections; ++sections)
            for (const int channels : { 1, 2 })
            {
                SCOPED_TRACE (::testing::Message() << vectorPathName (path) << ", " << sections << " sections, " << channels << " channels");
                SectionCascade cascade;
                cascade.setVectorPath (path);
                cascade.configure (slotOrder.data(), sections, coefficients);
                std::array<ChannelState, 2> states {};
                std::array<ChannelState, 2> expectedStates {};

                for (size_t b = 0; b < blocks.size(); ++b)
                {
                    const auto n = blocks[b];
                    auto left = noise (n, 0.7f, (std::uint32_t) (b * 2 + 1)), right = noise (n, 0.5f, (std::uint32_t) (b * 2 + 2));
                    std::array<std::vector<float>, 2> expected { left, right };

                    for (int c = 0; c < channels; ++c)
                        for (int k = 0; k < sections; ++k)
                        {
                            const auto& co = coefficients[(size_t) slotOrder[(size_t) k]];
                            auto& s = expectedStates[(size_t) c].biquadState[(size_t) slotOrder[(size_t) k]];

                            for (auto& x : expected[(size_t) c])
                            {
                                const auto y = co[0] * x + s[0];
                                s[0] = co[1] * x - co[3] * y + s[1];
                                s[1] = co[2] * x - co[4] * y;
                                x = y;
                            }
                        }

                    cascade.process (left.data(), channels == 2 ? right.data() : nullptr, states, n);

                    ASSERT_EQ (0, std::memcmp (left.data(), expected[0].data(), (size_t) n * sizeof (float))) << "block " << b;

                    if (channels == 2)
                    {
                        ASSERT_EQ (0, std::memcmp (right.data(), expected[1].data(), (size_t) n * sizeof (float))) << "block " << b;
                    }
                }

                for (int c = 0; c < channels; ++c)
                    EXPECT_EQ (states[(size_t) c].biquadState, expectedStates[(size_t) c].biquadState);
            }
}
