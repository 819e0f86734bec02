// Where the window puts every child, in the main view and the six focus
// views, and how the design scales with the window.

#include "EditorFixture.h"

using namespace velorn::test;

namespace
{
    // Checks the editor's layout against tables of rectangles written in design coordinates, a
    // window of 1600 by 760. Each table row pairs a component's name with its rectangle; the name
    // is looked up through EditorInternals, and the component's bounds are compared with the
    // rectangle times the window's scale. The first test walks these tables through the main view
    // and the focus views at two sizes, and the second pins the rounding at fractional scales. The
    // other two switch views on one open editor to check which components are visible and that
    // focus rings keep clear of neighbouring controls. Each test has to open the editor before it
    // calls inspect(), which dereferences the fixture's editor pointer.
    struct Placement
    {
        // Must match a key built in EditorInternals::components(), index included for array
        // members; an unknown name makes the lookup throw std::invalid_argument, which ends the
        // test instead of failing one row.
        const char* component;
        // Position and size in pixels of the 1600 by 760 window, relative to the component's
        // parent, since it is compared with getBounds().
        juce::Rectangle<int> design;
    };

    // Some rows stand for a whole series. The EQ columns are 81 apart, so eqGainFields[5] lies at
    // 672 + 5 * 81 = 1077 and eqFreqFields[3] at 672 + 3 * 81 = 915. The Q fields start one column
    // further right, at 753, which puts eqQFields[3] at 996. The gate and compressor fields cover
    // the bottom 20 pixels of their knobs: a gate knob ends at 590 + 108 = 698, as does its field
    // at 678 + 20. Moving a knob therefore means moving its field too.
    const std::vector<Placement> mainView {
        { "flowButtons[0]", { 698, 18, 90, 31 } }, { "flowButtons[1]", { 810, 18, 90, 31 } },
        { "flowButtons[2]", { 922, 18, 90, 31 } },
        { "inputGainKnob", { 38, 162, 104, 112 } }, { "phaseSwitch", { 38, 306, 104, 34 } },
        { "inputResetButton", { 38, 355, 104, 23 } },
        { "filterResetButton", { 182, 420, 58, 21 } }, { "filtersOnSwitch", { 370, 420, 36, 21 } },
        { "highPassKnob", { 241, 468, 108, 104 } }, { "highPassOnSwitch", { 378, 520, 30, 19 } },
        { "lowPassKnob", { 241, 592, 108, 104 } }, { "lowPassOnSwitch", { 378, 644, 30, 19 } },
        { "gateResetButton", { 442, 420, 58, 21 } }, { "gateOnSwitch", { 599, 420, 36, 21 } },
        { "gateDisplay", { 445, 452, 190, 122 } },
        { "gateThresholdKnob", { 434, 590, 52, 108 } }, { "gateRangeKnob", { 486, 590, 52, 108 } },
        { "gateAttackKnob", { 538, 590, 52, 108 } }, { "gateReleaseKnob", { 590, 590, 52, 108 } },
        { "gateFields[0]", { 434, 678, 52, 20 } }, { "gateFields[1]", { 486, 678, 52, 20 } },
        { "gateFields[2]", { 538, 678, 52, 20 } }, { "gateFields[3]", { 590, 678, 52, 20 } },
        { "eqDisplay", { 188, 140, 954, 242 } }, { "eqResetButton", { 1032, 105, 66, 21 } },
        { "eqOnSwitch", { 1106, 105, 36, 21 } },
        { "lowOnSwitch", { 690, 482, 32, 19 } }, { "lowMidOnSwitch", { 771, 482, 32, 19 } },
        { "mid1OnSwitch", { 852, 482, 32, 19 } }, { "mid2OnSwitch", { 933, 482, 32, 19 } },
        { "highMidOnSwitch", { 1014, 482, 32, 19 } }, { "highOnSwitch", { 1095, 482, 32, 19 } },
        { "eqGainFields[0]", { 672, 538, 68, 24 } }, { "eqGainFields[5]", { 1077, 538, 68, 24 } },
        { "eqFreqFields[0]", { 672, 574, 68, 20 } }, { "eqFreqFields[3]", { 915, 574, 68, 20 } },
        { "eqQFields[0]", { 753, 603, 68, 20 } }, { "eqQFields[3]", { 996, 603, 68, 20 } },
        { "compResetButton", { 1183, 105, 58, 21 } }, { "compressorOnSwitch", { 1379, 105, 36, 21 } },
        { "compThresholdKnob", { 1183, 344, 70, 116 } }, { "compRatioKnob", { 1258, 344, 70, 116 } },
        { "compMakeupKnob", { 1333, 344, 70, 116 } },
        { "compFields[0]", { 1181, 440, 74, 20 } }, { "compFields[1]", { 1256, 440, 74, 20 } },
        { "compFields[2]", { 1331, 440, 74, 20 } },
        { "compAttackKnob", { 1188, 515, 74, 116 } }, { "compReleaseKnob", { 1272, 515, 74, 116 } },
        { "compFields[3]", { 1188, 611, 74, 20 } }, { "compFields[4]", { 1272, 611, 74, 20 } },
        { "compAutoGainSwitch", { 1360, 574, 58, 24 } },
        { "outputGainKnob", { 1458, 162, 104, 112 } }, { "outputResetButton", { 1456, 320, 108, 23 } },
        { "bypassSwitch", { 1456, 675, 108, 38 } },
    };

