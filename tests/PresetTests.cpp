// Factory presets do what their one line says; programs, user preset files
// and A/B compare.

#include "FileSizeLimit.h"
#include "GestureCounter.h"
#include "ProcessorFixture.h"
#include "presets/FactoryPresets.h"
#include "presets/UserPresets.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace velorn;
using namespace velorn::test;

namespace
{
    // Half of this is 48 kHz, which leaves room to measure the high shelves at up to 40 kHz.
    constexpr double testRate = 96000.0;
    constexpr int testBlock = 512;

    /** "80 Hz", "4 kHz", "3.5 kHz": how a preset's line names a frequency. */
    juce::String frequencyText (float hz)
    {
        if (hz < 1000.0f)
            return juce::String (juce::roundToInt (hz)) + " Hz";

        // Rounds to a tenth of a kHz: 3520 Hz becomes 35.2, then 35, then 3.5. A preset's line is
        // searched for exactly this text, so it has to round the same way.
        const auto khz = std::round (hz / 100.0f) / 10.0f;
        // A whole number of kHz loses its decimal, so 4000 Hz is "4 kHz" and not "4.0 kHz". The
        // small tolerance allows for what a float cannot hold exactly.
        return (std::abs (khz - std::round (khz)) < 0.01f ? juce::String (juce::roundToInt (khz)) : juce::String (khz, 1)) + " kHz";
    }

    juce::String numberText (float value)
    {
        // The same rule for ratios and thresholds: 4 gives "4", 2.5 gives "2.5", and -35 keeps its
        // sign.
        return std::abs (value - std::round (value)) < 0.01f ? juce::String (juce::roundToInt (value)) : juce::String (value, 1);
    }

    std::vector<float> render (const PresetValues& values, const std::vector<float>& input)
    {
        // A fresh processor for each call, so no filter, gate or compressor state carries over
        // from one render to the next and two renders differ only by their values and input.
        PreparedProcessor prepared (testRate, testBlock);
        applyPresetValues (prepared.processor.parameters, values);
        std::vector<float> output (input.size());

        for (size_t start = 0; start < input.size(); start += testBlock)
        {
            // The last block is cut to what is left, so the input may have any length and the
            // output has the same.
            const auto n = (int) std::min<size_t> (testBlock, input.size() - start);
            // The processor works in place, so the constant input is copied into a buffer first.
            // The render is mono throughout.
            juce::AudioBuffer<float> buffer (1, n);
            buffer.copyFrom (0, 0, input.data() + start, n);
            prepared.process (buffer);
            std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + n, output.begin() + (std::ptrdiff_t) start);
        }

        return output;
    }

    // Level over the samples from "from" up to but not including "to", which must be the larger. A
    // sine with a peak of 0.25 has a mean square of 0.03125, so it reads about -15 dB here
    // although its peak is at -12 dBFS.
    double rmsDb (const std::vector<float>& x, size_t from, size_t to)
    {
        double sum = 0.0;

        for (auto i = from; i < to; ++i)
            sum += (double) x[i] * x[i];

        // The tiny term keeps the logarithm finite: pure silence reads -300 dB.
        return 10.0 * std::log10 (sum / (double) (to - from) + 1.0e-30);
    }

    // Ties one EQ band's three parameter ids together. The kind decides at which frequency the
    // band's effect is measured, as a shelf has little of its gain at its own corner.
    struct Band
    {
        const char* on;
        const char* freq;
        const char* gain;
        enum Kind { lowShelf, peak, highShelf } kind;
    };

    constexpr std::array<Band, 6> bands { {
        { "lowOn", "lowFreq", "lowGain", Band::lowShelf },
        { "lowMidOn", "lowMidFreq", "lowMidGain", Band::peak },
        { "mid1On", "mid1Freq", "mid1Gain", Band::peak },
        { "mid2On", "mid2Freq", "mid2Gain", Band::peak },
        { "highMidOn", "highMidFreq", "highMidGain", Band::peak },
        { "highOn", "highFreq", "highGain", Band::highShelf },
    } };

    // Switches are stored as floats, 0 for off and 1 for on, so the middle separates the two.
    bool on (const PresetValues& v, const char* id) { return v.get (id) > 0.5f; }

    /** The EQ alone (dynamics off), as an impulse response. */
    std::vector<float> eqImpulseResponse (PresetValues values)
    {
        // The gate and the compressor react to level, and an impulse response describes only what
        // does not. The values came in by copy, so the caller's preset keeps both.
        values.set ("gateOn", 0);
        values.set ("compressorOn", 0);
        // 32768 samples last about a third of a second at 96 kHz, time for the low filters to ring
        // out.
        std::vector<float> impulse (32768, 0.0f);
        impulse[0] = 1.0f;
        return render (values, impulse);
    }
}

