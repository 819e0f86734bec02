// libFuzzer target for the render tool's reader of WAV and AIFF files. Any
// bytes, as a file, are read or refused with an error: never a crash, a hang
// or an allocation beyond what the file holds. What is read has 1 to 64
// channels and no more samples than the file has bytes.

#include "AudioFiles.h"
#include "RenderError.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // One file for the whole run, removed when the fuzzer exits (no bytes: no file).
    static const juce::TemporaryFile file (".wav");

    if (! file.getFile().replaceWithData (data, size))
        std::abort();

    try
    {
        const auto audio = velorn::render::readAudioFile (file.getFile());
        const auto channels = audio.samples.getNumChannels();

        if (channels < 1 || channels > 64 || (std::int64_t) audio.samples.getNumSamples() * channels > (std::int64_t) size)
            std::abort();
    }
    catch (const velorn::render::RenderError&)
    {
    }

    return 0;
}
