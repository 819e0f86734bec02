// How single knobs and switches are drawn: sampled pixels against the palette.

#include "editor/EditorFonts.h"
#include "editor/Palette.h"
#include "editor/VelornLookAndFeel.h"

#include <gtest/gtest.h>

#include <functional>

using namespace velorn;

namespace
{

    /** Largest difference of the three colour channels. */
    int distance (juce::Colour a, juce::Colour b)
    {
        return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                           std::abs (a.getBlue() - b.getBlue()));
    }

    juce::Colour over (juce::Colour background, juce::Colour c) { return background.overlaidWith (c); }

    constexpr int tolerance = 3;

    /** Paints c over an opaque ink background at a physical pixel scale, as
        the window system's repaint does, its own alpha applied. */
    juce::Image pictureAt (juce::Component& c, float pixelScale, bool ignoringItsAlpha = false)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * pixelScale),
                           juce::roundToInt ((float) c.getHeight() * pixelScale), true);
        juce::Graphics g (image);
        g.fillAll (palette::ink);
        g.addTransform (juce::AffineTransform::scale (pixelScale));
        c.paintEntireComponent (g, ignoringItsAlpha);
        return image;
    }

    /** Paints c over an opaque ink background, its own alpha ignored. */
    juce::Image picture (juce::Component& c) { return pictureAt (c, 1.0f, true); }

    /** Largest channel difference over two images of the same size. */
    int largestDifference (const juce::Image& a, const juce::Image& b)
    {
        int largest = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                largest = juce::jmax (largest, distance (a.getPixelAt (x, y), b.getPixelAt (x, y)),
                                      std::abs (a.getPixelAt (x, y).getAlpha() - b.getPixelAt (x, y).getAlpha()));

        return largest;
    }

    /** A rotary knob in the window's sweep, as the editor makes them. */
    struct TestKnob
    {
        explicit TestKnob (juce::LookAndFeel& lookAndFeel)
        {
            knob.setLookAndFeel (&lookAndFeel);
            knob.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
            knob.setColour (juce::Slider::rotarySliderFillColourId, palette::cutFilterColour);
            knob.setRange (0.0, 1.0);
            knob.setValue (0.5);
            knob.setSize (108, 104);
        }

        ~TestKnob() { knob.setLookAndFeel (nullptr); }

        juce::Slider knob { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox };
    };
}

TEST (LookAndFeel, SwitchPlateAndLampFollowTheToggleState)
{
    VelornLookAndFeel lookAndFeel;
    juce::ToggleButton compact ("IN");
    compact.setLookAndFeel (&lookAndFeel);
    compact.setSize (36, 21);

    struct Case { bool on; juce::Colour plate; juce::Colour lamp; };
    const std::vector<Case> cases {
        { true, over (palette::ink, palette::blue.withAlpha ((juce::uint8) 0x1F)), palette::blue.brighter (0.35f) },
        { false, over (palette::ink, palette::ink.withAlpha ((juce::uint8) 0xA8)),
          over (over (palette::ink, palette::ink.withAlpha ((juce::uint8) 0xA8)), palette::muted.withAlpha ((juce::uint8) 0x61)) },
    };

    for (const auto& c : cases)
    {
        compact.setToggleState (c.on, juce::dontSendNotification);
        const auto image = picture (compact);
        // Plate: inside the outline, left of the lamp; lamp: its centre (9, h / 2).
        EXPECT_LE (distance (image.getPixelAt (3, 15), c.plate), tolerance) << "plate, on " << c.on;
        EXPECT_LE (distance (image.getPixelAt (9, 10), c.lamp), tolerance) << "lamp, on " << c.on;
    }

    // The outline: blue brightened when on, line when off.
    compact.setToggleState (true, juce::dontSendNotification);
    const auto outlineOn = picture (compact).getPixelAt (18, 1);
    EXPECT_GT (outlineOn.getBlue(), outlineOn.getRed() + 60);
    compact.setToggleState (false, juce::dontSendNotification);
    const auto outlineOff = picture (compact).getPixelAt (18, 1);
    EXPECT_LT (std::abs (outlineOff.getBlue() - outlineOff.getRed()), 40);

    compact.setLookAndFeel (nullptr);
}

