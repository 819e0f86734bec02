/*
 * Keeps a drag flag for each followed knob, set by the slider callbacks, so that endOpenDrags
 * closes just the gestures still open.
 */
#include "KnobDrags.h"

KnobDrags::~KnobDrags()
{
    for (const auto& f : followed)
        f.knob->removeListener (this);
}

void KnobDrags::follow (juce::Slider& knob, juce::RangedAudioParameter& parameter)
{
    followed.push_back ({ &knob, &parameter, false });
    knob.addListener (this);
}

void KnobDrags::endOpenDrags()
{
    for (auto& f : followed)
    {
        if (f.dragging)
            f.parameter->endChangeGesture();

        // Cleared so that a second call ends nothing twice.
        f.dragging = false;
    }
}

void KnobDrags::setDragging (const juce::Slider* knob, bool dragging) noexcept
{
    for (auto& f : followed)
        if (f.knob == knob)
            f.dragging = dragging;
}
