/*
 * Caches one picture per knob, keyed by the component's address, and redraws it only when its look
 * or the pixel scale differs from the last paint. A deleted knob takes its entry with it, so the
 * destructor unhooks only from living knobs.
 */
#include "KnobPictures.h"

#include "Layers.h"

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

    // Scales of 1, 2 or 3 go on to the picture; 0.5, 1.25 or an empty area are painted directly.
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
        picture.image = layers::make (juce::Image::ARGB, look.area.getWidth(), look.area.getHeight(), pixelScale);
        layers::drawOnto (picture.image, pixelScale, [&] (juce::Graphics& pictureGraphics)
        {
            // The area may start anywhere in the knob, so its corner is shifted to the image's 0,
            // 0.
            pictureGraphics.setOrigin (-look.area.getPosition());
            paint (pictureGraphics, look);
        });
        picture.look = look;
        picture.pixelScale = pixelScale;
    }

    // A whole-number scale keeps the picture's corner on a physical pixel,
    // so the renderer copies it without resampling.
    const juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (look.area.getPosition());
    layers::drawBack (g, picture.image, pixelScale);
}

void KnobPictures::componentBeingDeleted (juce::Component& component)
{
    pictures.erase (&component);
}

} // namespace velorn
