/*
 * Runs audio through a RenderHost's processor chunk by chunk and gathers what the summary shows.
 * configureBuses has to come before renderAudio, which takes its channel counts from the bus
 * layout already in place. A RenderInput hides whether the samples come from a file or from
 * memory; each chunk read from it is processed in blocks, overwritten with the result and handed
 * to the writer. After each block the readings that the built-in processor publishes are
 * collected, or a hosted plug-in's gain reduction meter if it has one, and formatSummary turns the
 * totals into text.
 */
#include "Renderer.h"

#include "RenderError.h"

#include <cmath>

namespace velorn::render
{
namespace
{
    bool isOn (VelornAudioProcessor& p, const char* id)
    {
        const auto* value = p.parameters.getRawParameterValue (id);
        return value != nullptr && value->load() >= 0.5f;
    }

    /** One line per module: what it did over the whole render. */
    juce::StringArray describeModules (VelornAudioProcessor& p, const RenderSummary& s)
    {
        // The switches are read as they stand at the end of the render, while the figures cover
        // all of it, so gateOpenFraction and the two maxima have to be filled in first. The 0.05
        // limits fit the one decimal printed: 0.04 dB would read as 0.0 dB.
        juce::StringArray lines;

        if (! isOn (p, "gateOn"))
            lines.add ("gate: off");
        else if (s.deepestGateDb < 0.05f)
            lines.add ("gate: stayed open, the signal never fell below its threshold");
        else
            lines.add ("gate: closed " + juce::String ((1.0 - s.gateOpenFraction) * 100.0, 1) + " % of the time, up to "
                       + juce::String (s.deepestGateDb, 1) + " dB of attenuation");

        auto bands = 0;

        for (const auto* id : { "lowOn", "lowMidOn", "mid1On", "mid2On", "highMidOn", "highOn" })
            bands += isOn (p, id) ? 1 : 0;

        // Each cut needs the filters' common switch as well as its own, and an EQ that is on
        // without a band counts as off.
        const auto filtersIn = isOn (p, "filtersOn");
        const auto lowCut = filtersIn && isOn (p, "highPassOn");
        const auto highCut = filtersIn && isOn (p, "lowPassOn");
        const auto eqIn = isOn (p, "eqOn") && bands > 0;
        juce::StringArray shaping;

        if (eqIn)
            shaping.add (juce::String (bands) + (bands == 1 ? " band" : " bands"));
        if (lowCut)
            shaping.add ("the low cut");
        if (highCut)
            shaping.add ("the high cut");

        lines.add (shaping.isEmpty() ? juce::String ("EQ: off")
                                     : "EQ: " + shaping.joinIntoString (" and ") + " shaped the tone (on "
                                           + velorn::vectorPathName (p.getChannelStrip().getVectorPath()) + ")");

        if (! isOn (p, "compressorOn"))
            lines.add ("compressor: off");
        else if (s.maximumReductionDb < 0.05f)
            lines.add ("compressor: did not reduce, the signal stayed below its threshold");
        else
            lines.add ("compressor: reduced the level by up to " + juce::String (s.maximumReductionDb, 1) + " dB");

        return lines;
    }

    float toDb (float peak) noexcept
    {
        // Zero has no logarithm, so silence gets the floor of -100 dB; a peak of 0.5 gives about
        // -6.02 and 1.0 gives 0.
        return peak > 0.0f ? juce::jmax (20.0f * std::log10 (peak), -100.0f) : -100.0f;
    }

    /** Frames read and written at a time: whole blocks, about 64 k frames,
        so a render holds a few megabytes however long the file is. */
    int chunkFramesFor (int blockSize) noexcept
    {
        constexpr int framesPerChunk = 65536;
        // The division rounds down to whole blocks, so only the last block of the input can be
        // short: 512 gives 128 blocks or 65536 frames, 1000 gives 65 blocks or 65000. jmax keeps
        // at least one block, and blockSize must not be 0.
        return blockSize * juce::jmax (1, framesPerChunk / blockSize);
    }

