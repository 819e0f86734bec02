/*
 * Connects the host to the channel strip. A parameter change only raises an atomic flag; the next
 * block takes the flag, reads the raw values into local records under the settings hold, builds
 * settings for the prepared sample rate and hands them to the strip before it processes the buffer
 * in place. If a group of changes is being written, the earlier settings keep playing and the flag
 * is raised again. After processing, the block's values are published for meters and displays.
 */
#include "PluginProcessor.h"

#include "../presets/FactoryPresets.h"

#include "../dsp/SettingsBuilder.h"
#include "../editor/PluginEditor.h"

// Key has to be declared as the second input, because keyBusIndex is 1. It starts disabled, so the
// default layout is plain stereo in and out.
VelornAudioProcessor::VelornAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
                                .withInput ("Key", juce::AudioChannelSet::stereo(), false)),
      parameters (*this, nullptr, "VelornState", createParameterLayout())
{
    for (const auto* id : velorn::settingParameterIds)
        parameters.addParameterListener (id, this);

    for (const auto* id : velorn::keyParameterIds)
        parameters.addParameterListener (id, this);

    for (size_t i = 0; i < velorn::settingFields.size(); ++i)
    {
        // Resolving the atomics here spares the audio thread a lookup by parameter name in each
        // rebuild.
        settingValueSources[i] = parameters.getRawParameterValue (velorn::settingFields[i].id);
        jassert (settingValueSources[i] != nullptr);
    }

    for (size_t i = 0; i < velorn::keyFields.size(); ++i)
    {
        keyValueSources[i] = parameters.getRawParameterValue (velorn::keyFields[i].id);
        jassert (keyValueSources[i] != nullptr);
    }

    gainReductionMeter = parameters.getParameter ("gainReductionMeter");
    outputMeter = parameters.getParameter ("outputMeter");
    gateOpenMeter = parameters.getParameter ("gateOpenMeter");
    analyserActiveFlag = parameters.getParameter ("dspAnalyserActive");
    bypassParameter = parameters.getParameter ("bypass");

    // The header gives these arrays no starting values. Levels start at -100 dB because 0 would
    // read as full scale.
    for (auto* level : { &inputLevelDb, &outputLevelDb })
        for (auto& v : *level)
            v.store (-100.0f);

    for (auto* ring : { &gateScopeInput, &gateScopeOutput, &gateScopeReductionDb })
        for (auto& v : *ring)
            v.store (0.0f);

    for (auto& v : spectrumFifo)
        v.store (0.0f);
}

VelornAudioProcessor::~VelornAudioProcessor()
{
    teardownLock.engage();

    // The parameter tree is a member and outlives this body, so the listener has to leave before
    // the processor is taken apart.
    for (const auto* id : velorn::settingParameterIds)
        parameters.removeParameterListener (id, this);

    for (const auto* id : velorn::keyParameterIds)
        parameters.removeParameterListener (id, this);
}

const juce::String VelornAudioProcessor::getName() const { return "Velorn"; }

void VelornAudioProcessor::prepareToPlay (double sampleRate, int)
{
    preparedSampleRate = sampleRate;
    // Built settings depend on the sample rate, so the next block must rebuild them even if no
    // parameter has moved.
    settingsDirty.store (true);
    strip.reset();

    // The settings played so far, designed again for this rate: the first
    // blocks play them if a group of changes is still being written.
    if (settingsBuilder.hasBuiltBefore())
    {
        const auto values = settingsBuilder.getLastValues();
        pendingSettings = settingsBuilder.build (values, sampleRate);
        pendingKeySettings = velorn::buildKeySettings (lastKeyValues, sampleRate);
        // Key settings go to the strip at once, because processBlock applies them only after a
        // successful rebuild, whereas it offers pendingSettings in each block.
        strip.applyKeySettings (pendingKeySettings);
    }
}

void VelornAudioProcessor::releaseResources() {}

void VelornAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();
    const auto mainInputs = getMainBusNumInputChannels();

    // Key channels share this buffer and can lie behind the main inputs; clearing one would erase
    // the key before the detector reads it.
    if (! buffer.hasBeenCleared())
        for (auto channel = mainInputs; channel < juce::jmin (getMainBusNumOutputChannels(), numChannels); ++channel)
            if (! isKeyChannel (channel))
                buffer.clear (channel, 0, numSamples);

    // Stereo main buses with a stereo key give a buffer of 4 channels, yet min (4, 2, 2) leaves 2
    // to process.
    const auto usedChannels = juce::jmin (numChannels, getMainBusNumOutputChannels(), 2);

    // The flag is cleared before the values are read. A change that lands during the rebuild
    // raises it again for the next block; clearing it afterwards would lose that change.
    if (settingsDirty.exchange (false))
    {
        if (rebuildPendingSettings())
            strip.applyKeySettings (pendingKeySettings);
        else
            settingsDirty.store (true);   // taken up whole once the group is written
    }

    const auto settings = pendingSettings;
    const auto feedingSpectrum = usedChannels > 0 && spectrumConsumers.load() > 0;
    // This has to come before strip.process, which overwrites the input in the same buffer.
    const auto spectrumInputPeak = feedingSpectrum ? feedSpectrum (buffer, usedChannels, settings) : 0.0f;

    // Placed ahead of the early return, so that settings reach the strip even in a block without
    // main channels.
    strip.applyIfChanged (settings, settingsBuilder.getChecksums());

    if (usedChannels == 0)
        return;

    // The key input's channels, when a host has connected it: a mono key
    // feeds both detector channels, no key at all is silence.
    const float* keyLeft = nullptr;
    const float* keyRight = nullptr;

    if (const auto keyChannels = getKeyChannelCount(); keyChannels > 0)
    {
        const auto first = getChannelIndexInProcessBlockBuffer (true, keyBusIndex, 0);

        // After a stereo main input the key starts at channel 2, so a stereo key needs 2 + 2 = 4
        // channels. With fewer in the buffer both pointers stay null and the key counts as not
        // connected.
        if (first + keyChannels <= numChannels)
        {
            keyLeft = buffer.getReadPointer (first);
            keyRight = keyChannels > 1 ? buffer.getReadPointer (first + 1) : nullptr;
        }
    }

    keyInputConnected.store (keyLeft != nullptr, std::memory_order_relaxed);

    auto* left = buffer.getWritePointer (0);
    auto* right = usedChannels == 2 ? buffer.getWritePointer (1) : nullptr;
    strip.process (left, right, keyLeft, keyRight, numSamples);

    // The gate scope shows what the gate's detector heard: the key, when it
    // listens to the key input.
    const auto scopeInputPeak = strip.getKeySettings().gate.external ? strip.getGateKeyPeak()
                              : feedingSpectrum                       ? spectrumInputPeak
                                                                      : scopeInputPeakFromSignalPath (numSamples, settings);
    publishBlock (numSamples, usedChannels, scopeInputPeak);
}

