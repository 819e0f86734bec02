// Runs the built velorn-render as a user would and checks its files, its
// summary and its errors.

#include "ChildProcesses.h"
#include "EmptyHomeFolder.h"
#include "ProcessorFixture.h"

#include "core/StateChunk.h"
#include "editor/DesignSpace.h"
#include "editor/MeterScale.h"
#include "editor/Palette.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    struct Result
    {
        int exitCode;
        juce::String output;
    };

    /** Runs the tool; environment, when given, are env(1) arguments that change
        its environment (or a command that runs the tool's command line after them). */
    Result runRender (const juce::StringArray& args, const juce::StringArray& environment = {})
    {
        juce::StringArray command;

        if (! environment.isEmpty())
        {
            command.add ("/usr/bin/env");
            command.addArray (environment);
        }

        command.add (VELORN_RENDER_BINARY);
        command.addArray (args);
        juce::ChildProcess child;

        if (! child.start (velorn::test::reportingSignals (command), juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return { -1, "could not start" };

        const auto output = child.readAllProcessOutput();

        if (! child.waitForProcessToFinish (60000))
            return { -1, output + "\n(still running after a minute)" };

        return { (int) child.getExitCode(), output };
    }

    struct RenderFolder
    {
        RenderFolder() { folder.createDirectory(); }
        ~RenderFolder() { folder.deleteRecursively(); }

        juce::String path (const char* name) const { return folder.getChildFile (name).getFullPathName(); }

        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("velorn-render-test", "");
    };

    void writeWav (const juce::String& path, const juce::AudioBuffer<float>& audio, int bits = 24)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (juce::File (path).createOutputStream().release(), 48000.0,
                                 (unsigned int) audio.getNumChannels(), bits, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    juce::AudioBuffer<float> readWav (const juce::String& path)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (juce::File (path).createInputStream().release(), true));

        if (reader == nullptr)
            return {};

        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        return audio;
    }

    /** An integer PCM WAV file's bytes, its header saying what it is told
        (channels as the header's 16 bits hold them) over the data given. */
    juce::MemoryBlock wavBytes (int channels, int bits, const juce::MemoryBlock& data)
    {
        juce::MemoryOutputStream out;
        const auto blockAlign = channels * bits / 8;
        out.write ("RIFF", 4);
        out.writeInt (36 + (int) data.getSize());
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort (1);   // integer samples
        out.writeShort ((short) channels);
        out.writeInt (48000);
        out.writeInt ((int) (48000u * (juce::uint32) blockAlign));   // 32 bits, as the header holds it
        out.writeShort ((short) blockAlign);
        out.writeShort ((short) bits);
        out.write ("data", 4);
        out.writeInt ((int) data.getSize());
        out << data;
        return out.getMemoryBlock();
    }

    /** The built VST3 and LV2, given the same input and settings, render
        the reference's bits. */
    void expectHostedRendersAs (const RenderFolder& dir, const juce::String& input, const juce::StringArray& settings,
                                const juce::AudioBuffer<float>& reference, const juce::String& context)
    {
        for (const auto* plugin : { VELORN_VST3_BUNDLE, VELORN_LV2_BUNDLE })
        {
            const auto hosted = dir.path ("hosted.wav");
            auto hostedArgs = juce::StringArray { input, hosted, "--plugin", plugin };
            hostedArgs.addArray (settings);
            const auto result = runRender (hostedArgs);
            ASSERT_EQ (result.exitCode, 0) << result.output;
            EXPECT_TRUE (velorn::test::buffersIdentical (readWav (hosted), reference)) << plugin << ", " << context;
        }
    }

    [[maybe_unused]] const bool homeIsEmpty = velorn::test::useEmptyHomeFolder();

    const juce::StringArray everyModule {
        "--set", "gateOn=1", "--set", "gateThreshold=-30", "--set", "filtersOn=1", "--set", "highPassOn=1",
        "--set", "lowPassOn=1", "--set", "lowPass=9000", "--set", "eqOn=1", "--set", "lowMidOn=1",
        "--set", "lowMidGain=6", "--set", "highOn=1", "--set", "highGain=-4", "--set", "compressorOn=1",
        "--set", "compThreshold=-24", "--set", "moduleOrder=19", "--set", "phase=1", "--set", "inputGain=3.5"
    };
}

TEST (RenderTool, BuiltInVst3AndLv2RenderBitIdentically)
{
    RenderFolder dir;

    for (const int channels : { 1, 2 })
    {
        const auto input = dir.path (channels == 1 ? "mono.wav" : "stereo.wav");
        auto audio = velorn::test::noiseBuffer (channels, 30000, 0.6f, 3);
        audio.applyGainRamp (10000, 10000, 1.0f, 0.01f);   // a quiet passage for the gate
        writeWav (input, audio);

        const auto builtIn = dir.path ("builtin.wav");
        auto args = juce::StringArray { input, builtIn };
        args.addArray (everyModule);
        const auto widest = runRender (args);
        ASSERT_EQ (widest.exitCode, 0);
        EXPECT_TRUE (widest.output.contains (juce::String ("(on ") + velorn::vectorPathName (velorn::widestVectorPath()) + ")")) << widest.output;
        const auto reference = readWav (builtIn);
        ASSERT_EQ (reference.getNumChannels(), channels);

        expectHostedRendersAs (dir, input, everyModule, reference, juce::String (channels) + " channel(s)");

        // Made to take the narrowest vector path, the EQ gives the same bits.
        const auto narrowest = dir.path ("sse2.wav");
        auto narrowArgs = juce::StringArray { input, narrowest };
        narrowArgs.addArray (everyModule);
        const auto narrow = runRender (narrowArgs, { "VELORN_VECTOR_PATH=sse2" });
        ASSERT_EQ (narrow.exitCode, 0);
        EXPECT_TRUE (narrow.output.contains ("(on sse2)")) << narrow.output;
        EXPECT_TRUE (velorn::test::buffersIdentical (readWav (narrowest), reference));
    }
}

TEST (RenderTool, SetAndStateGiveTheSameRender)
{
    RenderFolder dir;
    writeWav (dir.path ("in.wav"), velorn::test::noiseBuffer (2, 20000, 0.5f, 9));

    auto args = juce::StringArray { dir.path ("in.wav"), dir.path ("a.wav"), "--save-state", dir.path ("state.bin") };
    args.addArray (everyModule);
    ASSERT_EQ (runRender (args).exitCode, 0);
    ASSERT_EQ (runRender ({ dir.path ("in.wav"), dir.path ("b.wav"), "--state", dir.path ("state.bin") }).exitCode, 0);
    EXPECT_TRUE (velorn::test::buffersIdentical (readWav (dir.path ("a.wav")), readWav (dir.path ("b.wav"))));

    VelornAudioProcessor restored;
    juce::MemoryBlock chunk;
    ASSERT_TRUE (juce::File (dir.path ("state.bin")).loadFileAsData (chunk));
    restored.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_FLOAT_EQ (velorn::test::getParameter (restored, "moduleOrder"), 19.0f);
    EXPECT_FLOAT_EQ (velorn::test::getParameter (restored, "lowPass"), 9000.0f);
    EXPECT_FLOAT_EQ (velorn::test::getParameter (restored, "inputGain"), 3.5f);

    // A state may be edited in place: loaded, changed and saved over itself.
    ASSERT_EQ (runRender ({ dir.path ("in.wav"), dir.path ("c.wav"), "--state", dir.path ("state.bin"), "--set", "inputGain=-2",
                            "--save-state", dir.path ("state.bin") }).exitCode, 0);
    juce::MemoryBlock edited;
    ASSERT_TRUE (juce::File (dir.path ("state.bin")).loadFileAsData (edited));
    restored.setStateInformation (edited.getData(), (int) edited.getSize());
    EXPECT_FLOAT_EQ (velorn::test::getParameter (restored, "inputGain"), -2.0f);
    EXPECT_FLOAT_EQ (velorn::test::getParameter (restored, "lowPass"), 9000.0f);
}

