// Hosts Velorn (in process, and its built VST3 and LV2) beside Debian's LSP
// plug-ins in one process and times them on the same signal: stereo white
// noise at -12 dBFS, 48 kHz, blocks of 512. Every figure is the median of
// several runs. Before it is timed, each configuration must prove on test
// signals that it does what its settings demand (its EQ response, its
// compressor's reduction, its gate's attenuation); one that does not is not
// reported. Run it with bench/run-peer-comparison.sh.

#include "RenderError.h"
#include "RenderHost.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <cmath>
#include <random>

using velorn::render::RenderHost;

namespace
{
    constexpr double sampleRate = 48000.0;
    // The processors are prepared for this size and always handed blocks of exactly this length,
    // so any change here also changes the noise loop, the settling tests and the figure per frame.
    constexpr int blockSize = 512;
    constexpr int blocksPerRun = 4000;   // about 43 s of audio
    // An odd count makes the median a figure that was really measured: after sorting, index 7 / 2
    // = 3 has three runs on either side.
    constexpr int runs = 7;

    // An LV2 plug-in is identified by its URI, so RenderHost receives these where Velorn's own
    // builds are given as paths.
    const char* const lspEqualiser = "http://lsp-plug.in/plugins/lv2/para_equalizer_x16_stereo";
    const char* const lspCompressor = "http://lsp-plug.in/plugins/lv2/compressor_stereo";
    const char* const lspGate = "http://lsp-plug.in/plugins/lv2/gate_stereo";

    // Makes 64 blocks of noise, about 0.68 s, which the timing loop replays. The fixed seed gives
    // every peer identical samples, and since channels are filled one after another, they differ
    // from each other while the mono signal equals the stereo one's first channel. The range of
    // ±0.25 puts the peak, not the RMS, at -12 dBFS.
    juce::AudioBuffer<float> whiteNoise (int channels)
    {
        juce::AudioBuffer<float> noise (channels, blockSize * 64);
        std::mt19937 rng (7);
        std::uniform_real_distribution<float> dist (-0.25f, 0.25f);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < noise.getNumSamples(); ++i)
                noise.setSample (c, i, dist (rng));

