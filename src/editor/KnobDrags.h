#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/** The knobs' drags, followed so that a window closed in the middle of one
    ends its gesture. JUCE's slider attachment begins a parameter's gesture
    when a drag starts and ends it when the drag ends; a window that a host
    closes in between would leave the parameter touched, and the host
    writing its automation, until its transport stops. */
class KnobDrags : private juce::Slider::Listener
{
public:
    KnobDrags() = default;
    ~KnobDrags() override;

    /** Follows a knob that writes the parameter; both outlive this object. */
    void follow (juce::Slider& knob, juce::RangedAudioParameter& parameter);

    /** Ends the gesture of every drag still going on. */
    void endOpenDrags();

private:
    void sliderValueChanged (juce::Slider*) override {}
    void sliderDragStarted (juce::Slider* knob) override { setDragging (knob, true); }
    void sliderDragEnded (juce::Slider* knob) override { setDragging (knob, false); }
    void setDragging (const juce::Slider* knob, bool dragging) noexcept;

    struct Followed
    {
        juce::Slider* knob;
        juce::RangedAudioParameter* parameter;
        bool dragging;
    };

    std::vector<Followed> followed;

    JUCE_DECLARE_NON_COPYABLE (KnobDrags)
};
