/*
 * Draws a live scope of the gate: mirrored envelopes of its input and output, the threshold as
 * dashes, and read-outs of its state and gain reduction. A timer copies the processor's rings and
 * read-out values into members and asks for a repaint of the scope's area when the picture would
 * differ. Painting then works from those copies and reads only the threshold afresh, putting the
 * moving scope over a cached image of the frame and whatever lies behind it. The same component
 * serves as a small panel and as the enlarged focus view; presses are turned into calls of a
 * callback that switches between them.
 */
#include "VelornGateDisplay.h"

#include "core/PluginProcessor.h"
#include "editor/AccessibleReadout.h"
#include "editor/DesignSpace.h"
#include "editor/EditorFonts.h"
#include "editor/Layers.h"
#include "editor/Palette.h"
#include "editor/Plates.h"

#include <tuple>

using namespace velorn;

namespace
{
    constexpr int refreshIntervalMs = 50;
    /** Share of the way the read-out moves towards the gate's gain per tick. */
    constexpr float readoutEasing = 0.25f;
    /** Attenuation (dB) below which no shading is drawn. */
    constexpr float shadingFromDb = 0.5f;

    /** The focused display covers the focus panel; its header lies where
        the other focus views have theirs, in the panel's own design units. */
    juce::Rectangle<float> onPanel (juce::Rectangle<float> inWindow) noexcept
    {
        return inWindow.translated (-design::focusPanel.getX(), -design::focusPanel.getY());
    }

    // In the panel's design units, with its top left corner at 0, 0. Drawing and hit testing
    // multiply them by the display's real size over the panel's design size, separately across and
    // down.
    const auto focusTitle = onPanel (design::focusTitle);
    const auto focusHint = onPanel (design::focusHint);
    const auto focusClose = onPanel (design::focusCloseBox);
    const auto focusPanelWidth = design::focusPanel.getWidth();
    const auto focusPanelHeight = design::focusPanel.getHeight();
}

VelornGateDisplay::VelornGateDisplay (VelornAudioProcessor& processorToShow) : audioProcessor (processorToShow)
{
    setTitle ("Gate Scope");
    setTooltip ("Live gate display: amber is trigger input, green is gated output, dashed lines are the threshold");
    // The pointer is looked up once and its atomic is read on later ticks and paints.
    // getRawParameterValue returns null for an unknown ID, hence the null tests where the
    // threshold is loaded.
    gateThreshold = audioProcessor.parameters.getRawParameterValue ("gateThreshold");
    startTimer (refreshIntervalMs);
}

VelornGateDisplay::~VelornGateDisplay() = default;

// The copies in the tuple have to be taken before updateTraces overwrites the members. The
// read-out is compared as text, so an eased gain going from -6.01 to -6.02 dB, both "GR 6.0 dB",
// causes no repaint by itself. The threshold is compared with the one paintScope last drew, not
// with the previous tick's, so a change keeps asking until it has been painted.
void VelornGateDisplay::timerCallback()
{
    // Redrawn only when the picture changes: new blocks in the rings, the
    // read-outs or the threshold.
    const auto shown = std::make_tuple (inputTrace, outputTrace, reductionTrace, reductionText(), shownGateOpen);
    const auto shownThreshold = gateThreshold != nullptr ? gateThreshold->load() : 0.0f;
    updateTraces();

    if (shown != std::make_tuple (inputTrace, outputTrace, reductionTrace, reductionText(), shownGateOpen)
        || shownThreshold != drawnThreshold)
        repaint (tickArea());
}

juce::Rectangle<int> VelornGateDisplay::tickArea() const noexcept
{
    // The traces, their shading, the threshold's dashes and the read-outs all
    // lie inside the scope; the margin takes in the strokes' width and their
    // smoothed edges. The frame and, in the focus view, the header, the
    // captions and the controls over the display stay as they are.
    constexpr float strokeMargin = 3.0f;
    // The result is rounded outwards to whole pixels and cut to the display: at scale 1 a scope of
    // 10, 10, 280 x 80 gives 7, 7, 286 x 86.
    return scopeArea().expanded (strokeMargin * windowScale).getSmallestIntegerContainer().getIntersection (getLocalBounds());
}

