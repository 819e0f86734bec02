#pragma once

#include "SpectrumDamage.h"
#include "dsp/Float4.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

/** The analyser's curve worked out pixel by pixel. A stroke with rounded
    joints and ends covers every point within half its width of the curve, so
    one distance per pixel gives both the glow and the line: no outline to
    build and no edge table to sort on every tick, which is what a general
    path renderer spends most of its time on for a curve this jagged. */
namespace velorn::spectrumTrace
{

using Point = spectrumDamage::Point;

using spectrumDamage::segmentControls;

/** The Catmull-Rom curve through the points as straight pieces that stray
    from it by at most tolerance (pixels): a cubic cut into n pieces strays by
    at most 3/4 of its control polygon's largest second difference over n
    squared, so straight stretches stay one piece and sharp peaks get many. */
inline std::vector<Point> flatten (const std::vector<Point>& points, float tolerance)
{
    std::vector<Point> line;

    if (points.empty())
        return line;

    line.reserve (points.size() * 4);
    line.push_back (points.front());

    for (std::size_t k = 0; k + 1 < points.size(); ++k)
    {
        const auto c = segmentControls (points, k);
        const auto bend = std::max (std::hypot (c[0].x - 2.0f * c[1].x + c[2].x, c[0].y - 2.0f * c[1].y + c[2].y),
                                    std::hypot (c[1].x - 2.0f * c[2].x + c[3].x, c[1].y - 2.0f * c[2].y + c[3].y));
        const auto pieces = std::clamp ((int) std::ceil (std::sqrt (0.75f * bend / std::max (tolerance, 0.001f))), 1, 64);

        for (int j = 1; j <= pieces; ++j)
        {
            const auto t = (float) j / (float) pieces, u = 1.0f - t;
            const auto w0 = u * u * u, w1 = 3.0f * u * u * t, w2 = 3.0f * u * t * t, w3 = t * t * t;
            line.push_back ({ w0 * c[0].x + w1 * c[1].x + w2 * c[2].x + w3 * c[3].x,
                              w0 * c[0].y + w1 * c[1].y + w2 * c[2].y + w3 * c[3].y });
        }
    }

    return line;
}

/** How much of a pixel the two strokes cover, 0 to 1 each. */
struct Coverage
{
    float glow = 0.0f, line = 0.0f;
};

/** The rows of one column of pixels that the strokes may touch, bottom excluded. */
struct Column
{
    int strokeTop = 0, strokeBottom = 0;
};

/** The curve's height at the centres of columns 0 to count - 1 of a
    polyline whose x never decreases; NaN in a column it does not cross. */
inline std::vector<float> heightsAtColumns (const std::vector<Point>& polyline, int count)
{
    std::vector<float> heights ((std::size_t) std::max (count, 0), std::numeric_limits<float>::quiet_NaN());
    std::size_t piece = 0;

    for (int i = 0; i < count && polyline.size() > 1; ++i)
    {
        const auto centreX = (float) i + 0.5f;

        while (piece + 2 < polyline.size() && polyline[piece + 1].x < centreX)
            ++piece;

        const auto& a = polyline[piece];
        const auto& b = polyline[piece + 1];

        if (a.x <= centreX && centreX <= b.x)
            heights[(std::size_t) i] = a.x == b.x ? std::max (a.y, b.y) : a.y + (b.y - a.y) * (centreX - a.x) / (b.x - a.x);
    }

    return heights;
}

/** How much of row y (the pixel from y to y + 1) lies under the curve and
    above the floor: the share of it that the spectrum's fill covers. */
inline float fillCoverage (float curveY, int y, float floorY) noexcept
{
    return std::clamp (std::min ((float) y + 1.0f, floorY) - std::max ((float) y, curveY), 0.0f, 1.0f);
}

/** Walks the columns of pixels from left to right over a curve whose x never
    decreases (the analyser's frequencies rise from left to right): for each
    column, which rows its two strokes reach, then each row's coverage. A
    pixel at distance d from the curve is covered by a stroke of half width h
    as much as h + 0.5 - d, limited to 0..1: the pixel's share of a band of
    that width across it. */
class Tracer
{
public:
    Tracer (std::vector<Point> polylineToTrace, float glowHalfWidth, float lineHalfWidth)
        : polyline (std::move (polylineToTrace)), glowHalf (glowHalfWidth), lineHalf (lineHalfWidth),
          reach (std::max (glowHalfWidth, lineHalfWidth) + 0.5f)
    {
    }