TEST (FactoryPresets, EachDoesWhatItsLineSays)
{
    // Never plays audio: it only supplies the parameters that turn a preset's short list of
    // settings into a full set of values.
    VelornAudioProcessor reference;
    const auto& state = reference.parameters;
    std::set<juce::String> names;

    for (const auto& preset : factoryPresets())
    {
        SCOPED_TRACE (preset.name);
        const juce::String line (preset.summary);
        // insert reports false for a name that is already there. Names are compared in lower case
        // because findFactoryPreset takes them in either case, so two that differ only in case
        // could not be told apart.
        EXPECT_TRUE (names.insert (juce::String (preset.name).toLowerCase()).second) << "names are unique";
        EXPECT_FALSE (line.isEmpty() || line.containsChar ('"') || juce::String (preset.name).containsChar ('"'));

        for (const auto& setting : preset.settings)
        {
            // An entry without an id sets nothing and is passed over. For the others a negative
            // index means no such preset parameter, which catches a misspelt id.
            if (setting.id != nullptr)
            {
                EXPECT_GE (presetParameterIndex (setting.id), 0) << setting.id;
            }
        }

        const auto values = factoryPresetValues (preset, state);
        // The same preset with its filters and EQ switched off. Its response is the zero line for
        // the measurements, so gains elsewhere in the strip do not count as EQ.
        const auto flat = [&]
        {
            auto v = values;
            v.set ("filtersOn", 0);
            v.set ("eqOn", 0);
            return v;
        }();

        // What the line says is what the settings do.
        const auto response = eqImpulseResponse (values);
        const auto flatResponse = eqImpulseResponse (flat);
        // Level at one frequency relative to that zero line: a preset that only turns its output
        // up by 3 dB reads 0 everywhere.
        const auto eqDb = [&] (const std::vector<float>& ir, float hz) { return responseDb (ir, hz, testRate) - responseDb (flatResponse, hz, testRate); };

        // The filter acts only with both its own switch and the section's on; otherwise the line
        // need not mention it.
        if (on (values, "filtersOn") && on (values, "highPassOn"))
        {
            const auto f = values.get ("highPass");
            EXPECT_TRUE (line.contains ("high-pass at " + frequencyText (f))) << line;
            // Measured one octave below the corner, so a high-pass at 80 Hz must take more than 6
            // dB off at 40 Hz.
            EXPECT_LT (eqDb (response, f * 0.5f), -6.0) << "the low cut is there";
        }

        if (on (values, "filtersOn") && on (values, "lowPassOn"))
        {
            const auto f = values.get ("lowPass");
            EXPECT_TRUE (line.contains ("high-cut at " + frequencyText (f))) << line;
            // Measured half as high again as the corner: a high-cut at 8 kHz must take more than 4
            // dB off at 12 kHz.
            EXPECT_LT (eqDb (response, f * 1.5f), -4.0) << "the high cut is there";
        }

        if (on (values, "eqOn"))
        {
            for (const auto& band : bands)
            {
                const auto gain = values.get (band.gain);

                // A band with less than half a decibel does too little to measure, and its line
                // need not name it.
                if (! on (values, band.on) || std::abs (gain) < 0.5f)
                    continue;

                const auto f = values.get (band.freq);
                // The sign of the gain picks the word, so a line that calls a cut a lift fails
                // even with the right frequency.
                EXPECT_TRUE (line.contains ((gain > 0 ? "lift at " : "cut at ") + frequencyText (f))) << band.on << ": " << line;

                // This band's own share of the response, where its effect is fullest.
                auto without = values;
                // Bands overlap, so the whole response at one point may owe much to a neighbour.
                // Rendering once more without this band and subtracting leaves its part alone.
                without.set (band.on, 0);
                // A peak is measured at its centre and a shelf well out on its flat part: a low
                // shelf at 100 Hz at 40 Hz, a high shelf at 10 kHz at 25 kHz. The cap holds
                // shelves above 16 kHz to 40 kHz, below half the sample rate.
                const auto at = band.kind == Band::lowShelf ? f * 0.4f : band.kind == Band::highShelf ? std::min (f * 2.5f, 40000.0f) : f;
                const auto share = eqDb (response, at) - eqDb (eqImpulseResponse (without), at);
                // Multiplying by the sign lets one check serve lifts and cuts. A band set to -4 dB
                // must take off more than 2.4 dB, so a band that does nothing, or works the wrong
                // way, fails.
                EXPECT_GT (share * (gain > 0 ? 1.0 : -1.0), 0.6 * std::abs (gain)) << band.on << " at " << at << " Hz";
            }
        }

        if (on (values, "gateOn"))
        {
            EXPECT_TRUE (line.contains ("gate at " + numberText (values.get ("gateThreshold")) + " dB")) << line;
        }

        if (on (values, "compressorOn"))
        {
            // A ratio of 4 and a threshold of -18 must appear in the line as "4:1 at -18 dB".
            EXPECT_TRUE (line.contains (numberText (values.get ("compRatio")) + ":1 at " + numberText (values.get ("compThreshold")) + " dB")) << line;
        }

        // A steady -12 dBFS tone: never clipped, never much quieter, and a
        // compressor that works without crushing.
        const auto seconds = (int) testRate * 2;
        const auto tone = sine (seconds, 1000.0, testRate, 0.25f);
        const auto toneOut = render (values, tone);
        // The peak is taken over the whole output, so an overshoot before the compressor has taken
        // hold counts too.
        EXPECT_LT (peak (toneOut.data(), toneOut.size()), 1.0f) << "clips";
        // The levels are compared over the second half only, once the gate and the compressor have
        // had a second to settle.
        const auto settled = toneOut.size() / 2;
        EXPECT_GT (rmsDb (toneOut, settled, toneOut.size()), rmsDb (tone, settled, tone.size()) - 6.0) << "too quiet";

        if (on (values, "compressorOn"))
        {
            // render returns only audio, so the tone is run again on a processor kept at hand,
            // whose gain reduction can be read after the last block.
            PreparedProcessor prepared (testRate, testBlock);
            applyPresetValues (prepared.processor.parameters, values);
            auto block = juce::AudioBuffer<float> (1, testBlock);

            for (int start = 0; start + testBlock <= seconds; start += testBlock)
            {
                block.copyFrom (0, 0, tone.data() + start, testBlock);
                prepared.process (block);
            }

            // The processor reports reduction as negative decibels; turned round, 1 to 15 means
            // working without crushing.
            const auto reduction = -prepared.processor.compReductionDb.load();
            EXPECT_GT (reduction, 1.0f) << "the compressor works on a -12 dBFS tone";
            EXPECT_LT (reduction, 15.0f) << "without crushing it";
        }

        // Hits of a -12 dBFS tone over bleed at -70 dBFS: the gate closes
        // between them by most of its range and opens for them.
        if (on (values, "gateOn"))
        {
            // A hit of 80 ms, 7680 samples, every 1.2 seconds, 115200 samples.
            const auto period = (size_t) (1.2 * testRate), hit = (size_t) (0.08 * testRate);
            auto hits = noise ((int) period * 6, 0.000316f * 1.7f, 5);
            const auto burst = sine ((int) hit, 1000.0, testRate, 0.25f);

            for (size_t h = 0; h < 6; ++h)
                for (size_t i = 0; i < hit; ++i)
                    hits[h * period + i] += burst[i];

            const auto out = render (values, hits);
            auto ungatedValues = values;
            // The same material without the gate is the reference. The EQ and the compressor
            // change the level as well, so comparing with the input would blame the gate for their
            // work.
            ungatedValues.set ("gateOn", 0);
            const auto ungated = render (ungatedValues, hits);
            // The range is a negative number of decibels. With -40 the gap must drop by more than
            // 20, which is why the check below is a less-than.
            const auto range = values.get ("gateRange");

            // Starts at the second hit, because the gap measured is the one before hit h and the
            // first has none.
            for (size_t h = 1; h < 6; ++h)
            {
                // The last sixth of the period, 0.2 seconds up to the hit. The gate has had about
                // 0.9 seconds since the hit before to close.
                const auto gapFrom = h * period - period / 6, gapTo = h * period;
                const auto gapDrop = rmsDb (out, gapFrom, gapTo) - rmsDb (ungated, gapFrom, gapTo);
                EXPECT_LT (gapDrop, 0.5 * range) << "closes between hits " << h;
                // The first quarter of the hit, 20 ms, is left out as the time the gate may take
                // to open. After that it may cost at most 1 dB against the ungated render.
                EXPECT_GT (rmsDb (out, h * period + hit / 4, h * period + hit) - rmsDb (ungated, h * period + hit / 4, h * period + hit), -1.0)
                    << "opens for hit " << h;
            }
        }
    }

    EXPECT_EQ (juce::String (factoryPresets()[0].name), "Default");
    // The first preset must equal the parameters' own defaults, so choosing it amounts to a full
    // reset. Other tests use program 0 in just that way.
    EXPECT_TRUE (factoryPresetValues (factoryPresets()[0], state).sameSettingsAs (defaultPresetValues (state), state));
}

