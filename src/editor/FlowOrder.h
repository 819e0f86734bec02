#pragma once

#include <array>

/** The module flow as the window shows it: three modules (0 gate, 1 EQ with
    its filters, 2 compressor) in processing order, and its conversion to and
    from the "moduleOrder" code. */
namespace velorn::flow
{

using ModuleOrder = std::array<int, 3>;

constexpr int gateModule = 0;
constexpr int eqModule = 1;
constexpr int compressorModule = 2;

/** The processing order a "moduleOrder" code stands for (codes outside
    0..23 are limited); the empty slot is left out. */
ModuleOrder fromCode (int moduleOrder) noexcept;

/** The code for an order, with the empty slot always just before the EQ:
    one of 6, 10, 2, 3, 20 and 19. */
int toCode (const ModuleOrder& order) noexcept;

/** The order with the module at position from taken out and put back at
    position to; the modules between move one place towards from. */
ModuleOrder moveModule (const ModuleOrder& order, int from, int to) noexcept;

} // namespace velorn::flow
