// The EQ display and the gate scope: the analyser's levels, the response
// curve against the processor's own filters, mouse editing and the scope's
// copies, clicks and drawing.

#include "EditorFixture.h"
#include "GestureCounter.h"
#include "core/ParameterIds.h"
#include "displays/Backdrop.h"
#include "displays/DisplayMapping.h"
#include "displays/EqResponse.h"
#include "displays/GateScope.h"
#include "displays/QTagPlacement.h"
#include "displays/SpectrumAnalysis.h"
#include "displays/SpectrumTrace.h"
#include "displays/VelornEqDisplay.h"
#include "displays/VelornGateDisplay.h"
#include "editor/Palette.h"

#include <cmath>
#include <vector>

using namespace velorn;
using namespace velorn::test;

namespace
{
    constexpr double pi = 3.141592653589793;

    /** FFT magnitudes 0..fftSize - 1, all value. */
    std::vector<float> flatMagnitudes (float value)
    {
        return std::vector<float> ((size_t) spectrum::fftSize, value);
    }

    /** Sets a setting both on the processor and in the values the display would read. */
    void applySetting (VelornAudioProcessor& processor, SettingValues& values, const char* id, float value)
    {
        setParameter (processor, id, value);

        for (const auto& field : settingFields)
            if (juce::String (field.id) == id)
                values.*(field.member) = value;
    }

    /** A sine on every channel of a buffer, continuing from phase (kept within one turn). */
    void fillWithSine (juce::AudioBuffer<float>& buffer, double& phase, double frequency, float amplitude, double sampleRate)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto x = amplitude * (float) std::sin (phase);
            phase = std::fmod (phase + 2.0 * pi * frequency / sampleRate, 2.0 * pi);

            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.setSample (c, i, x);
        }
    }

    /** Gain in dB that the processor gives a steady sine once settled: the
        output's RMS over one second (a whole number of cycles) against the input's. */
    double measuredGainDb (VelornAudioProcessor& processor, double frequency, double sampleRate)
    {
        constexpr int blockSize = 480;
        constexpr float amplitude = 0.1f;
        const auto blocksPerSecond = (int) sampleRate / blockSize;
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> buffer (2, blockSize);
        double phase = 0.0, sumOfSquares = 0.0;

        for (int block = 0; block < 2 * blocksPerSecond; ++block)
        {
            fillWithSine (buffer, phase, frequency, amplitude, sampleRate);
            processor.processBlock (buffer, midi);

            if (block >= blocksPerSecond)
                for (int i = 0; i < blockSize; ++i)
                    sumOfSquares += juce::square ((double) buffer.getSample (0, i));
        }

        const auto rms = std::sqrt (sumOfSquares / (blocksPerSecond * blockSize));
        return 20.0 * std::log10 (rms * std::sqrt (2.0) / amplitude);
    }

    /** Feeds the processor blocks of a sine so that its analyser FIFO holds it. */
    void playSine (VelornAudioProcessor& processor, double frequency, float amplitude, double sampleRate, int blocks)
    {
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> buffer (2, 512);
        double phase = 0.0;

        for (int block = 0; block < blocks; ++block)
        {
            fillWithSine (buffer, phase, frequency, amplitude, sampleRate);
            processor.processBlock (buffer, midi);
        }
    }

    int loudestBin (const spectrum::Levels& levels)
    {
        return (int) std::distance (levels.begin(), std::max_element (levels.begin(), levels.end()));
    }

    juce::ModifierKeys withLeftButton (int flags)
    {
        return juce::ModifierKeys (flags | juce::ModifierKeys::leftButtonModifier);
    }

    juce::Colour pixelAt (juce::Component& c, juce::Point<float> p)
    {
        const auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
        return image.getPixelAt (juce::roundToInt (p.x), juce::roundToInt (p.y));
    }

    /** The largest difference of two colours' red, green and blue. */
    int colourStep (juce::Colour a, juce::Colour b)
    {
        return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                           std::abs (a.getBlue() - b.getBlue()) });
    }
}

//==============================================================================
// The analyser's arithmetic.

TEST (SpectrumAnalysis, FlatSpectrumReadsTheSameLevelInEveryBin)
{
    // Every weighting of equal magnitudes gives the magnitude itself: an
    // amplitude of 0.01 (-40 dB) shows 12 dB higher.
    const auto magnitudes = flatMagnitudes (0.01f * (float) spectrum::fftSize);
    const auto levels = spectrum::binLevels (magnitudes.data(), 48000.0);

    for (const auto level : levels)
        EXPECT_NEAR (level, -28.0f, 1.0e-3f);
}

TEST (SpectrumAnalysis, SilenceAndDirectCurrentReadAsEmptyBins)
{
    // DC alone never reaches a display bin: every index is at least 1.
    auto magnitudes = flatMagnitudes (0.0f);
    const auto silent = spectrum::binLevels (magnitudes.data(), 48000.0);
    magnitudes[0] = 1000.0f;
    const auto dcOnly = spectrum::binLevels (magnitudes.data(), 48000.0);

    for (size_t e = 0; e < silent.size(); ++e)
    {
        EXPECT_EQ (silent[e], -88.0f) << e;
        EXPECT_EQ (dcOnly[e], -88.0f) << e;
    }
}

TEST (SpectrumAnalysis, TheLastFftBinIsReadAgainBeyondTheEndOfTheSpectrum)
{
    // At 44.1 kHz the 22 kHz bin is centred on FFT bin 1022 with a half
    // width of 10; only it reaches bin 1023, ten times over.
    auto magnitudes = flatMagnitudes (0.0f);
    magnitudes[1023] = (float) spectrum::fftSize;
    const auto levels = spectrum::binLevels (magnitudes.data(), 44100.0);

    auto reaching = 0.0, all = 0.0;

    for (int j = -10; j <= 10; ++j)
    {
        const auto v = 0.5 + 0.5 * std::cos (pi * std::abs (j) / 11.0);
        all += v;
        reaching += j >= 1 ? v : 0.0;
    }

    EXPECT_NEAR (levels[255], 10.0 * std::log10 (reaching / all) + 12.0, 1.0e-3);
    EXPECT_EQ (levels[254], -88.0f);
}

TEST (SpectrumAnalysis, RatesBelow44100AreAnalysedAs44100)
{
    auto magnitudes = flatMagnitudes (0.0f);

    for (size_t k = 0; k < magnitudes.size(); ++k)
        magnitudes[k] = (float) (k % 37);

    EXPECT_EQ (spectrum::binLevels (magnitudes.data(), 22050.0), spectrum::binLevels (magnitudes.data(), 44100.0));
    EXPECT_NE (spectrum::binLevels (magnitudes.data(), 96000.0), spectrum::binLevels (magnitudes.data(), 44100.0));
}

