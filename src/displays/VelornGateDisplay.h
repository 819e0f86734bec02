#pragma once

#include "Backdrop.h"
#include "GateScope.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class VelornAudioProcessor;

/** The live gate scope: the trigger input (amber) and the gated output
    (green) of the last 256 blocks as mirrored envelopes, red where the gate
    attenuates, the threshold dashed, the gate state and its reduction. In the
    gate focus view it is enlarged and dressed with a header and captions. */
class VelornGateDisplay : public juce::Component,
                          public juce::SettableTooltipClient,
                          private juce::Timer
{
public:
    explicit VelornGateDisplay (VelornAudioProcessor& processorToShow);
    ~VelornGateDisplay() override;

    void mouseDown (const juce::MouseEvent& e) override;
    /** Double-clicks are recognised from two presses; JUCE's own notification is ignored. */
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    /** A screen reader hears whether the gate is open and its gain reduction. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void paint (juce::Graphics& g) override;

    /** Copies the scope rings, oldest block first, and eases the shown reduction. */
    void updateTraces();

    /** How much larger than at 1600 x 760 the window is drawn: texts, lines
        and the scope's margins follow it. */
    void setWindowScale (float newScale);

    /** Draws what lies behind the display from the backdrop, so that the
        display is opaque and the window paints nothing behind it; without
        one the display is translucent over the window. */
    void setBackdrop (velorn::Backdrop* newBackdrop);

    /** A threshold line from (x, y), length long, as dashes to fill in one
        go: 4 drawn, 3 apart, 1 thick at 1600 x 760, scaled with the window. */
    static juce::RectangleList<float> thresholdDashes (float x, float y, float length, float windowScale);

    /** Strokes an envelope's upper half and its mirror image about the
        centre line y = centre. */
    static void strokeMirrored (juce::Graphics& g, const juce::Path& upper, const juce::PathStrokeType& stroke, float centre);

    /** The reduction read-out as shown, e.g. "GR 12.0 dB". */
    juce::String reductionText() const;

    /** Asks the editor to open or close the gate focus view. */
    std::function<void()> onFocusToggle;
    /** Set by the editor while the gate focus view is open. */
    bool focused = false;

    const velorn::gateScope::Trace& getInputTrace() const noexcept { return inputTrace; }

private:
    void timerCallback() override;
    /** The frame, and in the focus view its dressing: all but the scope. */
    void paintFrame (juce::Graphics& g) const;
    void paintFocusDressing (juce::Graphics& g, float w2, float h2) const;
    juce::Rectangle<float> scopeArea() const noexcept;
    /** What a tick repaints when the scope moves: the scope and the strokes
        at its edges, never the frame around it. */
    juce::Rectangle<int> tickArea() const noexcept;
    /** The focused display's close square, where the other focus views have theirs. */
    juce::Rectangle<float> focusCloseSquare() const noexcept;
    void paintScope (juce::Graphics& g, juce::Rectangle<float> scope);

    VelornAudioProcessor& audioProcessor;
    velorn::gateScope::Trace inputTrace {};
    velorn::gateScope::Trace outputTrace {};
    velorn::gateScope::Trace reductionTrace {};
    float shownGateGainDb = 0.0f;
    bool shownGateOpen = true;
    double lastClickTime = 0.0;
    float windowScale = 1.0f;
    /** The threshold (dB) the last paint drew. */
    float drawnThreshold = 0.0f;

    const std::atomic<float>* gateThreshold = nullptr;

    /** What the frame layer was drawn for: it changes only with these. */
    struct FrameKey
    {
        int width = 0;
        int height = 0;
        float physicalScale = 0.0f;
        float windowScale = 0.0f;
        bool focused = false;
        std::uint64_t backdropVersion = 0;

        bool operator== (const FrameKey& o) const noexcept
        {
            return width == o.width && height == o.height && physicalScale == o.physicalScale && windowScale == o.windowScale
                   && focused == o.focused && backdropVersion == o.backdropVersion;
        }
    };

    velorn::Backdrop* backdrop = nullptr;
    /** The backdrop, the frame and the focus dressing, drawn at the screen's pixel scale. */
    juce::Image frameLayer;
    FrameKey frameKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelornGateDisplay)
};
