/*
 * Draws the window's knobs, switches and tooltips and supplies the slider and menu fonts, with
 * sizes that follow one window scale. The constructor stores the palette colours under JUCE's
 * colour ids, which the tooltip code reads back, while knob bodies and switches take theirs
 * straight from the palette. For a knob, the slider's state is packed into a KnobLook and handed
 * to the picture store along with paintKnob, which works from that look alone. A tooltip is
 * measured first and drawn later from a second, identical layout, so the scale must be the same in
 * both calls.
 */
#include "VelornLookAndFeel.h"

#include "EditorFonts.h"
#include "Palette.h"

#include <cmath>

using namespace velorn;

namespace
{
    /** Below this alpha a LOW CUT or HIGH CUT knob is drawn as switched off. */
    constexpr float switchedOffAlpha = 0.75f;

    /** Components keep their alpha in 8 bits, so 0.75 reads back as 0.749:
        compare on that scale, where an alpha set to 0.75 is not below it. */
    bool isBelowSwitchedOffAlpha (const juce::Component& c)
    {
        // For 0.75 the right side is 191.25, rounded to 191. A component set to 0.75 also gives
        // 191 and counts as on, while 0.74 gives 189 and counts as off.
        return juce::roundToInt (c.getAlpha() * 255.0f) < juce::roundToInt (switchedOffAlpha * 255.0f);
    }
    /** Share of the sweep that a switched-off cut knob's value arc keeps. */
    constexpr float switchedOffStub = 0.055f;
    /** The knob body sits this far inside the slider's square on every side (at 1600 x 760). */
    constexpr float bodyInset = 8.0f;
    /** JUCE's own label and slider pop-up text height, which the text boxes keep at 1600 x 760. */
    constexpr float textBoxFontHeight = 15.0f;
    /** The preset menu's text at 1600 x 760. */
    constexpr float popupMenuFontHeight = 15.0f;
    /** A tooltip's text and widest line at 1600 x 760. */
    constexpr float tooltipFontHeight = 13.0f;
    constexpr float tooltipMaximumWidth = 400.0f;

    // Measuring and drawing both come through here, so that the box and the text in it agree on
    // font and line breaks. The colour has no effect on the size.
    juce::TextLayout tooltipLayout (const juce::String& text, juce::Colour colour, float scale)
    {
        juce::AttributedString s;
        s.setJustification (juce::Justification::centred);
        s.append (text, scaledFont (tooltipFontHeight, scale, true), colour);
        juce::TextLayout layout;
        // The width is a limit: lines are evened out within it, so the layout can come out
        // narrower. At scale 1.5 the limit is 600 pixels.
        layout.createLayoutWithBalancedLineLengths (s, tooltipMaximumWidth * scale);
        return layout;
    }

    bool isCutKnob (const juce::Slider& slider)
    {
        // The match is on the exact component ID, so a cut knob given another ID would never get
        // the switched-off look.
        const auto& id = slider.getComponentID();
        return id == "LOW CUT" || id == "HIGH CUT";
    }

    // Angles are in radians, clockwise from twelve o'clock. The rounded ends reach half the line
    // width past both angles.
    void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to,
                    juce::Colour colour, float width)
    {
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
        g.setColour (colour);
        g.strokePath (arc, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

VelornLookAndFeel::VelornLookAndFeel()
{
    setColour (juce::Slider::textBoxTextColourId, palette::text);
    // The cast picks the overload that takes alpha as 0 to 255; the other takes a float from 0 to
    // 1. 0xBF is 191, about 75 percent.
    setColour (juce::Slider::textBoxBackgroundColourId, palette::ink.withAlpha ((juce::uint8) 0xBF));
    setColour (juce::Slider::textBoxOutlineColourId, palette::line.withAlpha ((juce::uint8) 0xB2));
    setColour (juce::TooltipWindow::backgroundColourId, palette::ink);
    setColour (juce::TooltipWindow::textColourId, palette::text);

    // The preset menu and the preset dialogs.
    setColour (juce::PopupMenu::backgroundColourId, palette::panel);
    setColour (juce::PopupMenu::textColourId, palette::text);
    setColour (juce::PopupMenu::headerTextColourId, palette::blue);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, palette::blue.withAlpha ((juce::uint8) 0x33));
    setColour (juce::PopupMenu::highlightedTextColourId, palette::text);
    setColour (juce::AlertWindow::backgroundColourId, palette::panel);
    setColour (juce::AlertWindow::textColourId, palette::text);
    setColour (juce::AlertWindow::outlineColourId, palette::line);
    setColour (juce::TextButton::buttonColourId, palette::panelLight);
    setColour (juce::TextButton::textColourOffId, palette::text);
}

juce::Font VelornLookAndFeel::getLabelFont (juce::Label& label)
{
    // A slider's text box is a label that is the slider's direct child, which is how it is told
    // from other labels.
    if (dynamic_cast<juce::Slider*> (label.getParentComponent()) != nullptr)
        return scaledFont (textBoxFontHeight, scale, false);

    return label.getFont();
}

juce::Font VelornLookAndFeel::getPopupMenuFont()
{
    return scaledFont (popupMenuFontHeight, scale, false);
}

juce::Font VelornLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    return scaledFont (textBoxFontHeight, scale, true);
}