TEST (LookAndFeel, SwitchedOffCutKnobShowsOnlyTheStubWhilePointerFollows)
{
    VelornLookAndFeel lookAndFeel;
    TestKnob test (lookAndFeel);
    auto& knob = test.knob;

    // s = 104, body side 88, centre (54, 52); the arcs have radius 47.
    const juce::Point<float> centre (54.0f, 52.0f);
    const auto onArc = [&] (float angle) { return centre + juce::Point<float> (std::sin (angle), -std::cos (angle)) * 47.0f; };
    const auto start = juce::MathConstants<float>::pi * 1.25f;
    const auto sweep = juce::MathConstants<float>::pi * 1.5f;
    const auto pixel = [] (const juce::Image& image, juce::Point<float> p) { return image.getPixelAt (juce::roundToInt (p.x), juce::roundToInt (p.y)); };

    struct Case { const char* id; float alpha; bool dimmed; };
    const std::vector<Case> cases {
        { "LOW CUT", 0.44f, true }, { "HIGH CUT", 0.44f, true }, { "LOW CUT", 0.75f, false },
        { "Low Cut", 0.44f, false }, { "LOW CUT", 1.0f, false },
    };

    for (const auto& c : cases)
    {
        knob.setComponentID (c.id);
        knob.setAlpha (c.alpha);
        const auto image = picture (knob);
        const auto top = pixel (image, onArc (start + 0.5f * sweep));
        const auto stub = pixel (image, onArc (start + 0.03f * sweep));

        // The value arc at half the sweep is the accent unless the knob is dimmed.
        EXPECT_EQ (distance (top, palette::cutFilterColour) <= 12, ! c.dimmed) << c.id << " at " << c.alpha;
        EXPECT_GT (stub.getBlue(), 120) << "the stub is drawn: " << c.id << " at " << c.alpha;
    }

    // The pointer follows the value also when dimmed: at 0.5 it points straight up.
    knob.setComponentID ("LOW CUT");
    knob.setAlpha (0.44f);
    const auto image = picture (knob);
    EXPECT_GT (image.getPixelAt (54, 52 - 20).getBrightness(), 0.7f);
    EXPECT_LT (image.getPixelAt (54, 52 + 20).getBrightness(), 0.3f);
}

TEST (LookAndFeel, TooltipsScaleWithTheWindowAndStayLegible)
{
    VelornLookAndFeel lookAndFeel;
    const juce::String tip ("Key low-pass, 12 dB/octave: what the detector hears, never the sound");
    const juce::Rectangle<int> parent (0, 0, 6400, 3040);
    const auto heightAt = [&] (float scale)
    {
        lookAndFeel.setWindowScale (scale);
        return lookAndFeel.getTooltipBounds (tip, { 100, 100 }, parent).getHeight();
    };

    // Twice the window, twice the tooltip; at the smallest window its text
    // stays at the legible minimum or above.
    const auto atDesignSize = heightAt (1.0f);
    EXPECT_NEAR ((float) heightAt (2.0f), 2.0f * (float) atDesignSize, 3.0f);
    EXPECT_GE ((float) heightAt (0.7f), 0.7f * (float) atDesignSize - 2.0f);

    // Drawn, its text is in the tooltip's colour.
    lookAndFeel.setWindowScale (2.0f);
    const auto bounds = lookAndFeel.getTooltipBounds (tip, { 100, 100 }, parent);
    juce::Image image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
    {
        juce::Graphics g (image);
        lookAndFeel.drawTooltip (g, tip, bounds.getWidth(), bounds.getHeight());
    }
    int textPixels = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            textPixels += distance (image.getPixelAt (x, y), palette::text) < 40 ? 1 : 0;

    EXPECT_GT (textPixels, 200);
}

TEST (LookAndFeel, AKnobDrawnBackFromItsPictureLooksAsDrawnDirectly)
{
    // The look's area is off the origin, as a knob's rotary area is within
    // its slider, so a picture drawn back at the wrong place shows.
    KnobLook look;
    look.area = { 5, 3, 96, 92 };
    look.position = 0.62f;
    look.startAngle = juce::MathConstants<float>::pi * 1.25f;
    look.endAngle = juce::MathConstants<float>::pi * 2.75f;
    look.accent = palette::blue;

    for (const auto pixelScale : { 1.0f, 2.0f, 1.5f })
    {
        const auto paint = [&] (auto&& draw)
        {
            juce::Image image (juce::Image::ARGB, juce::roundToInt (110.0f * pixelScale), juce::roundToInt (100.0f * pixelScale), true);
            juce::Graphics g (image);
            g.fillAll (palette::panel);
            g.addTransform (juce::AffineTransform::scale (pixelScale));
            draw (g);
            return image;
        };

        juce::Component knob;
        KnobPictures pictures;
        const auto direct = paint ([&] (juce::Graphics& g) { VelornLookAndFeel::paintKnob (g, look); });
        const auto drawnBack = paint ([&] (juce::Graphics& g) { pictures.draw (g, knob, look, VelornLookAndFeel::paintKnob); });
        const auto drawnBackAgain = paint ([&] (juce::Graphics& g) { pictures.draw (g, knob, look, VelornLookAndFeel::paintKnob); });

        // Blending the knob's translucent arcs into a clear picture first
        // rounds a little differently from blending them one by one.
        EXPECT_LE (largestDifference (direct, drawnBack), 2) << "at pixel scale " << pixelScale;
        EXPECT_EQ (largestDifference (drawnBack, drawnBackAgain), 0) << "at pixel scale " << pixelScale;

        // The knob is there: its accent arc at a quarter of the sweep.
        const auto angle = look.startAngle + 0.25f * (look.endAngle - look.startAngle);
        const auto onArc = look.area.toFloat().getCentre() + juce::Point<float> (std::sin (angle), -std::cos (angle)) * 41.0f;   // (92 - 2 x 8 + 6) / 2
        EXPECT_LE (distance (drawnBack.getPixelAt (juce::roundToInt (onArc.x * pixelScale), juce::roundToInt (onArc.y * pixelScale)),
                             palette::blue), 12) << "at pixel scale " << pixelScale;
    }
}