TEST (SpectrumAnalysis, SmoothingSpreadsAcrossBinsAndMovesQuicklyUpSlowlyDown)
{
    spectrum::Levels impulse {};
    impulse[100] = 16.0f;
    impulse[0] = 16.0f;   // the end bins keep their level
    const auto smoothed = spectrum::smoothAcrossBins (impulse);

    EXPECT_EQ (smoothed[0], 16.0f);
    EXPECT_EQ (smoothed[2], 1.0f);
    const std::array<float, 5> kernel { 1.0f, 4.0f, 6.0f, 4.0f, 1.0f };

    for (size_t k = 0; k < kernel.size(); ++k)
        EXPECT_EQ (smoothed[98 + k], kernel[k]);

    spectrum::Levels shown {};
    shown[1] = 10.0f;
    spectrum::Levels fresh {};
    fresh[0] = 10.0f;
    spectrum::smoothInTime (shown, fresh);

    EXPECT_FLOAT_EQ (shown[0], 3.0f);   // up by 0.3 of the way
    EXPECT_FLOAT_EQ (shown[1], 9.3f);   // down by 0.07
}

//==============================================================================
// The EQ display on a processor.

class EqDisplayTest : public ::testing::Test
{
protected:
    EqDisplayTest() { display.setSize (800, 300); }

    juce::Point<float> markerOf (int band) const { return display.bandPoint (band); }

    void press (juce::Point<float> p, int modifiers = 0)
    {
        display.mouseDown (mouseEventAt (display, p, 1, withLeftButton (modifiers)));
        pressedAt = p;
    }

    void dragTo (juce::Point<float> p, int modifiers = 0)
    {
        display.mouseDrag (dragEventAt (display, pressedAt, p, withLeftButton (modifiers)));
    }

    void release() { display.mouseUp (mouseEventAt (display, pressedAt)); }

    float normalised (const char* id) { return processor.parameters.getParameter (id)->getValue(); }

    VelornAudioProcessor processor;
    VelornEqDisplay display { processor };
    juce::Point<float> pressedAt;
};

TEST_F (EqDisplayTest, BeforeAnyAudioEveryLevelIsTheFloor)
{
    for (const auto level : display.getSpectrumDb())
        EXPECT_EQ (level, -100.0f);
}

TEST_F (EqDisplayTest, ASinePeaksAtItsFrequencyAtTheHostRate)
{
    // A sine of amplitude 0.1 shows at most half of it in its FFT bin
    // (-26 dB, +12 on the display); the weighting of neighbouring bins and
    // the smoothing take a few dB off.
    for (const auto rate : { 48000.0, 96000.0 })
    {
        processor.setRateAndBufferSizeDetails (rate, 512);   // as a host does before preparing
        processor.prepareToPlay (rate, 512);
        playSine (processor, 1000.0, 0.1f, rate, 16);

        for (int tick = 0; tick < 60; ++tick)
            display.updateSpectrum();

        const auto& levels = display.getSpectrumDb();
        const auto peak = loudestBin (levels);
        EXPECT_NEAR (std::log (eqDisplayMapping::axisFrequency (peak, spectrum::displayBins) / 1000.0f), 0.0f, 0.03f) << rate;
        EXPECT_LE (levels[(size_t) peak], -14.0f) << rate;
        EXPECT_GE (levels[(size_t) peak], -22.0f) << rate;
        EXPECT_LT (levels[(size_t) peak / 2], levels[(size_t) peak] - 40.0f) << rate;

        for (const auto neighbour : { peak - 3, peak + 3 })
            EXPECT_LT (levels[(size_t) neighbour], levels[(size_t) peak]) << rate;
    }
}

TEST_F (EqDisplayTest, ASinesPeakIsDrawnAtItsFrequencyAtEveryWidth)
{
    // Where the curve's points lie across follows the display's width: the
    // highest pixel the analyser adds to the silent picture is the sine's peak.
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    constexpr int height = 300;
    const std::array<int, 3> widths { 800, 1400, 600 };
    const auto snapshot = [&] (int width)
    {
        display.setSize (width, height);
        return display.createComponentSnapshot (display.getLocalBounds(), true, 1.0f);
    };

    std::vector<juce::Image> silent;

    for (const auto width : widths)
        silent.push_back (snapshot (width));

    playSine (processor, 1000.0, 0.1f, 48000.0, 16);

    for (int tick = 0; tick < 60; ++tick)
        display.updateSpectrum();

    for (size_t i = 0; i < widths.size(); ++i)
    {
        const auto sounding = snapshot (widths[i]);
        auto peakX = -1;

        for (int y = 0; y < height && peakX < 0; ++y)
        {
            auto left = -1, right = -1;

            for (int x = 0; x < widths[i]; ++x)
                if (sounding.getPixelAt (x, y) != silent[i].getPixelAt (x, y))
                    right = x, left = left < 0 ? x : left;

            if (left >= 0)
                peakX = (left + right) / 2;
        }

        EXPECT_NEAR ((float) peakX, eqDisplayMapping::frequencyToX (1000.0f, (float) widths[i]), 8.0f) << widths[i];
    }
}

TEST_F (EqDisplayTest, AMovingSpectrumChangesPixelsOnlyInTheStripsItRepaints)
{
    // While only the spectrum moves, a tick repaints strips around its old
    // and new curves: a pixel that changes outside them would stay stale.
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);

    struct Case
    {
        int width, height;
        float windowScale;
    };

    for (const auto c : { Case { 954, 242, 1.0f }, Case { 668, 170, 0.7f }, Case { 1908, 484, 2.0f } })
    {
        display.setSize (c.width, c.height);
        display.setWindowScale (c.windowScale);

        const auto snapshot = [&] { return display.createComponentSnapshot (display.getLocalBounds(), true, 1.0f); };
        const auto settle = [&] (double frequency, int ticks)
        {
            playSine (processor, frequency, 0.1f, 48000.0, 8);

            for (int tick = 0; tick < ticks; ++tick)
                display.updateSpectrum();
        };

        settle (1000.0, 40);
        const auto before = display.getSpectrumDb();
        const auto picture = snapshot();

        // One tick towards a new tone: the curve rises at 300 Hz and falls at 1 kHz.
        settle (300.0, 1);
        const auto after = display.getSpectrumDb();
        const auto area = display.spectrumChangeArea (before, after);
        const auto repainted = snapshot();

        // Outside the strips a pixel may move by one step: the edge table's
        // rounding can carry along a row from a moved edge, invisibly.
        auto changed = 0, outside = 0;

        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
            {
                const auto p = picture.getPixelAt (x, y), q = repainted.getPixelAt (x, y);
                const auto step = std::max (colourStep (p, q), std::abs (p.getAlpha() - q.getAlpha()));
                changed += step > 0 ? 1 : 0;
                outside += step > 1 && ! area.containsPoint ({ x, y }) ? 1 : 0;
            }

        EXPECT_GT (changed, 100) << c.width;
        EXPECT_EQ (outside, 0) << c.width;

        // And it is a small part of the display, in a few rectangles.
        auto covered = 0;

        for (const auto& r : area)
            covered += r.getWidth() * r.getHeight();

        EXPECT_LT (covered, c.width * c.height / 2) << c.width;
        EXPECT_LE (area.getNumRectangles(), 24) << c.width;

        EXPECT_TRUE (display.spectrumChangeArea (after, after).isEmpty());
    }
}

