// The window's size: where it comes from when the window opens, and where it
// is remembered.

#include "EditorFixture.h"
#include "FileSizeLimit.h"
#include "editor/DesktopScale.h"
#include "editor/ScreenFit.h"
#include "X11Windows.h"

#include <sys/stat.h>

using namespace velorn::test;

namespace
{
    juce::MemoryBlock bytesOf (const char* text) { return { text, std::strlen (text) }; }

    /** A size as the window opens with it on the screen the tests run on:
        as it is where the screen has room for it (the test runs' virtual
        screens are 3840 x 2160), smaller on a smaller screen. */
    juce::Point<int> onThisScreen (juce::Point<int> size)
    {
        const auto& displays = juce::Desktop::getInstance().getDisplays();
        const auto* display = displays.getDisplayForPoint (juce::Desktop::getMousePosition());

        if (display == nullptr)
            return size;

        const auto desktop = velorn::desktopScale::extraScale (velorn::desktopScale::xftDpi(), display->scale);
        const auto scale = velorn::screenFit::scaleForSmallestWindow (display->userArea, desktop);
        return velorn::screenFit::fitInto (size, velorn::screenFit::roomOn (display->userArea, scale));
    }

    /** What JUCE's LV2 wrapper holds the editor in: a component the size of
        the area the host gives the window, which sizes the editor to it
        through the editor's constrainer. When the editor changes its own
        size it takes that size, as the wrapper asks the host to. */
    class Lv2HostArea final : public juce::Component, private juce::ComponentListener
    {
    public:
        explicit Lv2HostArea (juce::AudioProcessorEditor& e) : editor (e)
        {
            setSize (editor.getWidth(), editor.getHeight());
            addAndMakeVisible (editor);
            editor.addComponentListener (this);
        }

        ~Lv2HostArea() override
        {
            editor.removeComponentListener (this);
            removeChildComponent (&editor);
        }

        void resized() override
        {
            const juce::ScopedValueSetter<bool> fromHost (resizingEditor, true);
            const auto area = editor.getLocalArea (this, getLocalBounds());
            editor.setBoundsConstrained ({ area.getWidth(), area.getHeight() });
        }

        /** Takes the editor's size on the screen, as the wrapper does after
            a host's scale changed. */
        void followEditor()
        {
            const auto shown = getLocalArea (&editor, editor.getLocalBounds());
            setSize (shown.getWidth(), shown.getHeight());
        }

    private:
        void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
        {
            if (wasResized && ! resizingEditor)
                followEditor();
        }

        juce::AudioProcessorEditor& editor;
        bool resizingEditor = false;
    };
}

TEST_F (EditorTest, FirstUseOpensAtDesignSizeAndWritesTheSettingsFile)
{
    auto& editor = openEditor();
    EXPECT_EQ (editor.getBounds().getBottomRight(), onThisScreen ({ 1600, 760 }));
    EXPECT_EQ (sizeInProject(), juce::Point<int> (1600, 760));

    // The file saves itself three seconds after the last change.
    runMessageLoop (3300);
    EXPECT_EQ (sizeInSettingsFile(), juce::Point<int> (1600, 760));
}

TEST_F (EditorTest, SettingsFileWinsOverTheProjectAndIsClamped)
{
    restoreSizeInProject (juce::Point<int> (1800, 855));
    EXPECT_EQ (openEditor().getBounds().getBottomRight(), onThisScreen ({ 1800, 855 }));
    closeEditor();

    writeSettingsFile ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                       "  <VALUE name=\"guiWidth\" val=\"2000\"/>\n  <VALUE name=\"guiHeight\" val=\"950\"/>\n</PROPERTIES>\n");
    EXPECT_EQ (openEditor().getBounds().getBottomRight(), onThisScreen ({ 2000, 950 }));
    closeEditor();

    writeSettingsFile ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                       "  <VALUE name=\"guiWidth\" val=\"5000\"/>\n  <VALUE name=\"guiHeight\" val=\"100\"/>\n</PROPERTIES>\n");
    EXPECT_EQ (openEditor().getBounds().getBottomRight(), onThisScreen ({ 3200, 532 }));
    closeEditor();
    // The clamped size is what stays stored.
    EXPECT_EQ (sizeInSettingsFile(), juce::Point<int> (3200, 532));
}