void VelornGateDisplay::updateTraces()
{
    // One position, read once, serves all three copies, so that the same index in each trace
    // belongs to the same place in the rings.
    const auto p = audioProcessor.gateScopeWritePos.load (std::memory_order_relaxed);
    gateScope::copyOldestFirst (audioProcessor.gateScopeInput, p, inputTrace);
    gateScope::copyOldestFirst (audioProcessor.gateScopeOutput, p, outputTrace);
    gateScope::copyOldestFirst (audioProcessor.gateScopeReductionDb, p, reductionTrace);
    // Each tick covers a quarter of what is left: from 0 towards -20 dB the read-out goes -5,
    // -8.75, -11.56. The open state below is not eased and switches at once.
    shownGateGainDb += (audioProcessor.gateGainDb.load() - shownGateGainDb) * readoutEasing;
    shownGateOpen = audioProcessor.gateOpen.load();
}

juce::RectangleList<float> VelornGateDisplay::thresholdDashes (float x, float y, float length, float windowScale)
{
    // The dashes are centred on y and never thinner than one pixel: scale 0.5 still gives 1, scale
    // 2 gives 2, from y - 1 to y + 1.
    const auto thickness = juce::jmax (1.0f, windowScale);
    juce::RectangleList<float> dashes;

    for (const auto& [from, to] : gateScope::dashes (length, 4.0f * windowScale, 3.0f * windowScale))
        dashes.addWithoutMerging ({ x + from, y - 0.5f * thickness, to - from, thickness });

    return dashes;
}

std::unique_ptr<juce::AccessibilityHandler> VelornGateDisplay::createAccessibilityHandler()
{
    // The text is put together when it is asked for, from the same members the picture uses, for
    // example "closed, GR 12.3 dB".
    return makeReadoutHandler (*this, [this] { return juce::String (shownGateOpen ? "open, " : "closed, ") + reductionText(); });
}

juce::String VelornGateDisplay::reductionText() const
{
    // The gate only attenuates; a gain of exactly 0 dB reads 0.0, not -0.0.
    const auto reductionDb = juce::jmax (0.0f, -shownGateGainDb);
    return "GR " + juce::String (reductionDb, 1) + " dB";
}

void VelornGateDisplay::setWindowScale (float newScale)
{
    // The cached frame needs no clearing here: the scale is part of its key, so the next paint
    // rebuilds it.
    if (newScale != windowScale)
    {
        windowScale = newScale;
        repaint();
    }
}

// Used both to draw the close box and to test presses against it, so the two cannot drift apart.
// Across and down scale separately, so the box is square only while the display keeps the panel's
// proportions.
juce::Rectangle<float> VelornGateDisplay::focusCloseSquare() const noexcept
{
    const auto sx = (float) getWidth() / focusPanelWidth;
    const auto sy = (float) getHeight() / focusPanelHeight;
    return { focusClose.getX() * sx, focusClose.getY() * sy, focusClose.getWidth() * sx, focusClose.getHeight() * sy };
}

void VelornGateDisplay::mouseDown (const juce::MouseEvent& e)
{
    // The close box answers to a single press, so it is tested before the double-click. Both
    // branches clear the stored time first, so that the press that toggled is not kept as the
    // first half of another pair, and touch no member after the callback.
    if (focused && onFocusToggle && focusCloseSquare().contains (e.position))
    {
        lastClickTime = 0.0;
        onFocusToggle();
        return;
    }

    const auto now = juce::Time::getMillisecondCounterHiRes();

    if (gateScope::completesDoubleClick (now, lastClickTime) && onFocusToggle)
    {
        lastClickTime = 0.0;
        onFocusToggle();
        return;
    }

    lastClickTime = now;
}