// Whatever changes a knob's appearance has to go into the look, since paintKnob sees neither the
// slider nor this object. The alpha goes in only as the on or off decision.
void VelornLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPosProportional, float rotaryStartAngle,
                                          float rotaryEndAngle, juce::Slider& slider)
{
    KnobLook look;
    look.area = { x, y, width, height };
    look.position = sliderPosProportional;
    look.startAngle = rotaryStartAngle;
    look.endAngle = rotaryEndAngle;
    look.windowScale = scale;
    look.accent = slider.findColour (juce::Slider::rotarySliderFillColourId, true);
    look.switchedOff = isCutKnob (slider) && isBelowSwitchedOffAlpha (slider);
    knobPictures.draw (g, slider, look, paintKnob);
}

void VelornLookAndFeel::paintKnob (juce::Graphics& g, const KnobLook& look)
{
    // Every length below is given at 1600 x 760 and scales with the window.
    const auto k = look.windowScale;
    const auto inset = bodyInset * k;
    const auto area = look.area.toFloat();
    const auto s = juce::jmin (area.getWidth(), area.getHeight());
    // A square narrower than both insets together would give a negative diameter; it is held at
    // zero instead.
    const auto d = juce::jmax (s - 2.0f * inset, 0.0f);
    const auto r = d / 2.0f;
    const juce::Rectangle<float> box (area.getX() + (area.getWidth() - s) / 2.0f + inset,
                                      area.getY() + (area.getHeight() - s) / 2.0f + inset, d, d);
    const auto centre = box.getTopLeft() + juce::Point<float> (r, r);

    const auto accent = look.accent;
    // The arc runs 3k outside the body. In a 66 pixel square at scale 1 the body is 50 across and
    // the arc's radius 28; the 8 pixel glow then reaches 32, just inside the square's half side of
    // 33.
    const auto arcRadius = juce::jmax (d + 6.0f * k, 0.0f) / 2.0f;
    const auto sweep = look.endAngle - look.startAngle;
    const auto valueAngle = look.startAngle + look.position * sweep;

    strokeArc (g, centre, arcRadius, look.startAngle, look.endAngle, palette::line.withAlpha ((juce::uint8) 0x4C), 3.0f * k);

    // A switched-off knob keeps a stub of fixed length whatever its value, about 15 degrees of a
    // 270 degree sweep. The pointer below still shows the real position.
    if (look.switchedOff)
    {
        strokeArc (g, centre, arcRadius, look.startAngle, look.startAngle + switchedOffStub * sweep,
                   accent.withAlpha ((juce::uint8) 0xB8), 2.0f * k);
    }
    else
    {
        // The wide, faint glow goes first so that the thin opaque line lies on top of it.
        strokeArc (g, centre, arcRadius, look.startAngle, valueAngle, accent.withAlpha ((juce::uint8) 0x24), 8.0f * k);
        strokeArc (g, centre, arcRadius, look.startAngle, valueAngle, accent.withAlpha ((juce::uint8) 0xFF), 2.5f * k);
    }

    g.setGradientFill (juce::ColourGradient (palette::panelLight.brighter (0.08f), box.getTopLeft(),
                                             palette::ink.brighter (0.08f), box.getBottomRight(), false));
    // Filled after the arcs, since the glow's inner edge lies 1k inside the body's rim and is
    // covered here.
    g.fillEllipse (box);

    g.setColour (palette::line.withAlpha ((juce::uint8) 0x7A));
    g.drawEllipse (box, 1.0f * k);

    const auto innerInset = 3.0f * k;
    const auto innerSide = juce::jmax (d - 2.0f * innerInset, 0.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x09));
    g.drawEllipse (box.getX() + innerInset, box.getY() + innerInset, innerSide, innerSide, 1.0f * k);

    // Unit vector towards the value, with y growing downwards: angle 0 gives (0, -1), straight up,
    // and a quarter turn gives (1, 0), to the right.
    const juce::Point<float> u (std::sin (valueAngle), -std::cos (valueAngle));
    g.setColour (palette::text.withAlpha ((juce::uint8) 0xEB));
    g.drawLine (juce::Line<float> (centre + u * (0.2f * r), centre + u * (0.66f * r)), 1.6f * k);

    const auto tip = centre + u * (0.7f * r);
    const auto tipSize = 4.0f * k;
    g.setColour (accent);
    g.fillEllipse (tip.x - tipSize / 2.0f, tip.y - tipSize / 2.0f, tipSize, tipSize);
}

