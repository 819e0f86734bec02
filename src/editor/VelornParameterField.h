#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A numeric field that shows one parameter's value and edits it by dragging
    or typing. For now an empty label that holds its place in the layout. */
class VelornParameterField : public juce::Label,
                             private juce::Timer
{
public:
    VelornParameterField() : juce::Label ({}, {}) {}
    ~VelornParameterField() override = default;

private:
    void timerCallback() override {}
};