        return noise;
    }

    /** Prepares the processor as a host does before playing: layout, rate,
        prepare. Side inputs (Velorn's key) are off where the format lets them
        be; where not, their channels stay silent. */
    void prepareAsAHost (juce::AudioProcessor& processor, int channels)
    {
        auto layout = processor.getBusesLayout();
        layout.inputBuses.set (0, juce::AudioChannelSet::canonicalChannelSet (channels));
        layout.outputBuses.set (0, juce::AudioChannelSet::canonicalChannelSet (channels));

        for (int bus = 1; bus < layout.inputBuses.size(); ++bus)
            layout.inputBuses.set (bus, juce::AudioChannelSet::disabled());

        // A refused layout is tried once more with the side inputs at the widths they have now,
        // keeping only the change to the main buses.
        if (! processor.setBusesLayout (layout))
        {
            for (int bus = 1; bus < layout.inputBuses.size(); ++bus)
                layout.inputBuses.set (bus, processor.getChannelLayoutOfBus (true, bus));

            processor.setBusesLayout (layout);
        }

        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    /** A block as wide as all of the processor's buses. */
    int bufferWidth (const juce::AudioProcessor& processor, int channels)
    {
        // processBlock works in place on one buffer that holds inputs and outputs alike, so it
        // needs the larger of the two totals. A stereo processor whose stereo side input could not
        // be disabled needs 4 channels, not 2. The totals depend on the layout, so call this after
        // prepareAsAHost.
        return juce::jmax (channels, processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    }

    /** Median nanoseconds per frame of running the prepared processor. */
    double nanosecondsPerFrame (juce::AudioProcessor& processor, int channels, const std::function<void (int)>& beforeBlock = {})
    {
        const auto source = whiteNoise (channels);
        juce::AudioBuffer<float> block (bufferWidth (processor, channels), blockSize);
        // Channels beyond the signal's own start at zero; the loop below refills only the first
        // ones.
        block.clear();
        juce::MidiBuffer midi;
        std::vector<double> results;

        for (int run = 0; run < runs; ++run)
        {
            const auto start = std::chrono::steady_clock::now();

            for (int b = 0; b < blocksPerRun; ++b)
            {
                // Runs inside the timed stretch on purpose: what a parameter change costs is part
                // of the figure.
                if (beforeBlock)
                    beforeBlock (b);

                // The previous call overwrote the block with its output, so the input is copied in
                // afresh. This copy is timed too, equally for peers with the same channel count.
                // Block 64 wraps round to the start of the noise.
                for (int c = 0; c < channels; ++c)
                    block.copyFrom (c, 0, source, c, (b % 64) * blockSize, blockSize);

                processor.processBlock (block, midi);
            }

            const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
            // A frame is one sample on all channels together. A run has 4000 * 512 = 2,048,000 of
            // them, so a run of 20.48 ms gives 10 ns per frame.
            results.push_back (elapsed.count() / (blocksPerRun * (double) blockSize));
        }

        std::sort (results.begin(), results.end());
        return results[results.size() / 2];
    }

    /** What a processor does to a steady signal once settled: output RMS over
        input RMS in dB, over the last quarter of two seconds. */
    double gainOnSignal (juce::AudioProcessor& processor, int channels, const std::function<float (int)>& signal)
    {
        // Rounds down to 187 blocks. Measuring starts at block 187 * 3 / 4 = 140, which leaves 47
        // blocks, about half a second, after some 1.5 s for filters and envelopes to settle.
        constexpr int blocks = (int) (2.0 * sampleRate) / blockSize;
        juce::AudioBuffer<float> block (bufferWidth (processor, channels), blockSize);
        block.clear();
        juce::MidiBuffer midi;
        double in = 0.0, out = 0.0;

        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i)
                for (int c = 0; c < channels; ++c)
                    block.setSample (c, i, signal (b * blockSize + i));

            const auto measured = b >= blocks * 3 / 4;

            // The input's energy has to be summed before processBlock, which replaces it with the
            // output in the same buffer.
            if (measured)
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        in += juce::square ((double) block.getSample (c, i));

            processor.processBlock (block, midi);

            if (measured)
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        out += juce::square ((double) block.getSample (c, i));
        }

        // The sums are energies, hence 10 and not 20 times the logarithm; both cover the same
        // number of samples, so the means cancel out. The floor keeps digital silence finite: a
        // silent output for noise of amplitude 0.001 comes to roughly -282 dB.
        return 10.0 * std::log10 (std::max (out, 1.0e-30) / std::max (in, 1.0e-30));
    }

    // The phase follows from the sample index alone, so the wave runs on unbroken across blocks
    // and every channel gets the same value.
    std::function<float (int)> sine (double frequency, float amplitude)
    {
        return [=] (int n) { return amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * n / sampleRate); };
    }

    // Noise without state: the value depends only on the index, so asking once per channel gives
    // all channels the same sample, and each test repeats exactly.
    std::function<float (int)> quietNoise (float amplitude)
    {
        return [amplitude] (int n)
        {
            // Unsigned arithmetic wraps by definition. The remainder lies in 0 to 2000, which the
            // next line maps to -amplitude to +amplitude; index 0 gives 12345 % 2001 = 339, or
            // -0.661 times the amplitude.
            const auto hashed = ((std::uint32_t) n * 1103515245u + 12345u) % 2001u;
            return amplitude * (float) hashed / 1000.0f - amplitude;
        };
    }

    /** A check that the processor does what its settings demand, or why not. */
    struct Proof
    {
        const char* what;
        std::function<float (int)> signal;
        // Bounds on the settled gain, both inclusive.
        double lowestDb, highestDb;
    };

    // Runs the tests one after another on the same processor without resetting it; the settling
    // time in gainOnSignal keeps one test's tail out of the next. An empty string means that each
    // gain lay within its bounds.
    juce::String failedProofs (juce::AudioProcessor& processor, int channels, const std::vector<Proof>& proofs)
    {
        juce::StringArray failures;

        for (const auto& proof : proofs)
        {
            const auto db = gainOnSignal (processor, channels, proof.signal);

            if (db < proof.lowestDb || db > proof.highestDb)
                failures.add (juce::String (proof.what) + " gave " + juce::String (db, 1) + " dB, not " + juce::String (proof.lowestDb, 0)
                              + " to " + juce::String (proof.highestDb, 0) + " dB");
        }

        return failures.joinIntoString ("; ");
    }

    /** Sets a hosted parameter by identifier to a plain number or to one of its labels. */
    void set (RenderHost& host, const char* id, const juce::String& value)
    {
        // Digits, point and minus sign alone make it a plain number, which the host converts
        // itself; anything else, such as "Hi-pass", is looked up as a label.
        if (value.containsOnly ("0123456789.-"))
        {
            host.setParameter (id, value);
            return;
        }

        for (auto* parameter : host.getProcessor().getParameters())
        {
            const auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);

            // The identifier may carry a prefix that ends in a colon. Matching the colon as well
            // stops a short name from matching the tail of a longer one.
            if (hosted == nullptr || ! (hosted->getParameterID() == id || hosted->getParameterID().endsWith (juce::String (":") + id)))
                continue;

            // The host shows a label for a band of normalised values around
            // the port value and rounds; the plug-in may truncate. The middle
            // of the band is the label's port value exactly.
            int first = -1, last = -1;

            // Scans the normalised range in steps of 0.001 for the first unbroken band that shows
            // the label. A label shown from step 250 to 310 is set to 560 / 2000 = 0.28.
            for (int step = 0; step <= 1000; ++step)
            {
                if (parameter->getText ((float) step / 1000.0f, 64) == value)
                {
                    first = first < 0 ? step : first;
                    last = step;
                }
                else if (first >= 0)
                {
                    // The band has ended; going on could join it to a later one with the same
                    // text.
                    break;
                }
            }

            if (first >= 0)
            {
                parameter->setValueNotifyingHost ((float) (first + last) / 2000.0f);
                return;
            }
        }

        // Reached when no parameter matches the identifier or none of its steps shows the label.
        // Throwing keeps a misconfigured peer from being timed.
        throw velorn::render::RenderError (std::string ("no label ") + value.toStdString() + " for " + id);
    }

    // Switches on both cuts and all six bands, so that none of the eight sections is left out of
    // the timing, and gives each band a gain of 3 to make it do real work.
    void setVelornEq (RenderHost& host)
    {
        for (const auto* id : { "filtersOn", "highPassOn", "lowPassOn", "eqOn", "lowOn", "lowMidOn", "mid1On", "mid2On", "highMidOn", "highOn" })
            host.setParameter (id, "1");

        for (const auto* id : { "lowGain", "lowMidGain", "mid1Gain", "mid2Gain", "highMidGain", "highGain" })
            host.setParameter (id, "3");

        host.setParameter ("highPass", "40");
        host.setParameter ("lowPass", "16000");
    }

    // Adds the gate and the compressor to the full EQ. Their thresholds and ratio are left alone,
    // and the bounds in allProofs count on the values they then have.
    void setVelornAll (RenderHost& host)
    {
        setVelornEq (host);
        host.setParameter ("gateOn", "1");
        host.setParameter ("compressorOn", "1");
    }

    /** Eight filters of the LSP equaliser, the same shapes as Velorn's EQ. */
    void setLspEq (RenderHost& host)
    {
        // The three arrays' entries belong together by index: filter 0 is a Hi-pass at 40, filter
        // 7 a Hi-shelf at 12000.
        const char* types[] = { "Hi-pass", "Lo-pass", "Lo-shelf", "Bell", "Bell", "Bell", "Bell", "Hi-shelf" };
        const char* frequencies[] = { "40", "16000", "100", "350", "800", "1600", "3000", "12000" };

        for (int k = 0; k < 8; ++k)
        {
            const auto suffix = juce::String (k);
            // The raw pointer belongs to a temporary string that lives until the end of this
            // statement, long enough for the call but not to be kept.
            set (host, ("ft_" + suffix).toRawUTF8(), types[k]);
            set (host, ("f_" + suffix).toRawUTF8(), frequencies[k]);
            // This gain is a linear factor: 20 * log10 (1.4125) is 3 dB. The two cuts, k = 0 and
            // 1, stay at unity.
            set (host, ("g_" + suffix).toRawUTF8(), k < 2 ? "1" : "1.4125");
            set (host, ("q_" + suffix).toRawUTF8(), "0.9");
        }
    }

    /** The LSP equaliser's filter types are set by their labels; read them back. */
    juce::String describeLspFilters (RenderHost& host)
    {
        juce::StringArray types;

        for (auto* parameter : host.getProcessor().getParameters())
            if (const auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
                for (int k = 0; k < 8; ++k)
                    if (hosted->getParameterID().endsWith ("ft_" + juce::String (k)))
                        types.add (parameter->getText (parameter->getValue(), 64));

        return types.joinIntoString (", ");
    }

    void report (const char* what, double ns) { std::cout << "  " << what << ": " << juce::String (ns, 2) << " ns per frame\n"; }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    // Exit code 2 means wrong usage; 1 means a failed proof or an exception.
    if (argc < 3)
    {
        std::cerr << "usage: velorn_peer_comparison VELORN.vst3 VELORN.lv2\n";
        return 2;
    }

    try
    {
        // One host for each configuration, so that no settings or signal state carry over from one
        // peer to another.
        RenderHost inProcessAll ({}), inProcessEq ({}), inProcessMono ({}), inProcessChanging ({});
        RenderHost vst3 (argv[1]), lv2 (argv[2]);
        RenderHost lspEq (lspEqualiser), lspComp (lspCompressor), lspGateHost (lspGate);

        // What each configuration must do to a test signal before its time counts.
        const std::vector<Proof> eqProofs {
            { "a 1600 Hz sine (+3 dB bell)", sine (1600.0, 0.1f), 2.0, 8.0 },
            { "a 25 Hz sine (low cut at 40 Hz)", sine (25.0, 0.1f), -40.0, -2.0 },
        };
        // With the compressor on, its automatic make-up (6.75 dB at -18 dB and
        // 4:1) lifts everything below the threshold.
        const std::vector<Proof> allProofs {
            { "a 1600 Hz sine (+3 dB bell, +6.75 dB make-up)", sine (1600.0, 0.1f), 8.0, 12.0 },
            { "a 25 Hz sine (low cut at 40 Hz, +6.75 dB make-up)", sine (25.0, 0.1f), -30.0, 5.0 },
            { "a loud 1600 Hz sine (compressor, threshold -18 dB)", sine (1600.0, 0.9f), -30.0, 1.0 },
            { "noise at -60 dBFS (gate, threshold -45 dB)", quietNoise (0.001f), -200.0, -20.0 },
        };
        // The sine peaks at -0.9 dBFS, about 11 dB over the threshold. A ratio of 4 would take
        // some 8 dB off that peak, and the proof asks for at least 2.
        const std::vector<Proof> compressorProofs { { "a loud 1600 Hz sine (threshold -12 dB, ratio 4)", sine (1600.0, 0.9f), -30.0, -2.0 } };
        // The lower bound matters too: an output of pure digital silence measures about -282 dB
        // and is refused, so a processor that puts out nothing does not pass for a closed gate.
        const std::vector<Proof> gateProofs { { "noise at -60 dBFS (below the threshold)", quietNoise (0.001f), -200.0, -20.0 } };

        // Only a host with Velorn in process can be used here, as the pointer is dereferenced
        // unchecked. The reference is used by a peer's callback, so the host must outlive the
        // peers.
        auto& changing = *inProcessChanging.getBuiltIn();

        struct Peer
        {
            const char* name;
            // Not owned: the hosts are declared before the list of peers and outlive it.
            RenderHost& host;
            int channels;
            std::function<void (RenderHost&)> configure;
            std::vector<Proof> proofs;
            std::function<void (int)> beforeBlock;
            double ns = 0.0;
            // Empty means proven. Otherwise ns stays 0 and must not enter any ratio.
            juce::String failure = {};
        };

        const auto nothing = [] (RenderHost&) {};
        // The order is fixed: the goals further down pick their figures by index, 0 to 5 for
        // Velorn and 6 to 8 for the LSP plug-ins. Add new peers at the end or adjust those
        // indices.
        std::vector<Peer> peers {
            { "Velorn, all modules, in process", inProcessAll, 2, setVelornAll, allProofs, {} },
            { "Velorn, all modules, VST3", vst3, 2, setVelornAll, allProofs, {} },
            { "Velorn, all modules, LV2", lv2, 2, setVelornAll, allProofs, {} },
            { "Velorn, EQ with all eight sections, in process", inProcessEq, 2, setVelornEq, eqProofs, {} },
            { "Velorn, all modules, mono, in process", inProcessMono, 1, setVelornAll, allProofs, {} },
            { "Velorn, all modules, a parameter change every block", inProcessChanging, 2, setVelornAll, allProofs,
              [&changing] (int b)
              {
                  auto* threshold = changing.parameters.getParameter ("compThreshold");
                  // Alternating values make every block a real change, also between runs: block
                  // 3999 sets -19 and the next run's block 0 sets -20. The proofs run without this
                  // callback and see the threshold unchanged.
                  threshold->setValueNotifyingHost (threshold->convertTo0to1 (b % 2 == 0 ? -20.0f : -19.0f));
              } },
            { "LSP para_equalizer_x16_stereo, 8 filters", lspEq, 2, setLspEq, eqProofs, {} },
            { "LSP compressor_stereo, defaults", lspComp, 2, nothing, compressorProofs, {} },
            { "LSP gate_stereo, defaults", lspGateHost, 2, nothing, gateProofs, {} },
        };

        std::cout << "Stereo, 48 kHz, blocks of 512, white noise at -12 dBFS; medians of " << runs << " runs\n";

        for (auto& peer : peers)
        {
            // Settings go in after preparing: preparing a hosted LV2 makes a new
            // instance of the plug-in, which would start from its defaults.
            auto& processor = peer.host.getProcessor();
            prepareAsAHost (processor, peer.channels);
            peer.configure (peer.host);
            // The proofs use the very instance and settings that are timed next.
            peer.failure = failedProofs (processor, peer.channels, peer.proofs);

            if (peer.failure.isEmpty())
                peer.ns = nanosecondsPerFrame (processor, peer.channels, peer.beforeBlock);

            processor.releaseResources();

            // Compares addresses to find the equaliser's host. The filter types are printed even
            // if its proofs failed, which helps to tell a wrong type from a wrong gain.
            if (&peer.host == &lspEq)
                std::cout << "LSP equaliser filters: " << describeLspFilters (lspEq) << "\n";
        }

        auto failed = false;

        for (const auto& peer : peers)
        {
            if (peer.failure.isEmpty())
            {
                report (peer.name, peer.ns);
            }
            else
            {
                std::cout << "  NOT REPORTED " << peer.name << ": " << peer.failure << "\n";
                failed = true;
            }
        }

        // Stops before the goals, since an unproven peer has 0 ns and would turn the ratios into
        // divisions by zero or false wins. Peers that passed have been printed by now.
        if (failed)
        {
            std::cerr << "velorn_peer_comparison: a configuration did not do what its settings demand\n";
            return 1;
        }

        const auto velornAll = peers[0].ns, velornVst3 = peers[1].ns, velornLv2 = peers[2].ns, velornEq = peers[3].ns;
        const auto velornMono = peers[4].ns, velornChanging = peers[5].ns;
        // The three LSP plug-ins together stand for the work of Velorn's modules, as if run one
        // after another.
        const auto lspChain = peers[6].ns + peers[7].ns + peers[8].ns;
        report ("LSP chain (sum of the three)", lspChain);
        // Figures are per frame, not per sample, so a cost that grew strictly with the channel
        // count would show 50 %.
        std::cout << "  mono: " << juce::String (100.0 * velornMono / velornAll, 1) << " % of stereo\n";

        // Only prints the verdict: a goal that is not met leaves the exit code at 0.
        auto goal = [] (const char* text, bool met, const juce::String& figure)
        {
            std::cout << (met ? "met     " : "NOT MET ") << text << ": " << figure << "\n";
        };

        std::cout << "\nGoals\n";
        goal ("1. all modules at most 12 ns per frame", velornAll <= 12.0, juce::String (velornAll, 2) + " ns");
        // A chain of 72 ns against 12 ns would just meet this.
        goal ("1. at least 6x faster than the LSP chain", lspChain / velornAll >= 6.0, juce::String (lspChain / velornAll, 2) + "x");
        goal ("2. EQ faster than the LSP equaliser", velornEq < peers[6].ns,
              juce::String (velornEq, 2) + " vs " + juce::String (peers[6].ns, 2) + " ns (" + juce::String (peers[6].ns / velornEq, 2) + "x)");
        goal ("3. changing block at most 1.5x steady (whole-run average)", velornChanging / velornAll <= 1.5, juce::String (velornChanging / velornAll, 2) + "x");
        // One-sided: a plug-in faster than the in-process run also meets it and shows a negative
        // percentage.
        goal ("5. VST3 within 5 % of in process", velornVst3 / velornAll <= 1.05, juce::String (100.0 * (velornVst3 / velornAll - 1.0), 1) + " %");
        goal ("5. LV2 within 5 % of in process", velornLv2 / velornAll <= 1.05, juce::String (100.0 * (velornLv2 / velornAll - 1.0), 1) + " %");
        return 0;
    }
    catch (const std::exception& e)
    {
        std::cerr << "velorn_peer_comparison: " << e.what() << "\n";
        return 1;
    }
}
