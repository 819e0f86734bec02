// What Velorn's window costs: a full paint of the editor with its children
// (through a snapshot, as a host's first frame or a resize), the same after
// a settings change that redraws the cached surfaces. What an open window
// costs while audio runs is measured by velorn_editor_load.

#include "editor/PluginEditor.h"
#include "../tests/EditorInternals.h"
#include "../tests/TestSignals.h"

#include <benchmark/benchmark.h>

namespace
{
    /** One editor on a processor, sized and with a few blocks of audio behind it. */
    struct OpenWindow
    {
        OpenWindow (int width, int height)
        {
            processor.setRateAndBufferSizeDetails (48000.0, 512);
            processor.prepareToPlay (48000.0, 512);
            editor = std::make_unique<VelornAudioProcessorEditor> (processor);
            editor->setSize (width, height);
            playBlocks (32);
        }

        /** The next blocks of the noise, so that the spectrum keeps moving. */
        void playBlocks (int count)
        {
            for (int b = 0; b < count; ++b, ++played)
            {
                for (int c = 0; c < 2; ++c)
                    buffer.copyFrom (c, 0, noise.data() + (size_t) ((played % noiseBlocks) * 512), 512);

                processor.processBlock (buffer, midi);
            }
        }

        juce::Image paintAll() { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

        VelornAudioProcessor processor;
        std::unique_ptr<VelornAudioProcessorEditor> editor;
        juce::AudioBuffer<float> buffer { 2, 512 };
        juce::MidiBuffer midi;
        static constexpr int noiseBlocks = 64;
        std::vector<float> noise = velorn::test::noise (noiseBlocks * 512, 0.5f, 7);
        int played = 0;
    };

    void fullPaint (benchmark::State& state)
    {
        OpenWindow window ((int) state.range (0), (int) state.range (1));
        window.paintAll();   // the surfaces drawn once, as after the window opened

        for (auto _ : state)
            benchmark::DoNotOptimize (window.paintAll());
    }

    /** The first paint of a window just opened: every cached part drawn. */
    void firstPaint (benchmark::State& state)
    {
        OpenWindow window ((int) state.range (0), (int) state.range (1));

        for (auto _ : state)
        {
            state.PauseTiming();
            window.editor = std::make_unique<VelornAudioProcessorEditor> (window.processor);
            window.editor->setSize ((int) state.range (0), (int) state.range (1));
            state.ResumeTiming();
            benchmark::DoNotOptimize (window.paintAll());
        }
    }

    /** The same first paint into a screen image that already exists: the
        editor's own part of it, without the faults of the window system's
        new image (which a real window's first paint also pays). */
    void firstPaintOntoAScreenAlreadyThere (benchmark::State& state)
    {
        OpenWindow window ((int) state.range (0), (int) state.range (1));
        juce::Image screen (juce::Image::RGB, (int) state.range (0), (int) state.range (1), true);

        for (auto _ : state)
        {
            state.PauseTiming();
            window.editor = std::make_unique<VelornAudioProcessorEditor> (window.processor);
            window.editor->setSize ((int) state.range (0), (int) state.range (1));
            state.ResumeTiming();
            juce::Graphics g (screen);
            window.editor->paintEntireComponent (g, true);
        }
    }

    void fullPaintAfterASettingsChange (benchmark::State& state)
    {
        OpenWindow window ((int) state.range (0), (int) state.range (1));
        auto* eqOn = window.processor.parameters.getParameter ("eqOn");
        auto on = false;

        for (auto _ : state)
        {
            state.PauseTiming();
            on = ! on;
            eqOn->setValueNotifyingHost (on ? 1.0f : 0.0f);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);   // the switch follows
            state.ResumeTiming();
            benchmark::DoNotOptimize (window.paintAll());
        }
    }

    /** The EQ display's analysis alone: FFT, bins and smoothing. */
    void eqDisplayUpdateSpectrum (benchmark::State& state)
    {
        OpenWindow window (1600, 760);
        VelornEqDisplay display (window.processor);

        for (auto _ : state)
            display.updateSpectrum();
    }

    /** The EQ display's paint on a tick, with a spectrum that moves. */
    void eqDisplayPaint (benchmark::State& state)
    {
        OpenWindow window (1600, 760);
        VelornEqDisplay display (window.processor);
        display.setSize (954, 242);
        juce::Image canvas (juce::Image::ARGB, 954, 242, true);

        for (auto _ : state)
        {
            state.PauseTiming();
            window.playBlocks (3);
            display.updateSpectrum();
            state.ResumeTiming();

            juce::Graphics g (canvas);
            display.paintEntireComponent (g, false);
        }
    }

    /** What a tick of the EQ display costs the window while audio plays:
        the strips its moving spectrum changed, painted in the open window
        (its picture over the window's, as the window system's repaint does
        it: the region cleared, then everything in it painted). */
    void eqDisplayTickInTheWindow (benchmark::State& state)
    {
        OpenWindow window (1600, 760);
        auto& display = *dynamic_cast<VelornEqDisplay*> (velorn::test::EditorInternals { *window.editor }.components().at ("eqDisplay"));
        juce::Image screen (juce::Image::ARGB, 1600, 760, true);
        {
            juce::Graphics first (screen);
            window.editor->paintEntireComponent (first, true);
        }

        auto strips = 0.0;

        for (auto _ : state)
        {
            state.PauseTiming();
            const auto before = display.getSpectrumDb();
            window.playBlocks (3);
            display.updateSpectrum();
            auto area = display.spectrumChangeArea (before, display.getSpectrumDb());
            area.offsetAll (display.getPosition());
            strips += area.getNumRectangles();
            state.ResumeTiming();

            for (const auto& r : area)
                screen.clear (r);

            juce::Graphics g (screen);

            if (g.reduceClipRegion (area))
                window.editor->paintEntireComponent (g, true);
        }

        state.counters["strips"] = benchmark::Counter (strips / (double) state.iterations());
    }

    /** The gate scope's paint with a full ring of a gated signal. */
    void gateDisplayPaint (benchmark::State& state)
    {
        OpenWindow window (1600, 760);
        window.processor.parameters.getParameter ("gateOn")->setValueNotifyingHost (1.0f);
        window.playBlocks (256);
        VelornGateDisplay display (window.processor);
        display.setSize (190, 122);
        display.updateTraces();
        juce::Image canvas (juce::Image::ARGB, 190, 122, true);

        for (auto _ : state)
        {
            juce::Graphics g (canvas);
            display.paintEntireComponent (g, false);
        }
    }
}

BENCHMARK (eqDisplayUpdateSpectrum)->Unit (benchmark::kMillisecond);
BENCHMARK (eqDisplayPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (eqDisplayTickInTheWindow)->Unit (benchmark::kMillisecond);
BENCHMARK (gateDisplayPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (fullPaint)->Args ({ 1600, 760 })->Args ({ 3200, 1520 })->Unit (benchmark::kMillisecond);
BENCHMARK (firstPaint)->Args ({ 1600, 760 })->Args ({ 3200, 1520 })->Unit (benchmark::kMillisecond);
BENCHMARK (firstPaintOntoAScreenAlreadyThere)->Args ({ 1600, 760 })->Args ({ 3200, 1520 })->Unit (benchmark::kMillisecond);
BENCHMARK (fullPaintAfterASettingsChange)->Args ({ 1600, 760 })->Args ({ 3200, 1520 })->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