    /** Raises each channel's peak to the chunk's. */
    void raisePeaks (std::array<float, 2>& peaks, const juce::AudioBuffer<float>& chunk, int channels, int n)
    {
        for (int c = 0; c < channels; ++c)
            peaks[(size_t) c] = juce::jmax (peaks[(size_t) c], chunk.getMagnitude (c, 0, n));
    }

    void writeMetersHeader (juce::OutputStream& out)
    {
        out << "block,start_sample,input_db_l,input_db_r,output_db_l,output_db_r,comp_reduction_db,"
               "gate_gain_db,gate_open,scope_input,scope_output,scope_reduction_db\n";
    }

    void writeMetersRow (juce::OutputStream& out, juce::int64 block, juce::int64 start, VelornAudioProcessor& p)
    {
        // The write position is one past the newest entry. Adding the size before taking one away
        // keeps position 0 from going below zero: it gives the last slot.
        const auto newest = (size_t) ((p.gateScopeWritePos.load() + VelornAudioProcessor::gateScopeSize - 1)
                                      % VelornAudioProcessor::gateScopeSize);
        out << block << "," << start << ","
            << p.inputLevelDb[0].load() << "," << p.inputLevelDb[1].load() << ","
            << p.outputLevelDb[0].load() << "," << p.outputLevelDb[1].load() << ","
            << p.compReductionDb.load() << "," << p.gateGainDb.load() << ","
            << (p.gateOpen.load() ? 1 : 0) << ","
            << p.gateScopeInput[newest].load() << "," << p.gateScopeOutput[newest].load() << ","
            << p.gateScopeReductionDb[newest].load() << "\n";
    }
}

RenderInput inputFrom (AudioFileReader& file)
{
    // The function refers to file instead of owning it, so file has to outlive the RenderInput.
    return { file.getNumChannels(), file.getLength(), file.getSampleRate(),
             [&file] (juce::AudioBuffer<float>& dest, juce::int64 start, int n) { file.read (dest, start, n); } };
}

RenderInput inputFrom (const AudioData& audio)
{
    return { audio.samples.getNumChannels(), audio.samples.getNumSamples(), audio.sampleRate,
             [&audio] (juce::AudioBuffer<float>& dest, juce::int64 start, int n)
             {
                 for (int c = 0; c < audio.samples.getNumChannels(); ++c)
                     dest.copyFrom (c, 0, audio.samples, c, (int) start, n);
             } };
}

void requireSameRate (const RenderInput& key, const RenderInput& input)
{
    // Key and input are read at the same frame positions and nothing is resampled, so with
    // different rates the two would drift apart.
    if (key.sampleRate != input.sampleRate)
        throw RenderError ("the key's sample rate (" + juce::String (key.sampleRate).toStdString() + " Hz) differs from the input's ("
                           + juce::String (input.sampleRate).toStdString() + " Hz)");
}

void configureBuses (juce::AudioProcessor& processor, int fileChannels, int keyChannels)
{
    const auto processed = juce::jmin (fileChannels, 2);

    // The main buses carry the file; a second input bus, where the plug-in
    // has one, is its key input: the key file's channels, or off.
    auto layoutOf = [&processor] (int channels, int keyBusChannels)
    {
        auto layout = processor.getBusesLayout();
        layout.inputBuses.set (0, juce::AudioChannelSet::canonicalChannelSet (channels));
        layout.outputBuses.set (0, juce::AudioChannelSet::canonicalChannelSet (channels));

        if (layout.inputBuses.size() > 1)
            layout.inputBuses.set (1, keyBusChannels > 0 ? juce::AudioChannelSet::canonicalChannelSet (keyBusChannels)
                                                         : juce::AudioChannelSet::disabled());

        return layout;
    };

    // A plug-in that only runs in stereo (as JUCE-built LV2s do) gets a mono
    // file on both of its channels, as a host feeds a mono track into it; a
    // key input it cannot switch off gets silence.
    auto accepted = false;

    // The first accepted layout wins, nearest to the files first. A mono file without a key tries
    // 1 channel with the key off, then 1 with a stereo key bus, then the same two with 2 channels.
    // A mono key is offered as 1 channel, then as 2.
    for (const auto channels : { processed, 2 })
    {
        for (const auto keyBusChannels : { keyChannels, keyChannels > 0 ? 2 : 0, 2 })
        {
            if (! accepted && (channels == processed || processed == 1))
                accepted = processor.setBusesLayout (layoutOf (channels, keyBusChannels));
        }
    }

    if (! accepted)
        throw RenderError ("the plug-in does not accept " + juce::String (processed).toStdString() + " channel(s)");
}

RenderSummary renderAudio (RenderHost& host, const RenderInput& input, WavFileWriter& output, int blockSize,
                           juce::OutputStream* meters, const std::function<void (double)>& afterEachBlock, const RenderInput* key)
{
    auto& processor = host.getProcessor();
    const auto processed = juce::jmin (input.channels, 2);
    const auto keyChannels = key != nullptr ? juce::jmin (key->channels, 2) : 0;

    if (keyChannels > 0 && processor.getBusCount (true) < 2)
        throw RenderError ("the plug-in has no key input");

    if (key != nullptr)
        requireSameRate (*key, input);

    const auto pluginChannels = processor.getMainBusNumInputChannels();

    processor.setRateAndBufferSizeDetails (input.sampleRate, blockSize);
    processor.prepareToPlay (input.sampleRate, blockSize);

    RenderSummary summary;
    summary.samples = input.length;
    summary.processedChannels = processed;

    auto* builtIn = host.getBuiltIn();
    juce::AudioProcessorParameter* reductionMeter = nullptr;

    for (auto* parameter : processor.getParameters())
        if (parameter->getName (100) == "Gain Reduction Meter")
            reductionMeter = parameter;

    if (meters != nullptr)
        writeMetersHeader (*meters);

    // These come from the accepted layout, not from the key file: a bus that could not be switched
    // off has channels even without a key. After a stereo main input the key starts at channel 2.
    const auto keyBusChannels = processor.getBusCount (true) > 1 ? processor.getChannelCountOfBus (true, 1) : 0;
    const auto keyStart = keyBusChannels > 0 ? processor.getChannelIndexInProcessBlockBuffer (true, 1, 0) : 0;
    // One buffer carries all the buses for input and output, so it needs the larger total: stereo
    // in, stereo key and stereo out take max(4, 2) = 4 channels.
    const auto blockChannels = juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels(), pluginChannels);
    summary.keyChannels = keyChannels > 0 ? keyBusChannels : 0;