TEST_F (EqDisplayTest, RepaintingTheChangedStripsAloneShowsWhatAFullPaintShows)
{
    // The spectrum's picture is made only in the tiles a paint touches: a
    // tick's paint of its strips, over the picture before, must give what
    // painting everything gives, at every pixel scale.
    struct Grey : velorn::Backdrop
    {
        std::uint64_t backdropVersion (float) override { return 1; }
        void paintBackdrop (juce::Graphics& g, juce::Rectangle<int>, float) override { g.fillAll (juce::Colour (0xff202428)); }
    } backdrop;

    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    display.setBackdrop (&backdrop);
    display.setSize (954, 242);

    for (const auto scale : { 1.0f, 1.5f, 2.0f })
    {
        const auto paint = [&] (juce::Image& image, const juce::RectangleList<int>* area)
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));

            if (area != nullptr)
                g.reduceClipRegion (*area);

            display.paintEntireComponent (g, true);
        };
        const auto blank = [&] { return juce::Image (juce::Image::ARGB, juce::roundToInt (954 * scale), juce::roundToInt (242 * scale), true); };

        playSine (processor, 1000.0, 0.1f, 48000.0, 8);

        for (int tick = 0; tick < 40; ++tick)
            display.updateSpectrum();

        auto repainted = blank();
        paint (repainted, nullptr);
        const auto before = display.getSpectrumDb();

        playSine (processor, 300.0, 0.1f, 48000.0, 8);
        display.updateSpectrum();
        const auto area = display.spectrumChangeArea (before, display.getSpectrumDb());
        ASSERT_FALSE (area.isEmpty()) << scale;
        paint (repainted, &area);

        auto full = blank();
        paint (full, nullptr);
        auto largest = 0, differing = 0;

        for (int y = 0; y < full.getHeight(); ++y)
            for (int x = 0; x < full.getWidth(); ++x)
            {
                const auto p = full.getPixelAt (x, y), q = repainted.getPixelAt (x, y);
                const auto step = colourStep (p, q);
                largest = std::max (largest, step);
                differing += step > 1 ? 1 : 0;
            }

        EXPECT_EQ (differing, 0) << scale << ": largest step " << largest;
    }

    display.setBackdrop (nullptr);
}

TEST_F (EqDisplayTest, AnalyserStaysActiveUntilTheLastDisplayCloses)
{
    auto* active = processor.parameters.getParameter ("dspAnalyserActive");
    EXPECT_EQ (active->getValue(), 1.0f);

    {
        VelornEqDisplay second (processor);
        EXPECT_EQ (processor.spectrumConsumers.load(), 2);
    }

    EXPECT_EQ (processor.spectrumConsumers.load(), 1);
    EXPECT_EQ (active->getValue(), 1.0f);

    auto last = std::make_unique<VelornEqDisplay> (processor);
    last.reset();
    EXPECT_EQ (active->getValue(), 1.0f);
}

TEST_F (EqDisplayTest, ClosingTheOnlyDisplayStopsTheAnalyser)
{
    VelornAudioProcessor own;
    auto* active = own.parameters.getParameter ("dspAnalyserActive");
    auto shown = std::make_unique<VelornEqDisplay> (own);
    EXPECT_EQ (active->getValue(), 1.0f);
    shown.reset();
    EXPECT_EQ (active->getValue(), 0.0f);
    EXPECT_EQ (own.spectrumConsumers.load(), 0);
}

TEST_F (EqDisplayTest, AClickAwayFromEveryMarkerChangesNothing)
{
    GestureCounter counter (processor);
    const auto far = markerOf (2) + juce::Point<float> (0.0f, 40.0f);
    press (far);
    dragTo (far + juce::Point<float> (30.0f, 30.0f));
    release();

    EXPECT_TRUE (counter.changes.empty());
    EXPECT_TRUE (counter.begins.empty());
}

TEST_F (EqDisplayTest, APlainDragMovesTheMarkerWithThePointerInOneGesturePerParameter)
{
    GestureCounter counter (processor);
    press (markerOf (2) + juce::Point<float> (5.0f, 5.0f));

    // Half-way across is 20 * sqrt (1100) Hz; a quarter down is +9 dB.
    const juce::Point<float> target (13.0f + 0.5f * (800.0f - 26.0f), 10.0f + 0.25f * (300.0f - 20.0f));
    dragTo (target);
    release();

    EXPECT_NEAR (getParameter (processor, "mid1Freq"), 20.0f * std::sqrt (1100.0f), 1.0f);
    EXPECT_NEAR (getParameter (processor, "mid1Gain"), 9.0f, 0.05f);
    EXPECT_EQ (getParameter (processor, "eqOn"), 1.0f);
    EXPECT_EQ (getParameter (processor, "mid1On"), 1.0f);
    // The band, off before, is switched on first, each switch a gesture of its own.
    EXPECT_EQ (counter.begins, (std::map<juce::String, int> { { "eqOn", 1 }, { "mid1On", 1 }, { "mid1Freq", 1 }, { "mid1Gain", 1 } }));
    EXPECT_EQ (counter.ends, counter.begins);
}

TEST_F (EqDisplayTest, DraggingPastTheEdgesStopsAtTheAxisEnds)
{
    // The band's own ranges then limit the values: the gains end at +-15 dB.
    press (markerOf (5));
    dragTo ({ 900.0f, -50.0f });   // right of 22 kHz, above +18 dB
    EXPECT_EQ (normalised ("highGain"), 1.0f);
    EXPECT_EQ (normalised ("highFreq"), 1.0f);

    dragTo ({ -20.0f, 400.0f });   // left of 20 Hz, below -18 dB
    release();
    EXPECT_EQ (normalised ("highGain"), 0.0f);
    EXPECT_EQ (normalised ("highFreq"), 0.0f);
}

TEST_F (EqDisplayTest, CtrlDragOnAMidBandEditsQTwoHundredPixelsForTheWholeRange)
{
    GestureCounter counter (processor);
    const auto start = normalised ("mid2Q");
    const auto gain = getParameter (processor, "mid2Gain");
    press (markerOf (3), juce::ModifierKeys::ctrlModifier);
    dragTo (markerOf (3) - juce::Point<float> (0.0f, 20.0f), juce::ModifierKeys::ctrlModifier);
    EXPECT_NEAR (normalised ("mid2Q"), start + 0.1f, 1.0e-4f);

    dragTo (markerOf (3) - juce::Point<float> (0.0f, 400.0f), juce::ModifierKeys::ctrlModifier);
    release();

    EXPECT_EQ (normalised ("mid2Q"), 1.0f);
    EXPECT_EQ (getParameter (processor, "mid2Gain"), gain);
    EXPECT_EQ (counter.begins, (std::map<juce::String, int> { { "eqOn", 1 }, { "mid2On", 1 }, { "mid2Q", 1 } }));
    EXPECT_EQ (counter.ends, counter.begins);
}

