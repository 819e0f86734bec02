/*
 * Works out how much to enlarge the window beyond the scale JUCE already applies, based on the
 * Xft.dpi entry in the X server's resources. A dpi of 0 stands for no usable value, and
 * extraScale() answers it with a factor of 1.
 */
#include "DesktopScale.h"

#if JUCE_LINUX || JUCE_BSD
 #include <X11/Xlib.h>
#endif

namespace velorn::desktopScale
{
namespace
{
    constexpr double standardDpi = 96.0;
    /** Beyond these an Xft.dpi value is a typing error, not a desktop. */
    constexpr double lowestDpi = 48.0;
    constexpr double highestDpi = 480.0;
}

double dpiInResources (const juce::String& resources)
{
    for (const auto& line : juce::StringArray::fromLines (resources))
    {
        const auto trimmed = line.trim();

        if (! trimmed.startsWith ("Xft.dpi:"))
            continue;

        const auto value = trimmed.fromFirstOccurrenceOf (":", false, false).trim();

        // The first matching line decides: an unusable value ends the search, and signs or units,
        // as in "96dpi", are rejected.
        if (value.isEmpty() || ! value.containsOnly ("0123456789."))
            return 0.0;

        const auto dpi = value.getDoubleValue();
        return dpi >= lowestDpi && dpi <= highestDpi ? dpi : 0.0;
    }

    return 0.0;
}

double xftDpi()
{
   #if JUCE_LINUX || JUCE_BSD
    if (auto* display = XOpenDisplay (nullptr))
    {
        // The string belongs to the display connection, so it is parsed before that is closed.
        const auto* resources = XResourceManagerString (display);
        const auto found = resources != nullptr ? dpiInResources (juce::String::fromUTF8 (resources)) : 0.0;
        XCloseDisplay (display);
        return found;
    }
   #endif
    return 0.0;
}

float extraScale (double dpi, double scaleJuceApplies) noexcept
{
    if (dpi <= 0.0 || scaleJuceApplies <= 0.0)
        return 1.0f;

    const auto wanted = dpi / standardDpi;
    // At 144 dpi 1.5 is wanted: with 1 applied the extra is 1.5, with 2 applied it is 1, so the
    // window is never shrunk.
    return wanted > scaleJuceApplies ? (float) (wanted / scaleJuceApplies) : 1.0f;
}

} // namespace velorn::desktopScale
