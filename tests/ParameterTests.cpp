/*
 * Pins down what a host and a saved session see of the processor's parameters: their order, IDs,
 * ranges and texts, how values snap, and what becomes of a NaN. A host addresses parameters by
 * index, so the tables are compared position by position: the named ones from 0, the spectrum
 * meters from 52 and the key input's settings from 76. Each test builds its own processor, and
 * what they share is constant. The last test goes on to play audio, comparing a processor that was
 * sent NaNs with one loaded from its saved state.
 */
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

namespace
{
    // One row of the host's list. Range and default are in the parameter's real unit, not in the 0
    // to 1 form that hosts exchange; the tests convert before comparing.
    struct ExpectedParameter
    {
        const char* id;
        const char* name;
        float start, end, defaultValue;
        const char* unit;
    };

    // id, name, range and default of the 52 named parameters, in host order.
    const ExpectedParameter expected[] = {
        { "inputGain", "Input Gain", -24, 24, 0, "dB" },
        { "phase", "Phase Invert", 0, 1, 0, "" },
        { "moduleOrder", "Module Order", 0, 23, 0, "" },
        { "filtersOn", "Filters", 0, 1, 0, "" },
        { "highPassOn", "Low Cut", 0, 1, 0, "" },
        { "lowPassOn", "High Cut", 0, 1, 0, "" },
        { "highPass", "Low Cut", 20, 500, 20, "Hz" },
        { "lowPass", "High Cut", 2000, 22000, 22000, "Hz" },
        { "gateOn", "Gate", 0, 1, 0, "" },
        { "gateThreshold", "Gate Threshold", -80, 0, -45, "dB" },
        { "gateRange", "Gate Range", -80, 0, -60, "dB" },
        { "gateAttack", "Gate Attack", 0.1f, 100, 2, "ms" },
        { "gateRelease", "Gate Release", 10, 1000, 180, "ms" },
        { "eqOn", "EQ", 0, 1, 0, "" },
        { "lowOn", "Low Band", 0, 1, 0, "" },
        { "lowMidOn", "Low Mid Band", 0, 1, 0, "" },
        { "mid1On", "Mid 1 Band", 0, 1, 0, "" },
        { "mid2On", "Mid 2 Band", 0, 1, 0, "" },
        { "highMidOn", "High Mid Band", 0, 1, 0, "" },
        { "highOn", "High Band", 0, 1, 0, "" },
        { "lowFreq", "Low Shelf Frequency", 20, 2000, 100, "Hz" },
        { "lowGain", "Low Shelf", -15, 15, 0, "dB" },
        { "lowMidFreq", "Low Mid Frequency", 100, 2000, 350, "Hz" },
        { "lowMidGain", "Low Mid Gain", -15, 15, 0, "dB" },
        { "lowMidQ", "Low Mid Q", 0.2f, 12, 0.9f, "" },
        { "mid1Freq", "Mid 1 Frequency", 180, 6000, 800, "Hz" },
        { "mid1Gain", "Mid 1 Gain", -15, 15, 0, "dB" },
        { "mid1Q", "Mid 1 Q", 0.2f, 12, 2, "" },
        { "mid2Freq", "Mid 2 Frequency", 300, 12000, 1600, "Hz" },
        { "mid2Gain", "Mid 2 Gain", -15, 15, 0, "dB" },
        { "mid2Q", "Mid 2 Q", 0.2f, 12, 2, "" },
        { "highMidFreq", "High Mid Frequency", 600, 12000, 3000, "Hz" },
        { "highMidGain", "High Mid Gain", -15, 15, 0, "dB" },
        { "highMidQ", "High Mid Q", 0.2f, 12, 0.9f, "" },
        { "highFreq", "High Shelf Frequency", 2000, 22000, 12000, "Hz" },
        { "highGain", "High Shelf", -15, 15, 0, "dB" },
        { "compressorOn", "VCA Compressor", 0, 1, 0, "" },
        { "compThreshold", "Compressor Threshold", -50, 0, -18, "dB" },
        { "compRatio", "Compressor Ratio", 1, 20, 4, ":1" },
        { "compAttack", "Compressor Attack", 0.1f, 100, 10, "ms" },
        { "compRelease", "Compressor Release", 20, 1500, 150, "ms" },
        { "compMakeup", "Compressor Makeup", 0, 24, 0, "dB" },
        { "compAutoGain", "Compressor Auto Gain", 0, 1, 1, "" },
        { "eqPost", "EQ After Compressor", 0, 1, 0, "" },
        { "outputGain", "Output Gain", -24, 24, 0, "dB" },
        { "bypass", "Bypass", 0, 1, 0, "" },
        { "dspAnalyserActive", "DSP Analyser Active", 0, 1, 0, "" },
        { "gainReductionMeter", "Gain Reduction Meter", 0, 24, 0, "" },
        { "outputMeter", "Output Meter", 0, 1, 0, "" },
        { "inputMeter", "Input Meter", 0, 1, 0, "" },
        { "gateReductionMeter", "Gate Reduction Meter", 0, 1, 0, "" },
        { "gateOpenMeter", "Gate Open Meter", 0, 1, 0, "" },
    };