    const auto chunkFrames = chunkFramesFor (blockSize);
    juce::AudioBuffer<float> chunk (input.channels, chunkFrames);
    juce::AudioBuffer<float> keyChunk (key != nullptr ? key->channels : 0, chunkFrames);
    juce::AudioBuffer<float> block (blockChannels, blockSize);
    juce::MidiBuffer midi;
    std::array<float, 2> inputPeaks {}, outputPeaks {};
    juce::int64 openBlocks = 0, blocks = 0;

    for (juce::int64 chunkStart = 0; chunkStart < summary.samples; chunkStart += chunkFrames)
    {
        const auto chunkLength = (int) juce::jmin ((juce::int64) chunkFrames, summary.samples - chunkStart);
        input.read (chunk, chunkStart, chunkLength);
        // This has to come before the blocks run, as they overwrite chunk with their output.
        raisePeaks (inputPeaks, chunk, processed, chunkLength);

        if (key != nullptr)
        {
            // Past the key's end, the key input hears silence.
            const auto keyHeld = (int) juce::jlimit ((juce::int64) 0, (juce::int64) chunkLength, key->length - chunkStart);
            // Clearing first removes the previous chunk's key, so what lies past keyHeld is
            // silence. A key of 70000 samples fills 4464 frames of the chunk that starts at 65536.
            keyChunk.clear();

            if (keyHeld > 0)
                key->read (keyChunk, chunkStart, keyHeld);
        }

        for (int offset = 0; offset < chunkLength; offset += blockSize, ++blocks)
        {
            const auto start = chunkStart + offset;
            const auto n = juce::jmin (blockSize, chunkLength - offset);
            block.setSize (blockChannels, n, false, false, true);
            // Channels that nothing is copied into, such as a key bus without a key, have to be
            // silent instead of holding the last block's output.
            block.clear();

            for (int c = 0; c < pluginChannels; ++c)
                block.copyFrom (c, 0, chunk, juce::jmin (c, processed - 1), offset, n);

            // A mono key feeds both channels of a stereo key input.
            for (int c = 0; c < keyBusChannels && keyChannels > 0; ++c)
                block.copyFrom (keyStart + c, 0, keyChunk, juce::jmin (c, keyChannels - 1), offset, n);

            processor.processBlock (block, midi);

            // For a mono file only the processor's first channel is kept. Channels past the second
            // are not processed and keep the samples read.
            for (int c = 0; c < processed; ++c)
                chunk.copyFrom (c, offset, block, c, 0, n);

            if (builtIn != nullptr)
            {
                // The published gains are negative while they reduce, so the sign is turned: -6
                // counts as 6 dB.
                summary.maximumReductionDb = juce::jmax (summary.maximumReductionDb, -builtIn->compReductionDb.load());
                summary.deepestGateDb = juce::jmax (summary.deepestGateDb, -builtIn->gateGainDb.load());
                openBlocks += builtIn->gateOpen.load() ? 1 : 0;

                if (meters != nullptr)
                    writeMetersRow (*meters, blocks, start, *builtIn);
            }
            else if (reductionMeter != nullptr)
            {
                // The meter's full value of 1 counts as 24 dB, so 0.25 gives 6 dB.
                summary.maximumReductionDb = juce::jmax (summary.maximumReductionDb, reductionMeter->getValue() * 24.0f);
            }

            if (afterEachBlock)
                afterEachBlock ((double) (start + n) / (double) summary.samples);
        }

        raisePeaks (outputPeaks, chunk, processed, chunkLength);
        output.write (chunk, chunkLength);
    }

