#include "SyntheticPointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace velorn::test
{
namespace
{
    Display* connection()
    {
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

} // namespace velorn::test
