#pragma once

namespace velorn::test
{

/** The X server's own pointer, moved and pressed through the XTest extension
    as if by a user: events reach whichever window lies under it, also one
    that a plug-in binary owns. Each call returns false without a display. */
bool movePointerTo (int screenX, int screenY);
bool setPointerButton (bool down);

/** Presses and releases a key, by its X keysym name ("Tab", "Return", "6"),
    with Shift held when asked; the key goes to the window with input focus. */
bool typeKey (const char* keysymName, bool withShift = false);

} // namespace velorn::test
