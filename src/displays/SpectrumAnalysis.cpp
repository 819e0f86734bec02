/*
 * Turns one frame of FFT magnitudes into display levels and eases the shown curve towards them.
 * Levels pass from binLevels through smoothAcrossBins to smoothInTime, whose first argument is the
 * only state carried from frame to frame, and the caller owns it. differ compares two curves so
 * that a caller can skip a repaint.
 */
#include "SpectrumAnalysis.h"

#include "DisplayMapping.h"

#include <algorithm>
#include <cmath>

namespace velorn::spectrum
{
namespace
{
    constexpr double minimumRate = 44100.0;
    constexpr float halfWidthShare = 0.035f;
    constexpr int maximumHalfWidth = 10;
    /** Lifts the analyser's levels into the display's range. */
    constexpr float displayOffsetDb = 12.0f;
    // Equals silenceDb + displayOffsetDb, so a bin without power lands on the same level as one
    // held at the floor; change the three together.
    constexpr float emptyBinDb = -88.0f;
    constexpr float riseCoefficient = 0.3f;
    constexpr float fallCoefficient = 0.07f;
    constexpr float pi = 3.14159265358979f;

    /** The raised-cosine weight of the FFT bin j bins from a display bin's
        centre, for each half width: weights[h][j]. */
    using Weights = std::array<std::array<float, maximumHalfWidth + 1>, maximumHalfWidth + 1>;

    const Weights& raisedCosineWeights()
    {
        static const Weights weights = []
        {
            Weights w {};

            // Row 0 stays zero, so a half width must be at least 1. Dividing by h + 1 keeps the
            // outermost weight above zero: for h = 1 the weights are 1 and 0.5.
            for (int h = 1; h <= maximumHalfWidth; ++h)
                for (int j = 0; j <= h; ++j)
                    w[(size_t) h][(size_t) j] = 0.5f + 0.5f * std::cos (pi * (float) j / (float) (h + 1));

            return w;
        }();

        return weights;
    }
}

double analysisRate (double hostSampleRate) noexcept
{
    return std::max (hostSampleRate, minimumRate);
}

Levels binLevels (const float* magnitudes, double hostSampleRate) noexcept
{
    const auto rate = (float) analysisRate (hostSampleRate);
    constexpr int lastBin = fftSize / 2 - 1;
    Levels levels {};

    for (int e = 0; e < displayBins; ++e)
    {
        // The fractional FFT bin: 1 kHz at 44.1 kHz gives 46.4, so centre 46, half width 2 and FFT
        // bins 44 to 48.
        const auto b = eqDisplayMapping::axisFrequency (e, displayBins) * (float) fftSize / rate;
        const auto centre = std::clamp ((int) std::lround (b), 1, lastBin - 1);
        const auto halfWidth = std::clamp ((int) std::lround (halfWidthShare * b), 1, maximumHalfWidth);
        const auto& weightAt = raisedCosineWeights()[(size_t) halfWidth];
        auto sum = 0.0f;
        auto weights = 0.0f;

        for (int j = -halfWidth; j <= halfWidth; ++j)
        {
            // Past either end the edge bin is counted again, and bin 0 (DC) is never read.
            const auto u = std::clamp (centre + j, 1, lastBin);
            const auto weight = weightAt[(size_t) std::abs (j)];
            const auto amplitude = magnitudes[u] / (float) fftSize;
            sum += amplitude * amplitude * weight;
            weights += weight;
        }

        const auto power = sum / std::max (weights, 0.0001f);
        levels[(size_t) e] = power > 0.0f ? std::max (20.0f * std::log10 (std::sqrt (power)), silenceDb) + displayOffsetDb
                                          : emptyBinDb;
    }

    return levels;
}

Levels smoothAcrossBins (const Levels& l) noexcept
{
    // Sums read l, not the copy, so smoothed values never feed their neighbours.
    auto smoothed = l;

    for (size_t e = 2; e + 2 < l.size(); ++e)
        smoothed[e] = (l[e - 2] + 4.0f * l[e - 1] + 6.0f * l[e] + 4.0f * l[e + 1] + l[e + 2]) / 16.0f;

    return smoothed;
}

bool differ (const Levels& a, const Levels& b, float toleranceDb) noexcept
{
    for (size_t e = 0; e < a.size(); ++e)
        if (std::abs (a[e] - b[e]) > toleranceDb)
            return true;

    return false;
}

void smoothInTime (Levels& shown, const Levels& fresh) noexcept
{
    // The step is per call, so the speed follows the caller's tick rate. From -100 towards -60 the
    // first step is 12 dB; the way back starts with 2.8 dB.
    for (size_t e = 0; e < shown.size(); ++e)
        shown[e] += (fresh[e] - shown[e]) * (fresh[e] > shown[e] ? riseCoefficient : fallCoefficient);
}

} // namespace velorn::spectrum
