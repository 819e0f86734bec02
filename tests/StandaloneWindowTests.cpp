// The real Standalone application on a private virtual display: it opens
// Velorn's window at the size the user left it, shows the track's level on
// its meters, resizes within its limits, and closes cleanly keeping the new
// size. Its input is a square wave at -6 dBFS, played through ALSA's file
// plug-in from a home folder of the test's own.

#include "ChildProcesses.h"
#include "EmptyHomeFolder.h"
#include "SyntheticPointer.h"
#include "WindowManagerAtoms.h"
#include "X11Windows.h"
#include "editor/Palette.h"
#include "editor/WindowSettings.h"
#include "../tools/render/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <csignal>
#include <thread>

using namespace velorn;
using namespace velorn::test;

namespace
{
    constexpr float designWidth = 1600.0f;
    constexpr float designHeight = 760.0f;

    /** ALSA's default device reads the input from a file and discards the output. */
    juce::String alsaConfiguration (const juce::File& input)
    {
        return "pcm.!default {\n"
               "    type plug\n"
               "    slave { pcm \"velorninput\"; format FLOAT_LE; rate 48000; channels 2 }\n"
               "}\n"
               "pcm.velorninput {\n"
               "    type file\n"
               "    slave.pcm \"null\"\n"
               "    file \"/dev/null\"\n"
               "    infile \"" + input.getFullPathName() + "\"\n"
               "    format \"raw\"\n"
               "}\n";
    }

    /** A 1 kHz square wave at half of full scale, stereo float, for a minute. */
    void writeSquareWave (const juce::File& file)
    {
        juce::MemoryBlock block;
        constexpr int period = 48;

        for (int i = 0; i < period; ++i)
        {
            const auto v = i < period / 2 ? 0.5f : -0.5f;
            block.append (&v, sizeof v);
            block.append (&v, sizeof v);
        }

        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());

