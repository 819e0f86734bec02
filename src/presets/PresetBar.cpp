#include "PresetBar.h"

#include "FactoryPresets.h"

#include "editor/VelornLookAndFeel.h"

namespace velorn
{

const juce::Rectangle<float> PresetBar::designBox { 1134.0f, 18.0f, 446.0f, 31.0f };

namespace
{
    /** Where each button sits in the bar's 446 x 31 design box. */
    struct Place
    {
        float x, width;
    };

    constexpr std::array<Place, 8> places { { { 0, 24 }, { 26, 170 }, { 198, 24 }, { 228, 44 },
                                              { 276, 50 }, { 332, 24 }, { 358, 24 }, { 386, 44 } } };

    const juce::String noPresetText { "NO PRESET" };
    const juce::String menuTooltip { "Presets: the factory's by instrument, and your own" };
    constexpr float disabledAlpha = 0.4f;
}

PresetBar::PresetBar (VelornAudioProcessor& p)
    : processor (p), session (p.presets)
{
    const std::array<std::pair<juce::ToggleButton*, const char*>, 8> buttons { {
        { &previousButton, "<" }, { &nameButton, "" }, { &nextButton, ">" }, { &saveButton, "SAVE" },
        { &deleteButton, "DELETE" }, { &slotAButton, "A" }, { &slotBButton, "B" }, { &copyButton, "COPY" } } };

    for (auto& [button, text] : buttons)
    {
        button->setButtonText (text);
        button->setClickingTogglesState (false);
        addAndMakeVisible (*button);
    }

    nameButton.getProperties().set (VelornLookAndFeel::shortensTextProperty, true);

    // What a screen reader says for buttons that show a sign or a word.
    previousButton.setTitle ("Previous Preset");
    nextButton.setTitle ("Next Preset");
    saveButton.setTitle ("Save Preset");
    deleteButton.setTitle ("Delete Preset");
    slotAButton.setTitle ("Settings A");
    slotBButton.setTitle ("Settings B");
    // A and B show which is active: a screen reader says so too.
    slotAButton.setToggleable (true);
    slotBButton.setToggleable (true);

    previousButton.setTooltip ("Previous preset");
    nameButton.setTooltip (menuTooltip);
    nextButton.setTooltip ("Next preset");
    saveButton.setTooltip ("Save these settings as a preset of your own");
    deleteButton.setTooltip ("Delete this preset of your own");
    slotAButton.setTooltip ("Compare: settings A");
    slotBButton.setTooltip ("Compare: settings B");
    copyButton.setTooltip ("Copy the settings shown to the other of A and B");

    previousButton.onClick = [this] { step (-1); };
    nextButton.onClick = [this] { step (1); };
    nameButton.onClick = [this] { showMenu(); };
    saveButton.onClick = [this] { askToSave(); };
    deleteButton.onClick = [this] { askToDelete(); };
    slotAButton.onClick = [this] { session.selectSlot (PresetSession::slotA); refresh(); };
    slotBButton.onClick = [this] { session.selectSlot (PresetSession::slotB); refresh(); };
    copyButton.onClick = [this] { session.copyActiveToOther(); refresh(); };

    refresh();
}

PresetBar::~PresetBar() = default;

void PresetBar::resized()
{
    const auto sx = (float) getWidth() / designBox.getWidth();
    const std::array<juce::ToggleButton*, 8> buttons { &previousButton, &nameButton, &nextButton, &saveButton,
                                                       &deleteButton, &slotAButton, &slotBButton, &copyButton };

    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setBounds (juce::Rectangle<float> (places[i].x * sx, 0.0f, places[i].width * sx, (float) getHeight())
                                   .toNearestInt());

    placeDialog();
}

std::vector<juce::Component*> PresetBar::controls()
{
    return { &previousButton, &nameButton, &nextButton, &saveButton, &deleteButton, &slotAButton, &slotBButton, &copyButton };
}

void PresetBar::refresh()
{
    const auto name = session.getPresetName();
    const auto shown = name.isEmpty() ? noPresetText : (session.isModified() ? name + " *" : name);

    if (nameButton.getButtonText() != shown)
    {
        nameButton.setButtonText (shown);

        // A long name is shortened in the button; its tooltip holds it whole.
        nameButton.setTooltip (name.isEmpty() ? menuTooltip : name + ". " + menuTooltip);
        nameButton.setTitle ("Preset: " + (name.isEmpty() ? juce::String ("none") : (session.isModified() ? name + ", changed" : name)));
    }

    const auto b = session.getActiveSlot() == PresetSession::slotB;

    if (const auto copyTitle = b ? "Copy B to A" : "Copy A to B"; copyButton.getTitle() != copyTitle)
        copyButton.setTitle (copyTitle);

    slotAButton.setToggleState (! b, juce::dontSendNotification);
    slotBButton.setToggleState (b, juce::dontSendNotification);

    // Whether the preset is the user's own changes only with the session
    // (a load, a save, a delete, a switch of slot).
    if (session.getChangeCount() == seenChangeCount)
        return;

    seenChangeCount = session.getChangeCount();
    const auto file = session.getPresetFile();
    const auto deletable = file != juce::File() && file.isAChildOf (userPresetFolder()) && file.existsAsFile();

    if (deleteButton.isEnabled() != deletable)
    {
        deleteButton.setEnabled (deletable);
        deleteButton.setAlpha (deletable ? 1.0f : disabledAlpha);
    }
}

std::vector<PresetBar::Entry> PresetBar::entries() const
{
    std::vector<Entry> list;

    for (size_t i = 0; i < factoryPresets().size(); ++i)
        list.push_back ({ factoryPresets()[i].group, factoryPresets()[i].name, (int) i, {} });

    for (const auto& preset : listUserPresets())
        list.push_back ({ preset.group, preset.name, -1, preset.file });

    return list;
}

int PresetBar::currentEntry (const std::vector<Entry>& list) const
{
    const auto file = session.getPresetFile();
    const auto name = session.getPresetName();

    for (size_t i = 0; i < list.size(); ++i)
    {
        const auto& e = list[i];

        if (file != juce::File() ? e.file == file : (e.factoryIndex >= 0 && e.name == name))
            return (int) i;
    }

    return -1;
}

juce::PopupMenu PresetBar::buildMenu (const std::vector<Entry>& list) const
{
    const auto current = currentEntry (list);
    juce::PopupMenu menu;
    juce::PopupMenu group;
    juce::String groupName;
    auto groupHoldsCurrent = false;
    auto userSectionStarted = false;

    const auto closeGroup = [&]
    {
        if (groupName.isNotEmpty())
            menu.addSubMenu (groupName, group, true, nullptr, groupHoldsCurrent);

        group = {};
        groupName = {};
        groupHoldsCurrent = false;
    };

    for (size_t i = 0; i < list.size(); ++i)
    {
        const auto& e = list[i];
        const auto id = (int) i + 1;
        const auto ticked = (int) i == current;

        if (e.factoryIndex == 0)
        {
            menu.addItem (id, e.name, true, ticked);
            menu.addSeparator();
            continue;
        }

        if (e.factoryIndex < 0 && ! userSectionStarted)
        {
            closeGroup();
            menu.addSeparator();
            menu.addSectionHeader ("YOUR PRESETS");
            userSectionStarted = true;
        }

        if (e.group != groupName)
        {
            closeGroup();
            groupName = e.group;
        }

        group.addItem (id, e.name, true, ticked);
        groupHoldsCurrent = groupHoldsCurrent || ticked;
    }

    closeGroup();

    if (! userSectionStarted)
    {
        menu.addSeparator();
        menu.addItem (-1, "No presets of your own yet: SAVE makes one", false, false);
    }

    return menu;
}

void PresetBar::showMenu()
{
    const auto list = entries();
    auto menu = buildMenu (list);
    menu.setLookAndFeel (&getLookAndFeel());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&nameButton),
                                    [safe = juce::Component::SafePointer<PresetBar> (this), list] (int chosen)
    {
        if (safe != nullptr && juce::isPositiveAndNotGreaterThan (chosen, (int) list.size()) && chosen > 0)
            safe->load (list[(size_t) chosen - 1]);
    });
}

