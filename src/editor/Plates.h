#pragma once

#include <juce_graphics/juce_graphics.h>

namespace velorn
{

/** A rounded plate filled in one colour and outlined one pixel wide in another. */
inline void drawPlate (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour fill, juce::Colour outline)
{
    g.setColour (fill);
    g.fillRoundedRectangle (area, corner);
    g.setColour (outline);
    g.drawRoundedRectangle (area, corner, 1.0f);
}

} // namespace velorn