        for (int repeat = 0; repeat < 60 * 1000; ++repeat)
            out.write (block.getData(), block.getSize());
    }

    struct Picture
    {
        juce::Image image;
        juce::Point<int> origin;   ///< the editor's top-left corner on the screen
        float sx = 1.0f, sy = 1.0f;

        juce::Colour at (float designX, float designY) const
        {
            return image.getPixelAt (origin.x + juce::roundToInt (designX * sx), origin.y + juce::roundToInt (designY * sy));
        }
    };

    int channelDistance (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
    }

    std::optional<WindowGeometry> waitForWindow (int timeoutMs, const std::string& name = "Velorn")
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (juce::Time::getMillisecondCounter() < deadline)
        {
            if (auto window = findTopLevelWindow (name))
                return window;

            juce::Thread::sleep (100);
        }

        return std::nullopt;
    }

    /** The screen's pixels where the window lies, as ImageMagick's import reads them. */
    juce::Image screenshot (const juce::File& folder, const WindowGeometry& window)
    {
        const auto file = folder.getChildFile ("screen.png");
        const auto area = juce::String (window.width) + "x" + juce::String (window.height) + "+" + juce::String (window.x) + "+"
                        + juce::String (window.y);
        juce::ChildProcess import;

        if (! import.start (juce::StringArray { "import", "-window", "root", "-crop", area, "+repage", file.getFullPathName() }, 0)
            || ! import.waitForProcessToFinish (20000) || import.getExitCode() != 0)
            return {};

        return juce::PNGImageFormat::loadFrom (file);
    }

    /** One private virtual display for every test here: the X connections
        the helpers keep stay valid from test to test. */
    void useVirtualDisplay()
    {
        static render::VirtualDisplay display;   // a screen of its own, whatever DISPLAY the run has
        static const bool atoms = (createWindowManagerAtoms(), true);
        juce::ignoreUnused (atoms);
    }

    /** The application's own settings: input not muted (the file is no microphone). */
    const std::string unmutedInput = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                     "<PROPERTIES><VALUE name=\"shouldMuteInput\" val=\"0\"/></PROPERTIES>\n";

    /** The Standalone application in a home folder of its own, its window
        left at a stored size, its input the square wave. With a configHome,
        $XDG_CONFIG_HOME names that folder in the home folder. With a
        fileSizeLimit, no file it writes may grow beyond that many bytes, as
        though the disk were full (see FileSizeLimit). */
    class StandaloneApplication
    {
    public:
        StandaloneApplication (int storedWidth, int storedHeight, const juce::String& configHome = {},
                               const std::string& applicationSettings = unmutedInput, juce::int64 fileSizeLimit = 0)
        {
            useVirtualDisplay();
            movePointerTo (0, 0);   // away from the window: no tooltip over the picture

            EXPECT_TRUE (useEmptyHomeFolder());
            home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

            if (configHome.isNotEmpty())   // for this process's window settings and the application's
            {
                EXPECT_EQ (setenv ("XDG_CONFIG_HOME", home.getChildFile (configHome).getFullPathName().toRawUTF8(), 1), 0);
            }

            const auto input = home.getChildFile ("square.raw");
            writeSquareWave (input);
            EXPECT_TRUE (home.getChildFile (".asoundrc").replaceWithText (alsaConfiguration (input)));

            // The application's own settings in ~/.config: their place while
            // $XDG_CONFIG_HOME is unset, and where earlier builds kept them
            // whatever it said.
            EXPECT_TRUE (home.getChildFile (".config").createDirectory());
            EXPECT_TRUE (home.getChildFile (".config/Velorn.settings").replaceWithData (applicationSettings.data(), applicationSettings.size()));

            juce::PropertiesFile stored (windowSettings::location(), windowSettings::options());
            stored.setValue (windowSettings::widthKey, storedWidth);
            stored.setValue (windowSettings::heightKey, storedHeight);
            EXPECT_TRUE (stored.save());

            const auto binary = juce::File (VELORN_STANDALONE_BINARY);
            EXPECT_TRUE (binary.existsAsFile());
            auto command = fileSizeLimit > 0 ? fileSizeLimited (fileSizeLimit) : juce::StringArray();
            command.addArray ({ "env", "HOME=" + home.getFullPathName(), binary.getFullPathName() });
            EXPECT_TRUE (process.start (reportingSignals (command), 0));
            window = waitForWindow (20000);
        }

        ~StandaloneApplication()
        {
            if (process.isRunning())
            {
                askWindowToClose ("Velorn");

                if (! process.waitForProcessToFinish (10000))
                {
                    // The application itself, then the shell that waits for it.
                    if (const auto application = processOfWindow ("Velorn"))
                        ::kill (*application, SIGKILL);

                    process.kill();
                }
            }
        }

        /** The screen, with the editor's top-left corner and scale, for an editor of w x h screen pixels. */
        Picture picture (int editorWidth, int editorHeight)
        {
            Picture p;
            const auto border = (window->width - editorWidth) / 2;
            p.origin = { border, window->height - editorHeight - border };
            p.sx = (float) editorWidth / designWidth;
            p.sy = (float) editorHeight / designHeight;
            p.image = screenshot (home, *window);
            return p;
        }

        /** A few of the window's ticks later, the 1600 x 760 editor as the screen then shows it. */
        void refresh (Picture& p)
        {
            juce::Thread::sleep (300);
            p = picture (1600, 760);
        }

        /** Takes pictures until one shows what a step awaits, for at most
            five seconds: on a loaded machine a key press or a repaint can
            come later than the window's next few ticks. The checks that
            follow read the last picture, so a state that never shows still
            fails them. */
        template <typename Shows>
        void refreshUntil (Picture& p, Shows&& shows)
        {
            const auto deadline = juce::Time::getMillisecondCounter() + 5000u;

            do
                refresh (p);
            while (! shows() && juce::Time::getMillisecondCounter() < deadline);
        }

        /** Where a design point of the editor lies on the screen. */
        juce::Point<int> onScreen (const Picture& p, float designX, float designY) const
        {
            return { window->x + p.origin.x + juce::roundToInt (designX * p.sx), window->y + p.origin.y + juce::roundToInt (designY * p.sy) };
        }

        juce::File home;
        juce::ChildProcess process;
        std::optional<WindowGeometry> window;
    };

    void clickAt (juce::Point<int> p, int clicks = 1)
    {
        movePointerTo (p.x, p.y);

        for (int i = 0; i < clicks; ++i)
        {
            setPointerButton (true);
            setPointerButton (false);
        }

        juce::Thread::sleep (250);
    }

    /** Drags the window's resize corner in steps with the X server's pointer,
        as a user does; the window as it then lies. */
    std::optional<WindowGeometry> dragResizeCorner (const WindowGeometry& window, int steps, juce::Point<int> eachStep)
    {
        const juce::Point<int> corner (window.x + window.width - 4, window.y + window.height - 4);
        movePointerTo (corner.x, corner.y);
        setPointerButton (true);

        for (int step = 1; step <= steps; ++step)
        {
            movePointerTo (corner.x + eachStep.x * step, corner.y + eachStep.y * step);
            juce::Thread::sleep (30);
        }

        setPointerButton (false);
        movePointerTo (0, 0);
        juce::Thread::sleep (500);
        return findTopLevelWindow ("Velorn");
    }

    /** How many pixels of a design rectangle are close to a colour. */
    int pixelsNear (const Picture& p, juce::Rectangle<float> design, juce::Colour colour, int within = 60)
    {
        int count = 0;

        for (auto y = design.getY(); y < design.getBottom(); y += 1.0f / p.sy)
            for (auto x = design.getX(); x < design.getRight(); x += 1.0f / p.sx)
                count += channelDistance (p.at (x, y), colour) < within ? 1 : 0;

        return count;
    }

    /** Whether an EQ band's column shows its accent bar lit (bands from 0, LOW). */
    bool bandAccentLit (const Picture& p, int band)
    {
        return channelDistance (p.at (668.0f + 81.0f * (float) band + 38.0f, 511.5f), palette::bandColours[(size_t) band]) < 60;
    }

    /** Whether a focus view is open: its title's blue over the main view's header. */
    bool focusViewShows (const Picture& p)
    {
        const juce::Rectangle<float> focusViewTitle (198, 108, 250, 22);
        return pixelsNear (p, focusViewTitle, palette::blue.brighter (0.18f)) > 5;
    }
}

