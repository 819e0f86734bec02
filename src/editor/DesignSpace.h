#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** The window is designed on a fixed canvas and scaled to its size, x and y
    separately. */
namespace velorn::design
{

constexpr int width = 1600;
constexpr int height = 760;
constexpr int minimumWidth = 1120;
constexpr int minimumHeight = 532;
constexpr int maximumWidth = 3200;
constexpr int maximumHeight = 1520;

/** Left edges of the six band columns in the EQ focus view. */
constexpr std::array<int, 6> eqFocusColumnX { 180, 390, 600, 810, 1020, 1230 };

/** The pixel bounds of design rectangle (x, y, w, h) in a window of the given
    size: each of the four values scaled and rounded on its own. */
inline juce::Rectangle<int> scaleToWindow (float x, float y, float w, float h, int windowWidth, int windowHeight) noexcept
{
    const auto sx = (float) windowWidth / (float) width;
    const auto sy = (float) windowHeight / (float) height;
    return juce::Rectangle<float> (x * sx, y * sy, w * sx, h * sy).toNearestInt();
}

} // namespace velorn::design