juce::Result PresetBar::apply (const Entry& entry)
{
    if (entry.factoryIndex < 0)
        return session.loadPresetFile (entry.file);

    session.loadFactoryPreset (entry.factoryIndex);
    return juce::Result::ok();
}

void PresetBar::load (const Entry& entry)
{
    if (const auto loaded = apply (entry); loaded.failed())
    {
        showMessage ("Preset not loaded", loaded.getErrorMessage() + " Every setting stays as it was.");
        return;
    }

    refresh();
}

void PresetBar::step (int direction)
{
    const auto list = entries();

    if (list.empty())
        return;

    const auto size = (int) list.size();
    const auto current = currentEntry (list);
    auto next = current < 0 ? (direction > 0 ? 0 : size - 1) : (current + direction + size) % size;

    // A preset that cannot be loaded is passed over, so that one broken file
    // does not stop the way through the list; the first one passed says why.
    juce::String passedOver;

    for (int tried = 0; tried < size; ++tried, next = (next + direction + size) % size)
    {
        if (const auto loaded = apply (list[(size_t) next]); loaded.failed())
        {
            if (passedOver.isEmpty())
                passedOver = loaded.getErrorMessage();

            continue;
        }

        refresh();

        if (passedOver.isNotEmpty())
            showMessage ("Preset passed over", passedOver + " The next preset that loads is loaded.");

        return;
    }

    showMessage ("Preset not loaded", passedOver + " Every setting stays as it was.");
}

