#pragma once

#include "UserPresets.h"

#include "core/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace velorn
{

/** The preset bar in the window's header: the current preset's name (with
    " *" once the settings differ from it), previous and next, the menu of
    factory and user presets, SAVE and DELETE for user presets, and the A | B
    compare with COPY. Its buttons are laid out on a 446 x 31 design box and
    scale with the bar; their look is the window's. */
class PresetBar : public juce::Component
{
public:
    explicit PresetBar (VelornAudioProcessor& processor);
    ~PresetBar() override;

    void resized() override;

    /** Follows the session and the settings; the window's timer calls it. */
    void refresh();

    /** The bar's controls in reading order, for the window's keyboard order. */
    std::vector<juce::Component*> controls();

    /** The presets the menu, and previous and next, go through: the factory
        presets in order, then the user's. */
    struct Entry
    {
        juce::String group;
        juce::String name;
        int factoryIndex = -1;   ///< -1 for a user preset
        juce::File file;
    };

    std::vector<Entry> entries() const;

    /** The menu of factory presets by group and the user's presets by group;
        item i + 1 loads entries()[i]. */
    juce::PopupMenu buildMenu (const std::vector<Entry>& list) const;

    /** Loads an entry; a user preset that cannot be read leaves every setting
        as it is and says why in the window. */
    void load (const Entry& entry);

    /** Loads the entry before or after the current one, wrapping round, and
        passes over (saying why) a user preset that cannot be read. */
    void step (int direction);

    /** Saves the active settings as a user preset (replacing one of the same
        group and name) and makes it the current one. */
    void saveAs (const juce::String& group, const juce::String& name);

    /** Deletes the current user preset; its settings stay. */
    void deleteCurrent();

    /** The last message the bar showed the user; empty for none. */
    const juce::String& getLastMessage() const noexcept { return lastMessage; }

    /** The texts shown: the name button's, for views and tests. */
    juce::String getShownName() const { return nameButton.getButtonText(); }

    static const juce::Rectangle<float> designBox;

private:
    void showMenu();
    /** Shows a dialog over the middle of the window and hands its result on;
        the callback runs only while the bar exists. */
    void openDialog (std::unique_ptr<juce::AlertWindow> newDialog, std::function<void (int, juce::AlertWindow&)> onResult);
    /** Centres the open dialog in the window, at the window's scale. */
    void placeDialog();
    void askToSave();
    /** Saves at once unless another preset of the same group and name exists,
        which is replaced only after the user says so. */
    void saveOrAskToReplace (const juce::String& group, const juce::String& name);
    void askToDelete();
    /** Asks a question with the action's button (Return) and Cancel
        (Escape); onConfirmed runs only for the action. */
    void askToConfirm (const juce::String& title, const juce::String& question, const juce::String& action,
                       std::function<void()> onConfirmed);
    void showMessage (const juce::String& title, const juce::String& text);
    /** Loads an entry into the session; nothing changes when it fails. */
    juce::Result apply (const Entry& entry);
    int currentEntry (const std::vector<Entry>& list) const;

    VelornAudioProcessor& processor;
    PresetSession& session;
    juce::ToggleButton previousButton, nameButton, nextButton, saveButton, deleteButton, slotAButton, slotBButton, copyButton;
    juce::String lastMessage;
    int seenChangeCount = -1;
    std::unique_ptr<juce::AlertWindow> dialog;
    juce::Component::SafePointer<juce::Component> focusBeforeDialog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};

} // namespace velorn