TEST (StandaloneWindow, OpensAtTheStoredSizeShowsTheTrackResizesAndClosesCleanly)
{
    // The size the user left the window at.
    StandaloneApplication app (1400, 665);
    auto& application = app.process;
    auto& window = app.window;
    const auto& home = app.home;
    const auto settings = windowSettings::location();
    ASSERT_TRUE (window.has_value()) << "no Velorn window appeared";

    // The window frames the editor with a thin border and holds the
    // application's title bar above it.
    const auto border = (window->width - 1400) / 2;
    const auto titleBar = window->height - 665 - 2 * border;
    EXPECT_GE (border, 0);
    EXPECT_LT (border, 10);
    EXPECT_GT (titleBar, 0);
    EXPECT_LT (titleBar, 80);

    // Wait until the meters show the input (they need a few blocks).
    const juce::Rectangle<float> inputMeter (47, 402, 18, 245);
    const auto segmentY = [&inputMeter] (int i) { return inputMeter.getY() + ((float) i + 0.5f) * inputMeter.getHeight() / 24.0f; };
    Picture picture;
    picture.origin = { border, border + titleBar };
    picture.sx = 1400.0f / designWidth;
    picture.sy = 665.0f / designHeight;

    for (int attempt = 0; attempt < 40; ++attempt)
    {
        picture.image = screenshot (home, *window);
        ASSERT_TRUE (picture.image.isValid());

        if (channelDistance (picture.at (inputMeter.getCentreX(), segmentY (23)), palette::blue) < 40)
            break;

        juce::Thread::sleep (250);
    }

    // -6 dBFS lights 22 of the 24 segments: blue at the bottom, amber at
    // segment 2, the two red ones at the top dark.
    EXPECT_LT (channelDistance (picture.at (inputMeter.getCentreX(), segmentY (23)), palette::blue), 40);
    EXPECT_LT (channelDistance (picture.at (inputMeter.getCentreX(), segmentY (2)), palette::amber), 40);
    EXPECT_GT (channelDistance (picture.at (inputMeter.getCentreX(), segmentY (1)), palette::red), 200);

    // The background between the INPUT and FREQUENCY RESPONSE boxes: the
    // window's vertical gradient (on a row without a scan line).
    for (const auto designY : { 300.0f, 500.0f })
    {
        auto pixelY = juce::roundToInt (designY * picture.sy);
        pixelY += pixelY % 4 == 0 ? 1 : 0;
        const auto expected = palette::backgroundTop.interpolatedWith (palette::ink, (float) pixelY / 665.0f);
        const auto pixel = picture.image.getPixelAt (picture.origin.x + juce::roundToInt (165.0f * picture.sx), picture.origin.y + pixelY);
        EXPECT_LE (channelDistance (pixel, expected), 9) << pixel.toDisplayString (false) << " against " << expected.toDisplayString (false);
    }

    // The INPUT box stands out of the background, and its outline out of both.
    const auto outside = picture.at (12.0f, 600.0f);
    const auto inside = picture.at (30.0f, 600.0f);
    EXPECT_GT (channelDistance (inside, outside), 12) << inside.toDisplayString (false) << " " << outside.toDisplayString (false);

    // The flow buttons carry their texts: bright pixels inside each box.
    for (int slot = 1; slot <= 3; ++slot)
    {
        int bright = 0;

        for (float dx = 4; dx < 86; dx += 1.0f / picture.sx)
            for (float dy = 8; dy < 24; dy += 1.0f / picture.sy)
                bright += picture.at (586.0f + 112.0f * (float) slot + dx, 18.0f + dy).getBrightness() > 0.55f ? 1 : 0;

        EXPECT_GT (bright, 15) << "flow button " << slot;
    }

    // The window gives the desktop the application's icon for its task bar:
    // a knob with its arc in the window's blue, on a dark face with round
    // corners (the packaged velorn.svg, at 128 x 128).
    const auto icon = iconOf ("Velorn");
    ASSERT_TRUE (icon.has_value()) << "the window gives no icon";
    ASSERT_EQ (icon->width, 128);
    ASSERT_EQ (icon->height, 128);
    EXPECT_EQ (icon->at (0, 0) >> 24, 0u) << "a round corner is transparent";
    EXPECT_LT (channelDistance (juce::Colour (icon->at (25, 64)), palette::blue), 12) << "the arc's left side";
    EXPECT_LT (channelDistance (juce::Colour (icon->at (64, 64)), palette::panelLight), 12) << "the knob: " << juce::Colour (icon->at (64, 64)).toDisplayString (true);
    EXPECT_EQ (icon->at (64, 64) >> 24, 0xFFu);

    // Drag the resize corner far up and left: the window stops at its smallest size.
    window = dragResizeCorner (*window, 20, { -50, -30 });
    ASSERT_TRUE (window.has_value());
    EXPECT_EQ (window->width - 2 * border, 1120);
    EXPECT_EQ (window->height - titleBar - 2 * border, 532);

    // Closing the window quits the application normally and keeps the new size.
    ASSERT_TRUE (askWindowToClose ("Velorn"));
    ASSERT_TRUE (application.waitForProcessToFinish (20000)) << "the application did not quit";
    EXPECT_EQ (application.getExitCode(), 0u);

    juce::PropertiesFile stored (settings, windowSettings::options());
    EXPECT_EQ (stored.getIntValue (windowSettings::widthKey), 1120);
    EXPECT_EQ (stored.getIntValue (windowSettings::heightKey), 532);
}

