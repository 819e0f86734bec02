#pragma once

#include <juce_graphics/juce_graphics.h>

namespace velorn
{

/** Fills a rounded rectangle with a gradient that runs from its top to its
    bottom, pixel for pixel as g.fillRoundedRectangle does, over a picture
    whose rows are each one colour across the rectangle (the window's
    background under a section box).

    JUCE blends every pixel of a gradient fill, which makes the section boxes
    the largest part of the window's first paint. Here JUCE blends only a band
    around the rectangle's edges, where its corners and anti-aliased sides
    are; every row inside takes the colour its blended pixel in the band got,
    copied across. The result is the same as long as each row's backdrop is
    one colour, since then so is each row of the fill.

    g draws into target, unclipped where the rectangle lies, and toTarget
    takes g's coordinates to target's pixels: a scale and an offset, as the
    window's drawing has. Where the rectangle is too small for the band, or
    reaches outside the target, it is filled as JUCE fills it. */
void fillRoundedRectangleWithVerticalGradient (juce::Graphics& g, juce::Image& target, const juce::AffineTransform& toTarget,
                                               juce::Rectangle<float> area, float cornerSize,
                                               const juce::ColourGradient& gradient);

/** Whether rows are copied (the default) or every rectangle is filled as
    JUCE fills it; tests draw the window both ways and compare. */
void setRowCopying (bool shouldCopyRows) noexcept;

} // namespace velorn
