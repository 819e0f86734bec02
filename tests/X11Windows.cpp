/*
 * Lets tests look at and act on windows by asking the X server, whichever process owns them. Most
 * calls take a title, search the window tree for it over one shared connection, then read a
 * property or send a request. A missing display or window comes back as an empty optional or
 * false. The search runs anew on each call, so no window id is kept that could go stale.
 */
#include "X11Windows.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <string>

namespace velorn::test
{
namespace
{
    /** Windows of other programs come and go while the tests look through
        the tree: a window gone between two requests is not the one looked
        for, so the error it raises is ignored instead of ending the test. */
    int ignoreVanishedWindows (::Display*, XErrorEvent*) { return 0; }

    ::Display* connection()
    {
        // The handler goes in before the first request. Xlib has one handler per process, so it
        // also covers errors raised on other connections.
        static auto* display = []
        {
            XSetErrorHandler (ignoreVanishedWindows);
            return XOpenDisplay (nullptr);
        }();
        return display;
    }

    /** Searches the tree below parent for a mapped window named name. */
    ::Window findNamed (::Display* display, ::Window parent, const std::string& name)
    {
        ::Window root = 0, parentOfParent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;

        // A parent that vanished meanwhile fails here and counts as having no match.
        if (XQueryTree (display, parent, &root, &parentOfParent, &children, &count) == 0)
            return 0;

        ::Window found = 0;

        for (unsigned int i = 0; i < count && found == 0; ++i)
        {
            // The title may be in UTF-8, which XFetchName would not return.
            XTextProperty title {};
            XWindowAttributes attributes {};

            if (XGetWMName (display, children[i], &title) != 0 && title.value != nullptr)
            {
                // The title must match exactly and the window be viewable, which also requires its
                // ancestors to be mapped; a hidden window of the same name is passed over.
                if (name == reinterpret_cast<const char*> (title.value)
                    && XGetWindowAttributes (display, children[i], &attributes) != 0
                    && attributes.map_state == IsViewable)
                    found = children[i];

                XFree (title.value);
            }

            // Goes down before trying the next sibling, because a window manager may wrap a
            // program's window in a frame of its own.
            if (found == 0)
                found = findNamed (display, children[i], name);
        }

        if (children != nullptr)
            XFree (children);

        return found;
    }

    /** The mapped window of that name anywhere on the display; 0 when there
        is none or no display. */
    ::Window namedWindow (::Display* display, const std::string& name)
    {
        return display != nullptr ? findNamed (display, DefaultRootWindow (display), name) : 0;
    }
}

std::optional<WindowGeometry> screenGeometry()
{
    auto* display = connection();

    if (display == nullptr)
        return std::nullopt;

    const auto screen = DefaultScreen (display);
    return WindowGeometry { 0, 0, DisplayWidth (display, screen), DisplayHeight (display, screen) };
}

std::optional<SizeLimits> sizeLimitsOf (unsigned long window)
{
    auto* display = connection();
    XSizeHints hints {};
    long supplied = 0;

    // Both flags are required: with only one of them set, the other pair of numbers would mean
    // nothing.
    if (display == nullptr || XGetWMNormalHints (display, (::Window) window, &hints, &supplied) == 0
        || (hints.flags & PMinSize) == 0 || (hints.flags & PMaxSize) == 0)
        return std::nullopt;

    return SizeLimits { hints.min_width, hints.min_height, hints.max_width, hints.max_height };
}

std::optional<WindowGeometry> findTopLevelWindow (const std::string& name)
{
    auto* display = connection();

    if (display == nullptr)
        return std::nullopt;

    const auto window = findNamed (display, DefaultRootWindow (display), name);
    XWindowAttributes attributes {};

    if (window == 0 || XGetWindowAttributes (display, window, &attributes) == 0)
        return std::nullopt;

    int x = 0, y = 0;
    ::Window child = 0;
    // The window's own x and y are relative to its parent, so its corner is translated to the
    // root. At (4, 24) in a frame at (100, 100) it gives (104, 124).
    XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child);
    return WindowGeometry { x, y, attributes.width, attributes.height };
}