void VelornGateDisplay::setBackdrop (velorn::Backdrop* newBackdrop)
{
    // The pointer is kept for later paints, so the backdrop must stay alive until another one or
    // null is set.
    backdrop = newBackdrop;
    setOpaque (backdrop != nullptr);
    // The key holds only the backdrop's version number, which could be equal for two different
    // backdrops; dropping the image forces a rebuild either way.
    frameLayer = {};
    repaint();
}

void VelornGateDisplay::paint (juce::Graphics& g)
{
    // The scope moves on every tick; what lies under it is drawn into an
    // image only when the size, the look or the window behind it changes.
    const auto physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Whatever paintFrame depends on has to be in this key, or the cached image goes stale. The
    // threshold and the traces are left out because they are drawn live over it.
    const FrameKey key { getWidth(), getHeight(), physicalScale, windowScale, focused,
                         backdrop != nullptr ? backdrop->backdropVersion (physicalScale) : 0 };

    if (! frameLayer.isValid() || ! (key == frameKey))
    {
        // With a backdrop the layer holds the window's pixels behind the
        // display too: one opaque image, copied, not blended.
        frameLayer = layers::make (backdrop != nullptr ? juce::Image::RGB : juce::Image::ARGB, getWidth(), getHeight(), physicalScale);
        layers::drawOnto (frameLayer, physicalScale, [&] (juce::Graphics& layer)
        {
            if (backdrop != nullptr)
                backdrop->paintBackdrop (layer, getBoundsInParent(), physicalScale);

            paintFrame (layer);
        });
        frameKey = key;
    }

    layers::drawBack (g, frameLayer, physicalScale);
    paintScope (g, scopeArea());
}

void VelornGateDisplay::paintFrame (juce::Graphics& g) const
{
    // Lengths are given at 1600 x 760 and scale with the window.
    const auto k = windowScale;
    // The frame is inset by one pixel on each side, so a width of 300 runs from 1 to 299. The
    // lower limit keeps a tiny display from getting a negative size.
    const auto w2 = juce::jmax ((float) getWidth() - 2.0f, 0.0f);
    const auto h2 = juce::jmax ((float) getHeight() - 2.0f, 0.0f);
    const juce::Rectangle<float> frame (1.0f, 1.0f, w2, h2);
    const auto corner = (focused ? 10.0f : 3.0f) * k;

    g.setGradientFill (juce::ColourGradient (focused ? palette::panelLight : palette::panelLight.withAlpha ((juce::uint8) 0x8A),
                                             1.0f, 1.0f, palette::ink, 1.0f, 1.0f + h2, false));
    g.fillRoundedRectangle (frame, corner);
    g.setColour (focused ? palette::blue.withAlpha ((juce::uint8) 0x7A) : palette::line.withAlpha ((juce::uint8) 0x5C));
    g.drawRoundedRectangle (frame, corner, juce::jmax (1.0f, k));

    if (focused)
        paintFocusDressing (g, w2, h2);
}

juce::Rectangle<float> VelornGateDisplay::scopeArea() const noexcept
{
    const auto k = windowScale;
    const auto w2 = juce::jmax ((float) getWidth() - 2.0f, 0.0f);
    const auto h2 = juce::jmax ((float) getHeight() - 2.0f, 0.0f);

    // At scale 1 a display of 300 x 100 gives a scope from 10 to 290 across and 10 to 90 down.
    if (! focused)
        return { 10.0f * k, 10.0f * k, juce::jmax (w2 - 18.0f * k, 0.0f), juce::jmax (h2 - 18.0f * k, 0.0f) };

    const auto sx = (float) getWidth() / focusPanelWidth;
    const auto sy = (float) getHeight() / focusPanelHeight;
    // The scope ends 18 design units above the dark box that paintFocusDressing starts at 0.61 of
    // the height, so the two factors must change together. With sy 1 and h2 500 it runs from 53 to
    // 288. When there is no room, top falls back to bottom and the height is 0, not negative.
    const auto bottom = 0.61f * h2 + 1.0f - 18.0f * sy;
    const auto top = juce::jmin (bottom, 53.0f * sy);
    return { 29.0f * sx, top, juce::jmax (w2 - 56.0f * sx, 0.0f), bottom - top };
}