TEST_F (EqDisplayTest, CtrlOnAShelfOrCtrlShiftOnAMidBandIsAPlainDrag)
{
    struct Case { int band; int modifiers; const char* gain; const char* q; };
    const std::array<Case, 2> cases { { { 0, juce::ModifierKeys::ctrlModifier, "lowGain", nullptr },
                                        { 4, juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, "highMidGain", "highMidQ" } } };

    for (const auto& c : cases)
    {
        const auto q = c.q != nullptr ? normalised (c.q) : 0.0f;
        press (markerOf (c.band), c.modifiers);
        dragTo (markerOf (c.band) - juce::Point<float> (0.0f, 28.0f), c.modifiers);
        release();

        EXPECT_NEAR (getParameter (processor, c.gain), 3.6f, 0.05f) << c.band;   // 28 px of 280 is 3.6 dB

        if (c.q != nullptr)
        {
            EXPECT_EQ (normalised (c.q), q);
        }
    }
}

TEST_F (EqDisplayTest, AltClickResetsABandAndSwitchesItOnAsGesturesTheHostRecords)
{
    setParameter (processor, "mid1Gain", 7.0f);
    setParameter (processor, "mid1Freq", 2000.0f);
    setParameter (processor, "mid1Q", 5.0f);
    setParameter (processor, "mid1On", 0.0f);
    setParameter (processor, "eqOn", 0.0f);
    processor.prepareToPlay (48000.0, 512);
    auto first = noiseBuffer (2, 256, 0.5f, 1);
    juce::MidiBuffer midi;
    processor.processBlock (first, midi);
    const auto before = processor.getChannelStrip().getActiveSettings().settingsChecksum;
    GestureCounter counter (processor);

    // A block played while the press writes plays the band as it was, never
    // switched on at its old gain before the reset.
    const auto marker = markerOf (2);
    {
        BlocksInsideAGroup group (processor);
        press (marker, juce::ModifierKeys::altModifier);
        ASSERT_EQ (group.settings.size(), 5u);

        for (const auto& played : group.settings)
            EXPECT_EQ (played.settingsChecksum, before);
    }

    processor.processBlock (first, midi);
    EXPECT_EQ (processor.getChannelStrip().getActiveSettings().mid1On, 1);
    dragTo (marker + juce::Point<float> (50.0f, 50.0f));   // the reset ends the edit
    release();

    for (const auto* id : { "mid1Gain", "mid1Freq", "mid1Q" })
        EXPECT_EQ (normalised (id), processor.parameters.getParameter (id)->getDefaultValue()) << id;

    EXPECT_EQ (getParameter (processor, "mid1On"), 1.0f);
    EXPECT_EQ (getParameter (processor, "eqOn"), 1.0f);

    // Each change is a gesture of its own, so that a host's touch automation
    // records it; no gesture is left open.
    const std::map<juce::String, int> eachOnce { { "eqOn", 1 }, { "mid1On", 1 }, { "mid1Gain", 1 }, { "mid1Freq", 1 }, { "mid1Q", 1 } };
    EXPECT_EQ (counter.begins, eachOnce);
    EXPECT_EQ (counter.ends, eachOnce);
    EXPECT_EQ (counter.changes, eachOnce);

    // Again on the band as it now stands: nothing changes, and the host hears nothing.
    GestureCounter again (processor);
    press (marker, juce::ModifierKeys::altModifier);
    release();
    EXPECT_TRUE (again.begins.empty());
    EXPECT_TRUE (again.changes.empty());
}

TEST_F (EqDisplayTest, TheNearerMarkerWinsAndTiesGoToTheLowerBand)
{
    for (const auto* id : { "lowMidFreq", "mid1Freq" })
        setParameter (processor, id, 1000.0f);

    for (const auto* id : { "lowMidGain", "mid1Gain" })
        setParameter (processor, id, 0.0f);

    press (markerOf (2));
    dragTo (markerOf (2) - juce::Point<float> (0.0f, 28.0f));
    release();
    EXPECT_GT (getParameter (processor, "lowMidGain"), 3.0f);
    EXPECT_EQ (getParameter (processor, "mid1Gain"), 0.0f);

    // lowMid now sits 28 px above mid1: a press 12 px above mid1 is within
    // reach of both and takes the nearer.
    press (markerOf (2) + juce::Point<float> (0.0f, -12.0f));
    dragTo (markerOf (2) + juce::Point<float> (0.0f, 24.0f));
    release();
    EXPECT_LT (getParameter (processor, "mid1Gain"), -2.0f);
}

TEST_F (EqDisplayTest, MarkersShowWhetherTheirBandIsOn)
{
    setParameter (processor, "mid1On", 1.0f);
    setParameter (processor, "mid2On", 0.0f);

    // Below the label, inside the 12-pixel disc of a band that is on.
    const juce::Point<float> belowLabel (0.0f, 4.0f);
    const auto on = pixelAt (display, markerOf (2) + belowLabel);
    const auto off = pixelAt (display, markerOf (3) + belowLabel);

    EXPECT_GT (on.getBrightness(), off.getBrightness() + 0.3f) << on.toDisplayString (true) << " " << off.toDisplayString (true);
    EXPECT_GT (on.getBlue(), on.getRed() + 60);
    EXPECT_LT (off.getBrightness(), 0.25f) << off.toDisplayString (true);

    // At full strength: nothing drawn before the markers (the spectrum's
    // strokes are translucent) may leave its opacity behind for them.
    const auto expected = palette::blue.brighter (0.15f);
    EXPECT_LE (colourStep (on, expected), 1)
        << on.toDisplayString (true) << " against " << expected.toDisplayString (true);
}

TEST_F (EqDisplayTest, AMarkerLiesOverAnotherBandsQTag)
{
    // LOW MID's marker just under MID 1's Q tag, each band drawn before or
    // after the other: the marker shows whole either way.
    struct Case { const char* under; const char* over; int underBand; };
    const std::array<Case, 2> cases { { { "lowMid", "mid1", 1 }, { "mid2", "mid1", 3 } } };

    for (const auto& c : cases)
    {
        const auto id = [] (const char* band, const char* what) { return juce::String (band) + what; };

        for (const auto* band : { c.under, c.over })
        {
            setParameter (processor, id (band, "Freq").toRawUTF8(), 1000.0f);
            setParameter (processor, id (band, "On").toRawUTF8(), 1.0f);
        }

        // The tag lies 10.5 to 23.5 pixels below its marker: 17 pixels is 2.2 dB.
        setParameter (processor, id (c.under, "Gain").toRawUTF8(), 0.0f);
        setParameter (processor, id (c.over, "Gain").toRawUTF8(), 2.2f);

        const auto shown = pixelAt (display, markerOf (c.underBand) + juce::Point<float> (0.0f, 4.0f));
        const auto expected = palette::blue.brighter (0.15f);
        EXPECT_LE (colourStep (shown, expected), 1)
            << c.under << ": " << shown.toDisplayString (true);

        for (const auto* band : { c.under, c.over })
            setParameter (processor, id (band, "On").toRawUTF8(), 0.0f);
    }
}