    // One focus view and the places its components take while it is open; the same component may
    // have another rectangle in mainView.
    struct FocusView
    {
        FocusSection section;
        std::vector<Placement> placements;
    };

    // Here the value fields sit below their knobs, centred on them, not over them as in the main
    // view. The gate threshold knob has its centre at 330 + 160 / 2 = 410, and so does its field
    // at 373 + 74 / 2; the knob ends at 595 and the field starts at 600.
    const std::vector<FocusView> focusViews {
        { FocusSection::input, { { "inputResetButton", { 1285, 110, 58, 21 } }, { "inputGainKnob", { 620, 205, 360, 300 } },
                                 { "phaseSwitch", { 675, 535, 250, 46 } } } },
        { FocusSection::filters, { { "filterResetButton", { 1188, 110, 72, 21 } }, { "filtersOnSwitch", { 1285, 110, 36, 21 } },
                                   { "highPassKnob", { 405, 220, 300, 300 } }, { "lowPassKnob", { 895, 220, 300, 300 } },
                                   { "highPassOnSwitch", { 535, 530, 32, 19 } }, { "lowPassOnSwitch", { 1025, 530, 32, 19 } } } },
        { FocusSection::gate, { { "gateResetButton", { 1188, 110, 72, 21 } }, { "gateOnSwitch", { 1285, 110, 36, 21 } },
                                { "gateDisplay", { 170, 88, 1260, 584 } },
                                { "gateThresholdKnob", { 330, 445, 160, 150 } }, { "gateRangeKnob", { 590, 445, 160, 150 } },
                                { "gateAttackKnob", { 850, 445, 160, 150 } }, { "gateReleaseKnob", { 1110, 445, 160, 150 } },
                                { "gateFields[0]", { 373, 600, 74, 22 } }, { "gateFields[1]", { 633, 600, 74, 22 } },
                                { "gateFields[2]", { 893, 600, 74, 22 } }, { "gateFields[3]", { 1153, 600, 74, 22 } } } },
        { FocusSection::eq, { { "eqResetButton", { 1188, 110, 72, 21 } }, { "eqOnSwitch", { 1285, 110, 36, 21 } },
                              { "eqDisplay", { 190, 150, 1220, 285 } },
                              { "lowGainKnob", { 180, 455, 150, 135 } }, { "lowOnSwitch", { 335, 545, 32, 19 } },
                              { "lowMidFreqKnob", { 390, 445, 150, 72 } }, { "lowMidGainKnob", { 390, 540, 150, 72 } },
                              { "lowMidOnSwitch", { 545, 480, 32, 19 } },
                              { "mid1FreqKnob", { 600, 445, 150, 72 } }, { "mid1GainKnob", { 600, 540, 150, 72 } },
                              { "mid1OnSwitch", { 755, 480, 32, 19 } },
                              { "mid2FreqKnob", { 810, 445, 150, 72 } }, { "mid2GainKnob", { 810, 540, 150, 72 } },
                              { "mid2OnSwitch", { 965, 480, 32, 19 } },
                              { "highMidFreqKnob", { 1020, 445, 150, 72 } }, { "highMidGainKnob", { 1020, 540, 150, 72 } },
                              { "highMidOnSwitch", { 1175, 480, 32, 19 } },
                              { "highGainKnob", { 1230, 455, 150, 135 } }, { "highOnSwitch", { 1385, 545, 32, 19 } } } },
        { FocusSection::dynamics, { { "compResetButton", { 1188, 110, 72, 21 } }, { "compressorOnSwitch", { 1285, 110, 36, 21 } },
                                    { "compThresholdKnob", { 230, 390, 160, 155 } }, { "compRatioKnob", { 480, 390, 160, 155 } },
                                    { "compMakeupKnob", { 730, 390, 160, 155 } }, { "compAttackKnob", { 980, 390, 160, 155 } },
                                    { "compReleaseKnob", { 1230, 390, 160, 155 } },
                                    { "compFields[0]", { 273, 552, 74, 22 } }, { "compFields[1]", { 523, 552, 74, 22 } },
                                    { "compFields[2]", { 773, 552, 74, 22 } }, { "compFields[3]", { 1023, 552, 74, 22 } },
                                    { "compFields[4]", { 1273, 552, 74, 22 } },
                                    { "compAutoGainSwitch", { 760, 590, 100, 24 } } } },
        { FocusSection::output, { { "outputResetButton", { 1285, 110, 58, 21 } }, { "outputGainKnob", { 620, 205, 360, 300 } },
                                  { "bypassSwitch", { 675, 535, 250, 46 } } } },
    };

