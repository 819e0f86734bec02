/*
 * Builds the full list of parameters that the processor shows to the host. Small helpers make each
 * kind of parameter, and createParameterLayout() adds them in a fixed order: 47 settings, then 29
 * meters, then the seven key settings. That order is the one the host sees, and the settings must
 * follow settingParameterIds. Float settings pass through withNaNAsDefault(), so their ranges
 * never snap to NaN; the meters use JUCE's plain range.
 */
#include "PluginProcessor.h"

#include <cmath>

namespace
{
    // The version hint that each parameter here carries beside its identifier; JUCE uses it when
    // it orders parameters for Audio Unit hosts.
    constexpr int parameterVersion = 1;

    /** The range, with a NaN snapping to the default. JUCE's own range lets a
        NaN through every conversion, so a host that sends one (or passes on
        a typed "nan" as a value) would make the setting NaN, and a NaN
        frequency or Q turns the whole output into NaN. The default is what a
        NaN in a saved state falls back to as well. Every other value snaps
        exactly as JUCE's range snaps it. */
    juce::NormalisableRange<float> withNaNAsDefault (const juce::NormalisableRange<float>& plain, float defaultValue)
    {
        // The two empty functions leave JUCE's own conversion to and from 0 to 1 in place; only
        // the snapping is replaced. The lambda copies plain and the default, because the range
        // outlives this call, and ignores the limits it is passed, as plain holds the same ones.
        juce::NormalisableRange<float> range (plain.start, plain.end, {}, {}, [plain, defaultValue] (float, float, float v)
        {
            // For the input gain, 3.14 snaps to 3.1 and a NaN to 0.
            return std::isnan (v) ? defaultValue : plain.snapToLegalValue (v);
        });

        // This constructor takes no interval or skew, so they are copied over. Without the skew
        // the conversions would turn linear, and a normalised position in a saved automation lane
        // would mean another frequency.
        range.interval = plain.interval;
        range.skew = plain.skew;
        range.symmetricSkew = plain.symmetricSkew;
        return range;
    }

