#pragma once

#include <array>
#include <cstddef>

/** Where the EQ display puts each band's Q tag. At rest a tag hangs just
    below its marker; where it would leave the display at the bottom, or
    cover another band's marker or a tag placed before it (two bands a few
    hertz and decibels apart), it goes just above the marker instead, if it
    is free there. */
namespace velorn::qTagPlacement
{

struct Box
{
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;

    bool overlaps (const Box& o) const noexcept
    {
        return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
};

struct Point
{
    float x = 0.0f, y = 0.0f;
};

/** A marker's and a tag's sizes, and the tag's gap from the marker's
    centre, at 1600 x 760; all grow with the marker scale. */
constexpr float markerSize = 16.0f;
constexpr float tagWidth = 48.0f;
constexpr float tagHeight = 13.0f;
constexpr float tagGap = 10.5f;

inline Box markerBox (Point p, float scale) noexcept
{
    return { p.x - 0.5f * markerSize * scale, p.y - 0.5f * markerSize * scale, markerSize * scale, markerSize * scale };
}

inline Box tagBelow (Point p, float scale) noexcept
{
    return { p.x - 0.5f * tagWidth * scale, p.y + tagGap * scale, tagWidth * scale, tagHeight * scale };
}

inline Box tagAbove (Point p, float scale) noexcept
{
    return { p.x - 0.5f * tagWidth * scale, p.y - (tagGap + tagHeight) * scale, tagWidth * scale, tagHeight * scale };
}

/** The tags of the bands that have one, in band order; a band without a
    tag (a shelf) keeps a zero box but its marker is still avoided. */
template <std::size_t N>
std::array<Box, N> place (const std::array<Point, N>& markers, const std::array<bool, N>& hasTag, float scale,
                          float displayHeight) noexcept
{
    std::array<Box, N> tags {};

    for (std::size_t i = 0; i < N; ++i)
    {
        if (! hasTag[i])
            continue;

        const auto isFree = [&] (const Box& tag)
        {
            if (tag.y < 0.0f || tag.y + tag.h > displayHeight)
                return false;

            for (std::size_t j = 0; j < N; ++j)
                if ((j != i && tag.overlaps (markerBox (markers[j], scale))) || (j < i && hasTag[j] && tag.overlaps (tags[j])))
                    return false;

            return true;
        };

        const auto below = tagBelow (markers[i], scale);
        const auto above = tagAbove (markers[i], scale);
        tags[i] = isFree (below) || ! isFree (above) ? below : above;
    }

    return tags;
}

} // namespace velorn::qTagPlacement
