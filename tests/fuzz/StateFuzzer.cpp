// libFuzzer target: any bytes handed to setStateInformation must neither crash
// nor leave a parameter outside its range, even after switching to the other
// A/B slot the bytes held, and the state must still save.

#include "core/PluginProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Made once and never destroyed: the fuzzer exits without unwinding
    // JUCE's own shutdown, which would otherwise run twice.
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    static auto& processor = *new VelornAudioProcessor();
    juce::ignoreUnused (juce);

    processor.setStateInformation (data, (int) std::min<std::size_t> (size, 1 << 20));

    // A restored A/B slot is applied like any preset: limited to the ranges.
    processor.presets.selectSlot (processor.presets.getActiveSlot() == velorn::PresetSession::slotA
                                      ? velorn::PresetSession::slotB : velorn::PresetSession::slotA);

    for (const auto* parameter : processor.getParameters())
    {
        const auto value = parameter->getValue();

        if (! (value >= 0.0f && value <= 1.0f))
            std::abort();
    }

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    if (saved.getSize() <= 9)
        std::abort();

    return 0;
}
