/*
 * Feeds blocks of known content through a prepared processor and compares what it publishes for
 * displays and the host. The tests read atomics with levels and reductions in decibels, a ring of
 * gate scope entries with its write position, and host meter parameters normalised to 0 to 1.
 * Parameters are set before processing and the meters read after it, since they describe the block
 * just processed. The spectrum ring differs: it is fed only while its consumer count is above
 * zero.
 */
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

#include <limits>

using namespace velorn::test;

namespace
{
    float newestScope (const std::array<std::atomic<float>, VelornAudioProcessor::gateScopeSize>& ring,
                       const VelornAudioProcessor& p)
    {
        // The write position names the next slot to fill, so the newest entry is the one before
        // it. Adding the size first keeps the subtraction from going below zero: at position 0 the
        // newest entry is the ring's last.
        const auto pos = (p.gateScopeWritePos.load() + VelornAudioProcessor::gateScopeSize - 1) % VelornAudioProcessor::gateScopeSize;
        return ring[(size_t) pos].load();
    }

    // Gives the normalised value the host sees, not decibels. The ID must exist, as getParameter
    // returns null for an unknown one.
    float meterValue (VelornAudioProcessor& p, const char* id)
    {
        return p.parameters.getParameter (id)->getValue();
    }

    juce::AudioBuffer<float> constantBuffer (int channels, int samples, float value)
    {
        juce::AudioBuffer<float> b (channels, samples);

        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (b.getWritePointer (c), value, samples);

        return b;
    }
}

TEST (Metering, SilenceReadsTheFloorAndEmptyScopeEntries)
{
    PreparedProcessor pp;
    auto& p = pp.processor;
    auto silence = constantBuffer (2, 512, 0.0f);
    pp.process (silence);

    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ (p.inputLevelDb[(size_t) c].load(), -100.0f);
        EXPECT_EQ (p.outputLevelDb[(size_t) c].load(), -100.0f);
    }

    // The position has moved by one entry for the whole 512-sample block, not by one for each
    // sample.
    EXPECT_EQ (p.gateScopeWritePos.load(), 1u);
    EXPECT_EQ (newestScope (p.gateScopeInput, p), 0.0f);
    EXPECT_EQ (newestScope (p.gateScopeOutput, p), 0.0f);
    EXPECT_EQ (newestScope (p.gateScopeReductionDb, p), 0.0f);
    EXPECT_EQ (meterValue (p, "outputMeter"), 0.0f);
}

TEST (Metering, LevelsAreBlockPeaksBeforeInputGainAndAfterOutputGain)
{
    PreparedProcessor pp;
    auto& p = pp.processor;
    setParameter (p, "inputGain", 12.0f);
    juce::AudioBuffer<float> buffer (2, 512);
    // A new AudioBuffer's samples are undefined, so without this the two peaks set below might not
    // be the largest.
    buffer.clear();
    buffer.setSample (0, 100, -1.0f);
    buffer.setSample (1, 200, 0.25f);
    pp.process (buffer);

    // Each input channel shows its own peak, as the outputs do.
    EXPECT_FLOAT_EQ (p.inputLevelDb[0].load(), 0.0f);
    EXPECT_NEAR (p.inputLevelDb[1].load(), -12.04f, 0.01f);
    // The scope is linear and taken after the input gain: 12 dB is a factor of 3.981, and channel
    // 0 peaks at 1. It shows the louder channel, not the mean of 3.98 and 1.0.
    EXPECT_NEAR (newestScope (p.gateScopeInput, p), 3.98f, 0.01f);
    EXPECT_NEAR (p.outputLevelDb[0].load(), 12.0f, 0.01f);
    EXPECT_NEAR (p.outputLevelDb[1].load(), 20.0f * std::log10 (0.25f * 3.981f), 0.01f);
    EXPECT_NEAR (newestScope (p.gateScopeOutput, p), 3.98f, 0.01f);
    EXPECT_EQ (meterValue (p, "outputMeter"), 1.0f);   // limited to full scale
}

TEST (Metering, MonoCopiesTheFirstElement)
{
    PreparedProcessor pp;
    auto& p = pp.processor;
    setParameter (p, "outputGain", -6.0f);
    auto buffer = constantBuffer (1, 256, 0.5f);
    pp.process (buffer);
    EXPECT_NEAR (p.inputLevelDb[0].load(), -6.02f, 0.01f);
    EXPECT_EQ (p.inputLevelDb[1].load(), p.inputLevelDb[0].load());
    EXPECT_EQ (p.outputLevelDb[1].load(), p.outputLevelDb[0].load());
    // 0.5 is -6.02 dB, and the output gain takes off another 6. The host meter below shows the
    // same peak as a linear value, about 0.25.
    EXPECT_NEAR (p.outputLevelDb[0].load(), -12.02f, 0.01f);
    EXPECT_NEAR (meterValue (p, "outputMeter"), 0.25f, 0.001f);
}