    // Fetches a parameter by its host index. JUCE lists them under a base type without ID or
    // range, hence the cast. The index must lie inside the list and name a ranged parameter, since
    // the result is returned by reference.
    juce::RangedAudioParameter& parameterAt (VelornAudioProcessor& p, int index)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p.getParameters()[index]);
        EXPECT_NE (ranged, nullptr);
        return *ranged;
    }
}

TEST (Parameters, TableOrderIdsNamesRangesDefaultsAndUnits)
{
    VelornAudioProcessor processor;
    const auto& all = processor.getParameters();
    // Checked with ASSERT because the loops below index the list by fixed positions; with another
    // size they would compare the wrong rows or run past its end.
    ASSERT_EQ (all.size(), 76 + (int) velorn::keyParameterIds.size());

    for (int i = 0; i < (int) std::size (expected); ++i)
    {
        // The row number is the host index, so a parameter inserted or moved in the processor
        // makes the rows from there on fail.
        const auto& e = expected[i];
        auto& p = parameterAt (processor, i);
        SCOPED_TRACE (e.id);
        EXPECT_EQ (p.getParameterID(), e.id);
        // 100 is the greatest length the name may have, well above the longest here, so nothing is
        // cut off.
        EXPECT_EQ (p.getName (100), e.name);
        EXPECT_FLOAT_EQ (p.getNormalisableRange().start, e.start);
        EXPECT_FLOAT_EQ (p.getNormalisableRange().end, e.end);
        // JUCE keeps defaults in the 0 to 1 form: the input gain's 0 dB, in the middle of -24 to
        // 24, is stored as 0.5.
        EXPECT_FLOAT_EQ (p.convertFrom0to1 (p.getDefaultValue()), e.defaultValue);
        // A new processor must also start at its defaults, not just report them.
        EXPECT_FLOAT_EQ (p.convertFrom0to1 (p.getValue()), e.defaultValue);
        EXPECT_EQ (p.getLabel(), e.unit);
    }

    for (int i = 0; i < velorn::numSpectrumMeters; ++i)
    {
        auto& p = parameterAt (processor, 52 + i);
        // The ID counts from 0 and the name from 1: the parameter at index 52 is "spectrumMeter0",
        // shown as "Spectrum 1".
        EXPECT_EQ (p.getParameterID(), "spectrumMeter" + juce::String (i));
        EXPECT_EQ (p.getName (100), "Spectrum " + juce::String (i + 1));
        EXPECT_EQ (p.getCategory(), juce::AudioProcessorParameter::analysisMeter);
    }

    // The key input's settings follow the 76, each at the default that
    // leaves the strip as it sounds without a key input.
    const struct { const char* id; const char* name; float start, end, defaultValue; const char* text; } key[] {
        { "gateKeySource", "Gate Key Source", 0.0f, 1.0f, 0.0f, "Internal" },
        { "gateKeyHighPass", "Gate Key High-Pass", 10.0f, 2000.0f, 10.0f, "Off" },
        { "gateKeyLowPass", "Gate Key Low-Pass", 1000.0f, 21000.0f, 21000.0f, "Off" },
        { "compKeySource", "Compressor Key Source", 0.0f, 1.0f, 0.0f, "Internal" },
        { "compKeyHighPass", "Compressor Key High-Pass", 10.0f, 2000.0f, 10.0f, "Off" },
        { "compKeyLowPass", "Compressor Key Low-Pass", 1000.0f, 21000.0f, 21000.0f, "Off" },
        { "keyListen", "Key Listen", 0.0f, 2.0f, 0.0f, "Off" },
    };

    for (int i = 0; i < (int) std::size (key); ++i)
    {
        auto& p = parameterAt (processor, 76 + i);
        SCOPED_TRACE (key[i].id);
        EXPECT_EQ (p.getParameterID(), key[i].id);
        // keyParameterIds has to keep the same order as the host's list, as both are read here
        // with the same i.
        EXPECT_EQ (juce::String (velorn::keyParameterIds[(size_t) i]), key[i].id);
        EXPECT_EQ (p.getName (100), key[i].name);
        EXPECT_FLOAT_EQ (p.getNormalisableRange().start, key[i].start);
        EXPECT_FLOAT_EQ (p.getNormalisableRange().end, key[i].end);
        EXPECT_FLOAT_EQ (p.convertFrom0to1 (p.getDefaultValue()), key[i].defaultValue);
        // The filters' defaults lie at the outer ends of their ranges, 10 and 21000 Hz, and so
        // read "Off" and not a number.
        EXPECT_EQ (p.getCurrentValueAsText(), key[i].text);
        EXPECT_TRUE (p.isAutomatable());
    }

    // A filter reads its frequency in range, "Off" beyond it, both ways.
    auto& highPass = *processor.parameters.getParameter ("gateKeyHighPass");
    auto& lowPass = *processor.parameters.getParameter ("compKeyLowPass");
    // getText takes a value from 0 to 1, so the frequency is converted first. The low-pass still
    // prints 20000 as a number, while 20500, inside its range but above 20000, reads "Off".
    EXPECT_EQ (highPass.getText (highPass.convertTo0to1 (120.0f), 100), "120");
    EXPECT_EQ (lowPass.getText (lowPass.convertTo0to1 (20000.0f), 100), "20000");
    EXPECT_EQ (lowPass.getText (lowPass.convertTo0to1 (20500.0f), 100), "Off");
    // The way back: "off" becomes 10 Hz, the bottom of the high-pass range.
    EXPECT_FLOAT_EQ (highPass.convertFrom0to1 (highPass.getValueForText ("off")), 10.0f);
    EXPECT_FLOAT_EQ (highPass.convertFrom0to1 (highPass.getValueForText ("250")), 250.0f);
}

