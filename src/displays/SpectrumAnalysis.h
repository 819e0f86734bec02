#pragma once

#include <array>

/** The analyser's arithmetic, from FFT magnitudes to the 256 smoothed,
    logarithmically spaced levels the EQ display draws. */
namespace velorn::spectrum
{

constexpr int fftOrder = 11;
constexpr int fftSize = 1 << fftOrder;
constexpr int displayBins = 256;
/** Level of a bin before any signal arrives, and the floor of every level. */
constexpr float silenceDb = -100.0f;

using Levels = std::array<float, displayBins>;

/** The analysis never runs slower than this, as if the host rate were at least it. */
double analysisRate (double hostSampleRate) noexcept;

/** Display bin levels in dB from the magnitudes of FFT bins 0..fftSize / 2 - 1
    of a window normalised to sum fftSize. Each display bin e (20 Hz to 22 kHz
    logarithmically) takes a raised-cosine weighted power mean of the FFT bins
    around it, half width 3.5 % of its bin position (1 to 10 bins). */
Levels binLevels (const float* magnitudes, double hostSampleRate) noexcept;

/** Smooths across neighbouring bins with the kernel (1, 4, 6, 4, 1) / 16;
    the two bins at each end keep their level. */
Levels smoothAcrossBins (const Levels& levels) noexcept;

/** Whether two sets of levels differ visibly: by more than tolerance dB in any bin. */
bool differ (const Levels& a, const Levels& b, float toleranceDb = 0.01f) noexcept;

/** Moves the shown levels towards fresh ones: quickly (0.3) up, slowly (0.07) down. */
void smoothInTime (Levels& shown, const Levels& fresh) noexcept;

} // namespace velorn::spectrum
