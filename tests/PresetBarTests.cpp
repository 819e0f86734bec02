// The preset bar in the window: what it shows, its menu, previous and next,
// saving and deleting the user's presets, refusing a broken one, and A | B.

#include "EditorFixture.h"
#include "presets/FactoryPresets.h"

using namespace velorn;
using namespace velorn::test;

namespace
{
    /** An editor at 1600 x 760, with a preset folder of the test's own. */
    class PresetBarTest : public EditorTest
    {
    protected:
        // GoogleTest builds this class anew for each test, so each one starts with its own open
        // editor. The dialog tests divide by 1600 to get their scale, so at this size the scale is
        // 1.
        PresetBarTest()
        {
            auto& editor = openEditor();
            editor.setSize (1600, 760);
        }

        PresetBar& bar() { return inspect().presetBar(); }

        // Ticks the editor by hand before reading, so a check can follow a change directly without
        // waiting for a timer.
        juce::String shown()
        {
            inspect().tick();
            return bar().getShownName();
        }

        // The index is the control's place in the bar's Tab order: 1 holds the preset's name, 3 is
        // SAVE, 4 DELETE, and 5 to 7 are A, B and COPY. Adding or moving a control shifts these
        // numbers. The cast is to a reference, so a control of another type throws instead of
        // giving a null pointer.
        juce::ToggleButton& barButton (size_t i) { return dynamic_cast<juce::ToggleButton&> (*bar().controls()[i]); }
    };

    /** The top level of a menu: each item's text, with "> " before a submenu's. */
    juce::StringArray topLevelOf (const juce::PopupMenu& menu)
    {
        juce::StringArray items;

        // The iterator does not go into submenus unless asked to, so a group shows up here as one
        // item, whatever it holds.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            // Separators are layout, not choices, so a test can list the expected items without
            // them. A heading such as YOUR PRESETS still counts as an item.
            if (! item.isSeparator)
                items.add ((item.subMenu != nullptr ? "> " : "") + item.text);
        }

        return items;
    }
}

TEST_F (PresetBarTest, ShowsThePresetAndMarksItOnceTheSettingsDiffer)
{
    // Taken before the first preset is applied, for the check of the window's size at the end.
    const auto size = openedEditor->getBounds();
    EXPECT_EQ (shown(), "NO PRESET");

    processor.setCurrentProgram (findFactoryPreset ("Kick"));   // as a host's program menu does
    EXPECT_EQ (shown(), "Kick");
    // Kick's own value is 30, so 45 is a difference and 30 is none. The mark has to come from
    // comparing values: a flag set at the first touch would still show it after the way back.
    setParameter (processor, "highPass", 45.0f);
    EXPECT_EQ (shown(), "Kick *");
    setParameter (processor, "highPass", 30.0f);
    EXPECT_EQ (shown(), "Kick") << "back to the preset's settings, no mark";

    bar().step (1);
    EXPECT_EQ (shown(), "Snare");
    // The first step back returns from Snare to Kick, the second reaches Default, the first entry
    // of the list.
    bar().step (-1);
    bar().step (-1);
    EXPECT_EQ (shown(), "Default");
    // The user has no presets here, so the entry before the first is the last factory preset. With
    // a user's preset in the folder the wrap would end on that instead.
    bar().step (-1);
    EXPECT_EQ (shown(), factoryPresets().back().name) << "wraps round";
    EXPECT_EQ (openedEditor->getBounds(), size) << "a preset never changes the window";

    // Tab reaches the bar's controls right after the flow strip's.
    const auto& order = inspect().controlOrder();
    const auto barControls = bar().controls();
    // The comparison below reads as many controls as the bar has, starting at the fourth, and does
    // not look for the end of the order itself. Too short an order has to stop the test here.
    ASSERT_GE (order.size(), 3 + barControls.size());
    EXPECT_TRUE (std::equal (barControls.begin(), barControls.end(), order.begin() + 3));
}

