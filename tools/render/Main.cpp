// velorn-render: runs audio files through Velorn (or a VST3 / LV2 plug-in
// binary) exactly as a host would, and reports what it measured.

#include "AudioFiles.h"
#include "DemoSignal.h"
#include "FileClashes.h"
#include "OutputTarget.h"
#include "RenderError.h"
#include "RenderHost.h"
#include "RenderOptions.h"
#include "Renderer.h"
#include "VirtualDisplay.h"
#include "WindowSnapshot.h"
#include "core/RegularFile.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <new>
#include <optional>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

using namespace velorn::render;

namespace
{
    constexpr double secondsBeforeProgressBar = 5.0;

    /** A bar on the terminal that fills as the render goes, for a file long
        enough to wait for; nothing when the standard error is not a
        terminal. A run that stops part way ends the bar's line, so the
        reason starts a line of its own. */
    class ProgressBar
    {
    public:
        explicit ProgressBar (const RenderInput& input)
            : shown (isatty (STDERR_FILENO) && (double) input.length >= input.sampleRate * secondsBeforeProgressBar)
        {
        }

        ~ProgressBar()
        {
            if (lastShown >= 0 && lastShown < 100)
                std::cerr << "\n" << std::flush;
        }

        ProgressBar (const ProgressBar&) = delete;
        ProgressBar& operator= (const ProgressBar&) = delete;

        void show (double fraction)
        {
            const auto percent = (int) (fraction * 100.0);

            if (! shown || percent == lastShown)
                return;

            lastShown = percent;
            constexpr int width = 40;
            const auto filled = percent * width / 100;
            std::cerr << "\r[" << std::string ((size_t) filled, '#') << std::string ((size_t) (width - filled), ' ')
                      << "] " << percent << " %" << (percent == 100 ? "\n" : "") << std::flush;
        }

    private:
        const bool shown;
        int lastShown = -1;
    };

    /** Tells the user how a file whose header did not say what it holds was read. */
    void sayHowItWasRead (const AudioFileReader& file)
    {
        if (! file.getNotice().empty())
            std::cerr << "velorn-render: " << file.getNotice() << "\n";
    }

