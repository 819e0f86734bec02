#include "ApplicationIcon.h"

#include "ApplicationIconData.h"

namespace velorn
{

namespace
{
    /** Large enough for a task bar at twice the usual scale; the desktop
        scales it down where it needs less. */
    constexpr int windowIconSize = 128;
}

juce::Image applicationIcon (int size)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    const auto picture = juce::Drawable::createFromImageData (iconData::svg, sizeof (iconData::svg) - 1);

    if (picture != nullptr)
    {
        juce::Graphics g (image);
        picture->drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
    }

    return image;
}

void showApplicationIcon (juce::Component& window)
{
    if (auto* peer = window.getPeer())
        peer->setIcon (applicationIcon (windowIconSize));
}

} // namespace velorn
