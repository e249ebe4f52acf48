// The slot tables of the plug-in's interfaces (116 to 124).
#pragma once

#include "dqa/host/fw/FwSlot.h"

#include <cstddef>

// All static data of one interface. The tables fill it by position, so the order of the members is
// fixed by their initialisers.
template <std::size_t N> struct DqaSlotBlock
{
    FwTypeLibRecord m_library;
    // Shared by the block's records, which hold its address; the block must therefore not be
    // copied or moved.
    FwArgDescriptor m_args;
    FwSlot m_slots[N];

    // Follows N, not the number of records actually written out.
    static constexpr USHORT Count() { return static_cast<USHORT>(N); }
};

// N is part of the type and has to equal that of the definition.
extern DqaSlotBlock<17> g_dqaSlots116;
extern DqaSlotBlock<1> g_dqaSlots117;
extern DqaSlotBlock<1> g_dqaSlots118;
extern DqaSlotBlock<1> g_dqaSlots119;
extern DqaSlotBlock<2> g_dqaSlots120;
extern DqaSlotBlock<15> g_dqaSlots121;
extern DqaSlotBlock<1> g_dqaSlots122;
extern DqaSlotBlock<1> g_dqaSlots123;
extern DqaSlotBlock<2> g_dqaSlots124;
