#pragma once

#include "TransferCurve.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>

namespace velorn::transferCurve
{

constexpr float lowestInputDb = -60.0f;

/** The curve over a plot that spans -60 to 0 dB on both axes, in steps + 1
    points. Outputs above 0 dB stay on the top edge, outputs below -60 dB on
    the bottom edge. */
inline juce::Path pathOver (const Settings& s, juce::Rectangle<float> plot, int steps)
{
    juce::Path path;

    for (int k = 0; k <= steps; ++k)
    {
        const auto x = lowestInputDb - lowestInputDb * (float) k / (float) steps;
        const auto y = outputDb (s, x);
        const auto px = plot.getX() + (x - lowestInputDb) / -lowestInputDb * plot.getWidth();
        const auto py = y < lowestInputDb ? plot.getBottom()
                                          : plot.getBottom() - (std::min (y, 0.0f) - lowestInputDb) / -lowestInputDb * plot.getHeight();

        if (k == 0)
            path.startNewSubPath (px, py);
        else
            path.lineTo (px, py);
    }

    return path;
}

} // namespace velorn::transferCurve
