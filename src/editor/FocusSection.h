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