void PresetBar::saveAs (const juce::String& group, const juce::String& name)
{
    const auto values = capturePresetValues (processor.parameters);
    const auto file = userPresetFile (group, name);

    if (const auto saved = saveUserPreset (group, name, values); saved.failed())
    {
        showMessage ("Preset not saved", "Cannot save the preset: " + saved.getErrorMessage() + ".");
        return;
    }

    session.markSaved ({ safePresetName (name), file.getParentDirectory().getFileName(), values }, file);
    refresh();
}

void PresetBar::deleteCurrent()
{
    const auto file = session.getPresetFile();
    const auto deleted = deleteUserPreset ({ file.getParentDirectory().getFileName(), file.getFileNameWithoutExtension(), file });

    if (deleted.failed())
    {
        showMessage ("Preset not deleted", "Cannot delete the preset: " + deleted.getErrorMessage() + ".");
        return;
    }

    session.forgetPreset();
    refresh();
}

void PresetBar::openDialog (std::unique_ptr<juce::AlertWindow> newDialog, std::function<void (int, juce::AlertWindow&)> onResult)
{
    // Whatever had the keyboard before the first of a run of dialogs (SAVE's
    // can lead to the replace dialog) has it back once the last one closes:
    // a keyboard user is where they were, not at the start of the window.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (focused == nullptr || (dynamic_cast<juce::AlertWindow*> (focused) == nullptr
                               && focused->findParentComponentOfClass<juce::AlertWindow>() == nullptr))
        focusBeforeDialog = focused;

    dialog = std::move (newDialog);

    // In the window's look wherever it stands: in the standalone application
    // it stands on the application's window, which has JUCE's own.
    dialog->setLookAndFeel (&getLookAndFeel());

    // Inside the window, over its middle: a host's window never has a dialog
    // standing off its edge. Tab stays within it.
    if (auto* window = getTopLevelComponent(); window != nullptr && window != this)
    {
        // An alert window puts itself on the desktop as a window of its own.
        // It leaves it before anything shows it: shown there, even for a
        // moment, it would take the window system's keyboard focus, and a
        // window manager could hand that to another application when the
        // dialog's own window went.
        dialog->removeFromDesktop();
        window->addChildComponent (*dialog);

        // Above the controls the window brings forward when it lays itself out.
        dialog->setAlwaysOnTop (true);
        placeDialog();
        dialog->setVisible (true);
    }

    dialog->setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([safe = juce::Component::SafePointer<PresetBar> (this),
                                                                          onResult] (int result)
    {
        if (safe == nullptr || safe->dialog == nullptr)
            return;

        const auto closing = std::move (safe->dialog);

        if (onResult != nullptr)
            onResult (result, *closing);

        // A button the dialog's action greyed out (DELETE, its preset gone)
        // hands the keyboard on to the preset's name beside it.
        if (safe != nullptr && safe->dialog == nullptr)
            if (auto* before = safe->focusBeforeDialog.getComponent(); before != nullptr && before->isShowing())
                (before->isEnabled() ? before : &safe->nameButton)->grabKeyboardFocus();
    }), false);
}

