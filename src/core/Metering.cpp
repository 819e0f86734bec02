/*
 * Turns what the signal path measured in a block into values that the editor and the host can
 * read, and counts who is watching the spectrum. The input is mixed to one channel in a ring; the
 * strip's peaks and gains become dB levels, a gate scope entry and meter parameters; a block
 * counter goes up last. The rings and levels are atomics, so a reader on another thread needs no
 * lock.
 */
#include "PluginProcessor.h"

#include <cmath>
#include <limits>

namespace
{
    constexpr float levelFloorDb = -100.0f;
    constexpr float gainReductionFullScaleDb = 24.0f;

    /** A block peak that the editor and host can always show: a NaN sample
        counts for nothing, an infinite one as the largest float. */
    float finitePeak (float peak) noexcept
    {
        if (std::isnan (peak))
            return 0.0f;

        return juce::jmin (peak, std::numeric_limits<float>::max());
    }

    float peakToDb (float peak) noexcept
    {
        peak = finitePeak (peak);
        // A peak of 0.5 gives about -6 dB. Zero, whose logarithm is minus infinity, and peaks
        // under 0.00001 give the floor of -100 dB.
        return peak > 0.0f ? juce::jmax (20.0f * std::log10 (peak), levelFloorDb) : levelFloorDb;
    }
}

float VelornAudioProcessor::feedSpectrum (const juce::AudioBuffer<float>& buffer, int usedChannels,
                                          const velorn::KernelSettings& settings) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    const auto inputGain = settings.inputGain;
    // The inversion reaches the stored samples; the peak below takes inputGain alone, as a
    // magnitude has no sign.
    const auto g = settings.phase != 0 ? -inputGain : inputGain;
    // At unity gain, 0.5 on the left and 0.3 on the right are stored as 0.4.
    const auto divisor = static_cast<float> (usedChannels);
    const auto* left = buffer.getReadPointer (0);
    const auto* right = usedChannels == 2 ? buffer.getReadPointer (1) : nullptr;
    auto pos = spectrumWritePos.load (std::memory_order_relaxed) % (std::uint64_t) spectrumFifoSize;
    auto peak = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        auto sum = left[i] * g;
        // A comparison with NaN is false, so jmax keeps the peak so far when the sample is NaN.
        peak = juce::jmax (peak, std::abs (left[i] * inputGain));

        if (right != nullptr)
        {
            sum += right[i] * g;
            peak = juce::jmax (peak, std::abs (right[i] * inputGain));
        }

        spectrumFifo[(size_t) pos].store (sum / divisor, std::memory_order_relaxed);
        pos = (pos + 1) % (std::uint64_t) spectrumFifoSize;
    }

    spectrumWritePos.store (pos, std::memory_order_relaxed);
    return finitePeak (peak);
}

float VelornAudioProcessor::scopeInputPeakFromSignalPath (int numSamples, const velorn::KernelSettings& settings) const noexcept
{
    // The largest |x| of the block before input gain, which the signal path
    // has just measured, times the gain: no second scan of the input.
    return numSamples > 0 ? finitePeak (strip.getBlockInputPeak() * settings.inputGain) : 0.0f;
}

void VelornAudioProcessor::publishBlock (int numSamples, int usedChannels, float scopeInputPeak) noexcept
{
    // Each channel's own peaks; a mono track shows channel 0 on both.
    auto inputDb = [&] (int channel) { return numSamples > 0 ? peakToDb (strip.getInputChannelPeak (channel)) : levelFloorDb; };
    auto outputDb = [&] (int channel) { return numSamples > 0 ? peakToDb (strip.getOutputChannelPeak (channel)) : levelFloorDb; };
    const auto inputDb0 = inputDb (0);
    const auto inputDb1 = usedChannels == 2 ? inputDb (1) : inputDb0;
    const auto outputDb0 = outputDb (0);
    const auto outputDb1 = usedChannels == 2 ? outputDb (1) : outputDb0;

    inputLevelDb[0].store (inputDb0);
    outputLevelDb[0].store (outputDb0);
    inputLevelDb[1].store (inputDb1);
    outputLevelDb[1].store (outputDb1);

    const auto compDb = strip.getCompReductionDb();
    const auto gateDb = strip.getGateGainDb();
    compReductionDb.store (compDb);
    gateGainDb.store (gateDb);
    gateOpen.store (strip.isGateOpen());

    const auto p = (size_t) (gateScopeWritePos.load (std::memory_order_relaxed) % (std::uint64_t) gateScopeSize);
    gateScopeInput[p].store (scopeInputPeak, std::memory_order_relaxed);
    gateScopeOutput[p].store (finitePeak (strip.getBlockOutputPeak()), std::memory_order_relaxed);
    // A gate gain of -20 dB is stored as a reduction of 20.
    gateScopeReductionDb[p].store (-gateDb, std::memory_order_relaxed);
    gateScopeWritePos.store ((p + 1) % (size_t) gateScopeSize, std::memory_order_relaxed);

    // A compressor gain of -6 dB gives 0.25, which the parameter's range of 0 to 24 dB reads as 6
    // dB.
    gainReductionMeter->setValue (juce::jlimit (0.0f, 1.0f, compDb / -gainReductionFullScaleDb));
    // Back from dB to a linear level: -6 dB gives about 0.5, and anything over 0 dB shows as 1.
    outputMeter->setValue (outputDb0 <= levelFloorDb ? 0.0f : juce::jmin (std::pow (10.0f, outputDb0 / 20.0f), 1.0f));
    gateOpenMeter->setValue (0.0f);

    // Only blocks with audio count: a host sends empty ones to pass
    // parameter changes while its transport stands still.
    if (numSamples > 0)
    {
        lastBlockSeconds.store (preparedSampleRate > 0.0 ? (float) (numSamples / preparedSampleRate) : 0.0f, std::memory_order_relaxed);
        // Stored last, with release: a reader that loads the new count with acquire also sees the
        // values written above. A separate load and store is enough while one thread publishes.
        blocksPublished.store (blocksPublished.load (std::memory_order_relaxed) + 1, std::memory_order_release);
    }
}

void VelornAudioProcessor::addSpectrumConsumer()
{
    ++spectrumConsumers;
    setSpectrumDisplayActive (true);
}

void VelornAudioProcessor::removeSpectrumConsumer()
{
    // Taking at least 1 before subtracting keeps an unmatched removal at 0 instead of below it.
    const auto remaining = juce::jmax (spectrumConsumers.load(), 1) - 1;
    spectrumConsumers.store (remaining);
    setSpectrumDisplayActive (remaining > 0);
}

void VelornAudioProcessor::setSpectrumDisplayActive (bool active)
{
    spectrumDisplayActive = active;

    const auto target = active ? 1.0f : 0.0f;

    // The host hears of a change, wrapped in its gesture, only when the flag really differs, so a
    // second consumer causes no notification.
    if (analyserActiveFlag != nullptr && analyserActiveFlag->getValue() != target)
    {
        analyserActiveFlag->beginChangeGesture();
        analyserActiveFlag->setValueNotifyingHost (target);
        analyserActiveFlag->endChangeGesture();
    }
}
