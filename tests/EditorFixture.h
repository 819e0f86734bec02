#pragma once

#include "EditorInternals.h"
#include "ProcessorFixture.h"
#include "WindowManagerAtoms.h"
#include "editor/Palette.h"
#include "editor/WindowSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace velorn::test
{

// Before main: JUCE reads these atoms once, when it first opens the display.
[[maybe_unused]] inline const bool windowManagerAtomsCreated = (createWindowManagerAtoms(), true);

/** Gives the test settings and preset folders of its own (the real user's
    files are never touched) and builds editors on one processor. */
class EditorTest : public ::testing::Test
{
protected:
    EditorTest()
    {
        char folder[] = "/tmp/velorn-editor-XXXXXX";
        configHome = juce::File (mkdtemp (folder));
        setenv ("XDG_CONFIG_HOME", configHome.getFullPathName().toRawUTF8(), 1);

        // The user's presets too: a folder of the test's own.
        dataHome = configHome.getSiblingFile (configHome.getFileName() + "-data");
        dataHome.createDirectory();
        setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);
    }

    ~EditorTest() override
    {
        openedEditor.reset();
        configHome.deleteRecursively();
        dataHome.deleteRecursively();
    }

    VelornAudioProcessorEditor& openEditor()
    {
        openedEditor = std::make_unique<VelornAudioProcessorEditor> (processor);
        return *openedEditor;
    }

    void closeEditor() { openedEditor.reset(); }

    EditorInternals inspect() { return { *openedEditor }; }

    juce::File settingsFile() const { return windowSettings::location(); }

    void writeSettingsFile (const juce::String& text) const
    {
        ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (settingsFile().replaceWithText (text));
    }

    /** The size the settings file holds, as JUCE reads it; (-1, -1) when absent. */
    juce::Point<int> sizeInSettingsFile() const
    {
        juce::PropertiesFile file (settingsFile(), windowSettings::options());
        return { file.getIntValue (windowSettings::widthKey, -1), file.getIntValue (windowSettings::heightKey, -1) };
    }

    /** The size the processor's saved state holds, as a host saves it; (-1, -1) when absent. */
    juce::Point<int> sizeInProject() { return sizeInProjectOf (processor); }

    static juce::Point<int> sizeInProjectOf (VelornAudioProcessor& p)
    {
        juce::MemoryBlock chunk;
        p.getStateInformation (chunk);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
        return { xml->getIntAttribute ("guiWidth", -1), xml->getIntAttribute ("guiHeight", -1) };
    }

    /** Restores the processor's own state as a project holding the size, or no size. */
    void restoreSizeInProject (std::optional<juce::Point<int>> size)
    {
        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
        xml->removeAttribute ("guiWidth");
        xml->removeAttribute ("guiHeight");

        if (size.has_value())
        {
            xml->setAttribute ("guiWidth", size->x);
            xml->setAttribute ("guiHeight", size->y);
        }

        juce::AudioProcessor::copyXmlToBinary (*xml, chunk);
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    }

    juce::File configHome, dataHome;
    VelornAudioProcessor processor;
    std::unique_ptr<VelornAudioProcessorEditor> openedEditor;
};

/** A mouse event on component c at local position p, as JUCE's mouse source would send it. */
inline juce::MouseEvent mouseEventAt (juce::Component& c, juce::Point<float> p, int clicks = 1,
                                      juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), p, mods, juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
             &c, &c, now, p, now, clicks, false };
}

/** A drag event on c: pressed at from, now at to. */
inline juce::MouseEvent dragEventAt (juce::Component& c, juce::Point<float> from, juce::Point<float> to,
                                     juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), to, mods, juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
             &c, &c, now, from, now, 1, from != to };
}

/** Lets queued messages (button clicks, async updates) run. */
inline void runMessageLoop (int milliseconds = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** The dialog open over a window (the preset bar's), if any. */
inline juce::AlertWindow* dialogOver (juce::Component& window)
{
    for (auto* child : window.getChildren())
        if (auto* dialog = dynamic_cast<juce::AlertWindow*> (child); dialog != nullptr && dialog->isVisible())
            return dialog;

    return nullptr;
}

/** How many pixels within areas differ between two images. */
inline int differingPixels (const juce::Image& a, const juce::Image& b, const juce::RectangleList<int>& areas)
{
    int count = 0;

    for (const auto& area : areas)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    return count;
}

} // namespace velorn::test
