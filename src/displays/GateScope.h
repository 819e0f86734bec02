#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

/** The gate scope's arithmetic: ring copies, the envelope scale and the
    double-click rule. */
namespace velorn::gateScope
{

constexpr int entries = 256;
using Trace = std::array<float, entries>;

/** Two presses closer than this (ms) are a double-click. */
constexpr double doubleClickMs = 480.0;

/** Whether a press at now (ms) completes a double-click begun at lastPress. */
inline bool completesDoubleClick (double now, double lastPress) noexcept
{
    return now - lastPress < doubleClickMs;
}

/** Copies a ring oldest entry first: the write position is the oldest. */
inline void copyOldestFirst (const std::array<std::atomic<float>, entries>& ring, std::uint64_t writePosition, Trace& trace) noexcept
{
    for (size_t k = 0; k < trace.size(); ++k)
        trace[k] = ring[(writePosition + k) % entries].load (std::memory_order_relaxed);
}

/** The level that fills the scope's half height: a quarter above the
    threshold, or a tenth above the loudest input, whichever is larger. */
inline float fullScale (const Trace& input, float thresholdLinear) noexcept
{
    constexpr float minimumPeak = 0.06f;
    const auto peak = std::max (minimumPeak, *std::max_element (input.begin(), input.end()));
    return std::max (1.25f * thresholdLinear, 1.1f * peak);
}

/** A level's distance from the centre line, no more than the half height. */
inline float deflection (float level, float scale, float halfHeight) noexcept
{
    return std::clamp (level / scale * halfHeight, 0.0f, halfHeight);
}

/** The dashes of a dashed line of the given length: from and to (distances
    from its start) of each drawn dash, starting with a drawn one and
    cutting the last at the line's end, worked out as JUCE's drawDashedLine
    does so that all of them can be filled in one go. */
inline std::vector<std::pair<float, float>> dashes (float length, float drawn, float gap)
{
    std::vector<std::pair<float, float>> spans;

    if (length < 0.1f || drawn <= 0.0f || gap <= 0.0f)
        return spans;

    // In shares of the length, in double precision, as the stroke loop does.
    const auto onePixel = 1.0 / (double) length;

    for (double share = 0.0; share < 1.0;)
    {
        const auto start = share;
        share += (double) drawn * onePixel;
        spans.emplace_back ((float) ((double) length * start), (float) ((double) length * std::min (1.0, share)));
        share += (double) gap * onePixel;
    }

    return spans;
}

} // namespace velorn::gateScope
