// What the window paints itself: meters, the compressor's transfer curve and
// reduction read-outs, and the cached surfaces following the settings.
// Pixels are sampled at design points of a 1600 x 760 window.

#include "EditorFixture.h"
#include "editor/EditorFonts.h"
#include "editor/Layers.h"
#include "editor/MeterScale.h"
#include "editor/SectionFill.h"
#include "editor/TransferCurvePath.h"

#include <functional>

using namespace velorn;
using namespace velorn::test;

namespace
{
    juce::Image snapshotOf (VelornAudioProcessorEditor& editor)
    {
        return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    }

    /** Whether a pixel is close to a colour (each channel within tolerance). */
    bool isNear (juce::Colour pixel, juce::Colour expected, int tolerance = 40)
    {
        return std::abs (pixel.getRed() - expected.getRed()) <= tolerance
            && std::abs (pixel.getGreen() - expected.getGreen()) <= tolerance
            && std::abs (pixel.getBlue() - expected.getBlue()) <= tolerance;
    }

    /** The centre of meter segment i (0 at the top) of a meter area. */
    juce::Point<int> segmentCentre (juce::Rectangle<float> meter, int i)
    {
        const auto s = meter.getHeight() / 24.0f;
        return juce::Point<float> (meter.getCentreX(), meter.getY() + (float) i * s + s / 2.0f).toInt();
    }

    /** Counts one more block published, as the processor does after each:
        the window shows published values only while blocks arrive. */
    void countBlock (VelornAudioProcessor& p)
    {
        p.blocksPublished.store (p.blocksPublished.load() + 1);
    }

    void publishInput (VelornAudioProcessor& p, float levelDb)
    {
        p.inputLevelDb[0].store (levelDb);
        p.inputLevelDb[1].store (levelDb);
        countBlock (p);
    }

    void publishReduction (VelornAudioProcessor& p, float reductionDb)
    {
        p.compReductionDb.store (reductionDb);
        countBlock (p);
    }
}

TEST (MeterScale, SegmentsAndReductionFigures)
{
    struct Case { float levelDb; int lit; };

    for (const auto& c : { Case { -100.0f, 0 }, Case { -60.0f, 0 }, Case { -57.5f, 1 }, Case { -30.0f, 12 },
                           Case { 0.0f, 24 }, Case { 6.0f, 24 } })
        EXPECT_EQ (meterScale::litLevelSegments (c.levelDb), c.lit) << c.levelDb;

    EXPECT_EQ (meterScale::reductionFigureDb (-0.04f), 0.0f);
    EXPECT_EQ (meterScale::litReductionSegments (meterScale::reductionFigureDb (-0.04f)), 0);
    EXPECT_EQ (meterScale::reductionFigureDb (-30.0f), 30.0f);
    EXPECT_EQ (meterScale::litReductionSegments (30.0f), 16);
    EXPECT_EQ (meterScale::litReductionSegments (12.0f), 8);
}

TEST (TransferCurve, MakeUpAndShape)
{
    using transferCurve::Settings;

    // Ratio 1 is the unity line lifted by the make-up.
    const Settings unity { -20.0f, 1.0f, 5.0f, true };

    for (const auto x : { -60.0f, -20.0f, 0.0f })
        EXPECT_FLOAT_EQ (transferCurve::outputDb (unity, x), x + 5.0f);

    EXPECT_FLOAT_EQ (transferCurve::totalMakeupDb ({ -20.0f, 4.0f, 0.0f, true }), 7.5f);
    EXPECT_FLOAT_EQ (transferCurve::totalMakeupDb ({ -40.0f, 10.0f, 0.0f, true }), 9.0f);   // the automatic part stops at 9
    EXPECT_FLOAT_EQ (transferCurve::totalMakeupDb ({ -40.0f, 10.0f, 0.0f, false }), 0.0f);
    EXPECT_FLOAT_EQ (transferCurve::totalMakeupDb ({ -40.0f, 10.0f, 20.0f, true }), 24.0f);  // the total stops at 24

    // Above the threshold the ratio divides the overshoot.
    EXPECT_FLOAT_EQ (transferCurve::outputDb ({ -20.0f, 4.0f, 0.0f, false }, 0.0f), -15.0f);

    // The drawn curve never leaves the plot through its top edge.
    const juce::Rectangle<float> plot (1203, 164, 194, 146);
    const auto path = transferCurve::pathOver ({ -10.0f, 1.0f, 24.0f, true }, plot, 80);
    EXPECT_GE (path.getBounds().getY(), plot.getY());
    EXPECT_FLOAT_EQ (path.getBounds().getX(), plot.getX());
    EXPECT_FLOAT_EQ (path.getBounds().getRight(), plot.getRight());
}

