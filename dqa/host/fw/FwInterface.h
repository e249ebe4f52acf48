// A shell interface: a class name, a title, an id, a parent interface and a slot array; slots
// are looked up in the interface and then in its parents.
#pragma once

#include "dqa/host/fw/FwSlot.h"

class FwInterface
{
public:
    FwInterface(const char* className, USHORT titleId, USHORT id, FwInterface* parent, ULONG reserved,
                const FwSlot* slots, USHORT slotCount);
    FwInterface(const FwInterface&) = delete;
    FwInterface& operator=(const FwInterface&) = delete;

    const char* GetClassName() const { return m_className; }
    USHORT GetTitleId() const { return m_titleId; }
    USHORT GetId() const { return m_id; }
    FwInterface* GetParent() const { return m_parent; }
    const FwSlot* GetSlots() const { return m_slots; }
    USHORT GetSlotCount() const { return m_slotCount; }
    // The record of the slot in this interface or a parent; none when no one has it.
    const FwSlot* FindSlot(USHORT slotId) const;

    void AddObjectBar(USHORT position, USHORT resId, ULONG reserved);
    void AddObjectMenu(USHORT slotId, USHORT resId);
    USHORT GetObjectBarPosition() const { return m_barPosition; }
    USHORT GetObjectBarId() const { return m_barId; }
    USHORT GetObjectMenuSlot() const { return m_menuSlot; }
    USHORT GetObjectMenuId() const { return m_menuId; }
    void FinishRegistration() { m_registered = TRUE; }
    BOOL IsRegistered() const { return m_registered; }

private:
    const char* m_className;
    USHORT m_titleId;
    USHORT m_id;
    FwInterface* m_parent;
    const FwSlot* m_slots;
    USHORT m_slotCount;
    USHORT m_barPosition = 0;
    USHORT m_barId = 0;
    USHORT m_menuSlot = 0;
    USHORT m_menuId = 0;
    BOOL m_registered = FALSE;
};
