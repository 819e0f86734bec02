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

/** Where an ARGB image made by make is not fully transparent, in the component's
    units, as tiles (a superset: a tile is included when any pixel in it shows). */
inline juce::RectangleList<int> coveredArea (const juce::Image& image, float physicalScale)
{
    constexpr int tile = 16;
    jassert (image.getFormat() == juce::Image::ARGB);
    juce::RectangleList<int> area;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    for (int ty = 0; ty < image.getHeight(); ty += tile)
        for (int tx = 0; tx < image.getWidth(); tx += tile)
        {
            const juce::Rectangle<int> cell (tx, ty, juce::jmin (tile, image.getWidth() - tx), juce::jmin (tile, image.getHeight() - ty));
            auto shows = false;

            for (int y = cell.getY(); y < cell.getBottom() && ! shows; ++y)
            {
                const auto* pixel = reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (cell.getX(), y));

                for (int x = 0; x < cell.getWidth() && ! shows; ++x)
                    shows = pixel[x].getAlpha() != 0;
            }

            if (shows)
                area.addWithoutMerging (cell.toFloat().transformedBy (juce::AffineTransform::scale (1.0f / physicalScale))
                                            .getSmallestIntegerContainer());
        }

    area.consolidate();
    return area;
}

} // namespace velorn::layers