TEST (RenderTool, ASettingBeyondItsRangeSetsItsNearerEndAndSaysSo)
{
    RenderFolder dir;
    writeWav (dir.path ("in.wav"), velorn::test::noiseBuffer (2, 2000, 0.5f, 13));

    const struct
    {
        const char* setting;
        const char* id;
        float used;
        const char* notice;
    } cases[] = {
        { "outputGain=1e40", "outputGain", 24.0f, "outputGain=1e40 is beyond its range, -24 to 24; 24 is used" },
        { "moduleOrder=-5", "moduleOrder", 0.0f, "moduleOrder=-5 is beyond its range, 0 to 23; 0 is used" },
        { "inputGain=-24", "inputGain", -24.0f, nullptr },   // its end, which is in range
    };

    for (const auto& c : cases)
    {
        const auto result = runRender ({ dir.path ("in.wav"), dir.path ("out.wav"), "--set", c.setting, "--save-state", dir.path ("state.bin") });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_EQ (result.output.contains ("beyond its range"), c.notice != nullptr) << result.output;

        if (c.notice != nullptr)
        {
            EXPECT_TRUE (result.output.contains (c.notice)) << result.output;
        }

        VelornAudioProcessor restored;
        juce::MemoryBlock chunk;
        ASSERT_TRUE (juce::File (dir.path ("state.bin")).loadFileAsData (chunk));
        restored.setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_FLOAT_EQ (velorn::test::getParameter (restored, c.id), c.used) << c.setting;
    }

    // A hosted Velorn says the same, from its own ranges.
    const auto hosted = runRender ({ dir.path ("in.wav"), dir.path ("out.wav"), "--plugin", VELORN_VST3_BUNDLE, "--set", "outputGain=40" });
    ASSERT_EQ (hosted.exitCode, 0) << hosted.output;
    EXPECT_TRUE (hosted.output.contains ("outputGain=40 is beyond its range, -24 to 24; 24 is used")) << hosted.output;
}

