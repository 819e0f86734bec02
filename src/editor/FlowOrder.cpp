/*
 * Converts between the four-slot order code and the three-module order by dropping or reinserting
 * the empty slot, so a round trip can change the code but not the processing order.
 */
#include "FlowOrder.h"

#include "dsp/ModuleOrder.h"

#include <algorithm>

namespace velorn::flow
{

ModuleOrder fromCode (int moduleOrder) noexcept
{
    ModuleOrder order {};
    size_t k = 0;

    for (const auto slot : decodeModuleOrder (moduleOrder))
        if (slot != ModuleId::empty)
            order[k++] = slot - 1;

    return order;
}

int toCode (const ModuleOrder& order) noexcept
{
    ModuleSlots slots {};
    size_t k = 0;

    for (const auto module : order)
    {
        const auto needed = module == eqModule ? 2u : 1u;

        // Only an order that repeats the EQ can overrun the slots; the modules that no longer fit
        // are dropped.
        if (k + needed > slots.size())
            break;

        if (module == eqModule)
            slots[k++] = ModuleId::empty;

        slots[k++] = module + 1;
    }

    return encodeModuleOrder (slots);
}

ModuleOrder moveModule (const ModuleOrder& order, int from, int to) noexcept
{
    auto moved = order;
    const auto first = moved.begin();

    // Moving 0 to 2 turns {0, 1, 2} into {1, 2, 0}; equal positions change nothing.
    if (from < to)
        std::rotate (first + from, first + from + 1, first + to + 1);
    else if (to < from)
        std::rotate (first + to, first + from, first + from + 1);

    return moved;
}

} // namespace velorn::flow
