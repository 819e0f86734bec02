/*
 * Holds the tables that tie parameter identifiers, as the host and saved states know them, to the
 * float members that the processing reads. Each field table pairs an identifier with a pointer to
 * a member, so one loop can copy a whole set of parameters without naming them one by one. The
 * identifiers must match those given to createParameterLayout() letter for letter, since they are
 * looked up as text.
 */
#pragma once

#include "../dsp/KeySettings.h"
#include "../dsp/SettingValues.h"

#include <array>

namespace velorn
{

/** The identifiers of the 47 parameters that are settings, in host order.
    The processor listens to exactly these; the meters that follow them are not. */
inline constexpr std::array<const char*, 47> settingParameterIds {
    "inputGain", "phase", "moduleOrder", "filtersOn", "highPassOn", "lowPassOn", "highPass", "lowPass",
    "gateOn", "gateThreshold", "gateRange", "gateAttack", "gateRelease",
    "eqOn", "lowOn", "lowMidOn", "mid1On", "mid2On", "highMidOn", "highOn",
    "lowFreq", "lowGain", "lowMidFreq", "lowMidGain", "lowMidQ", "mid1Freq", "mid1Gain", "mid1Q",
    "mid2Freq", "mid2Gain", "mid2Q", "highMidFreq", "highMidGain", "highMidQ", "highFreq", "highGain",
    "compressorOn", "compThreshold", "compRatio", "compAttack", "compRelease", "compMakeup", "compAutoGain",
    "eqPost", "outputGain", "bypass", "dspAnalyserActive"
};

// createParameterLayout() adds this many, "spectrumMeter0" to "spectrumMeter23", ahead of the key
// settings, so another count would move the key settings to other host positions.
inline constexpr int numSpectrumMeters = 24;

/** Where each parameter that shapes the sound lands in SettingValues.
    "eqPost" and "dspAnalyserActive" never reach the processing. */
struct SettingField
{
    // Points to a string literal, which lives as long as the program.
    const char* id;
    // Used as values.*member on a SettingValues object. Switches and choices are held as floats
    // too, so one type of pointer serves them all.
    float SettingValues::* member;
};

// 45 is the 47 settings less the two that never reach the processing. Change the count together
// with the list: one entry too many does not compile, but one too few leaves a null identifier and
// member at the end.
inline constexpr std::array<SettingField, 45> settingFields { {
    { "inputGain", &SettingValues::inputGain },
    { "phase", &SettingValues::phase },
    { "moduleOrder", &SettingValues::moduleOrder },
    { "filtersOn", &SettingValues::filtersOn },
    { "highPassOn", &SettingValues::highPassOn },
    { "lowPassOn", &SettingValues::lowPassOn },
    { "highPass", &SettingValues::highPass },
    { "lowPass", &SettingValues::lowPass },
    { "gateOn", &SettingValues::gateOn },
    { "gateThreshold", &SettingValues::gateThreshold },
    { "gateRange", &SettingValues::gateRange },
    { "gateAttack", &SettingValues::gateAttack },
    { "gateRelease", &SettingValues::gateRelease },
    { "eqOn", &SettingValues::eqOn },
    { "lowOn", &SettingValues::lowOn },
    { "lowMidOn", &SettingValues::lowMidOn },
    { "mid1On", &SettingValues::mid1On },
    { "mid2On", &SettingValues::mid2On },
    { "highMidOn", &SettingValues::highMidOn },
    { "highOn", &SettingValues::highOn },
    { "lowFreq", &SettingValues::lowFreq },
    { "lowGain", &SettingValues::lowGain },
    { "lowMidFreq", &SettingValues::lowMidFreq },
    { "lowMidGain", &SettingValues::lowMidGain },
    { "lowMidQ", &SettingValues::lowMidQ },
    { "mid1Freq", &SettingValues::mid1Freq },
    { "mid1Gain", &SettingValues::mid1Gain },
    { "mid1Q", &SettingValues::mid1Q },
    { "mid2Freq", &SettingValues::mid2Freq },
    { "mid2Gain", &SettingValues::mid2Gain },
    { "mid2Q", &SettingValues::mid2Q },
    { "highMidFreq", &SettingValues::highMidFreq },
    { "highMidGain", &SettingValues::highMidGain },
    { "highMidQ", &SettingValues::highMidQ },
    { "highFreq", &SettingValues::highFreq },
    { "highGain", &SettingValues::highGain },
    { "compressorOn", &SettingValues::compressorOn },
    { "compThreshold", &SettingValues::compThreshold },
    { "compRatio", &SettingValues::compRatio },
    { "compAttack", &SettingValues::compAttack },
    { "compRelease", &SettingValues::compRelease },
    { "compMakeup", &SettingValues::compMakeup },
    { "compAutoGain", &SettingValues::compAutoGain },
    { "outputGain", &SettingValues::outputGain },
    { "bypass", &SettingValues::bypass },
} };

/** The key input's settings, which hosts list after the meters. While each
    is at its default the strip sounds as it does without a key input. */
inline constexpr std::array<const char*, 7> keyParameterIds {
    "gateKeySource", "gateKeyHighPass", "gateKeyLowPass", "compKeySource", "compKeyHighPass", "compKeyLowPass", "keyListen"
};

// The counterpart of SettingField for KeyValues; a pointer to a member belongs to one class, so
// the two tables cannot share a type.
struct KeyField
{
    const char* id;
    float KeyValues::* member;
};

// Has the same identifiers in the same order as keyParameterIds; a key setting added to one
// belongs in the other as well.
inline constexpr std::array<KeyField, 7> keyFields { {
    { "gateKeySource", &KeyValues::gateKeySource },
    { "gateKeyHighPass", &KeyValues::gateKeyHighPass },
    { "gateKeyLowPass", &KeyValues::gateKeyLowPass },
    { "compKeySource", &KeyValues::compKeySource },
    { "compKeyHighPass", &KeyValues::compKeyHighPass },
    { "compKeyLowPass", &KeyValues::compKeyLowPass },
    { "keyListen", &KeyValues::keyListen },
} };

} // namespace velorn
