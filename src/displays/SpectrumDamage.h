#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

/** Where the analyser's picture changes when its curve moves, so that a
    tick repaints a few strips around the curve instead of the whole plot. */
namespace velorn::spectrumDamage
{

struct Point
{
    float x = 0.0f, y = 0.0f;
};

/** A rectangle by its edges; empty while left > right. */
struct Span
{
    float left = 1.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;

    bool isEmpty() const noexcept { return left > right; }

    void include (const Span& o) noexcept
    {
        if (o.isEmpty())
            return;

        if (isEmpty())
        {
            *this = o;
            return;
        }

        left = std::min (left, o.left);
        right = std::max (right, o.right);
        top = std::min (top, o.top);
        bottom = std::max (bottom, o.bottom);
    }
};

/** The box around the points (at least one). */
inline Span hull (std::initializer_list<Point> points) noexcept
{
    Span s { points.begin()->x, points.begin()->x, points.begin()->y, points.begin()->y };

    for (const auto& p : points)
        s.include ({ p.x, p.x, p.y, p.y });

    return s;
}

/** The four control points of segment k (from point k to k + 1) of the
    Catmull-Rom curve through p: p[k], p[k] + (p[k+1] - p[k-1]) / 6,
    p[k+1] - (p[k+2] - p[k]) / 6 and p[k+1], indices clamped to the ends. */
inline std::array<Point, 4> segmentControls (const std::vector<Point>& p, std::size_t k) noexcept
{
    const auto last = (std::ptrdiff_t) p.size() - 1;
    const auto at = [&p, last] (std::ptrdiff_t i) { return p[(std::size_t) std::clamp<std::ptrdiff_t> (i, 0, last)]; };
    const auto i = (std::ptrdiff_t) k;
    const auto a = at (i), b = at (i + 1), before = at (i - 1), after = at (i + 2);
    return { a, Point { a.x + (b.x - before.x) / 6.0f, a.y + (b.y - before.y) / 6.0f },
             Point { b.x - (after.x - a.x) / 6.0f, b.y - (after.y - a.y) / 6.0f }, b };
}

/** The box around segment k of the curve: a cubic lies inside the box of
    its control points. */
inline Span segmentHull (const std::vector<Point>& p, std::size_t k) noexcept
{
    const auto c = segmentControls (p, k);
    return hull ({ c[0], c[1], c[2], c[3] });
}

/** The strips (stripWidth wide, from x = 0) in which the picture of a curve
    changes when it moves from `before` to `after` (the same number of points
    at the same x): the curve stroked and filled down to floorY, closed along
    the floor to plotLeft and plotRight, with a fill that does not move with
    the curve. Each span is margin larger all round for the strokes' width. */
inline std::vector<Span> changedStrips (const std::vector<Point>& before, const std::vector<Point>& after,
                                        float plotLeft, float plotRight, float floorY, float stripWidth, float margin)
{
    std::vector<Span> strips;

    if (before.size() != after.size() || before.empty() || stripWidth <= 0.0f)
        return strips;

    const auto n = before.size();
    const auto moved = [&] (std::ptrdiff_t i)
    {
        const auto k = (std::size_t) std::clamp<std::ptrdiff_t> (i, 0, (std::ptrdiff_t) n - 1);
        return before[k].y != after[k].y;
    };

    const auto add = [&] (Span s)
    {
        s = { s.left - margin, s.right + margin, s.top - margin, s.bottom + margin };
        const auto first = std::max (0, (int) std::floor (s.left / stripWidth));
        const auto last = std::max (first, (int) std::floor (s.right / stripWidth));

        if ((std::size_t) last >= strips.size())
            strips.resize ((std::size_t) last + 1);

        for (auto i = first; i <= last; ++i)
        {
            const auto stripLeft = (float) i * stripWidth;
            strips[(std::size_t) i].include ({ std::max (s.left, stripLeft), std::min (s.right, stripLeft + stripWidth), s.top, s.bottom });
        }
    };

    for (std::size_t k = 0; k + 1 < n; ++k)
    {
        const auto i = (std::ptrdiff_t) k;

        if (moved (i - 1) || moved (i) || moved (i + 1) || moved (i + 2))
        {
            auto s = segmentHull (before, k);
            s.include (segmentHull (after, k));
            add (s);
        }
    }

    // The lines that close the fill from the curve's ends down to the floor.
    if (moved (0))
        add (hull ({ { plotLeft, floorY }, before.front(), after.front() }));

    if (moved ((std::ptrdiff_t) n - 1))
        add (hull ({ { plotRight, floorY }, before.back(), after.back() }));

    strips.erase (std::remove_if (strips.begin(), strips.end(), [] (const Span& s) { return s.isEmpty(); }), strips.end());
    return strips;
}

} // namespace velorn::spectrumDamage
