#pragma once

#include "RenderOptions.h"

namespace velorn::render
{

/** Refuses a run that would write one of its files over another, or over a
    file it reads, before it reads or writes anything. Throws RenderError.

    presetFile is the file --preset loads, or none for a factory preset. A
    saved state may replace the state file the run loaded, and a saved preset
    the preset file: that edits them in place. */
void refuseFileClashes (const RenderOptions& options, const juce::File& presetFile);

} // namespace velorn::render
