/*
 * Remembers, for each of two slots, which preset was loaded last and what values it had, and moves
 * settings between the slots and the live parameters. Every load ends in one private function that
 * writes the parameters and then records the preset; comparing the live parameters with that
 * record tells whether they were changed since. Restoring takes two steps: takeFrom before the
 * parameters are replaced, restoreFinished after. One lock guards the slots, the choice between
 * them and the change count, and it is not held while parameters are written.
 */
#include "PresetSession.h"

#include "FactoryPresets.h"
#include "UserPresets.h"

#include <cmath>

namespace velorn
{

const juce::Identifier PresetSession::childTag { "VelornPresets" };

namespace
{
    const juce::Identifier slotTag { "Slot" };
    const juce::Identifier settingsTag { "Settings" };
    const juce::Identifier presetTag { "Preset" };
    constexpr std::array<const char*, 2> slotNames { "A", "B" };

    /** No file system opens a longer path (Linux's limit; macOS's is 1024).
        A damaged project's path of a million characters would cost the
        window's test "is this one of the user's presets", which copies the
        path once for each of its folders, gigabytes of memory. */
    constexpr int maximumPathBytes = 4096;

    // Each value is an attribute named by its parameter id, so readValues finds it whatever the
    // order of the attributes.
    void writeValues (juce::XmlElement& parent, const juce::Identifier& tag, const PresetValues& values)
    {
        auto* element = parent.createNewChildElement (tag);

        for (size_t i = 0; i < presetParameterIds.size(); ++i)
            element->setAttribute (presetParameterIds[i], (double) values.plain[i]);
    }

