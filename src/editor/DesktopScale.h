#pragma once

#include <juce_core/juce_core.h>

/** The desktop's scale on Linux. JUCE 7 reads GNOME's and Ubuntu's scale
    settings and the screen's physical size, but not Xft.dpi, the setting
    that KDE, Xfce and most window managers use (192 on a 4K screen at twice
    the size). The window makes up the difference itself, so that it opens at
    its size in logical pixels and draws at the screen's own resolution. */
namespace velorn::desktopScale
{

/** The Xft.dpi value in an X resource database string; 0 when absent or invalid. */
double dpiInResources (const juce::String& resources);

/** The X server's Xft.dpi, read afresh each time (a window opened after the
    desktop's scale changed takes the new one); 0 when unset or without X. */
double xftDpi();

/** The scale the window applies on top of what JUCE already draws at: the
    Xft.dpi scale (dpi / 96) where it asks for more than JUCE gives, else 1. */
float extraScale (double dpi, double scaleJuceApplies) noexcept;

} // namespace velorn::desktopScale
