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

/** The smallest text the window draws on screen, in pixels. */
constexpr float minimumTextPixels = 7.0f;

/** How large a text given at its 1600 x 760 size is on screen in a window
    drawn at scale: it grows and shrinks with the window, but never below a
    legible minimum (nor above its own size at 1600 x 760 for that reason). */
inline float textPixels (float heightAtDesignSize, float scale) noexcept
{
    return juce::jmax (heightAtDesignSize * scale, juce::jmin (heightAtDesignSize, minimumTextPixels));
}

/** A font given at its 1600 x 760 size, for drawing in a component's own pixels. */
inline juce::Font scaledFont (float heightAtDesignSize, float scale, bool bold, float extraKerning = 0.0f)
{
    return editorFont (textPixels (heightAtDesignSize, scale), bold, extraKerning);
}

/** The same font in design units, for drawing under the window's design transform. */
inline juce::Font designFont (float heightAtDesignSize, float scale, bool bold, float extraKerning = 0.0f)
{
    const auto safeScale = juce::jmax (scale, 0.01f);
    return editorFont (textPixels (heightAtDesignSize, safeScale) / safeScale, bold, extraKerning);
}

/** The font, made smaller where needed so that text fits a width: no text
    of the window is ever cut short. */
inline juce::Font fittedFont (const juce::Font& font, const juce::String& text, float width)
{
    const auto textWidth = font.getStringWidthFloat (text);

    if (textWidth <= width || textWidth <= 0.0f)
        return font;

    return font.withHeight (font.getHeight() * juce::jmax (width, 1.0f) / textWidth);
}

/** A font and the text to draw with it. */
struct FittingText
{
    juce::Font font;
    juce::String text;
};

/** A text the user chose (a preset's name) in a width that may be far too
    small for it. Squeezing it as fittedFont does could make it unreadable,
    so it is drawn at most a fifth smaller (and never below the legible
    minimum) and, where it still does not fit, its middle gives way to an
    ellipsis: its start and its end, where a changed preset's " *" stands,
    stay as they are. */
inline FittingText shortenedToFit (const juce::Font& font, const juce::String& text, float width)
{
    constexpr float smallestShare = 0.8f;
    const auto smallest = font.withHeight (juce::jmax (font.getHeight() * smallestShare,
                                                       juce::jmin (font.getHeight(), minimumTextPixels)));

    if (smallest.getStringWidthFloat (text) <= width)
        return { fittedFont (font, text, width), text };

    const auto ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);

    for (auto kept = text.length() - 1; kept > 0; --kept)
    {
        const auto head = (kept + 1) / 2;
        const auto shortened = text.substring (0, head).trimEnd() + ellipsis + text.substring (text.length() - (kept - head));

        if (smallest.getStringWidthFloat (shortened) <= width)
            return { smallest, shortened };
    }

    return { fittedFont (smallest, ellipsis, width), ellipsis };
}

} // namespace velorn
