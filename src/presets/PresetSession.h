#pragma once

#include "PresetFile.h"
#include "../core/SettingsHold.h"

#include <array>
#include <optional>

namespace velorn
{

/** The presets side of one instance: which preset was loaded last, whether
    the settings still match it, and the two A/B slots. The active slot's
    settings are always the live parameters; the other slot is kept here.
    Both slots, their preset names and the choice are saved with the project
    as one child of the state; a state without it reads as slot A with B equal
    to A. Message thread, except the state calls, which any host thread may
    make. */
class PresetSession
{
public:
    enum Slot : int { slotA = 0, slotB = 1 };

    /** hold keeps the audio thread on the settings before a preset or a
        switch of slots until all of its values are written. */
    PresetSession (juce::AudioProcessorValueTreeState& state, SettingsHold& hold);

    /** Applies a factory preset to the active slot. */
    void loadFactoryPreset (int index);

    /** Applies a preset read from a file to the active slot. */
    void loadPreset (const PresetFileContents& preset, const juce::File& file = {});

    /** Reads a preset file and applies it; on failure nothing changes and the
        result says why. One of the user's presets is named by its file's name,
        any other file by the name it holds. */
    juce::Result loadPresetFile (const juce::File& file);
    /** Applies a preset already read from file, named as loadPresetFile names it. */
    void loadPresetFrom (PresetFileContents preset, const juce::File& file);

    /** The preset last loaded into the active slot ("" when none). */
    juce::String getPresetName() const;

    /** True when the live settings differ from the preset last loaded into
        the active slot (or from the defaults when none was). */
    bool isModified() const;

    /** The file of the preset last loaded into (or saved from) the active
        slot; none for a factory preset. */
    juce::File getPresetFile() const;

    /** The active slot's settings were just saved as this preset: it becomes
        the slot's preset without the settings being applied again. */
    void markSaved (const PresetFileContents& preset, const juce::File& file);

    /** The active slot's preset is gone (deleted): its settings stay, with no
        preset named. */
    void forgetPreset();

    /** The factory preset last loaded into the active slot, or 0. */
    int getFactoryIndex() const;

    Slot getActiveSlot() const;

    /** Keeps the active slot's settings and applies the other slot's, as one
        host-visible change per parameter. */
    void selectSlot (Slot slot);

    /** Makes the other slot equal to the active one. */
    void copyActiveToOther();

    /** Counts every change the session made, for views that follow it. */
    int getChangeCount() const;

    /** Adds the session's child to a copy of the state, unless it says
        nothing beyond the parameters (no preset loaded, A active, B unused). */
    void writeTo (juce::XmlElement& stateXml) const;

    /** Takes the session's child out of a state being restored (before the
        parameters are replaced); without one the session starts afresh. */
    void takeFrom (juce::XmlElement& stateXml);

    /** Called after a restore has set the parameters. */
    void restoreFinished();

    static const juce::Identifier childTag;

private:
    struct SlotData
    {
        std::optional<PresetValues> values;     ///< unset while the slot was never used
        juce::String presetName;
        std::optional<PresetValues> presetValues;
        int factoryIndex = 0;
        juce::File presetFile;
    };

    void loadIntoActiveSlot (const PresetValues& values, const juce::String& name, int factoryIndex, const juce::File& file);

    juce::AudioProcessorValueTreeState& parameters;
    SettingsHold& settingsHold;
    juce::CriticalSection lock;
    std::array<SlotData, 2> slots;
    Slot active = slotA;
    int changeCount = 0;
    std::optional<juce::XmlElement> restoredChild;
};

} // namespace velorn