    std::unique_ptr<juce::AudioParameterFloat> floatParameter (const char* id, const char* name,
                                                               juce::NormalisableRange<float> range,
                                                               float defaultValue, const char* unit)
    {
        // The default goes in twice: as the parameter's own default and as what a NaN becomes. It
        // should lie within the range.
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, parameterVersion }, name,
                                                            withNaNAsDefault (range, defaultValue), defaultValue,
                                                            juce::AudioParameterFloatAttributes().withLabel (unit));
    }

    std::unique_ptr<juce::AudioParameterFloat> meterParameter (const char* id, const char* name, float maximum,
                                                               juce::AudioProcessorParameter::Category category)
    {
        // An interval of 0 means no steps and a skew of 1 a linear scale. A meter is written by
        // the processor, so hosts are told not to automate it.
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, parameterVersion }, name,
                                                            juce::NormalisableRange<float> (0.0f, maximum, 0.0f, 1.0f),
                                                            0.0f,
                                                            juce::AudioParameterFloatAttributes()
                                                                .withAutomatable (false)
                                                                .withCategory (category));
    }

    std::unique_ptr<juce::AudioParameterBool> boolParameter (const char* id, const char* name, bool defaultValue)
    {
        return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, parameterVersion }, name, defaultValue);
    }

    /** A key filter's frequency, "Off" at the end of its range where the
        filter is off (the default). */
    std::unique_ptr<juce::AudioParameterFloat> keyFilterParameter (const juce::String& id, const juce::String& name, bool highPass)
    {
        namespace K = velorn::KeyRanges;
        // The high-pass is off at the bottom of its range and the low-pass at the top, the ends
        // where each would remove least.
        const auto off = highPass ? K::highPassOff : K::lowPassOff;
        const auto range = highPass ? juce::NormalisableRange<float> (K::highPassOff, K::highPassHighest, 1.0f, 0.3f)
                                    : juce::NormalisableRange<float> (K::lowPassLowest, K::lowPassOff, 1.0f, 0.4f);
        // Captures the flag by value, since the parameter keeps this function long after the call
        // returns. The text goes by the KeyRanges tests and not by a comparison of its own with
        // the end of the range.
        const auto isOn = [highPass] (float hz) { return highPass ? K::highPassIsOn (hz) : K::lowPassIsOn (hz); };

        return std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { id, parameterVersion }, name, withNaNAsDefault (range, off), off,
            juce::AudioParameterFloatAttributes()
                .withLabel ("Hz")
                .withStringFromValueFunction ([isOn] (float hz, int) { return isOn (hz) ? juce::String (juce::roundToInt (hz)) : juce::String ("Off"); })
                .withValueFromStringFunction ([off] (const juce::String& text)
                {
                    // Accepts what the function above writes, in either case and with spaces
                    // around it, so the shown text can be typed back in.
                    if (text.trim().equalsIgnoreCase ("off"))
                        return off;

                    // Reads the number at the start, so "80 Hz" gives 80. Text without a number
                    // gives 0, which the range then brings within its limits.
                    return text.getFloatValue();
                }));
    }

    juce::NormalisableRange<float> range (float start, float end, float interval, float skew)
    {
        // The order is start, end, interval, skew. A skew below 1 gives the low values more of the
        // control's travel: for 20 to 500 with a skew of 0.35, the middle position lands on 86,
        // not 260.
        return { start, end, interval, skew };
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout VelornAudioProcessor::createParameterLayout()
{
    using Category = juce::AudioProcessorParameter::Category;
    // The layout owns the parameters added to it, and hosts that go by position depend on the
    // order of the calls below. Put a new parameter at the end, not in the middle.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (floatParameter ("inputGain", "Input Gain", range (-24.0f, 24.0f, 0.1f, 1.0f), 0.0f, "dB"));
    layout.add (boolParameter ("phase", "Phase Invert", false));
    // 24 values, as many as there are orders of four slots (4 x 3 x 2 x 1): gate, EQ, compressor
    // and an empty one. 0 to 5 are the six that keep the empty slot first.
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "moduleOrder", parameterVersion },
                                                           "Module Order", 0, 23, 0));
    layout.add (boolParameter ("filtersOn", "Filters", false));
    // The switch and the frequency of each cut share a display name, so code has to tell them
    // apart by identifier: "highPassOn" and "highPass" are both "Low Cut".
    layout.add (boolParameter ("highPassOn", "Low Cut", false));
    layout.add (boolParameter ("lowPassOn", "High Cut", false));
    // Each cut starts at the outer end of its range, 20 Hz here and 22000 Hz below, so switching
    // it on at first removes as little as it can.
    layout.add (floatParameter ("highPass", "Low Cut", range (20.0f, 500.0f, 1.0f, 0.35f), 20.0f, "Hz"));
    layout.add (floatParameter ("lowPass", "High Cut", range (2000.0f, 22000.0f, 1.0f, 0.32f), 22000.0f, "Hz"));

    layout.add (boolParameter ("gateOn", "Gate", false));
    layout.add (floatParameter ("gateThreshold", "Gate Threshold", range (-80.0f, 0.0f, 0.1f, 1.0f), -45.0f, "dB"));
    // The range is a gain in dB, so 0 means no attenuation and -80 the most.
    layout.add (floatParameter ("gateRange", "Gate Range", range (-80.0f, 0.0f, 0.5f, 1.0f), -60.0f, "dB"));
    layout.add (floatParameter ("gateAttack", "Gate Attack", range (0.1f, 100.0f, 0.1f, 0.4f), 2.0f, "ms"));
    layout.add (floatParameter ("gateRelease", "Gate Release", range (10.0f, 1000.0f, 1.0f, 0.4f), 180.0f, "ms"));

    layout.add (boolParameter ("eqOn", "EQ", false));
    layout.add (boolParameter ("lowOn", "Low Band", false));
    layout.add (boolParameter ("lowMidOn", "Low Mid Band", false));
    layout.add (boolParameter ("mid1On", "Mid 1 Band", false));
    layout.add (boolParameter ("mid2On", "Mid 2 Band", false));
    layout.add (boolParameter ("highMidOn", "High Mid Band", false));
    layout.add (boolParameter ("highOn", "High Band", false));
    // The frequency ranges of neighbouring bands overlap, so nothing here keeps the bands in
    // ascending order.
    layout.add (floatParameter ("lowFreq", "Low Shelf Frequency", range (20.0f, 2000.0f, 1.0f, 0.35f), 100.0f, "Hz"));
    layout.add (floatParameter ("lowGain", "Low Shelf", range (-15.0f, 15.0f, 0.1f, 1.0f), 0.0f, "dB"));
    layout.add (floatParameter ("lowMidFreq", "Low Mid Frequency", range (100.0f, 2000.0f, 1.0f, 0.35f), 350.0f, "Hz"));
    layout.add (floatParameter ("lowMidGain", "Low Mid Gain", range (-15.0f, 15.0f, 0.1f, 1.0f), 0.0f, "dB"));
    layout.add (floatParameter ("lowMidQ", "Low Mid Q", range (0.2f, 12.0f, 0.01f, 0.35f), 0.9f, ""));
    layout.add (floatParameter ("mid1Freq", "Mid 1 Frequency", range (180.0f, 6000.0f, 1.0f, 0.35f), 800.0f, "Hz"));
    layout.add (floatParameter ("mid1Gain", "Mid 1 Gain", range (-15.0f, 15.0f, 0.1f, 1.0f), 0.0f, "dB"));
    layout.add (floatParameter ("mid1Q", "Mid 1 Q", range (0.2f, 12.0f, 0.01f, 0.35f), 2.0f, ""));
    layout.add (floatParameter ("mid2Freq", "Mid 2 Frequency", range (300.0f, 12000.0f, 1.0f, 0.35f), 1600.0f, "Hz"));
    layout.add (floatParameter ("mid2Gain", "Mid 2 Gain", range (-15.0f, 15.0f, 0.1f, 1.0f), 0.0f, "dB"));
    layout.add (floatParameter ("mid2Q", "Mid 2 Q", range (0.2f, 12.0f, 0.01f, 0.35f), 2.0f, ""));
    layout.add (floatParameter ("highMidFreq", "High Mid Frequency", range (600.0f, 12000.0f, 1.0f, 0.35f), 3000.0f, "Hz"));
    layout.add (floatParameter ("highMidGain", "High Mid Gain", range (-15.0f, 15.0f, 0.1f, 1.0f), 0.0f, "dB"));
    layout.add (floatParameter ("highMidQ", "High Mid Q", range (0.2f, 12.0f, 0.01f, 0.35f), 0.9f, ""));
    layout.add (floatParameter ("highFreq", "High Shelf Frequency", range (2000.0f, 22000.0f, 1.0f, 0.35f), 12000.0f, "Hz"));
    layout.add (floatParameter ("highGain", "High Shelf", range (-15.0f, 15.0f, 0.1f, 1.0f), 0.0f, "dB"));

    layout.add (boolParameter ("compressorOn", "VCA Compressor", false));
    layout.add (floatParameter ("compThreshold", "Compressor Threshold", range (-50.0f, 0.0f, 0.1f, 1.0f), -18.0f, "dB"));
    layout.add (floatParameter ("compRatio", "Compressor Ratio", range (1.0f, 20.0f, 0.1f, 0.55f), 4.0f, ":1"));
    layout.add (floatParameter ("compAttack", "Compressor Attack", range (0.1f, 100.0f, 0.1f, 0.4f), 10.0f, "ms"));
    layout.add (floatParameter ("compRelease", "Compressor Release", range (20.0f, 1500.0f, 1.0f, 0.4f), 150.0f, "ms"));
    layout.add (floatParameter ("compMakeup", "Compressor Makeup", range (0.0f, 24.0f, 0.1f, 1.0f), 0.0f, "dB"));
    // The one switch in the layout that starts on.
    layout.add (boolParameter ("compAutoGain", "Compressor Auto Gain", true));

    layout.add (boolParameter ("eqPost", "EQ After Compressor", false));
    layout.add (floatParameter ("outputGain", "Output Gain", range (-24.0f, 24.0f, 0.1f, 1.0f), 0.0f, "dB"));
    layout.add (boolParameter ("bypass", "Bypass", false));
    // Made directly, because boolParameter() takes no attributes. setSpectrumDisplayActive() sets
    // this flag as spectrum displays come and go; it is marked as a meta parameter and kept out of
    // automation.
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "dspAnalyserActive", parameterVersion },
                                                            "DSP Analyser Active", false,
                                                            juce::AudioParameterBoolAttributes()
                                                                .withAutomatable (false)
                                                                .withMeta (true)));

    // The maximum has to equal gainReductionFullScaleDb in the metering code, which divides by it:
    // 12 dB of reduction is sent as 0.5, and this range turns that back into 12.
    layout.add (meterParameter ("gainReductionMeter", "Gain Reduction Meter", 24.0f, Category::compressorLimiterGainReductionMeter));
    layout.add (meterParameter ("outputMeter", "Output Meter", 1.0f, Category::outputMeter));
    layout.add (meterParameter ("inputMeter", "Input Meter", 1.0f, Category::inputMeter));
    layout.add (meterParameter ("gateReductionMeter", "Gate Reduction Meter", 1.0f, Category::expanderGateGainReductionMeter));
    layout.add (meterParameter ("gateOpenMeter", "Gate Open Meter", 1.0f, Category::analysisMeter));

    // Identifiers count from 0 and names from 1: "spectrumMeter0" is shown as "Spectrum 1". The
    // temporary strings live until the whole add() statement ends, by which time the parameter has
    // copied their text.
    for (int i = 0; i < velorn::numSpectrumMeters; ++i)
        layout.add (meterParameter (("spectrumMeter" + juce::String (i)).toRawUTF8(),
                                    ("Spectrum " + juce::String (i + 1)).toRawUTF8(), 1.0f, Category::analysisMeter));

    // The key input's settings: what the gate's and the compressor's
    // detectors hear, and listening to it.
    for (const auto* module : { "gate", "comp" })
    {
        // The name is initialised after id and may therefore use it. The short "comp" goes into
        // identifiers such as "compKeySource", while the host shows "Compressor Key Source".
        const juce::String id (module), name (id == "gate" ? "Gate" : "Compressor");
        // The value is the index of the choice, 0 for internal and 1 for external, so reordering
        // the names would change what saved states mean.
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id + "KeySource", parameterVersion },
                                                                  name + " Key Source", juce::StringArray { "Internal", "External" }, 0));
        layout.add (keyFilterParameter (id + "KeyHighPass", name + " Key High-Pass", true));
        layout.add (keyFilterParameter (id + "KeyLowPass", name + " Key Low-Pass", false));
    }

    // Added after the loop, which makes it the last parameter, as in keyParameterIds. Index 1
    // listens to the gate's key and 2 to the compressor's.
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "keyListen", parameterVersion },
                                                              "Key Listen", juce::StringArray { "Off", "Gate", "Compressor" }, 0));

    return layout;
}
