/*
 * Listens to every parameter of a processor from construction to destruction and tallies what it
 * hears by parameter ID. The processor must outlive the counter, which unregisters itself through
 * the reference.
 */
#pragma once

#include "core/PluginProcessor.h"

#include <map>

namespace velorn::test
{

/** Counts the gestures and value changes a host hears, per parameter ID. */
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    explicit GestureCounter (VelornAudioProcessor& p) : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~GestureCounter() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    void parameterValueChanged (int index, float) override { ++changes[idOf (index)]; }

    void parameterGestureChanged (int index, bool starting) override
    {
        // The conditional picks the map itself, so one expression counts either kind. A first
        // event for an ID starts from zero.
        ++(starting ? begins : ends)[idOf (index)];
    }

    juce::String idOf (int index) const
    {
        return dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index])->paramID;
    }

    VelornAudioProcessor& processor;
    std::map<juce::String, int> begins, ends, changes;
};

} // namespace velorn::test