TEST (Parameters, AutomationAndMeterAttributes)
{
    VelornAudioProcessor processor;
    using Category = juce::AudioProcessorParameter::Category;

    // Stops before the key input's settings, whose automation the table test checks.
    for (int i = 0; i < 76; ++i)
    {
        auto& p = parameterAt (processor, i);
        SCOPED_TRACE (p.getParameterID());
        // Indices 0 to 46 run from inputGain to dspAnalyserActive. After them come the five named
        // meters, 47 to 51, and the spectrum meters, none of which a host may automate.
        const bool isSetting = i < 47;
        // The one exception among the first 47: it is not automatable, and it is the single meta
        // parameter of the 76.
        const bool isAnalyserFlag = p.getParameterID() == "dspAnalyserActive";
        EXPECT_EQ (p.isAutomatable(), isSetting && ! isAnalyserFlag);
        EXPECT_EQ (p.isMetaParameter(), isAnalyserFlag);

        if (isSetting)
        {
            EXPECT_EQ (p.getCategory(), Category::genericParameter);
        }
    }

    const std::pair<const char*, Category> meterCategories[] = {
        { "gainReductionMeter", Category::compressorLimiterGainReductionMeter },
        { "outputMeter", Category::outputMeter },
        { "inputMeter", Category::inputMeter },
        { "gateReductionMeter", Category::expanderGateGainReductionMeter },
        { "gateOpenMeter", Category::analysisMeter },
    };

    // Looked up by ID, so this check does not depend on the order. The categories tell a host
    // which meter is which; the spectrum meters' category is checked in the table test.
    for (const auto& [id, category] : meterCategories)
        EXPECT_EQ (processor.parameters.getParameter (id)->getCategory(), category) << id;
}