TEST_F (EditorTest, MetersShowAPeakAtOnceAndFallBackToTheFloorIn50Ticks)
{
    auto& editor = openEditor();
    editor.setSize (1600, 760);
    const juce::Rectangle<float> inputLeft (47, 402, 18, 245);

    publishInput (processor, 0.0f);
    inspect().tick();
    auto image = snapshotOf (editor);
    EXPECT_TRUE (isNear (image.getPixelAt (segmentCentre (inputLeft, 0).x, segmentCentre (inputLeft, 0).y), palette::red));
    EXPECT_TRUE (isNear (image.getPixelAt (segmentCentre (inputLeft, 23).x, segmentCentre (inputLeft, 23).y), palette::blue));

    publishInput (processor, -100.0f);

    for (int tick = 0; tick < 49; ++tick)
        inspect().tick();

    EXPECT_GT (inspect().shownInputDb (0), -60.0f);
    inspect().tick();
    EXPECT_NEAR (inspect().shownInputDb (0), -60.0f, 1.0e-3f);

    image = snapshotOf (editor);
    const auto bottom = image.getPixelAt (segmentCentre (inputLeft, 23).x, segmentCentre (inputLeft, 23).y);
    EXPECT_LT (bottom.getBrightness(), 0.3f) << bottom.toDisplayString (true);
}

TEST (ProcessingWatch, AHostHasStoppedOnceNoBlockCameForLongerThanItsSlowestBlockCouldTake)
{
    struct Case { const char* what; double lastBlockSeconds, secondsSinceBlock; bool processing; };
    const Case cases[] = {
        { "a block of 10 ms just came", 0.01, 0.0, true },
        { "no block for half a second", 0.01, 0.5, true },
        { "no block for longer", 0.01, 0.51, false },
        { "blocks of 0.2 s, the last 0.6 s ago", 0.2, 0.6, true },
        { "blocks of 0.2 s, none for 0.61 s", 0.2, 0.61, false },
    };

    for (const auto& c : cases)
    {
        ProcessingWatch watch (100.0);
        EXPECT_TRUE (watch.isProcessing (7, c.lastBlockSeconds, 100.0)) << c.what;
        EXPECT_EQ (watch.isProcessing (7, c.lastBlockSeconds, 100.0 + c.secondsSinceBlock), c.processing) << c.what;
        // The next block shows the host processing again.
        EXPECT_TRUE (watch.isProcessing (8, c.lastBlockSeconds, 100.0 + c.secondsSinceBlock)) << c.what;
    }

    // A window opened while the host sends nothing sees it stopped once the time has passed.
    ProcessingWatch opened (5.0);
    EXPECT_TRUE (opened.isProcessing (0, 0.0, 5.4));
    EXPECT_FALSE (opened.isProcessing (0, 0.0, 5.6));
}

TEST_F (EditorTest, MetersAndTheAnalyserFallToSilenceWhenTheHostStopsSendingAudio)
{
    // Some hosts stop calling the plug-in when their transport stops or a
    // track is suspended; the last block's levels stay published.
    setParameter (processor, "compressorOn", 1.0f);
    setParameter (processor, "compThreshold", -30.0f);
    processor.prepareToPlay (48000.0, 480);
    auto& editor = openEditor();
    editor.setSize (1600, 760);
    auto& analyser = dynamic_cast<VelornEqDisplay&> (inspect()["eqDisplay"]);

    juce::MidiBuffer midi;
    double phase = 0.0;
    const auto playFor = [&] (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

        do
        {
            juce::AudioBuffer<float> buffer (2, 480);

            for (int i = 0; i < buffer.getNumSamples(); ++i, phase += 2.0 * juce::MathConstants<double>::pi * 1000.0 / 48000.0)
                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, i, 0.5f * (float) std::sin (phase));

            processor.processBlock (buffer, midi);
            runMessageLoop (10);
        }
        while (juce::Time::getMillisecondCounterHiRes() < end);
    };
    const auto loudestBinDb = [&analyser]
    {
        const auto& levels = analyser.getSpectrumDb();
        return *std::max_element (levels.begin(), levels.end());
    };

    // While blocks arrive, the meters and the analyser show them, for as long as they come.
    playFor (1500);
    EXPECT_GT (inspect().shownInputDb (0), -10.0f);
    EXPECT_GT (inspect().shownInputDb (1), -10.0f);
    EXPECT_NE (inspect().reductionReadout(), "GR 0.0 dB");
    EXPECT_GT (loudestBinDb(), -30.0f);

    // Then none, only the empty blocks some hosts send to pass parameter
    // changes while stopped: after the half second a block could still take,
    // the meters fall as after a peak, the reduction ends and the spectrum sinks.
    for (int i = 0; i < 30; ++i)
    {
        juce::AudioBuffer<float> empty (2, 0);
        processor.processBlock (empty, midi);
        runMessageLoop (100);
    }

    EXPECT_LT (inspect().shownInputDb (0), -60.0f);
    EXPECT_LT (inspect().shownInputDb (1), -60.0f);
    EXPECT_EQ (inspect().reductionReadout(), "GR 0.0 dB");
    EXPECT_LT (loudestBinDb(), -60.0f);

    // And the next block shows at once.
    playFor (200);
    EXPECT_GT (inspect().shownInputDb (0), -10.0f);
    EXPECT_NE (inspect().reductionReadout(), "GR 0.0 dB");
}

