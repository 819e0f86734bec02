#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** The window's colours. Every painted element of the editor, its controls
    and its displays takes its colours from here. */
namespace velorn::palette
{

inline const juce::Colour ink { 0xFF0B0E13 };
inline const juce::Colour panel { 0xFF131922 };
inline const juce::Colour panelLight { 0xFF1D2632 };
inline const juce::Colour line { 0xFF475769 };
inline const juce::Colour text { 0xFFE0E6EC };
inline const juce::Colour muted { 0xFF808C99 };
inline const juce::Colour blue { 0xFF37C9E1 };
inline const juce::Colour green { 0xFF66CD99 };
inline const juce::Colour amber { 0xFFE8B157 };
inline const juce::Colour red { 0xFFE05952 };
inline const juce::Colour backgroundTop { 0xFF181C24 };
inline const juce::Colour cutFilterColour { 0xFFB69CEB };

/** Accents of the six EQ bands: low, low mid, mid 1, mid 2, high mid, high. */
inline const std::array<juce::Colour, 6> bandColours {
    juce::Colour (0xFF53D9FF), juce::Colour (0xFF54E6AD), juce::Colour (0xFF63CDFF),
    juce::Colour (0xFFB78BFF), juce::Colour (0xFFFF9F5A), juce::Colour (0xFFFF6B8A)
};

} // namespace velorn::palette
