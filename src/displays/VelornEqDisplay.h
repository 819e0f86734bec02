#pragma once

#include "Backdrop.h"
#include "ProcessingWatch.h"
#include "QTagPlacement.h"
#include "SpectrumAnalysis.h"
#include "SpectrumDamage.h"
#include "core/ParameterIds.h"
#include "dsp/SettingValues.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class VelornAudioProcessor;

/** The graphical EQ: the live spectrum of the track, the response of the
    filters and bands that are on, and a marker per band that the mouse drags
    (frequency and gain; Ctrl-drag for Q, Command for fine, Alt-click to reset). */
class VelornEqDisplay : public juce::Component,
                        public juce::SettableTooltipClient,
                        private juce::Timer
{
public:
    explicit VelornEqDisplay (VelornAudioProcessor& processorToShow);
    ~VelornEqDisplay() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** How much larger than at 1600 x 760 the window is drawn: the markers,
        their labels and Q tags, the axis labels and the lines follow it. */
    void setWindowScale (float newScale);

    /** Draws what lies behind the display from the backdrop, so that the
        display is opaque; without one (nullptr) the display is translucent
        and the window draws what lies behind it. */
    void setBackdrop (velorn::Backdrop* newBackdrop);

    /** Analyses the newest 2048 samples the processor published. */
    void updateSpectrum();

    /** The band whose marker a press at p takes: the nearest within reach, -1 for none. */
    int bandAt (juce::Point<float> p) const;

    /** Where band i's marker sits: its frequency across, its gain up. */
    juce::Point<float> bandPoint (int band) const;

    /** Where the picture changes when the analyser's levels go from before
        to after while the settings stay: strips around the two curves. */
    juce::RectangleList<int> spectrumChangeArea (const velorn::spectrum::Levels& before,
                                                 const velorn::spectrum::Levels& after) const;

    /** The analyser's level per display bin, dB. */
    const velorn::spectrum::Levels& getSpectrumDb() const noexcept { return spectrumDb; }

private:
    void timerCallback() override;
    /** Ends the gestures of the marker being edited, if any, and the edit. */
    void endMarkerGestures();

    struct BandParameters
    {
        juce::RangedAudioParameter* gain;
        juce::RangedAudioParameter* frequency;
        juce::RangedAudioParameter* q;   ///< null for the shelves
        juce::RangedAudioParameter* on;
    };

    /** What the layers over and under the spectrum depend on. */
    struct LayerKey
    {
        int width = 0;
        int height = 0;
        float physicalScale = 0.0f;
        float windowScale = 0.0f;
        double sampleRate = 0.0;
        int highlightedBand = -1;
        std::array<float, velorn::settingFields.size()> settings {};

        bool sameSizeAs (const LayerKey& o) const noexcept
        {
            return width == o.width && height == o.height && physicalScale == o.physicalScale && windowScale == o.windowScale;
        }

        bool operator== (const LayerKey& o) const noexcept
        {
            return sameSizeAs (o) && sampleRate == o.sampleRate && highlightedBand == o.highlightedBand && settings == o.settings;
        }
    };

    LayerKey currentLayerKey (float physicalScale) const noexcept;
    velorn::SettingValues currentSettings() const noexcept;
    void drawBackground (juce::Graphics& g, juce::Image& target, float physicalScale) const;
    bool isBandOn (int band) const noexcept;
    float markerScale() const noexcept;
    void drawGrid (juce::Graphics& g, juce::Rectangle<float> plot) const;
    juce::Rectangle<float> plotArea() const;
    std::vector<velorn::spectrumDamage::Point> spectrumPoints (const velorn::spectrum::Levels& levels, juce::Rectangle<float> plot) const;
    /** The underlay with the spectrum over it, made in spectrumPicture where g paints, and drawn. */
    void drawSpectrum (juce::Graphics& g, juce::Rectangle<float> plot, float physicalScale);
    static juce::ColourGradient spectrumFill (juce::Rectangle<float> plot);
    juce::Path responseCurve() const;
    /** The response's fill and glow: blue, under the spectrum. */
    void drawResponseShade (juce::Graphics& g, juce::Rectangle<float> plot, const juce::Path& curve) const;
    /** The response's line: over the spectrum. */
    void drawResponseLine (juce::Graphics& g, const juce::Path& curve) const;
    void drawAxisLabels (juce::Graphics& g, juce::Rectangle<float> plot) const;
    void drawMarkers (juce::Graphics& g) const;
    /** Where each band's Q tag is drawn (a zero box for the shelves). */
    std::array<velorn::qTagPlacement::Box, 6> qTagBoxes() const;

    VelornAudioProcessor& audioProcessor;
    float windowScale = 1.0f;
    int dragBand = -1;
    bool qDragMode = false;
    juce::Point<float> dragStart;
    float qDragStartValue = 0.0f;
    juce::dsp::FFT fft { velorn::spectrum::fftOrder };
    juce::dsp::WindowingFunction<float> window { (size_t) velorn::spectrum::fftSize,
                                                 juce::dsp::WindowingFunction<float>::hann, true };
    std::array<float, 2 * velorn::spectrum::fftSize> fftData {};
    velorn::spectrum::Levels spectrumDb;
    /** While the host sends no audio, the spectrum falls to silence. */
    velorn::ProcessingWatch processingWatch;
    /** Where each display bin lies across, for the current width. */
    std::array<float, velorn::spectrum::displayBins> spectrumXs {};
    /** The levels as the last repaint asked them to be drawn. */
    velorn::spectrum::Levels requestedDb;

    /** Resolved once: the plain values of every setting, and each band's parameters. */
    std::array<const std::atomic<float>*, velorn::settingFields.size()> settingSources {};
    std::array<BandParameters, 6> bands {};
    juce::RangedAudioParameter* eqOn = nullptr;

    velorn::Backdrop* backdrop = nullptr;
    /** Under the spectrum; the underlay again with the spectrum's fill over
        it; the underlay with the spectrum, made afresh where a paint needs it;
        over the spectrum, and where the overlay is not clear. */
    juce::Image underlay, filledUnderlay, spectrumPicture, overlay;
    juce::RectangleList<int> overlayArea;
    LayerKey underlayKey, overlayKey;
    std::uint64_t underlayBackdropVersion = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelornEqDisplay)
};