TEST (Parameters, StepsSkewsAndValueTexts)
{
    VelornAudioProcessor processor;
    auto& params = processor.parameters;

    struct Case { const char* id; float value; const char* text; };
    // Shows how many decimals each kind prints: two for a Q, one for decibels, none for a
    // frequency or the module order.
    const Case cases[] = {
        { "lowMidQ", 0.9f, "0.90" },
        { "mid1Q", 2.0f, "2.00" },
        { "mid2Freq", 1600.0f, "1600" },
        { "gateThreshold", -45.0f, "-45.0" },
        { "gateRange", -60.0f, "-60.0" },
        { "moduleOrder", 7.0f, "7" },
    };

    for (const auto& c : cases)
    {
        auto* p = params.getParameter (c.id);
        EXPECT_EQ (p->getText (p->convertTo0to1 (c.value), 100), c.text) << c.id;
    }

    // Sends a value to the 0 to 1 form and back, as a host does when it stores and returns it.
    // What comes out is the legal value the parameter settles on.
    auto snapped = [&] (const char* id, float value)
    {
        auto* p = params.getParameter (id);
        return p->convertFrom0to1 (p->convertTo0to1 (value));
    };

    // Lands on a half decibel: -60.3 is 0.2 away from -60.5 but 0.3 from -60.0.
    EXPECT_FLOAT_EQ (snapped ("gateRange", -60.3f), -60.5f);
    EXPECT_FLOAT_EQ (snapped ("gateThreshold", -45.04f), -45.0f);
    EXPECT_FLOAT_EQ (snapped ("moduleOrder", 7.4f), 7.0f);
    // Past the end of the range the value stops at the last order, 23.
    EXPECT_FLOAT_EQ (snapped ("moduleOrder", 40.0f), 23.0f);

    // Skewed ranges put their centre well below the arithmetic middle.
    const std::pair<const char*, float> skews[] = { { "highPass", 0.35f }, { "lowPass", 0.32f }, { "compRatio", 0.55f },
                                                    { "gateAttack", 0.4f }, { "inputGain", 1.0f } };

    // At skew s, the middle of a control's travel lies 0.5^(1/s) of the way up the range. For
    // highPass at 0.35 that is 0.138, or about 86 Hz instead of 260. The input gain's skew of 1 is
    // a straight line.
    for (const auto& [id, skew] : skews)
        EXPECT_FLOAT_EQ (params.getParameter (id)->getNormalisableRange().skew, skew) << id;
}