TEST_F (EditorTest, ReductionReadOutsAndBars)
{
    auto& editor = openEditor();
    editor.setSize (1600, 760);
    const auto firstSegment = juce::Point<int> (1400, 180);
    const auto lastSegment = juce::Point<int> (1400, 303);   // 177 + 15 x 8.25, inside its 6.25 height

    publishReduction (processor, -0.04f);
    inspect().tick();
    EXPECT_EQ (inspect().reductionReadout(), "GR 0.0 dB");
    auto image = snapshotOf (editor);
    EXPECT_FALSE (isNear (image.getPixelAt (firstSegment.x, firstSegment.y), palette::amber));

    publishReduction (processor, -30.0f);
    inspect().tick();
    EXPECT_EQ (inspect().reductionReadout(), "GR 30.0 dB");
    image = snapshotOf (editor);
    EXPECT_TRUE (isNear (image.getPixelAt (firstSegment.x, firstSegment.y), palette::amber));
    EXPECT_TRUE (isNear (image.getPixelAt (lastSegment.x, lastSegment.y), palette::amber));

    // The dynamics focus shows 12 dB as the top half of its 16 segments.
    publishReduction (processor, -12.0f);
    inspect().tick();
    editor.setFocusSection (FocusSection::dynamics);
    image = snapshotOf (editor);
    EXPECT_TRUE (isNear (image.getPixelAt (1225, 290), palette::amber)) << image.getPixelAt (1225, 290).toDisplayString (true);
    EXPECT_FALSE (isNear (image.getPixelAt (1225, 295), palette::amber)) << image.getPixelAt (1225, 295).toDisplayString (true);
}

TEST_F (EditorTest, AMonoInputDrawsOneWideMeterPerSideAndAScreenReaderHearsOne)
{
    // The host gives the track one channel while the window is open, as
    // when a user changes the track from stereo to mono.
    auto& editor = openEditor();
    editor.setSize (1600, 760);
    inspect().tick();
    const auto stereoLayout = processor.getBusesLayout();
    ASSERT_EQ (processor.getTotalNumInputChannels(), 2);

    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.inputBuses.add (juce::AudioChannelSet::disabled());   // the key input
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (processor.setBusesLayout (mono));
    ASSERT_EQ (processor.getTotalNumInputChannels(), 1);

    publishInput (processor, 0.0f);
    processor.outputLevelDb[0].store (0.0f);
    processor.outputLevelDb[1].store (0.0f);
    countBlock (processor);
    inspect().tick();
    const auto image = snapshotOf (editor);

    // Lit in the middle of the wide meters; where the stereo pairs' outer
    // halves would be there is only the section's panel.
    const auto inputBottom = segmentCentre ({ 60, 402, 22, 245 }, 23);
    const auto outputBottom = segmentCentre ({ 1490, 366, 24, 278 }, 23);
    EXPECT_TRUE (isNear (image.getPixelAt (inputBottom.x, inputBottom.y), palette::blue));
    EXPECT_TRUE (isNear (image.getPixelAt (outputBottom.x, outputBottom.y), palette::green));
    EXPECT_FALSE (isNear (image.getPixelAt (52, inputBottom.y), palette::blue));
    EXPECT_FALSE (isNear (image.getPixelAt (1525, outputBottom.y), palette::green));

    // A screen reader hears one input and one output level, over the wide
    // meters; back in stereo, a left and a right of each again.
    const auto in = inspect();
    const auto readout = [&] (int m) -> juce::Component& { return in["levelReadouts[" + juce::String (m) + "]"]; };
    const auto checkReadouts = [&] (bool monoInput)
    {
        const std::array<const char*, 4> titles { monoInput ? "Input Level" : "Input Level Left", "Input Level Right",
                                                  monoInput ? "Output Level" : "Output Level Left", "Output Level Right" };

        for (int m = 0; m < 4; ++m)
        {
            const auto shown = ! monoInput || m % 2 == 0;
            EXPECT_EQ (readout (m).isVisible(), shown) << m;
            EXPECT_EQ (readout (m).getTitle(), titles[(size_t) m]);

            const auto meter = monoInput ? design::monoMeters[(size_t) m / 2] : design::stereoMeters[(size_t) m];
            if (shown)
            {
                EXPECT_EQ (readout (m).getBounds(), meter.getSmallestIntegerContainer()) << m;
            }
        }
    };

    checkReadouts (true);
    ASSERT_TRUE (processor.setBusesLayout (stereoLayout));
    inspect().tick();
    checkReadouts (false);
}

