// How single knobs and switches are drawn: sampled pixels against the palette.

#include "editor/Palette.h"
#include "editor/VelornLookAndFeel.h"

#include <gtest/gtest.h>

using namespace velorn;

namespace
{
    /** Paints c over an opaque ink background, its own alpha ignored. */
    juce::Image picture (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (palette::ink);
        c.paintEntireComponent (g, true);
        return image;
    }

    /** Largest difference of the three colour channels. */
    int distance (juce::Colour a, juce::Colour b)
    {
        return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                           std::abs (a.getBlue() - b.getBlue()));
    }

    juce::Colour over (juce::Colour background, juce::Colour c) { return background.overlaidWith (c); }

    constexpr int tolerance = 3;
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
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setLookAndFeel (&lookAndFeel);
    knob.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    knob.setColour (juce::Slider::rotarySliderFillColourId, palette::cutFilterColour);
    knob.setRange (0.0, 1.0);
    knob.setValue (0.5);
    knob.setSize (108, 104);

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

    knob.setLookAndFeel (nullptr);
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
