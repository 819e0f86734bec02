#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velorn::test
{

struct WindowGeometry
{
    int x = 0, y = 0, width = 0, height = 0;
};

/** The top-level window of that name on the X display, in screen pixels;
    none while there is no such window. */
std::optional<WindowGeometry> findTopLevelWindow (const std::string& name);

/** The smallest and the largest size a window's size hints
    (WM_NORMAL_HINTS) give, read through a connection of its own as a host's
    toolkit reads them; none when the hints lack either. */
struct SizeLimits
{
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
};

std::optional<SizeLimits> sizeLimitsOf (unsigned long window);

/** The whole screen, in pixels; none without a display. */
std::optional<WindowGeometry> screenGeometry();

/** Asks the window to close the way a window manager's close button does
    (WM_DELETE_WINDOW). False when there is no such window. */
bool askWindowToClose (const std::string& name);

/** The process that owns the window of that name, as it announces itself
    (_NET_WM_PID); none when there is no such window or it does not say. */
std::optional<int> processOfWindow (const std::string& name);

/** The picture a window gives the desktop for its icon (_NET_WM_ICON, the
    first when it gives several): its size and its pixels, row by row, each
    as 0xAARRGGBB. None when there is no such window or it gives no icon. */
struct WindowIcon
{
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at (int x, int y) const { return pixels[(size_t) (y * width + x)]; }
};

std::optional<WindowIcon> iconOf (const std::string& name);

/** Gives the window of that name the keyboard, as a window manager does
    when the user clicks it. False when there is no such window. */
bool giveInputFocus (const std::string& name);

/** Sets the X server's Xft.dpi resource, as a desktop does for a scaled
    screen; 0 removes the resource database. False without a display. */
bool setXftDpi (int dpi);

/** A desktop at twice the size (Xft.dpi 192), or at the dpi given, while it
    lives; the resource database is removed again afterwards. Check isSet()
    first. */
class ScaledDesktop
{
public:
    explicit ScaledDesktop (int dpi = 192) : set (setXftDpi (dpi)) {}
    ~ScaledDesktop() { setXftDpi (0); }
    ScaledDesktop (const ScaledDesktop&) = delete;
    ScaledDesktop& operator= (const ScaledDesktop&) = delete;

    bool isSet() const noexcept { return set; }

private:
    bool set = false;
};

/** Sends a client message that means nothing to a window, through a
    connection of its own, and waits until the X server has delivered it.
    Every event the server made for the window's own connection before it
    then waits there in front of it, and that connection, now readable,
    takes them all in: Xlib can otherwise hold an event it read during a
    round trip until the connection next has something to read. False
    without a display. */
bool flushEventsBefore (unsigned long window);

} // namespace velorn::test