TEST (StandaloneWindow, TypingClickingDraggingAndTabbingShowAtOnce)
{
    StandaloneApplication app (1600, 760);
    ASSERT_TRUE (app.window.has_value()) << "no Velorn window appeared";
    ASSERT_TRUE (giveInputFocus ("Velorn"));   // as a window manager does for a new window
    juce::Thread::sleep (1500);
    auto p = app.picture (1600, 760);
    ASSERT_TRUE (p.image.isValid());
    const auto at = [&] (float x, float y) { return app.onScreen (p, x, y); };
    const auto accentLit = [&] (int band) { return bandAccentLit (p, band); };

    // A double-click on a knob returns it to its default and opens no view.
    clickAt (at (90, 218), 2);
    app.refresh (p);
    EXPECT_FALSE (focusViewShows (p)) << "a focus view opened";

    // Typing into the LOW MID gain field: the editor fills the field and shows the typed text.
    clickAt (at (787, 550), 2);
    ASSERT_TRUE (typeKey ("6"));
    const juce::Rectangle<float> fieldInside (757, 541, 60, 18);
    const auto editing = palette::ink.brighter (0.08f);
    const auto editorFills = [&] { return pixelsNear (p, fieldInside, editing, 12) > 500; };
    const auto typedPixels = [&]
    {
        int typed = 0;

        for (float x = 770; x < 804; x += 1.0f)
            for (float y = 542; y < 558; y += 1.0f)
                typed += p.at (x, y).getBrightness() > 0.6f ? 1 : 0;

        return typed;
    };
    app.refreshUntil (p, [&] { return editorFills() && typedPixels() > 3; });
    EXPECT_TRUE (editorFills()) << "the text editor does not fill the field";
    EXPECT_GT (typedPixels(), 3) << "the typed text does not show in the field's middle";
    ASSERT_TRUE (typeKey ("Return"));
    app.refreshUntil (p, [&] { return accentLit (1); });
    EXPECT_TRUE (accentLit (1)) << "typing into a field left its band drawn off";

    // The MID 2 band's IN switch.
    EXPECT_FALSE (accentLit (3));
    clickAt (at (949, 491));
    app.refreshUntil (p, [&] { return accentLit (3); });
    EXPECT_TRUE (accentLit (3)) << "the band switch left its column drawn off";

    // Dragging the HIGH MID marker (3 kHz, 0 dB) up.
    const auto markerX = 188.0f + 13.0f + 928.0f * std::log (3000.0f / 20.0f) / std::log (1100.0f);
    const auto marker = at (markerX, 140.0f + 10.0f + 111.0f);
    EXPECT_FALSE (accentLit (4));
    movePointerTo (marker.x, marker.y);
    setPointerButton (true);

    for (int step = 1; step <= 6; ++step)
    {
        movePointerTo (marker.x, marker.y - 5 * step);
        juce::Thread::sleep (30);
    }

    setPointerButton (false);
    app.refreshUntil (p, [&] { return accentLit (4); });
    EXPECT_TRUE (accentLit (4)) << "dragging a marker left its column drawn off";

    // From the window's background (a click there gives it the keyboard),
    // Tab reaches the first flow button, then the next, with a ring around each.
    clickAt (at (10, 60));
    ASSERT_TRUE (typeKey ("Tab"));
    const auto ringColour = palette::blue.brighter (0.35f);
    const juce::Rectangle<float> aboveFirst (700, 12, 86, 5), aboveSecond (812, 12, 86, 5);
    app.refreshUntil (p, [&] { return pixelsNear (p, aboveFirst, ringColour) > 20; });
    EXPECT_GT (pixelsNear (p, aboveFirst, ringColour), 20) << "no focus ring after Tab";
    ASSERT_TRUE (typeKey ("Tab"));
    app.refreshUntil (p, [&] { return pixelsNear (p, aboveSecond, ringColour) > 20 && pixelsNear (p, aboveFirst, ringColour) < 5; });
    EXPECT_GT (pixelsNear (p, aboveSecond, ringColour), 20) << "the focus ring did not move on";
    EXPECT_LT (pixelsNear (p, aboveFirst, ringColour), 5);
}