TEST (QTagPlacement, ATagHangsBelowItsMarkerUnlessItWouldCoverAnotherOrLeaveTheDisplay)
{
    using namespace velorn::qTagPlacement;
    constexpr float height = 240.0f;
    const std::array<bool, 6> hasTag { false, true, true, true, true, false };
    const auto spread = [] (std::initializer_list<std::pair<size_t, Point>> moved)
    {
        std::array<Point, 6> markers { { { 50, 120 }, { 200, 120 }, { 350, 120 }, { 500, 120 }, { 650, 120 }, { 800, 120 } } };

        for (const auto& [band, p] : moved)
            markers[band] = p;

        return markers;
    };

    struct Case
    {
        const char* what;
        std::array<Point, 6> markers;
        std::array<bool, 6> above;   ///< which tags go above their markers
    };

    const Case cases[] = {
        { "apart", spread ({}), {} },
        { "LOW MID just above MID 1", spread ({ { 1, { 300, 120 } }, { 2, { 310, 128 } } }), { false, true, false, false, false, false } },
        { "MID 2 at the bottom", spread ({ { 3, { 500, 230 } } }), { false, false, false, true, false, false } },
        { "MID 2 and HIGH MID on one point", spread ({ { 3, { 700, 120 } }, { 4, { 700, 120 } } }),
          { false, false, false, false, true, false } },
        { "a shelf's marker under LOW MID", spread ({ { 0, { 205, 135 } } }), { false, true, false, false, false, false } },
        { "no room above at the top", spread ({ { 1, { 300, 10 } }, { 2, { 305, 25 } } }), {} },
    };

    for (const auto& c : cases)
    {
        for (const auto scale : { 1.0f, 2.0f })
        {
            // The same layout in a display of twice the size.
            auto markers = c.markers;

            for (auto& p : markers)
                p = { p.x * scale, p.y * scale };

            const auto tags = place (markers, hasTag, scale, height * scale);

            for (size_t band = 0; band < 6; ++band)
            {
                if (! hasTag[band])
                    continue;

                const auto p = markers[band];
                const auto expected = c.above[band] ? tagAbove (p, scale) : tagBelow (p, scale);
                EXPECT_TRUE (tags[band].x == expected.x && tags[band].y == expected.y)
                    << c.what << ", band " << band << " at scale " << scale << ": tag at " << tags[band].y;
            }
        }
    }
}

TEST_F (EqDisplayTest, TheQTagOfAMarkerJustAboveAnotherShowsAboveIt)
{
    // LOW MID at 1 kHz and 0 dB, MID 1 at 1 kHz and -1.5 dB: 12 pixels
    // lower, its marker would cover LOW MID's tag.
    for (const auto* band : { "lowMid", "mid1" })
    {
        setParameter (processor, (juce::String (band) + "Freq").toRawUTF8(), 1000.0f);
        setParameter (processor, (juce::String (band) + "On").toRawUTF8(), 1.0f);
    }

    setParameter (processor, "lowMidGain", 0.0f);
    setParameter (processor, "mid1Gain", -1.5f);

    const auto image = display.createComponentSnapshot (display.getLocalBounds(), true, 1.0f);
    const auto textPixelsIn = [&] (juce::Rectangle<float> area)
    {
        int count = 0;

        for (auto y = (int) area.getY(); y < (int) area.getBottom(); ++y)
            for (auto x = (int) area.getX(); x < (int) area.getRight(); ++x)
                count += colourStep (image.getPixelAt (x, y), palette::blue.brighter (0.2f)) < 40 ? 1 : 0;

        return count;
    };

    // "Q 0.90" in the 48 x 13 tag that hangs 10.5 pixels above the marker's centre.
    const auto p = markerOf (1);
    EXPECT_GT (textPixelsIn ({ p.x - 24.0f, p.y - 23.5f, 48.0f, 13.0f }), 8);
}

//==============================================================================
// The analyser's curve traced pixel by pixel, against JUCE's own renderer
// drawing the same Catmull-Rom curve.

namespace
{
    /** A curve with what a noisy spectrum has: sharp peaks, steep drops,
        shallow slopes and a flat floor. */
    std::vector<spectrumTrace::Point> jaggedCurve()
    {
        std::vector<spectrumTrace::Point> points;

        for (int e = 0; e < 90; ++e)
        {
            const auto wave = 28.0f * std::sin ((float) e * 0.9f) + (e % 7 == 0 ? -35.0f : 0.0f);
            points.push_back ({ 12.5f + (float) e * 3.7f, e > 70 ? 110.0f : 70.0f + wave });
        }

        return points;
    }

    juce::Path juceCurve (const std::vector<spectrumTrace::Point>& points)
    {
        juce::Path path;
        path.startNewSubPath (points.front().x, points.front().y);

        for (std::size_t k = 0; k + 1 < points.size(); ++k)
        {
            const auto c = spectrumTrace::segmentControls (points, k);
            path.cubicTo (c[1].x, c[1].y, c[2].x, c[2].y, c[3].x, c[3].y);
        }

        return path;
    }

    /** How unlike two coverage maps are: the largest difference of a pixel,
        the mean difference, and the two totals. */
    struct Unlikeness
    {
        float largest = 0.0f, mean = 0.0f, ours = 0.0f, juces = 0.0f;
    };

    Unlikeness compare (const juce::Image& juceCoverage, const std::vector<float>& ours, int width)
    {
        Unlikeness u;

        for (int y = 0; y < juceCoverage.getHeight(); ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto theirs = juceCoverage.getPixelAt (x, y).getFloatAlpha();
                const auto mine = ours[(std::size_t) (y * width + x)];
                u.largest = std::max (u.largest, std::abs (theirs - mine));
                u.mean += std::abs (theirs - mine);
                u.ours += mine;
                u.juces += theirs;
            }

        u.mean /= (float) (width * juceCoverage.getHeight());
        return u;
    }
}

