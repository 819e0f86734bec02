// The window's texts at its smallest, design and largest sizes, in all seven
// views: each fits the box it is given, none overlaps another or a control
// or lies under the focus ring of a control beside it,
// and all scale with the window without dropping below a legible size.
// Checked on the layout's own text rectangles, as the window paints them.

#include "EditorFixture.h"
#include "editor/DesignSpace.h"
#include "editor/EditorFonts.h"

using namespace velorn;
using namespace velorn::test;

namespace
{
    struct WindowSize
    {
        int width, height;
    };

    constexpr std::array<WindowSize, 3> sizes { { { 1120, 532 }, { 1600, 760 }, { 3200, 1520 } } };

    juce::String where (const PlacedText& line, int view, const WindowSize& size)
    {
        return "\"" + line.text + "\" in view " + juce::String (view) + " at " + juce::String (size.width) + " x "
             + juce::String (size.height);
    }

    /** The lines a user sees: in a focus view the panel covers the main
        view's lines beneath it, and in the gate view the enlarged display
        covers the panel's own (it draws its header itself). */
    std::vector<PlacedText> visibleLines (const TextLog& log, FocusSection view)
    {
        std::vector<PlacedText> shown;

        for (const auto& line : log.lines)
        {
            const auto coveredByPanel = view != FocusSection::none && ! line.onFocusPanel
                                     && design::focusPanel.intersects (line.extent);
            const auto coveredByGateDisplay = view == FocusSection::gate && line.onFocusPanel;

            if (! coveredByPanel && ! coveredByGateDisplay)
                shown.push_back (line);
        }

        return shown;
    }
}

