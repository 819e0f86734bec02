#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace velorn
{

/** Where one line of the window's painted text went, in design units: the
    box it was given, the part of it its letters take, and whether it belongs
    to the focus panel (drawn over the main view) or to the main view. */
struct PlacedText
{
    juce::String text;
    juce::Rectangle<float> box;
    juce::Rectangle<float> extent;
    bool onFocusPanel = false;
};

/** The texts of one paint, noted as they are drawn, for checking the layout. */
struct TextLog
{
    std::vector<PlacedText> lines;
    bool onFocusPanel = false;   ///< what the lines drawn next belong to
};

/** Marks the lines drawn while it lives as the focus panel's. */
class FocusPanelLines
{
public:
    explicit FocusPanelLines (TextLog* logToMark) noexcept : log (logToMark)
    {
        if (log != nullptr)
            log->onFocusPanel = true;
    }

    ~FocusPanelLines()
    {
        if (log != nullptr)
            log->onFocusPanel = false;
    }

private:
    TextLog* log;
};

/** Draws one line of text in a box with the graphics' current font, centred
    vertically, and notes in the log, when there is one, where it went. */
inline void drawLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box,
                      juce::Justification justification, TextLog* log)
{
    g.drawText (text, box, justification, false);

    if (log == nullptr)
        return;

    const auto font = g.getCurrentFont();
    const auto width = font.getStringWidthFloat (text);
    const auto height = font.getHeight();
    auto x = box.getX();

    if (justification.testFlags (juce::Justification::horizontallyCentred))
        x = box.getCentreX() - width / 2.0f;
    else if (justification.testFlags (juce::Justification::right))
        x = box.getRight() - width;

    log->lines.push_back ({ text, box, { x, box.getCentreY() - height / 2.0f, width, height }, log->onFocusPanel });
}

} // namespace velorn
