#pragma once

#include "PagedImages.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

/** Parts of a picture drawn once into an image at the screen's own pixel
    scale, and drawn back from it on every paint. */
namespace velorn::layers
{

/** A cleared image for a component of width x height at the given pixel scale. */
inline juce::Image make (juce::Image::PixelFormat format, int width, int height, float physicalScale)
{
    return { format, juce::jmax (1, juce::roundToInt ((float) width * physicalScale)),
             juce::jmax (1, juce::roundToInt ((float) height * physicalScale)), true, pagedImageType() };
}

/** Draws into an image in the component's own units. */
template <typename Draw>
void drawOnto (juce::Image& image, float physicalScale, Draw&& draw)
{
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (physicalScale));
    draw (g);
}

/** Copies a rectangle of pixels from one image into another of the same
    format, byte for byte. */
inline void copyPixels (const juce::Image& from, juce::Rectangle<int> area, juce::Image& to, juce::Point<int> at)
{
    jassert (from.getFormat() == to.getFormat());
    const juce::Image::BitmapData source (from, area.getX(), area.getY(), area.getWidth(), area.getHeight());
    juce::Image::BitmapData target (to, at.x, at.y, area.getWidth(), area.getHeight(), juce::Image::BitmapData::writeOnly);
    const auto rowBytes = (std::size_t) (area.getWidth() * source.pixelStride);

    for (int y = 0; y < area.getHeight(); ++y)
        std::memcpy (target.getLinePointer (y), source.getLinePointer (y), rowBytes);
}

/** An image's pixels within some rectangles, kept to be put back over it:
    what lies under a layer drawn over the image, so that the layer can be
    drawn again without drawing the whole image again. */
class Patches
{
public:
    Patches() = default;

    /** Keeps image's pixels within area (the image's pixels). */
    Patches (const juce::Image& image, const juce::RectangleList<int>& area)
    {
        for (const auto& r : area)
        {
            const auto piece = r.getIntersection (image.getBounds());

            if (piece.isEmpty())
                continue;

            juce::Image copy (image.getFormat(), piece.getWidth(), piece.getHeight(), false, juce::SoftwareImageType());
            copyPixels (image, piece, copy, {});
            pieces.emplace_back (piece.getPosition(), std::move (copy));
        }
    }

    /** Puts the kept pixels back where they were. */
    void putBack (juce::Image& image) const
    {
        for (const auto& [position, copy] : pieces)
            copyPixels (copy, copy.getBounds(), image, position);
    }

private:
    std::vector<std::pair<juce::Point<int>, juce::Image>> pieces;
};

/** Draws an image made by make back over the component. */
inline void drawBack (juce::Graphics& g, const juce::Image& image, float physicalScale)
{
    if (physicalScale == 1.0f)
        g.drawImageAt (image, 0, 0);
    else
        g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / physicalScale));
}

/** Draws an image made by make back over the component, only within the
    rectangles of area (the component's units), which must not overlap: an
    image with alpha drawn twice over a pixel would be blended twice.

    Each rectangle is drawn from its own piece of the image: the software
    renderer clips an image to the paint's region by cutting, line by line,
    every piece of the image's whole area that the region leaves out, which
    for a large image under a region of many pieces costs more than the copy.

    At a pixel scale that is not a whole number, the edges of the rectangles
    fall inside physical pixels, and two rectangles sharing such a pixel
    would each blend part of it: there the image is drawn whole. */
inline void drawBackWithin (juce::Graphics& g, const juce::Image& image, float physicalScale, const juce::RectangleList<int>& area)
{
    if (physicalScale != std::floor (physicalScale))
    {
        const juce::Graphics::ScopedSaveState state (g);

        if (g.reduceClipRegion (area))
            drawBack (g, image, physicalScale);

        return;
    }

    const auto scale = (int) physicalScale;

    for (const auto& r : area)
    {
        const auto pixels = (r * scale).getIntersection (image.getBounds());

        if (pixels.isEmpty() || ! g.clipRegionIntersects (r))
            continue;

        const auto piece = image.getClippedImage (pixels);

        if (scale == 1)
            g.drawImageAt (piece, pixels.getX(), pixels.getY());
        else
            g.drawImageTransformed (piece, juce::AffineTransform::translation ((float) pixels.getX(), (float) pixels.getY())
                                               .scaled (1.0f / physicalScale));
    }
}

/** Where an ARGB image made by make is not fully transparent, in the component's
    units, as tiles that do not overlap (a superset: a tile is included when
    any pixel in it shows). */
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
                area.add (cell.toFloat().transformedBy (juce::AffineTransform::scale (1.0f / physicalScale))
                              .getSmallestIntegerContainer());
        }

    area.consolidate();
    return area;
}

} // namespace velorn::layers