TEST (StandaloneWindow, TheGatesFocusViewShowsAndEditsItsKey)
{
    StandaloneApplication app (1600, 760);
    ASSERT_TRUE (app.window.has_value()) << "no Velorn window appeared";
    ASSERT_TRUE (giveInputFocus ("Velorn"));
    juce::Thread::sleep (1500);
    auto p = app.picture (1600, 760);
    ASSERT_TRUE (p.image.isValid());
    const auto at = [&] (float x, float y) { return app.onScreen (p, x, y); };
    const juce::Rectangle<float> externalSwitch (562, 112, 66, 17), listenSwitch (818, 112, 60, 17);
    const juce::Rectangle<float> noKeySignal (888, 112, 126, 17), gateLamp (566, 422, 29, 17);
    const auto lit = palette::blue.brighter (0.35f);

    // A double-click on the gate's free area opens its view, with the key row
    // in its header; the standalone application has no key input.
    clickAt (at (540, 582), 2);
    app.refreshUntil (p, [&] { return focusViewShows (p); });
    ASSERT_TRUE (focusViewShows (p)) << "the gate's view did not open";
    EXPECT_LT (pixelsNear (p, externalSwitch, lit), 5);
    EXPECT_LT (pixelsNear (p, noKeySignal, palette::amber), 5);

    clickAt (at (595, 120));
    app.refreshUntil (p, [&] { return pixelsNear (p, externalSwitch, lit) > 20 && pixelsNear (p, noKeySignal, palette::amber) > 20; });
    EXPECT_GT (pixelsNear (p, externalSwitch, lit), 20) << "EXT KEY did not light";
    EXPECT_GT (pixelsNear (p, noKeySignal, palette::amber), 20) << "no \"NO KEY SIGNAL\"";

    clickAt (at (848, 120));
    app.refreshUntil (p, [&] { return pixelsNear (p, listenSwitch, palette::amber.brighter (0.35f), 70) > 20; });
    EXPECT_GT (pixelsNear (p, listenSwitch, palette::amber.brighter (0.35f), 70), 20) << "LISTEN did not light";

    // Closed again, the main view's KEY lamp is lit and filled (the gate's key is played).
    clickAt (at (1391, 122));
    app.refreshUntil (p, [&] { return pixelsNear (p, gateLamp, palette::amber) > 150; });
    EXPECT_GT (pixelsNear (p, gateLamp, palette::amber), 150) << "no filled KEY lamp in the main view";
}

TEST (StandaloneWindow, OpensAtTwiceItsSizeOnADesktopScaledByXftDpi)
{
    useVirtualDisplay();
    const ScaledDesktop desktop;
    ASSERT_TRUE (desktop.isSet());

    StandaloneApplication app (1400, 665);
    ASSERT_TRUE (app.window.has_value()) << "no Velorn window appeared";
    juce::Thread::sleep (1500);
    app.window = findTopLevelWindow ("Velorn");

    // 1400 x 665 logical pixels are 2800 x 1330 on the screen, and the
    // application's title bar is twice its usual height as well.
    const auto border = (app.window->width - 2800) / 2;
    EXPECT_GE (border, 0);
    EXPECT_LT (border, 20);
    const auto titleBar = app.window->height - 1330 - 2 * border;
    EXPECT_GT (titleBar, 40);
    EXPECT_LT (titleBar, 160);

    // Drawn at the screen's resolution: the header's one-unit rule is two
    // sharp rows at twice the size, not a blurred enlargement of one.
    const auto p = app.picture (2800, 1330);
    ASSERT_TRUE (p.image.isValid());
    const auto row = [&] (int physicalY)
    {
        return p.image.getPixelAt (p.origin.x + 1400, p.origin.y + physicalY);
    };
    // The rule covers design rows 68.5 to 69.5: screen rows 137 and 138.
    const auto ruleY = juce::roundToInt (68.5f * p.sy);
    const auto background = row (ruleY - 3);
    EXPECT_GT (channelDistance (row (ruleY), background), 30) << row (ruleY).toDisplayString (false);
    EXPECT_GT (channelDistance (row (ruleY + 1), background), 30) << row (ruleY + 1).toDisplayString (false);
    EXPECT_LT (channelDistance (row (ruleY + 3), background), 12);
    EXPECT_LT (channelDistance (row (ruleY - 1), background), 12);
}