TEST (RenderTool, SummaryAndMetersAgreeWithThePublishedValues)
{
    RenderFolder dir;
    juce::AudioBuffer<float> audio (2, 4096);
    audio.clear();

    for (int i = 0; i < 2048; ++i)
        audio.setSample (0, i, i % 2 == 0 ? 0.5f : -0.5f);   // -6.02 dBFS on the left, silence on the right

    writeWav (dir.path ("in.wav"), audio, 32);
    const auto result = runRender ({ dir.path ("in.wav"), dir.path ("out.wav"), "--meters", dir.path ("m.csv"),
                                     "--set", "outputGain=-6", "--set", "compressorOn=1", "--set", "compThreshold=-20",
                                     "--block", "1024" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("samples: 4096"));
    EXPECT_TRUE (result.output.contains ("channel 1: input peak -6.02 dBFS"));
    EXPECT_TRUE (result.output.contains ("gate open: 100.0 % of blocks"));

    // The same blocks through the processor directly.
    velorn::test::PreparedProcessor pp (48000.0, 1024);
    velorn::test::setParameter (pp.processor, "outputGain", -6.0f);
    velorn::test::setParameter (pp.processor, "compressorOn", 1.0f);
    velorn::test::setParameter (pp.processor, "compThreshold", -20.0f);

    juce::StringArray rows;
    rows.addLines (juce::File (dir.path ("m.csv")).loadFileAsString());
    rows.removeEmptyStrings();
    ASSERT_EQ (rows.size(), 5);
    float deepest = 0.0f;

    for (int block = 0; block < 4; ++block)
    {
        juce::AudioBuffer<float> b (2, 1024);
        b.copyFrom (0, 0, audio, 0, block * 1024, 1024);
        b.copyFrom (1, 0, audio, 1, block * 1024, 1024);
        pp.process (b);

        const auto cells = juce::StringArray::fromTokens (rows[block + 1], ",", "");
        auto& p = pp.processor;
        EXPECT_NEAR (cells[2].getFloatValue(), p.inputLevelDb[0].load(), 1.0e-3f);
        EXPECT_NEAR (cells[4].getFloatValue(), p.outputLevelDb[0].load(), 1.0e-3f);
        EXPECT_NEAR (cells[6].getFloatValue(), p.compReductionDb.load(), 1.0e-3f);
        EXPECT_EQ (cells[8].getIntValue(), p.gateOpen.load() ? 1 : 0);
        deepest = juce::jmax (deepest, -p.compReductionDb.load());
    }

    EXPECT_TRUE (result.output.contains ("maximum compressor reduction: " + juce::String (deepest, 2) + " dB")) << result.output;
}

TEST (RenderTool, BadInputGetsAClearErrorAndLeavesNoFile)
{
    RenderFolder dir;
    writeWav (dir.path ("in.wav"), velorn::test::noiseBuffer (2, 1000, 0.5f, 1));
    juce::File (dir.path ("junk.wav")).replaceWithText ("this is not audio");
    juce::File (dir.path ("junk.state")).replaceWithText ("nor is this a state");
    {
        // A state nested 100 000 deep: JUCE's parser would overflow the stack on it.
        const auto text = "<VelornState>" + juce::String::repeatedString ("<a>", 100000) + "</VelornState>";
        juce::FileOutputStream out (juce::File (dir.path ("deep.state")));
        out.writeInt (0x21324356);   // "VC2!" and the text's length, as JUCE wraps a state
        out.writeInt ((int) text.getNumBytesAsUTF8());
        out.writeText (text, false, false, nullptr);
    }
    ASSERT_TRUE (dir.folder.createSymbolicLink (dir.folder.getChildFile ("link"), true));   // the folder again, by another road
    ASSERT_TRUE (dir.folder.getChildFile ("empty").createDirectory());
    // A master kept from being overwritten: refused even when run as root.
    writeWav (dir.path ("locked.wav"), velorn::test::noiseBuffer (2, 100, 0.5f, 2));
    ASSERT_EQ (::chmod (dir.path ("locked.wav").toRawUTF8(), 0444), 0);
    ASSERT_EQ (::mkfifo (dir.path ("key.pipe").toRawUTF8(), 0600), 0);
    // A take picked as a state by mistake: refused unread, not read whole.
    ASSERT_TRUE (juce::File (dir.path ("huge.state")).create().wasOk());
    ASSERT_EQ (::truncate (dir.path ("huge.state").toRawUTF8(), (off_t) velorn::maximumStateFileBytes + 1), 0);
    // A header announcing 40 000 channels, which JUCE reads as a negative
    // count (the tool crashed on it); and a sample size no WAV file has.
    const juce::MemoryBlock someSamples (8000, true);
    // And a sampler chunk claiming a gigabyte and 2^31 - 1 loops, in a file of
    // 108 bytes: JUCE's reader allocated the gigabyte and walked it for minutes.
    juce::MemoryOutputStream sampler;
    sampler << wavBytes (2, 16, {});
    sampler.write ("smpl", 4);
    sampler.writeInt (1 << 30);
    sampler.writeRepeatedByte (0, 28);
    sampler.writeInt (std::numeric_limits<int>::max());   // the number of loops
    sampler.writeRepeatedByte (0, 24);

    // An AIFF whose frame count has its top bit set: JUCE reads it as a
    // negative number of samples (the tool died of a failed allocation).
    juce::MemoryOutputStream aiff;
    aiff.write ("FORM", 4);
    aiff.writeIntBigEndian (46);
    aiff.write ("AIFFCOMM", 8);
    aiff.writeIntBigEndian (18);
    aiff.writeShortBigEndian (2);
    aiff.writeIntBigEndian ((int) 0xd600000au);   // frames
    aiff.writeShortBigEndian (16);
    aiff.write ("\x40\x0e\xbb\x80\0\0\0\0\0\0", 10);   // 48 kHz as an 80-bit float
    aiff.write ("SSND", 4);
    aiff.writeIntBigEndian (8);
    aiff.writeRepeatedByte (0, 8);

    for (const auto& [name, bytes] : { std::pair { "channels.wav", wavBytes (40000, 16, someSamples) }, std::pair { "bits.wav", wavBytes (2, 7, someSamples) },
                                       std::pair { "sampler.wav", sampler.getMemoryBlock() }, std::pair { "negative.aiff", aiff.getMemoryBlock() } })
    {
        ASSERT_TRUE (juce::File (dir.path (name)).replaceWithData (bytes.getData(), bytes.getSize()));
    }

    struct Case { juce::StringArray args; int exitCode; const char* message; const char* output; };
    const Case cases[] = {
        { { dir.path ("missing.wav"), dir.path ("o1.wav") }, 1, "input file not found", "o1.wav" },
        { { dir.path ("junk.wav"), dir.path ("o2.wav") }, 1, "not a WAV or AIFF file", "o2.wav" },
        { { dir.path ("channels.wav"), dir.path ("o19.wav") }, 1, "unsupported channel count (40000; at most 64)", "o19.wav" },
        { { dir.path ("in.wav"), dir.path ("o20.wav"), "--key", dir.path ("bits.wav") }, 1, "unsupported sample size (7 bits)", "o20.wav" },
        { { dir.path ("sampler.wav"), dir.path ("o21.wav") }, 1, "damaged input file: its 'smpl' chunk runs past the end of the file", "o21.wav" },
        { { dir.path ("negative.aiff"), dir.path ("o22.wav") }, 1, "unsupported length or sample rate", "o22.wav" },
        { { dir.path ("in.wav"), dir.path ("o3.wav"), "--set", "loudness=3" }, 1, "unknown parameter 'loudness'", "o3.wav" },
        { { dir.path ("in.wav"), dir.path ("o4.wav"), "--set", "gateOn=yes" }, 1, "is not a number", "o4.wav" },
        { { dir.path ("in.wav"), dir.path ("o5.wav"), "--state", dir.path ("junk.state") }, 1, "not a Velorn state chunk", "o5.wav" },
        { { dir.path ("in.wav"), dir.path ("o6.wav"), "--state", dir.path ("none.state") }, 1, "none.state: there is no such file", "o6.wav" },
        { { dir.path ("in.wav"), dir.path ("o18.wav"), "--state", dir.path ("deep.state") }, 1, "not a Velorn state chunk", "o18.wav" },
        { { dir.path ("in.wav"), dir.path ("o30.wav"), "--state", dir.path ("huge.state") }, 1, "huge.state: it is too large to be a saved state", "o30.wav" },
        { { dir.path ("in.wav"), dir.path ("in.wav") }, 1, "output file is the input file", "o7.wav" },
        { { dir.path ("in.wav"), dir.path ("nowhere/o8.wav") }, 1, "output folder does not exist", "o8.wav" },
        // A folder is no file: replacing an empty one deleted it; a pipe
        // cannot be read in any order, and opening one waited for good.
        { { dir.path ("in.wav"), dir.path ("empty") }, 1, "output file is a folder: ", "o24.wav" },
        { { dir.path ("in.wav"), dir.path ("o25.wav"), "--meters", dir.path ("empty") }, 1, "meters file is a folder: ", "o25.wav" },
        { { dir.path ("in.wav"), dir.path ("locked.wav") }, 1, "output file is read-only: ", "o31.wav" },
        { { dir.path ("in.wav"), dir.path ("o32.wav"), "--save-preset", dir.path ("locked.wav") }, 1, "preset file is read-only: ", "o32.wav" },
        { { dir.path ("empty"), dir.path ("o26.wav") }, 1, "input file is a folder: ", "o26.wav" },
        { { dir.path ("in.wav"), dir.path ("o27.wav"), "--key", dir.path ("key.pipe") }, 1, "key file is a pipe or a device", "o27.wav" },
        { { dir.path ("in.wav"), dir.path ("o28.wav"), "--state", dir.path ("key.pipe") }, 1, "key.pipe: it is a pipe or a device, not a file", "o28.wav" },
        { { dir.path ("in.wav"), dir.path ("o29.wav"), "--preset", dir.path ("key.pipe") }, 1, "it is a pipe or a device, not a file", "o29.wav" },
        { { dir.path ("in.wav") }, 2, "expected an input and an output file", "o9.wav" },
        { { dir.path ("in.wav"), dir.path ("o10.wav"), "--block", "0" }, 2, "--block must be", "o10.wav" },
        { { dir.path ("in.wav"), dir.path ("o23.wav"), "--block", "100000000000" }, 2, "--block must be from 1 to 65536", "o23.wav" },
        // No file the run writes may replace a file it reads or another it writes.
        { { dir.path ("in.wav"), dir.path ("o11.wav"), "--save-state", dir.path ("in.wav") }, 1, "the saved state would overwrite the input: ", "o11.wav" },
        { { dir.path ("in.wav"), dir.path ("o12.wav"), "--meters", dir.path ("link/in.wav") }, 1, "the meters would overwrite the input: ", "o12.wav" },
        { { dir.path ("in.wav"), dir.path ("o13.wav"), "--key", dir.path ("o13.wav") }, 1, "the output would overwrite the key: ", "o13.wav" },
        { { dir.path ("in.wav"), dir.path ("o14.wav"), "--state", dir.path ("junk.state"), "--save-preset", dir.path ("junk.state") },
          1, "the saved preset would overwrite the state it loads: ", "o14.wav" },
        { { dir.path ("in.wav"), dir.path ("o15.wav"), "--save-state", dir.path ("s15.state"), "--meters", dir.path ("link/s15.state") },
          1, "the saved state and the meters are the same file: ", "s15.state" },
        // A run that fails leaves none of its files, the saved state among them.
        { { dir.path ("in.wav"), dir.path ("o16.wav"), "--save-state", dir.path ("s16.state"), "--meters", dir.path ("nowhere/m.csv") },
          1, "meters folder does not exist", "s16.state" },
        { { dir.path ("in.wav"), dir.path ("o17.wav"), "--save-state", dir.path ("s17.state"), "--set", "gateOn=maybe" }, 1, "is not a number", "s17.state" },
    };

    const auto inputBefore = juce::File (dir.path ("in.wav")).loadFileAsString();
    const auto stateBefore = juce::File (dir.path ("junk.state")).loadFileAsString();
    const auto lockedBefore = juce::File (dir.path ("locked.wav")).loadFileAsString();

    for (const auto& c : cases)
    {
        const auto result = runRender (c.args);
        EXPECT_EQ (result.exitCode, c.exitCode) << c.message;
        EXPECT_TRUE (result.output.contains (c.message)) << result.output;
        EXPECT_FALSE (dir.folder.getChildFile (c.output).exists()) << c.output;
    }

    EXPECT_EQ (juce::File (dir.path ("in.wav")).loadFileAsString(), inputBefore);
    EXPECT_EQ (juce::File (dir.path ("junk.state")).loadFileAsString(), stateBefore);
    EXPECT_EQ (juce::File (dir.path ("locked.wav")).loadFileAsString(), lockedBefore);
    EXPECT_EQ (dir.folder.getNumberOfChildFiles (juce::File::findFiles), 11);   // no temporary files left behind
    EXPECT_TRUE (dir.folder.getChildFile ("empty").isDirectory());
}

namespace
{
    /** Whether this build runs under a sanitizer, whose allocator holds
        freed memory back for a while, so a run's peak memory says little of
        what it needs. */
    constexpr bool builtWithSanitizers() noexcept
    {
#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
        return true;
#elif defined (__has_feature)
  #if __has_feature (address_sanitizer) || __has_feature (thread_sanitizer)
        return true;
  #else
        return false;
  #endif
#else
        return false;
#endif
    }

    /** A 16-bit stereo WAV of silence, as a sparse file that takes no room on the disk. */
    void writeSilentWav (const juce::String& path, juce::uint32 frames)
    {
        const auto dataBytes = frames * 4u;
        auto header = wavBytes (2, 16, {});
        const auto riffSize = juce::ByteOrder::swapIfBigEndian (dataBytes + 36u);
        const auto dataSize = juce::ByteOrder::swapIfBigEndian (dataBytes);
        header.copyFrom (&riffSize, 4, 4);
        header.copyFrom (&dataSize, 40, 4);
        ASSERT_TRUE (juce::File (path).replaceWithData (header.getData(), header.getSize()));
        std::filesystem::resize_file (path.toStdString(), header.getSize() + dataBytes);
    }

    struct Footprint
    {
        int exitCode;
        long peakKilobytes;   ///< the most memory the run held in RAM
    };

    /** Runs the tool with its output thrown away, and measures its memory. */
    Footprint renderFootprint (const juce::StringArray& args)
    {
        std::vector<std::string> strings { VELORN_RENDER_BINARY };

        for (const auto& arg : args)
            strings.push_back (arg.toStdString());

        std::vector<char*> argv;

        for (auto& s : strings)
            argv.push_back (s.data());

        argv.push_back (nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t child = 0;
        const auto spawned = posix_spawn (&child, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy (&actions);

        if (spawned != 0)
            return { -1, 0 };

        int status = 0;
        rusage usage {};

        if (wait4 (child, &status, 0, &usage) != child)
            return { -1, 0 };

        return { WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status), usage.ru_maxrss };
    }
}

TEST (RenderTool, ALongFileIsRenderedInTheMemoryOfAShortOne)
{
    if (builtWithSanitizers())
        GTEST_SKIP() << "a sanitizer's allocator holds freed memory back";

    // The tool reads, renders and writes a block at a time. It used to hold
    // the input and its render whole: ten minutes of stereo took some 230 MB
    // more than a second did, and a long file ran the machine out of memory.
    RenderFolder dir;
    constexpr juce::uint32 shortFrames = 48000, longFrames = 48000 * 600;
    writeSilentWav (dir.path ("short.wav"), shortFrames);
    writeSilentWav (dir.path ("long.wav"), longFrames);

    const auto shortRun = renderFootprint ({ dir.path ("short.wav"), dir.path ("short-out.wav"), "--bits", "24" });
    const auto longRun = renderFootprint ({ dir.path ("long.wav"), dir.path ("long-out.wav"), "--bits", "24" });
    ASSERT_EQ (shortRun.exitCode, 0);
    ASSERT_EQ (longRun.exitCode, 0);

    constexpr long allowanceKilobytes = 32 * 1024;
    EXPECT_LT (longRun.peakKilobytes - shortRun.peakKilobytes, allowanceKilobytes)
        << "a second took " << shortRun.peakKilobytes << " kB, ten minutes " << longRun.peakKilobytes << " kB";

    // The whole render was written, its header finished.
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (juce::File (dir.path ("long-out.wav")).createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, (juce::int64) longFrames);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (juce::File (dir.path ("long-out.wav")).getSize() - juce::File (dir.path ("short-out.wav")).getSize(),
               (juce::int64) (longFrames - shortFrames) * 6);
}

namespace
{
    /** Reads a named pipe on a thread of its own from the start, as the
        program at its other end would, until the writer has closed it. */
    class PipeReader
    {
    public:
        explicit PipeReader (const juce::String& path)
            : descriptor (::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK)),
              reader ([this] { readUntilClosed(); })
        {
        }

        ~PipeReader() { finish(); }

        /** Everything the writer sent, once the tool has exited. */
        juce::MemoryBlock finish()
        {
            writerDone = true;

            if (reader.joinable())
                reader.join();

            if (descriptor >= 0)
                ::close (std::exchange (descriptor, -1));

            return bytes;
        }

    private:
        void readUntilClosed()
        {
            std::array<char, 65536> buffer {};

            while (descriptor >= 0)
            {
                const auto got = ::read (descriptor, buffer.data(), buffer.size());

                if (got > 0)
                    bytes.append (buffer.data(), (size_t) got);
                else if (got == 0 && writerDone)
                    return;   // no writer, and the tool has exited: all is read
                else
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        }

        int descriptor;
        std::atomic<bool> writerDone { false };
        juce::MemoryBlock bytes;
        std::thread reader;
    };

    juce::MemoryBlock contentsOf (const juce::String& path)
    {
        juce::MemoryBlock bytes;
        juce::File (path).loadFileAsData (bytes);
        return bytes;
    }
}

TEST (RenderTool, APipeOrTheStandardOutputIsWrittenIntoNotReplaced)
{
    // Each file the tool writes replaces its target whole. A named pipe, a
    // device or the standard output was replaced too: a regular file took
    // its place, and run as root, "/dev/null" or "/dev/stdout" as a target
    // broke the system's own. They are written into, and the report goes to
    // the standard error when the standard output carries a file.
    RenderFolder dir;
    const auto reference = runRender ({ "--demo", dir.path ("ref.wav"), "--bits", "24", "--meters", dir.path ("ref.csv") });
    ASSERT_EQ (reference.exitCode, 0) << reference.output;
    const auto referenceWav = contentsOf (dir.path ("ref.wav"));
    const auto referenceCsv = contentsOf (dir.path ("ref.csv"));

    // Into named pipes: the output itself, and the meters through a link.
    ASSERT_EQ (::mkfifo (dir.path ("audio.pipe").toRawUTF8(), 0600), 0);
    ASSERT_EQ (::mkfifo (dir.path ("meters.pipe").toRawUTF8(), 0600), 0);
    ASSERT_TRUE (juce::File (dir.path ("meters.pipe")).createSymbolicLink (juce::File (dir.path ("meters.link")), false));
    {
        PipeReader audio (dir.path ("audio.pipe")), meters (dir.path ("meters.pipe"));
        const auto piped = runRender ({ "--demo", dir.path ("audio.pipe"), "--bits", "24", "--meters", dir.path ("meters.link") });
        EXPECT_EQ (piped.exitCode, 0) << piped.output;
        EXPECT_EQ (audio.finish(), referenceWav);
        EXPECT_EQ (meters.finish(), referenceCsv);
    }

    for (const auto* pipe : { "audio.pipe", "meters.pipe" })
    {
        struct stat info {};
        EXPECT_TRUE (::stat (dir.path (pipe).toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode)) << pipe;
    }

    EXPECT_TRUE (juce::File (dir.path ("meters.link")).isSymbolicLink());

    // Into the null device, with no temporary file of the whole render: one
    // sent there for its meters filled the temporary folder with all of it
    // first. A file size limit far below the render's size stands for a
    // temporary folder with little room.
    const auto discarded = runRender ({ "--demo", "/dev/null", "--bits", "24", "--meters", dir.path ("null.csv") },
                                      velorn::test::fileSizeLimited ((juce::int64) referenceWav.getSize() / 4));
    EXPECT_EQ (discarded.exitCode, 0) << discarded.output;
    EXPECT_EQ (contentsOf (dir.path ("null.csv")), referenceCsv);
    {
        struct stat info {};
        EXPECT_TRUE (::stat ("/dev/null", &info) == 0 && S_ISCHR (info.st_mode));
    }

    // Into the standard output redirected to a file, through a link as
    // /dev/stdout is one: a redirection that appends keeps what was there.
    ASSERT_TRUE (juce::File ("/proc/self/fd/1").createSymbolicLink (juce::File (dir.path ("stdout")), false));
    const auto captured = dir.path ("captured");

    for (const auto* redirection : { ">", ">>" })
    {
        const auto appends = juce::String (redirection) == ">>";
        ASSERT_TRUE (juce::File (captured).replaceWithText (appends ? "an earlier line\n" : "cut\n", false, false, "\n"));
        const auto toStandardOutput = "exec \"$@\" " + juce::String (redirection) + " '" + captured + "'";

        const auto audio = runRender ({ "--demo", dir.path ("stdout"), "--bits", "24" }, { "/bin/sh", "-c", toStandardOutput, "sh" });
        EXPECT_EQ (audio.exitCode, 0) << audio.output;
        EXPECT_TRUE (audio.output.contains ("wrote " + dir.path ("stdout"))) << "the report, on the standard error";
        auto expectedAudio = appends ? juce::MemoryBlock ("an earlier line\n", 16) : juce::MemoryBlock();
        expectedAudio.append (referenceWav.getData(), referenceWav.getSize());
        EXPECT_EQ (contentsOf (captured), expectedAudio) << redirection;

        ASSERT_TRUE (juce::File (captured).replaceWithText (appends ? "an earlier line\n" : "cut\n", false, false, "\n"));
        const auto csv = runRender ({ "--demo", dir.path ("out.wav"), "--bits", "24", "--meters", dir.path ("stdout") },
                                    { "/bin/sh", "-c", toStandardOutput, "sh" });
        EXPECT_EQ (csv.exitCode, 0) << csv.output;
        auto expectedCsv = appends ? juce::MemoryBlock ("an earlier line\n", 16) : juce::MemoryBlock();
        expectedCsv.append (referenceCsv.getData(), referenceCsv.getSize());
        EXPECT_EQ (contentsOf (captured), expectedCsv) << redirection;
    }

    EXPECT_TRUE (juce::File (dir.path ("stdout")).isSymbolicLink());
}

TEST (RenderTool, ARunThatFailsLetsAReaderWaitingOnAPipeGo)
{
    // A reader waiting on a named pipe (cat, another tool) waited for good
    // when the run failed: the tool never opened the pipe, so the reader
    // never saw its end.
    RenderFolder dir;
    const auto pipe = dir.path ("audio.pipe");
    ASSERT_EQ (::mkfifo (pipe.toRawUTF8(), 0600), 0);

    std::atomic<bool> ended { false };
    std::atomic<long> bytesRead { -1 };
    std::thread reader ([&]
    {
        const auto descriptor = ::open (pipe.toRawUTF8(), O_RDONLY);   // waits for a writer, as cat does
        std::array<char, 4096> buffer {};
        long total = 0;

        for (auto got = ::read (descriptor, buffer.data(), buffer.size()); got > 0; got = ::read (descriptor, buffer.data(), buffer.size()))
            total += (long) got;

        ::close (descriptor);
        bytesRead = total;
        ended = true;
    });

    const auto failed = runRender ({ "--demo", pipe, "--set", "loudness=3" });
    EXPECT_EQ (failed.exitCode, 1) << failed.output;

    for (int waitedMs = 0; ! ended && waitedMs < 5000; waitedMs += 10)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));

    EXPECT_TRUE (ended) << "the reader still waits";

    if (! ended)
    {
        // Let it go, so that the test ends.
        if (const auto descriptor = ::open (pipe.toRawUTF8(), O_WRONLY | O_NONBLOCK); descriptor >= 0)
            ::close (descriptor);
    }

    reader.join();
    EXPECT_EQ (bytesRead, 0) << "a failed run writes nothing";
}

