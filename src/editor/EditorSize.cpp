// The window's size: read from the settings file or the project when the
// window opens, made smaller where the screen has no room for it, and
// written to both whenever the user changes it.

#include "PluginEditor.h"

#include "DesignSpace.h"
#include "EmbeddedWindowLimits.h"
#include "ScreenFit.h"
#include "WindowSettings.h"

#include <cstdlib>

using namespace velorn;

namespace
{
    constexpr int hostRoundingPixels = 2;
}

juce::Point<int> VelornAudioProcessorEditor::projectWindowSize() const
{
    const auto stored = audioProcessor.windowSize.get();
    return { windowSettings::parseSize (stored.width).value_or (design::width),
             windowSettings::parseSize (stored.height).value_or (design::height) };
}

juce::Point<int> VelornAudioProcessorEditor::initialWindowSize (juce::Point<int> projectSize) const
{
    // A size in the settings file wins over the project's.
    const auto stored = [this] (const char* key, int projectValue)
    {
        if (settings == nullptr || ! settings->containsKey (key))
            return projectValue;

        return windowSettings::parseSize (settings->getValue (key)).value_or (projectValue);
    };

    return { juce::jlimit (design::minimumWidth, design::maximumWidth, stored (windowSettings::widthKey, projectSize.x)),
             juce::jlimit (design::minimumHeight, design::maximumHeight, stored (windowSettings::heightKey, projectSize.y)) };
}

juce::Point<int> VelornAudioProcessorEditor::sizeOnThisScreen (juce::Point<int> wanted)
{
    // The screen the user works on: where the pointer is, as they open the window.
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getDisplayForPoint (juce::Desktop::getMousePosition());

    if (display == nullptr)
        display = displays.getPrimaryDisplay();

    if (display == nullptr)
        return wanted;

    desktopScaleFactor = screenFit::scaleForSmallestWindow (display->userArea, desktopScaleFactor);
    const auto shown = screenFit::fitInto (wanted, screenFit::roomOn (display->userArea, desktopScaleFactor));

    if (shown != wanted)
        screenFittedSize = ScreenFittedSize { wanted, shown };

    return shown;
}

void VelornAudioProcessorEditor::parentSizeChanged()
{
    // An LV2 host owns its window's size and gives the editor whatever area
    // it has. JUCE's LV2 wrapper sizes the editor to that area through the
    // constrainer, which keeps the proportions by stretching one side past
    // the area's edge: in a window taller than the editor's proportions the
    // OUTPUT section was cut off at the right, in a wider one the bottom row.
    // The editor takes the largest size in proportion inside the area
    // instead. In an area smaller than the smallest window (a host's window
    // not yet laid out is often a pixel or two) it takes the smallest
    // window, and never asks its host for less.
    if (audioProcessor.wrapperType != juce::AudioProcessor::wrapperType_LV2)
        return;

    const auto* parent = getParentComponent();

    if (parent == nullptr)
        return;

    const auto area = getLocalArea (parent, parent->getLocalBounds());

    if (getWidth() > area.getWidth() || getHeight() > area.getHeight())
    {
        const auto fitted = screenFit::fitInside ({ area.getWidth(), area.getHeight() });
        setSize (fitted.x, fitted.y);
    }

    // JUCE replaces the native window's size hints whenever it sizes it.
    publishWindowLimitsToLv2Host();
}

void VelornAudioProcessorEditor::parentHierarchyChanged()
{
    publishWindowLimitsToLv2Host();

    // JUCE sizes a new native window once more as it first paints it, which
    // replaces the hints again.
    republishWindowLimitsOnPaint = true;
}

void VelornAudioProcessorEditor::publishWindowLimitsToLv2Host()
{
    // An LV2 host that embeds the window through suil (Ardour, jalv) takes
    // the size the window opened with as its own window's smallest size
    // unless the window says otherwise: the user could make it larger with
    // the resize corner but never smaller again. With the limits, the host's
    // window frame resizes it both ways; suil's GTK hosts then hold the
    // window at the frame's size, so that the resize corner springs back.
    if (audioProcessor.wrapperType != juce::AudioProcessor::wrapperType_LV2 || getParentComponent() == nullptr)
        return;

    embeddedWindowLimits::publish (*this, { design::minimumWidth, design::minimumHeight },
                                   { design::maximumWidth, design::maximumHeight });
}

void VelornAudioProcessorEditor::storeWindowSize()
{
    auto w = getWidth();
    auto h = getHeight();

    // A smaller size forced by a host is laid out but not remembered.
    if (w < design::minimumWidth || h < design::minimumHeight)
        return;

    // A window opened smaller to fit a small screen keeps the size wanted
    // stored, for the next larger screen, until the user resizes it. A host
    // that rounds the size to the window's proportions moves it by a pixel,
    // which is no resize of the user's.
    if (screenFittedSize.has_value())
    {
        const auto moved = juce::Point<int> (w, h) - screenFittedSize->shown;

        if (std::abs (moved.x) <= hostRoundingPixels && std::abs (moved.y) <= hostRoundingPixels)
        {
            w = screenFittedSize->wanted.x;
            h = screenFittedSize->wanted.y;
        }
        else
        {
            screenFittedSize.reset();
        }
    }

    audioProcessor.windowSize.remember (w, h);

    if (settings != nullptr)
    {
        settings->setValue (windowSettings::widthKey, w);
        settings->setValue (windowSettings::heightKey, h);
    }
}
