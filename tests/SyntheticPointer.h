#pragma once

namespace velorn::test
{

/** The X server's own pointer, moved and pressed through the XTest extension
    as if by a user: events reach whichever window lies under it, also one
    that a plug-in binary owns. Each call returns false without a display. */
bool movePointerTo (int screenX, int screenY);
bool setPointerButton (bool down);

} // namespace velorn::test