TEST (RenderTool, AFileThatDoesNotAllReachTheDiskFailsTheRunAndReplacesNothing)
{
    // A full disk took part of a file's last write and none of the rest; the
    // tool did not notice, put the file cut short in place of the earlier
    // one and said "wrote". The file size limit cuts writes short the same
    // way (a limit one byte under the file's size takes its last write but
    // one byte), with the signal it would send ignored, as a full disk sends
    // none.
    RenderFolder dir;
    writeWav (dir.path ("in.wav"), velorn::test::noiseBuffer (1, 16, 0.5f, 3));
    const auto run = [&] (const char* option, const juce::String& file, juce::int64 limit)
    {
        juce::StringArray args { dir.path ("in.wav"), dir.path ("out.wav") };

        if (option != nullptr)
            args.addArray ({ option, file });

        return limit > 0 ? runRender (args, velorn::test::fileSizeLimited (limit)) : runRender (args);
    };

    struct Case { const char* option; const char* file; };
    const Case cases[] = {
        { nullptr, "out.wav" }, { "--meters", "m.csv" }, { "--snapshot", "w.png" }, { "--save-preset", "p.xml" }, { "--save-state", "s.state" },
    };

    for (const auto& c : cases)
    {
        const auto target = dir.path (c.file);
        const auto whole = run (c.option, target, 0);
        ASSERT_EQ (whole.exitCode, 0) << whole.output;
        const auto size = juce::File (target).getSize();

        if (c.option != nullptr)
        {
            ASSERT_GT (size, juce::File (dir.path ("out.wav")).getSize() + 1) << "the output must fit when " << c.file << " cannot";
        }

        const juce::String earlier ("what an earlier run wrote");

        for (const auto* name : { "out.wav", c.file })
            ASSERT_TRUE (juce::File (dir.path (name)).replaceWithText (earlier));

        const auto cutShort = run (c.option, target, size - 1);
        EXPECT_EQ (cutShort.exitCode, 1) << c.file << ": " << cutShort.output;
        EXPECT_TRUE (cutShort.output.contains ("error: cannot write ") && cutShort.output.contains (target)
                     && cutShort.output.contains (std::strerror (EFBIG))) << cutShort.output;
        EXPECT_FALSE (cutShort.output.contains ("wrote")) << cutShort.output;

        for (const auto* name : { "out.wav", c.file })
            EXPECT_EQ (juce::File (dir.path (name)).loadFileAsString(), earlier) << name << " replaced when " << c.file << " was cut short";

        // The input, the two targets, and no temporary file.
        EXPECT_EQ (dir.folder.getNumberOfChildFiles (juce::File::findFiles), c.option != nullptr ? 3 : 2) << c.file;
        juce::File (target).deleteFile();
    }
}

