// The real Standalone application on a private virtual display: it opens
// Velorn's window at the size the user left it, shows the track's level on
// its meters, resizes within its limits, and closes cleanly keeping the new
// size. Its input is a square wave at -6 dBFS, played through ALSA's file
// plug-in from a home folder of the test's own.

#include "EmptyHomeFolder.h"
#include "SyntheticPointer.h"
#include "WindowManagerAtoms.h"
#include "X11Windows.h"
#include "editor/Palette.h"
#include "editor/WindowSettings.h"
#include "../tools/render/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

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

    std::optional<WindowGeometry> waitForWindow (int timeoutMs)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (juce::Time::getMillisecondCounter() < deadline)
        {
            if (auto window = findTopLevelWindow ("Velorn"))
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
}

TEST (StandaloneWindow, OpensAtTheStoredSizeShowsTheTrackResizesAndClosesCleanly)
{
    const auto binary = juce::File (VELORN_STANDALONE_BINARY);
    ASSERT_TRUE (binary.existsAsFile());

    render::VirtualDisplay display;   // a screen of its own, whatever DISPLAY the run has
    createWindowManagerAtoms();
    movePointerTo (0, 0);             // away from the window: no tooltip over the picture

    ASSERT_TRUE (useEmptyHomeFolder());
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto input = home.getChildFile ("square.raw");
    writeSquareWave (input);
    ASSERT_TRUE (home.getChildFile (".asoundrc").replaceWithText (alsaConfiguration (input)));

    // The application's own settings: input not muted (the file is no microphone).
    ASSERT_TRUE (home.getChildFile (".config").createDirectory());
    ASSERT_TRUE (home.getChildFile (".config/Velorn.settings")
                     .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<PROPERTIES><VALUE name=\"shouldMuteInput\" val=\"0\"/></PROPERTIES>\n"));

    // The size the user left the window at.
    const auto settings = windowSettings::location();
    {
        juce::PropertiesFile stored (settings, windowSettings::options());
        stored.setValue (windowSettings::widthKey, 1400);
        stored.setValue (windowSettings::heightKey, 665);
        ASSERT_TRUE (stored.save());
    }

    juce::ChildProcess application;
    ASSERT_TRUE (application.start (juce::StringArray { "env", "HOME=" + home.getFullPathName(), binary.getFullPathName() }, 0));

    auto window = waitForWindow (20000);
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

    // Drag the resize corner far up and left: the window stops at its smallest size.
    const juce::Point<int> corner (window->x + window->width - 4, window->y + window->height - 4);
    movePointerTo (corner.x, corner.y);
    setPointerButton (true);

    for (int step = 1; step <= 20; ++step)
    {
        movePointerTo (corner.x - 50 * step, corner.y - 30 * step);
        juce::Thread::sleep (30);
    }

    setPointerButton (false);
    movePointerTo (0, 0);
    juce::Thread::sleep (500);
    window = findTopLevelWindow ("Velorn");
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
