#pragma once

#include <algorithm>
#include <cmath>

/** Where frequencies and gains land in the EQ display: a logarithmic axis
    from 20 Hz at x = 13 to 22 kHz at x = w - 13, and +18 dB at y = 10 to
    -18 dB at y = h - 10. */
namespace velorn::eqDisplayMapping
{

constexpr float lowestFrequency = 20.0f;
constexpr float highestFrequency = 22000.0f;
/** ln (22000 / 20). */
constexpr float logFrequencySpan = 7.0030656f;
constexpr float maximumGainDb = 18.0f;
constexpr float xMargin = 13.0f;
constexpr float yMargin = 10.0f;

inline float frequencyToX (float frequency, float width) noexcept
{
    const auto t = frequency < lowestFrequency ? 0.0f
                                               : std::log (std::min (frequency, highestFrequency) / lowestFrequency) / logFrequencySpan;
    return xMargin + std::max (width - 2.0f * xMargin, 0.0f) * t;
}

inline float gainToY (float gainDb, float height) noexcept
{
    const auto g = std::clamp (gainDb, -maximumGainDb, maximumGainDb);
    return yMargin + std::max (height - 2.0f * yMargin, 0.0f) * (maximumGainDb - g) / (2.0f * maximumGainDb);
}

/** The inverse mappings of a drag: outside the axis they stop at its ends. */
inline float xToFrequency (float x, float width) noexcept
{
    const auto tx = (x - xMargin) / std::max (width - 2.0f * xMargin, 0.0f);
    return tx < 0.0f ? lowestFrequency : lowestFrequency * std::pow (1100.0f, std::min (tx, 1.0f));
}

inline float yToGain (float y, float height) noexcept
{
    const auto ty = (y - yMargin) / std::max (height - 2.0f * yMargin, 0.0f);
    return ty < 0.0f ? maximumGainDb : maximumGainDb - 2.0f * maximumGainDb * std::min (ty, 1.0f);
}

/** The frequency of point n of count points spread logarithmically over the axis. */
inline float axisFrequency (int n, int count) noexcept
{
    return lowestFrequency * std::pow (1100.0f, (float) n / (float) (count - 1));
}

} // namespace velorn::eqDisplayMapping