TEST_F (EditorTest, TheDrawnSurfacesFollowTheSwitchesAndTheCurve)
{
    auto& editor = openEditor();
    editor.setSize (1600, 760);

    // The FREQUENCY RESPONSE divider is blue while the EQ is on.
    const auto divider = [&]
    {
        const auto image = snapshotOf (editor);
        return image.getPixelAt (600, 130);
    };

    setParameter (processor, "eqOn", 1.0f);
    runMessageLoop();
    const auto on = divider();
    setParameter (processor, "eqOn", 0.0f);
    runMessageLoop();
    const auto off = divider();
    EXPECT_GT (on.getBlue() - on.getRed(), off.getBlue() - off.getRed() + 40)
        << on.toDisplayString (true) << " " << off.toDisplayString (true);

    // With a high make-up the curve runs along the plot's top edge.
    const auto topOfPlot = [&] { return snapshotOf (editor).getPixelAt (1370, 164); };
    setParameter (processor, "compMakeup", 0.0f);
    runMessageLoop();
    const auto low = topOfPlot();
    setParameter (processor, "compMakeup", 24.0f);
    runMessageLoop();
    const auto high = topOfPlot();
    EXPECT_FALSE (isNear (low, palette::amber, 60)) << low.toDisplayString (true);
    EXPECT_TRUE (isNear (high, palette::amber, 60)) << high.toDisplayString (true);
}

TEST_F (EditorTest, AWindowJustOpenedShowsTheSettingsInItsFirstPaint)
{
    // Settings a window's controls do not start with: its first paint must
    // already show them, as its first tick would.
    setParameter (processor, "highPassOn", 0.0f);
    setParameter (processor, "gateOn", 1.0f);
    setParameter (processor, "compressorOn", 1.0f);
    setParameter (processor, "mid1On", 0.0f);

    auto& editor = openEditor();
    editor.setSize (1600, 760);
    const auto first = snapshotOf (editor);
    inspect().tick();
    const auto afterATick = snapshotOf (editor);

    EXPECT_EQ (differingPixels (first, afterATick, first.getBounds()), 0);
}

TEST_F (EditorTest, EveryKnobShowsWhatANewWindowWouldAfterEveryRouteThatChangesIt)
{
    // Knobs are drawn back from pictures kept between paints: after each
    // route that changes a setting or the window, every knob of the open
    // window must look as it does in a window opened afresh on the same
    // settings, and something must have changed.
    auto& editor = openEditor();
    editor.setSize (1600, 760);
    runMessageLoop();

    // The knobs' areas, less the fields drawn over some of them: a field
    // follows its setting on a timer of its own.
    const auto knobAreas = [&]
    {
        juce::RectangleList<int> knobs, fields;

        for (const auto& [name, component] : inspect().components())
        {
            const auto area = editor.getLocalArea (component, component->getLocalBounds());

            if (auto* slider = dynamic_cast<juce::Slider*> (component); slider != nullptr && slider->isRotary() && slider->isVisible())
                knobs.add (area);
            else if (dynamic_cast<VelornParameterField*> (component) != nullptr && component->isVisible())
                fields.add (area);
        }

        knobs.subtract (fields);
        return knobs;
    };
    const auto inANewWindow = [&]
    {
        VelornAudioProcessorEditor fresh (processor);
        fresh.setSize (editor.getWidth(), editor.getHeight());
        fresh.setFocusSection (editor.getFocusSection());
        runMessageLoop();
        EditorInternals { fresh }.tick();
        return snapshotOf (fresh);
    };
    const auto toggle = [&] (const char* id) { setParameter (processor, id, getParameter (processor, id) > 0.5f ? 0.0f : 1.0f); };
    const auto drag = [&] (const char* knobName)
    {
        auto& knob = inspect().knob (knobName);
        const auto centre = knob.getLocalBounds().getCentre().toFloat();
        knob.mouseDown (mouseEventAt (knob, centre));
        knob.mouseDrag (dragEventAt (knob, centre, centre.translated (0.0f, -40.0f)));
        knob.mouseUp (dragEventAt (knob, centre, centre.translated (0.0f, -40.0f)));
    };

    struct Route { const char* name; std::function<void()> apply; };
    const std::vector<Route> routes {
        { "automation", [&] { setParameter (processor, "compRatio", 8.0f); } },
        { "a drag", [&] { drag ("outputGainKnob"); } },
        { "the EQ's focus view opened", [&] { editor.setFocusSection (FocusSection::eq); } },
        { "a band switched in it", [&] { toggle ("lowMidOn"); } },
        { "a band knob dragged in it", [&] { drag ("mid2GainKnob"); } },
        { "the focus view closed", [&] { editor.setFocusSection (FocusSection::none); } },
        { "the low cut switched", [&] { toggle ("highPassOn"); } },
        { "a restored state", [&]
          {
              VelornAudioProcessor other;
              setParameter (other, "compRatio", 2.0f);
              setParameter (other, "gateThreshold", -20.0f);
              juce::MemoryBlock state;
              other.getStateInformation (state);
              processor.setStateInformation (state.getData(), (int) state.getSize());
          } },
        { "a preset", [&] { inspect().presetBar().step (1); } },
        { "a smaller window", [&] { editor.setSize (1120, 532); } },
        { "a window twice the size", [&] { editor.setSize (3200, 1520); } },
    };

    auto before = snapshotOf (editor);

    for (const auto& route : routes)
    {
        route.apply();
        runMessageLoop();
        inspect().tick();
        const auto after = snapshotOf (editor);

        EXPECT_EQ (differingPixels (after, inANewWindow(), knobAreas()), 0) << route.name;

        if (before.getBounds() == after.getBounds())
        {
            EXPECT_GT (differingPixels (before, after, knobAreas()), 0) << "the route changed no knob: " << route.name;
        }

        before = after;
    }
}

