#include "PluginProcessor.h"
#include "StateChunk.h"

#include <cmath>

namespace
{
    const juce::Identifier analyserActiveId { "dspAnalyserActive" };
    const juce::Identifier valueId { "value" };

    /** A "value" that reads as NaN would turn its parameter into NaN; it is
        dropped, so the parameter takes its default as if the value were missing.
        Infinite values stay: they clamp to the range's ends like any other
        out-of-range value. The parameter tree takes values from every child
        that names a parameter, whatever its tag, so every child is checked.
        An attribute written twice stays twice in the tree, which reads the
        first: a NaN is dropped until the value read is none or a number. */
    void dropNaNValues (juce::ValueTree& state)
    {
        for (auto child : state)
            while (child.hasProperty (valueId) && std::isnan ((double) child[valueId]))
                child.removeProperty (valueId, nullptr);
    }

    /** Only a switch can hold a NaN that a host sent it (the other settings'
        ranges snap a NaN to their default). The strip plays it as off, so it
        is saved as off: dropped on loading, it would come back as its
        default, which for AUTO GAIN is on. */
    void saveNaNSwitchesAsOff (juce::ValueTree& state)
    {
        for (auto child : state)
            if (child.hasProperty (valueId) && std::isnan ((double) child[valueId]))
                child.setProperty (valueId, 0.0f, nullptr);
    }
}

void VelornAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    std::unique_ptr<juce::XmlElement> xml;

    // The settings and the A/B slots' names are read between groups of
    // changes, so that a host saving on a thread of its own while a preset
    // loads keeps the old preset or the new, whole.
    settingsHold.readWhole ([this, &xml]
    {
        auto state = parameters.copyState();
        saveNaNSwitchesAsOff (state);
        windowSize.writeTo (state);
        state.setProperty (analyserActiveId, false, nullptr);
        xml = state.createXml();

        if (xml != nullptr)
            presets.writeTo (*xml);
    });

    if (xml != nullptr)
        copyXmlToBinary (*xml, destData);
}

void VelornAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    restoreState (data, sizeInBytes);
}

bool VelornAudioProcessor::restoreState (const void* data, int sizeInBytes)
{
    const auto xml = velorn::readStateChunkXml (data, sizeInBytes);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (parameters.state.getType().toString()))
        return false;

    {
        const velorn::SettingsHold::Scope wholeState (settingsHold);
        presets.takeFrom (*xml);
        auto state = juce::ValueTree::fromXml (*xml);
        dropNaNValues (state);
        windowSize.takeFrom (state);
        parameters.replaceState (state);
        presets.restoreFinished();
    }

    setSpectrumDisplayActive (spectrumDisplayActive.load());
    settingsDirty.store (true);
    return true;
}