TEST (StandaloneWindow, AWindowTooLargeForTheScreenOpensOnItAndKeepsItsSizeForALargerOne)
{
    // The largest window, stored on a larger screen, here at twice the size
    // on a screen of 3300 x 1600 pixels: 6400 x 3040 would not fit.
    useVirtualDisplay();
    const ScaledDesktop desktop;
    ASSERT_TRUE (desktop.isSet());
    const auto screen = screenGeometry();
    ASSERT_TRUE (screen.has_value());
    ASSERT_EQ (screen->width, 3300);
    ASSERT_EQ (screen->height, 1600);

    StandaloneApplication app (3200, 1520);
    ASSERT_TRUE (app.window.has_value()) << "no Velorn window appeared";
    juce::Thread::sleep (1500);
    auto window = findTopLevelWindow ("Velorn");
    ASSERT_TRUE (window.has_value());

    // All of it on the screen, its title bar and its resize corner too.
    EXPECT_GE (window->x, 0);
    EXPECT_GE (window->y, 0);
    EXPECT_LE (window->x + window->width, screen->width);
    EXPECT_LE (window->y + window->height, screen->height);

    // In its proportions, as large as the screen leaves room for: of the
    // screen's 800 logical rows, 100 are left for title bars and frames
    // (drawn at twice the size too), and 700 rows make 1473 columns.
    const auto border = (window->width - 2946) / 2;
    EXPECT_GE (border, 0);
    EXPECT_LT (border, 20);
    const auto titleBar = window->height - 1400 - 2 * border;
    EXPECT_GT (titleBar, 40);
    EXPECT_LT (titleBar, 200);

    // Closed untouched, it keeps the size the user chose on the larger screen.
    ASSERT_TRUE (askWindowToClose ("Velorn"));
    ASSERT_TRUE (app.process.waitForProcessToFinish (20000)) << "the application did not quit";
    EXPECT_EQ (app.process.getExitCode(), 0u);
    {
        juce::PropertiesFile stored (windowSettings::location(), windowSettings::options());
        EXPECT_EQ (stored.getIntValue (windowSettings::widthKey), 3200);
        EXPECT_EQ (stored.getIntValue (windowSettings::heightKey), 1520);
    }

    // Resized by the user, it keeps the new size.
    StandaloneApplication again (3200, 1520);
    ASSERT_TRUE (again.window.has_value()) << "no Velorn window appeared";
    juce::Thread::sleep (1500);
    window = findTopLevelWindow ("Velorn");
    ASSERT_TRUE (window.has_value());
    window = dragResizeCorner (*window, 10, { -40, -19 });
    ASSERT_TRUE (window.has_value());
    const auto resizedWidth = (window->width - 2 * border) / 2;
    EXPECT_LT (resizedWidth, 1473);
    EXPECT_GE (resizedWidth, 1120);

    ASSERT_TRUE (askWindowToClose ("Velorn"));
    ASSERT_TRUE (again.process.waitForProcessToFinish (20000)) << "the application did not quit";
    EXPECT_EQ (again.process.getExitCode(), 0u);
    juce::PropertiesFile stored (windowSettings::location(), windowSettings::options());
    EXPECT_EQ (stored.getIntValue (windowSettings::widthKey), resizedWidth);
}

TEST (StandaloneWindow, ADesktopScaledBeyondTheScreensRoomForTheSmallestWindowDrawsItAsLargeAsFits)
{
    // Three times the size on a screen of 3300 x 1600 pixels: even the
    // smallest window, 3360 x 1596 at that scale, would not fit.
    useVirtualDisplay();
    const ScaledDesktop desktop (288);
    ASSERT_TRUE (desktop.isSet());
    const auto screen = screenGeometry();
    ASSERT_TRUE (screen.has_value());

    StandaloneApplication app (1600, 760);
    ASSERT_TRUE (app.window.has_value()) << "no Velorn window appeared";
    juce::Thread::sleep (1500);
    const auto window = findTopLevelWindow ("Velorn");
    ASSERT_TRUE (window.has_value());

    EXPECT_GE (window->x, 0);
    EXPECT_GE (window->y, 0);
    EXPECT_LE (window->x + window->width, screen->width);
    EXPECT_LE (window->y + window->height, screen->height);

    // The smallest window at the largest scale that fits: 1500 rows hold
    // 532 at 2.82 times the size.
    EXPECT_NEAR (window->width, 1120 * 1500 / 532, 24);
    EXPECT_GT (window->height, 1500);

    ASSERT_TRUE (askWindowToClose ("Velorn"));
    ASSERT_TRUE (app.process.waitForProcessToFinish (20000)) << "the application did not quit";
    EXPECT_EQ (app.process.getExitCode(), 0u);
    juce::PropertiesFile stored (windowSettings::location(), windowSettings::options());
    EXPECT_EQ (stored.getIntValue (windowSettings::widthKey), 1600);
    EXPECT_EQ (stored.getIntValue (windowSettings::heightKey), 760);

    // So does the state the application saved, as a host's project would:
    // opened at the size the window's limits gave it first, nothing resized it.
    juce::PropertiesFile::Options applicationOptions;
    juce::PropertiesFile application (app.home.getChildFile (".config/Velorn.settings"), applicationOptions);
    juce::MemoryBlock state;
    ASSERT_TRUE (state.fromBase64Encoding (application.getValue ("filterState")));
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute (windowSettings::widthKey), 1600);
    EXPECT_EQ (xml->getIntAttribute (windowSettings::heightKey), 760);
}

TEST (StandaloneWindow, TheApplicationKeepsItsSettingsInTheConfigFolderTakingOverTheEarlierFile)
{
    StandaloneApplication app (1600, 760, "settings");
    ASSERT_TRUE (app.window.has_value()) << "no Velorn window appeared";
    juce::Thread::sleep (1000);
    ASSERT_TRUE (askWindowToClose ("Velorn"));
    ASSERT_TRUE (app.process.waitForProcessToFinish (20000)) << "the application did not quit";
    EXPECT_EQ (app.process.getExitCode(), 0u);

    // The devices and the last state are written in $XDG_CONFIG_HOME, from
    // the earlier file's settings (the input stays unmuted, as the user left it).
    const juce::PropertiesFile::Options applicationOptions;
    juce::PropertiesFile written (app.home.getChildFile ("settings/Velorn.settings"), applicationOptions);
    EXPECT_TRUE (written.containsKey ("filterState"));
    EXPECT_EQ (written.getValue ("shouldMuteInput"), "0");

    // The earlier file is left as it was.
    juce::PropertiesFile earlier (app.home.getChildFile (".config/Velorn.settings"), applicationOptions);
    EXPECT_EQ (earlier.getAllProperties().getAllKeys().joinIntoString (","), "shouldMuteInput");

    EXPECT_EQ (unsetenv ("XDG_CONFIG_HOME"), 0);
}

