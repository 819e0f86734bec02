#pragma once

#include "KeySettings.h"

#include <array>

namespace velorn
{

/** The two key filters' states (s1, s2) of one channel of one module's key. */
struct KeyFilterState
{
    std::array<float, 2> highPass {};
    std::array<float, 2> lowPass {};

    bool isFinite() const noexcept;
};

/** Where a module's detector signal comes from for one block. */
struct KeySources
{
    const float* ownLeft;    ///< the module's own input
    const float* ownRight;   ///< nullptr for mono
    const float* keyLeft;    ///< the key input; nullptr when there is none (silence)
    const float* keyRight;   ///< nullptr for a mono key, which then feeds both channels
};

/** Writes what a module's detector hears over a block into detectorLeft (and
    detectorRight when the module has two channels): its own input or the key
    input, through the path's filters. */
void makeDetectorSignal (const KeyPath& path, std::array<KeyFilterState, 2>& states, const KeySources& sources,
                         float* detectorLeft, float* detectorRight, int numSamples) noexcept;

} // namespace velorn