    /** Values that are missing or not finite keep the defaults; applying
        them limits each to its parameter's range. */
    std::optional<PresetValues> readValues (const juce::XmlElement* element, const PresetValues& defaults)
    {
        // A missing element stays distinct from one full of defaults: the empty result marks a
        // slot as never used, or as having no preset to compare with.
        if (element == nullptr)
            return {};

        auto values = defaults;

        for (size_t i = 0; i < presetParameterIds.size(); ++i)
        {
            const auto value = element->getDoubleAttribute (presetParameterIds[i], (double) defaults.plain[i]);

            if (std::isfinite (value))
                values.plain[i] = (float) value;
        }

        return values;
    }
}

PresetSession::PresetSession (juce::AudioProcessorValueTreeState& state, SettingsHold& hold)
    : parameters (state), settingsHold (hold)
{
}

void PresetSession::loadIntoActiveSlot (const PresetValues& values, const juce::String& name, int factoryIndex, const juce::File& file)
{
    // The preset's name changes inside the same group as its settings, so
    // that a state saved meanwhile never pairs the one with the other's.
    const SettingsHold::Scope wholePreset (settingsHold);
    // Written before the lock is taken, so whatever the parameter changes call in turn does not
    // run under it.
    applyPresetValues (parameters, values);

    const juce::ScopedLock sl (lock);
    auto& slot = slots[(size_t) active];
    slot.presetName = name;
    // This is what isModified compares with. slot.values is left alone, since the active slot's
    // settings live in the parameters and selectSlot captures them on leaving.
    slot.presetValues = values;
    slot.factoryIndex = factoryIndex;
    slot.presetFile = file;
    ++changeCount;
}

void PresetSession::loadFactoryPreset (int index)
{
    // An index out of range leaves the slot, the parameters and the change count as they are.
    if (! juce::isPositiveAndBelow (index, numFactoryPresets))
        return;

    const auto& preset = factoryPresets()[(size_t) index];
    loadIntoActiveSlot (factoryPresetValues (preset, parameters), preset.name, index, {});
}

void PresetSession::loadPreset (const PresetFileContents& preset, const juce::File& file)
{
    // 0 is passed for a preset that is not a factory one; as it is also the first factory preset's
    // index, it cannot tell the two apart alone.
    loadIntoActiveSlot (preset.values, preset.name, 0, file);
}

juce::Result PresetSession::loadPresetFile (const juce::File& file)
{
    // The whole file is read and checked before the first parameter is touched, which is why a
    // refused one needs no undoing.
    auto read = readPresetFile (file, parameters);

    if (! read.preset.has_value())
        return juce::Result::fail ("Cannot load " + file.getFileName() + ": " + read.error + ".");

    loadPresetFrom (std::move (*read.preset), file);
    return juce::Result::ok();
}

void PresetSession::loadPresetFrom (PresetFileContents preset, const juce::File& file)
{
    // One of the user's own presets is named by its file, as the menu lists
    // it and as SAVE writes it again: a file renamed in a file manager keeps
    // its new name, and saving it updates that file.
    if (preset.name.isEmpty() || file.isAChildOf (userPresetFolder()))
        preset.name = shownPresetName (file.getFileNameWithoutExtension());

    loadPreset (preset, file);
}

juce::String PresetSession::getPresetName() const
{
    const juce::ScopedLock sl (lock);
    return slots[(size_t) active].presetName;
}

bool PresetSession::isModified() const
{
    // Only this copy needs the lock; reading the parameters and comparing them happen after it is
    // released.
    std::optional<PresetValues> reference;

    {
        const juce::ScopedLock sl (lock);
        reference = slots[(size_t) active].presetValues;
    }

    const auto live = capturePresetValues (parameters);
    return ! live.sameSettingsAs (reference.value_or (defaultPresetValues (parameters)), parameters);
}

juce::File PresetSession::getPresetFile() const
{
    const juce::ScopedLock sl (lock);
    return slots[(size_t) active].presetFile;
}

void PresetSession::markSaved (const PresetFileContents& preset, const juce::File& file)
{
    const juce::ScopedLock sl (lock);
    auto& slot = slots[(size_t) active];
    slot.presetName = preset.name;
    // Taken from the preset given, not captured afresh, so a parameter moved since those values
    // were taken still shows as modified.
    slot.presetValues = preset.values;
    slot.factoryIndex = 0;
    slot.presetFile = file;
    ++changeCount;
}

void PresetSession::forgetPreset()
{
    const juce::ScopedLock sl (lock);
    auto& slot = slots[(size_t) active];
    slot.presetName = {};
    // The live settings become the new reference, so isModified answers false from here instead of
    // measuring against the defaults.
    slot.presetValues = capturePresetValues (parameters);
    slot.factoryIndex = 0;
    slot.presetFile = juce::File();
    ++changeCount;
}

int PresetSession::getFactoryIndex() const
{
    const juce::ScopedLock sl (lock);
    return slots[(size_t) active].factoryIndex;
}

PresetSession::Slot PresetSession::getActiveSlot() const
{
    const juce::ScopedLock sl (lock);
    return active;
}

void PresetSession::selectSlot (Slot slot)
{
    // Opened before the lock and kept to the end of the function, so that it spans both the
    // capture of the old slot and the writing of the new one.
    const SettingsHold::Scope wholeSlot (settingsHold);
    PresetValues next;

    {
        const juce::ScopedLock sl (lock);

        if (slot == active)
            return;

        const auto live = capturePresetValues (parameters);
        // Stored before the copy below, which relies on it: on a first switch from A to B, B
        // receives these values and next equals the live settings, so the switch changes no
        // setting.
        slots[(size_t) active].values = live;

        // A slot never used before starts as a copy of the active one.
        if (! slots[(size_t) slot].values.has_value())
            slots[(size_t) slot] = slots[(size_t) active];

        // Set in every case by now: the slot either had values or was just copied from the active
        // one, whose values were stored above.
        next = *slots[(size_t) slot].values;
        active = slot;
        ++changeCount;
    }

    // The lock is released here, while the hold lasts until the last parameter is written.
    applyPresetValues (parameters, next);
}

void PresetSession::copyActiveToOther()
{
    const juce::ScopedLock sl (lock);
    auto& other = slots[(size_t) (1 - active)];
    other = slots[(size_t) active];
    // The copy above brings what the active slot held when it was last left, or nothing at all, so
    // the live settings must replace it.
    other.values = capturePresetValues (parameters);
    ++changeCount;
}

int PresetSession::getChangeCount() const
{
    const juce::ScopedLock sl (lock);
    return changeCount;
}

void PresetSession::writeTo (juce::XmlElement& stateXml) const
{
    const juce::ScopedLock sl (lock);
    const auto& other = slots[(size_t) (1 - active)];
    // A newly constructed session meets none of these conditions. forgetPreset leaves presetValues
    // set, so a slot whose preset was deleted is still written.
    const auto saysSomething = active != slotA || other.values.has_value()
                               || slots[0].presetValues.has_value() || slots[1].presetValues.has_value();

    if (! saysSomething)
        return;

    auto* child = stateXml.createNewChildElement (childTag);
    child->setAttribute ("active", slotNames[(size_t) active]);

    for (size_t i = 0; i < slots.size(); ++i)
    {
        const auto& slot = slots[i];
        auto* element = child->createNewChildElement (slotTag);
        element->setAttribute ("name", slotNames[i]);
        element->setAttribute ("preset", slot.presetName);
        element->setAttribute ("factoryIndex", slot.factoryIndex);

        if (slot.presetFile != juce::File())
            element->setAttribute ("file", slot.presetFile.getFullPathName());

        // The active slot's settings are the parameters themselves.
        if ((int) i != (int) active && slot.values.has_value())
            writeValues (*element, settingsTag, *slot.values);

        if (slot.presetValues.has_value())
            writeValues (*element, presetTag, *slot.presetValues);
    }
}

void PresetSession::takeFrom (juce::XmlElement& stateXml)
{
    const juce::ScopedLock sl (lock);
    // Clears what an earlier call left, so that a state without the child cannot bring back an
    // older session.
    restoredChild.reset();

    // Removes every child with this tag, so none stays behind in the state; if there are several,
    // the last one is kept.
    while (auto* child = stateXml.getChildByName (childTag))
    {
        // Copied first, because removeChildElement deletes the child when its second argument is
        // true.
        restoredChild.emplace (*child);
        stateXml.removeChildElement (child, true);
    }
}

void PresetSession::restoreFinished()
{
    const auto defaults = defaultPresetValues (parameters);
    const juce::ScopedLock sl (lock);

    // Reset even when no child was taken, or a state without one would keep the slots of the
    // session before it.
    slots = {};
    active = slotA;
    ++changeCount;

    if (! restoredChild.has_value())
        return;

    // Decided before the slots are read, because the loop treats the active one differently. Any
    // text other than "B" means slot A.
    if (restoredChild->getStringAttribute ("active") == slotNames[1])
        active = slotB;

    for (const auto* element : restoredChild->getChildWithTagNameIterator (slotTag.toString()))
    {
        const auto index = element->getStringAttribute ("name") == slotNames[1] ? 1 : 0;
        auto& slot = slots[(size_t) index];
        slot.presetName = shownPresetName (element->getStringAttribute ("preset"));
        // Keeps a damaged index within the factory list: -3 becomes 0, and one past the end
        // becomes the last preset.
        slot.factoryIndex = juce::jlimit (0, numFactoryPresets - 1, element->getIntAttribute ("factoryIndex"));

        const auto path = element->getStringAttribute ("file");

        // An empty or relative path leaves the slot without a file, since juce::File expects an
        // absolute one.
        if (juce::File::isAbsolutePath (path) && path.getNumBytesAsUTF8() <= (size_t) maximumPathBytes)
            slot.presetFile = juce::File (path);

        slot.presetValues = readValues (element->getChildByName (presetTag), defaults);

        // The active slot's settings are already in the parameters. If the other slot has no
        // settings element it counts as unused, and selectSlot will start it as a copy.
        if (index != (int) active)
            slot.values = readValues (element->getChildByName (settingsTag), defaults);
    }

    restoredChild.reset();
}

} // namespace velorn