    // Takes a whole-number scale, so the expected rectangle is exact and no rounding rule enters:
    // { 38, 162, 104, 112 } at scale 2 becomes { 76, 324, 208, 224 }.
    void expectPlacedAt (const EditorInternals& in, const std::vector<Placement>& placements, int scale)
    {
        // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every misplaced row;
        // the name and scale in the message tell the rows apart, as they all fail on the same
        // line.
        for (const auto& [name, design] : placements)
            EXPECT_EQ (in[name].getBounds(), design * scale) << name << " at scale " << scale;
    }
}

// Both scales run on the same editor, so the second pass also shows that a resize lays out afresh
// a window that has already been through every focus view.
TEST_F (EditorTest, MainViewAndFocusViewsAtDesignAndDoubleSize)
{
    auto& editor = openEditor();

    for (const auto scale : { 1, 2 })
    {
        editor.setSize (1600 * scale, 760 * scale);
        expectPlacedAt (inspect(), mainView, scale);

        // Each view is entered from the main view and left again before the next, so a failure
        // belongs to that one view and not to a switch between two focus views.
        for (const auto& view : focusViews)
        {
            editor.setFocusSection (view.section);
            expectPlacedAt (inspect(), view.placements, scale);
            editor.setFocusSection (FocusSection::none);
        }

        // Leaving a focus view returns every component to its main-view place.
        expectPlacedAt (inspect(), mainView, scale);
    }
}

// Position and size are each scaled and rounded on their own; the right and bottom edges are not
// rounded separately. The expected numbers depend on this.
TEST_F (EditorTest, ScalesToTheWindowXAndYApart)
{
    auto& editor = openEditor();

    // A scale of 0.7 both ways: 1120 / 1600 and 532 / 760.
    editor.setSize (1120, 532);
    // From { 38, 162, 104, 112 }: 26.6 gives 27, 113.4 gives 113, 72.8 gives 73 and 78.4 gives 78.
    // Rounding the edges instead would give a width of 99 - 27 = 72.
    EXPECT_EQ (inspect()["inputGainKnob"].getBounds(), juce::Rectangle<int> (27, 113, 73, 78));

    // Out of proportion: x scales by 1.25, y by 1.
    editor.setSize (2000, 760);
    // x is 1183 * 1.25 = 1478.75, so 1479; the width is 70 * 1.25 = 87.5, a tie that goes to the
    // even 88.
    EXPECT_EQ (inspect()["compThresholdKnob"].getBounds(), juce::Rectangle<int> (1479, 344, 88, 116));
    // The width is 954 * 1.25 = 1192.5, and this tie goes down to the even 1192. With the 88
    // above, it pins ties to the even number; rounding halves up would give 1193.
    EXPECT_EQ (inspect()["eqDisplay"].getBounds(), juce::Rectangle<int> (235, 140, 1192, 242));
}

