#pragma once

#include "../dsp/ChannelStrip.h"
#include "../dsp/KernelSettings.h"
#include "../dsp/SettingsBuilder.h"
#include "../presets/PresetSession.h"
#include "ParameterIds.h"
#include "ProjectWindowSize.h"
#include "SettingsHold.h"
#include "TeardownLock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>

/** The plug-in: host identity, parameters, saved state, the block driver and
    the values it publishes for the editor and the host's meters. The signal
    path itself lives in velorn::ChannelStrip. */
class VelornAudioProcessor : public juce::AudioProcessor,
                             public juce::AudioProcessorValueTreeState::Listener
{
public:
    VelornAudioProcessor();
    ~VelornAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    /** setStateInformation, telling whether the data was a state the strip
        could read: when it was not, every setting stays as it was. */
    bool restoreState (const void* data, int sizeInBytes);
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    /** Velorn's own "bypass", so that a host's bypass button drives it and
        the host shows one bypass; none for the LV2 (see the definition). */
    juce::AudioProcessorParameter* getBypassParameter() const override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Mirrored into the host-visible "dspAnalyserActive" parameter. Message thread only. */
    void setSpectrumDisplayActive (bool active);

    /** An EQ display opens or closes. The spectrum FIFO is fed, and the
        analyser flag is on, while at least one is open. Message thread only. */
    void addSpectrumConsumer();
    void removeSpectrumConsumer();

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

private:
    /** Taken by the destructor and released after the last member below has
        gone, so that no message-thread callback runs into a freed member. */
    velorn::TeardownLock teardownLock;

    /** Held while a group of settings changes together; the audio thread
        takes them up once the group is whole. */
    velorn::SettingsHold settingsHold;

public:
    juce::AudioProcessorValueTreeState parameters;

    /** Presets and A/B compare; the host's programs are the factory presets. */
    velorn::PresetSession presets { parameters, settingsHold };

    /** Hold it while writing several settings that belong together (any
        thread): no block plays part of them. */
    velorn::SettingsHold& getSettingsHold() noexcept { return settingsHold; }

    /** The window's size as the project keeps it. */
    velorn::ProjectWindowSize windowSize;

    /** True from a change of any setting until the next block takes it up. */
    bool isSettingsChangePending() const noexcept { return settingsDirty.load(); }

    /** The signal path, for inspection by tests and tools (audio thread owns it). */
    const velorn::ChannelStrip& getChannelStrip() const noexcept { return strip; }

    // Values published after every block; read them with atomic loads.
    static constexpr int gateScopeSize = 256;
    static constexpr int spectrumFifoSize = 2048;

    std::array<std::atomic<float>, 2> inputLevelDb;
    std::array<std::atomic<float>, 2> outputLevelDb;
    std::atomic<float> compReductionDb { 0.0f };
    std::atomic<float> gateGainDb { 0.0f };
    std::atomic<bool> gateOpen { true };
    std::array<std::atomic<float>, gateScopeSize> gateScopeInput;
    std::array<std::atomic<float>, gateScopeSize> gateScopeOutput;
    std::array<std::atomic<float>, gateScopeSize> gateScopeReductionDb;
    std::atomic<std::uint64_t> gateScopeWritePos { 0 };
    std::array<std::atomic<float>, spectrumFifoSize> spectrumFifo;
    std::atomic<std::uint64_t> spectrumWritePos { 0 };
    std::atomic<int> spectrumConsumers { 0 };
    /** How many blocks of audio have been published, and the last one's
        length: the window tells from them whether the host still sends audio. */
    std::atomic<std::uint64_t> blocksPublished { 0 };
    std::atomic<float> lastBlockSeconds { 0.0f };
    /** Whether the last block had a key input connected by the host. */
    std::atomic<bool> keyInputConnected { false };

private:
    /** Reads the settings and builds their record; false, with nothing
        built, while a group of changes holds them. */
    bool rebuildPendingSettings() noexcept;
    /** Writes the block's mono mix into the spectrum FIFO and returns the
        input peak after gain that the gate scope shows. */
    float feedSpectrum (const juce::AudioBuffer<float>& buffer, int usedChannels,
                        const velorn::KernelSettings& settings) noexcept;
    float scopeInputPeakFromSignalPath (int numSamples, const velorn::KernelSettings& settings) const noexcept;
    void publishBlock (int numSamples, int usedChannels, float scopeInputPeak) noexcept;
    /** The key input's channels in this block: 0 while a host has not connected it. */
    int getKeyChannelCount() const noexcept;
    bool isKeyChannel (int channel) const noexcept;

    static constexpr int keyBusIndex = 1;

    velorn::ChannelStrip strip;
    velorn::KernelSettings pendingSettings {};
    velorn::KernelSettingsBuilder settingsBuilder;   ///< audio thread only, like pendingSettings
    velorn::KeySettings pendingKeySettings {};
    velorn::KeyValues lastKeyValues {};   ///< what pendingKeySettings were built from
    std::atomic<bool> settingsDirty { true };
    double preparedSampleRate = 44100.0;
    /** Set on the message thread; a host may restore a state on a thread of its own. */
    std::atomic<bool> spectrumDisplayActive { false };

    /** Plain values of the sound-shaping parameters, resolved once. */
    std::array<std::atomic<float>*, velorn::settingFields.size()> settingValueSources {};
    std::array<std::atomic<float>*, velorn::keyFields.size()> keyValueSources {};
    juce::RangedAudioParameter* gainReductionMeter = nullptr;
    juce::RangedAudioParameter* outputMeter = nullptr;
    juce::RangedAudioParameter* gateOpenMeter = nullptr;
    juce::RangedAudioParameter* analyserActiveFlag = nullptr;
    juce::RangedAudioParameter* bypassParameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelornAudioProcessor)
};