TEST_F (EditorTest, AfterEveryChangeOfWhatTheSurfacesShowTheWindowLooksAsANewWindowDoes)
{
    // When a switch, the curve, a KEY lamp or the view changes, the settings
    // layer is drawn again over the frame's pixels put back where it drew
    // before. After each change the main surface must equal the
    // frame and the whole layer drawn in one go, and the window must look,
    // pixel for pixel, as a window opened afresh on the same settings: at
    // pixel scales 1 and 2, each a run of its own so that the surfaces are
    // drawn over, not drawn anew for a new scale.
    auto& editor = openEditor();

    // Left out: the fields, which follow their settings on a timer of their
    // own, and the analyser's spectrum, which follows the window's history.
    const auto liveParts = [] (VelornAudioProcessorEditor& e)
    {
        juce::RectangleList<int> live;

        for (const auto& [name, component] : EditorInternals { e }.components())
            if ((dynamic_cast<VelornParameterField*> (component) != nullptr || name == "eqDisplay") && component->isVisible())
                live.add (e.getLocalArea (component, component->getLocalBounds()));

        return live;
    };
    const auto toggle = [&] (const char* id) { setParameter (processor, id, getParameter (processor, id) > 0.5f ? 0.0f : 1.0f); };

    struct Change { const char* name; std::function<void()> apply; };
    const std::vector<Change> changes {
        { "the EQ switched", [&] { toggle ("eqOn"); } },
        { "bands switched", [&] { toggle ("lowOn"); toggle ("mid2On"); toggle ("highOn"); } },
        { "the gate and the compressor switched", [&] { toggle ("gateOn"); toggle ("compressorOn"); } },
        { "the curve", [&] { setParameter (processor, "compThreshold", -30.0f); setParameter (processor, "compRatio", 10.0f); } },
        { "auto gain", [&] { toggle ("compAutoGain"); } },
        { "the curve along the plot's top", [&] { setParameter (processor, "compMakeup", 24.0f); } },
        { "the gate's KEY lamp", [&] { setParameter (processor, "gateKeySource", 1.0f); } },
        { "the compressor's key listened to", [&] { setParameter (processor, "keyListen", 2.0f); } },
        { "the dynamics focus view", [&] { editor.setFocusSection (FocusSection::dynamics); } },
        { "the curve under it", [&] { setParameter (processor, "compMakeup", 6.0f); } },
        { "back to the main view", [&] { editor.setFocusSection (FocusSection::none); } },
        { "the EQ switched back", [&] { toggle ("eqOn"); } },
        { "a smaller window", [&] { editor.setSize (1120, 532); } },
        { "bands switched back", [&] { toggle ("lowOn"); toggle ("mid2On"); toggle ("highOn"); } },
        { "the KEY lamp out", [&] { setParameter (processor, "gateKeySource", 0.0f); setParameter (processor, "keyListen", 0.0f); } },
    };

    for (const auto scale : { 1.0f, 2.0f })
    {
        editor.setSize (1600, 760);
        runMessageLoop();
        editor.createComponentSnapshot (editor.getLocalBounds(), true, scale);

        for (const auto& change : changes)
        {
            change.apply();
            runMessageLoop();
            inspect().tick();
            const auto open = editor.createComponentSnapshot (editor.getLocalBounds(), true, scale);

            EXPECT_EQ (differingPixels (inspect().mainSurface(), inspect().mainSurfaceDrawnInOneGo(), inspect().mainSurface().getBounds()), 0)
                << change.name << " at pixel scale " << scale;

            VelornAudioProcessorEditor fresh (processor);
            fresh.setSize (editor.getWidth(), editor.getHeight());
            fresh.setFocusSection (editor.getFocusSection());
            runMessageLoop();
            EditorInternals { fresh }.tick();
            const auto afresh = fresh.createComponentSnapshot (fresh.getLocalBounds(), true, scale);
            juce::RectangleList<int> compared (open.getBounds());

            for (const auto& live : liveParts (editor))
                compared.subtract ((live.toFloat() * scale).getSmallestIntegerContainer());

            EXPECT_EQ (differingPixels (open, afresh, compared), 0) << change.name << " at pixel scale " << scale;
        }
    }
}