TEST (FactoryPresets, AreTheHostsProgramsAndChangeOnlyTheSettings)
{
    VelornAudioProcessor p;
    ASSERT_EQ (p.getNumPrograms(), numFactoryPresets);
    // Switched on before the preset is chosen, so the check below can tell that the program change
    // left it alone.
    setParameter (p, "bypass", 1.0f);
    // Looked up in lower case, although the preset is named Kick. A result above 0 means it was
    // found and is not Default.
    const auto kick = findFactoryPreset ("kick");
    ASSERT_GT (kick, 0);

    // Set up after the bypass change and before the program change, so it counts only what
    // choosing the preset does.
    GestureCounter gestures (p);
    p.setCurrentProgram (kick);
    EXPECT_EQ (p.getCurrentProgram(), kick);
    EXPECT_EQ (p.getProgramName (kick), "Kick");
    EXPECT_EQ (p.presets.getPresetName(), "Kick");
    EXPECT_FALSE (p.presets.isModified());
    EXPECT_EQ (getParameter (p, "highPass"), 30.0f);
    EXPECT_EQ (getParameter (p, "bypass"), 1.0f) << "a preset never switches the strip out";
    // One begin and one end around a changed setting let a host record the change as a single
    // edit.
    EXPECT_EQ (gestures.begins["gateOn"], 1);
    EXPECT_EQ (gestures.ends["gateOn"], 1);
    EXPECT_EQ (gestures.begins["inputGain"], 0) << "unchanged settings are not touched";

    setParameter (p, "highPass", 45.0f);
    EXPECT_TRUE (p.presets.isModified());

    // Choosing a program also clears the modified state, as the settings and the preset agree
    // again.
    p.setCurrentProgram (0);
    EXPECT_FALSE (p.presets.isModified());
    EXPECT_TRUE (capturePresetValues (p.parameters).sameSettingsAs (defaultPresetValues (p.parameters), p.parameters));

    // One below the first program and one past the last. A host may send either, and the current
    // program must stay while the name comes back empty.
    for (const auto outside : { -1, numFactoryPresets })
    {
        p.setCurrentProgram (outside);
        EXPECT_EQ (p.getCurrentProgram(), 0);
        EXPECT_EQ (p.getProgramName (outside), "");
    }
}

namespace
{
    /** A data folder of the test's own, never the user's. */
    struct PresetFolderFixture : ::testing::Test
    {
        // Points XDG_DATA_HOME at a temporary folder for the length of one test. The old value is
        // kept first so that TearDown can put it back.
        void SetUp() override
        {
            ASSERT_TRUE (folder.getFile().createDirectory().wasOk());
            previous = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
            ::setenv ("XDG_DATA_HOME", folder.getFile().getFullPathName().toRawUTF8(), 1);
            // If the preset folder did not follow the variable, the tests would write into the
            // user's own. A failed assertion in SetUp keeps the test's body from running.
            ASSERT_TRUE (userPresetFolder().isAChildOf (folder.getFile()));
        }

        void TearDown() override
        {
            // An empty value stands for a variable that was not set, so it is removed, not set to
            // nothing.
            if (previous.isEmpty())
                ::unsetenv ("XDG_DATA_HOME");
            else
                ::setenv ("XDG_DATA_HOME", previous.toRawUTF8(), 1);
        }

        juce::File writeFile (const juce::String& name, const void* data, size_t size)
        {
            auto file = folder.getFile().getChildFile (name);
            EXPECT_TRUE (file.replaceWithData (data, size) || size == 0);
            // Confirms the size on disk, so that a later refusal is due to the bytes meant and not
            // to a file written short.
            EXPECT_EQ (file.getSize(), (juce::int64) size);
            return file;
        }

        juce::TemporaryFile folder { "velorn-presets" };
        juce::String previous;
        VelornAudioProcessor p;
    };
}