TEST (Parameters, ANaNFromTheHostNeverReachesTheSound)
{
    // Some hosts send a NaN, or pass a typed "nan" on as a value.
    using namespace velorn::test;
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // The first processor gets the NaNs; the second gets nothing but the first one's saved state.
    // If both then play alike, the session reproduces what was heard.
    PreparedProcessor played, reloaded;
    auto& processor = played.processor;

    // Every section, filter and band on, so that every setting is heard.
    for (const auto* id : { "filtersOn", "highPassOn", "lowPassOn", "gateOn", "eqOn", "lowOn", "lowMidOn", "mid1On",
                            "mid2On", "highMidOn", "highOn", "compressorOn" })
        setParameter (processor, id, 1.0f);

    for (auto* p : processor.getParameters())
    {
        // The reference form of the cast throws std::bad_cast if a parameter has no range, which
        // fails the test at that point.
        auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*p);
        const auto id = ranged.getParameterID();

        if (p->isBoolean() || ! p->isAutomatable())
            continue;   // switches below; the meters are the strip's to write

        // A NaN, typed or sent, sets the default...
        EXPECT_EQ (p->getValueForText ("nan"), p->getDefaultValue()) << id;
        // Moves the parameter to the bottom of its range first. Where the default lies elsewhere,
        // a NaN that was merely ignored would leave 0 and be caught.
        p->setValueNotifyingHost (0.0f);
        p->setValueNotifyingHost (nan);
        EXPECT_EQ (p->getValue(), p->getDefaultValue()) << id;
        // The same result seen from the other side, as a value in the parameter's own unit.
        EXPECT_EQ (getParameter (processor, id.toRawUTF8()), ranged.convertFrom0to1 (p->getDefaultValue())) << id;

        // ...and every other value converts and snaps as JUCE's own range
        // does (a choice's range is JUCE's own).
        if (dynamic_cast<juce::AudioParameterFloat*> (p) == nullptr)
            continue;

        const auto& r = ranged.getNormalisableRange();
        // Built from the same five numbers but without custom conversion functions, so it gives
        // JUCE's own results to compare with.
        const juce::NormalisableRange<float> plain (r.start, r.end, r.interval, r.skew, r.symmetricSkew);
        int differing = 0;

        // Runs from -0.01 to 1.01 in steps of 0.001, so values just outside 0 to 1 are tried as
        // well and must be clamped.
        for (int k = -10; k <= 1010; ++k)
        {
            const auto v = (float) k / 1000.0f;
            // The clamp is written out here because it is part of what the parameter has to do by
            // itself.
            const auto plainValue = plain.snapToLegalValue (plain.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, v)));
            // Each mismatch adds one, with no tolerance. Counting them gives one message for a
            // parameter instead of up to 2042, two for each of the 1021 steps.
            differing += ranged.convertFrom0to1 (v) != plainValue;
            differing += ranged.convertTo0to1 (plainValue) != plain.convertTo0to1 (plain.snapToLegalValue (plainValue));
        }

        EXPECT_EQ (differing, 0) << id;
    }

    // A switch holding a NaN plays as off, and is saved as off: AUTO GAIN's
    // default is on.
    processor.parameters.getParameter ("compAutoGain")->setValueNotifyingHost (nan);
    juce::MemoryBlock state;
    // Saved after the last NaN was sent, so the state holds the outcome of them all.
    processor.getStateInformation (state);
    reloaded.processor.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (getParameter (reloaded.processor, "compAutoGain"), 0.0f);

    for (int block = 0; block < 8; ++block)
    {
        // Each block has its own seed, 11 to 18, so the noise differs from block to block but is
        // the same on every run.
        auto a = noiseBuffer (2, 512, 0.5f, 11u + (std::uint32_t) block);
        // Copied before either processor runs, because process works in place and both need the
        // same input.
        auto b = a;
        played.process (a);
        reloaded.process (b);
        // The RMS level sums the squares of the samples, so a single NaN or infinity among the 512
        // makes it non-finite. Each channel is checked, and ASSERT stops at the first bad block.
        ASSERT_TRUE (std::isfinite (a.getRMSLevel (0, 0, 512)) && std::isfinite (a.getRMSLevel (1, 0, 512))) << "block " << block;
        ASSERT_TRUE (buffersIdentical (a, b)) << "block " << block;
    }
}