void VelornGateDisplay::paintFocusDressing (juce::Graphics& g, float w2, float h2) const
{
    // Fonts, corners and line widths follow the window's scale, while positions and boxes follow
    // the display's size against the panel's.
    const auto k = windowScale;
    const auto sx = (float) getWidth() / focusPanelWidth;
    const auto sy = (float) getHeight() / focusPanelHeight;
    const auto toPixels = [sx, sy] (juce::Rectangle<float> r)
    {
        return juce::Rectangle<float> (r.getX() * sx, r.getY() * sy, r.getWidth() * sx, r.getHeight() * sy);
    };

    g.setColour (palette::ink.withAlpha ((juce::uint8) 0x94));
    g.fillRoundedRectangle (13.0f * sx, 1.0f + 0.61f * h2, w2 - 24.0f * sx, 0.39f * h2 - 12.0f * sy, 7.0f * k);

    // The divider runs from 29 to the right edge less 27 design units and is left out once those
    // ends meet. Its top is rounded to a whole pixel to keep the line crisp.
    if (w2 - 27.0f * sx > 29.0f * sx)
    {
        g.setColour (palette::line.withAlpha ((juce::uint8) 0x4C));
        g.fillRect (29.0f * sx, (float) juce::roundToInt (1.0f + 0.61f * h2), w2 - 56.0f * sx, juce::jmax (1.0f, k));
    }

    g.setColour (palette::blue.brighter (0.18f));
    g.setFont (scaledFont (18.0f, k, true, 0.12f));
    g.drawText ("GATE  /  FOCUS VIEW", toPixels (focusTitle), juce::Justification::centredLeft, false);

    g.setColour (palette::muted);
    g.setFont (scaledFont (10.0f, k, true));
    g.drawText ("DOUBLE-CLICK TO CLOSE", toPixels (focusHint), juce::Justification::centredRight, false);

    const auto close = focusCloseSquare();
    drawPlate (g, close, 6.0f * k, palette::ink.withAlpha ((juce::uint8) 0xBD), palette::line.withAlpha ((juce::uint8) 0x9E));
    g.setColour (palette::text);
    g.setFont (scaledFont (20.0f, k, false));
    g.drawText (juce::String::charToString ((juce::juce_wchar) 0x00D7), close, juce::Justification::centred, false);

    g.setColour (palette::muted);
    g.setFont (scaledFont (10.0f, k, true));
    const auto captionTop = 1.0f + h2 - 34.0f * sy;
    // Left edges in design units; with boxes 160 wide the captions are centred on 240, 500, 760
    // and 1020.
    const std::array<std::pair<const char*, float>, 4> captions { { { "THRESHOLD", 160.0f }, { "RANGE", 420.0f },
                                                                    { "ATTACK", 680.0f }, { "RELEASE", 940.0f } } };

    for (const auto& [text, x] : captions)
        g.drawText (text, juce::Rectangle<float> (x * sx, captionTop, 160.0f * sx, 18.0f * sy), juce::Justification::centred, false);
}

void VelornGateDisplay::strokeMirrored (juce::Graphics& g, const juce::Path& upper, const juce::PathStrokeType& stroke, float centre)
{
    // Each envelope's lower half mirrors its upper half about the centre
    // line, and so does its stroke's outline: it is worked out once, as
    // strokePath would (at the context's pixel accuracy), and filled twice.
    juce::Path outline;
    stroke.createStrokedPath (outline, upper, {}, g.getInternalContext().getPhysicalPixelScaleFactor());
    g.fillPath (outline);
    // verticalFlip (h) maps y to h - y, so with the centre at 60 a point at 40 lands on 80. The
    // path must therefore be in the same coordinates as centre.
    g.fillPath (outline, juce::AffineTransform::verticalFlip (2.0f * centre));
}

