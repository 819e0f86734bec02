#include "VelornEqDisplay.h"

#include "DisplayMapping.h"
#include "core/ParameterWrite.h"
#include "core/PluginProcessor.h"
#include "editor/EditorFonts.h"
#include "editor/Palette.h"

// The EQ display's markers: where each band's marker sits, how it is drawn
// with its label and Q tag, and how the mouse takes and edits it.

using namespace velorn;
namespace mapping = velorn::eqDisplayMapping;

namespace
{
    /** A press this close to a marker (pixels at 1600 x 760) takes its band. */
    constexpr float hitRadius = 18.0f;
    /** Normalised Q per pixel of a Ctrl-drag: the whole range in 200 pixels, or 2000 with Command. */
    constexpr float qPerPixel = 0.005f;
    constexpr float fineQPerPixel = 0.0005f;

    const std::array<const char*, 6> bandLabels { "L", "LM", "M1", "M2", "HM", "H" };

    /** Fine Q steps need a Command key of its own: where JUCE reports Ctrl as
        Command (Linux, Windows), Ctrl only selects the Q drag. */
    bool wantsFineQ (const juce::ModifierKeys& mods) noexcept
    {
        return mods.isCommandDown() && juce::ModifierKeys::commandModifier != juce::ModifierKeys::ctrlModifier;
    }

    float plainValue (const juce::RangedAudioParameter* p) noexcept
    {
        return p != nullptr ? p->convertFrom0to1 (p->getValue()) : 0.0f;
    }
}

float VelornEqDisplay::markerScale() const noexcept
{
    // Markers grow with the window but keep their size below 1600 x 760,
    // where they are no larger than a finger-tip target already.
    return juce::jmax (windowScale, 1.0f);
}

bool VelornEqDisplay::isBandOn (int band) const noexcept
{
    return plainValue (bands[(size_t) band].on) >= 0.5f;
}

juce::Point<float> VelornEqDisplay::bandPoint (int band) const
{
    const auto& b = bands[(size_t) juce::jlimit (0, 5, band)];
    return { mapping::frequencyToX (plainValue (b.frequency), (float) getWidth()),
             mapping::gainToY (plainValue (b.gain), (float) getHeight()) };
}

std::array<qTagPlacement::Box, 6> VelornEqDisplay::qTagBoxes() const
{
    std::array<qTagPlacement::Point, 6> markers;
    std::array<bool, 6> hasTag {};

    for (size_t i = 0; i < bands.size(); ++i)
    {
        const auto p = bandPoint ((int) i);
        markers[i] = { p.x, p.y };
        hasTag[i] = bands[i].q != nullptr;
    }

    return qTagPlacement::place (markers, hasTag, markerScale(), (float) getHeight());
}

void VelornEqDisplay::drawMarkers (juce::Graphics& g) const
{
    const auto m = markerScale();
    const auto k = windowScale;

    // The Q tags first and every marker over them: a marker dragged near
    // another band's tag stays whole and can be taken again.
    g.setFont (scaledFont (7.0f, k, true));
    const auto tags = qTagBoxes();

    for (int i = 0; i < (int) bands.size(); ++i)
    {
        if (const auto* q = bands[(size_t) i].q)
        {
            const auto& box = tags[(size_t) i];
            const juce::Rectangle<float> tag (box.x, box.y, box.w, box.h);
            g.setColour (palette::ink.withAlpha ((juce::uint8) 0xDB));
            g.fillRoundedRectangle (tag, 2.0f * m);
            g.setColour (isBandOn (i) ? palette::blue.brighter (0.2f) : palette::muted);
            g.drawText ("Q " + juce::String (plainValue (q), 2), tag, juce::Justification::centred, false);
        }
    }

    for (int i = 0; i < (int) bands.size(); ++i)
    {
        const auto p = bandPoint (i);
        const auto on = isBandOn (i);

        g.setColour (palette::ink);
        g.fillEllipse (juce::Rectangle<float> (16.0f * m, 16.0f * m).withCentre (p));

        if (on)
        {
            g.setColour (palette::blue.brighter (i == dragBand ? 0.55f : 0.15f));
            g.fillEllipse (juce::Rectangle<float> (12.0f * m, 12.0f * m).withCentre (p));
        }
        else
        {
            g.setColour (palette::muted.withAlpha ((juce::uint8) 0xB8));
            g.drawEllipse (juce::Rectangle<float> (11.0f * m, 11.0f * m).withCentre (p), 1.3f * m);
        }

        const auto label = juce::String (bandLabels[(size_t) i]);
        const juce::Rectangle<float> labelArea (p.x - 7.0f * m, p.y - 6.0f * m, 14.0f * m, 12.0f * m);
        g.setColour (on ? palette::ink : palette::muted);
        g.setFont (fittedFont (scaledFont (7.5f, k, true), label, labelArea.getWidth()));
        g.drawText (label, labelArea, juce::Justification::centred, false);
    }
}

