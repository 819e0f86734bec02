#pragma once

#include <juce_graphics/juce_graphics.h>

namespace velorn
{

/** Every text of the window is drawn in the default typeface with one of
    these fonts. JUCE 8 builds fonts from FontOptions; JUCE 7 from a height and
    style flags. The two give the same font. */
inline juce::Font editorFont (float height, bool bold, float extraKerning = 0.0f)
{
    const auto style = bold ? juce::Font::bold : juce::Font::plain;
#if JUCE_MAJOR_VERSION >= 8
    juce::Font font { juce::FontOptions (height, style) };
#else
    juce::Font font (height, style);
#endif
    return extraKerning != 0.0f ? font.withExtraKerningFactor (extraKerning) : font;
}

} // namespace velorn