int VelornAudioProcessor::getKeyChannelCount() const noexcept
{
    if (getBusCount (true) <= keyBusIndex)
        return 0;

    const auto* bus = getBus (true, keyBusIndex);
    return bus != nullptr && bus->isEnabled() ? bus->getNumberOfChannels() : 0;
}

bool VelornAudioProcessor::isKeyChannel (int channel) const noexcept
{
    const auto keyChannels = getKeyChannelCount();

    if (keyChannels == 0)
        return false;

    const auto first = getChannelIndexInProcessBlockBuffer (true, keyBusIndex, 0);
    // The range is half open: with first at 2 and two key channels, 2 and 3 belong to the key and
    // 4 does not.
    return channel >= first && channel < first + keyChannels;
}

// Values are gathered in local records and reach the members only after finishReading accepts the
// token from beginReading. On false, the pending settings and lastKeyValues are untouched, so the
// caller can go on playing them.
bool VelornAudioProcessor::rebuildPendingSettings() noexcept
{
    std::uint32_t token = 0;

    if (! settingsHold.beginReading (token))
        return false;

    velorn::SettingValues values;

    // Relaxed loads promise no order between fields; that they belong together rests on the token
    // check below.
    for (size_t i = 0; i < velorn::settingFields.size(); ++i)
        values.*(velorn::settingFields[i].member) = settingValueSources[i]->load (std::memory_order_relaxed);

    velorn::KeyValues keyValues;

    for (size_t i = 0; i < velorn::keyFields.size(); ++i)
        keyValues.*(velorn::keyFields[i].member) = keyValueSources[i]->load (std::memory_order_relaxed);

    if (! settingsHold.finishReading (token))
        return false;

    pendingSettings = settingsBuilder.build (values, preparedSampleRate);
    pendingKeySettings = velorn::buildKeySettings (keyValues, preparedSampleRate);
    // Kept so that prepareToPlay can design the key settings again for a new rate without reading
    // the parameters.
    lastKeyValues = keyValues;
    return true;
}

double VelornAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool VelornAudioProcessor::acceptsMidi() const { return false; }
bool VelornAudioProcessor::producesMidi() const { return false; }
bool VelornAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* VelornAudioProcessor::createEditor()
{
    return new VelornAudioProcessorEditor (*this);
}

bool VelornAudioProcessor::hasEditor() const { return true; }

int VelornAudioProcessor::getNumPrograms() { return velorn::numFactoryPresets; }
int VelornAudioProcessor::getCurrentProgram() { return presets.getFactoryIndex(); }
void VelornAudioProcessor::setCurrentProgram (int index) { presets.loadFactoryPreset (index); }

const juce::String VelornAudioProcessor::getProgramName (int index)
{
    // An index outside the presets gives an empty name instead of reading past the array.
    return juce::isPositiveAndBelow (index, velorn::numFactoryPresets) ? juce::String (velorn::factoryPresets()[(size_t) index].name)
                                                                       : juce::String();
}

// Factory preset names are fixed, so a host's rename is ignored.
void VelornAudioProcessor::changeProgramName (int, const juce::String&) {}

juce::AudioProcessorParameter* VelornAudioProcessor::getBypassParameter() const
{
    // JUCE's LV2 wrapper writes the bypass parameter from the host's
    // "enabled" port on every block: Velorn's own BYPASS switch, and its
    // automation, would be overridden at once. The LV2 keeps the host's port
    // and Velorn's setting apart; every other format shares one.
    return wrapperType == wrapperType_LV2 ? nullptr : bypassParameter;
}

// Main input and output must be the same set, mono or stereo: mono in with stereo out is refused.
// A layout that lists no key bus at all passes the key check.
bool VelornAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    // The key input may be off, mono or stereo, whatever the main buses are.
    if (layouts.inputBuses.size() > keyBusIndex)
    {
        const auto key = layouts.getChannelSet (true, keyBusIndex);

        if (! key.isDisabled() && key != juce::AudioChannelSet::mono() && key != juce::AudioChannelSet::stereo())
            return false;
    }

    return layouts.getMainInputChannelSet() == out;
}

// This can run on whichever thread changes the parameter, so it does no more than an atomic store.
// Both arguments can be ignored because a rebuild reads all the fields again.
void VelornAudioProcessor::parameterChanged (const juce::String&, float)
{
    settingsDirty.store (true);
}

// JUCE's plug-in wrappers call this to create each instance, and the caller takes ownership of it.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VelornAudioProcessor();
}