int VelornEqDisplay::bandAt (juce::Point<float> p) const
{
    auto nearest = -1;
    auto best = hitRadius * markerScale();

    for (int band = 0; band < (int) bands.size(); ++band)
    {
        const auto d = p.getDistanceFrom (bandPoint (band));

        if (d < best)
        {
            best = d;
            nearest = band;
        }
    }

    return nearest;
}

void VelornEqDisplay::mouseDown (const juce::MouseEvent& e)
{
    dragBand = bandAt (e.position);

    if (dragBand < 0)
        return;

    repaint();   // the marker under edit is highlighted
    const auto& b = bands[(size_t) dragBand];

    // An Alt-press switches the band on at its defaults: no block plays it
    // on at the values it had.
    const SettingsHold::Scope wholePress (audioProcessor.getSettingsHold());

    for (auto* onSwitch : { eqOn, b.on })
        if (onSwitch != nullptr)
            writeAsGesture (*onSwitch, 1.0f);

    if (e.mods.isAltDown())
    {
        for (auto* p : { b.gain, b.frequency, b.q })
            if (p != nullptr)
                writeAsGesture (*p, p->getDefaultValue());

        dragBand = -1;
        return;
    }

    dragStart = e.position;
    qDragMode = e.mods.isCtrlDown() && ! e.mods.isShiftDown() && b.q != nullptr;

    if (qDragMode)
    {
        qDragStartValue = b.q->getValue();
        b.q->beginChangeGesture();
        return;
    }

    b.gain->beginChangeGesture();
    b.frequency->beginChangeGesture();
}

void VelornEqDisplay::mouseDrag (const juce::MouseEvent& e)
{
    if (dragBand < 0)
        return;

    const auto& b = bands[(size_t) dragBand];

    if (qDragMode)
    {
        const auto perPixel = wantsFineQ (e.mods) ? fineQPerPixel : qPerPixel;
        b.q->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, qDragStartValue - (e.position.y - dragStart.y) * perPixel));
        return;
    }

    // The marker follows the pointer.
    b.gain->setValueNotifyingHost (b.gain->convertTo0to1 (mapping::yToGain (e.position.y, (float) getHeight())));
    b.frequency->setValueNotifyingHost (b.frequency->convertTo0to1 (mapping::xToFrequency (e.position.x, (float) getWidth())));
}

void VelornEqDisplay::mouseUp (const juce::MouseEvent&)
{
    if (dragBand < 0)
        return;

    endMarkerGestures();
    repaint();
}

void VelornEqDisplay::endMarkerGestures()
{
    if (dragBand < 0)
        return;

    const auto& b = bands[(size_t) dragBand];

    if (qDragMode)
    {
        b.q->endChangeGesture();
    }
    else
    {
        b.gain->endChangeGesture();
        b.frequency->endChangeGesture();
    }

    dragBand = -1;
    qDragMode = false;
}