    processor.releaseResources();

    if (builtIn != nullptr && blocks > 0)
    {
        // describeModules reads the fraction, so it is set first. Blocks are counted, not frames,
        // so a short last block weighs as much as a full one.
        summary.gateOpenFraction = (double) openBlocks / blocks;
        summary.moduleReport = describeModules (*builtIn, summary);
    }

    // A mono file's one channel is shown as both.
    for (size_t c = 0; c < 2; ++c)
    {
        summary.inputPeakDb[c] = toDb (inputPeaks[juce::jmin (c, (size_t) processed - 1)]);
        summary.outputPeakDb[c] = toDb (outputPeaks[juce::jmin (c, (size_t) processed - 1)]);
    }

    return summary;
}

juce::String formatSummary (const RenderSummary& s)
{
    auto db = [] (float v) { return juce::String (v, 2) + " dBFS"; };
    juce::String text;

    // Both entries are filled for a mono file too, so the loop goes by processedChannels to print
    // one line.
    for (int c = 0; c < s.processedChannels; ++c)
        text << "channel " << (c + 1) << ": input peak " << db (s.inputPeakDb[(size_t) c])
             << ", output peak " << db (s.outputPeakDb[(size_t) c]) << "\n";

    text << "maximum compressor reduction: " << juce::String (s.maximumReductionDb, 2) << " dB\n";
    // A negative fraction means that the gate was not measured; renderAudio sets it only for the
    // built-in processor.
    text << "gate open: " << (s.gateOpenFraction < 0.0 ? juce::String ("n/a")
                                                       : juce::String (s.gateOpenFraction * 100.0, 1) + " % of blocks") << "\n";
    text << "samples: " << s.samples << "\n";

    if (! s.moduleReport.isEmpty())
    {
        text << "what the modules did:\n";

        for (const auto& line : s.moduleReport)
            text << "  " << line << "\n";
    }

    return text;
}

} // namespace velorn::render