TEST_F (EditorTest, TheOpaqueDisplaysShowWhatTranslucentOnesWould)
{
    // The EQ and gate displays draw the window's picture behind themselves
    // (the EQ display also the spectrum's fill as a cut-out of that picture
    // with the fill over it), and the window then paints nothing there.
    // Through settings, sizes and views, with the caches each step leaves,
    // each must show what a translucent display over the painted window
    // shows: a second window, on a second processor fed the same audio, has
    // its displays translucent.
    VelornAudioProcessor referenceProcessor;
    VelornAudioProcessorEditor referenceEditor (referenceProcessor);
    const EditorInternals reference { referenceEditor };
    reference.setDisplayBackdrops (false);

    auto& editor = openEditor();
    const auto internals = inspect();
    const std::array<const char*, 2> displays { "eqDisplay", "gateDisplay" };

    for (const auto* display : displays)
    {
        ASSERT_TRUE (internals[display].isOpaque()) << display;
        ASSERT_FALSE (reference[display].isOpaque()) << display;
    }

    // A tone that opens the gate, then silence that closes it: the scope
    // shows both traces, the shading and the threshold.
    constexpr int blockSize = 512, toneBlocks = 120, silentBlocks = 80;
    const auto tone = sine (toneBlocks * blockSize, 382.0, 48000.0, 0.3f);

    for (auto* p : { &processor, &referenceProcessor })
    {
        setParameter (*p, "gateOn", 1.0f);
        setParameter (*p, "gateThreshold", -30.0f);
        p->prepareToPlay (48000.0, blockSize);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;

        for (int n = 0; n < toneBlocks + silentBlocks; ++n)
        {
            block.clear();

            if (n < toneBlocks)
                for (int c = 0; c < 2; ++c)
                    block.copyFrom (c, 0, tone.data() + (size_t) (n * blockSize), blockSize);

            p->processBlock (block, midi);
        }
    }

    const auto largestDifference = [] (const juce::Image& a, const juce::Image& b)
    {
        int largest = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()),
                                      std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue()) });
            }

        return largest;
    };

    struct Step
    {
        const char* what;
        std::function<void (VelornAudioProcessor&, VelornAudioProcessorEditor&)> change;
    };

    const std::vector<Step> steps {
        { "1600 x 760, EQ off", [] (auto&, auto& e) { e.setSize (1600, 760); } },
        { "EQ and LOW MID on", [] (auto& p, auto&) { setParameter (p, "eqOn", 1.0f); setParameter (p, "lowMidOn", 1.0f); } },
        { "1120 x 532", [] (auto&, auto& e) { e.setSize (1120, 532); } },
        { "EQ focus view", [] (auto&, auto& e) { e.setFocusSection (FocusSection::eq); } },
        { "EQ off in the focus view", [] (auto& p, auto&) { setParameter (p, "eqOn", 0.0f); } },
        { "3200 x 1520", [] (auto&, auto& e) { e.setSize (3200, 1520); } },
        { "gate focus view", [] (auto&, auto& e) { e.setFocusSection (FocusSection::gate); } },
        { "gate off in the focus view", [] (auto& p, auto&) { setParameter (p, "gateOn", 0.0f); } },
        { "back to the main view", [] (auto&, auto& e) { e.setFocusSection (FocusSection::none); } },
        { "gate on in the main view", [] (auto& p, auto&) { setParameter (p, "gateOn", 1.0f); } },
    };

    for (const auto& step : steps)
    {
        const auto displayPixels = [&] (VelornAudioProcessor& p, VelornAudioProcessorEditor& e, const EditorInternals& insides)
        {
            step.change (p, e);
            // One tick and no message loop: the live pictures are the same in both windows.
            insides.tick();
            dynamic_cast<VelornGateDisplay&> (insides["gateDisplay"]).updateTraces();
            const auto image = snapshotOf (e);
            std::vector<juce::Image> pixels;

            for (const auto* display : displays)
                pixels.push_back (image.getClippedImage (insides[display].getBoundsInParent()).createCopy());

            return pixels;
        };

        const auto opaque = displayPixels (processor, editor, internals);
        const auto translucent = displayPixels (referenceProcessor, referenceEditor, reference);

        for (size_t d = 0; d < displays.size(); ++d)
        {
            ASSERT_EQ (opaque[d].getBounds(), translucent[d].getBounds()) << step.what << ", " << displays[d];
            // Within the rounding of blends onto an image with or without alpha.
            EXPECT_LE (largestDifference (opaque[d], translucent[d]), 2) << step.what << ", " << displays[d];
        }
    }
}


