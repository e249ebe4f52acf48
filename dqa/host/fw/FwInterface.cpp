/*
 * Describes a shell interface and resolves slot ids through its chain of parents, nearest first;
 * the class name, parent and slot array are kept as bare pointers and must outlive it.
 */
#include "dqa/host/fw/FwInterface.h"

FwInterface::FwInterface(const char* className, USHORT titleId, USHORT id, FwInterface* parent, ULONG,
                         const FwSlot* slots, USHORT slotCount)
    : m_className(className), m_titleId(titleId), m_id(id), m_parent(parent), m_slots(slots),
      m_slotCount(slots ? slotCount : 0)
{
}

const FwSlot* FwInterface::FindSlot(USHORT slotId) const
{
    // A slot that an interface shares with its parent resolves to the interface's own record.
    for (const FwInterface* iface = this; iface; iface = iface->m_parent)
        for (USHORT i = 0; i < iface->m_slotCount; ++i)
            if (iface->m_slots[i].m_slotId == slotId)
                return &iface->m_slots[i];
    return nullptr;
}

void FwInterface::AddObjectBar(USHORT position, USHORT resId, ULONG)
{
    m_barPosition = position;
    m_barId = resId;
}

void FwInterface::AddObjectMenu(USHORT slotId, USHORT resId)
{
    m_menuSlot = slotId;
    m_menuId = resId;
}
