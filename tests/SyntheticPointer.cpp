/*
 * Sends fake pointer and key input to the X server over one shared connection. Each call ends with
 * XSync, so the server has taken the input when it returns, though the receiving program may not
 * have handled it yet.
 */
#include "SyntheticPointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace velorn::test
{
namespace
{
    Display* connection()
    {
        // Opened on first use and kept; a failed attempt is kept too and not tried again.
        static auto* display = XOpenDisplay (nullptr);
        return display;
    }
}

bool movePointerTo (int screenX, int screenY)
{
    auto* display = connection();

    if (display == nullptr)
        return false;

    XTestFakeMotionEvent (display, -1, screenX, screenY, CurrentTime);
    XSync (display, False);
    return true;
}

bool setPointerButton (bool down)
{
    auto* display = connection();

    if (display == nullptr)
        return false;

    constexpr unsigned int leftButton = 1;
    XTestFakeButtonEvent (display, leftButton, down ? True : False, CurrentTime);
    XSync (display, False);
    return true;
}

bool typeKey (const char* keysymName, bool withShift)
{
    auto* display = connection();
    const auto keysym = XStringToKeysym (keysymName);

    if (display == nullptr || keysym == NoSymbol)
        return false;

    const auto shift = XKeysymToKeycode (display, XK_Shift_L);
    const auto key = XKeysymToKeycode (display, keysym);

    // Shift encloses the key's press and release. It is not derived from the keysym: "A" without
    // withShift presses the plain key.
    if (withShift)
        XTestFakeKeyEvent (display, shift, True, CurrentTime);

    XTestFakeKeyEvent (display, key, True, CurrentTime);
    XTestFakeKeyEvent (display, key, False, CurrentTime);

    if (withShift)
        XTestFakeKeyEvent (display, shift, False, CurrentTime);

    XSync (display, False);
    return true;
}

} // namespace velorn::test