TEST (Layers, ALayerDrawnBackWithinItsCoveredAreaLooksAsDrawnWhole)
{
    // Drawn a rectangle at a time, a translucent layer must land on each
    // pixel once: a pixel blended twice where two rectangles met would
    // show the layer more strongly.
    for (const auto physicalScale : { 1.0f, 1.5f, 2.0f })
    {
        auto layer = layers::make (juce::Image::ARGB, 300, 100, physicalScale);
        layers::drawOnto (layer, physicalScale, [] (juce::Graphics& g)
        {
            g.setColour (juce::Colours::orange.withAlpha ((juce::uint8) 0x80));
            g.fillEllipse (20.0f, 10.0f, 250.0f, 80.0f);
        });

        const auto paint = [&] (auto&& drawLayer)
        {
            juce::Image canvas (juce::Image::RGB, layer.getWidth(), layer.getHeight(), false);
            juce::Graphics g (canvas);
            g.fillAll (juce::Colour (0xff303438));
            g.addTransform (juce::AffineTransform::scale (physicalScale));
            drawLayer (g);
            return canvas;
        };

        const auto whole = paint ([&] (juce::Graphics& g) { layers::drawBack (g, layer, physicalScale); });
        const auto within = paint ([&] (juce::Graphics& g) { layers::drawBackWithin (g, layer, physicalScale, layers::coveredArea (layer, physicalScale)); });
        auto differing = 0;

        for (int y = 0; y < whole.getHeight(); ++y)
            for (int x = 0; x < whole.getWidth(); ++x)
                differing += whole.getPixelAt (x, y) != within.getPixelAt (x, y) ? 1 : 0;

        EXPECT_EQ (differing, 0) << physicalScale;
    }
}

TEST (Layers, TheCoveredAreaHoldsEveryPixelThatShowsAndLittleElse)
{
    // The window's overlays are blended only inside this area: a pixel left
    // out would vanish from the window.
    for (const auto physicalScale : { 1.0f, 1.5f, 2.0f })
    {
        auto image = layers::make (juce::Image::ARGB, 300, 100, physicalScale);
        const std::vector<juce::Point<int>> shown { { 0, 0 }, { 17, 40 }, { image.getWidth() - 1, image.getHeight() - 1 }, { 200, 3 } };

        for (const auto p : shown)
            image.setPixelAt (p.x, p.y, juce::Colours::white.withAlpha ((juce::uint8) 1));

        const auto area = layers::coveredArea (image, physicalScale);

        for (const auto p : shown)
            EXPECT_TRUE (area.containsPoint (p.toFloat().transformedBy (juce::AffineTransform::scale (1.0f / physicalScale)).toInt()))
                << p.toString() << " at scale " << physicalScale;

        // Four pixels, four tiles of 16 pixels (or fewer at the edges): not the whole image.
        auto covered = 0;

        for (const auto& r : area)
            covered += r.getWidth() * r.getHeight();

        EXPECT_LE (covered, 4 * 17 * 17) << physicalScale;
        EXPECT_TRUE (layers::coveredArea (layers::make (juce::Image::ARGB, 300, 100, physicalScale), physicalScale).isEmpty());
    }
}

TEST (Layers, ALargePictureStartsClearAndDrawsAndCopiesAsASoftwareImageDoes)
{
    // The window's large surfaces keep their pixels in memory of their own;
    // they must behave exactly as JUCE's software images: cleared when made,
    // the same pixels for the same drawing, and a copy that owns its pixels.
    const auto draw = [] (juce::Image& image, juce::Colour colour)
    {
        juce::Graphics g (image);
        g.setColour (colour);
        g.fillEllipse (image.getBounds().toFloat().reduced (30.5f));
        g.setFont (editorFont (40.0f, true));
        g.drawText ("VELORN", image.getBounds(), juce::Justification::centred);
    };

    // 1001 pixels a row leaves padding at the end of an RGB row.
    for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
    {
        auto large = layers::make (format, 1001, 701, 1.0f);
       #if JUCE_LINUX
        ASSERT_NE (large.getPixelData()->createType()->getTypeID(), juce::SoftwareImageType().getTypeID());
       #endif
        juce::Image software (format, 1001, 701, true, juce::SoftwareImageType());
        EXPECT_EQ (differingPixels (large, software, large.getBounds()), 0) << "cleared";

        draw (large, juce::Colours::orange.withAlpha ((juce::uint8) 0xA0));
        draw (software, juce::Colours::orange.withAlpha ((juce::uint8) 0xA0));
        EXPECT_EQ (differingPixels (large, software, large.getBounds()), 0) << "drawn";

        auto copy = large.createCopy();
        EXPECT_EQ (copy.getPixelData()->createType()->getTypeID(), large.getPixelData()->createType()->getTypeID());
        draw (copy, juce::Colours::blue);
        EXPECT_EQ (differingPixels (large, software, large.getBounds()), 0) << "the original, after its copy was drawn on";

        auto softwareCopy = software.createCopy();
        draw (softwareCopy, juce::Colours::blue);
        EXPECT_EQ (differingPixels (copy, softwareCopy, copy.getBounds()), 0) << "the copy";
        EXPECT_GT (differingPixels (copy, large, copy.getBounds()), 1000);
    }

    // Small pictures, such as a knob's, are plain software images.
    EXPECT_EQ (layers::make (juce::Image::ARGB, 100, 100, 2.0f).getPixelData()->createType()->getTypeID(),
               juce::SoftwareImageType().getTypeID());
}