TEST_F (PresetBarTest, TheMenuListsTheFactoryByGroupAndTheUsersOwn)
{
    auto top = topLevelOf (bar().buildMenu (bar().entries()));
    // Default belongs to no group and stands alone at the top; the other factory presets lie in
    // submenus. Both menu checks below add their own ending to a copy of this list.
    const juce::StringArray factoryTop { "Default", "> Drums", "> Vocals", "> Bass", "> Guitars", "> Keys",
                                         "> Strings and brass", "> Buses and utility" };
    EXPECT_EQ (top, [&] { auto t = factoryTop; t.add ("No presets of your own yet: SAVE makes one"); return t; }());

    // SAVE keeps the settings as the user's own preset, which becomes the current one.
    processor.setCurrentProgram (findFactoryPreset ("Piano"));
    // This value is followed to the end of the test: it must come back when the saved preset is
    // stepped to again, and must outlast that preset's deletion.
    setParameter (processor, "compRatio", 3.0f);
    // A slash in a name would read as a folder in the path, so the preset is saved, and shown,
    // with a dash in its place.
    bar().saveAs ("Keys of mine", "Bright/Upright");
    EXPECT_EQ (shown(), "Bright-Upright");
    // Kept now because the check after the delete needs the path, and by then there is no current
    // preset to ask for it.
    const auto file = processor.presets.getPresetFile();
    EXPECT_TRUE (file.isAChildOf (dataHome.getChildFile ("Brenvask/Velorn/Presets"))) << file.getFullPathName();
    EXPECT_TRUE (barButton (4).isEnabled()) << "DELETE is for the user's own presets";

    top = topLevelOf (bar().buildMenu (bar().entries()));
    EXPECT_EQ (top, [&] { auto t = factoryTop; t.add ("YOUR PRESETS"); t.add ("> Keys of mine"); return t; }());

    // The user's presets follow the factory's in the list, so one step back from the only one of
    // them reaches the last factory preset, and one step on returns and applies the saved
    // settings.
    bar().step (-1);
    EXPECT_EQ (shown(), factoryPresets().back().name);
    bar().step (1);
    EXPECT_EQ (shown(), "Bright-Upright");
    EXPECT_EQ (getParameter (processor, "compRatio"), 3.0f);

    bar().deleteCurrent();
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (shown(), "NO PRESET");
    EXPECT_EQ (getParameter (processor, "compRatio"), 3.0f) << "deleting keeps the settings";
    EXPECT_FALSE (barButton (4).isEnabled());
}