TEST (SpectrumTrace, StrokesCoverWhatJucesRoundedStrokesOfTheSameCurveCover)
{
    constexpr int width = 360, height = 150;
    const auto points = jaggedCurve();

    // The line and the glow at 1600 x 760 and the glow at twice that.
    for (const auto strokeWidth : { 1.35f, 5.0f, 10.0f })
    {
        juce::Image theirs (juce::Image::SingleChannel, width, height, true);
        {
            juce::Graphics g (theirs);
            g.setColour (juce::Colours::white);
            g.strokePath (juceCurve (points), juce::PathStrokeType (strokeWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        std::vector<float> ours ((std::size_t) (width * height), 0.0f);
        spectrumTrace::Tracer tracer (spectrumTrace::flatten (points, 0.1f), strokeWidth / 2.0f, 0.0f);

        for (int x = 0; x < width; ++x)
        {
            const auto column = tracer.moveTo (x, 0, height);

            for (int y = column.strokeTop; y < column.strokeBottom; ++y)
                ours[(std::size_t) (y * width + x)] = tracer.coverage (y).glow;
        }

        const auto u = compare (theirs, ours, width);
        EXPECT_LT (u.mean, 0.01f) << strokeWidth;
        EXPECT_LT (u.largest, 0.5f) << strokeWidth;
        EXPECT_NEAR (u.ours / u.juces, 1.0f, 0.03f) << strokeWidth;
    }
}

TEST (SpectrumTrace, FillCoversWhatJucesFillUnderTheSameCurveCovers)
{
    constexpr int width = 360, height = 150;
    constexpr float floorY = 130.0f;
    const auto points = jaggedCurve();

    auto area = juceCurve (points);
    area.lineTo (points.back().x, floorY);
    area.lineTo (points.front().x, floorY);
    area.closeSubPath();
    juce::Image theirs (juce::Image::SingleChannel, width, height, true);
    {
        juce::Graphics g (theirs);
        g.setColour (juce::Colours::white);
        g.fillPath (area);
    }

    const auto heights = spectrumTrace::heightsAtColumns (spectrumTrace::flatten (points, 0.1f), width);
    std::vector<float> ours ((std::size_t) (width * height), 0.0f);

    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            if (! std::isnan (heights[(std::size_t) x]))
                ours[(std::size_t) (y * width + x)] = spectrumTrace::fillCoverage (heights[(std::size_t) x], y, floorY);

    // Columns beside the curve are empty, the floor row is the last one.
    EXPECT_TRUE (std::isnan (heights[5]));
    EXPECT_TRUE (std::isnan (heights[(std::size_t) width - 5]));
    EXPECT_EQ (spectrumTrace::fillCoverage (50.0f, (int) floorY, floorY), 0.0f);
    EXPECT_FLOAT_EQ (spectrumTrace::fillCoverage (40.25f, 40, floorY), 0.75f);

    // Where the curve is steep, a column's share of its edge pixel differs
    // from the true area, which the line drawn over it hides.
    const auto u = compare (theirs, ours, width);
    EXPECT_LT (u.mean, 0.01f);
    EXPECT_NEAR (u.ours / u.juces, 1.0f, 0.01f);
}

//==============================================================================
// The response curve: the processor's own filters, at the display's rate.

TEST (EqResponse, MatchesWhatTheProcessorDoesToASine)
{
    VelornAudioProcessor processor;
    processor.prepareToPlay (48000.0, 480);
    SettingValues values;
    const std::array<std::pair<const char*, float>, 20> settings { {
        { "filtersOn", 1.0f }, { "highPassOn", 1.0f }, { "highPass", 80.0f }, { "lowPassOn", 1.0f }, { "lowPass", 14000.0f },
        { "eqOn", 1.0f }, { "lowOn", 1.0f }, { "lowFreq", 120.0f }, { "lowGain", 4.0f },
        { "mid1On", 1.0f }, { "mid1Freq", 1000.0f }, { "mid1Gain", -6.0f }, { "mid1Q", 2.0f },
        { "highMidOn", 1.0f }, { "highMidFreq", 4000.0f }, { "highMidGain", 5.0f },
        { "highOn", 1.0f }, { "highFreq", 9000.0f }, { "highGain", -3.0f }, { "mid2On", 0.0f } } };

    for (const auto& [id, value] : settings)
        applySetting (processor, values, id, value);

    for (const auto f : { 50.0, 150.0, 1000.0, 2500.0, 4000.0, 12000.0, 17000.0 })
        EXPECT_NEAR (eqResponse::levelDbAt (values, f, 48000.0), measuredGainDb (processor, f, 48000.0), 0.05) << f;
}

TEST (EqResponse, IsFlatWhenNothingIsOnAndLimitsDesignsToTheDisplayRate)
{
    SettingValues values;
    values.lowMidGain = 9.0f;   // a band with gain that is off
    values.highPassOn = 1.0f;   // a filter whose section is off
    values.highPass = 500.0f;

    for (const auto eqOn : { 0.0f, 1.0f })
    {
        values.eqOn = eqOn;

        for (const auto f : { 20.0, 400.0, 20000.0 })
            EXPECT_EQ (eqResponse::levelDbAt (values, f, 48000.0), 0.0f) << f;
    }

    // At 44.1 kHz a high shelf above 0.45 fs is drawn as if at 19845 Hz,
    // and any rate below 44.1 kHz is drawn as 44.1 kHz.
    values.eqOn = 1.0f;
    values.highOn = 1.0f;
    values.highGain = 6.0f;
    auto limited = values;
    values.highFreq = 21000.0f;
    limited.highFreq = 19845.0f;

    for (const auto f : { 5000.0, 15000.0, 21000.0 })
    {
        EXPECT_FLOAT_EQ (eqResponse::levelDbAt (values, f, 44100.0), eqResponse::levelDbAt (limited, f, 44100.0)) << f;
        EXPECT_FLOAT_EQ (eqResponse::levelDbAt (values, f, 32000.0), eqResponse::levelDbAt (values, f, 44100.0)) << f;
    }

    values.lowGain = -120.0f;   // a shelf down to silence stops at the floor
    values.lowOn = 1.0f;
    EXPECT_EQ (eqResponse::levelDbAt (values, 20.0, 48000.0), eqResponse::floorDb);
}

//==============================================================================
// The gate scope.

namespace
{
    /** What draw paints in a translucent colour on a clear image of the
        given size in component pixels, at the given pixel scale. */
    template <typename Draw>
    juce::Image paintTranslucent (float width, float height, float pixelScale, Draw&& draw)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (width * pixelScale), juce::roundToInt (height * pixelScale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (pixelScale));
        g.setColour (juce::Colours::orange.withAlpha ((juce::uint8) 0xB8));
        draw (g);
        return image;
    }

    /** The largest difference in coverage (alpha) between JUCE's drawing
        and ours, and how many pixels JUCE's covers at all. */
    std::pair<int, int> compareCoverage (const juce::Image& juces, const juce::Image& ours)
    {
        auto largest = 0, shown = 0;

        for (int y = 0; y < juces.getHeight(); ++y)
            for (int x = 0; x < juces.getWidth(); ++x)
            {
                const auto a = juces.getPixelAt (x, y).getAlpha(), b = ours.getPixelAt (x, y).getAlpha();
                largest = std::max (largest, std::abs ((int) a - (int) b));
                shown += a > 0 ? 1 : 0;
            }

        return { largest, shown };
    }
}

TEST (GateScope, CopiesTheRingsOldestBlockFirst)
{
    std::array<std::atomic<float>, gateScope::entries> ring;

    for (size_t i = 0; i < ring.size(); ++i)
        ring[i].store ((float) i);

    gateScope::Trace trace {};
    gateScope::copyOldestFirst (ring, 0, trace);
    EXPECT_EQ (trace[0], 0.0f);
    EXPECT_EQ (trace[255], 255.0f);

    gateScope::copyOldestFirst (ring, 10 + 256 * 3, trace);   // only the low 8 bits count
    EXPECT_EQ (trace[0], 10.0f);
    EXPECT_EQ (trace[255], 9.0f);
}

TEST (GateScope, TheThresholdsDashesFilledInOneGoLookLikeJucesDashedLine)
{
    // Lengths, offsets and thicknesses of the scope's threshold lines at
    // the window's smallest, design and largest sizes, at pixel scales 1 and 2.
    struct Case
    {
        float x, y, length, scale;
        float pixelScale;
    };

    const std::array<Case, 6> cases { { { 10.0f, 40.3f, 172.0f, 1.0f, 1.0f },
                                         { 10.0f, 40.5f, 120.4f, 0.7f, 1.0f },
                                         { 29.2f, 77.75f, 1260.0f, 1.0f, 1.0f },
                                         { 58.4f, 150.1f, 2520.0f, 2.0f, 1.0f },
                                         { 10.0f, 40.3f, 172.0f, 1.0f, 2.0f },
                                         { 7.0f, 9.9f, 0.05f, 1.0f, 1.0f } } };

    for (const auto& c : cases)
    {
        const auto width = (int) std::ceil (c.x + c.length) + 4;
        const auto paint = [&] (auto&& draw) { return paintTranslucent ((float) width, c.y + 10.0f, c.pixelScale, draw); };

        const auto thickness = std::max (1.0f, c.scale);
        const auto juces = paint ([&] (juce::Graphics& g)
        {
            const std::array<float, 2> pattern { 4.0f * c.scale, 3.0f * c.scale };
            g.drawDashedLine ({ c.x, c.y, c.x + c.length, c.y }, pattern.data(), (int) pattern.size(), thickness);
        });
        const auto ours = paint ([&] (juce::Graphics& g) { g.fillRectList (VelornGateDisplay::thresholdDashes (c.x, c.y, c.length, c.scale)); });

        const auto [largest, shown] = compareCoverage (juces, ours);

        const auto where = "at " + std::to_string (c.length) + " px long, scale " + std::to_string (c.scale)
                           + ", pixel scale " + std::to_string (c.pixelScale);
        EXPECT_LE (largest, 2) << where;
        EXPECT_EQ (shown == 0, c.length < 0.1f) << where;
    }
}

TEST (GateScope, AnEnvelopesMirroredOutlineLooksLikeJucesStrokesOfBothHalves)
{
    // A jagged envelope, as noise gives, drawn at the scope's stroke widths
    // at the window's smallest, design and largest sizes, at pixel scales 1,
    // 1.5 and 2, centred on a whole and on a fractional row.
    struct Case
    {
        float strokeWidth, centre, pixelScale;
    };

    const std::array<Case, 5> cases { { { 1.1f, 60.0f, 1.0f }, { 1.6f, 60.5f, 1.0f }, { 0.77f, 41.3f, 1.0f },
                                         { 1.6f, 60.0f, 1.5f }, { 3.2f, 59.75f, 2.0f } } };
    juce::Random random (7);

    for (const auto& c : cases)
    {
        juce::Path upper, lower;

        for (int i = 0; i < gateScope::entries; ++i)
        {
            // Mostly small steps, now and then a jump, and stretches of silence on the centre line.
            const auto a = i % 50 < 8 ? 0.0f : 40.0f * random.nextFloat() * (i % 7 == 0 ? 1.0f : 0.3f);
            const auto x = 10.0f + 0.68f * (float) i;

            if (i == 0)
            {
                upper.startNewSubPath ({ x, c.centre - a });
                lower.startNewSubPath ({ x, c.centre + a });
            }
            else
            {
                upper.lineTo ({ x, c.centre - a });
                lower.lineTo ({ x, c.centre + a });
            }
        }

        const juce::PathStrokeType stroke (c.strokeWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
        const auto paint = [&] (auto&& draw) { return paintTranslucent (200.0f, 120.0f, c.pixelScale, draw); };

        const auto juces = paint ([&] (juce::Graphics& g) { g.strokePath (upper, stroke); g.strokePath (lower, stroke); });
        const auto ours = paint ([&] (juce::Graphics& g) { VelornGateDisplay::strokeMirrored (g, upper, stroke, c.centre); });

        const auto [largest, shown] = compareCoverage (juces, ours);

        const auto where = "stroke " + std::to_string (c.strokeWidth) + ", centre " + std::to_string (c.centre)
                           + ", pixel scale " + std::to_string (c.pixelScale);
        EXPECT_LE (largest, 2) << where;
        EXPECT_GT (shown, 1000) << where;
    }
}

TEST (GateScope, PressesLessThan480MillisecondsApartAreADoubleClick)
{
    EXPECT_TRUE (gateScope::completesDoubleClick (1479.0, 1000.0));
    EXPECT_FALSE (gateScope::completesDoubleClick (1480.0, 1000.0));
}

class GateDisplayTest : public ::testing::Test
{
protected:
    GateDisplayTest()
    {
        display.setSize (400, 200);
        display.onFocusToggle = [this] { ++toggles; };
    }

    void press (juce::Point<float> p) { display.mouseDown (mouseEventAt (display, p)); }

    void fillRings (float input, float output, float reductionDb)
    {
        for (int i = 0; i < gateScope::entries; ++i)
        {
            processor.gateScopeInput[(size_t) i].store (input);
            processor.gateScopeOutput[(size_t) i].store (output);
            processor.gateScopeReductionDb[(size_t) i].store (reductionDb);
        }

        display.updateTraces();
    }

    VelornAudioProcessor processor;
    VelornGateDisplay display { processor };
    int toggles = 0;
};

TEST_F (GateDisplayTest, ReadoutEasesAQuarterOfTheWayPerTick)
{
    EXPECT_EQ (display.reductionText(), "GR 0.0 dB");   // never "-0.0"
    processor.gateGainDb.store (-12.0f);
    display.updateTraces();
    EXPECT_EQ (display.reductionText(), "GR 3.0 dB");

    for (int tick = 0; tick < 40; ++tick)
        display.updateTraces();

    EXPECT_EQ (display.reductionText(), "GR 12.0 dB");
}

TEST_F (GateDisplayTest, TwoQuickPressesToggleTheFocusAndAThirdStartsANewPair)
{
    const juce::Point<float> inside (200.0f, 100.0f);
    press (inside);
    EXPECT_EQ (toggles, 0);
    press (inside);
    EXPECT_EQ (toggles, 1);
    press (inside);
    EXPECT_EQ (toggles, 1);
    press (inside);
    EXPECT_EQ (toggles, 2);
}

TEST_F (GateDisplayTest, TheCloseSquareTogglesAtOnceOnlyInTheFocusView)
{
    // Enlarged over the focus panel, the display's close square lies where
    // every focus view has its close box: (1202, 15, 38, 38) of the panel.
    display.setSize (1260, 584);
    const juce::Point<float> closeCorner (1202.0f, 15.0f);
    press (closeCorner);
    EXPECT_EQ (toggles, 0);   // outside the focus view it is only a first press

    display.focused = true;
    juce::Thread::sleep (500);   // no longer a double-click
    press (closeCorner);
    EXPECT_EQ (toggles, 1);
    press (closeCorner + juce::Point<float> (38.0f, 0.0f));   // right edge excluded: a first press
    EXPECT_EQ (toggles, 1);

    // At twice the size it is twice as large, in the same place.
    display.setSize (2520, 1168);
    juce::Thread::sleep (500);
    press ({ 2404.0f + 70.0f, 30.0f + 70.0f });
    EXPECT_EQ (toggles, 2);
}

TEST_F (GateDisplayTest, DrawsTheThresholdAndShadesWhereTheGateAttenuates)
{
    // 400 x 200: the scope is (10, 10, 380, 180), centre line y = 105,
    // half height 61.2. With the threshold at 0.1 above a quiet input the
    // dashed lines sit at 0.8 of the half height.
    setParameter (processor, "gateThreshold", -20.0f);
    fillRings (0.0f, 0.0f, 0.0f);
    const auto thresholdY = 105.0f - 0.8f * 61.2f;
    const auto dash = pixelAt (display, { 11.0f, std::floor (thresholdY) + 0.5f });
    const auto beside = pixelAt (display, { 11.0f, thresholdY + 6.0f });
    EXPECT_GT (dash.getRed(), beside.getRed() + 40) << dash.toDisplayString (true);

    // A loud input gated down by 20 dB: red between the two envelopes, in
    // the one-pixel column of each block.
    fillRings (0.2f, 0.02f, 20.0f);
    const auto column = (float) juce::roundToInt (10.0f + 128.0f * 380.0f / 255.0f);
    const auto between = pixelAt (display, { column, 105.0f - 40.0f });
    EXPECT_GT (between.getRed(), between.getGreen() + 30) << between.toDisplayString (true);
    EXPECT_GT (between.getRed(), between.getBlue() + 30) << between.toDisplayString (true);
}

namespace
{
    /** Stands in for the display's cached image to hear which areas it asks to repaint. */
    struct RepaintRecorder final : juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { whole = true; return false; }
        bool invalidate (const juce::Rectangle<int>& area) override { areas.add (area); return false; }
        void releaseResources() override {}

        juce::RectangleList<int> areas;
        bool whole = false;
    };
}

TEST_F (GateDisplayTest, ATickRepaintsTheScopeAndEverythingItChangesLiesInside)
{
    // The main view's display, the same twice as large, and the focus view's.
    struct Case { int width, height; float scale; bool focused; };
    for (const auto c : { Case { 190, 122, 1.0f, false }, Case { 380, 244, 2.0f, false }, Case { 1260, 584, 1.0f, true } })
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + (c.focused ? ", focused" : ""));
        display.setSize (c.width, c.height);
        display.setWindowScale (c.scale);
        display.focused = c.focused;
        display.setVisible (true);
        setParameter (processor, "gateThreshold", -30.0f);
        processor.gateGainDb.store (0.0f);
        fillRings (0.02f, 0.02f, 0.0f);
        const auto before = display.createComponentSnapshot (display.getLocalBounds());

        // A loud block gated hard, a new threshold and reduction: the next tick shows them.
        for (int i = 0; i < gateScope::entries; i += 2)
        {
            processor.gateScopeInput[(size_t) i].store (0.5f);
            processor.gateScopeOutput[(size_t) i].store (0.005f);
            processor.gateScopeReductionDb[(size_t) i].store (40.0f);
        }

        processor.gateGainDb.store (-40.0f);
        setParameter (processor, "gateThreshold", -12.0f);
        auto* recorder = new RepaintRecorder();
        display.setCachedComponentImage (recorder);
        recorder->whole = false;   // installing it repaints the whole display once

        // The next tick of the display's 50 ms timer, however late a busy machine runs it.
        for (int waited = 0; recorder->areas.isEmpty() && waited < 3000; waited += 10)
            runMessageLoop (10);

        const auto areas = recorder->areas;
        const auto whole = recorder->whole;
        display.setCachedComponentImage (nullptr);
        const auto after = display.createComponentSnapshot (display.getLocalBounds());

        ASSERT_FALSE (areas.isEmpty());
        EXPECT_FALSE (whole);
        EXPECT_FALSE (areas.containsRectangle (display.getLocalBounds()));

        juce::RectangleList<int> outside (display.getLocalBounds());
        outside.subtract (areas);
        EXPECT_GT (differingPixels (before, after, display.getLocalBounds()), 100);
        EXPECT_EQ (differingPixels (before, after, outside), 0);
    }
}

