#include "AudioFiles.h"

#include "AudioChunks.h"
#include "RenderError.h"

#include <string>

namespace velorn::render
{

namespace
{
    constexpr int maximumChannels = 64;

    /** How many frames the file holds from where its samples start. */
    juce::int64 framesHeld (const juce::File& file, const ChunkLayout& layout, juce::int64 bytesPerFrame)
    {
        return juce::jmax ((juce::int64) 0, file.getSize() - layout.sampleDataStart.value_or (0)) / bytesPerFrame;
    }

    /** The file's bytes with its data chunk's size set to what follows the
        chunk's header, for a WAV whose writer never wrote it. */
    std::unique_ptr<juce::InputStream> withTheSamplesSized (const juce::File& file, juce::int64 sampleDataStart)
    {
        juce::MemoryBlock bytes;

        if (! file.loadFileAsData (bytes))
            throw RenderError ("cannot read " + file.getFullPathName().toStdString());

        const auto held = juce::jmin ((juce::int64) bytes.getSize() - sampleDataStart, (juce::int64) 0xffffffff);
        const auto sizeField = juce::ByteOrder::swapIfBigEndian ((juce::uint32) held);
        bytes.copyFrom (&sizeField, (int) sampleDataStart - 4, sizeof (sizeField));
        return std::make_unique<juce::MemoryInputStream> (std::move (bytes));
    }

    bool isReadableSampleSize (const juce::AudioFormatReader& reader) noexcept
    {
        const auto bits = reader.bitsPerSample;
        return reader.usesFloatingPointData ? (bits == 32 || bits == 64) : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    }
}

AudioData readAudioFile (const juce::File& file, const char* role)
{
    const auto path = file.getFullPathName().toStdString();

    if (! file.existsAsFile())
        throw RenderError (std::string (role) + " file not found: " + path);

    juce::AudioFormatManager formats;
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);

    std::unique_ptr<juce::InputStream> stream = file.createInputStream();

    if (stream == nullptr)
        throw RenderError ("cannot read " + std::string (role) + " file: " + path);

    const auto layout = readChunkLayout (*stream);

    if (layout.chunkPastTheEnd.has_value())
        throw RenderError ("damaged " + std::string (role) + " file: its '" + *layout.chunkPastTheEnd
                           + "' chunk runs past the end of the file: " + path);

    if (layout.samplesUnsized)
        stream = withTheSamplesSized (file, *layout.sampleDataStart);

    std::unique_ptr<juce::AudioFormatReader> reader;

    for (auto* format : formats)
    {
        stream->setPosition (0);

        if (auto* r = format->createReaderFor (stream.get(), false))
        {
            stream.release();
            reader.reset (r);
            break;
        }
    }

    if (reader == nullptr)
        throw RenderError ("not a WAV or AIFF file it can read: " + path);

    // JUCE reads the header's channel count as a signed 16-bit number: a
    // count above 32767 arrives as a huge one.
    if (reader->numChannels < 1 || reader->numChannels > (unsigned int) maximumChannels)
        throw RenderError ("unsupported channel count (" + std::to_string (reader->numChannels & 0xffffu) + "; at most "
                           + std::to_string (maximumChannels) + ") in " + path);

    if (! isReadableSampleSize (*reader))
        throw RenderError ("unsupported sample size (" + std::to_string (reader->bitsPerSample) + " bits) in " + path);

    constexpr juce::int64 maximumSamples = 1 << 30;

    // An AIFF's frame count, too, is read as a signed number.
    if (reader->lengthInSamples < 0 || reader->lengthInSamples > maximumSamples || reader->sampleRate < 1000.0 || reader->sampleRate > 1.0e6)
        throw RenderError ("unsupported length or sample rate in " + path);

    // A header written before the recording ended (or never finished)
    // announces more than the file holds: only what it holds is read.
    const auto bytesPerFrame = (juce::int64) reader->numChannels * (juce::int64) (reader->bitsPerSample / 8);
    const auto length = juce::jmin (reader->lengthInSamples, framesHeld (file, layout, bytesPerFrame));

    AudioData audio;
    audio.sampleRate = reader->sampleRate;
    audio.samples.setSize ((int) reader->numChannels, (int) length);

    if (layout.samplesUnsized)
        audio.notice = "the " + std::string (role) + " file's header was never finished (it says the file holds no samples); the "
                     + std::to_string (length) + " samples it holds are read";
    else if (length < reader->lengthInSamples)
        audio.notice = "the " + std::string (role) + " file ends " + std::to_string (reader->lengthInSamples - length)
                     + " samples before its header says; its " + std::to_string (length) + " samples are read";

    if (! reader->read (&audio.samples, 0, (int) length, 0, true, true))
        throw RenderError ("cannot read the samples of " + path);

    return audio;
}

void writeWavFile (const juce::File& file, const AudioData& audio, int bitsPerSample)
{
    if (! file.getParentDirectory().isDirectory())
        throw RenderError ("output folder does not exist: " + file.getParentDirectory().getFullPathName().toStdString());

    juce::TemporaryFile temp (file);

    {
        std::unique_ptr<juce::OutputStream> stream = temp.getFile().createOutputStream();

        if (stream == nullptr)
            throw RenderError ("cannot write next to " + file.getFullPathName().toStdString());

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), audio.sampleRate, (unsigned int) audio.samples.getNumChannels(),
                                 bitsPerSample, {}, 0));

        if (writer == nullptr)
            throw RenderError ("cannot write a WAV file with these channels and rate");

        stream.release();   // the writer owns it now

        if (! writer->writeFromAudioSampleBuffer (audio.samples, 0, audio.samples.getNumSamples()))
            throw RenderError ("writing " + file.getFullPathName().toStdString() + " failed");
    }

    if (! temp.overwriteTargetFileWithTemporary())
        throw RenderError ("cannot replace " + file.getFullPathName().toStdString());
}

juce::int64 countSamplesBeyondFullScale (const juce::AudioBuffer<float>& samples) noexcept
{
    juce::int64 beyond = 0;

    for (int c = 0; c < samples.getNumChannels(); ++c)
    {
        const auto* channel = samples.getReadPointer (c);

        for (int i = 0; i < samples.getNumSamples(); ++i)
            beyond += std::abs (channel[i]) > 1.0f ? 1 : 0;
    }

    return beyond;
}

} // namespace velorn::render
