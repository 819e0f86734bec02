/*
 * Creates a fixed list of atoms on the X server over a connection that is never closed, and does
 * nothing when there is no display.
 */
#include "WindowManagerAtoms.h"

#include <X11/Xlib.h>

#include <initializer_list>

namespace velorn::test
{

void createWindowManagerAtoms()
{
    static auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return;

    // The False passed to XInternAtom creates an atom that does not exist yet; existing ones are
    // left alone.
    for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                              "_NET_WM_STATE_FULLSCREEN", "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS",
                              "_WIN_HINTS", "KWM_WIN_DECORATION", "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE",
                              "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_WINDOW_TYPE_NORMAL" })
        XInternAtom (display, name, False);

    XSync (display, False);
}

} // namespace velorn::test