//==============================================================================
// An open window costs nothing while nothing moves.

namespace
{
    /** A window that counts how often it paints behind a display. */
    struct CountingWindow : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            ++paints;
            g.fillAll (juce::Colours::black);
        }

        int paints = 0;
    };
}

TEST (IdleDisplays, RepaintOnlyWhenTheirPictureChanges)
{
    VelornAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    CountingWindow window;
    VelornEqDisplay eq (processor);
    VelornGateDisplay gate (processor);
    window.addAndMakeVisible (eq);
    window.addAndMakeVisible (gate);
    window.setSize (900, 500);
    eq.setBounds (0, 0, 600, 240);
    gate.setBounds (0, 260, 200, 120);
    window.addToDesktop (0);
    window.setVisible (true);

    // Silence until the spectrum has settled (it falls slowly).
    playSine (processor, 1000.0, 0.0f, 48000.0, 200);
    runMessageLoop (1500);
    window.paints = 0;
    runMessageLoop (500);
    EXPECT_EQ (window.paints, 0);

    // A parameter alone moves the markers; audio moves both pictures.
    setParameter (processor, "mid1Gain", 6.0f);
    runMessageLoop (200);
    EXPECT_GT (window.paints, 0);

    window.paints = 0;
    playSine (processor, 1000.0, 0.3f, 48000.0, 20);
    runMessageLoop (200);
    EXPECT_GT (window.paints, 0);
}