TEST (Metering, BypassPublishesEachChannelsPeakAndNoReduction)
{
    PreparedProcessor pp;
    auto& p = pp.processor;
    setParameter (p, "compressorOn", 1.0f);
    setParameter (p, "gateOn", 1.0f);
    auto loud = constantBuffer (2, 4800, 1.0f);
    pp.process (loud);
    // Makes sure there is a reduction to clear; otherwise the zero expected under bypass would
    // prove nothing.
    ASSERT_LT (p.compReductionDb.load(), -1.0f);

    setParameter (p, "bypass", 1.0f);
    auto buffer = constantBuffer (2, 512, 0.0f);
    buffer.setSample (0, 3, 0.5f);
    buffer.setSample (1, 9, -0.125f);
    pp.process (buffer);
    EXPECT_NEAR (p.outputLevelDb[0].load(), -6.02f, 0.01f);
    EXPECT_NEAR (p.outputLevelDb[1].load(), -18.06f, 0.01f);
    EXPECT_NEAR (p.inputLevelDb[0].load(), -6.02f, 0.01f);
    EXPECT_NEAR (p.inputLevelDb[1].load(), -18.06f, 0.01f);
    EXPECT_EQ (p.compReductionDb.load(), 0.0f);
    EXPECT_EQ (p.gateGainDb.load(), 0.0f);
    EXPECT_TRUE (p.gateOpen.load());
    EXPECT_EQ (meterValue (p, "gainReductionMeter"), 0.0f);
}

TEST (Metering, HostGainReductionMeterHasA24dBScale)
{
    // With a 0 dB input the reduction is -threshold x (1 - 1 / ratio): 20 x 0.5 = 10 dB, and 50 x
    // 0.95 = 47.5 dB. The second is beyond the meter's 24 dB, so the meter stops at 1.
    struct Case { float threshold, ratio, expectedReduction, expectedMeter; };
    const Case cases[] = { { -20.0f, 2.0f, 10.0f, 10.0f / 24.0f }, { -50.0f, 20.0f, 47.5f, 1.0f } };

    for (const auto& c : cases)
    {
        PreparedProcessor pp;
        auto& p = pp.processor;
        setParameter (p, "compressorOn", 1.0f);
        setParameter (p, "compThreshold", c.threshold);
        setParameter (p, "compRatio", c.ratio);

        // 51200 samples at full scale give the compressor time to settle at its static reduction,
        // which is compared to 0.02 dB.
        for (int block = 0; block < 100; ++block)
        {
            auto full = constantBuffer (2, 512, 1.0f);
            pp.process (full);
        }

        EXPECT_NEAR (p.compReductionDb.load(), -c.expectedReduction, 0.02f);
        EXPECT_NEAR (meterValue (p, "gainReductionMeter"), c.expectedMeter, 0.001f);
        EXPECT_EQ (meterValue (p, "gateOpenMeter"), 0.0f);
    }
}

TEST (Metering, SpectrumFifoIsFedOnlyWhileAConsumerExists)
{
    PreparedProcessor pp;
    auto& p = pp.processor;
    setParameter (p, "inputGain", 6.0f);
    setParameter (p, "phase", 1.0f);
    auto block = noiseBuffer (2, 300, 0.5f, 1);
    pp.process (block);
    EXPECT_EQ (p.spectrumWritePos.load(), 0u);

    p.spectrumConsumers += 2;
    const auto input = noiseBuffer (2, 300, 0.5f, 2);
    auto fed = input;
    pp.process (fed);
    EXPECT_EQ (p.spectrumWritePos.load(), 300u);

    // The inverted phase makes the gain negative. The comparison below is exact, so it repeats the
    // arithmetic step by step: gain on each channel, then the sum, then the half.
    const auto g = -velorn::decibelsToGain (getParameter (p, "inputGain"));

    for (int i = 0; i < 300; ++i)
        ASSERT_EQ (p.spectrumFifo[(size_t) i].load(), (input.getSample (0, i) * g + input.getSample (1, i) * g) / 2.0f);

    --p.spectrumConsumers;   // one of two displays closed: still fed
    auto more = noiseBuffer (2, 2000, 0.5f, 3);
    pp.process (more);
    // 2300 samples wrap round the 2048-entry ring to position 252, where it stays once the last
    // consumer has gone.
    EXPECT_EQ (p.spectrumWritePos.load(), (300u + 2000u) % 2048u);

    --p.spectrumConsumers;
    auto last = noiseBuffer (2, 100, 0.5f, 4);
    pp.process (last);
    EXPECT_EQ (p.spectrumWritePos.load(), (300u + 2000u) % 2048u);
}

TEST (Metering, NonFiniteSamplesStillPublishFiniteValues)
{
    for (const auto poison : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        for (const int consumers : { 0, 1 })
        {
            PreparedProcessor pp;
            auto& p = pp.processor;
            p.spectrumConsumers = consumers;

            // The low band is needed too: an EQ without an active band is left out of the chain
            // and would not meet the bad samples.
            for (const auto* id : { "gateOn", "compressorOn", "eqOn", "lowOn" })
                setParameter (p, id, 1.0f);

            auto buffer = noiseBuffer (2, 512, 0.5f, 5);
            buffer.setSample (0, 17, poison);
            buffer.setSample (1, 300, -poison);
            pp.process (buffer);

            for (const float v : { p.inputLevelDb[0].load(), p.inputLevelDb[1].load(), p.outputLevelDb[0].load(),
                                   p.outputLevelDb[1].load(), p.compReductionDb.load(), p.gateGainDb.load(),
                                   newestScope (p.gateScopeInput, p), newestScope (p.gateScopeOutput, p),
                                   newestScope (p.gateScopeReductionDb, p), meterValue (p, "gainReductionMeter"),
                                   meterValue (p, "outputMeter") })
                EXPECT_TRUE (std::isfinite (v)) << poison << ", consumers " << consumers;
        }
}
