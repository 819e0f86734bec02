#include "SectionFill.h"

#include <cmath>
#include <cstring>

namespace velorn
{
namespace
{
    /** The band, in g's units, blended by JUCE along each edge. It reaches
        past the corners' curves and leaves every row inside with pixels that
        the band covers whole, at any scale the window draws at. */
    constexpr float edgeBand = 16.0f;
    /** Pixels of the band's inner edge that its clip may cover only in part. */
    constexpr int partlyCovered = 2;
    /** The narrowest band, in pixels, that still has whole pixels to copy
        from beside its anti-aliased edges; a narrower one (a small box, a
        small window) is filled as JUCE fills it. */
    constexpr float narrowestBandPixels = 4.0f * (float) partlyCovered;

    bool rowCopying = true;

    /** Copies row's pixel at x over the count pixels that follow it. */
    void spreadPixel (juce::uint8* row, int x, int count, int pixelStride) noexcept
    {
        auto* first = row + (x + 1) * pixelStride;
        std::memcpy (first, row + x * pixelStride, (size_t) pixelStride);

        for (int done = 1; done < count;)
        {
            const auto chunk = juce::jmin (done, count - done);
            std::memcpy (first + done * pixelStride, first, (size_t) (chunk * pixelStride));
            done += chunk;
        }
    }
}

void fillRoundedRectangleWithVerticalGradient (juce::Graphics& g, juce::Image& target, const juce::AffineTransform& toTarget,
                                               juce::Rectangle<float> area, float cornerSize,
                                               const juce::ColourGradient& gradient)
{
    // Rows inside: from the first the top band's clip covers only in part to
    // the last the bottom band's does. Each row's colour is taken from a
    // pixel the left band covers whole, and copied across to the first
    // pixel the right band covers whole.
    const auto inside = area.reduced (edgeBand);
    const auto outerTopLeft = area.getTopLeft().transformedBy (toTarget);
    const auto innerTopLeft = inside.getTopLeft().transformedBy (toTarget);
    const auto innerBottomRight = inside.getBottomRight().transformedBy (toTarget);
    const auto source = (int) std::floor (innerTopLeft.x) - partlyCovered;
    const auto lastFilled = (int) std::floor (innerBottomRight.x);
    const auto firstRow = juce::jmax (0, (int) std::floor (innerTopLeft.y));
    const auto lastRow = juce::jmin (target.getHeight() - 1, (int) std::floor (innerBottomRight.y));

    const auto bandPixels = juce::jmin (innerTopLeft.x - outerTopLeft.x, innerTopLeft.y - outerTopLeft.y);
    const auto spreadable = rowCopying && juce::approximatelyEqual (gradient.point1.x, gradient.point2.x)
                            && cornerSize <= edgeBand / 2.0f && bandPixels >= narrowestBandPixels
                            && inside.getWidth() > edgeBand && inside.getHeight() > edgeBand
                            && source >= 0 && lastFilled < target.getWidth() && firstRow <= lastRow;

    if (! spreadable)
    {
        g.setGradientFill (gradient);
        g.fillRoundedRectangle (area, cornerSize);
        return;
    }

    {
        // The band: the rectangle less what lies inside it. Its outer edges
        // lie beyond the rectangle's, so that the clip covers the
        // rectangle's own anti-aliased edges whole.
        const auto outside = area.expanded (2.0f);
        juce::Path band;
        band.addRectangle (outside.withBottom (inside.getY()));
        band.addRectangle (outside.withTop (inside.getBottom()));
        band.addRectangle (outside.withRight (inside.getX()));
        band.addRectangle (outside.withLeft (inside.getRight()));

        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (band);
        g.setGradientFill (gradient);
        g.fillRoundedRectangle (area, cornerSize);
    }

    const juce::Image::BitmapData pixels (target, juce::Image::BitmapData::readWrite);

    for (int y = firstRow; y <= lastRow; ++y)
        spreadPixel (pixels.getLinePointer (y), source, lastFilled - source, pixels.pixelStride);
}

void setRowCopying (bool shouldCopyRows) noexcept
{
    rowCopying = shouldCopyRows;
}

} // namespace velorn