void VelornGateDisplay::paintScope (juce::Graphics& g, juce::Rectangle<float> scope)
{
    // Remembered for timerCallback, which compares the current threshold with it.
    drawnThreshold = gateThreshold != nullptr ? gateThreshold->load() : 0.0f;
    // From decibels to a linear level, as the traces' levels share its scale: -20 dB becomes 0.1,
    // -40 dB becomes 0.01.
    const auto threshold = std::pow (10.0f, 0.05f * drawnThreshold);
    const auto scale = gateScope::fullScale (inputTrace, threshold);
    // For a scope 200 high from y 10 the centre is 115 and halfHeight 68, so a deflection of
    // halfHeight reaches from 47 to 183 and clears the read-outs in the top row.
    const auto centre = scope.getY() + 0.5f * scope.getHeight() + 5.0f;
    const auto halfHeight = 0.34f * scope.getHeight();
    const auto deflection = [&] (float level) { return gateScope::deflection (level, scale, halfHeight); };

    const auto k = windowScale;
    auto dashes = thresholdDashes (scope.getX(), centre - deflection (threshold), scope.getWidth(), k);

    for (const auto& dash : thresholdDashes (scope.getX(), centre + deflection (threshold), scope.getWidth(), k))
        dashes.addWithoutMerging (dash);
    g.setColour (palette::amber.withAlpha ((juce::uint8) 0xB8));
    g.fillRectList (dashes);

    juce::Path inputUpper, outputUpper;

    for (int i = 0; i < gateScope::entries; ++i)
    {
        // Dividing by one less than the number of entries puts the oldest entry on the left edge
        // and the newest on the right.
        const auto x = scope.getX() + (float) i * scope.getWidth() / (float) (gateScope::entries - 1);
        const auto a = deflection (inputTrace[(size_t) i]);
        const auto b = deflection (outputTrace[(size_t) i]);
        const auto add = [i] (juce::Path& path, juce::Point<float> p) { if (i == 0) path.startNewSubPath (p); else path.lineTo (p); };
        add (inputUpper, { x, centre - a });
        add (outputUpper, { x, centre - b });

        const auto reduction = reductionTrace[(size_t) i];

        // Shaded only where the output's envelope also lies more than half a pixel inside the
        // input's; this keeps both strips' heights positive.
        if (reduction > shadingFromDb && b + 0.5f < a)
        {
            // The opacity grows with the reduction between two limits: 4 dB or less gives 20, 10
            // dB gives 51, and 24 dB or more gives 122 of 255.
            const auto alpha = juce::roundToInt (255.0f * juce::jlimit (0.08f, 0.48f, reduction / 50.0f));
            g.setColour (palette::red.withAlpha ((juce::uint8) alpha));
            const auto px = (float) juce::roundToInt (x);
            g.fillRect (px, centre - a, 1.0f, a - b);
            g.fillRect (px, centre + b, 1.0f, a - b);
        }
    }

    const juce::PathStrokeType thin (1.1f * k, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    const juce::PathStrokeType thick (1.6f * k, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    // Stroked after the shading so that the envelopes stay visible over it, the output last so
    // that green covers amber where they meet.
    g.setColour (palette::amber.withAlpha ((juce::uint8) 0xB8));
    strokeMirrored (g, inputUpper, thin, centre);
    g.setColour (palette::green.withAlpha ((juce::uint8) 0xF2));
    strokeMirrored (g, outputUpper, thick, centre);

    g.setFont (scaledFont (9.5f, k, true));
    g.setColour (shownGateOpen ? palette::green : palette::red);
    g.drawText (shownGateOpen ? "OPEN" : "CLOSED", juce::Rectangle<float> (scope.getX(), scope.getY(), 55.0f * k, 14.0f * k),
                juce::Justification::centredLeft, false);
    g.setColour (palette::text);
    g.drawText (reductionText(), juce::Rectangle<float> (scope.getRight() - 75.0f * k, scope.getY(), 75.0f * k, 14.0f * k),
                juce::Justification::centredRight, false);
}