TEST_F (PresetFolderFixture, UserPresetsSaveListLoadAndDelete)
{
    p.setCurrentProgram (findFactoryPreset ("Snare"));
    setParameter (p, "compRatio", 6.0f);
    const auto saved = capturePresetValues (p.parameters);

    // Neither the colon nor the slash may go into a file name, so both become dashes: "Snare:
    // tight/dry" is listed as "Snare- tight-dry".
    ASSERT_TRUE (saveUserPreset ("My Drums", "Snare: tight/dry", saved).wasOk());
    const auto listed = listUserPresets();
    ASSERT_EQ (listed.size(), 1u);
    EXPECT_EQ (listed[0].group, "My Drums");
    EXPECT_EQ (listed[0].name, "Snare- tight-dry");
    // The layout on disk is one folder for each group with the preset files directly in it, so two
    // steps up from a file is the preset folder.
    EXPECT_EQ (listed[0].file.getParentDirectory().getParentDirectory(), userPresetFolder());
    EXPECT_EQ (listed[0].file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file left";

    const auto text = listed[0].file.loadFileAsString();
    EXPECT_TRUE (text.contains ("formatVersion=\"1\"") && text.contains ("velornVersion=\"" VELORN_VERSION_TEXT "\""));
    // The size of the window, meter readings and the bypass belong to a session, not to a preset,
    // and must not travel with one.
    EXPECT_FALSE (text.contains ("guiWidth") || text.contains ("Meter") || text.contains ("bypass"));

    // Back to the defaults first, so that the saved settings can only come from the file.
    p.setCurrentProgram (0);
    ASSERT_TRUE (p.presets.loadPresetFile (listed[0].file).wasOk());
    EXPECT_TRUE (capturePresetValues (p.parameters).sameSettingsAs (saved, p.parameters));
    EXPECT_EQ (p.presets.getPresetName(), "Snare- tight-dry");
    EXPECT_FALSE (p.presets.isModified());

    // Saving again replaces the preset whole.
    setParameter (p, "compRatio", 2.0f);
    ASSERT_TRUE (saveUserPreset ("My Drums", "Snare: tight/dry", capturePresetValues (p.parameters)).wasOk());
    // The path found before the second save is read again: the same group and name must lead to
    // the same file.
    EXPECT_EQ (readPresetFile (listed[0].file, p.parameters).preset->values.get ("compRatio"), 2.0f);

    // A preset renamed in a file manager is listed, shown and saved again
    // under its new name; the name inside the file is the old one.
    const auto renamed = listed[0].file.getSiblingFile ("Snare 2.xml");
    ASSERT_TRUE (listed[0].file.moveFileTo (renamed));
    ASSERT_EQ (listUserPresets().size(), 1u);
    EXPECT_EQ (listUserPresets()[0].name, "Snare 2");
    ASSERT_TRUE (p.presets.loadPresetFile (renamed).wasOk());
    EXPECT_EQ (p.presets.getPresetName(), "Snare 2");
    // Saving under the name now shown would go to the renamed file, so it would not bring the old
    // file back beside it.
    EXPECT_EQ (userPresetFile ("My Drums", p.presets.getPresetName()), renamed);
    // Moved back, because the entry listed at the start still holds the old path and is used for
    // the delete below.
    ASSERT_TRUE (renamed.moveFileTo (listed[0].file));

    ASSERT_TRUE (deleteUserPreset (listed[0]).wasOk());
    EXPECT_TRUE (listUserPresets().empty());
    EXPECT_FALSE (listed[0].file.getParentDirectory().exists()) << "the empty group goes with it";
    // Deleting works only on presets in the user's folder; this path lies beside it and must be
    // refused.
    EXPECT_TRUE (deleteUserPreset ({ "x", "y", folder.getFile().getChildFile ("elsewhere.xml") }).failed());
}

TEST_F (PresetFolderFixture, APresetThatDoesNotAllReachTheDiskIsNotSavedAndKeepsTheOneBefore)
{
    // A disk that filled during a save took all of the preset but its last
    // few bytes: the save said it was done, and the preset cut short (which
    // no longer loads) replaced the one saved before.
    setParameter (p, "compRatio", 6.0f);
    // The first save, made without a limit, is the preset that has to survive.
    ASSERT_TRUE (saveUserPreset ("Drums", "Kick", capturePresetValues (p.parameters)).wasOk());
    const auto file = userPresetFile ("Drums", "Kick");
    juce::MemoryBlock before;
    ASSERT_TRUE (file.loadFileAsData (before));

    setParameter (p, "compRatio", 2.0f);   // a preset of the same size
    auto saved = juce::Result::ok();
    {
        // One byte less than the file needs, so the write fails only at its very end, where it is
        // easiest to miss. Both ratios are one digit long, which keeps the sizes equal. The limit
        // is lifted when this block ends.
        const velorn::test::FileSizeLimit limit ((rlim_t) before.getSize() - 1);
        saved = saveUserPreset ("Drums", "Kick", capturePresetValues (p.parameters));
    }

    ASSERT_TRUE (saved.failed());
    // The message must name both the file and the system's own reason, so the user knows what to
    // do about it.
    EXPECT_TRUE (saved.getErrorMessage().contains (file.getFullPathName()) && saved.getErrorMessage().contains (std::strerror (EFBIG)))
        << saved.getErrorMessage();
    juce::MemoryBlock after;
    ASSERT_TRUE (file.loadFileAsData (after));
    // Compared byte for byte: the earlier preset must be untouched, not merely still readable.
    EXPECT_EQ (after, before);
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file left";

    // With room again, the same save goes through.
    ASSERT_TRUE (saveUserPreset ("Drums", "Kick", capturePresetValues (p.parameters)).wasOk());
    EXPECT_EQ (readPresetFile (file, p.parameters).preset->values.get ("compRatio"), 2.0f);
}

TEST_F (PresetFolderFixture, LinkedFoldersAreListedOnceHoweverTheyLoop)
{
    // Drums/Kick and Vocals/Lead; Vocals/All links back to the whole folder,
    // Kicks is a second route to Drums, Shared a folder kept elsewhere.
    const auto values = defaultPresetValues (p.parameters);
    ASSERT_TRUE (saveUserPreset ("Drums", "Kick", values).wasOk());
    ASSERT_TRUE (saveUserPreset ("Vocals", "Lead", values).wasOk());
    // Inside the test's temporary folder but outside the preset folder, so that it can be reached
    // only through the link.
    const auto elsewhere = folder.getFile().getChildFile ("Elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory().wasOk());
    // Written directly, because saving goes to the user's folder. This type takes the name first
    // and then the group, while the UserPreset entries used for deleting take the group first.
    ASSERT_TRUE (writePresetFile (elsewhere.getChildFile ("Pad.xml"), { "Pad", "Shared", values }).wasOk());

    const auto top = userPresetFolder();
    // symlink returns 0 on success. A relative target is resolved from the folder the link lies
    // in, so ".." inside Vocals means the whole preset folder, and "Drums" beside Drums means that
    // folder.
    const auto link = [] (const char* target, const juce::File& at) { return ::symlink (target, at.getFullPathName().toRawUTF8()) == 0; };
    ASSERT_TRUE (link ("..", top.getChildFile ("Vocals/All")));
    ASSERT_TRUE (link ("Drums", top.getChildFile ("Kicks")));
    ASSERT_TRUE (link (elsewhere.getFullPathName().toRawUTF8(), top.getChildFile ("Shared")));

    std::vector<std::string> listed;

    // Each entry records the route as well as the name, so a preset found through the wrong one of
    // two ways shows up in the comparison.
    for (const auto& preset : listUserPresets())
        listed.push_back ((preset.group + "/" + preset.name + " " + preset.file.getRelativePathFrom (top)).toStdString());

    // Neither Kicks nor Vocals/All appears: what they lead to is listed already under its real
    // folder. Shared does, because nothing else leads there.
    EXPECT_EQ (listed, (std::vector<std::string> { "Drums/Kick Drums/Kick.xml", "Shared/Pad Shared/Pad.xml", "Vocals/Lead Vocals/Lead.xml" }));

    // Deleting the last preset in a linked folder keeps the user's link.
    ASSERT_TRUE (deleteUserPreset ({ "Shared", "Pad", top.getChildFile ("Shared/Pad.xml") }).wasOk());
    // The file is deleted through the link. An ordinary group folder would go once empty, but here
    // the link and the folder behind it both stay.
    EXPECT_FALSE (elsewhere.getChildFile ("Pad.xml").exists());
    EXPECT_TRUE (top.getChildFile ("Shared").isSymbolicLink());
    EXPECT_TRUE (elsewhere.isDirectory());
}

TEST_F (PresetFolderFixture, SafeNames)
{
    // Sixty-four of these would be 256 bytes, more than the 255 a Linux file name may have. The 59
    // expected below take 236 and leave room for the ending. The kana stop at 192 bytes, so for
    // them only the limit of 64 characters counts.
    const auto guitars = juce::String (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xb8"));
    const auto kana = juce::String (juce::CharPointer_UTF8 ("\xe3\x81\x82"));
    // Each pair is a name as given and as made safe. In the path of the second, slashes become
    // dashes and the leading dots go, which leaves "-..-etc-passwd". Where nothing is left, as
    // with only dots or spaces, the name is "Untitled".
    const std::vector<std::pair<juce::String, juce::String>> cases {
        { "Lead Vocal", "Lead Vocal" },
        { "../../etc/passwd", "-..-etc-passwd" },
        { "..", "Untitled" },
        { "   ", "Untitled" },
        { "a\\b:c*d?e\"f<g>h|i", "a-b-c-d-e-f-g-h-i" },
        { juce::String ("tab\there"), "tab-here" },
        { juce::String::repeatedString ("x", 100), juce::String::repeatedString ("x", 64) },
        { juce::String::repeatedString (guitars, 64), juce::String::repeatedString (guitars, 59) },   // 4 bytes each
        { juce::String::repeatedString (kana, 64), juce::String::repeatedString (kana, 64) },         // 3 bytes each
    };

    for (const auto& [given, expected] : cases)
    {
        EXPECT_EQ (safePresetName (given), expected) << given;
        // Given the raw name on purpose: building a path must make the name safe by itself, not
        // count on the caller.
        EXPECT_TRUE (userPresetFile ("g", given).isAChildOf (userPresetFolder())) << given;

        // Whatever the name, a preset of it (in a group of it) can be saved and is listed by it.
        ASSERT_TRUE (saveUserPreset (given, given, capturePresetValues (p.parameters)).wasOk()) << given;
        const auto listed = listUserPresets();
        const auto safe = expected;   // a lambda may not capture a structured binding before C++20
        // Searched, not counted, since the files of earlier cases are still there and two cases
        // share the name "Untitled".
        EXPECT_TRUE (std::any_of (listed.begin(), listed.end(), [&safe] (const UserPreset& u) { return u.name == safe; })) << given;
    }

    // A preset saved without a group goes into the group "User".
    EXPECT_EQ (userPresetFile ("", "x").getParentDirectory().getFileName(), "User");
}

TEST_F (PresetFolderFixture, HostileFilesAreRefusedAndChangeNothing)
{
    p.setCurrentProgram (findFactoryPreset ("Bass DI"));
    const auto before = capturePresetValues (p.parameters);
    // A valid preset, of which the "cut short" case takes the first half, so its only fault is the
    // missing end.
    const auto good = presetFileText ({ "Good", "G", factoryPresetValues (factoryPresets()[2], p.parameters) }).toStdString();

    // The number cases matter because C's own number reading accepts "nan" and "0x50" and stops
    // quietly at the unit in "80 Hz". The nested case holds 36000 pairs of 7 bytes each, 252000
    // bytes; the huge one has the largest allowed size in spaces alone, so its tags take it over.
    const std::vector<std::pair<std::string, std::string>> cases {
        { "not XML", "this is not xml at all" },
        { "cut short", good.substr (0, good.size() / 2) },
        { "empty", "" },
        { "not UTF-8", "<VelornPreset name=\"\xff\xfe\"/>" },
        { "another root", "<VelornState/>" },
        { "a value that is not a number", "<VelornPreset><PARAM id=\"highPass\" value=\"eighty\"/></VelornPreset>" },
        { "NaN", "<VelornPreset><PARAM id=\"highPass\" value=\"nan\"/></VelornPreset>" },
        { "a number in hex", "<VelornPreset><PARAM id=\"highPass\" value=\"0x50\"/></VelornPreset>" },
        { "an exponent of ten digits", "<VelornPreset><PARAM id=\"highPass\" value=\" 1e7777777773 \"/></VelornPreset>" },
        { "a number with its unit", "<VelornPreset><PARAM id=\"highPass\" value=\"80 Hz\"/></VelornPreset>" },
        { "a number with a decimal comma", "<VelornPreset><PARAM id=\"highPass\" value=\"80,5\"/></VelornPreset>" },
        { "out of range", "<VelornPreset><PARAM id=\"compRatio\" value=\"40\"/></VelornPreset>" },
        { "a processing instruction inside", "<VelornPreset>x<?pi ?>y</VelornPreset>" },
        { "nested as deep as the size allows", "<VelornPreset>" + juce::String::repeatedString ("<a>", 36000).toStdString()
                                                   + juce::String::repeatedString ("</a>", 36000).toStdString() + "</VelornPreset>" },
        { "a document type whose entity names itself", "<!DOCTYPE r [<!ENTITY a \"&xa;\">]><VelornPreset name=\"&a;\"/>" },
        { "huge", "<VelornPreset>" + std::string ((size_t) maximumPresetFileBytes, ' ') + "</VelornPreset>" },
    };

    for (const auto& [what, bytes] : cases)
    {
        SCOPED_TRACE (what);
        const auto file = writeFile ("hostile.xml", bytes.data(), bytes.size());
        const auto result = p.presets.loadPresetFile (file);
        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().startsWith ("Cannot load hostile.xml: ")) << result.getErrorMessage();
        // Checked after each case: a load must read and check the whole file before it sets a
        // parameter, or a fault late in the file would leave half a preset applied.
        EXPECT_TRUE (capturePresetValues (p.parameters).sameSettingsAs (before, p.parameters));
        EXPECT_EQ (p.presets.getPresetName(), "Bass DI");
    }

    EXPECT_TRUE (p.presets.loadPresetFile (folder.getFile().getChildFile ("missing.xml")).failed());

    // A named pipe, and a link to a device that never ends, as a shared
    // folder may hold them: reading the one waited for a writer for good, the
    // other filled the memory.
    ASSERT_EQ (::mkfifo (folder.getFile().getChildFile ("pipe.xml").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (folder.getFile().getChildFile ("zero.xml"), false));

    // Both must be refused by what they are, before a byte is read. Otherwise this loop would
    // never finish, so a break here shows as a hang and not as a failed check.
    for (const auto* name : { "pipe.xml", "zero.xml" })
    {
        const auto result = p.presets.loadPresetFile (folder.getFile().getChildFile (name));
        EXPECT_EQ (result.getErrorMessage(), "Cannot load " + juce::String (name) + ": it is a pipe or a device, not a file.");
        EXPECT_TRUE (capturePresetValues (p.parameters).sameSettingsAs (before, p.parameters));
    }
}

namespace
{
    /** The processor's state with one attribute of both A/B slots set to the
        value, as a damaged project may hold it; empty if the state has no slots. */
    juce::MemoryBlock stateWithBothSlots (VelornAudioProcessor& processor, const char* attribute, const juce::String& value)
    {
        juce::MemoryBlock saved;
        // The state is unpacked to XML, changed and packed again, so the result passes for a real
        // project in everything but the one attribute.
        processor.getStateInformation (saved);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        auto* presets = xml != nullptr ? xml->getChildByName (PresetSession::childTag) : nullptr;

        if (presets == nullptr || presets->getNumChildElements() != 2)
            return {};

        // Both slots get the value, so a test need not know which one is active and can look at
        // either after the restore.
        for (auto* slot : presets->getChildIterator())
            slot->setAttribute (attribute, value);

        juce::MemoryBlock chunk;
        juce::AudioProcessor::copyXmlToBinary (*xml, chunk);
        return chunk;
    }
}

TEST_F (PresetFolderFixture, ANameFromAFileOrAProjectShowsAsOneShortLine)
{
    // A downloaded preset or a damaged project may name a preset with line
    // breaks or a book's length of text; the window draws and shortens the
    // name on every paint of the preset bar, and keeps it in the project.
    const auto values = factoryPresetValues (factoryPresets()[2], p.parameters);
    const auto endless = juce::String::repeatedString ("x", 100000);
    const auto tab = juce::String::charToString ((juce::juce_wchar) '\t');
    const auto c1 = juce::String::charToString ((juce::juce_wchar) 0x85);   // a line break of Latin-1's controls

    // shown: from a file; fromProject: from a project's state, which has no
    // file name to fall back on.
    struct Case { const char* what; juce::String given, shown, fromProject; };
    const auto mic = juce::String (juce::CharPointer_UTF8 ("Lead \xe2\x80\x94 Vocal: \xf0\x9f\x8e\xa4"));
    // "Long " is 5 characters, so 5 fewer of the rest fit under the limit.
    const auto cut = "Long " + endless.substring (0, maximumPresetNameLength - 5);
    // In the first case each control character becomes one space and the ends are trimmed, so the
    // two of "\r\n" leave two spaces between Kick and Snare. With only controls nothing is left: a
    // file then lends its own name, "hostile-name", and a project gives an empty one.
    const std::vector<Case> cases {
        { "line breaks and tabs", "\n Kick\r\nSnare" + tab + "Room" + c1 + "2 \n", "Kick  Snare Room 2", "Kick  Snare Room 2" },
        { "a book's length", "Long " + endless, cut, cut },
        { "only controls", "\n\r" + tab, "hostile-name", "" },
        { "punctuation and an emoji, unchanged", mic, mic, mic },
    };

    // A failure shows the start of a long name and its length, not all of it.
    const auto expectName = [] (const juce::String& name, const juce::String& expected)
    {
        EXPECT_TRUE (name == expected) << "\"" << name.substring (0, 80) << "\" (" << name.length() << " characters), not \""
                                       << expected << "\"";
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto text = presetFileText ({ c.given, "Group " + endless, values }).toStdString();
        ASSERT_TRUE (p.presets.loadPresetFile (writeFile ("hostile-name.xml", text.data(), text.size())).wasOk());
        expectName (p.presets.getPresetName(), c.shown);

        // Read once more from memory, as the session reports only the name. The group follows the
        // same limit, less the 6 characters of "Group ".
        const auto read = readPresetText (juce::MemoryBlock (text.data(), text.size()), p.parameters);
        ASSERT_TRUE (read.preset.has_value());
        expectName (read.preset->group, "Group " + endless.substring (0, maximumPresetNameLength - 6));

        // The same name in a project's state, for either slot.
        const auto chunk = stateWithBothSlots (p, "preset", c.given);
        ASSERT_FALSE (chunk.isEmpty());
        VelornAudioProcessor restored;
        restored.setStateInformation (chunk.getData(), (int) chunk.getSize());
        expectName (restored.presets.getPresetName(), c.fromProject);
        // The restored active slot was checked above; choosing B checks the other, whose name is
        // restored separately.
        restored.presets.selectSlot (PresetSession::slotB);
        expectName (restored.presets.getPresetName(), c.fromProject);
    }
}

TEST_F (PresetFolderFixture, AProjectKeepsAPresetsPathOnlyAsLongAsAFileSystemsAllows)
{
    // The window asks of the path whether it lies in the user's preset
    // folder, at a cost that grows with the square of its folders: a
    // damaged project's path of a million characters took gigabytes.
    ASSERT_TRUE (saveUserPreset ("Drums", "Kick", capturePresetValues (p.parameters)).wasOk());
    const auto kick = userPresetFile ("Drums", "Kick");
    ASSERT_TRUE (p.presets.loadPresetFile (kick).wasOk());


    // 500000 folders of one letter each make the million characters.
    const auto deep = juce::String::repeatedString ("/a", 500000);
    // With its slash this is 4096 bytes, the longest path that is kept. One more letter and the
    // path is dropped.
    const auto longest = "/" + juce::String::repeatedString ("b", 4095);

    struct Case { const char* what; juce::String path; juce::File kept; };
    for (const auto& [what, path, kept] : { Case { "the preset's own", kick.getFullPathName(), kick },
                                            Case { "the longest a file system opens", longest, juce::File (longest) },
                                            Case { "a million characters", deep, juce::File() },
                                            Case { "one byte too long", longest + "b", juce::File() } })
    {
        SCOPED_TRACE (what);
        const auto chunk = stateWithBothSlots (p, "file", path);
        ASSERT_FALSE (chunk.isEmpty());
        VelornAudioProcessor restored;
        restored.setStateInformation (chunk.getData(), (int) chunk.getSize());
        // Compared as a plain truth with only the length printed, so a failure does not print a
        // million characters.
        EXPECT_TRUE (restored.presets.getPresetFile() == kept) << restored.presets.getPresetFile().getFullPathName().length();
        // A dropped path costs the project only the link to its file; the preset's name stays.
        EXPECT_EQ (restored.presets.getPresetName(), "Kick");
    }
}

namespace
{
    /** The C library's numbers as a German desktop writes them (a decimal
        comma), while it lives, as a host that takes the user's locale leaves
        them: the locale is built from Debian's locale sources (the locales
        package) into a folder of the test's own. */
    class DecimalCommaLocale
    {
    public:
        DecimalCommaLocale()
        {
            // A null locale only asks for the current one. The answer is copied into a string,
            // because later calls may overwrite the C library's own buffer.
            previous = ::setlocale (LC_NUMERIC, nullptr);
            juce::ChildProcess localedef;
            const auto built = folder.getFile().getChildFile ("de_DE.UTF-8");

            // Any failure leaves by the return with isSet() still false, and the locale stays as
            // it was. Whether the locale was built is judged by the result being there, after at
            // most a minute.
            if (! folder.getFile().createDirectory() || ! localedef.start (juce::StringArray { "localedef", "-i", "de_DE", "-f", "UTF-8", built.getFullPathName() }, 0)
                || ! localedef.waitForProcessToFinish (60000) || ! built.exists())
                return;

            ::setenv ("LOCPATH", folder.getFile().getFullPathName().toRawUTF8(), 1);
            // Accepting the name is not enough: the decimal point is read back as well, so that
            // the test cannot pass with a dot in force.
            set = ::setlocale (LC_NUMERIC, "de_DE.UTF-8") != nullptr && std::string (::localeconv()->decimal_point) == ",";
        }

        // The locale holds for the whole process, so it has to be put back before the next test.
        // If the constructor gave up early, this sets the one already in force.
        ~DecimalCommaLocale()
        {
            ::setlocale (LC_NUMERIC, previous.c_str());
            ::unsetenv ("LOCPATH");
        }

        // A copy would restore the locale when it went, while the first object was still in use.
        DecimalCommaLocale (const DecimalCommaLocale&) = delete;
        DecimalCommaLocale& operator= (const DecimalCommaLocale&) = delete;

        bool isSet() const noexcept { return set; }

    private:
        juce::TemporaryFile folder { "velorn-locale" };
        std::string previous;
        bool set = false;
    };
}

TEST_F (PresetFolderFixture, PresetsReadAndWriteTheSameWhereTheHostUsesADecimalComma)
{
    // All three values have a fraction, so each of them depends on the decimal sign in both
    // writing and reading.
    setParameter (p, "compRatio", 4.5f);
    setParameter (p, "mid1Q", 1.25f);
    setParameter (p, "gateThreshold", -37.5f);
    const auto wanted = capturePresetValues (p.parameters);
    ASSERT_TRUE (saveUserPreset ("Host", "Written before", wanted).wasOk());

    {
        // Lives to the end of this block, so one preset is written before the comma and one under
        // it, and both are read under it.
        const DecimalCommaLocale comma;
        ASSERT_TRUE (comma.isSet()) << "no German locale could be built: install Debian's locales package";

        // Written here, a file says 4.5, as everywhere.
        ASSERT_TRUE (saveUserPreset ("Host", "Written here", wanted).wasOk());
        const auto listed = listUserPresets();
        ASSERT_EQ (listed.size(), 2u);

        for (const auto& preset : listed)
        {
            // Holds for both files: the text must have a dot wherever it was written, or presets
            // could not be exchanged between hosts.
            EXPECT_TRUE (preset.file.loadFileAsString().contains ("value=\"4.5\"")) << preset.name;
            // Resets all the settings before each load, so that the first preset's values cannot
            // pass for the second's.
            p.setCurrentProgram (0);
            const auto loaded = p.presets.loadPresetFile (preset.file);
            ASSERT_TRUE (loaded.wasOk()) << preset.name << ": " << loaded.getErrorMessage();
            EXPECT_TRUE (capturePresetValues (p.parameters).sameSettingsAs (wanted, p.parameters)) << preset.name;
        }
    }

    // And the one written under the comma reads back after it.
    p.setCurrentProgram (0);
    ASSERT_TRUE (p.presets.loadPresetFile (userPresetFile ("Host", "Written here")).wasOk());
    EXPECT_TRUE (capturePresetValues (p.parameters).sameSettingsAs (wanted, p.parameters));
}

TEST_F (PresetFolderFixture, APresetFromALaterVersionLoads)
{
    // Stands for a file with more than this version knows: a higher format number, an unknown
    // parameter, an unknown element and a bypass. None of these may stop the load, and the bypass
    // must have no effect.
    const std::string later = "<?xml version=\"1.0\"?>\n<VelornPreset formatVersion=\"7\" velornVersion=\"9.0.0\" name=\"Later\">"
                              "<PARAM id=\"highPass\" value=\"120\"/><PARAM id=\"keyFilter\" value=\"3\"/>"
                              "<PARAM id=\"bypass\" value=\"1\"/><Future/></VelornPreset>";
    // Moved away from its default of 22000, so that the check below shows the load resetting what
    // the file leaves out.
    setParameter (p, "lowPass", 5000.0f);
    const auto file = writeFile ("later.xml", later.data(), later.size());
    const auto loaded = p.presets.loadPresetFile (file);
    ASSERT_TRUE (loaded.wasOk()) << loaded.getErrorMessage();
    EXPECT_EQ (getParameter (p, "highPass"), 120.0f);
    EXPECT_EQ (getParameter (p, "lowPass"), 22000.0f) << "a setting the file does not name takes its default";
    EXPECT_EQ (getParameter (p, "bypass"), 0.0f);
    // The file is "later.xml" but the name shown is the one written inside it. For a file outside
    // the user's preset folder the inner name counts; a preset in that folder goes by its file
    // name.
    EXPECT_EQ (p.presets.getPresetName(), "Later");
}

namespace
{
    juce::MemoryBlock stateOf (VelornAudioProcessor& p)
    {
        juce::MemoryBlock chunk;
        p.getStateInformation (chunk);
        return chunk;
    }
}

TEST (AbCompare, SwitchingAppliesTheOtherSlotAsOneHostChangePerSetting)
{
    VelornAudioProcessor p;
    p.setCurrentProgram (findFactoryPreset ("Kick"));
    const auto a = capturePresetValues (p.parameters);

    p.presets.selectSlot (PresetSession::slotB);
    EXPECT_TRUE (capturePresetValues (p.parameters).sameSettingsAs (a, p.parameters)) << "B starts as a copy of A";
    p.setCurrentProgram (findFactoryPreset ("Snare"));
    const auto b = capturePresetValues (p.parameters);

    // Created just before the switch back to A, so the choices of Kick and Snare above are not
    // counted.
    GestureCounter gestures (p);
    p.presets.selectSlot (PresetSession::slotA);
    EXPECT_TRUE (capturePresetValues (p.parameters).sameSettingsAs (a, p.parameters));
    EXPECT_EQ (p.presets.getPresetName(), "Kick");
    EXPECT_EQ (gestures.begins["highPass"], 1);
    // One change, not several: the switch must go straight to the other slot's value without
    // passing through a default on the way.
    EXPECT_EQ (gestures.changes["highPass"], 1);
    EXPECT_EQ (gestures.ends["highPass"], 1);

    // Going back shows that leaving B stored its settings and its preset's name.
    p.presets.selectSlot (PresetSession::slotB);
    EXPECT_TRUE (capturePresetValues (p.parameters).sameSettingsAs (b, p.parameters));
    EXPECT_EQ (p.presets.getPresetName(), "Snare");

    // B is active here, so B is copied over A and Kick's settings are gone from both.
    p.presets.copyActiveToOther();
    p.presets.selectSlot (PresetSession::slotA);
    EXPECT_TRUE (capturePresetValues (p.parameters).sameSettingsAs (b, p.parameters)) << "copy made both equal";
}

TEST (AbCompare, BothSlotsAndTheChoiceTravelWithTheProject)
{
    VelornAudioProcessor p;
    const auto untouched = stateOf (p);
    // The first 8 bytes are JUCE's header before the XML text, a marker and a length, and are
    // skipped so that only the text is searched.
    EXPECT_FALSE (juce::String::fromUTF8 ((const char*) untouched.getData() + 8, (int) untouched.getSize() - 8).contains ("VelornPresets"))
        << "a state that says nothing about presets is today's state";

    p.setCurrentProgram (findFactoryPreset ("Piano"));
    const auto a = capturePresetValues (p.parameters);
    p.presets.selectSlot (PresetSession::slotB);
    p.setCurrentProgram (findFactoryPreset ("Brass"));
    // Moves B away from Brass as saved, so the restored session must also know that its preset is
    // modified.
    setParameter (p, "outputGain", -3.0f);
    const auto b = capturePresetValues (p.parameters);
    const auto chunk = stateOf (p);

    VelornAudioProcessor restored;
    restored.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (restored.presets.getActiveSlot(), PresetSession::slotB);
    EXPECT_TRUE (capturePresetValues (restored.parameters).sameSettingsAs (b, restored.parameters));
    EXPECT_EQ (restored.presets.getPresetName(), "Brass");
    EXPECT_TRUE (restored.presets.isModified());
    // Compared byte for byte, so saving a project that was only opened does not change it.
    EXPECT_EQ (stateOf (restored), chunk) << "a second save is the same";
    restored.presets.selectSlot (PresetSession::slotA);
    EXPECT_TRUE (capturePresetValues (restored.parameters).sameSettingsAs (a, restored.parameters));
    EXPECT_EQ (restored.presets.getPresetName(), "Piano");
    EXPECT_FALSE (restored.presets.isModified());

    // A state without presets (today's) restores as A, with B equal to A.
    restored.setStateInformation (untouched.getData(), (int) untouched.getSize());
    // Restored over a session that had B active and presets named, so what the new state does not
    // mention must be cleared, not left from before.
    EXPECT_EQ (restored.presets.getActiveSlot(), PresetSession::slotA);
    EXPECT_EQ (restored.presets.getPresetName(), "");
    // The untouched state came from a new processor, so B, being equal to A, holds the defaults.
    restored.presets.selectSlot (PresetSession::slotB);
    EXPECT_TRUE (capturePresetValues (restored.parameters).sameSettingsAs (defaultPresetValues (restored.parameters), restored.parameters));

    // The restore rules that state readers before presets followed (the
    // parameter tree's own) read the same settings from it and keep the rest.
    VelornAudioProcessor older;
    const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    // Replaces the parameter tree directly, with none of the session's own handling. The plain
    // parameters in a saved state must therefore be those of the active slot, here B.
    older.parameters.replaceState (juce::ValueTree::fromXml (*xml));
    EXPECT_TRUE (capturePresetValues (older.parameters).sameSettingsAs (b, older.parameters));
    // The element with the two slots stays in the tree as unknown content, so it is still there
    // when such a reader saves the project again.
    EXPECT_TRUE (older.parameters.state.getChildWithName (PresetSession::childTag).isValid());
}
