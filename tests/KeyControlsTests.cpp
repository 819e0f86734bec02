// The key settings in the window: the rows of the gate and compressor focus
// views, the main view's KEY lamps, and "NO KEY SIGNAL".

#include "EditorFixture.h"
#include "GestureCounter.h"

using namespace velorn;
using namespace velorn::test;

namespace
{
    /** The main view's KEY lamps, gate and compressor, in design units. */
    const std::array<juce::Rectangle<int>, 2> lampAreas { { { 566, 422, 29, 17 }, { 1188, 135, 34, 10 } } };

    /** How many pixels of an area of a 1600 x 760 picture are near amber. */
    int amberPixels (const juce::Image& image, juce::Rectangle<int> area)
    {
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                count += std::abs (p.getRed() - palette::amber.getRed()) < 50 && std::abs (p.getGreen() - palette::amber.getGreen()) < 50
                              && std::abs (p.getBlue() - palette::amber.getBlue()) < 50 ? 1 : 0;
            }

        return count;
    }

    juce::ToggleButton& buttonOf (KeyControls& row, size_t index) { return dynamic_cast<juce::ToggleButton&> (*row.controls()[index]); }
    VelornParameterField& fieldOf (KeyControls& row, size_t index) { return dynamic_cast<VelornParameterField&> (*row.controls()[index]); }

    void click (juce::Button& button)
    {
        button.triggerClick();
        runMessageLoop();
    }

    /** Runs one block with the key bus connected or not. */
    void runBlock (VelornAudioProcessor& processor, bool keyConnected)
    {
        auto layout = processor.getBusesLayout();
        layout.inputBuses.getReference (1) = keyConnected ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled();
        ASSERT_TRUE (processor.setBusesLayout (layout));
        processor.prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> buffer (processor.getTotalNumInputChannels(), 256);
        buffer.clear();
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }
}

TEST_F (EditorTest, KeyRowsShowInTheirFocusViewsAndEditOnlyTheirModulesKey)
{
    auto& editor = openEditor();
    editor.setSize (1600, 760);
    auto in = inspect();
    auto& gateRow = in.gateKeyControls();
    auto& compRow = in.compKeyControls();

    const std::array<std::pair<FocusSection, std::pair<bool, bool>>, 4> visibility { {
        { FocusSection::none, { false, false } }, { FocusSection::gate, { true, false } },
        { FocusSection::dynamics, { false, true } }, { FocusSection::eq, { false, false } } } };

    for (const auto& [view, shown] : visibility)
    {
        editor.setFocusSection (view);
        EXPECT_EQ (gateRow.isVisible(), shown.first) << (int) view;
        EXPECT_EQ (compRow.isVisible(), shown.second) << (int) view;
    }

    // EXT KEY is the module's own key source, as one gesture.
    editor.setFocusSection (FocusSection::gate);
    {
        GestureCounter counter (processor);
        click (buttonOf (gateRow, 0));
        EXPECT_EQ (getParameter (processor, "gateKeySource"), 1.0f);
        EXPECT_EQ (getParameter (processor, "compKeySource"), 0.0f);
        EXPECT_EQ (counter.begins, (std::map<juce::String, int> { { "gateKeySource", 1 } }));
    }

    // One LISTEN at a time: the compressor's takes over from the gate's, and
    // the gate's goes dark at the next tick.
    click (buttonOf (gateRow, 3));
    EXPECT_EQ (getParameter (processor, "keyListen"), 1.0f);
    editor.setFocusSection (FocusSection::dynamics);
    click (buttonOf (compRow, 3));
    in.tick();
    EXPECT_EQ (getParameter (processor, "keyListen"), 2.0f);
    EXPECT_TRUE (buttonOf (compRow, 3).getToggleState());
    EXPECT_FALSE (buttonOf (gateRow, 3).getToggleState());
    EXPECT_TRUE (compRow.isListening());
    EXPECT_FALSE (gateRow.isListening());

    // A key filter typed into the row, then the compressor's RESET: its key
    // settings and its LISTEN go back to their defaults, the gate's stay.
    fieldOf (compRow, 1).setText ("200", juce::sendNotificationSync);
    EXPECT_EQ (getParameter (processor, "compKeyHighPass"), 200.0f);
    click (in.button ("compResetButton"));
    EXPECT_EQ (getParameter (processor, "compKeyHighPass"), 10.0f);
    EXPECT_EQ (getParameter (processor, "keyListen"), 0.0f);
    EXPECT_EQ (getParameter (processor, "gateKeySource"), 1.0f);

    // The gate's RESET stops only its own key being played.
    setParameter (processor, "keyListen", 2.0f);
    click (in.button ("gateResetButton"));
    EXPECT_EQ (getParameter (processor, "gateKeySource"), 0.0f);
    EXPECT_EQ (getParameter (processor, "keyListen"), 2.0f);
}

TEST_F (EditorTest, KeyLampsLightOnlyWhileAKeySettingIsActiveAndFillWhileItsKeyIsPlayed)
{
    auto& editor = openEditor();
    editor.setSize (1600, 760);
    const auto lamps = [&]
    {
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
        return std::pair (amberPixels (image, lampAreas[0]), amberPixels (image, lampAreas[1]));
    };

    const auto dark = lamps();
    EXPECT_EQ (dark, std::pair (0, 0));

    struct Step { const char* id; float value; bool gateLit, compLit; };
    const Step steps[] = {
        { "compKeyLowPass", 8000.0f, false, true },   // a filter alone is a key setting
        { "gateKeySource", 1.0f, true, true },
        { "compKeyLowPass", 21000.0f, true, false },
        { "gateKeySource", 0.0f, false, false },
        { "keyListen", 1.0f, true, false },           // listening lights the lamp too
    };

    for (const auto& step : steps)
    {
        setParameter (processor, step.id, step.value);
        const auto [gate, comp] = lamps();
        EXPECT_EQ (gate > 0, step.gateLit) << step.id << " " << step.value << ": " << gate;
        EXPECT_EQ (comp > 0, step.compLit) << step.id << " " << step.value << ": " << comp;
    }

    // While the gate's key plays, its lamp is filled, not just outlined.
    const auto listened = lamps().first;
    setParameter (processor, "keyListen", 0.0f);
    setParameter (processor, "gateKeyHighPass", 100.0f);
    const auto lit = lamps().first;
    EXPECT_GT (listened, 3 * lit) << listened << " against " << lit;
}

TEST_F (EditorTest, NoKeySignalShowsWhileAModuleListensToAKeyNoHostConnected)
{
    auto& editor = openEditor();
    editor.setSize (1600, 760);
    auto in = inspect();
    auto& gateRow = in.gateKeyControls();
    editor.setFocusSection (FocusSection::gate);
    const auto message = KeyControls::designBox.withTrimmedLeft (330.0f).toNearestInt();
    const auto messagePixels = [&]
    {
        in.tick();
        return amberPixels (editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f), message);
    };

    struct Case { float source; bool keyConnected; bool shown; };
    const Case cases[] = { { 0.0f, false, false }, { 1.0f, false, true }, { 1.0f, true, false }, { 0.0f, true, false } };

    for (const auto& c : cases)
    {
        setParameter (processor, "gateKeySource", c.source);
        runBlock (processor, c.keyConnected);
        EXPECT_EQ (messagePixels() > 10, c.shown) << c.source << " " << c.keyConnected;
        EXPECT_EQ (gateRow.showsNoKeySignal(), c.shown) << c.source << " " << c.keyConnected;
    }
}