TEST (ScreenFit, AWindowTooLargeForTheScreenShrinksInItsProportions)
{
    using namespace velorn::screenFit;

    // The room a screen leaves: its free area less the frames' room, in the window's units.
    EXPECT_EQ (roomOn ({ 0, 0, 1366, 768 }, 1.0f), juce::Point<int> (1342, 668));
    EXPECT_EQ (roomOn ({ 0, 27, 3840, 2133 }, 2.0f), juce::Point<int> (1908, 1016));
    EXPECT_EQ (roomOn ({}, 1.0f), juce::Point<int>());

    struct Case { juce::Point<int> wanted, room, shown; };
    const Case cases[] = {
        { { 1600, 760 }, { 1342, 668 }, { 1342, 637 } },     // first use on a 1366 x 768 laptop
        { { 3200, 1520 }, { 1896, 980 }, { 1896, 900 } },    // the largest window on a 1920 x 1080 screen
        { { 3200, 1520 }, { 3276, 1500 }, { 3157, 1500 } },  // limited by the height
        { { 3200, 532 }, { 1896, 980 }, { 1896, 532 } },     // out of proportion, and never below the smallest size
        { { 1600, 760 }, { 1000, 500 }, { 1120, 532 } },     // a screen too small for the smallest window
        { { 1600, 760 }, { 1600, 760 }, { 1600, 760 } },     // just room enough
        { { 2000, 950 }, {}, { 2000, 950 } },                // no screen to go by
    };

    for (const auto& c : cases)
        EXPECT_EQ (fitInto (c.wanted, c.room), c.shown) << c.wanted.toString() << " in " << c.room.toString();

    // The desktop's scale gives way only where not even the smallest window fits at it.
    struct ScaleCase { juce::Rectangle<int> userArea; float desktop, drawn; };
    const ScaleCase scales[] = {
        { { 0, 0, 3840, 2160 }, 2.0f, 2.0f },
        { { 0, 0, 1920, 1080 }, 2.0f, 1896.0f / 1120.0f },   // 1120 columns in 1896 pixels (532 rows would take 980 at 1.84)
        { { 0, 0, 1920, 1080 }, 1.5f, 1.5f },
        { { 0, 0, 1024, 600 }, 2.0f, 1.0f },   // never below the desktop's own pixels
        { { 0, 0, 1024, 600 }, 1.0f, 1.0f },
        { {}, 2.0f, 2.0f },
    };

    for (const auto& c : scales)
        EXPECT_FLOAT_EQ (scaleForSmallestWindow (c.userArea, c.desktop), c.drawn) << c.userArea.toString() << " at " << c.desktop;
}

TEST_F (EditorTest, InAnLv2HostsWindowOfAnyShapeTheWholeWindowShows)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    VelornAudioProcessor lv2Processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_EQ (lv2Processor.wrapperType, juce::AudioProcessor::wrapperType_LV2);
    VelornAudioProcessorEditor editor (lv2Processor);
    Lv2HostArea host (editor);

    // JUCE's constrainer alone keeps the proportions by stretching one side
    // past the area (the sizes it gave are in the comments).
    struct Case { juce::Point<int> area, editor; };
    const Case cases[] = {
        { { 1700, 828 }, { 1699, 807 } },     // taller than the window's proportions: 1743 x 828
        { { 2000, 760 }, { 1600, 760 } },     // wider: 2000 x 950
        { { 1130, 560 }, { 1128, 536 } },     // taller, near the smallest window: 1179 x 560
        { { 1000, 538 }, { 1120, 532 } },     // smaller than the smallest window: the smallest (1133 x 538)
        { { 4000, 2000 }, { 3200, 1520 } },   // larger than the largest: 4000 x 1900
        { { 2400, 1140 }, { 2400, 1140 } },   // in proportion: as given
    };

    for (const auto& c : cases)
    {
        host.setSize (c.area.x, c.area.y);
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (c.editor.x, c.editor.y)) << "in " << c.area.toString();
    }

    // The resize corner still sizes the editor, and the host's area follows it.
    editor.setBoundsConstrained ({ 2001, 950 });
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (2001, 950));
    EXPECT_EQ (host.getBounds(), juce::Rectangle<int> (2001, 950));

    // The size the user gave through the host's window is the one remembered.
    host.setSize (1700, 828);
    EXPECT_EQ (sizeInProjectOf (lv2Processor), juce::Point<int> (1699, 807));
}