bool askWindowToClose (const std::string& name)
{
    auto* display = connection();
    const auto window = namedWindow (display, name);

    if (window == 0)
        return false;

    // The message a window manager sends for its close button. The program decides what to do with
    // it, so true means asked, not closed.
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window.
    XSendEvent (display, window, False, NoEventMask, &event);
    XSync (display, False);
    return true;
}

std::optional<int> processOfWindow (const std::string& name)
{
    auto* display = connection();
    const auto window = namedWindow (display, name);

    if (window == 0)
        return std::nullopt;

    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::optional<int> pid;

    // Asks for a single 32-bit item. The type, format and count are checked because a window may
    // lack the property or hold something else there.
    if (XGetWindowProperty (display, window, XInternAtom (display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type,
                            &format, &count, &remaining, &data) == Success
        && type == XA_CARDINAL && format == 32 && count == 1)
        pid = (int) *reinterpret_cast<unsigned long*> (data);

    // Xlib allocated the data, so it is freed whether or not the checks passed.
    if (data != nullptr)
        XFree (data);

    return pid;
}

std::optional<WindowIcon> iconOf (const std::string& name)
{
    auto* display = connection();
    const auto window = namedWindow (display, name);

    if (window == 0)
        return std::nullopt;

    constexpr long mostLongs = 1L << 22;   // a 2048 x 2048 picture
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::optional<WindowIcon> icon;

    if (XGetWindowProperty (display, window, XInternAtom (display, "_NET_WM_ICON", False), 0, mostLongs, False, XA_CARDINAL,
                            &type, &format, &count, &remaining, &data) == Success
        && type == XA_CARDINAL && format == 32 && count > 2)
    {
        // Xlib hands 32-bit items over as longs.
        const auto* values = reinterpret_cast<const unsigned long*> (data);
        const auto width = (int) values[0];
        const auto height = (int) values[1];

        // The property lists width, height, then the pixels row by row, so a 16 x 16 icon needs
        // 258 items. A picture cut short gives no icon. Further icons may follow; only the first
        // is read.
        if (width > 0 && height > 0 && count >= 2 + (unsigned long) width * (unsigned long) height)
        {
            icon = WindowIcon { width, height, {} };

            for (unsigned long i = 0; i < (unsigned long) width * (unsigned long) height; ++i)
                icon->pixels.push_back ((std::uint32_t) values[2 + i]);
        }
    }

    if (data != nullptr)
        XFree (data);

    return icon;
}

bool giveInputFocus (const std::string& name)
{
    auto* display = connection();
    const auto window = namedWindow (display, name);

    if (window == 0)
        return false;

    // Should the window go away, the focus falls back to its parent.
    XSetInputFocus (display, window, RevertToParent, CurrentTime);
    XSync (display, False);
    return true;
}

bool setXftDpi (int dpi)
{
    auto* display = connection();

    if (display == nullptr)
        return false;

    const auto root = DefaultRootWindow (display);

    // Zero or less removes the whole resource property, and a positive value replaces all of it,
    // so other resources stored there are lost either way.
    if (dpi <= 0)
    {
        XDeleteProperty (display, root, XA_RESOURCE_MANAGER);
    }
    else
    {
        // For 192 the property reads Xft.dpi:, a tab, 192 and a newline.
        const auto resources = "Xft.dpi:\t" + std::to_string (dpi) + "\n";
        XChangeProperty (display, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                         reinterpret_cast<const unsigned char*> (resources.c_str()), (int) resources.size());
    }

    XSync (display, False);
    return true;
}

bool flushEventsBefore (unsigned long window)
{
    // Uses a connection of its own, closed again at the end, not the shared one.
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    XEvent message {};
    message.xclient.type = ClientMessage;
    message.xclient.window = (Window) window;
    message.xclient.message_type = XInternAtom (display, "VELORN_TEST_FLUSH", False);
    message.xclient.format = 32;
    // The server delivers events to a client in order, so this message arrives behind those
    // already sent to the window's owner. Its type belongs to the tests and asks for nothing.
    XSendEvent (display, (Window) window, False, NoEventMask, &message);
    // Makes sure the server has handled the message before the connection closes.
    XSync (display, False);
    XCloseDisplay (display);
    return true;
}

} // namespace velorn::test