juce::Rectangle<int> VelornLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                         juce::Rectangle<int> parentArea)
{
    // Beside the pointer, on the side of it with more room, as JUCE places them.
    const auto layout = tooltipLayout (tipText, juce::Colours::black, scale);
    const auto w = (int) std::ceil (layout.getWidth() + 14.0f * scale);
    const auto h = (int) std::ceil (layout.getHeight() + 6.0f * scale);
    // At scale 1, in a parent from 0 to 1600, a 200 wide tip for a pointer at 1000 starts at 788
    // and ends 12 pixels before it; for a pointer at 300 it starts at 324.
    const auto x = screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + juce::roundToInt (12.0f * scale))
                                                         : screenPos.x + juce::roundToInt (24.0f * scale);
    const auto y = screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + juce::roundToInt (6.0f * scale))
                                                         : screenPos.y + juce::roundToInt (6.0f * scale);
    // A box that would cross the parent's edge is moved back inside, and cut to the parent's size
    // if it is larger.
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void VelornLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto bounds = juce::Rectangle<int> (width, height).toFloat();
    const auto corner = 5.0f * scale;
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds, corner);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    // The half pixel inset keeps the whole one pixel outline within the bounds.
    g.drawRoundedRectangle (bounds.reduced (0.5f), corner, 1.0f);
    tooltipLayout (text, findColour (juce::TooltipWindow::textColourId), scale).draw (g, bounds);
}

void VelornLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                          bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto k = scale;
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    const auto on = button.getToggleState();
    const juce::Rectangle<float> plate (1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f));
    const auto corner = 3.0f * k;
    const auto warning = (bool) button.getProperties().getWithDefault (warningAccentProperty, false);
    const auto accent = warning ? palette::amber : palette::blue;

    // Pressing shows only on a switch that is on, and hovering only on one that is off. An amber
    // plate is more opaque than a blue one, 0x47 against 0x1F at rest.
    if (on && warning)
        g.setColour (accent.withAlpha ((juce::uint8) (shouldDrawButtonAsDown ? 0x59 : 0x47)));
    else if (on)
        g.setColour (accent.withAlpha ((juce::uint8) (shouldDrawButtonAsDown ? 0x2E : 0x1F)));
    else
        g.setColour (palette::ink.withAlpha ((juce::uint8) (shouldDrawButtonAsHighlighted ? 0xD6 : 0xA8)));

    g.fillRoundedRectangle (plate, corner);

    g.setColour (on ? accent.brighter (0.1f).withAlpha ((juce::uint8) 0xD1)
                    : palette::line.withAlpha ((juce::uint8) 0x75));
    g.drawRoundedRectangle (plate, corner, juce::jmax (1.0f, k));

    const auto onColour = accent.brighter (0.35f);

    if (button.getButtonText() == "IN")
    {
        const auto lamp = 5.0f * k;
        g.setColour (on ? onColour : palette::muted.withAlpha ((juce::uint8) 0x61));
        // The lamp spans 6.5k to 11.5k, which leaves 1.5k before the caption's area at 13k.
        g.fillEllipse (6.5f * k, h / 2.0f - lamp / 2.0f, lamp, lamp);

        const juce::Rectangle<float> caption (13.0f * k, 1.0f, juce::jmax (w - 14.0f * k, 0.0f), juce::jmax (h - 2.0f, 0.0f));
        g.setColour (on ? onColour : palette::text.withAlpha ((juce::uint8) 0xB8));
        g.setFont (fittedFont (scaledFont (8.0f, k, true), "IN", caption.getWidth()));
        g.drawText ("IN", caption, juce::Justification::centred, false);
        return;
    }

    const auto text = button.getButtonText();
    const auto textArea = plate.reduced (1.0f, 0.0f);
    g.setColour (on ? onColour : palette::text.withAlpha ((juce::uint8) 0xCC));
    const auto font = scaledFont (9.5f, k, true);
    const auto shortens = (bool) button.getProperties().getWithDefault (shortensTextProperty, false);
    // Shortening may change the text as well as the font, so both are drawn from the result. The
    // 6k margin applies to shortened texts only; others are fitted to the full text area with
    // their wording kept.
    const auto fitting = shortens ? shortenedToFit (font, text, textArea.getWidth() - 6.0f * k)
                                  : velorn::FittingText { fittedFont (font, text, textArea.getWidth()), text };
    g.setFont (fitting.font);
    g.drawText (fitting.text, textArea, juce::Justification::centred, false);
}
