/*
 * Checks the processor's saved state through getStateInformation and setStateInformation: exact
 * round trips, the byte layout, the repair of odd values, the refusal of broken chunks, and use
 * from two threads at once. The helpers turn a processor into a chunk and back, open a chunk as
 * XML, or build one by hand, from text JUCE can parse or from raw text it may not. Most tests then
 * compare parameter values before and after a restore. Tests share no processors; the two threaded
 * ones share theirs with a second thread, which has to be joined before the processor goes out of
 * scope.
 */
#include "ProcessorFixture.h"
#include "RandomSettings.h"

#include <gtest/gtest.h>

#include <thread>

using namespace velorn::test;

namespace
{
    juce::MemoryBlock save (VelornAudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    void restore (VelornAudioProcessor& p, const juce::MemoryBlock& block)
    {
        p.setStateInformation (block.getData(), (int) block.getSize());
    }

    // Gives null for a chunk that lacks the wrapper or does not parse. Callers use the result
    // unchecked, so pass only chunks a processor has saved.
    std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
    {
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }

    /** A chunk around text exactly as given, not parsed first. */
    juce::MemoryBlock rawChunk (const std::string& text)
    {
        juce::MemoryBlock b;
        juce::MemoryOutputStream out (b, false);
        // Same layout as the layout test reads: a fixed word, the text's length, the text, then a
        // zero byte that the length leaves out. writeInt stores little-endian on every platform.
        out.writeInt (0x21324356);
        out.writeInt ((int) text.size());
        out.write (text.data(), text.size());
        out.writeByte (0);
        return b;
    }

    /** Wraps XML text the way the host would store it. */
    juce::MemoryBlock chunkFromXml (const juce::String& xmlText)
    {
        // The parsed result is used without a null check, so the text must be something JUCE's
        // parser accepts. Use rawChunk for anything else.
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
        return block;
    }

    // Normalised values in the processor's own parameter order, so the lists of two processors can
    // be compared index by index.
    std::vector<float> allValues (VelornAudioProcessor& p)
    {
        std::vector<float> values;

        for (auto* parameter : p.getParameters())
            values.push_back (parameter->getValue());

        return values;
    }

    void setRandomSettings (VelornAudioProcessor& p, std::uint32_t seed)
    {
        const auto v = randomSettings (seed);

        // Each field pairs a parameter id with a pointer to a member of the settings, which lets
        // one loop carry them all over. The seed fixes the values, so a failure can be repeated.
        for (const auto& field : velorn::settingFields)
            setParameter (p, field.id, v.*(field.member));

        // Comes after the loop, so eqPost is 1 whatever the seed.
        setParameter (p, "eqPost", 1.0f);
    }

    // Looks at direct PARAM children and takes the first with this id. The fallback text can't be
    // mistaken for a stored number when it is compared as a string.
    juce::String paramValue (const juce::XmlElement& root, const char* id)
    {
        for (auto* param : root.getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == id)
                return param->getStringAttribute ("value");

        return "(missing)";
    }
}

TEST (SavedState, RoundTripRestoresEveryValueExactly)
{
    for (std::uint32_t seed = 1; seed <= 5; ++seed)
    {
        VelornAudioProcessor original;
        setRandomSettings (original, seed);
        const auto chunk = save (original);

        VelornAudioProcessor restored;
        restore (restored, chunk);
        // Exact equality on purpose: a value that came back off by one rounding step would fail.
        EXPECT_EQ (allValues (restored), allValues (original));
        EXPECT_EQ (getParameter (restored, "moduleOrder"), getParameter (original, "moduleOrder"));

        // Saves the restored processor again, to show that a project opened and saved over and
        // over does not drift.
        const auto first = xmlOf (chunk), second = xmlOf (save (restored));

        for (const auto& field : velorn::settingFields)
            EXPECT_EQ (paramValue (*first, field.id).getFloatValue(), paramValue (*second, field.id).getFloatValue()) << field.id;
    }
}

TEST (SavedState, ChunkLayoutIsSingleLineXmlInTheBinaryWrapper)
{
    VelornAudioProcessor p;
    const auto chunk = save (p);
    const auto* bytes = static_cast<const unsigned char*> (chunk.getData());
    const auto size = chunk.getSize();

    // Nine bytes are the two 4-byte words and the closing zero. The check comes first because size
    // is unsigned and size - 9 would wrap round for a shorter chunk.
    ASSERT_GT (size, 9u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    // The stored length counts the text alone: 100 bytes of text make a chunk of 109 and a length
    // of 100.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) (size - 9));
    EXPECT_EQ (bytes[size - 1], 0);

    const juce::String text (juce::CharPointer_UTF8 (reinterpret_cast<const char*> (bytes + 8)), size - 9);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <VelornState"));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto xml = xmlOf (chunk);
    EXPECT_EQ (xml->getNumChildElements(), 76 + (int) velorn::keyParameterIds.size());
    // This processor has never been given a window size, and then the attributes are left out
    // rather than written as zero.
    EXPECT_FALSE (xml->hasAttribute ("guiWidth"));
    EXPECT_FALSE (xml->hasAttribute ("guiHeight"));

    // A second save into the same block replaces it rather than appending.
    juce::MemoryBlock reused (chunk);
    p.getStateInformation (reused);
    EXPECT_EQ (reused, chunk);
}

TEST (SavedState, AnalyserFlagIsWrittenAsZeroAndNeverSurvivesARestore)
{
    VelornAudioProcessor withDisplay;
    withDisplay.setSpectrumDisplayActive (true);
    ASSERT_EQ (getParameter (withDisplay, "dspAnalyserActive"), 1.0f);
    const auto chunk = save (withDisplay);
    const auto xml = xmlOf (chunk);
    // The flag stands in two places: a root attribute, written as 0, and a PARAM child, which
    // keeps the live value 1.
    EXPECT_EQ (xml->getStringAttribute ("dspAnalyserActive"), "0");
    EXPECT_EQ (paramValue (*xml, "dspAnalyserActive").getFloatValue(), 1.0f);
    EXPECT_EQ (getParameter (withDisplay, "dspAnalyserActive"), 1.0f);   // the live state is untouched

    VelornAudioProcessor withoutDisplay;
    // The chunk's PARAM says 1, yet the flag stays 0 because this processor shows no display. The
    // restore further down is the reverse: a chunk from a processor without a display must not
    // switch off one that is in use.
    restore (withoutDisplay, chunk);
    EXPECT_EQ (getParameter (withoutDisplay, "dspAnalyserActive"), 0.0f);

    restore (withDisplay, save (withoutDisplay));
    EXPECT_EQ (getParameter (withDisplay, "dspAnalyserActive"), 1.0f);
}

TEST (SavedState, RootTagIgnoresCaseAndMissingParametersTakeDefaults)
{
    VelornAudioProcessor p;
    // Moves both parameters off their defaults, so that the return to -45 and 4 is the work of the
    // restore.
    setParameter (p, "gateThreshold", -20.0f);
    setParameter (p, "compRatio", 8.0f);
    restore (p, chunkFromXml ("<velornSTATE guiWidth=\"1800\" guiHeight=\"855\" custom=\"kept\">"
                              "<PARAM id=\"inputGain\" value=\"3.5\"/><PARAM id=\"unknownThing\" value=\"1\"/></velornSTATE>"));

    EXPECT_FLOAT_EQ (getParameter (p, "inputGain"), 3.5f);
    EXPECT_FLOAT_EQ (getParameter (p, "gateThreshold"), -45.0f);
    EXPECT_FLOAT_EQ (getParameter (p, "compRatio"), 4.0f);

    // What the processor does not know, the custom attribute and the unknownThing parameter, has
    // to survive a load and a save.
    const auto xml = xmlOf (save (p));
    EXPECT_EQ (xml->getIntAttribute ("guiWidth"), 1800);
    EXPECT_EQ (xml->getIntAttribute ("guiHeight"), 855);
    EXPECT_EQ (xml->getStringAttribute ("custom"), "kept");
    EXPECT_EQ (paramValue (*xml, "unknownThing"), "1");
    // One more than the 76 of a fresh save, because the unknownThing child is kept.
    EXPECT_EQ (xml->getNumChildElements(), 77 + (int) velorn::keyParameterIds.size());

    // Root attributes keep their insertion order.
    EXPECT_EQ (xml->getAttributeName (0), "guiWidth");
    // guiWidth, guiHeight and custom hold places 0 to 2 as loaded, and the flag added on saving
    // follows at 3.
    EXPECT_EQ (xml->getAttributeName (3), "dspAnalyserActive");
}

TEST (SavedState, ValuesAreClampedAndSnappedAndNaNFallsBackToTheDefault)
{
    VelornAudioProcessor p;
    restore (p, chunkFromXml ("<VelornState>"
                              "<PARAM id=\"inputGain\" value=\"99\"/>"
                              "<PARAM id=\"outputGain\" value=\"-1e30\"/>"
                              "<PARAM id=\"gateRange\" value=\"-60.3\"/>"
                              "<PARAM id=\"moduleOrder\" value=\"7.4\"/>"
                              "<PARAM id=\"compRatio\" value=\"nan\"/>"
                              "<PARAM id=\"compThreshold\" value=\"inf\"/>"
                              "<PARAM id=\"highPass\" value=\"loud\"/>"
                              "<OTHER id=\"lowGain\" value=\"nan\"/>"
                              // An attribute twice: the first one is the value read.
                              "<PARAM id=\"lowMidGain\" value=\"nan\" value=\"nan\"/>"
                              "<PARAM id=\"gateThreshold\" value=\"-20\" value=\"nan\"/>"
                              "<PARAM id=\"mid2Gain\" value=\"nan\" value=\"6\"/>"
                              "</VelornState>"));

    EXPECT_FLOAT_EQ (getParameter (p, "inputGain"), 24.0f);
    EXPECT_FLOAT_EQ (getParameter (p, "outputGain"), -24.0f);
    // -60.3 lies 0.2 from -60.5 and 0.3 from -60, so it snaps down.
    EXPECT_FLOAT_EQ (getParameter (p, "gateRange"), -60.5f);
    EXPECT_FLOAT_EQ (getParameter (p, "moduleOrder"), 7.0f);
    EXPECT_FLOAT_EQ (getParameter (p, "compRatio"), 4.0f);
    EXPECT_FLOAT_EQ (getParameter (p, "compThreshold"), 0.0f);
    EXPECT_FLOAT_EQ (getParameter (p, "highPass"), 20.0f);   // text that is no number reads as 0, then clamps
    EXPECT_FLOAT_EQ (getParameter (p, "lowGain"), 0.0f);      // any child naming a parameter is read, whatever its tag
    // With doubled attributes a nan gives way to a number: nan then nan ends at 0, -20 then nan
    // stays -20, and nan then 6 ends at 6.
    EXPECT_FLOAT_EQ (getParameter (p, "lowMidGain"), 0.0f);
    EXPECT_FLOAT_EQ (getParameter (p, "gateThreshold"), -20.0f);
    EXPECT_FLOAT_EQ (getParameter (p, "mid2Gain"), 6.0f);

    // Covers the parameters the chunk does not name as well, since one NaN in a setting could
    // spread through the audio.
    for (auto* parameter : p.getParameters())
        EXPECT_TRUE (std::isfinite (parameter->getValue()));
}

TEST (SavedState, MalformedChunksChangeNothing)
{
    VelornAudioProcessor p;
    // Random settings rather than defaults, so a bad chunk that merely reset the processor would
    // be caught too.
    setRandomSettings (p, 42);
    const auto before = allValues (p);
    const auto good = save (p);

    // Copies the good chunk, cut to at most keepBytes, and overwrites its second word, the text
    // length, in little-endian order. keepBytes must be at least 8 for that word to exist.
    auto withLength = [&] (juce::int32 length, size_t keepBytes)
    {
        juce::MemoryBlock b (good.getData(), juce::jmin (keepBytes, good.getSize()));
        static_cast<juce::int32*> (b.getData())[1] = juce::ByteOrder::swapIfBigEndian (length);
        return b;
    };

    auto wrongMagic = good;
    // Stored little-endian, the word 0x21324356 begins with the byte 0x56, so changing that one
    // byte is enough to spoil it.
    static_cast<char*> (wrongMagic.getData())[0] = 'X';

    const juce::MemoryBlock cases[] = {
        juce::MemoryBlock(),
        juce::MemoryBlock (good.getData(), 8),
        wrongMagic,
        withLength (0, good.getSize()),
        withLength (-5, good.getSize()),
        withLength (1 << 30, 200),   // longer than the data: cut there, and the cut text does not parse
        chunkFromXml ("<OtherPlugin><PARAM id=\"inputGain\" value=\"3\"/></OtherPlugin>"),
        rawChunk ("not xml at a"),
        // A processing instruction inside the state followed by text: JUCE's
        // XML parser would go round in circles on it for ever.
        rawChunk ("<?xml version=\"1.0\"?><VelornState><PARAM id=\"inputGain\" value=\"3\"/><?xml version=\"1.0\"?>text</VelornState>"),
        // Parameters nested 100 000 deep: JUCE's parser, the element tree
        // and the value tree recurse once per level, and the stack overflows.
        rawChunk (("<VelornState>" + juce::String::repeatedString ("<PARAM id=\"inputGain\" value=\"3\">", 100000)
                   + juce::String::repeatedString ("</PARAM>", 100000) + "</VelornState>").toStdString()),
        // A document type whose entity names itself: the parser recurses for ever.
        rawChunk ("<!DOCTYPE r [<!ENTITY a \"&xa;\">]><VelornState v=\"&a;\"/>"),
        // A malformed UTF-8 lead byte near the end of otherwise good XML.
        [] { juce::MemoryBlock b; juce::MemoryOutputStream out (b, false); const char text[] = "<VelornState><PARAM id=\"inputGain\" value=\"3\"/>\xff\xff\xff";
             // sizeof counts the literal's own terminator, hence the - 1; the chunk's closing zero
             // is written separately.
             out.writeInt (0x21324356); out.writeInt ((int) sizeof (text) - 1); out.write (text, sizeof (text) - 1); out.writeByte (0); return b; }(),
    };

    // All cases run on the same processor against the same values. One that changes something
    // makes later ones fail as well, so look at the first number reported.
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        restore (p, cases[i]);
        EXPECT_EQ (allValues (p), before) << "case " << i;
    }

    p.setStateInformation (nullptr, 0);
    p.setStateInformation (nullptr, -3);
    EXPECT_EQ (allValues (p), before);
}

TEST (SavedState, RestoreTakesEffectAtTheNextBlockWithoutBlockingTheAudioThread)
{
    PreparedProcessor pp;
    auto& p = pp.processor;

    VelornAudioProcessor source;
    setParameter (source, "outputGain", -12.0f);
    const auto quieter = save (source);
    // Taken from the prepared processor before anything is restored into it, so restoring this
    // chunk brings back its starting level.
    const auto unity = save (p);

    std::atomic<bool> running { true };
    std::atomic<int> blocksProcessed { 0 };
    std::atomic<bool> sawNonFinite { false };

    std::thread audio ([&]
    {
        auto buffer = juce::AudioBuffer<float> (2, 64);
        juce::MidiBuffer midi;

        while (running.load())
        {
            // Processing writes its output over the input, so the buffer is filled afresh each
            // time; otherwise every block would be fed the result of the last.
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.5f, 64);

            p.processBlock (buffer, midi);

            if (! std::isfinite (buffer.getSample (0, 0)))
                sawNonFinite = true;

            ++blocksProcessed;
        }
    });