TEST (SectionFill, AGradientBoxOverOneColourPerRowLooksAsJuceFillsIt)
{
    // A section box over the window's background (each row one colour) at
    // the scales and offsets the window draws at, non-uniform ones among
    // them, and at pixel scales 1, 1.5 and 2; the smallest is too small for
    // the copied rows and falls back to JUCE's fill.
    struct Case
    {
        juce::Rectangle<float> area;
        juce::AffineTransform toTarget;
    };

    const Case cases[] = {
        { { 20, 95, 140, 635 }, {} },
        { { 170, 95, 990, 305 }, juce::AffineTransform::scale (0.7f, 0.7f) },
        { { 430, 410, 220, 320 }, juce::AffineTransform::scale (1.37f, 1.21f) },
        { { 660, 410, 500, 320 }, juce::AffineTransform::scale (2.0f, 2.0f).translated (3.25f, 1.5f) },
        { { 1170, 95, 260, 635 }, juce::AffineTransform::scale (0.7f, 0.7f).scaled (1.5f) },
        { { 1440, 95, 140, 635 }, juce::AffineTransform::scale (1.0f, 1.0f).scaled (2.0f) },
        { { 20, 20, 40, 40 }, juce::AffineTransform::scale (0.3f, 0.3f) },
    };

    for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
    {
        for (const auto& c : cases)
        {
            const auto bounds = c.area.expanded (20.0f).transformedBy (c.toTarget).getSmallestIntegerContainer();
            const auto width = bounds.getRight() + 4, height = bounds.getBottom() + 4;
            juce::Image plain (format, width, height, true), spread (format, width, height, true);
            juce::Random random (height);

            for (auto* image : { &plain, &spread })
            {
                juce::Graphics g (*image);

                for (int y = 0; y < height; ++y)
                {
                    g.setColour (juce::Colour (0xff101820).withRotatedHue (0.001f * (float) y).withBrightness (0.05f + 0.2f * (float) (y % 7) / 7.0f));
                    g.fillRect (0, y, width, 1);
                }
            }

            const juce::ColourGradient gradient (palette::panelLight.withAlpha ((juce::uint8) 0xD1), c.area.getX(), c.area.getY(),
                                                 palette::panel, c.area.getX(), c.area.getBottom(), false);
            {
                juce::Graphics g (plain);
                g.addTransform (c.toTarget);
                g.setGradientFill (gradient);
                g.fillRoundedRectangle (c.area, 8.0f);
            }
            {
                juce::Graphics g (spread);
                g.addTransform (c.toTarget);
                fillRoundedRectangleWithVerticalGradient (g, spread, c.toTarget, c.area, 8.0f, gradient);
            }

            EXPECT_EQ (differingPixels (plain, spread, plain.getBounds()), 0) << c.area.toString() << " format " << (int) format;
        }
    }
}

TEST_F (EditorTest, TheWindowLooksTheSameWithItsBoxesRowsCopiedAsFilledWhole)
{
    // The section boxes and the EQ display's background copy their inside
    // rows, which holds only where each row of what lies under them is one
    // colour. Drawn both ways, at the window's sizes, pixel scales and
    // views, every pixel must agree.
    struct View
    {
        int width, height;
        float pixelScale;
        FocusSection focus;
    };

    const View views[] = {
        { 1600, 760, 1.0f, FocusSection::none }, { 1120, 532, 1.0f, FocusSection::none },
        { 3200, 1520, 1.0f, FocusSection::none }, { 1600, 760, 1.5f, FocusSection::none },
        { 1600, 760, 2.0f, FocusSection::none }, { 1600, 760, 1.0f, FocusSection::eq },
        { 1120, 532, 1.5f, FocusSection::eq }, { 1600, 760, 1.0f, FocusSection::gate },
    };

    setParameter (processor, "eqOn", 1.0f);
    setParameter (processor, "lowMidOn", 1.0f);

    for (const auto& view : views)
    {
        std::array<juce::Image, 2> pictures;

        for (const auto copyRows : { true, false })
        {
            setRowCopying (copyRows);
            auto& editor = openEditor();
            editor.setSize (view.width, view.height);
            editor.setFocusSection (view.focus);
            inspect().tick();
            pictures[copyRows ? 0 : 1] = editor.createComponentSnapshot (editor.getLocalBounds(), true, view.pixelScale);
        }

        setRowCopying (true);
        EXPECT_EQ (differingPixels (pictures[0], pictures[1], pictures[0].getBounds()), 0)
            << view.width << " x " << view.height << " at " << view.pixelScale << ", focus " << (int) view.focus;
    }
}