    /** Moves to column x, which must not lie left of the last one, and finds
        the distance to the curve of each row the strokes reach in it, within
        rows top to bottom (excluded). */
    Column moveTo (int x, int top, int bottom)
    {
        Column column;
        const auto centreX = (float) x + 0.5f;

        if (polyline.size() < 2)
            return column;

        // The pieces within reach of the column's centre: [first, end).
        const auto pieces = polyline.size() - 1;

        while (first < pieces && std::max (polyline[first].x, polyline[first + 1].x) < centreX - reach)
            ++first;

        end = std::max (end, first);

        while (end < pieces && std::min (polyline[end].x, polyline[end + 1].x) <= centreX + reach)
            ++end;

        auto low = std::numeric_limits<float>::max(), high = std::numeric_limits<float>::lowest();

        for (auto i = first; i < end; ++i)
        {
            low = std::min ({ low, polyline[i].y, polyline[i + 1].y });
            high = std::max ({ high, polyline[i].y, polyline[i + 1].y });
        }

        if (first == end)
            return column;

        column.strokeTop = std::clamp ((int) std::floor (low - reach), top, bottom);
        column.strokeBottom = std::clamp ((int) std::ceil (high + reach), top, bottom);
        spanTop = column.strokeTop;

        // Four rows at a time, the span rounded up to whole groups: a row
        // outside a piece's reach gets its true distance to the piece, which
        // is only ever too far to be the nearest.
        const auto rows = column.strokeBottom - column.strokeTop;
        nearest.assign ((std::size_t) ((rows + 3) & ~3), std::numeric_limits<float>::max());

        // Each piece only near the rows it passes: a steep drop is many
        // short pieces, each close to a few rows of the column.
        for (auto i = first; i < end; ++i)
        {
            // Row y's centre lies at (0, y) relative to (centreX, spanTop + 0.5).
            const auto ax = polyline[i].x - centreX, ay = polyline[i].y - ((float) spanTop + 0.5f);
            const auto dx = polyline[i + 1].x - polyline[i].x, dy = polyline[i + 1].y - polyline[i].y;
            const auto lengthSquared = dx * dx + dy * dy;
            const auto from = std::max (0, (int) std::floor (std::min (ay, ay + dy) + 0.5f - reach)) & ~3;
            const auto to = std::min (rows, (int) std::ceil (std::max (ay, ay + dy) + 0.5f + reach));

            // The nearest point of the piece to row y's centre lies at
            // t = t0 + y dt along it (before t is limited to the piece).
            const auto inverse = lengthSquared > 0.0f ? 1.0f / lengthSquared : 0.0f;
            const auto t0 = splat4 (-(ax * dx + ay * dy) * inverse), dt = splat4 (dy * inverse);
            const auto x0 = splat4 (ax), y0 = splat4 (ay), xStep = splat4 (dx), yStep = splat4 (dy);
            const auto zero = splat4 (0.0f), one = splat4 (1.0f);

            for (auto y = from; y < to; y += 4)
            {
                const auto row = splat4 ((float) y) + Float4 { 0.0f, 1.0f, 2.0f, 3.0f };
                auto t = t0 + row * dt;
                t = t > zero ? t : zero;
                t = t < one ? t : one;
                const auto ex = x0 + t * xStep, ey = y0 + t * yStep - row;
                const auto d = ex * ex + ey * ey;
                const auto n = load4 (nearest.data() + y);
                store4 (nearest.data() + y, d < n ? d : n);
            }
        }

        return column;
    }

    /** The strokes' coverage of row y of the column moved to, one of the rows it said they reach. */
    Coverage coverage (int y) const noexcept
    {
        const auto d = std::sqrt (nearest[(std::size_t) (y - spanTop)]);
        return { std::clamp (glowHalf + 0.5f - d, 0.0f, 1.0f), std::clamp (lineHalf + 0.5f - d, 0.0f, 1.0f) };
    }

private:
    std::vector<Point> polyline;
    float glowHalf, lineHalf, reach;
    std::size_t first = 0, end = 0;
    int spanTop = 0;
    std::vector<float> nearest;   ///< the squared distance of each row of the column's span
};

} // namespace velorn::spectrumTrace
