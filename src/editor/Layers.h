#pragma once

#include <juce_graphics/juce_graphics.h>

/** Parts of a picture drawn once into an image at the screen's own pixel
    scale, and drawn back from it on every paint. */
namespace velorn::layers
{

/** A cleared image for a component of width x height at the given pixel scale. */
inline juce::Image make (juce::Image::PixelFormat format, int width, int height, float physicalScale)
{
    return { format, juce::jmax (1, juce::roundToInt ((float) width * physicalScale)),
             juce::jmax (1, juce::roundToInt ((float) height * physicalScale)), true };
}

/** Draws into an image in the component's own units. */
template <typename Draw>
void drawOnto (juce::Image& image, float physicalScale, Draw&& draw)
{
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (physicalScale));
    draw (g);
}

/** Draws an image made by make back over the component. */
inline void drawBack (juce::Graphics& g, const juce::Image& image, float physicalScale)
{
    if (physicalScale == 1.0f)
        g.drawImageAt (image, 0, 0);
    else
        g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / physicalScale));
}

} // namespace velorn::layers