    // Alternates the two states as fast as it can. The last pass, i = 199, is odd and so leaves
    // unity in force.
    for (int i = 0; i < 200; ++i)
        restore (p, i % 2 == 0 ? quieter : unity);

    // The audio thread kept going while the message thread restored.
    const auto during = blocksProcessed.load();
    // Waits for ten more blocks after the last restore, so that the audio thread has certainly run
    // with it before it is stopped.
    while (blocksProcessed.load() < during + 10)
        std::this_thread::yield();

    running = false;
    // From here on this thread is the only one processing, so the block below can't overlap one on
    // the audio thread.
    audio.join();
    EXPECT_FALSE (sawNonFinite.load());
    // Without a block processed during the restores, the test would have shown nothing about the
    // two running together.
    EXPECT_GT (during, 0);

    // The last restore (unity) was followed by blocks: they use it. Now restore the quieter one.
    restore (p, quieter);
    auto buffer = juce::AudioBuffer<float> (2, 64);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.5f, 64);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (1), 0.5f, 64);
    pp.process (buffer);
    // -12 dB is a gain of about 0.251, so 0.5 comes out near 0.126. Checking the very first sample
    // means the new level must be there at once, with no fade from the old one.
    EXPECT_FLOAT_EQ (buffer.getSample (0, 0), 0.5f * velorn::decibelsToGain (-12.0f));
}