TEST (LookAndFeel, AKnobsPictureFollowsEveryInputItIsDrawnFrom)
{
    // One look-and-feel keeps its pictures through every change; a new one
    // draws each state afresh. A picture kept past a change shows as a
    // difference between the two.
    VelornLookAndFeel kept;
    TestKnob test (kept);
    auto& knob = test.knob;
    auto pixelScale = 1.0f;

    struct Step { const char* change; std::function<void()> apply; };
    const std::vector<Step> steps {
        { "value", [&] { knob.setValue (0.8); } },
        { "accent", [&] { knob.setColour (juce::Slider::rotarySliderFillColourId, palette::blue); } },
        { "dimmed cut knob", [&] { knob.setComponentID ("LOW CUT"); knob.setAlpha (0.44f); } },
        { "cut knob switched on", [&] { knob.setAlpha (1.0f); } },
        { "size", [&] { knob.setSize (80, 76); } },
        { "window scale", [&] { kept.setWindowScale (1.4f); } },
        { "sweep", [&] { knob.setRotaryParameters (juce::MathConstants<float>::pi, juce::MathConstants<float>::pi * 3.0f, true); } },
        { "pixel scale", [&] { pixelScale = 2.0f; } },
        { "value at pixel scale 2", [&] { knob.setValue (0.1); } },
    };

    auto before = pictureAt (knob, pixelScale);

    for (const auto& step : steps)
    {
        step.apply();
        const auto fromKept = pictureAt (knob, pixelScale);

        VelornLookAndFeel fresh;
        fresh.setWindowScale (kept.getWindowScale());
        knob.setLookAndFeel (&fresh);
        const auto drawnAfresh = pictureAt (knob, pixelScale);
        knob.setLookAndFeel (&kept);

        EXPECT_EQ (largestDifference (fromKept, drawnAfresh), 0) << step.change;

        if (before.getBounds() == fromKept.getBounds())
        {
            EXPECT_GT (largestDifference (before, fromKept), 40) << "the change shows: " << step.change;
        }

        before = fromKept;
    }
}

TEST (LookAndFeel, ANameTooLongForItsSwitchIsShortenedInTheMiddleNotSqueezed)
{
    const auto font = editorFont (9.5f, true);
    const auto width = 166.0f;   // the preset name's text area at 1600 x 760
    const juce::String longName (juce::String::repeatedString ("W", 64) + " *");
    const auto ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);

    struct Case { juce::String text; bool shortened; };
    const Case cases[] = { { "Kick *", false },
                           { "Lead vocal, the second take, close *", false },   // a little smaller only
                           { longName, true } };

    for (const auto& c : cases)
    {
        const auto fitting = shortenedToFit (font, c.text, width);
        EXPECT_LE (fitting.font.getStringWidthFloat (fitting.text), width) << c.text;
        EXPECT_GE (fitting.font.getHeight(), 0.8f * font.getHeight() - 0.01f) << c.text;
        EXPECT_EQ (fitting.text.contains (ellipsis), c.shortened) << c.text;

        if (c.shortened)
        {
            EXPECT_TRUE (fitting.text.startsWith ("WWWW")) << fitting.text;
            EXPECT_TRUE (fitting.text.endsWith ("W *")) << fitting.text;
        }
        else
        {
            EXPECT_EQ (fitting.text, c.text);
        }
    }

    // Drawn: the long name's letters stand as tall as a short name's would
    // at that size, not squeezed into a line.
    VelornLookAndFeel lookAndFeel;
    juce::ToggleButton name (longName);
    name.getProperties().set (VelornLookAndFeel::shortensTextProperty, true);
    name.setLookAndFeel (&lookAndFeel);
    name.setSize (170, 31);
    const auto image = picture (name);
    const auto plate = image.getPixelAt (4, 15);
    int inkRows = 0;

    for (int y = 4; y < image.getHeight() - 4; ++y)
    {
        auto ink = false;

        for (int x = 6; x < image.getWidth() - 6; ++x)
            ink = ink || distance (image.getPixelAt (x, y), plate) > 60;

        inkRows += ink ? 1 : 0;
    }

    EXPECT_GE (inkRows, 5);
    name.setLookAndFeel (nullptr);
}