TEST_F (EditorTest, InAnLv2HostTheWindowTellsItsHostItsSmallestAndLargestSize)
{
    // suil, through which Ardour and jalv embed the window, takes the size
    // the window opened with as the smallest of the host's window unless the
    // window's size hints say otherwise: the user could never make it
    // smaller again.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    VelornAudioProcessor lv2Processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    VelornAudioProcessorEditor editor (lv2Processor);
    Lv2HostArea host (editor);
    host.addToDesktop (0);
    ASSERT_NE (host.getPeer(), nullptr);
    const auto window = (unsigned long) host.getPeer()->getNativeHandle();

    const auto expectLimits = [window] (double scale, const char* when)
    {
        const auto limits = sizeLimitsOf (window);
        ASSERT_TRUE (limits.has_value()) << when;
        EXPECT_EQ (limits->minWidth, juce::roundToInt (1120 * scale)) << when;
        EXPECT_EQ (limits->minHeight, juce::roundToInt (532 * scale)) << when;
        EXPECT_EQ (limits->maxWidth, juce::roundToInt (3200 * scale)) << when;
        EXPECT_EQ (limits->maxHeight, juce::roundToInt (1520 * scale)) << when;
    };

    expectLimits (1.0, "on opening");
    // JUCE sizes the native window again as it first paints it.
    host.setVisible (true);
    host.getPeer()->performAnyPendingRepaintsNow();
    expectLimits (1.0, "after the first paint");
    // JUCE replaces the hints whenever it sizes the native window.
    host.setSize (2400, 1140);
    expectLimits (1.0, "after the host's window was resized");
    editor.setBoundsConstrained ({ 2001, 950 });
    expectLimits (1.0, "after the resize corner");
    editor.setScaleFactor (1.5f);
    host.followEditor();
    expectLimits (1.5, "at a host's scale of 1.5");
}

TEST_F (EditorTest, ClosingSoonAfterAResizeKeepsTheNewSize)
{
    openEditor().setSize (2400, 1140);
    closeEditor();
    EXPECT_EQ (sizeInSettingsFile(), juce::Point<int> (2400, 1140));
    EXPECT_EQ (sizeInProject().x, 2400);

    // A smaller size forced by a host is laid out but not remembered.
    openEditor().setSize (800, 380);
    EXPECT_EQ (inspect()["inputGainKnob"].getBounds(), juce::Rectangle<int> (19, 81, 52, 56));
    closeEditor();
    EXPECT_EQ (sizeInSettingsFile(), juce::Point<int> (2400, 1140));
}