TEST_F (EditorTest, EachViewShowsItsOwnComponents)
{
    auto& editor = openEditor();
    // Holds a reference to the editor and looks components up on each use, so it stays valid
    // across view changes as long as the editor is not reopened.
    const auto in = inspect();

    // name: visible in the main view, and in which focus view.
    const std::vector<std::tuple<const char*, bool, FocusSection>> rows {
        { "inputGainKnob", true, FocusSection::input },    { "highPassKnob", true, FocusSection::filters },
        { "gateDisplay", true, FocusSection::gate },       { "gateFields[2]", true, FocusSection::gate },
        { "eqDisplay", true, FocusSection::eq },           { "mid2OnSwitch", true, FocusSection::eq },
        { "mid2GainKnob", false, FocusSection::eq },       { "eqGainFields[1]", true, FocusSection::none },
        { "eqQFields[3]", true, FocusSection::none },      { "compAutoGainSwitch", true, FocusSection::dynamics },
        { "compFields[4]", true, FocusSection::dynamics }, { "bypassSwitch", true, FocusSection::output },
        { "eqPostSwitch", false, FocusSection::none },
    };

    // The cast relies on the numbering of FocusSection: a section with a value above 6 would not
    // be visited here.
    for (int s = 0; s <= 6; ++s)
    {
        const auto section = (FocusSection) s;
        editor.setFocusSection (section);

        // The main view is decided by the row's flag, any other by comparing sections, so
        // FocusSection::none in a row means hidden in every focus view. mid2GainKnob is expected
        // hidden in the main view, visible in the EQ view and hidden in the rest; eqPostSwitch is
        // expected hidden throughout.
        for (const auto& [name, inMain, view] : rows)
            EXPECT_EQ (in[name].isVisible(), section == FocusSection::none ? inMain : section == view)
                << name << " in view " << s;

        // The flow strip shows the order in every view: no gaps between its arrows.
        for (const auto* name : { "flowButtons[0]", "flowButtons[1]", "flowButtons[2]" })
            EXPECT_TRUE (in[name].isVisible()) << name << " in view " << s;
    }
}

TEST_F (EditorTest, AViewButtonsFocusRingStaysClearOfTheControlsBesideIt)
{
    // VCA DYNAMICS stands between its section's RESET and IN, with little
    // room to spare: the ring around its view button must not touch them,
    // nor any control of the preset bar or a key row.
    auto& editor = openEditor();
    // Its controlOrder() lists controls whether shown or not, so both loops below have to filter
    // by isShown().
    const auto in = inspect();

    // Scales of 0.7, 1 and 2, since a gap that is wide enough at one size may close when positions
    // and sizes are rounded at another.
    for (const auto& size : { juce::Point<int> (1120, 532), juce::Point<int> (1600, 760), juce::Point<int> (3200, 1520) })
    {
        editor.setSize (size.x, size.y);

        for (int v = 0; v <= 6; ++v)
        {
            editor.setFocusSection ((FocusSection) v);

            for (auto* button : in.controlOrder())
            {
                // isShown() checks the parents as well, so a button that is itself visible inside
                // a hidden parent is skipped.
                if (dynamic_cast<ViewButton*> (button) == nullptr || ! in.isShown (*button))
                    continue;

                // The ring's outer edge, as it draws itself: its stroke lies a
                // pixel inside its bounds.
                const auto ring = in.focusRing().boundsAround (*button).reduced (1);

                for (auto* other : in.controlOrder())
                {
                    // The button itself is left out because its own ring surrounds it.
                    if (other == button || ! in.isShown (*other))
                        continue;

                    // A control may be nested in another component, where its bounds are relative
                    // to that parent; converting them to the editor's coordinates makes them
                    // comparable with the ring. Rectangles that merely share an edge do not
                    // intersect, so a ring ending at x = 100 passes beside a control starting at
                    // 100.
                    const auto bounds = editor.getLocalArea (other, other->getLocalBounds());
                    EXPECT_FALSE (ring.intersects (bounds))
                        << button->getTitle() << "'s ring " << ring.toString() << " touches " << other->getTitle() << " "
                        << bounds.toString() << " at " << size.x << " in view " << v;
                }
            }
        }

        // Puts the window back in the main view before the next size is set, so every resize
        // starts from the same view.
        editor.setFocusSection (FocusSection::none);
    }
}
