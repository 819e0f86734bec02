/*
 * Converts between a preset's array of plain values and the live parameters, which hold theirs
 * normalised from 0 to 1. Position i of the array belongs to presetParameterIds[i] throughout, so
 * lookups, comparisons, captures and writes depend on that one order.
 */
#include "PresetValues.h"

#include "core/ParameterWrite.h"

#include <cmath>

namespace velorn
{

int presetParameterIndex (juce::StringRef id) noexcept
{
    for (size_t i = 0; i < presetParameterIds.size(); ++i)
        if (id == juce::StringRef (presetParameterIds[i]))
            return (int) i;

    return -1;
}

float PresetValues::get (juce::StringRef id) const noexcept
{
    const auto index = presetParameterIndex (id);
    jassert (index >= 0);
    // An unknown id stops a debug build at the assertion; otherwise it reads as 0 here and is
    // ignored by set.
    return index >= 0 ? plain[(size_t) index] : 0.0f;
}

void PresetValues::set (juce::StringRef id, float value) noexcept
{
    const auto index = presetParameterIndex (id);
    jassert (index >= 0);

    if (index >= 0)
        plain[(size_t) index] = value;
}

namespace
{
    // The state must hold a parameter for each preset id, as the result is a reference.
    juce::RangedAudioParameter& parameterAt (const juce::AudioProcessorValueTreeState& state, size_t index)
    {
        auto* parameter = state.getParameter (presetParameterIds[index]);
        jassert (parameter != nullptr);
        return *parameter;
    }
}

bool PresetValues::sameSettingsAs (const PresetValues& other, const juce::AudioProcessorValueTreeState& state) const noexcept
{
    for (size_t i = 0; i < plain.size(); ++i)
    {
        const auto& range = parameterAt (state, i).getNormalisableRange();
        // The second term covers ranges without a step. With a step of 0.1 from 0 to 10 the
        // tolerance is 0.05; with no step from -24 to 24 it is 0.000048.
        const auto tolerance = juce::jmax (range.interval * 0.5f, (range.end - range.start) * 1.0e-6f);

        if (std::abs (plain[i] - other.plain[i]) > tolerance)
            return false;
    }

    return true;
}

PresetValues defaultPresetValues (const juce::AudioProcessorValueTreeState& state)
{
    PresetValues values;

    for (size_t i = 0; i < values.plain.size(); ++i)
    {
        const auto& parameter = parameterAt (state, i);
        values.plain[i] = parameter.convertFrom0to1 (parameter.getDefaultValue());
    }

    return values;
}

PresetValues capturePresetValues (const juce::AudioProcessorValueTreeState& state)
{
    PresetValues values;

    for (size_t i = 0; i < values.plain.size(); ++i)
    {
        const auto& parameter = parameterAt (state, i);
        values.plain[i] = parameter.convertFrom0to1 (parameter.getValue());
    }

    return values;
}

void applyPresetValues (juce::AudioProcessorValueTreeState& state, const PresetValues& values)
{
    for (size_t i = 0; i < values.plain.size(); ++i)
    {
        auto& parameter = parameterAt (state, i);
        const auto& range = parameter.getNormalisableRange();
        // Limited while still in plain units, before the conversion: 30 in a range that ends at 24
        // is written as 24.
        const auto plainValue = juce::jlimit (range.start, range.end, values.plain[i]);
        writeAsGesture (parameter, parameter.convertTo0to1 (plainValue));
    }
}

} // namespace velorn