    /** Refuses, before the run writes anything, a file whose folder is
        missing, a path that names a folder (the file would replace an empty
        folder, deleting it), or a file made read-only (a master kept from
        being overwritten). */
    void requirePlaceFor (const juce::File& file, const char* what)
    {
        if (file == juce::File())
            return;

        if (! file.getParentDirectory().isDirectory())
            throw RenderError (std::string (what) + " folder does not exist: " + file.getParentDirectory().getFullPathName().toStdString());

        if (file.isDirectory())
            throw RenderError (std::string (what) + " file is a folder: " + file.getFullPathName().toStdString());

        // The path itself, not where a link leads: a link is replaced, not followed.
        struct stat info {};

        if (::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode) && velorn::isMadeReadOnly (info.st_mode))
            throw RenderError (std::string (what) + " file is read-only: " + file.getFullPathName().toStdString());
    }

    /** Every file a run writes; a file it does not write is juce::File(). */
    std::array<juce::File, 5> writtenFiles (const RenderOptions& options)
    {
        return { options.output, options.snapshotFile, options.metersFile, options.saveStateFile, options.savePresetFile };
    }

    /** Whether a file the run writes goes to the standard output
        (/dev/stdout, piped on), which then carries that file alone: the
        report goes to the standard error. */
    bool writesToStandardOutput (const RenderOptions& options)
    {
        const auto written = writtenFiles (options);
        return std::any_of (written.begin(), written.end(), OutputTarget::isStandardOutput);
    }

    /** A run that stops on an error writes none of its files; a reader
        waiting on one that is a named pipe is let go at once, with nothing,
        instead of waiting for good. */
    class PipeReadersLetGoOnFailure
    {
    public:
        explicit PipeReadersLetGoOnFailure (const RenderOptions& optionsToWatch) : options (optionsToWatch) {}

        ~PipeReadersLetGoOnFailure()
        {
            if (! succeeded)
                for (const auto& file : writtenFiles (options))
                    if (file != juce::File())
                        letAWaitingReaderGo (file);
        }

        PipeReadersLetGoOnFailure (const PipeReadersLetGoOnFailure&) = delete;
        PipeReadersLetGoOnFailure& operator= (const PipeReadersLetGoOnFailure&) = delete;

        void runSucceeded() noexcept { succeeded = true; }

    private:
        const RenderOptions& options;
        bool succeeded = false;
    };

    int run (const RenderOptions& options)
    {
        if (options.listPresets)
        {
            std::cout << RenderHost::describePresets();
            return 0;
        }

        RenderHost host (options.plugin);

        if (options.listParameters)
        {
            std::cout << host.describeParameters();
            return 0;
        }

        requirePlaceFor (options.output, "output");
        requirePlaceFor (options.snapshotFile, "snapshot");
        requirePlaceFor (options.savePresetFile, "preset");
        requirePlaceFor (options.saveStateFile, "state");
        requirePlaceFor (options.metersFile, "meters");
        refuseFileClashes (options, options.preset.isNotEmpty() ? RenderHost::findPresetFile (options.preset) : juce::File());

        const auto wantsSnapshot = options.snapshotFile != juce::File();
        // The demo is made in memory; a file is read a block at a time.
        std::optional<AudioData> demo;
        std::optional<AudioFileReader> inputFile, keyFile;
        std::optional<RenderInput> key;

        if (options.demo)
            demo = makeDemoSignal();
        else
            sayHowItWasRead (inputFile.emplace (options.input));

        const auto input = demo.has_value() ? inputFrom (*demo) : inputFrom (*inputFile);

        if (options.keyFile != juce::File())
        {
            sayHowItWasRead (keyFile.emplace (options.keyFile, "key"));
            key = inputFrom (*keyFile);
            requireSameRate (*key, input);

            if (key->length < input.length)
                std::cerr << "velorn-render: the key is " << input.length - key->length
                          << " samples shorter than the input; it is padded with silence\n";
            else if (key->length > input.length)
                std::cerr << "velorn-render: the key is " << key->length - input.length
                          << " samples longer than the input; its end is not heard\n";

            if (key->channels > 2)
                std::cerr << "velorn-render: the key file has " << key->channels << " channels; the key input hears its first two\n";
        }

        configureBuses (host.getProcessor(), input.channels, key.has_value() ? juce::jmin (key->channels, 2) : 0);

        if (options.stateFile != juce::File())
            host.loadState (options.stateFile);

        if (options.demo)
            for (const auto& setting : demoSettings())
                host.setParameter (setting.upToFirstOccurrenceOf ("=", false, false),
                                   setting.fromFirstOccurrenceOf ("=", false, false));

        if (options.preset.isNotEmpty())
            host.loadPreset (options.preset);

        for (const auto& [id, value] : options.settings)
            if (const auto notice = host.setParameter (id, value); notice.isNotEmpty())
                std::cerr << "velorn-render: " << notice << "\n";

        // What the run's settings were, kept now and written with the other
        // files once the render has succeeded: a failed run leaves no file.
        const auto presetToSave = options.savePresetFile != juce::File() ? host.capturePreset() : velorn::PresetValues();
        const auto stateToSave = options.saveStateFile != juce::File() ? host.getState() : juce::MemoryBlock();

        std::unique_ptr<OutputTarget> metersTarget;
        std::unique_ptr<velorn::CheckedFileStream> meters;

        if (options.metersFile != juce::File())
        {
            metersTarget = std::make_unique<OutputTarget> (options.metersFile, options.metersFile.getFullPathName().toStdString());
            meters = std::make_unique<velorn::CheckedFileStream> (metersTarget->getFile());

            if (! meters->openedOk())
                throw RenderError ("cannot write " + options.metersFile.getFullPathName().toStdString());
        }

        std::unique_ptr<WindowSnapshot> window;

        if (wantsSnapshot)
            window = std::make_unique<WindowSnapshot> (*host.getBuiltIn(), options.snapshotWidth, options.snapshotHeight,
                                                      snapshotViews.indexOf (options.snapshotView));

        WavFileWriter output (options.output, input.sampleRate, input.channels, options.bitsPerSample);
        ProgressBar bar (input);
        const auto seconds = (double) input.length / input.sampleRate;
        const auto afterEachBlock = [&] (double done)
        {
            // A meters file the disk no longer takes stops the run where it
            // is, as the output does, rather than at the end of a long file.
            if (meters != nullptr && meters->hasFailed())
                metersTarget->requireWritten (meters->finish());

            bar.show (done);

            if (window != nullptr)
                window->watch (done * seconds, seconds);
        };

        const auto summary = renderAudio (host, input, output, options.blockSize, meters.get(), afterEachBlock,
                                          key.has_value() ? &*key : nullptr);

        // Every file is written whole and checked before any is put in
        // place: one that cannot be (a full disk) leaves them all as they were.
        output.finish();
        std::vector<std::unique_ptr<OutputTarget>> others;

        if (window != nullptr)
            others.push_back (window->write (options.snapshotFile));

        if (meters != nullptr)
        {
            metersTarget->requireWritten (meters->finish());
            meters.reset();
            others.push_back (std::move (metersTarget));
        }

        if (options.savePresetFile != juce::File())
            others.push_back (RenderHost::writePreset (options.savePresetFile, presetToSave));

        if (options.saveStateFile != juce::File())
            others.push_back (RenderHost::writeState (options.saveStateFile, stateToSave));

        output.commit();

        for (auto& file : others)
            file->commit();

        if (const auto clipped = options.bitsPerSample == 24 ? output.getSamplesBeyondFullScale() : 0; clipped > 0)
            std::cerr << "velorn-render: " << clipped << " samples beyond full scale were clipped in the 24-bit output"
                         " (a 32-bit float file keeps them)\n";

        auto& report = writesToStandardOutput (options) ? std::cerr : std::cout;
        report << "wrote " << options.output.getFullPathName() << "\n";

        if (wantsSnapshot)
            report << "wrote " << options.snapshotFile.getFullPathName() << "\n";

        report << formatSummary (summary);
        return 0;
    }
}

int main (int argc, char** argv)
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    if (args.contains ("--help") || args.contains ("-h"))
    {
        std::cout << usageText;
        return 0;
    }

    if (args.contains ("--version"))
    {
        std::cout << "velorn-render " << VELORN_VERSION << "\n";
        return 0;
    }

    try
    {
        const auto options = parseOptions (args);
        PipeReadersLetGoOnFailure pipeReaders (options);

        // The display must exist before JUCE's windowing starts.
        std::unique_ptr<VirtualDisplay> display;

        if (options.snapshotFile != juce::File() && VirtualDisplay::isNeeded())
            display = std::make_unique<VirtualDisplay>();

        juce::ScopedJuceInitialiser_GUI juce;
        const auto result = run (options);

        if (result == 0)
            pipeReaders.runSucceeded();

        return result;
    }
    catch (const UsageError& e)
    {
        std::cerr << "velorn-render: " << e.what() << "\n" << usageText;
        return 2;
    }
    catch (const RenderError& e)
    {
        std::cerr << "velorn-render: error: " << e.what() << "\n";
        return 1;
    }
    catch (const std::bad_alloc&)
    {
        std::cerr << "velorn-render: error: not enough memory for this run\n";
        return 1;
    }
}