TEST (StandaloneWindow, ASettingsFileThatWouldTakeTheParserDownIsMovedAsideAndTheApplicationStarts)
{
    // Nested deeper than JUCE's parser can recurse: the application crashed
    // at every start, before any window.
    const auto nested = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>"
                        + juce::String::repeatedString ("<VALUE>", 40000).toStdString() + "</PROPERTIES>\n";
    StandaloneApplication app (1600, 760, {}, nested);
    ASSERT_TRUE (app.window.has_value()) << "no Velorn window appeared";
    juce::Thread::sleep (1000);
    ASSERT_TRUE (askWindowToClose ("Velorn"));
    ASSERT_TRUE (app.process.waitForProcessToFinish (20000)) << "the application did not quit";
    EXPECT_EQ (app.process.getExitCode(), 0u);

    // The damaged file lies beside a new one, as it was.
    const auto config = app.home.getChildFile (".config");
    juce::MemoryBlock kept;
    EXPECT_TRUE (config.getChildFile ("Velorn.settings.unreadable").loadFileAsData (kept));
    EXPECT_EQ (kept.toString().toStdString(), nested);
    juce::PropertiesFile written (config.getChildFile ("Velorn.settings"), juce::PropertiesFile::Options());
    EXPECT_TRUE (written.containsKey ("filterState"));
}

namespace
{
    /** The MID 2 band's switch in the strip's state that the application
        kept in its settings file; nothing when there is none. */
    std::optional<double> keptMid2BandSwitch (const StandaloneApplication& app)
    {
        juce::PropertiesFile application (app.home.getChildFile (".config/Velorn.settings"), {});
        juce::MemoryBlock state;

        if (! state.fromBase64Encoding (application.getValue ("filterState")))
            return {};

        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        const auto* band = xml != nullptr ? xml->getChildByAttribute ("id", "mid2On") : nullptr;

        if (band == nullptr)
            return {};

        return band->getDoubleAttribute ("value");
    }

    constexpr juce::Point<float> mid2BandSwitch { 949, 491 };
}

TEST (StandaloneWindow, QuittingOnASignalKeepsTheLastSettingsAsTheCloseButtonDoes)
{
    // Ctrl-C in the terminal, `kill` or a session that ends, a terminal closed.
    for (const auto signal : { SIGINT, SIGTERM, SIGHUP })
    {
        StandaloneApplication app (1600, 760);
        ASSERT_TRUE (app.window.has_value()) << "no Velorn window appeared";
        juce::Thread::sleep (1500);
        auto p = app.picture (1600, 760);
        clickAt (app.onScreen (p, mid2BandSwitch.x, mid2BandSwitch.y));

        // The switch is on before the signal comes, as a user sees it.
        const auto mid2Lit = [&] { return bandAccentLit (p, 3); };
        app.refreshUntil (p, mid2Lit);
        ASSERT_TRUE (mid2Lit()) << "the band switch did not go on";

        const auto process = processOfWindow ("Velorn");
        ASSERT_TRUE (process.has_value());
        ASSERT_EQ (::kill (*process, signal), 0);
        ASSERT_TRUE (app.process.waitForProcessToFinish (20000)) << "the application did not quit on signal " << signal;
        EXPECT_EQ (app.process.getExitCode(), 0u) << signal;

        EXPECT_EQ (keptMid2BandSwitch (app), 1.0) << "the band switched on was lost on signal " << signal;
    }
}

TEST (StandaloneWindow, AKilledApplicationHasKeptItsSettingsOfAFewSecondsBefore)
{
    // A crash, `kill -9` or an X server that goes away gives the application
    // no chance to save: what it kept while it ran is what the next start has.
    StandaloneApplication app (1600, 760);
    ASSERT_TRUE (app.window.has_value()) << "no Velorn window appeared";
    juce::Thread::sleep (1500);
    clickAt (app.onScreen (app.picture (1600, 760), mid2BandSwitch.x, mid2BandSwitch.y));

    const auto clicked = juce::Time::getMillisecondCounter();
    constexpr juce::uint32 allowedMs = 10000;

    while (keptMid2BandSwitch (app) != 1.0 && juce::Time::getMillisecondCounter() - clicked < allowedMs)
        juce::Thread::sleep (200);

    const auto process = processOfWindow ("Velorn");
    ASSERT_TRUE (process.has_value());
    ASSERT_EQ (::kill (*process, SIGKILL), 0);
    ASSERT_TRUE (app.process.waitForProcessToFinish (20000));
    EXPECT_EQ (keptMid2BandSwitch (app), 1.0) << "the band switched on was not kept within " << allowedMs << " ms";
}

