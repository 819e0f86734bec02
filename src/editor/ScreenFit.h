#pragma once

#include "DesignSpace.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>

/** A window that opens larger than the screen hides its title bar or its
    resize corner: the user can then neither move it nor make it smaller. The
    window opens no larger than the screen leaves room for. */
namespace velorn::screenFit
{

/** Room the window leaves around it for what holds it: a window manager's
    frame, a host's or the Standalone's bar above it and a title bar, in the
    screen's pixels. */
inline constexpr int sideRoom = 24;
inline constexpr int topAndBottomRoom = 100;

/** The space the window may take on a screen whose free area (without
    panels and docks) is `userArea`, in the window's own units when it draws
    at `scale` times its size. */
inline juce::Point<int> roomOn (juce::Rectangle<int> userArea, float scale) noexcept
{
    if (userArea.isEmpty() || scale <= 0.0f)
        return {};

    return { (int) std::floor ((float) (userArea.getWidth() - sideRoom) / scale),
             (int) std::floor ((float) (userArea.getHeight() - topAndBottomRoom) / scale) };
}

/** The scale to draw at on a screen whose free area is `userArea`: the
    desktop's, or less where the smallest window would not fit at the
    desktop's (a 1920 x 1080 screen with a desktop at twice the size), but
    never less than 1. */
inline float scaleForSmallestWindow (juce::Rectangle<int> userArea, float desktopScale) noexcept
{
    if (userArea.isEmpty() || desktopScale <= 1.0f)
        return desktopScale;

    const auto fits = std::min ((float) (userArea.getWidth() - sideRoom) / (float) design::minimumWidth,
                                (float) (userArea.getHeight() - topAndBottomRoom) / (float) design::minimumHeight);
    return std::clamp (fits, 1.0f, desktopScale);
}

/** The wanted size, made smaller in its own proportions until it fits the
    room; never below the window's smallest size (a screen too small for that
    gets the smallest window), and as wanted where there is no room to go by. */
inline juce::Point<int> fitInto (juce::Point<int> wanted, juce::Point<int> room) noexcept
{
    if (room.x <= 0 || room.y <= 0 || wanted.x <= 0 || wanted.y <= 0)
        return wanted;

    const auto shrink = std::min ({ 1.0, (double) room.x / wanted.x, (double) room.y / wanted.y });

    if (shrink >= 1.0)
        return wanted;

    return { std::max (design::minimumWidth, (int) std::floor (wanted.x * shrink)),
             std::max (design::minimumHeight, (int) std::floor (wanted.y * shrink)) };
}

/** The largest window in the design's proportions that lies inside an area
    a host gives it, no larger than the largest window. An area smaller than
    the smallest window (a host's window not yet laid out is often a pixel or
    two) gives the smallest window. Each side is what JUCE's constrainer,
    which keeps the proportions, makes of the other, so the constrainer
    leaves this size as it is. */
inline juce::Point<int> fitInside (juce::Point<int> area) noexcept
{
    const auto width = std::max (area.x, design::minimumWidth);
    const auto height = std::min ({ std::max (area.y, design::minimumHeight), design::maximumHeight,
                                    width * design::height / design::width });
    // Rounded to the nearest pixel, as the constrainer rounds.
    return { (2 * height * design::width + design::height) / (2 * design::height), height };
}

} // namespace velorn::screenFit