TEST_F (PresetBarTest, SavingOverAnotherOfYourPresetsAsksFirst)
{
    // Looked up afresh at each use: pressing a button may close one dialog and open another, so a
    // pointer kept from before may no longer be good.
    const auto openDialog = [&] { return dialogOver (*openedEditor); };
    const auto press = [&] (const juce::String& text)
    {
        auto* dialog = openDialog();
        ASSERT_NE (dialog, nullptr) << "no dialog for " << text;

        // The dialog's buttons are found by their text among its direct children. A missing one is
        // reported with the dialog's name, which tells whether the wrong dialog is open.
        for (auto* child : dialog->getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            {
                // triggerClick only posts the click, so the message loop has to run for it to take
                // effect. That may delete the dialog whose children are being walked, which is why
                // the function returns right after it.
                button->triggerClick();
                runMessageLoop();
                return;
            }

        ADD_FAILURE() << "no button " << text << " in " << dialog->getName();
    };
    const auto saveThroughTheDialog = [&] (const char* group, const char* name)
    {
        barButton (3).triggerClick();
        runMessageLoop();
        auto* dialog = openDialog();
        ASSERT_NE (dialog, nullptr);
        dialog->getTextEditor ("group")->setText (group);
        dialog->getTextEditor ("name")->setText (name);
        press ("Save");
    };

    processor.setCurrentProgram (findFactoryPreset ("Piano"));
    bar().saveAs ("Vocals of mine", "Lead");
    const auto lead = processor.presets.getPresetFile();
    // The file's text with Piano's settings is the measure for the rest of the test: equal means
    // untouched, different means replaced.
    const auto piano = lead.loadFileAsString();
    ASSERT_TRUE (piano.isNotEmpty());

    // Another preset's settings under the same group and name: asked first,
    // and Cancel keeps the user's preset as it was.
    processor.setCurrentProgram (findFactoryPreset ("Kick"));
    saveThroughTheDialog ("Vocals of mine", "Lead");
    // Save has led to a second dialog, and until that is answered the file must still hold Piano's
    // text.
    ASSERT_NE (openDialog(), nullptr);
    EXPECT_EQ (openDialog()->getName(), "Replace preset");
    EXPECT_EQ (lead.loadFileAsString(), piano);
    press ("Cancel");
    EXPECT_EQ (openDialog(), nullptr);
    EXPECT_EQ (lead.loadFileAsString(), piano);
    EXPECT_EQ (shown(), "Kick");

    // Replace saves it, and it becomes the current preset.
    saveThroughTheDialog ("Vocals of mine", "Lead");
    press ("Replace");
    EXPECT_EQ (openDialog(), nullptr);
    EXPECT_NE (lead.loadFileAsString(), piano);
    EXPECT_EQ (shown(), "Lead");
    EXPECT_EQ (processor.presets.getPresetFile(), lead);

    // Saving the current preset again updates it without asking.
    setParameter (processor, "compRatio", 6.0f);
    EXPECT_EQ (shown(), "Lead *");
    // Nothing is typed this time. That the save still reaches the same file shows the dialog came
    // up filled with the current preset's group as well as its name.
    barButton (3).triggerClick();
    runMessageLoop();
    ASSERT_NE (openDialog(), nullptr);
    EXPECT_EQ (openDialog()->getTextEditorContents ("name"), "Lead");
    press ("Save");
    EXPECT_EQ (openDialog(), nullptr);
    EXPECT_EQ (shown(), "Lead");
    EXPECT_EQ (readPresetFile (lead, processor.parameters).preset->values.get ("compRatio"), 6.0f);

    // A name longer than its button can show is whole in the button's tooltip.
    const auto longName = juce::String::repeatedString ("Lead vocal, ", 4) + "close mic";
    // Four times 12 characters and 9 more make 57, which is within the limit on names, so nothing
    // is cut from what the bar reports.
    bar().saveAs ("Vocals of mine", longName);
    EXPECT_EQ (shown(), longName);
    EXPECT_TRUE (barButton (1).getTooltip().startsWith (longName + ". ")) << barButton (1).getTooltip();

    // A name typed longer than a preset's name can be stops at the limit.
    barButton (3).triggerClick();
    runMessageLoop();
    ASSERT_NE (openDialog(), nullptr);
    auto* nameField = openDialog()->getTextEditor ("name");
    // The field is emptied first so that the name already in it does not count. insertTextAtCaret
    // passes through the field's input filter as typing does, while setText goes round it, so only
    // the former can show the limit.
    nameField->setText ({});
    nameField->insertTextAtCaret (juce::String::repeatedString ("x", 80));
    EXPECT_EQ (nameField->getText().length(), maximumPresetNameLength);
    press ("Cancel");
}

TEST_F (PresetBarTest, ABrokenUserPresetSaysWhyAndChangesNothing)
{
    processor.setCurrentProgram (findFactoryPreset ("Brass"));
    const auto before = capturePresetValues (processor.parameters);
    // Written straight into the folder, since saving would not produce such a file. The number
    // itself is well formed; only its size is wrong.
    const auto broken = userPresetFolder().getChildFile ("User/Broken.xml");
    ASSERT_TRUE (broken.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (broken.replaceWithText ("<VelornPreset><PARAM id=\"lowPass\" value=\"1e9\"/></VelornPreset>"));

    // Listing does not judge the contents, so the broken preset still appears, last, as the user's
    // only one, under its file's name.
    const auto list = bar().entries();
    ASSERT_EQ (list.back().name, "Broken");
    bar().load (list.back());
    EXPECT_TRUE (bar().getLastMessage().startsWith ("Cannot load Broken.xml: the value of \"lowPass\" lies outside its range"))
        << bar().getLastMessage();
    EXPECT_TRUE (capturePresetValues (processor.parameters).sameSettingsAs (before, processor.parameters));
    EXPECT_EQ (shown(), "Brass");

    // Previous and next pass over it, both ways, and say why.
    ASSERT_TRUE (saveUserPreset ("User", "Good", before).wasOk());
    const auto lastFactory = juce::String (factoryPresets().back().name);
    // From the last factory preset the next entries are Broken and then Good. One step forward
    // must try the first, keep its message and land on the second; one step back from Good must
    // cross Broken again.
    processor.setCurrentProgram (numFactoryPresets - 1);
    bar().step (1);
    EXPECT_EQ (shown(), "Good");
    EXPECT_TRUE (bar().getLastMessage().startsWith ("Cannot load Broken.xml: ")) << bar().getLastMessage();
    bar().step (-1);
    EXPECT_EQ (shown(), lastFactory);
}

TEST_F (PresetBarTest, AAndBCompareAndCopy)
{
    auto& a = barButton (5);
    auto& b = barButton (6);
    auto& copy = barButton (7);
    // Checks that places 5, 6 and 7 hold the buttons the test takes them for before it presses any
    // of them.
    ASSERT_EQ (a.getButtonText() + b.getButtonText() + copy.getButtonText(), "ABCOPY");

    processor.setCurrentProgram (findFactoryPreset ("Toms"));
    inspect().tick();
    EXPECT_TRUE (a.getToggleState() && ! b.getToggleState());

    b.triggerClick();
    runMessageLoop();
    EXPECT_TRUE (b.getToggleState() && ! a.getToggleState());
    EXPECT_EQ (shown(), "Toms") << "B starts as a copy of A";
    // Changes B alone. Toms has -35 here, so going back to A must bring -35 and take the mark off
    // the name.
    setParameter (processor, "gateThreshold", -20.0f);
    EXPECT_EQ (shown(), "Toms *");

    a.triggerClick();
    runMessageLoop();
    EXPECT_EQ (getParameter (processor, "gateThreshold"), -35.0f);
    EXPECT_EQ (shown(), "Toms");

    // A is the active side, so this copies A over B, and the -20 set on B before is gone when B is
    // chosen again.
    copy.triggerClick();
    runMessageLoop();
    b.triggerClick();
    runMessageLoop();
    EXPECT_EQ (getParameter (processor, "gateThreshold"), -35.0f) << "COPY made B equal to A";
}

TEST_F (PresetBarTest, ItsDialogsScaleWithTheWindowAndStayOverItsMiddle)
{
    auto& editor = *openedEditor;
    // Shared by the two functions below: openSave sets it, and after close it must not be used
    // until openSave has set it again. For that reason close asks the editor whether a dialog is
    // left, not this pointer.
    juce::AlertWindow* dialog = nullptr;
    const auto openSave = [&]
    {
        barButton (3).triggerClick();
        runMessageLoop();
        dialog = dialogOver (editor);
        return dialog != nullptr;
    };
    const auto close = [&]
    {
        dialog->exitModalState (0);
        runMessageLoop();
        return dialogOver (editor) == nullptr;
    };

    ASSERT_TRUE (openSave());
    // A copy of the size at scale 1, which the later sizes are measured against.
    const auto atDesignSize = dialog->getBoundsInParent();
    ASSERT_TRUE (close());

    // In the main view and in two focus views; resized while the dialog is
    // open, and opened afresh at each size.
    for (const auto view : { FocusSection::none, FocusSection::eq, FocusSection::gate })
    {
        editor.setSize (1600, 760);
        editor.setFocusSection (view);
        ASSERT_TRUE (openSave());

        // The first round keeps one dialog open through all three widths; the second closes and
        // reopens it at each. This tells a dialog that fails to follow a resize from one that
        // opens at the wrong size.
        for (const auto reopen : { false, true })
            for (const auto width : { 1120, 3200, 1600 })
            {
                // Multiplied before it is divided, as 760 / 1600 is 0 in whole numbers. 1120 gives
                // 532.
                editor.setSize (width, width * 760 / 1600);
                runMessageLoop();

                if (reopen)
                {
                    ASSERT_TRUE (close());
                    ASSERT_TRUE (openSave());
                }

                // 1120 gives 0.7 and 3200 gives 2. The two pixels allowed below leave room for
                // rounding to whole pixels.
                const auto scale = (float) width / 1600.0f;
                const auto shown = dialog->getBoundsInParent();
                const auto where = juce::String (width) + (reopen ? " reopened" : " resized") + " in view " + juce::String ((int) view);
                EXPECT_NEAR ((float) shown.getWidth(), (float) atDesignSize.getWidth() * scale, 2.0f) << where;
                EXPECT_NEAR ((float) shown.getHeight(), (float) atDesignSize.getHeight() * scale, 2.0f) << where;
                EXPECT_LE ((shown.getCentre() - editor.getLocalBounds().getCentre()).getDistanceFromOrigin(), 2) << where;

                // Nothing the window brings forward when it lays itself out
                // covers the dialog.
                for (auto i = editor.getIndexOfChildComponent (dialog) + 1; i < editor.getNumChildComponents(); ++i)
                {
                    // Children with a higher index are painted later, so they lie over the dialog.
                    // They may do so only while hidden or clear of its bounds.
                    const auto* above = editor.getChildComponent (i);
                    EXPECT_FALSE (above->isVisible() && above->getBoundsInParent().intersects (shown))
                        << above->getName() << " over the dialog, " << where;
                }
            }

        ASSERT_TRUE (close());
    }
}

TEST_F (PresetBarTest, OnADesktopScaledByTheWindowItsDialogsAreAsLargeAsItsText)
{
    auto& editor = *openedEditor;
    barButton (3).triggerClick();
    runMessageLoop();
    auto* dialog = dialogOver (editor);
    ASSERT_NE (dialog, nullptr);
    const auto atDesignSize = dialog->getBoundsInParent();
    dialog->exitModalState (0);
    runMessageLoop();

    // As in the standalone application on a desktop scaled by Xft.dpi: the
    // window draws itself at twice its size inside the application's window,
    // below its title and its notice.
    juce::Component application;
    // At its largest the editor takes 3200 x 1520 here, twice 1600 x 760, so it fits inside.
    application.setSize (3300, 1700);
    application.addAndMakeVisible (editor);
    editor.setTopLeftPosition (10, 60);
    editor.setScaleFactor (2.0f);

    for (const auto width : { 1120, 1600 })
    {
        editor.setSize (width, width * 760 / 1600);
        barButton (3).triggerClick();
        runMessageLoop();
        // Searched for in the application, not the editor: the dialog now stands on the outer
        // window and its bounds are in that window's coordinates.
        dialog = dialogOver (application);
        ASSERT_NE (dialog, nullptr) << width;

        // Checked first at the width it was opened at, then at 1400 while still open, where the
        // scale is 2 x 1400 / 1600 = 1.75.
        for (const auto resizedTo : { width, 1400 })
        {
            editor.setSize (resizedTo, resizedTo * 760 / 1600);
            runMessageLoop();

            const auto scale = 2.0f * (float) resizedTo / 1600.0f;
            const auto shown = dialog->getBoundsInParent();
            // Converts the editor's area through its position and its doubling, so that its middle
            // can be compared with the dialog's in the same coordinates.
            const auto windowArea = application.getLocalArea (&editor, editor.getLocalBounds());
            const auto where = juce::String (width) + " then " + juce::String (resizedTo);
            EXPECT_NEAR ((float) shown.getWidth(), (float) atDesignSize.getWidth() * scale, 2.0f) << where;
            EXPECT_NEAR ((float) shown.getHeight(), (float) atDesignSize.getHeight() * scale, 2.0f) << where;
            EXPECT_LE ((shown.getCentre() - windowArea.getCentre()).getDistanceFromOrigin(), 2) << where;
        }

        dialog->exitModalState (0);
        runMessageLoop();
    }

    // The editor belongs to the test class and outlives this local component, so it is taken out
    // before the component goes.
    application.removeChildComponent (&editor);
}

TEST_F (PresetBarTest, ItsDialogsLookAsTheWindowDoesOnAnApplicationsWindow)
{
    // As in the standalone application: the window inside another, with
    // JUCE's own look, that the dialog stands on.
    juce::Component application;
    application.setSize (1600, 800);
    application.addAndMakeVisible (*openedEditor);
    barButton (3).triggerClick();
    runMessageLoop();
    auto* dialog = dialogOver (application);
    ASSERT_NE (dialog, nullptr);

    // Drawn at scale 1, so a point in the application's coordinates is the same pixel in the
    // picture.
    const auto picture = application.createComponentSnapshot (application.getLocalBounds(), true, 1.0f);
    const auto bounds = dialog->getBoundsInParent();
    // Six pixels in from the left and bottom edges, to miss the border and meet plain background.
    const auto background = picture.getPixelAt (bounds.getX() + 6, bounds.getBottom() - 6);
    // The three channels' differences are added up, so 3 in each, 9 in all, still passes and 4 in
    // each does not.
    EXPECT_LT (std::abs (background.getRed() - palette::panel.getRed()) + std::abs (background.getGreen() - palette::panel.getGreen())
                   + std::abs (background.getBlue() - palette::panel.getBlue()), 12)
        << background.toDisplayString (false) << " against " << palette::panel.toDisplayString (false);

    dialog->exitModalState (0);
    runMessageLoop();
    application.removeChildComponent (openedEditor.get());
}
