#pragma once

#include "FocusSection.h"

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

/** How much larger than at its design size a window draws its texts, markers
    and lines: the smaller of its two scales, so nothing outgrows its box in a
    window stretched out of proportion. */
inline float windowScale (int windowWidth, int windowHeight) noexcept
{
    return juce::jmin ((float) windowWidth / (float) width, (float) windowHeight / (float) height);
}

/** Left edges of the six band columns in the EQ focus view. */
constexpr std::array<int, 6> eqFocusColumnX { 180, 390, 600, 810, 1020, 1230 };

/** From design units to a window of the given size, x and y scaled apart. */
inline juce::AffineTransform toWindow (int windowWidth, int windowHeight) noexcept
{
    return juce::AffineTransform::scale ((float) windowWidth / (float) width, (float) windowHeight / (float) height);
}

/** Box i of the flow strip in the header: 0 INPUT, 1 to 3 the flow buttons, 4 OUTPUT. */
inline juce::Rectangle<float> flowStripBox (int i) noexcept
{
    return { 586.0f + 112.0f * (float) i, 18.0f, 90.0f, 31.0f };
}

/** The six EQ bands' names, low to high, as the band columns and the EQ focus view show them. */
inline constexpr std::array<const char*, 6> bandNames { "LOW", "LOW MID", "MID 1", "MID 2", "HIGH MID", "HIGH" };

/** The seven section boxes of the main view, and the focus view each opens.
    A title is centred across its box's header, except where the box's
    RESET and IN would cover it: VCA DYNAMICS stands between the two. */
struct SectionBox
{
    const char* title;
    juce::Rectangle<float> area;
    FocusSection focus;
    juce::Rectangle<float> titleArea;
};

inline const std::array<SectionBox, 7> sectionBoxes { {
    { "INPUT", { 20, 95, 140, 635 }, FocusSection::input, { 20, 95, 140, 37 } },
    { "FREQUENCY RESPONSE", { 170, 95, 990, 305 }, FocusSection::eq, { 170, 95, 990, 37 } },
    { "EQ FILTERS", { 170, 410, 250, 320 }, FocusSection::filters, { 170, 410, 250, 37 } },
    { "GATE", { 430, 410, 220, 320 }, FocusSection::gate, { 430, 410, 220, 37 } },
    { "EQ BANDS", { 660, 410, 500, 320 }, FocusSection::eq, { 660, 410, 500, 37 } },
    { "VCA DYNAMICS", { 1170, 95, 260, 635 }, FocusSection::dynamics, { 1244, 95, 132, 37 } },
    { "OUTPUT", { 1440, 95, 140, 635 }, FocusSection::output, { 1440, 95, 140, 37 } },
} };

/** The focus panel lies over the main view between the INPUT and OUTPUT
    sections, so that both stay in sight with their meters. Its header holds
    the title, the hint, the section's RESET and switch, and the close box. */
inline const juce::Rectangle<float> focusPanel { 170, 88, 1260, 584 };
inline const juce::Rectangle<float> focusTitle { 198, 104, 500, 30 };
inline const juce::Rectangle<float> focusHint { 960, 106, 210, 28 };
inline const juce::Rectangle<float> focusResetButton { 1188, 110, 72, 21 };
inline const juce::Rectangle<float> focusSectionSwitch { 1285, 110, 36, 21 };
/** INPUT and OUTPUT have no section switch: their RESET takes its place. */
inline const juce::Rectangle<float> focusResetButtonAlone { 1285, 110, 58, 21 };

/** The level meters: input left and right, output left and right; with a
    mono input one wider meter on each side. */
inline const std::array<juce::Rectangle<float>, 4> stereoMeters { { { 47, 402, 18, 245 }, { 75, 402, 18, 245 },
                                                                     { 1472, 366, 22, 278 }, { 1510, 366, 22, 278 } } };
inline const std::array<juce::Rectangle<float>, 2> monoMeters { { { 60, 402, 22, 245 }, { 1490, 366, 24, 278 } } };

/** The close box of every focus view. */
inline const juce::Rectangle<float> focusCloseBox { 1372, 103, 38, 38 };

/** The compressor's reduction: its read-out and bar in the main view, and
    the reduction panel of the dynamics focus view. */
inline const juce::Rectangle<float> reductionReadout { 1315, 132, 96, 15 };
inline const juce::Rectangle<float> reductionBar { 1396, 176, 8, 132 };
inline const juce::Rectangle<float> dynamicsReductionPanel { 1110, 178, 230, 180 };
/** The dynamics view's large gain-reduction figure. */
inline const juce::Rectangle<float> dynamicsReductionFigure { 1122, 210, 206, 28 };

/** The pixel bounds of design rectangle (x, y, w, h) in a window of the given
    size: each of the four values scaled and rounded on its own. */
inline juce::Rectangle<int> scaleToWindow (float x, float y, float w, float h, int windowWidth, int windowHeight) noexcept
{
    const auto sx = (float) windowWidth / (float) width;
    const auto sy = (float) windowHeight / (float) height;
    return juce::Rectangle<float> (x * sx, y * sy, w * sx, h * sy).toNearestInt();
}

} // namespace velorn::design
