/*
 * Holds the built-in presets as a constant table and turns an entry into a full set of parameter
 * values. An entry has a group, a name, a description and a list of parameter IDs with plain
 * values, such as 30 for 30 Hz. A caller finds an entry by name or by its place in the table, then
 * passes it to factoryPresetValues, which lays the listed settings over the defaults. Nothing here
 * writes to a parameter: the caller gets the values and has to apply them.
 */
#include "FactoryPresets.h"

namespace velorn
{

namespace
{
    // Module orders ("moduleOrder"): 0 Gate > EQ > Comp, 1 Gate > Comp > EQ,
    // 2 EQ > Gate > Comp, 3 EQ > Comp > Gate.

    // Every preset starts from the defaults (auto gain on), so only what it
    // changes is listed.
    const std::array<FactoryPreset, numFactoryPresets> presets { {
        { "Default", "Default", "the flat starting state: every module off, unity gain", {} },

        { "Drums", "Kick",
          "high-pass at 30 Hz, gate at -32 dB, lift at 60 Hz, box cut at 380 Hz, beater lift at 4 kHz, 4:1 at -18 dB",
          { { { "filtersOn", 1 }, { "highPassOn", 1 }, { "highPass", 30 },
              { "gateOn", 1 }, { "gateThreshold", -32 }, { "gateRange", -40 }, { "gateAttack", 0.5f }, { "gateRelease", 100 },
              { "eqOn", 1 }, { "lowOn", 1 }, { "lowFreq", 60 }, { "lowGain", 3 },
              { "lowMidOn", 1 }, { "lowMidFreq", 380 }, { "lowMidGain", -4 }, { "lowMidQ", 1.4f },
              { "highMidOn", 1 }, { "highMidFreq", 4000 }, { "highMidGain", 3 }, { "highMidQ", 1.2f },
              { "compressorOn", 1 }, { "compThreshold", -18 }, { "compRatio", 4 }, { "compAttack", 20 }, { "compRelease", 120 } } } },

        { "Drums", "Snare",
          "high-pass at 80 Hz, gate at -30 dB, body lift at 200 Hz, ring cut at 900 Hz, crack lift at 5 kHz, air lift at 10 kHz, 4:1 at -20 dB",
          { { { "filtersOn", 1 }, { "highPassOn", 1 }, { "highPass", 80 },
              { "gateOn", 1 }, { "gateThreshold", -30 }, { "gateRange", -30 }, { "gateAttack", 0.3f }, { "gateRelease", 120 },
              { "eqOn", 1 }, { "lowMidOn", 1 }, { "lowMidFreq", 200 }, { "lowMidGain", 2.5f }, { "lowMidQ", 1.0f },
              { "mid1On", 1 }, { "mid1Freq", 900 }, { "mid1Gain", -3 }, { "mid1Q", 2.0f },
              { "highMidOn", 1 }, { "highMidFreq", 5000 }, { "highMidGain", 3 }, { "highMidQ", 1.0f },
              { "highOn", 1 }, { "highFreq", 10000 }, { "highGain", 2 },
              { "compressorOn", 1 }, { "compThreshold", -20 }, { "compRatio", 4 }, { "compAttack", 10 }, { "compRelease", 150 } } } },

        { "Drums", "Toms",
          "high-pass at 60 Hz, gate at -35 dB, lift at 100 Hz, box cut at 400 Hz, attack lift at 3.5 kHz, 3:1 at -20 dB",
          { { { "filtersOn", 1 }, { "highPassOn", 1 }, { "highPass", 60 },
              { "gateOn", 1 }, { "gateThreshold", -35 }, { "gateRange", -50 }, { "gateAttack", 0.5f }, { "gateRelease", 200 },
              { "eqOn", 1 }, { "lowOn", 1 }, { "lowFreq", 100 }, { "lowGain", 2.5f },
              { "lowMidOn", 1 }, { "lowMidFreq", 400 }, { "lowMidGain", -4 }, { "lowMidQ", 1.2f },
              { "highMidOn", 1 }, { "highMidFreq", 3500 }, { "highMidGain", 3 }, { "highMidQ", 1.2f },
              { "compressorOn", 1 }, { "compThreshold", -20 }, { "compRatio", 3 }, { "compAttack", 15 }, { "compRelease", 200 } } } },

        { "Drums", "Hi-Hat",
          "high-pass at 250 Hz, clang cut at 1 kHz, sheen lift at 10 kHz",
          { { { "filtersOn", 1 }, { "highPassOn", 1 }, { "highPass", 250 },
              { "eqOn", 1 }, { "mid1On", 1 }, { "mid1Freq", 1000 }, { "mid1Gain", -2.5f }, { "mid1Q", 1.5f },
              { "highOn", 1 }, { "highFreq", 10000 }, { "highGain", 2 } } } },

        { "Drums", "Overheads",
          "high-pass at 150 Hz, mud cut at 400 Hz, air lift at 10 kHz, 2:1 at -20 dB with a slow attack",
          { { { "filtersOn", 1 }, { "highPassOn", 1 }, { "highPass", 150 },
              { "eqOn", 1 }, { "lowMidOn", 1 }, { "lowMidFreq", 400 }, { "lowMidGain", -2.5f }, { "lowMidQ", 1.0f },
              { "highOn", 1 }, { "highFreq", 10000 }, { "highGain", 3 },
              { "compressorOn", 1 }, { "compThreshold", -20 }, { "compRatio", 2 }, { "compAttack", 30 }, { "compRelease", 200 } } } },

        { "Drums", "Room",
          "high-pass at 60 Hz, high-cut at 12 kHz, mud cut at 300 Hz, 6:1 at -28 dB, fast and pumping",
          { { { "filtersOn", 1 }, { "highPassOn", 1 }, { "highPass", 60 }, { "lowPassOn", 1 }, { "lowPass", 12000 },
              { "eqOn", 1 }, { "lowMidOn", 1 }, { "lowMidFreq", 300 }, { "lowMidGain", -3 }, { "lowMidQ", 1.0f },
              { "compressorOn", 1 }, { "compThreshold", -28 }, { "compRatio", 6 }, { "compAttack", 1 }, { "compRelease", 80 } } } },

        { "Drums", "Drum Bus",
          "high-pass at 30 Hz, lift at 80 Hz, lift at 12 kHz, 2:1 at -20 dB glue",
          { { { "filtersOn", 1 }, { "highPassOn", 1 }, { "highPass", 30 },
              { "eqOn", 1 }, { "lowOn", 1 }, { "lowFreq", 80 }, { "lowGain", 2 },
              { "highOn", 1 }, { "highFreq", 12000 }, { "highGain", 2 },
              { "compressorOn", 1 }, { "compThreshold", -20 }, { "compRatio", 2 }, { "compAttack", 30 }, { "compRelease", 100 } } } },

        { "Vocals", "Lead Vocal",
          "high-pass at 90 Hz, mud cut at 300 Hz, presence lift at 3.5 kHz, air lift at 12 kHz, 3.5:1 at -20 dB after the EQ",
          { { { "moduleOrder", 3 }, { "filtersOn", 1 }, { "highPassOn", 1 }, { "highPass", 90 },
              { "eqOn", 1 }, { "lowMidOn", 1 }, { "lowMidFreq", 300 }, { "lowMidGain", -2.5f }, { "lowMidQ", 1.0f },
              { "highMidOn", 1 }, { "highMidFreq", 3500 }, { "highMidGain", 2.5f }, { "highMidQ", 1.0f },
              { "highOn", 1 }, { "highFreq", 12000 }, { "highGain", 2 },
              { "compressorOn", 1 }, { "compThreshold", -20 }, { "compRatio", 3.5f }, { "compAttack", 5 }, { "compRelease", 120 } } } },

        { "Vocals", "Backing Vocals",
          "high-pass at 150 Hz, mud cut at 250 Hz, presence cut at 3 kHz to sit behind the lead, air lift at 10 kHz, 4:1 at -22 dB",
          { { { "moduleOrder", 3 }, { "filtersOn", 1 }, { "highPassOn", 1 }, { "highPass", 150 },
              { "eqOn", 1 }, { "lowMidOn", 1 }, { "lowMidFreq", 250 }, { "lowMidGain", -3 }, { "lowMidQ", 1.0f },
              { "highMidOn", 1 }, { "highMidFreq", 3000 }, { "highMidGain", -2 }, { "highMidQ", 1.0f },
              { "highOn", 1 }, { "highFreq", 10000 }, { "highGain", 2 },
              { "compressorOn", 1 }, { "compThreshold", -22 }, { "compRatio", 4 }, { "compAttack", 3 }, { "compRelease", 150 } } } },

        { "Vocals", "Spoken Word",
          "high-pass at 80 Hz, gentle gate at -50 dB, mud cut at 250 Hz, clarity lift at 3 kHz, 3:1 at -22 dB",
          { { { "filtersOn", 1 }, { "highPassOn", 1 }, { "highPass", 80 },
              { "gateOn", 1 }, { "gateThreshold", -50 }, { "gateRange", -15 }, { "gateAttack", 1 }, { "gateRelease", 150 },
              { "eqOn", 1 }, { "lowMidOn", 1 }, { "lowMidFreq", 250 }, { "lowMidGain", -2.5f }, { "lowMidQ", 1.0f },
              { "highMidOn", 1 }, { "highMidFreq", 3000 }, { "highMidGain", 2 }, { "highMidQ", 1.0f },
              { "compressorOn", 1 }, { "compThreshold", -22 }, { "compRatio", 3 }, { "compAttack", 5 }, { "compRelease", 150 } } } },

        { "Vocals", "Broadcast Voice",
          "high-pass at 70 Hz, high-cut at 16 kHz, gate at -48 dB, warmth lift at 120 Hz, mud cut at 350 Hz, presence lift at 4 kHz, 5:1 at -26 dB",
          { { { "filtersOn", 1 }, { "highPassOn", 1 }, { "highPass", 70 }, { "lowPassOn", 1 }, { "lowPass", 16000 },
              { "gateOn", 1 }, { "gateThreshold", -48 }, { "gateRange", -20 }, { "gateAttack", 1 }, { "gateRelease", 150 },
              { "eqOn", 1 }, { "lowOn", 1 }, { "lowFreq", 120 }, { "lowGain", 2 },
              { "lowMidOn", 1 }, { "lowMidFreq", 350 }, { "lowMidGain", -3 }, { "lowMidQ", 1.2f },
              { "highMidOn", 1 }, { "highMidFreq", 4000 }, { "highMidGain", 3 }, { "highMidQ", 0.9f },
              { "compressorOn", 1 }, { "compThreshold", -26 }, { "compRatio", 5 }, { "compAttack", 2 }, { "compRelease", 100 } } } },

        { "Bass", "Bass DI",
          "high-pass at 35 Hz, high-cut at 9 kHz, lift at 80 Hz, mud cut at 250 Hz, growl lift at 800 Hz, 4:1 at -20 dB",
          { { { "filtersOn", 1 }, { "highPassOn", 1 }, { "highPass", 35 }, { "lowPassOn", 1 }, { "lowPass", 9000 },
              { "eqOn", 1 }, { "lowOn", 1 }, { "lowFreq", 80 }, { "lowGain", 2 },
              { "lowMidOn", 1 }, { "lowMidFreq", 250 }, { "lowMidGain", -3 }, { "lowMidQ", 1.5f },
              { "mid1On", 1 }, { "mid1Freq", 800 }, { "mid1Gain", 2 }, { "mid1Q", 1.5f },
              { "compressorOn", 1 }, { "compThreshold", -20 }, { "compRatio", 4 }, { "compAttack", 20 }, { "compRelease", 150 } } } },

        { "Bass", "Bass Amp",
          "high-pass at 40 Hz, high-cut at 6 kHz, boom cut at 400 Hz, punch lift at 1 kHz, 3:1 at -18 dB",
          { { { "filtersOn", 1 }, { "highPassOn", 1 }, { "highPass", 40 }, { "lowPassOn", 1 }, { "lowPass", 6000 },
              { "eqOn", 1 }, { "lowMidOn", 1 }, { "lowMidFreq", 400 }, { "lowMidGain", -3 }, { "lowMidQ", 1.2f },
              { "mid1On", 1 }, { "mid1Freq", 1000 }, { "mid1Gain", 2 }, { "mid1Q", 1.5f },
              { "compressorOn", 1 }, { "compThreshold", -18 }, { "compRatio", 3 }, { "compAttack", 15 }, { "compRelease", 200 } } } },

        { "Guitars", "Acoustic Guitar",
          "high-pass at 90 Hz, boom cut at 200 Hz, sparkle lift at 5 kHz, air lift at 12 kHz, 3:1 at -20 dB",
          { { { "filtersOn", 1 }, { "highPassOn", 1 }, { "highPass", 90 },
              { "eqOn", 1 }, { "lowMidOn", 1 }, { "lowMidFreq", 200 }, { "lowMidGain", -3 }, { "lowMidQ", 1.2f },
              { "highMidOn", 1 }, { "highMidFreq", 5000 }, { "highMidGain", 2 }, { "highMidQ", 1.0f },
              { "highOn", 1 }, { "highFreq", 12000 }, { "highGain", 2 },
              { "compressorOn", 1 }, { "compThreshold", -20 }, { "compRatio", 3 }, { "compAttack", 15 }, { "compRelease", 150 } } } },

        { "Guitars", "Electric Rhythm",
          "high-pass at 100 Hz, high-cut at 10 kHz, mud cut at 300 Hz, bite lift at 2.5 kHz, 2.5:1 at -16 dB",
          { { { "filtersOn", 1 }, { "highPassOn", 1 }, { "highPass", 100 }, { "lowPassOn", 1 }, { "lowPass", 10000 },
              { "eqOn", 1 }, { "lowMidOn", 1 }, { "lowMidFreq", 300 }, { "lowMidGain", -2 }, { "lowMidQ", 1.0f },
              { "mid2On", 1 }, { "mid2Freq", 2500 }, { "mid2Gain", 2 }, { "mid2Q", 1.0f },
              { "compressorOn", 1 }, { "compThreshold", -16 }, { "compRatio", 2.5f }, { "compAttack", 20 }, { "compRelease", 150 } } } },

        { "Guitars", "Electric Lead",
          "high-pass at 120 Hz, high-cut at 9 kHz, body lift at 800 Hz, cut-through lift at 3 kHz, fizz cut at 6 kHz, 4:1 at -18 dB",
          { { { "filtersOn", 1 }, { "highPassOn", 1 }, { "highPass", 120 }, { "lowPassOn", 1 }, { "lowPass", 9000 },
              { "eqOn", 1 }, { "mid1On", 1 }, { "mid1Freq", 800 }, { "mid1Gain", 2 }, { "mid1Q", 1.2f },
              { "mid2On", 1 }, { "mid2Freq", 3000 }, { "mid2Gain", 3 }, { "mid2Q", 1.5f },
              { "highMidOn", 1 }, { "highMidFreq", 6000 }, { "highMidGain", -2.5f }, { "highMidQ", 2.0f },
              { "compressorOn", 1 }, { "compThreshold", -18 }, { "compRatio", 4 }, { "compAttack", 10 }, { "compRelease", 200 } } } },

        { "Keys", "Piano",
          "high-pass at 40 Hz, mud cut at 250 Hz, clarity lift at 4 kHz, air lift at 12 kHz, 2:1 at -16 dB",
          { { { "filtersOn", 1 }, { "highPassOn", 1 }, { "highPass", 40 },
              { "eqOn", 1 }, { "lowMidOn", 1 }, { "lowMidFreq", 250 }, { "lowMidGain", -2 }, { "lowMidQ", 0.8f },
              { "highMidOn", 1 }, { "highMidFreq", 4000 }, { "highMidGain", 1.5f }, { "highMidQ", 1.0f },
              { "highOn", 1 }, { "highFreq", 12000 }, { "highGain", 1.5f },
              { "compressorOn", 1 }, { "compThreshold", -16 }, { "compRatio", 2 }, { "compAttack", 20 }, { "compRelease", 200 } } } },

        { "Keys", "Organ and Pads",
          "high-pass at 60 Hz, high-cut at 14 kHz, mud cut at 400 Hz, soft cut at 8 kHz, 2:1 at -20 dB, slow",
          { { { "filtersOn", 1 }, { "highPassOn", 1 }, { "highPass", 60 }, { "lowPassOn", 1 }, { "lowPass", 14000 },
              { "eqOn", 1 }, { "lowMidOn", 1 }, { "lowMidFreq", 400 }, { "lowMidGain", -2 }, { "lowMidQ", 1.0f },
              { "highOn", 1 }, { "highFreq", 8000 }, { "highGain", -2 },
              { "compressorOn", 1 }, { "compThreshold", -20 }, { "compRatio", 2 }, { "compAttack", 30 }, { "compRelease", 300 } } } },

        { "Strings and brass", "Strings",
          "high-pass at 60 Hz, mud cut at 300 Hz, harshness cut at 3 kHz, air lift at 12 kHz, 2:1 at -20 dB, slow",
          { { { "filtersOn", 1 }, { "highPassOn", 1 }, { "highPass", 60 },
              { "eqOn", 1 }, { "lowMidOn", 1 }, { "lowMidFreq", 300 }, { "lowMidGain", -2 }, { "lowMidQ", 1.0f },
              { "highMidOn", 1 }, { "highMidFreq", 3000 }, { "highMidGain", -2 }, { "highMidQ", 1.5f },
              { "highOn", 1 }, { "highFreq", 12000 }, { "highGain", 2 },
              { "compressorOn", 1 }, { "compThreshold", -20 }, { "compRatio", 2 }, { "compAttack", 30 }, { "compRelease", 300 } } } },

        { "Strings and brass", "Brass",
          "high-pass at 80 Hz, mud cut at 300 Hz, blare cut at 2.5 kHz, air lift at 10 kHz, 3:1 at -18 dB",
          { { { "filtersOn", 1 }, { "highPassOn", 1 }, { "highPass", 80 },
              { "eqOn", 1 }, { "lowMidOn", 1 }, { "lowMidFreq", 300 }, { "lowMidGain", -2 }, { "lowMidQ", 1.0f },
              { "mid2On", 1 }, { "mid2Freq", 2500 }, { "mid2Gain", -2.5f }, { "mid2Q", 2.0f },
              { "highOn", 1 }, { "highFreq", 10000 }, { "highGain", 1.5f },
              { "compressorOn", 1 }, { "compThreshold", -18 }, { "compRatio", 3 }, { "compAttack", 10 }, { "compRelease", 150 } } } },

        { "Buses and utility", "Mix Bus Glue",
          "gentle 2:1 at -20 dB with a slow attack, lift at 14 kHz",
          { { { "eqOn", 1 }, { "highOn", 1 }, { "highFreq", 14000 }, { "highGain", 1 },
              { "moduleOrder", 3 },
              { "compressorOn", 1 }, { "compThreshold", -20 }, { "compRatio", 2 }, { "compAttack", 30 }, { "compRelease", 300 } } } },

        { "Buses and utility", "Rumble and Mud Cut",
          "high-pass at 80 Hz, mud cut at 300 Hz, nothing else",
          { { { "filtersOn", 1 }, { "highPassOn", 1 }, { "highPass", 80 },
              { "eqOn", 1 }, { "lowMidOn", 1 }, { "lowMidFreq", 300 }, { "lowMidGain", -3 }, { "lowMidQ", 1.0f } } } },

        { "Buses and utility", "Clean Gain Staging",
          "high-pass at 25 Hz for sub-sonic rumble, unity gain, every other module off",
          { { { "filtersOn", 1 }, { "highPassOn", 1 }, { "highPass", 25 } } } },

        { "Buses and utility", "De-harsh Top",
          "high-cut at 16 kHz, harshness cut at 3.5 kHz, soft cut at 10 kHz",
          { { { "filtersOn", 1 }, { "lowPassOn", 1 }, { "lowPass", 16000 },
              { "eqOn", 1 }, { "highMidOn", 1 }, { "highMidFreq", 3500 }, { "highMidGain", -3 }, { "highMidQ", 1.5f },
              { "highOn", 1 }, { "highFreq", 10000 }, { "highGain", -1.5f } } } },
    } };
}

// The table has to match numFactoryPresets: one entry too many does not compile, while one too few
// leaves an element at the end without listed contents. Since every module is off by default, an
// entry must list the switches along with the values. Kick's lift at 60 Hz needs "eqOn" and
// "lowOn" beside "lowFreq" and "lowGain". Descriptions are separate text, so a changed value needs
// its description changed too: Kick's gate threshold of -32 stands in both.
const std::array<FactoryPreset, numFactoryPresets>& factoryPresets() noexcept
{
    // Hands out the table itself, not a copy. It is constant and has static storage, so a
    // reference to an entry stays good until the program shuts down, and callers can share it
    // without being able to change it. Places in the table count from 0: "Default" is 0, "Kick" is
    // 1 and "Lead Vocal" is 8. Inserting an entry shifts all those after it, so a place is not a
    // lasting way to refer to a preset.
    return presets;
}

// Builds the complete values for one entry. The state is const and serves only to obtain the
// defaults, so the call leaves the parameters as they are. "Clean Gain Staging" shows the result
// in small: "filtersOn" and "highPassOn" become 1, "highPass" becomes 25, and everything else
// keeps the value that defaultPresetValues gave it.
PresetValues factoryPresetValues (const FactoryPreset& preset, const juce::AudioProcessorValueTreeState& state)
{
    // Starting from the defaults keeps one preset from leaking into the next. "Kick" turns the
    // gate and the compressor on, and "Hi-Hat" mentions neither; with only the listed values
    // applied, loading "Hi-Hat" after "Kick" would leave both running. Settings that no entry
    // lists, such as the key filters and "keyListen", also get their values from here and not from
    // the table.
    auto values = defaultPresetValues (state);

    // A null ID marks a slot that holds no setting. The lists differ in length, from none in
    // "Default" and 3 in "Clean Gain Staging" to 29 in "Snare", and the test skips unfilled slots
    // instead of passing a null ID on. No entry lists the same ID twice, so the order within an
    // entry does not matter: "Lead Vocal" gives "moduleOrder" first, while "Mix Bus Glue" gives it
    // after its EQ settings.
    for (const auto& setting : preset.settings)
        if (setting.id != nullptr)
            values.set (setting.id, setting.value);

    // For "Default" this is exactly what defaultPresetValues returned, as that entry has no
    // settings to lay over it. For "Kick" the gate, the compressor and three EQ bands carry the
    // listed values, while the "mid1" band, which the entry does not mention, stays at its
    // default. The caller owns the returned set, and changing it does not affect the table.
    return values;
}

// Looks a preset up by its name alone and returns its place in factoryPresets. Case is ignored, so
// "KICK" and "kick" both give 1, but the whole name has to match: nothing is trimmed, and the
// group name "Drums" finds nothing. The groups play no part, so names must differ from one another
// across the whole table, and by more than case.
int findFactoryPreset (juce::StringRef name) noexcept
{
    // Goes through the table from the front and stops at the first match, so of two entries with
    // the same name the later one could not be reached. "Drum Bus" is compared with eight names
    // and returns 7. A temporary juce::String is built for each comparison to get
    // equalsIgnoreCase, a small cost for a table this short. New names should stay plain ASCII,
    // which juce::String expects of an ordinary char literal.
    for (size_t i = 0; i < presets.size(); ++i)
        if (juce::String (presets[i].name).equalsIgnoreCase (name))
            return (int) i;

    // No entry can have this place, so it tells an unknown name apart from "Default", which is 0.
    // Callers have to test for it before using the result as an index, because -1 converted to
    // size_t becomes a huge number. A name that only begins like an entry, such as "Kick Drum",
    // ends here, and so does the old name of an entry that has since been renamed.
    return -1;
}

} // namespace velorn
