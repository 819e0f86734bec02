// What an open window costs while a track plays: the process's CPU time over
// a stretch of the real message loop with an audio thread feeding the
// processor in real time, once without the window and once with it on a
// (virtual) display. The difference is the window's share of one core.
//
// The message loop runs as the Standalone application runs it: it sleeps
// until an event comes. "polling" runs it as earlier rounds measured it, the
// way a modal loop does, looking for events every millisecond.
//
// usage: velorn_editor_load [seconds] [WIDTHxHEIGHT] [silent] [polling] [bare] [gate-focus]
//        (default 10 s, 1600x760, noise at about -12 dBFS; "silent" plays zeros,
//        as a host does with its transport stopped; "bare" opens an empty
//        opaque window of the same size instead of the editor: what JUCE's
//        windowing costs on this display before the editor does anything;
//        "gate-focus" opens the window with the gate's focus view, whose
//        scope is the largest picture that moves on every tick)

#include "editor/PluginEditor.h"
#include "../tests/TestSignals.h"
#include "../tests/WindowManagerAtoms.h"

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <optional>
#include <thread>

namespace
{
    double processCpuSeconds()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        const auto seconds = [] (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec * 1.0e-6; };
        return seconds (usage.ru_utime) + seconds (usage.ru_stime);
    }

    /** Feeds the processor 512-sample blocks at 48 kHz, paced like a sound card. */
    class RealTimeAudio
    {
    public:
        RealTimeAudio (VelornAudioProcessor& p, float amplitudeToPlay) : processor (p), amplitude (amplitudeToPlay)
        {
            thread = std::thread ([this] { run(); });
        }

        ~RealTimeAudio()
        {
            running = false;
            thread.join();
        }

    private:
        void run()
        {
            constexpr int blockSize = 512;
            const auto period = std::chrono::microseconds (1'000'000 * blockSize / 48000);
            const auto signal = velorn::test::noise (16 * blockSize, amplitude, 11);
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            auto next = std::chrono::steady_clock::now();

            for (int block = 0; running; ++block)
            {
                for (int c = 0; c < 2; ++c)
                    buffer.copyFrom (c, 0, signal.data() + (size_t) ((block % 16) * blockSize), blockSize);

                processor.processBlock (buffer, midi);
                next += period;
                std::this_thread::sleep_until (next);
            }
        }

        VelornAudioProcessor& processor;
        const float amplitude;
        std::atomic<bool> running { true };
        std::thread thread;
    };

    /** A window with nothing in it and nothing to repaint. */
    class BareWindow final : public juce::Component
    {
    public:
        BareWindow() { setOpaque (true); }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    };

    double cpuShareOverPollingLoop (double seconds)
    {
        const auto before = processCpuSeconds();
        juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) (seconds * 1000.0));
        return (processCpuSeconds() - before) / seconds;
    }

    /** The process's share of one core since it was made. */
    class CpuStretch
    {
    public:
        CpuStretch() : cpuStart (processCpuSeconds()), wallStart (wallSeconds()) {}

        double share() const
        {
            return (processCpuSeconds() - cpuStart) / (wallSeconds() - wallStart);
        }

    private:
        static double wallSeconds() { return juce::Time::getMillisecondCounterHiRes() * 1.0e-3; }

        const double cpuStart, wallStart;
    };

    /** Both stretches inside one run of the application's own message loop,
        which blocks until an event arrives: a timer moves from one stage to
        the next and finally stops the loop. */
    class BlockingLoopStages : private juce::Timer
    {
    public:
        BlockingLoopStages (int stretchMs, std::function<void()> openTheWindow)
            : stretch (stretchMs), open (std::move (openTheWindow)) {}

        std::pair<double, double> run()
        {
            measuring.emplace();
            startTimer (stretch);
            juce::MessageManager::getInstance()->runDispatchLoop();
            return { withoutWindow, withWindow };
        }

    private:
        void timerCallback() override
        {
            switch (stage++)
            {
                case 0:
                    withoutWindow = measuring->share();
                    open();
                    startTimer (openingMs);   // opened and first painted
                    break;
                case 1:
                    measuring.emplace();
                    startTimer (stretch);
                    break;
                default:
                    withWindow = measuring->share();
                    stopTimer();
                    juce::MessageManager::getInstance()->stopDispatchLoop();
                    break;
            }
        }

        static constexpr int openingMs = 500;
        const int stretch;
        const std::function<void()> open;
        std::optional<CpuStretch> measuring;
        int stage = 0;
        double withoutWindow = 0.0, withWindow = 0.0;
    };
}

int main (int argc, char** argv)
{
    const auto seconds = argc > 1 ? juce::jlimit (1.0, 120.0, juce::String (argv[1]).getDoubleValue()) : 10.0;
    const auto size = juce::String (argc > 2 ? argv[2] : "1600x760");
    const auto width = size.upToFirstOccurrenceOf ("x", false, false).getIntValue();
    const auto height = size.fromFirstOccurrenceOf ("x", false, false).getIntValue();
    const auto options = juce::StringArray (argv + juce::jmin (argc, 3), juce::jmax (0, argc - 3));
    const auto silent = options.contains ("silent");
    const auto polling = options.contains ("polling");
    const auto bare = options.contains ("bare");
    const auto gateFocus = options.contains ("gate-focus");

    // A virtual display has no window manager to make these; JUCE needs them.
    velorn::test::createWindowManagerAtoms();
    juce::ScopedJuceInitialiser_GUI juce;
    VelornAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);

    // The window's size preference goes to a folder of its own.
    juce::TemporaryFile settingsFolder;
    settingsFolder.getFile().createDirectory();
    setenv ("XDG_CONFIG_HOME", settingsFolder.getFile().getFullPathName().toRawUTF8(), 1);

    RealTimeAudio audio (processor, silent ? 0.0f : 0.4f);
    std::unique_ptr<juce::Component> editor;
    const auto openTheWindow = [&]
    {
        if (bare)
            editor = std::make_unique<BareWindow>();
        else
        {
            auto velornEditor = std::make_unique<VelornAudioProcessorEditor> (processor);

            if (gateFocus)
                velornEditor->setFocusSection (FocusSection::gate);

            editor = std::move (velornEditor);
        }

        editor->setSize (width, height);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
    };

    double withoutWindow = 0.0, withWindow = 0.0;

    if (polling)
    {
        withoutWindow = cpuShareOverPollingLoop (seconds);
        openTheWindow();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (500);   // opened and first painted
        withWindow = cpuShareOverPollingLoop (seconds);
    }
    else
    {
        std::tie (withoutWindow, withWindow) = BlockingLoopStages ((int) (seconds * 1000.0), openTheWindow).run();
    }

    editor.reset();
    settingsFolder.getFile().deleteRecursively();

    std::cout << "window " << width << "x" << height << ", " << seconds << " s each, " << (silent ? "silence" : "noise")
              << (polling ? ", a polling message loop" : "")
              << (bare ? ", an empty window" : "") << (gateFocus ? ", the gate's focus view" : "") << "\n"
              << "  CPU without the window: " << juce::String (100.0 * withoutWindow, 2) << " % of one core\n"
              << "  CPU with the window:    " << juce::String (100.0 * withWindow, 2) << " % of one core\n"
              << "  the window's share:     " << juce::String (100.0 * (withWindow - withoutWindow), 2) << " % of one core\n";
    return 0;
}
