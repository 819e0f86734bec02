#include "KnobPictures.h"

#include <cmath>

namespace velorn
{

KnobPictures::~KnobPictures()
{
    for (auto& [knob, picture] : pictures)
        knob->removeComponentListener (this);
}

void KnobPictures::draw (juce::Graphics& g, juce::Component& knob, const KnobLook& look, Paint paint)
{
    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();

    if (pixelScale < 1.0f || pixelScale != std::floor (pixelScale) || look.area.isEmpty())
    {
        paint (g, look);
        return;
    }

    auto [entry, isNew] = pictures.try_emplace (&knob);
    auto& picture = entry->second;

    if (isNew)
        knob.addComponentListener (this);

    if (isNew || picture.look != look || picture.pixelScale != pixelScale)
    {
        const auto scale = (int) pixelScale;
        const auto width = look.area.getWidth() * scale;
        const auto height = look.area.getHeight() * scale;

        if (picture.image.getWidth() == width && picture.image.getHeight() == height)
            picture.image.clear (picture.image.getBounds());
        else
            picture.image = juce::Image (juce::Image::ARGB, width, height, true);

        juce::Graphics pictureGraphics (picture.image);
        pictureGraphics.addTransform (juce::AffineTransform::translation ((float) -look.area.getX(), (float) -look.area.getY())
                                          .scaled (pixelScale));
        paint (pictureGraphics, look);
        picture.look = look;
        picture.pixelScale = pixelScale;
    }

    // A whole-number scale keeps the picture's corner on a physical pixel,
    // so the renderer copies it without resampling.
    if (pixelScale == 1.0f)
        g.drawImageAt (picture.image, look.area.getX(), look.area.getY());
    else
        g.drawImageTransformed (picture.image, juce::AffineTransform::scale (1.0f / pixelScale)
                                                   .translated ((float) look.area.getX(), (float) look.area.getY()));
}

void KnobPictures::componentBeingDeleted (juce::Component& component)
{
    pictures.erase (&component);
}

} // namespace velorn
