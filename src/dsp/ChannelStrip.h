#pragma once

#include "ChannelState.h"
#include "Compressor.h"
#include "KeyFilter.h"
#include "KeySettings.h"
#include "KernelSettings.h"
#include "ModuleOrder.h"
#include "SectionCascade.h"

#include <array>

namespace velorn
{

/** The whole signal path of one plug-in instance: the applied settings, the
    state of both processed channels, the compressor and the block results.
    It knows nothing of parameters, hosts or windows; the processor feeds it
    settings records and the first one or two channels of each block. */
class ChannelStrip
{
public:
    ChannelStrip() noexcept { reset(); }

    /** Neutral settings, cleared filter and gate states, unity compressor and
        empty block results: the state that preparing for playback starts from. */
    void reset() noexcept;

    /** Applies a record when its tag is right, its checksum differs from the
        applied one and verifies. The checksum is verified through checksums,
        which already knows it when the record is a copy of the one it last
        hashed. Returns whether it was applied. */
    bool applyIfChanged (const KernelSettings& record, const SettingsChecksumCache& checksums = {}) noexcept;

    /** Applies the key settings: what the gate's and the compressor's
        detectors hear, and which key, if any, is listened to. */
    void applyKeySettings (const KeySettings& settings) noexcept;

    /** Runs the modules on path, or on the widest path the processor supports
        when it does not support that one. Every path gives the same bits. */
    void setVectorPath (VectorPath path) noexcept { eqSections.setVectorPath (path); }

    /** The path every module runs on; the EQ's cascade holds it. */
    VectorPath getVectorPath() const noexcept { return eqSections.getVectorPath(); }

    /** Processes one block in place. right is nullptr for a mono buffer.
        A block of zero samples leaves every result as it was. */
    void process (float* left, float* right, int numSamples) noexcept;

    /** process() with a key input: keyLeft is nullptr when there is none
        (the key is silence), keyRight when the key is mono. While every key
        setting is at its default the key is not read, and the result is
        process()'s, bit for bit. */
    void process (float* left, float* right, const float* keyLeft, const float* keyRight, int numSamples) noexcept;

    const KeySettings& getKeySettings() const noexcept          { return keySettings; }
    /** The largest |sample| the gate's detector heard from the key input over
        the latest block; 0 while the gate listens to its own input. */
    float getGateKeyPeak() const noexcept                      { return gateKeyPeak; }

    const KernelSettings& getActiveSettings() const noexcept   { return activeSettings; }
    const ChannelState& getChannelState (int channel) const noexcept { return channelState[(size_t) channel]; }
    const CompressorState& getCompressorState() const noexcept { return compressorState; }
    std::uint32_t getAppliedChecksum() const noexcept          { return appliedChecksum; }
    float getGateThresholdLinear() const noexcept              { return gateThresholdLinear; }
    int getModuleChainLength() const noexcept                  { return moduleChainLength; }
    int getModuleChainEntry (int index) const noexcept         { return moduleChain[(size_t) index]; }

    /** Results of the latest processed block. */
    bool isGateOpen() const noexcept                           { return gateOpenState != 0; }
    float getBlockInputPeak() const noexcept                   { return blockInputPeak; }
    float getBlockOutputPeak() const noexcept                  { return blockOutputPeak; }
    /** The largest |sample| of one input channel over the latest block, before the input gain. */
    float getInputChannelPeak (int channel) const noexcept     { return inputChannelPeak[(size_t) channel]; }
    /** The largest |sample| of one processed output channel over the latest block. */
    float getOutputChannelPeak (int channel) const noexcept    { return outputChannelPeak[(size_t) channel]; }
    /** The compressor's lowest gain of the block in dB: 0 or negative; 0 while it is off. */
    float getCompReductionDb() const noexcept                  { return blockCompReductionDb; }
    /** The gate's lowest gain of the block in dB: 0 or negative; 0 while it is off. */
    float getGateGainDb() const noexcept                       { return blockGateGainDb; }

private:
    void processBypass (float* left, float* right, int numSamples) noexcept;
    void runInputStage (float* samples, int channel, int numSamples) noexcept;
    void runOutputStage (float* samples, int channel, int numSamples) noexcept;
    GateParameters gateParameters() const noexcept;
    void runGate (float* left, float* right, int numSamples) noexcept;
    /** The gate and the EQ in one loop, the gate at place. */
    void runGateBesideEq (float* left, float* right, GatePlace place, int numSamples) noexcept;
    CompressorParameters compressorParameters() const noexcept;
    void runCompressor (float* left, float* right, int numSamples) noexcept;
    /** A module whose detector hears a key, or whose key is listened to
        (then also while the module is off). */
    void runKeyedGate (float* left, float* right, const KeySources& sources, int numSamples) noexcept;
    void runKeyedCompressor (float* left, float* right, const KeySources& sources, int numSamples) noexcept;
    void resetNonFiniteStates() noexcept;
    void processKeyed (float* left, float* right, const float* keyLeft, const float* keyRight, int numSamples) noexcept;
    void processKeyedChunk (float* left, float* right, const float* keyLeft, const float* keyRight, int numSamples) noexcept;
    bool isInChain (int slot) const noexcept;

    KernelSettings activeSettings {};
    std::array<ChannelState, 2> channelState {};
    CompressorState compressorState;

    std::uint32_t appliedChecksum = 0;
    int gateOpenState = 1;
    float gateThresholdLinear = 0.0f;
    ModuleSlots moduleSlots { 0, 1, 2, 3 };
    std::array<int, 3> moduleChain {};
    int moduleChainLength = 0;
    std::array<int, 6> activeBands {};
    int activeBandCount = 0;
    SectionCascade eqSections;

    float blockMinCompGain = 0.0f;
    float blockMinGateGain = 0.0f;
    float blockInputPeak = 0.0f;
    float blockOutputPeak = 0.0f;
    std::array<float, 2> inputChannelPeak {};
    std::array<float, 2> outputChannelPeak {};
    float blockCompReductionDb = 0.0f;
    float blockGateGainDb = 0.0f;

    // The key: its settings, its filters' states per module and channel, and
    // the detector signals of one chunk of a block.
    static constexpr int keyChunk = 512;
    KeySettings keySettings;
    std::array<KeyFilterState, 2> gateKeyState {};
    std::array<KeyFilterState, 2> compKeyState {};
    std::array<std::array<float, keyChunk>, 2> gateDetector {};
    std::array<std::array<float, keyChunk>, 2> compDetector {};
    float gateKeyPeak = 0.0f;
};

} // namespace velorn
