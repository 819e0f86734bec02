#pragma once

#include <juce_graphics/juce_graphics.h>

namespace velorn::layers
{

/** The image type of the window's cached pictures.

    A surface the size of a large window is tens of megabytes drawn for the
    first time on the window's first paint; in memory the kernel maps a 4 kB
    page at a time, every page costs a fault when it is first touched
    (thousands per surface, about 11 us each on a virtual machine). On Linux
    the pixels of images of 2 MB or more live in their own mapping that the
    kernel is asked to back with 2 MB pages, so the same surface takes a
    handful of faults. Smaller images, and every image elsewhere, are JUCE's
    software images; either kind draws and is drawn like any software image. */
const juce::ImageType& pagedImageType();

} // namespace velorn::layers