TEST_F (EditorTest, ASizeTheDiskCannotTakeInFullLeavesTheSizeSavedBefore)
{
    // JUCE's own save did not notice a write that a full disk cut short: the
    // settings file cut short replaced the good one, and the next window
    // opened at the fallback size instead of the one the user left.
    openEditor().setSize (2000, 950);
    closeEditor();
    juce::MemoryBlock before;
    ASSERT_TRUE (settingsFile().loadFileAsData (before));

    openEditor().setSize (2400, 1140);   // a file a byte longer
    {
        const FileSizeLimit limit ((rlim_t) before.getSize() - 1);
        closeEditor();
    }

    juce::MemoryBlock after;
    ASSERT_TRUE (settingsFile().loadFileAsData (after));
    EXPECT_EQ (after, before);
    EXPECT_EQ (settingsFile().getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file left";
    restoreSizeInProject (std::nullopt);
    EXPECT_EQ (openEditor().getBounds().getBottomRight(), onThisScreen ({ 2000, 950 }));
}

TEST_F (EditorTest, UnreadableSettingsFileOpensAtTheFallbackSize)
{
    const std::vector<std::pair<const char*, juce::MemoryBlock>> files {
        { "not XML", bytesOf ("guiWidth=2000\nguiHeight=950\n") },
        { "cut short", bytesOf ("<?xml version=\"1.0\"?>\n<PROPERTIES>\n  <VALUE name=\"guiWidth\" val=\"20") },
        { "not UTF-8", bytesOf ("<PROPERTIES><VALUE name=\"guiWidth\" val=\"2000\xF0\"/></PROPERTIES>\xF0") },
        { "non-numeric sizes", bytesOf ("<PROPERTIES><VALUE name=\"guiWidth\" val=\"wide\"/>"
                                                  "<VALUE name=\"guiHeight\" val=\"12px\"/></PROPERTIES>") },
        // Each would take the window, and the host, down with JUCE's parser.
        { "nested 100 000 deep", bytesOf (("<PROPERTIES>" + juce::String::repeatedString ("<VALUE name=\"guiWidth\" val=\"2000\">", 100000)
                                           + juce::String::repeatedString ("</VALUE>", 100000) + "</PROPERTIES>").toRawUTF8()) },
        { "a document type whose entity names itself", bytesOf ("<!DOCTYPE r [<!ENTITY a \"&xa;\">]><PROPERTIES><VALUE name=\"&a;\" val=\"2000\"/></PROPERTIES>") },
    };

    for (const auto& [what, bytes] : files)
    {
        ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (settingsFile().replaceWithData (bytes.getData(), bytes.getSize()));
        restoreSizeInProject (std::nullopt);

        EXPECT_EQ (openEditor().getBounds().getBottomRight(), onThisScreen ({ 1600, 760 })) << what;
        closeEditor();
        // The next save replaces what could not be read.
        EXPECT_EQ (sizeInSettingsFile(), juce::Point<int> (1600, 760)) << what;
    }

    // A named pipe in the file's place: reading it waited for a writer for
    // good, and the host with it.
    ASSERT_TRUE (settingsFile().deleteFile());
    ASSERT_EQ (::mkfifo (settingsFile().getFullPathName().toRawUTF8(), 0600), 0);
    restoreSizeInProject (std::nullopt);
    EXPECT_EQ (openEditor().getBounds().getBottomRight(), onThisScreen ({ 1600, 760 }));
    closeEditor();
    EXPECT_EQ (sizeInSettingsFile(), juce::Point<int> (1600, 760));
}

TEST (DesktopScale, XftDpiSetsTheScaleJuceDoesNotApply)
{
    using namespace velorn::desktopScale;
    EXPECT_DOUBLE_EQ (dpiInResources ("Xcursor.size:\t24\nXft.dpi:\t192\nXft.antialias:\t1\n"), 192.0);
    EXPECT_DOUBLE_EQ (dpiInResources ("  Xft.dpi: 144  "), 144.0);
    for (const auto* nonsense : { "", "Xft.dpi:", "Xft.dpi:\tlarge", "Xft.dpi:\t-192", "Xft.dpi:\t9600", "Xft.antialias:\t1" })
        EXPECT_EQ (dpiInResources (nonsense), 0.0) << nonsense;

    struct Case { double dpi, juceScale; float extra; };
    const Case cases[] = {
        { 192.0, 1.0, 2.0f },   // a 4K desktop JUCE does not see as scaled
        { 144.0, 1.0, 1.5f },
        { 192.0, 2.0, 1.0f },   // JUCE already draws at twice the size
        { 96.0, 1.0, 1.0f }, { 0.0, 1.0, 1.0f }, { 72.0, 1.0, 1.0f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (extraScale (c.dpi, c.juceScale), c.extra) << c.dpi << " at " << c.juceScale;
}

TEST_F (EditorTest, AHostSavingOrLoadingOnAnotherThreadWhileTheWindowIsResizedKeepsWholeSizes)
{
    // Some hosts save and load the project's state on a thread of their own
    // while the user may be resizing the window.
    const std::array<juce::Point<int>, 3> sizes { { { 1600, 760 }, { 2400, 1140 }, { 2000, 950 } } };
    auto& editor = openEditor();
    editor.setSize (sizes[0].x, sizes[0].y);

    juce::MemoryBlock restoring;
    {
        VelornAudioProcessor other;
        other.windowSize.remember (sizes[2].x, sizes[2].y);
        other.getStateInformation (restoring);
    }

    std::atomic<bool> resizing { true };
    std::atomic<int> saves { 0 }, tornSaves { 0 };
    std::thread host ([&]
    {
        for (int i = 0; resizing.load(); ++i)
        {
            if (i % 4 == 3)
            {
                processor.setStateInformation (restoring.getData(), (int) restoring.getSize());
                continue;
            }

            juce::MemoryBlock chunk;
            processor.getStateInformation (chunk);
            const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
            const juce::Point<int> saved { xml->getIntAttribute ("guiWidth"), xml->getIntAttribute ("guiHeight") };
            ++saves;

            if (std::find (sizes.begin(), sizes.end(), saved) == sizes.end())
                ++tornSaves;
        }
    });

    for (int i = 0; i < 400 || saves.load() < 1000; ++i)
        editor.setSize (sizes[(size_t) (i % 2)].x, sizes[(size_t) (i % 2)].y);

    resizing = false;
    host.join();
    EXPECT_EQ (tornSaves.load(), 0) << "of " << saves.load() << " saves";
}