TEST (RenderTool, AMetersFileTheDiskNoLongerTakesStopsTheRunWhereItIs)
{
    // The meters row of each block is small beside the audio, but a long
    // render sent to /dev/null for its meters has nothing else to fail on:
    // it rendered to its end before it said the meters could not be written.
    // Run on a terminal, as a user runs it, so that its progress bar shows
    // how far it went.
    RenderFolder dir;
    writeWav (dir.path ("long.wav"), velorn::test::noiseBuffer (1, 48000 * 30, 0.25f, 5));
    const auto commandLine = "trap '' XFSZ; exec prlimit --fsize=20000 '" + juce::String (VELORN_RENDER_BINARY) + "' '"
                             + dir.path ("long.wav") + "' /dev/null --block 64 --meters '" + dir.path ("m.csv") + "'";
    juce::ChildProcess terminal;
    ASSERT_TRUE (terminal.start (juce::StringArray { "script", "-qec", commandLine, "/dev/null" }));
    const auto output = terminal.readAllProcessOutput();
    ASSERT_TRUE (terminal.waitForProcessToFinish (60000)) << output;

    EXPECT_EQ (terminal.getExitCode(), 1u) << output;
    EXPECT_TRUE (output.contains ("\nvelorn-render: error: cannot write " + dir.path ("m.csv") + " (" + juce::String (std::strerror (EFBIG)) + ")"))
        << "the reason, on a line of its own: " << output;
    EXPECT_TRUE (output.contains ("] 1 %")) << output;
    EXPECT_FALSE (output.contains ("] 50 %")) << "the run went on past the failure: " << output;
    EXPECT_EQ (dir.folder.getNumberOfChildFiles (juce::File::findFiles), 1) << "the input alone, no temporary file";
}

