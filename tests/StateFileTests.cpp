// The Standalone's "Save current state..." and "Load a saved state...": the
// strip's state in a file of the user's choosing, never cut short on saving
// and never taken without a word on loading.

#include "FileSizeLimit.h"
#include "ProcessorFixture.h"
#include "core/StateChunk.h"
#include "presets/PresetFile.h"
#include "standalone/StateFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

using namespace velorn;
using namespace velorn::test;

namespace
{
    // Gives each test a folder of its own. The TemporaryFile member picks only a unique path and
    // creates nothing there, so SetUp turns that path into a directory. Should that fail, the
    // fatal assertion keeps the test body from running.
    class StateFile : public ::testing::Test
    {
    protected:
        void SetUp() override { ASSERT_TRUE (folder.getFile().createDirectory().wasOk()); }
        // Must delete recursively: the TemporaryFile destructor, which runs after this, removes a
        // plain file or an empty directory but not a folder that still holds files.
        void TearDown() override { folder.getFile().deleteRecursively(); }

        juce::File file (const char* name) const { return folder.getFile().getChildFile (name); }
        // Counts plain files directly in the folder. A save that left a temporary file beside its
        // target would raise the count from 1 to 2.
        int filesInFolder() const { return folder.getFile().getNumberOfChildFiles (juce::File::findFiles); }

        juce::TemporaryFile folder { "velorn-states" };
    };

    // Uses EXPECT because the fatal ASSERT macros work only in functions returning void. A failed
    // read is therefore reported with its path, and the test carries on with whatever bytes were
    // read.
    juce::MemoryBlock contents (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        EXPECT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();
        return bytes;
    }
}

TEST_F (StateFile, SavesTheStateAHostWouldAndLoadsItBack)
{
    VelornAudioProcessor saved;
    setParameter (saved, "lowMidGain", 7.5f);
    setParameter (saved, "gateThreshold", -33.0f);
    const auto target = file ("Snare.state");
    // Fatal, since the byte comparison and the load below mean nothing without a file.
    ASSERT_TRUE (stateFiles::save (saved, target).wasOk());

    juce::MemoryBlock hosts;
    saved.getStateInformation (hosts);
    EXPECT_EQ (contents (target), hosts) << "the chunk a host saves, as JUCE's own menu wrote it";
    EXPECT_EQ (filesInFolder(), 1) << "no temporary file left";

    // A second processor, so the two values can only have come out of the file and not from
    // settings left in memory.
    VelornAudioProcessor loaded;
    const auto result = stateFiles::load (loaded, target);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_FLOAT_EQ (getParameter (loaded, "lowMidGain"), 7.5f);
    EXPECT_FLOAT_EQ (getParameter (loaded, "gateThreshold"), -33.0f);
}

TEST_F (StateFile, AStateThatDoesNotAllReachTheDiskIsNotSavedAndTheFileKeepsWhatItHeld)
{
    // JUCE's own menu wrote the state through File::replaceWithData, which
    // does not notice a write a full disk cuts short: it called the file
    // saved, and it no longer loaded.
    VelornAudioProcessor processor;
    const auto target = file ("Vocal.state");
    ASSERT_TRUE (stateFiles::save (processor, target).wasOk());
    // These bytes serve twice: as what the file must still hold after the failed save, and as the
    // measure for the size limit.
    const auto before = contents (target);

    // Makes the next state differ from the one on disk, so a save that did overwrite the file
    // would show in the comparison.
    setParameter (processor, "lowMidGain", -4.0f);
    auto cutShort = juce::Result::ok();
    {
        // One byte less than the first state needs: if that took 5000 bytes, the limit would be
        // 4999. The limit lives only for this block, so the checks and the second save below run
        // without it.
        const FileSizeLimit limit ((rlim_t) before.getSize() - 1);
        cutShort = stateFiles::save (processor, target);
    }

    EXPECT_TRUE (cutShort.failed());
    // EFBIG is the system's error for a write that would take a file past its size limit, so the
    // message has to carry the real cause and not just say that saving failed.
    EXPECT_EQ (cutShort.getErrorMessage(), "cannot write " + target.getFullPathName() + " (" + juce::String (std::strerror (EFBIG)) + ")");
    EXPECT_EQ (contents (target), before);
    EXPECT_EQ (filesInFolder(), 1) << "no temporary file left";

    ASSERT_TRUE (stateFiles::save (processor, target).wasOk()) << "with room again it saves";
    VelornAudioProcessor loaded;
    ASSERT_TRUE (stateFiles::load (loaded, target).wasOk());
    EXPECT_FLOAT_EQ (getParameter (loaded, "lowMidGain"), -4.0f);
}

