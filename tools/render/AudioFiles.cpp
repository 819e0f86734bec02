#include "AudioFiles.h"

#include "AudioChunks.h"
#include "RenderError.h"
#include "core/RegularFile.h"

#include <array>
#include <cstring>
#include <limits>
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

    /** The file's bytes, read from the disk as they are asked for, with
        its data chunk's size set to what follows the chunk's header: for a
        WAV whose writer never wrote it. */
    class WithTheSamplesSized final : public juce::InputStream
    {
    public:
        WithTheSamplesSized (std::unique_ptr<juce::FileInputStream> fileStream, juce::int64 sampleDataStart)
            : source (std::move (fileStream)), sizeFieldAt (sampleDataStart - (juce::int64) sizeof (sizeField))
        {
            const auto held = juce::jmin (source->getTotalLength() - sampleDataStart, (juce::int64) 0xffffffff);
            const auto value = juce::ByteOrder::swapIfBigEndian ((juce::uint32) held);
            std::memcpy (sizeField.data(), &value, sizeof (value));
        }

        juce::int64 getTotalLength() override { return source->getTotalLength(); }
        bool isExhausted() override { return source->isExhausted(); }
        juce::int64 getPosition() override { return source->getPosition(); }
        bool setPosition (juce::int64 position) override { return source->setPosition (position); }

        int read (void* destBuffer, int maxBytesToRead) override
        {
            const auto from = source->getPosition();
            const auto got = source->read (destBuffer, maxBytesToRead);

            for (juce::int64 i = juce::jmax (from, sizeFieldAt); i < juce::jmin (from + got, sizeFieldAt + (juce::int64) sizeField.size()); ++i)
                static_cast<char*> (destBuffer)[i - from] = sizeField[(size_t) (i - sizeFieldAt)];

            return got;
        }

    private:
        std::unique_ptr<juce::FileInputStream> source;
        juce::int64 sizeFieldAt;
        std::array<char, 4> sizeField {};
    };

    bool isReadableSampleSize (const juce::AudioFormatReader& reader) noexcept
    {
        const auto bits = reader.bitsPerSample;
        return reader.usesFloatingPointData ? (bits == 32 || bits == 64) : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    }
}

AudioFileReader::AudioFileReader (const juce::File& file, const char* role)
    : path (file.getFullPathName().toStdString())
{
    if (file.isDirectory())
        throw RenderError (std::string (role) + " file is a folder: " + path);

    if (! file.existsAsFile())
        throw RenderError (std::string (role) + " file not found: " + path);

    // The header is read before the samples and the end is looked for, so
    // the file must be one that can be read in any order; opening a named
    // pipe would wait for a writer for good.
    if (! isRegularFile (file))
        throw RenderError (std::string (role) + " file is a pipe or a device, not a file that can be read in any order: " + path);

    juce::AudioFormatManager formats;
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);

    auto fileStream = std::make_unique<juce::FileInputStream> (file);

    if (fileStream->failedToOpen())
        throw RenderError ("cannot read " + std::string (role) + " file: " + path);

    const auto layout = readChunkLayout (*fileStream);

    if (layout.chunkPastTheEnd.has_value())
        throw RenderError ("damaged " + std::string (role) + " file: its '" + *layout.chunkPastTheEnd
                           + "' chunk runs past the end of the file: " + path);

    std::unique_ptr<juce::InputStream> stream;

    if (layout.samplesUnsized)
        stream = std::make_unique<WithTheSamplesSized> (std::move (fileStream), *layout.sampleDataStart);
    else
        stream = std::move (fileStream);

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

    // An AIFF's frame count, too, is read as a signed number. A file is read
    // a block at a time, so its length is bounded by what it holds (below).
    if (reader->lengthInSamples < 0 || reader->sampleRate < 1000.0 || reader->sampleRate > 1.0e6)
        throw RenderError ("unsupported length or sample rate in " + path);

    // A header written before the recording ended (or never finished)
    // announces more than the file holds: only what it holds is read.
    const auto bytesPerFrame = (juce::int64) reader->numChannels * (juce::int64) (reader->bitsPerSample / 8);
    length = juce::jmin (reader->lengthInSamples, framesHeld (file, layout, bytesPerFrame));

    if (layout.samplesUnsized)
        notice = "the " + std::string (role) + " file's header was never finished (it says the file holds no samples); the "
               + std::to_string (length) + " samples it holds are read";
    else if (length < reader->lengthInSamples)
        notice = "the " + std::string (role) + " file ends " + std::to_string (reader->lengthInSamples - length)
               + " samples before its header says; its " + std::to_string (length) + " samples are read";
}

AudioFileReader::~AudioFileReader() = default;

int AudioFileReader::getNumChannels() const noexcept
{
    return (int) reader->numChannels;
}

double AudioFileReader::getSampleRate() const noexcept
{
    return reader->sampleRate;
}

void AudioFileReader::read (juce::AudioBuffer<float>& dest, juce::int64 start, int n)
{
    jassert (start >= 0 && start + n <= length && dest.getNumChannels() >= getNumChannels() && dest.getNumSamples() >= n);

    if (! reader->read (&dest, 0, n, start, true, true))
        throw RenderError ("cannot read the samples of " + path);
}

AudioData readAudioFile (const juce::File& file, const char* role)
{
    AudioFileReader reader (file, role);

    if (reader.getLength() > std::numeric_limits<int>::max())
        throw RenderError ("too long to read whole: " + file.getFullPathName().toStdString());

    AudioData audio;
    audio.sampleRate = reader.getSampleRate();
    audio.samples.setSize (reader.getNumChannels(), (int) reader.getLength());
    reader.read (audio.samples, 0, audio.samples.getNumSamples());
    return audio;
}

WavFileWriter::WavFileWriter (const juce::File& targetFile, double sampleRate, int channels, int bitsPerSample)
    : target (targetFile), destination (targetFile, targetFile.getFullPathName().toStdString())
{
    if (! target.getParentDirectory().isDirectory())
        throw RenderError ("output folder does not exist: " + target.getParentDirectory().getFullPathName().toStdString());

    auto file = std::make_unique<CheckedFileStream> (destination.getFile());

    if (! file->openedOk())
        throw RenderError ("cannot write next to " + target.getFullPathName().toStdString());

    juce::WavAudioFormat wav;
    writer.reset (wav.createWriterFor (file.get(), sampleRate, (unsigned int) channels, bitsPerSample, {}, 0));

    if (writer == nullptr)
        throw RenderError ("cannot write a WAV file with these channels and rate");

    stream = file.release();   // the writer owns it now
}

WavFileWriter::~WavFileWriter() = default;

void WavFileWriter::write (const juce::AudioBuffer<float>& block, int n)
{
    for (int c = 0; c < (int) writer->getNumChannels(); ++c)
    {
        const auto* channel = block.getReadPointer (c);

        for (int i = 0; i < n; ++i)
            beyondFullScale += std::abs (channel[i]) > 1.0f ? 1 : 0;
    }

    if (! writer->writeFromAudioSampleBuffer (block, 0, n))
    {
        destination.requireWritten (stream->finish());   // says why
        throw RenderError ("cannot write " + target.getFullPathName().toStdString());
    }
}

void WavFileWriter::finish()
{
    writer->flush();   // the header's final sizes
    destination.requireWritten (stream->finish());
}

void WavFileWriter::commit()
{
    // Closing writes the same header again, over itself, and takes no more room.
    writer.reset();
    destination.commit();
}

} // namespace velorn::render