TEST (StandaloneWindow, AFullDiskKeepsTheSettingsSavedBeforeAndNeverACutShortFile)
{
    // JUCE's own save put a settings file cut short by a full disk in place
    // of the good one: the next start set it aside as unreadable, and the
    // strip's state was lost. The earlier file stays whole instead.
    std::string savedBefore;
    {
        StandaloneApplication first (1600, 760);
        ASSERT_TRUE (first.window.has_value()) << "no Velorn window appeared";
        juce::Thread::sleep (1500);
        clickAt (first.onScreen (first.picture (1600, 760), mid2BandSwitch.x, mid2BandSwitch.y));
        const auto clicked = juce::Time::getMillisecondCounter();

        while (keptMid2BandSwitch (first) != 1.0 && juce::Time::getMillisecondCounter() - clicked < 10000)
            juce::Thread::sleep (200);

        ASSERT_EQ (keptMid2BandSwitch (first), 1.0);
        savedBefore = first.home.getChildFile (".config/Velorn.settings").loadFileAsString().toStdString();
    }

    // Half the file's size: any save of it is cut short, in one write.
    StandaloneApplication second (1600, 760, {}, savedBefore, (juce::int64) savedBefore.size() / 2);
    ASSERT_TRUE (second.window.has_value()) << "no Velorn window appeared";
    juce::Thread::sleep (1500);
    auto p = second.picture (1600, 760);
    ASSERT_TRUE (bandAccentLit (p, 3)) << "the band saved on did not come back on";
    clickAt (second.onScreen (p, mid2BandSwitch.x, mid2BandSwitch.y));
    const auto mid2Off = [&] { return ! bandAccentLit (p, 3); };
    second.refreshUntil (p, mid2Off);
    ASSERT_TRUE (mid2Off()) << "the band switch did not go off";

    juce::Thread::sleep (5000);   // past the saver's wait, and the window's own saves
    askWindowToClose ("Velorn");
    ASSERT_TRUE (second.process.waitForProcessToFinish (20000));
    const auto kept = second.home.getChildFile (".config/Velorn.settings").loadFileAsString().toStdString();
    EXPECT_TRUE (kept == savedBefore) << "the settings file was replaced: " << kept.size() << " bytes, " << savedBefore.size() << " before";
    EXPECT_EQ (keptMid2BandSwitch (second), 1.0);
}

TEST (StandaloneWindow, TheOptionsMenuNeverCallsAStateCutShortSavedNorTakesAFileThatIsNotOne)
{
    // JUCE's own menu wrote the state through File::replaceWithData, which
    // does not notice a write that a full disk cuts short: it called the
    // state saved and left a file cut short in place of the earlier one. And
    // it took any file to load without a word, leaving the strip as it was.
    // Every file here may hold a kilobyte, and a state takes about three.
    StandaloneApplication app (1600, 760, {}, unmutedInput, 1024);
    ASSERT_TRUE (app.window.has_value()) << "no Velorn window appeared";
    const auto target = app.home.getChildFile ("kick");
    const std::string earlier = "notes on the kick, not a state\n";
    ASSERT_TRUE (target.replaceWithData (earlier.data(), earlier.size()));
    juce::Thread::sleep (1500);

    const auto chooseFromOptions = [&] (float itemAt)
    {
        clickAt ({ app.window->x + 30, app.window->y + 12 });   // JUCE's Options button in the title bar
        const auto menu = waitForWindow (5000, "menu");
        ASSERT_TRUE (menu.has_value()) << "the Options menu did not open";
        juce::Thread::sleep (500);   // the menu takes clicks once it has drawn
        clickAt ({ menu->x + menu->width / 2, menu->y + juce::roundToInt ((float) menu->height * itemAt) });
    };
    const auto chooseInDialog = [&] (const std::string& title, bool typeName)
    {
        const auto dialog = waitForWindow (5000, title);
        ASSERT_TRUE (dialog.has_value()) << "no \"" << title << "\" dialog";
        clickAt ({ dialog->x + dialog->width / 2, dialog->y + dialog->height - 63 });   // its file name box, all selected

        if (typeName)
        {
            for (const auto* key : { "k", "i", "c", "k" })
                ASSERT_TRUE (typeKey (key));
        }

        ASSERT_TRUE (typeKey ("Return"));
    };
    const auto dismiss = [&] (const std::string& title)
    {
        ASSERT_TRUE (giveInputFocus (title));
        ASSERT_TRUE (typeKey ("Return"));
        juce::Thread::sleep (500);
    };

    // Save current state..., over the earlier file: the disk takes a third of it.
    constexpr float saveItem = 0.40f, loadItem = 0.60f;
    chooseFromOptions (saveItem);
    chooseInDialog ("Save current state", true);
    ASSERT_TRUE (waitForWindow (5000, "File already exists").has_value());
    dismiss ("File already exists");   // overwrite it
    EXPECT_TRUE (waitForWindow (5000, "Error whilst saving").has_value()) << "a state cut short was called saved";
    EXPECT_EQ (target.loadFileAsString().toStdString(), earlier) << "the earlier file was replaced";
    dismiss ("Error whilst saving");

    // Load a saved state..., that same file: it is not one, and says so.
    chooseFromOptions (loadItem);
    chooseInDialog ("Load a saved state", false);   // the file saved to last is chosen
    EXPECT_TRUE (waitForWindow (5000, "Error whilst loading").has_value()) << "a file that is not a state was taken without a word";
    dismiss ("Error whilst loading");
}