void PresetBar::placeDialog()
{
    if (dialog == nullptr || dialog->getParentComponent() == nullptr)
        return;

    // Laid out as at 1600 x 760 and drawn at the window's scale, like every
    // other text of the window. The window may itself be drawn larger than
    // what the dialog stands on (a desktop scale the window applies itself),
    // so its size and middle are measured where the dialog stands.
    auto* parent = dialog->getParentComponent();
    const auto* window = findParentComponentOfClass<juce::AudioProcessorEditor>();
    const auto area = window != nullptr ? parent->getLocalArea (window, window->getLocalBounds().toFloat())
                                        : parent->getLocalBounds().toFloat();
    const auto* look = dynamic_cast<VelornLookAndFeel*> (&getLookAndFeel());
    const auto drawnLarger = window != nullptr && window->getWidth() > 0 ? area.getWidth() / (float) window->getWidth() : 1.0f;
    const auto scale = (look != nullptr ? look->getWindowScale() : 1.0f) * drawnLarger;
    const auto centre = area.getCentre().roundToInt();
    dialog->setTransform ({});
    dialog->setCentrePosition (centre);
    dialog->setTransform (juce::AffineTransform::scale (scale, scale, (float) centre.x, (float) centre.y));
}

void PresetBar::askToSave()
{
    const auto file = session.getPresetFile();
    const auto isUsers = file != juce::File() && file.isAChildOf (userPresetFolder());

    auto window = std::make_unique<juce::AlertWindow> ("Save preset", "Save the settings shown as a preset of your own.",
                                                       juce::MessageBoxIconType::NoIcon);
    window->addTextEditor ("name", isUsers ? session.getPresetName() : juce::String(), "Name:");
    window->addTextEditor ("group", isUsers ? file.getParentDirectory().getFileName() : juce::String ("User"), "Group:");
    window->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    auto* nameEditor = window->getTextEditor ("name");

    // A name can be only so long: the field stops there rather than the
    // saved name being cut short.
    for (const auto* field : { "name", "group" })
        if (auto* editor = window->getTextEditor (field))
            editor->setInputRestrictions (maximumPresetNameLength);

    openDialog (std::move (window), [this] (int result, juce::AlertWindow& closed)
    {
        const auto name = closed.getTextEditorContents ("name");

        if (result == 1)
            saveOrAskToReplace (closed.getTextEditorContents ("group"), name.trim().isEmpty() ? juce::String ("Untitled") : name);
    });

    // Typing goes to the name at once.
    if (nameEditor != nullptr)
        nameEditor->grabKeyboardFocus();
}

void PresetBar::saveOrAskToReplace (const juce::String& group, const juce::String& name)
{
    // Saving the current preset again updates it; any other preset of the
    // same group and name is the user's work and is replaced only when asked.
    const auto file = userPresetFile (group, name);

    if (! file.existsAsFile() || file == session.getPresetFile())
    {
        saveAs (group, name);
        return;
    }

    askToConfirm ("Replace preset",
                  "Your preset \"" + file.getFileNameWithoutExtension() + "\" in \"" + file.getParentDirectory().getFileName()
                      + "\" already exists. Replace it with the settings shown?",
                  "Replace", [this, group, name] { saveAs (group, name); });
}

void PresetBar::askToDelete()
{
    askToConfirm ("Delete preset", "Delete your preset \"" + session.getPresetName() + "\"? The settings shown stay as they are.",
                  "Delete", [this] { deleteCurrent(); });
}

void PresetBar::askToConfirm (const juce::String& title, const juce::String& question, const juce::String& action,
                              std::function<void()> onConfirmed)
{
    auto window = std::make_unique<juce::AlertWindow> (title, question, juce::MessageBoxIconType::NoIcon);
    window->addButton (action, 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    openDialog (std::move (window), [onConfirmed = std::move (onConfirmed)] (int result, juce::AlertWindow&)
    {
        if (result == 1)
            onConfirmed();
    });
}

void PresetBar::showMessage (const juce::String& title, const juce::String& text)
{
    lastMessage = text;

    if (! isShowing())
        return;

    auto window = std::make_unique<juce::AlertWindow> (title, text, juce::MessageBoxIconType::NoIcon);
    window->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    openDialog (std::move (window), nullptr);
}

} // namespace velorn