TEST_F (StateFile, AFileThatIsNotAWholeStateIsRefusedWithItsReasonAndChangesNothing)
{
    // The source holds 9 and each processor below holds -2, so even a partly applied half of this
    // state would be noticed.
    VelornAudioProcessor source;
    setParameter (source, "lowMidGain", 9.0f);
    juce::MemoryBlock state;
    source.getStateInformation (state);

    ASSERT_TRUE (file ("cut-short.state").replaceWithData (state.getData(), state.getSize() / 2));
    ASSERT_TRUE (file ("empty.state").create().wasOk());
    ASSERT_TRUE (file ("take.wav").replaceWithText ("RIFF0000WAVEfmt "));
    ASSERT_TRUE (file ("other.state").replaceWithText ("<?xml version=\"1.0\"?>\n<OtherPlugin gain=\"1\"/>"));
    ASSERT_TRUE (file ("huge.state").create().wasOk());
    // Growing an empty file with truncate gives it the size without writing the data. One byte
    // over the maximum is the smallest size that has to be refused.
    ASSERT_EQ (::truncate (file ("huge.state").getFullPathName().toRawUTF8(), (off_t) maximumStateFileBytes + 1), 0);
    ASSERT_EQ (::mkfifo (file ("pipe.state").getFullPathName().toRawUTF8(), 0600), 0);

    const struct
    {
        const char* name;
        const char* reason;
    } cases[] = {
        { "cut-short.state", "it is not a saved Velorn state" },
        { "empty.state", "it is not a saved Velorn state" },
        { "take.wav", "it is not a saved Velorn state" },
        { "other.state", "it is not a saved Velorn state" },
        { "huge.state", "it is too large to be a saved state" },
        { "pipe.state", "it is a pipe or a device, not a file" },   // read, it would wait for a writer for good
        { "missing.state", "there is no such file" },
    };

    for (const auto& c : cases)
    {
        // A new processor for each case, so no file is judged on what an earlier one left behind.
        VelornAudioProcessor processor;
        setParameter (processor, "lowMidGain", -2.0f);
        const auto result = stateFiles::load (processor, file (c.name));
        // A successful Result has an empty message, so comparing the whole text also catches a
        // load that wrongly succeeds.
        EXPECT_EQ (result.getErrorMessage(), "cannot load " + file (c.name).getFullPathName() + ": " + c.reason) << c.name;
        EXPECT_FLOAT_EQ (getParameter (processor, "lowMidGain"), -2.0f) << c.name;
    }
}

TEST_F (StateFile, APresetFileLoadsAsThePresetBarLoadsItAndABrokenOneSaysWhy)
{
    VelornAudioProcessor source;
    setParameter (source, "lowMidGain", 6.5f);
    setParameter (source, "compRatio", 8.0f);
    const PresetFileContents preset { "Shared Kick", "From Sam", capturePresetValues (source.parameters) };
    ASSERT_TRUE (writePresetFile (file ("Shared Kick.xml"), preset).wasOk());

    VelornAudioProcessor processor;
    setParameter (processor, "lowMidGain", -2.0f);
    const auto result = stateFiles::load (processor, file ("Shared Kick.xml"));
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_FLOAT_EQ (getParameter (processor, "lowMidGain"), 6.5f);
    EXPECT_FLOAT_EQ (getParameter (processor, "compRatio"), 8.0f);
    EXPECT_EQ (processor.presets.getPresetName(), "Shared Kick");
    EXPECT_FALSE (processor.presets.isModified());

    // A preset with a value outside its range is refused whole, and says it is a preset.
    auto text = presetFileText (preset);
    // Finds where the value's first digit stands: the position of the attribute text plus its
    // length. The next line keeps everything before that point, puts in 400 and resumes at the
    // closing quote, so only this one value changes.
    const auto at = text.indexOf ("\"compRatio\" value=\"") + (int) std::strlen ("\"compRatio\" value=\"");
    text = text.substring (0, at) + "400" + text.substring (text.indexOf (at, "\""));
    ASSERT_TRUE (file ("Broken.xml").replaceWithText (text));

    VelornAudioProcessor other;
    setParameter (other, "lowMidGain", -2.0f);
    EXPECT_EQ (stateFiles::load (other, file ("Broken.xml")).getErrorMessage(),
               "cannot load " + file ("Broken.xml").getFullPathName()
                   + ": it is a Velorn preset, but the value of \"compRatio\" lies outside its range (1 to 20)");
    // The file still holds a valid 6.5 for lowMidGain, so -2 here shows that good values are not
    // applied ahead of the bad one.
    EXPECT_FLOAT_EQ (getParameter (other, "lowMidGain"), -2.0f);
    EXPECT_EQ (other.presets.getPresetName(), "");
}
