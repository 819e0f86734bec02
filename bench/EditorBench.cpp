// What Velorn's window costs: a full paint of the editor with its children
// (through a snapshot, as a host's first frame or a resize), the same after
// a settings change that redraws the cached surfaces. What an open window
// costs while audio runs is measured by velorn_editor_load.

#include "editor/PluginEditor.h"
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

        void playBlocks (int count)
        {
            for (int b = 0; b < count; ++b)
            {
                for (int c = 0; c < 2; ++c)
                    buffer.copyFrom (c, 0, noise.data() + (size_t) ((b % 8) * 512), 512);

                processor.processBlock (buffer, midi);
            }
        }

        juce::Image paintAll() { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

        VelornAudioProcessor processor;
        std::unique_ptr<VelornAudioProcessorEditor> editor;
        juce::AudioBuffer<float> buffer { 2, 512 };
        juce::MidiBuffer midi;
        std::vector<float> noise = velorn::test::noise (8 * 512, 0.5f, 7);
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
BENCHMARK (gateDisplayPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (fullPaint)->Args ({ 1600, 760 })->Args ({ 3200, 1520 })->Unit (benchmark::kMillisecond);
BENCHMARK (firstPaint)->Args ({ 1600, 760 })->Args ({ 3200, 1520 })->Unit (benchmark::kMillisecond);
BENCHMARK (fullPaintAfterASettingsChange)->Args ({ 1600, 760 })->Args ({ 3200, 1520 })->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