TEST (TextSizes, ScaleWithTheWindowButNeverBelowALegibleSize)
{
    struct Case { float atDesignSize, scale, onScreen; };
    const Case cases[] = {
        { 9.5f, 1.0f, 9.5f }, { 9.5f, 2.0f, 19.0f }, { 14.0f, 0.7f, 9.8f },   // plain scaling
        { 8.0f, 0.7f, 7.0f }, { 7.5f, 0.7f, 7.0f },                         // the legible minimum
        { 6.0f, 0.7f, 6.0f },                                               // never larger than at 1600 x 760
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (textPixels (c.atDesignSize, c.scale), c.onScreen) << c.atDesignSize << " at " << c.scale;

    // Under the design transform the same font is that many pixels on screen.
    EXPECT_FLOAT_EQ (designFont (8.0f, 0.7f, true).getHeight() * 0.7f, 7.0f);
    // A text too wide for its box is set smaller, never cut short.
    const auto font = editorFont (20.0f, true);
    const auto fitted = fittedFont (font, "AUTO GAIN", 30.0f);
    EXPECT_LE (fitted.getStringWidthFloat ("AUTO GAIN"), 30.5f);
    EXPECT_EQ (fittedFont (font, "IN", 500.0f).getHeight(), font.getHeight());
}

TEST_F (EditorTest, EveryPaintedTextFitsItsBoxAndOverlapsNoOtherTextOrControl)
{
    // With key settings active, so that the KEY lamps, the key rows and
    // "NO KEY SIGNAL" take their places too.
    setParameter (processor, "gateKeySource", 1.0f);
    setParameter (processor, "compKeyLowPass", 8000.0f);
    setParameter (processor, "keyListen", 2.0f);
    auto& editor = openEditor();
    std::map<juce::String, float> heightAtDesignSize;

    for (const auto& size : sizes)
    {
        editor.setSize (size.width, size.height);
        const auto sx = (float) size.width / 1600.0f;
        const auto sy = (float) size.height / 760.0f;

        for (int v = 0; v <= 6; ++v)
        {
            const auto view = (FocusSection) v;
            editor.setFocusSection (view);
            const auto lines = visibleLines (inspect().paintedTexts(), view);
            ASSERT_GT (lines.size(), 10u) << "view " << v;

            for (size_t i = 0; i < lines.size(); ++i)
            {
                const auto& line = lines[i];
                EXPECT_TRUE (line.box.expanded (0.5f).contains (line.extent)) << where (line, v, size) << " leaves its box";
                EXPECT_GE (line.extent.getHeight() * sy, minimumTextPixels - 0.01f) << where (line, v, size) << " is too small";

                for (size_t j = i + 1; j < lines.size(); ++j)
                    EXPECT_FALSE (line.extent.intersects (lines[j].extent))
                        << where (line, v, size) << " overlaps \"" << lines[j].text << "\"";

                for (auto* child : editor.getChildren())
                {
                    if (! child->isVisible() || dynamic_cast<juce::TooltipWindow*> (child) != nullptr
                        || child == &inspect().focusRing())
                        continue;

                    // A component's bounds are whole pixels: up to a pixel off its design rectangle.
                    const auto b = child->getBounds().toFloat();
                    const juce::Rectangle<float> inDesign (b.getX() / sx, b.getY() / sy, b.getWidth() / sx, b.getHeight() / sy);

                    // The view buttons and the screen reader's read-outs draw
                    // nothing: each lies over a section's title or the close box
                    // (for the focus ring to mark), or the figure it reads, whole.
                    if (dynamic_cast<ViewButton*> (child) != nullptr || dynamic_cast<AccessibleReadout*> (child) != nullptr)
                    {
                        if (line.extent.intersects (inDesign))
                        {
                            EXPECT_TRUE (inDesign.expanded (1.0f / sx, 1.0f / sy).contains (line.extent))
                                << where (line, v, size) << " sticks out of the view button or read-out over it " << inDesign.toString();
                        }

                        continue;
                    }

                    EXPECT_FALSE (line.extent.reduced (1.0f / sx, 1.0f / sy).intersects (inDesign))
                        << where (line, v, size) << " lies under " << child->getName() << " " << inDesign.toString();
                }

                // Above the legible minimum, a text keeps its design-size proportion.
                const auto place = line.text + " " + line.box.toString();

                if (size.width == 1600)
                {
                    heightAtDesignSize[place] = line.extent.getHeight();
                }
                else if (size.width == 3200 && heightAtDesignSize.count (place) > 0)
                {
                    EXPECT_NEAR (line.extent.getHeight(), heightAtDesignSize[place], 0.01f) << where (line, v, size);
                }
            }
        }

        editor.setFocusSection (FocusSection::none);
    }
}

TEST_F (EditorTest, NoFocusRingCrossesACaptionOrTitle)
{
    // The ring around the control with the keyboard never hides part of a
    // caption beside it: the gate's fields and knobs have theirs right below.
    auto& editor = openEditor();
    const auto in = inspect();

    for (const auto& size : sizes)
    {
        editor.setSize (size.width, size.height);
        const auto sx = (float) size.width / 1600.0f;
        const auto sy = (float) size.height / 760.0f;
        const auto toDesign = [&] (juce::Rectangle<int> r)
        {
            return juce::Rectangle<float> ((float) r.getX() / sx, (float) r.getY() / sy, (float) r.getWidth() / sx,
                                           (float) r.getHeight() / sy);
        };

        for (int v = 0; v <= 6; ++v)
        {
            const auto view = (FocusSection) v;
            editor.setFocusSection (view);
            const auto lines = visibleLines (in.paintedTexts(), view);

            for (auto* control : in.controlOrder())
            {
                if (! in.isShown (*control))
                    continue;

                const auto bounds = editor.getLocalArea (control, control->getLocalBounds());
                const auto ring = in.focusRing().boundsAround (*control);

                // The ring's stroke lies a pixel inside its bounds; a text the
                // control holds (a section's title in its view button) is inside it.
                const auto stroke = toDesign (ring.reduced (1));
                const auto inside = toDesign (bounds.expanded (1));

                for (const auto& line : lines)
                    if (stroke.intersects (line.extent) && ! inside.contains (line.extent))
                        ADD_FAILURE() << "the ring around " << control->getTitle() << " " << stroke.toString() << " crosses "
                                      << where (line, v, size) << " " << line.extent.toString();
            }
        }

        editor.setFocusSection (FocusSection::none);
    }
}