TEST (RenderTool, AFileCutShortIsReadToItsEndAndSaysSo)
{
    // A recording that stopped before its header was written again: the
    // header announces more samples than the file holds, or none at all.
    RenderFolder dir;
    constexpr int frames = 1000, bytesPerFrame = 6;   // stereo, 24 bits
    auto signal = velorn::test::noiseBuffer (2, frames, 0.5f, 31);
    signal.clear (0, 100);   // as recordings often start: zeros, which could read as an empty chunk
    writeWav (dir.path ("whole.wav"), signal);
    {
        juce::AiffAudioFormat aiff;
        std::unique_ptr<juce::AudioFormatWriter> writer (aiff.createWriterFor (juce::File (dir.path ("whole.aiff")).createOutputStream().release(),
                                                                               48000.0, 2, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (readWav (dir.path ("whole.wav")), 0, frames);
    }

    const auto whole = runRender ({ dir.path ("whole.wav"), dir.path ("whole-out.wav") });
    ASSERT_EQ (whole.exitCode, 0) << whole.output;
    const auto wholeOutput = readWav (dir.path ("whole-out.wav"));
    ASSERT_EQ (wholeOutput.getNumSamples(), frames);

    juce::MemoryBlock wav, aiff;
    ASSERT_TRUE (juce::File (dir.path ("whole.wav")).loadFileAsData (wav));
    ASSERT_TRUE (juce::File (dir.path ("whole.aiff")).loadFileAsData (aiff));
    constexpr int missing = 300;

    // The same file with its data chunk's size as writers leave it before
    // they close the file: the largest size (a stream's), or none (JUCE's).
    const auto* bytes = static_cast<const char*> (wav.getData());
    const std::string_view dataId ("data");
    const auto dataChunk = (int) (std::search (bytes, bytes + wav.getSize(), dataId.begin(), dataId.end()) - bytes);
    ASSERT_LT (dataChunk, (int) wav.getSize());
    juce::MemoryBlock streamed (wav), neverSized (wav);
    streamed.copyFrom ("\xff\xff\xff\xff", dataChunk + 4, 4);
    neverSized.copyFrom ("\0\0\0\0", dataChunk + 4, 4);
    const auto riffSizeBeforeTheSamples = juce::ByteOrder::swapIfBigEndian ((juce::uint32) dataChunk);
    neverSized.copyFrom (&riffSizeBeforeTheSamples, 4, 4);

    const auto cutShort = [] (int held, juce::int64 announced)
    {
        return "the input file ends " + juce::String (announced - held) + " samples before its header says; its " + juce::String (held)
               + " samples are read";
    };

    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
        int held;
        juce::String notice;
    } cases[] = {
        { "cut.wav", juce::MemoryBlock (wav.getData(), wav.getSize() - missing * bytesPerFrame), frames - missing, cutShort (frames - missing, frames) },
        { "cut.aiff", juce::MemoryBlock (aiff.getData(), aiff.getSize() - missing * bytesPerFrame), frames - missing, cutShort (frames - missing, frames) },
        { "streamed.wav", streamed, frames, cutShort (frames, 0xffffffffLL / bytesPerFrame) },
        { "never-sized.wav", neverSized, frames,
          "the input file's header was never finished (it says the file holds no samples); the 1000 samples it holds are read" },
    };

    for (const auto& c : cases)
    {
        const auto input = dir.path (c.name);
        ASSERT_TRUE (juce::File (input).replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        const auto result = runRender ({ input, dir.path ("out.wav") });
        ASSERT_EQ (result.exitCode, 0) << c.name << ": " << result.output;
        EXPECT_TRUE (result.output.contains (c.notice)) << result.output;

        // What it holds, rendered as the whole file renders it.
        const auto output = readWav (dir.path ("out.wav"));
        ASSERT_EQ (output.getNumSamples(), c.held) << c.name;
        juce::AudioBuffer<float> start (2, c.held);
        start.copyFrom (0, 0, wholeOutput, 0, 0, c.held);
        start.copyFrom (1, 0, wholeOutput, 1, 0, c.held);
        EXPECT_TRUE (velorn::test::buffersIdentical (output, start)) << c.name;
    }

    // A whole file says nothing of the kind, nor does one whose empty
    // samples are followed by another chunk.
    EXPECT_FALSE (whole.output.contains ("header")) << whole.output;
    juce::MemoryOutputStream emptyThenList;
    emptyThenList << wavBytes (2, 16, {});
    emptyThenList.write ("LIST\x04\0\0\0INFO", 12);
    ASSERT_TRUE (juce::File (dir.path ("empty.wav")).replaceWithData (emptyThenList.getData(), emptyThenList.getDataSize()));
    const auto empty = runRender ({ dir.path ("empty.wav"), dir.path ("empty-out.wav") });
    EXPECT_EQ (empty.exitCode, 0) << empty.output;
    EXPECT_FALSE (empty.output.contains ("header")) << empty.output;
    EXPECT_EQ (readWav (dir.path ("empty-out.wav")).getNumSamples(), 0);
}

TEST (RenderTool, ATwentyFourBitOutputSaysHowManySamplesItClipped)
{
    RenderFolder dir;
    auto loud = velorn::test::noiseBuffer (2, 4800, 0.5f, 21);
    writeWav (dir.path ("in.wav"), loud);

    // +12 dB puts many samples beyond full scale: a 24-bit file clips them
    // and says how many; a float file keeps them and has nothing to say.
    const auto clipped = runRender ({ dir.path ("in.wav"), dir.path ("24.wav"), "--bits", "24", "--set", "inputGain=12" });
    ASSERT_EQ (clipped.exitCode, 0) << clipped.output;
    loud = readWav (dir.path ("in.wav"));   // as the file holds it
    loud.applyGain (velorn::decibelsToGain (12.0f));
    const auto beyond = std::count_if (loud.getReadPointer (0), loud.getReadPointer (0) + 4800, [] (float x) { return std::abs (x) > 1.0f; })
                      + std::count_if (loud.getReadPointer (1), loud.getReadPointer (1) + 4800, [] (float x) { return std::abs (x) > 1.0f; });
    ASSERT_GT (beyond, 0);
    EXPECT_TRUE (clipped.output.contains (juce::String (beyond) + " samples beyond full scale were clipped in the 24-bit output")) << clipped.output;

    const auto kept = runRender ({ dir.path ("in.wav"), dir.path ("32.wav"), "--set", "inputGain=12" });
    ASSERT_EQ (kept.exitCode, 0);
    EXPECT_FALSE (kept.output.contains ("clipped")) << kept.output;
    EXPECT_GT (readWav (dir.path ("32.wav")).getMagnitude (0, 4800), 1.0f);

    const auto quiet = runRender ({ dir.path ("in.wav"), dir.path ("quiet.wav"), "--bits", "24" });
    EXPECT_FALSE (quiet.output.contains ("clipped")) << quiet.output;
}

TEST (RenderTool, ListsEveryParameter)
{
    const auto result = runRender ({ "--list-params" });
    ASSERT_EQ (result.exitCode, 0);
    juce::StringArray lines;
    lines.addLines (result.output);
    lines.removeEmptyStrings();
    ASSERT_EQ (lines.size(), 83);
    EXPECT_TRUE (lines[0].startsWith ("inputGain\tInput Gain\t-24 to 24\tdefault 0\tdB"));
}

TEST (RenderTool, DemoRendersAndExtraChannelsPassThrough)
{
    RenderFolder dir;
    const auto demo = runRender ({ "--demo", dir.path ("demo.wav") });
    ASSERT_EQ (demo.exitCode, 0) << demo.output;
    EXPECT_EQ (readWav (dir.path ("demo.wav")).getNumChannels(), 2);

    // The demo puts every module to work, and the summary says so in words.
    const auto closed = demo.output.fromFirstOccurrenceOf ("gate: closed ", false, false).getDoubleValue();
    EXPECT_GT (closed, 15.0) << demo.output;
    EXPECT_LT (closed, 85.0) << demo.output;
    EXPECT_TRUE (demo.output.contains ("dB of attenuation")) << demo.output;
    EXPECT_TRUE (demo.output.contains ("EQ: 3 bands and the low cut shaped the tone")) << demo.output;
    EXPECT_GT (demo.output.fromFirstOccurrenceOf ("compressor: reduced the level by up to ", false, false).getDoubleValue(), 1.0)
        << demo.output;
    EXPECT_TRUE (demo.output.contains ("maximum compressor reduction: ")) << demo.output;   // the lines scripts read stay

    const auto input = velorn::test::noiseBuffer (4, 3000, 0.5f, 2);
    writeWav (dir.path ("quad.wav"), input, 32);
    ASSERT_EQ (runRender ({ dir.path ("quad.wav"), dir.path ("quad-out.wav"), "--set", "outputGain=-12" }).exitCode, 0);
    const auto output = readWav (dir.path ("quad-out.wav"));
    ASSERT_EQ (output.getNumChannels(), 4);

    for (int c = 2; c < 4; ++c)
        EXPECT_EQ (std::memcmp (output.getReadPointer (c), input.getReadPointer (c), sizeof (float) * 3000), 0);

    EXPECT_LT (output.getMagnitude (0, 0, 3000), input.getMagnitude (0, 0, 3000) * 0.3f);
}

TEST (RenderTool, SnapshotDrawsTheWindowEvenWithoutADisplay)
{
    RenderFolder dir;
    // With no DISPLAY the tool starts a virtual display of its own.
    const auto result = runRender ({ "--demo", dir.path ("demo.wav"), "--snapshot", dir.path ("window.png"),
                                     "--snapshot-size", "1120x532" },
                                   { "-u", "DISPLAY" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("window.png"));

    const auto image = juce::PNGImageFormat::loadFrom (juce::File (dir.path ("window.png")));
    ASSERT_EQ (image.getWidth(), 1120);
    ASSERT_EQ (image.getHeight(), 532);

    const auto near = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) <= 3 && std::abs (a.getGreen() - b.getGreen()) <= 3
            && std::abs (a.getBlue() - b.getBlue()) <= 3;
    };
    const auto sx = 1120.0f / 1600.0f;
    const auto sy = 532.0f / 760.0f;
    using namespace velorn;

    // The background between the INPUT and FREQUENCY RESPONSE boxes, on a row
    // without a scan line: the vertical gradient from the top colour to ink.
    for (const auto y : { 150, 301, 503 })
    {
        const auto x = juce::roundToInt (165.0f * sx);
        const auto expected = palette::backgroundTop.interpolatedWith (palette::ink, (float) y / 532.0f);
        EXPECT_TRUE (near (image.getPixelAt (x, y), expected))
            << "background at " << x << "," << y << ": " << image.getPixelAt (x, y).toDisplayString (false);
    }

    // Inside the INPUT box, below its controls: the box's gradient over the background.
    const auto px = juce::roundToInt (140.0f * sx);
    const auto py = 489;   // design y 698.6, a row without a scan line
    const auto designY = (float) py / sy;
    const auto box = palette::panelLight.withAlpha ((juce::uint8) 0xD1)
                         .interpolatedWith (palette::panel, (designY - 95.0f) / 635.0f);
    const auto behind = palette::backgroundTop.interpolatedWith (palette::ink, (float) py / 532.0f);
    EXPECT_TRUE (near (image.getPixelAt (px, py), behind.overlaidWith (box)))
        << image.getPixelAt (px, py).toDisplayString (false) << " against " << behind.overlaidWith (box).toDisplayString (false);

    // The picture never touches the user's own window size.
    EXPECT_FALSE (juce::File ("~/.config/Brenvask").exists());
}

TEST (RenderTool, SnapshotOfAFocusView)
{
    RenderFolder dir;
    const auto result = runRender ({ "--demo", dir.path ("demo.wav"), "--snapshot", dir.path ("focus.png"),
                                     "--snapshot-view", "dynamics" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto image = juce::PNGImageFormat::loadFrom (juce::File (dir.path ("focus.png")));
    ASSERT_EQ (image.getWidth(), 1600);

    // Right of the release knob, inside the focus panel: the panel's own
    // gradient covers the VCA DYNAMICS section beneath (the OUTPUT section
    // beside the panel stays in sight).
    using namespace velorn;
    const auto y = 421;   // a row without a scan line
    const auto expected = palette::panelLight.interpolatedWith (palette::ink, (float) (y - 88) / 584.0f);
    const auto pixel = image.getPixelAt (1415, y);
    EXPECT_LE (std::abs (pixel.getRed() - expected.getRed()) + std::abs (pixel.getGreen() - expected.getGreen())
                   + std::abs (pixel.getBlue() - expected.getBlue()), 9)
        << pixel.toDisplayString (false) << " against " << expected.toDisplayString (false);
}

TEST (RenderTool, SnapshotShowsTheWindowAsItStandsAtTheEndOfPlaying)
{
    // A tone, then a moment of silence: at the file's end a window in a host
    // shows the meters still falling back from the tone, not dark.
    RenderFolder dir;
    constexpr int rate = 48000;
    constexpr int toneLength = 2 * rate;
    juce::AudioBuffer<float> audio (2, toneLength + rate * 4 / 10);
    audio.clear();

    for (int i = 0; i < toneLength; ++i)
        for (int c = 0; c < 2; ++c)
            audio.setSample (c, i, 0.5f * std::sin (0.13f * (float) i));

    writeWav (dir.path ("in.wav"), audio);
    const auto result = runRender ({ dir.path ("in.wav"), dir.path ("out.wav"), "--snapshot", dir.path ("window.png") });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto image = juce::PNGImageFormat::loadFrom (juce::File (dir.path ("window.png")));
    ASSERT_EQ (image.getWidth(), 1600);

    using namespace velorn;
    const auto distance = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
    };

    for (size_t m = 0; m < design::stereoMeters.size(); ++m)
    {
        const auto area = design::stereoMeters[m];
        const auto colour = m < 2 ? palette::blue : palette::green;
        const auto segmentHeight = area.getHeight() / (float) meterScale::levelSegments;
        int lit = 0;

        // Only the meter's own colour, below the amber and red segments.
        for (int i = 6; i < meterScale::levelSegments; ++i)
        {
            const auto pixel = image.getPixelAt ((int) area.getCentreX(), (int) (area.getY() + ((float) i + 0.5f) * segmentHeight));
            const auto dim = palette::ink.overlaidWith (colour.withAlpha ((juce::uint8) 0x1C));
            lit += distance (pixel, colour) < distance (pixel, dim) ? 1 : 0;
        }

        // The tone at -6 dBFS lit 22 segments. Half a second later the meter
        // has fallen some 19 dB to about 14 segments (less where a slow
        // machine's timer ticks fewer times), and is far from dark.
        EXPECT_GE (lit, meterScale::litLevelSegments (-32.0f)) << "meter " << m;
        EXPECT_LT (lit, meterScale::litLevelSegments (-6.0f)) << "meter " << m;
    }
}

TEST (RenderTool, SnapshotErrorsAreClearAndLeaveNoFile)
{
    RenderFolder dir;

    struct Case { juce::StringArray args; juce::StringArray environment; int exitCode; const char* message; };
    const Case cases[] = {
        { { "--snapshot", dir.path ("nowhere/s1.png") }, {}, 1, "snapshot folder does not exist" },
        { { "--snapshot-size", "1600x760" }, {}, 2, "--snapshot-size goes with --snapshot" },
        { { "--snapshot", dir.path ("s3.png"), "--snapshot-size", "100x100" }, {}, 2, "must be from 1120x532 to 3200x1520" },
        { { "--snapshot", dir.path ("s4.png"), "--snapshot-size", "wide" }, {}, 2, "--snapshot-size needs WxH" },
        { { "--snapshot", dir.path ("s5.png"), "--plugin", "x.vst3" }, {}, 2, "does not go with --plugin" },
        { { "--snapshot-view", "eq" }, {}, 2, "--snapshot-view goes with --snapshot" },
        { { "--snapshot", dir.path ("s7.png"), "--snapshot-view", "mixer" }, {}, 2, "must be one of main, input" },
        { { "--snapshot", dir.path ("s6.png") }, { "-u", "DISPLAY", "PATH=/nonexistent" }, 1, "install Xvfb" },
    };

    for (const auto& c : cases)
    {
        auto args = c.args;
        args.insert (0, "--demo");
        args.insert (1, dir.path ("out.wav"));
        const auto result = runRender (args, c.environment);
        EXPECT_EQ (result.exitCode, c.exitCode) << c.message;
        EXPECT_TRUE (result.output.contains (c.message)) << result.output;
    }

    EXPECT_EQ (dir.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST (RenderTool, PresetsByNameByFileAndFromTheUsersFolderInEveryFormat)
{
    RenderFolder dir;
    const auto data = "XDG_DATA_HOME=" + dir.path ("data");
    writeWav (dir.path ("in.wav"), velorn::test::noiseBuffer (2, 20000, 0.5f, 12));

    const auto listed = runRender ({ "--list-presets" }, { data });
    ASSERT_EQ (listed.exitCode, 0);
    juce::StringArray lines;
    lines.addLines (listed.output);
    lines.removeEmptyStrings();
    EXPECT_EQ (lines.size(), 25);
    EXPECT_TRUE (lines[1].startsWith ("Drums / Kick: high-pass at 30 Hz")) << lines[1];

    const auto render = [&] (const char* output, juce::StringArray args)
    {
        args.insert (0, dir.path ("in.wav"));
        args.insert (1, dir.path (output));
        const auto result = runRender (args, { data });
        EXPECT_EQ (result.exitCode, 0) << result.output;
        return readWav (dir.path (output));
    };

    // A factory preset sounds the same built in, as the VST3's program and as the LV2's preset.
    const auto kick = render ("kick.wav", { "--preset", "kick" });
    EXPECT_FALSE (velorn::test::buffersIdentical (kick, readWav (dir.path ("in.wav"))));

    for (const auto* plugin : { VELORN_VST3_BUNDLE, VELORN_LV2_BUNDLE })
        EXPECT_TRUE (velorn::test::buffersIdentical (render ("hosted.wav", { "--preset", "Kick", "--plugin", plugin }), kick)) << plugin;

    // The settings of a run, saved as a preset, give the same run back, from
    // a file and from the user's folder.
    const auto tweaked = render ("tweaked.wav", { "--preset", "Kick", "--set", "highPass=45", "--save-preset", dir.path ("mine.xml") });
    EXPECT_TRUE (velorn::test::buffersIdentical (render ("fromfile.wav", { "--preset", dir.path ("mine.xml") }), tweaked));
    const auto inFolder = juce::File (dir.path ("data")).getChildFile ("Brenvask/Velorn/Presets/Drums/Mine.xml");
    ASSERT_TRUE (inFolder.getParentDirectory().createDirectory().wasOk() && juce::File (dir.path ("mine.xml")).copyFileTo (inFolder));
    EXPECT_TRUE (velorn::test::buffersIdentical (render ("fromuser.wav", { "--preset", "Drums/Mine" }), tweaked));
    EXPECT_TRUE (velorn::test::buffersIdentical (render ("vst3user.wav", { "--preset", "mine", "--plugin", VELORN_VST3_BUNDLE }), tweaked));
    EXPECT_TRUE (runRender ({ "--list-presets" }, { data }).output.contains ("User: Drums / Mine ("));

    juce::File (dir.path ("bad.xml")).replaceWithText ("garbage");
    juce::File (dir.path ("range.xml")).replaceWithText ("<VelornPreset><PARAM id=\"gateRange\" value=\"-200\"/></VelornPreset>");

    struct Case { juce::StringArray args; int exitCode; const char* message; };
    const Case cases[] = {
        { { "--preset", "Tuba" }, 1, "no preset named 'Tuba'" },
        { { "--preset", dir.path ("bad.xml") }, 1, "Cannot load bad.xml: it is not XML." },
        { { "--preset", dir.path ("range.xml") }, 1, "the value of \"gateRange\" lies outside its range" },
        { { "--preset", " " }, 2, "--preset needs a preset's name" },
        { { "--save-preset", dir.path ("x.xml"), "--plugin", VELORN_VST3_BUNDLE }, 2, "does not go with --plugin" },
        { { "--save-preset", dir.path ("nowhere/x.xml") }, 1, "preset folder does not exist" },
    };

    for (const auto& c : cases)
    {
        auto args = c.args;
        args.insert (0, dir.path ("in.wav"));
        args.insert (1, dir.path ("error.wav"));
        const auto result = runRender (args, { data });
        EXPECT_EQ (result.exitCode, c.exitCode) << c.message;
        EXPECT_TRUE (result.output.contains (c.message)) << result.output;
        EXPECT_FALSE (juce::File (dir.path ("error.wav")).exists()) << c.message;
    }

    EXPECT_TRUE (runRender ({ "--list-presets", "--plugin", VELORN_VST3_BUNDLE }).output.contains ("--list-presets goes alone"));
}

TEST (RenderTool, KeyFileFeedsTheKeyInputInEveryFormat)
{
    RenderFolder dir;
    const auto input = dir.path ("quiet-tone.wav");
    const auto keyFile = dir.path ("kick.wav");
    const auto tone = velorn::test::sine (48000, 330.0, 48000.0, 0.01f);
    auto kicks = velorn::test::noise (48000, 0.5f, 3);

    for (int i = 0; i < 48000; ++i)
        if ((i / 4800) % 2 == 1)
            kicks[(size_t) i] = 0.0f;

    juce::AudioBuffer<float> toneAudio (1, 48000), keyAudio (1, 48000);
    toneAudio.copyFrom (0, 0, tone.data(), 48000);
    keyAudio.copyFrom (0, 0, kicks.data(), 48000);
    writeWav (input, toneAudio, 32);
    writeWav (keyFile, keyAudio, 32);

    const juce::StringArray gatedByKey { "--key", keyFile, "--set", "gateOn=1", "--set", "gateThreshold=-10",
                                         "--set", "gateRelease=10", "--set", "gateKeySource=1" };
    const auto builtIn = dir.path ("built-in.wav");
    auto args = juce::StringArray { input, builtIn };
    args.addArray (gatedByKey);
    const auto result = runRender (args);
    ASSERT_EQ (result.exitCode, 0) << result.output;

    // The tone passes while the key plays and is gated between.
    const auto out = readWav (builtIn);
    auto rms = [&] (int start, int length) { return 20.0 * std::log10 (out.getRMSLevel (0, start, length) + 1.0e-12); };
    EXPECT_NEAR (rms (4800 * 2 + 960, 3000), 20.0 * std::log10 (0.01 / std::sqrt (2.0)), 0.5);
    EXPECT_LT (rms (4800 * 3 + 3600, 1000), -80.0);

    // The built VST3 and LV2, given the same key, render the same bits.
    expectHostedRendersAs (dir, input, gatedByKey, out, "with a key");

    // A key of another length or more channels is fitted to the key input,
    // and the tool says what it did; a key at another rate is refused.
    struct Fit { int channels, length; juce::StringArray said; };
    const Fit fits[] {
        { 1, 1000, { "47000 samples shorter" } },
        { 3, 50000, { "2000 samples longer than the input; its end is not heard",
                      "the key file has 3 channels; the key input hears its first two" } },
    };

    for (const auto& fit : fits)
    {
        juce::AudioBuffer<float> otherKey (fit.channels, fit.length);
        otherKey.clear();
        const auto keyPath = dir.folder.getChildFile ("key" + juce::String (fit.length) + ".wav").getFullPathName();
        writeWav (keyPath, otherKey, 32);
        const auto fitted = runRender ({ input, dir.path ("fitted.wav"), "--key", keyPath });
        EXPECT_EQ (fitted.exitCode, 0) << fitted.output;

        for (const auto& said : fit.said)
            EXPECT_TRUE (fitted.output.contains (said)) << fitted.output;
    }

    juce::WavAudioFormat wav;
    {
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (juce::File (dir.path ("44k.wav"))),
                                                                              44100.0, 1, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (keyAudio, 0, 1000);
    }
    const auto otherRate = runRender ({ input, dir.path ("refused.wav"), "--key", dir.path ("44k.wav") });
    EXPECT_NE (otherRate.exitCode, 0);
    EXPECT_TRUE (otherRate.output.contains ("sample rate")) << otherRate.output;
    EXPECT_FALSE (juce::File (dir.path ("refused.wav")).exists());

    const auto noKey = runRender ({ input, dir.path ("refused.wav"), "--key", dir.path ("kik.wav") });
    EXPECT_EQ (noKey.exitCode, 1);
    EXPECT_TRUE (noKey.output.contains ("key file not found: " + dir.path ("kik.wav"))) << noKey.output;
    EXPECT_FALSE (juce::File (dir.path ("refused.wav")).exists());
}
