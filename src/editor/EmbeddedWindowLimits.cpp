// JUCE's X11 declarations, on the platforms that have them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "EmbeddedWindowLimits.h"

#include <cmath>

namespace velorn::embeddedWindowLimits
{

void publish ([[maybe_unused]] juce::Component& embedded,
              [[maybe_unused]] juce::Point<int> smallest,
              [[maybe_unused]] juce::Point<int> largest)
{
   #if JUCE_LINUX || JUCE_BSD
    auto* peer = embedded.getPeer();

    if (peer == nullptr)
        return;

    const auto window = reinterpret_cast<::Window> (peer->getNativeHandle());
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (window == 0 || display == nullptr)
        return;

    // The native window's pixels per logical pixel of the embedded component:
    // the component's own transform (a host's scale, the desktop's) times the
    // native window's.
    const auto scale = (double) juce::Component::getApproximateScaleFactorForComponent (&embedded)
                     * peer->getPlatformScaleFactor();
    const auto physical = [scale] (int logical) { return (int) std::lround (logical * scale); };

    auto* x11 = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;

    if (auto* hints = x11->xAllocSizeHints())
    {
        hints->flags = PMinSize | PMaxSize;
        hints->min_width = physical (smallest.x);
        hints->min_height = physical (smallest.y);
        hints->max_width = physical (largest.x);
        hints->max_height = physical (largest.y);
        x11->xSetWMNormalHints (display, window, hints);
        x11->xFree (hints);
    }

    // The host reads the hints through a connection of its own.
    x11->xFlush (display);
   #endif
}

} // namespace velorn::embeddedWindowLimits
