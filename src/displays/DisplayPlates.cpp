/*
 * Gives the gate and EQ displays one look: both paint methods pass their whole bounds to
 * paintPlate, which fills a rounded plate and then outlines it.
 */
#include "VelornEqDisplay.h"
#include "VelornGateDisplay.h"

#include "editor/Palette.h"

using namespace velorn;

namespace
{
    void paintPlate (juce::Graphics& g, juce::Rectangle<float> area)
    {
        // 0xEB is 235 of 255, so about 8 percent of what lies behind shows through.
        g.setColour (palette::ink.withAlpha ((juce::uint8) 0xEB));
        g.fillRoundedRectangle (area, 4.0f);
        g.setColour (palette::line.withAlpha ((juce::uint8) 0x57));
        // The line is centred on its path, so the half-pixel inset keeps its full width inside the
        // area.
        g.drawRoundedRectangle (area.reduced (0.5f), 4.0f, 1.0f);
    }
}

VelornGateDisplay::VelornGateDisplay (VelornAudioProcessor& processorToShow) : processor (processorToShow) {}
VelornGateDisplay::~VelornGateDisplay() = default;
void VelornGateDisplay::paint (juce::Graphics& g) { paintPlate (g, getLocalBounds().toFloat()); }

VelornEqDisplay::VelornEqDisplay (VelornAudioProcessor& processorToShow) : processor (processorToShow) {}
VelornEqDisplay::~VelornEqDisplay() = default;
void VelornEqDisplay::paint (juce::Graphics& g) { paintPlate (g, getLocalBounds().toFloat()); }
