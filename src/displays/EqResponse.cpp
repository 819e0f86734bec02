/*
 * Works out the EQ's gain at one frequency as a product of section magnitudes. magnitudeAt designs
 * biquad coefficients for each section that is on and hands them to sectionMagnitude; levelDbAt
 * converts the product to decibels. Nothing is kept between calls, so a curve of n points designs
 * every active section n times.
 */
#include "EqResponse.h"

#include "SpectrumAnalysis.h"
#include "dsp/FastMath.h"
#include "dsp/FilterDesign.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace velorn::eqResponse
{
namespace
{
    /** Cut filters and shelves are drawn no higher than this share of the rate. */
    constexpr float designLimit = 0.45f;

    bool isOn (float value) noexcept { return value >= 0.5f; }

    /** |H (e^jw)| of one section, evaluated in double as JUCE's filters do. */
    double sectionMagnitude (const BiquadCoefficients& c, double frequency, double sampleRate) noexcept
    {
        // One sample's delay at this frequency, a point on the unit circle: 1 at 0 Hz, -1 at half
        // the rate.
        const auto jw = std::exp (std::complex<double> (0.0, -2.0 * 3.141592653589793 * frequency / sampleRate));
        const auto numerator = (double) c[0] + (double) c[1] * jw + (double) c[2] * jw * jw;
        // The leading 1 is not stored, so c must already be divided by its first denominator
        // coefficient.
        const auto denominator = 1.0 + (double) c[3] * jw + (double) c[4] * jw * jw;
        return std::abs (numerator / denominator);
    }
}

double magnitudeAt (const SettingValues& v, double frequency, double hostSampleRate) noexcept
{
    const auto fs = spectrum::analysisRate (hostSampleRate);
    // At 44.1 kHz this is 19845 Hz, so a low pass set to 20 kHz is drawn as one at 19845 Hz.
    const auto fMax = designLimit * (float) fs;
    const auto limit = [fMax] (float f) { return std::min (f, fMax); };
    auto m = 1.0;

    if (isOn (v.filtersOn))
    {
        if (isOn (v.highPassOn))
            m *= sectionMagnitude (FilterDesign::makeHighPass (fs, limit (v.highPass)), frequency, fs);

        if (isOn (v.lowPassOn))
            m *= sectionMagnitude (FilterDesign::makeLowPass (fs, limit (v.lowPass)), frequency, fs);
    }

    if (isOn (v.eqOn))
    {
        const auto peak = [&] (float on, float f, float q, float gain)
        {
            if (isOn (on))
                m *= sectionMagnitude (FilterDesign::makePeakFilter (fs, f, q, decibelsToGain (gain)), frequency, fs);
        };

        if (isOn (v.lowOn))
            m *= sectionMagnitude (FilterDesign::makeLowShelf (fs, limit (v.lowFreq), FilterDesign::shelfQ, decibelsToGain (v.lowGain)), frequency, fs);

        peak (v.lowMidOn, v.lowMidFreq, v.lowMidQ, v.lowMidGain);
        peak (v.mid1On, v.mid1Freq, v.mid1Q, v.mid1Gain);
        peak (v.mid2On, v.mid2Freq, v.mid2Q, v.mid2Gain);
        peak (v.highMidOn, v.highMidFreq, v.highMidQ, v.highMidGain);

        if (isOn (v.highOn))
            m *= sectionMagnitude (FilterDesign::makeHighShelf (fs, limit (v.highFreq), FilterDesign::shelfQ, decibelsToGain (v.highGain)), frequency, fs);
    }

    return m;
}

float levelDbAt (const SettingValues& settings, double frequency, double hostSampleRate) noexcept
{
    const auto m = (float) magnitudeAt (settings, frequency, hostSampleRate);
    // The test keeps zero out of log10, and a NaN fails it too and gives the floor. A magnitude of
    // 0.01 would be -40 dB and is raised to -36.
    return m > 0.0f ? std::max (20.0f * std::log10 (m), floorDb) : floorDb;
}

} // namespace velorn::eqResponse
