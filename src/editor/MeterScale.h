#pragma once

#include <algorithm>
#include <cmath>

/** The arithmetic of the window's level meters and gain-reduction read-outs. */
namespace velorn::meterScale
{

/** A level meter spans -60 to 0 dB in 24 segments of 2.5 dB. */
constexpr int levelSegments = 24;
constexpr float floorDb = -60.0f;
/** The level published for silence, and where the meters start. */
constexpr float silenceDb = -100.0f;
/** Once its peak has passed, a meter falls this far per timer tick. */
constexpr float fallPerTickDb = 1.2f;
/** The gain-reduction bars show 0 to 24 dB in 16 segments. */
constexpr int reductionSegments = 16;
constexpr float reductionRangeDb = 24.0f;

inline int litLevelSegments (float levelDb) noexcept
{
    return (int) std::lround (std::clamp ((levelDb - floorDb) / -floorDb, 0.0f, 1.0f) * (float) levelSegments);
}

/** A new peak shows at once; otherwise the shown level falls back. */
inline float fallBack (float shownDb, float freshDb) noexcept
{
    return std::max (shownDb - fallPerTickDb, freshDb);
}

/** The reduction as a positive figure in dB; below 0.05 dB it is 0. */
inline float reductionFigureDb (float gainChangeDb) noexcept
{
    return std::abs (gainChangeDb) < 0.05f ? 0.0f : -gainChangeDb;
}

inline int litReductionSegments (float reductionDb) noexcept
{
    return (int) std::lround (std::clamp (reductionDb, 0.0f, reductionRangeDb) / reductionRangeDb * (float) reductionSegments);
}

} // namespace velorn::meterScale
