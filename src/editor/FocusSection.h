#pragma once

/** The editor's views: the main view, or one section enlarged over it. */
enum class FocusSection
{
    none = 0,
    input = 1,
    filters = 2,
    gate = 3,
    eq = 4,
    dynamics = 5,
    output = 6
};

/** A section's name as a screen reader says it ("" for the main view). */
constexpr const char* sectionName (FocusSection section) noexcept
{
    switch (section)
    {
        case FocusSection::input:    return "Input";
        case FocusSection::filters:  return "EQ Filters";
        case FocusSection::gate:     return "Gate";
        case FocusSection::eq:       return "EQ";
        case FocusSection::dynamics: return "VCA Dynamics";
        case FocusSection::output:   return "Output";
        case FocusSection::none:     break;
    }

    return "";
}