// The three sizes differ in both width and height, so a mix such as 1600 by 1140 matches none of
// them and gives away a save that caught half a change.
TEST (SavedState, WindowSizeStaysWholeWhileTheEditorAndAHostUseItOnTheirOwnThreads)
{
    // The editor remembers its size on the message thread; a host may save
    // and load the project's state on a thread of its own at the same time.
    const std::array<juce::Point<int>, 3> sizes { { { 1600, 760 }, { 2400, 1140 }, { 2000, 950 } } };
    VelornAudioProcessor p;
    // Absent attributes read as -1, which keeps "no size saved" apart from any real size.
    const auto sizeIn = [] (const juce::MemoryBlock& chunk)
    {
        const auto xml = xmlOf (chunk);
        return juce::Point<int> { xml->getIntAttribute ("guiWidth", -1), xml->getIntAttribute ("guiHeight", -1) };
    };

    VelornAudioProcessor other;
    other.windowSize.remember (sizes[2].x, sizes[2].y);
    const auto restoring = save (other);
    ASSERT_EQ (sizeIn (restoring), sizes[2]);

    // Has to happen before the loop starts: a save with no size yet would read as (-1, -1) and be
    // counted as torn.
    p.windowSize.remember (sizes[0].x, sizes[0].y);
    std::atomic<bool> done { false };
    // Flips between the first two sizes until told to stop. The third size reaches the processor
    // only through a restore.
    std::thread editor ([&]
    {
        for (size_t i = 0; ! done.load(); ++i)
            p.windowSize.remember (sizes[i % 2].x, sizes[i % 2].y);
    });

    int tornSaves = 0;

    // Every fourth pass restores and the others save, so 4000 passes make 1000 restores and 3000
    // saves to inspect, all against the editor's writes.
    for (int i = 0; i < 4000; ++i)
    {
        if (i % 4 == 3)
            restore (p, restoring);
        else if (const auto saved = sizeIn (save (p)); std::find (sizes.begin(), sizes.end(), saved) == sizes.end())
            ++tornSaves;
    }

    done = true;
    editor.join();
    EXPECT_EQ (tornSaves, 0);

    // A project saved without a window size forgets the one the editor set.
    VelornAudioProcessor withoutWindow;
    // The absence of a size is itself part of the state. If the old one were kept, a project would
    // take on the window size of whatever was open before it.
    restore (p, save (withoutWindow));
    EXPECT_EQ (sizeIn (save (p)), juce::Point<int> (-1, -1));
}
