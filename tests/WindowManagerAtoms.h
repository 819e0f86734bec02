#pragma once

namespace velorn::test
{

/** JUCE's windowing looks up some window-manager atoms only if they
    exist, as they do on every desktop; a bare X server for tests has no
    window manager to make them, and a plug-in window then fails. The
    connection stays open: an X server that loses its last client resets
    and forgets its atoms. */
void createWindowManagerAtoms();

} // namespace velorn::test
