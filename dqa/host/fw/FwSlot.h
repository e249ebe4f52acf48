// Slot records and what a slot function receives. A plug-in lays its slot records down as
// static arrays, one per interface, each record pointing to the next and the last to the first.
// The record keeps the field order of the framework's 32-bit layout with real pointers, so it
// is whatever size the host's pointers make it.
#pragma once

#include "dqa/host/fw/FwItem.h"

#include <map>
#include <vector>

class FwShell;
class FwRequest;
class FwSlotStateSet;

using FwExecFunc = void (*)(FwShell* shell, FwRequest& request);
using FwStateFunc = void (*)(FwShell* shell, FwSlotStateSet& states);

// What every record of one slot array points to: the argument kind of the interface.
struct FwArgDescriptor
{
    TypeId m_type;
    ULONG m_reserved1;
    ULONG m_reserved2;
};

// Lies in front of each slot array: the type library the slots belong to.
struct FwTypeLibRecord
{
    const char* m_libraryId;
    const char* m_fileName;
    ULONG m_one;
    const char* m_interfaceId;
};

struct FwSlot
{
    USHORT m_slotId;
    USHORT m_groupId;
    ULONG m_flags;
    USHORT m_mark; // 0xFFFF
    USHORT m_zero;
    FwExecFunc m_exec;
    FwStateFunc m_state;
    TypeId m_argType;
    const char* m_name;
    const char* m_name2;
    const void* m_none;
    const FwSlot* m_next;
    const FwArgDescriptor* m_args;
    USHORT m_zero2;
};

// One execute: the slot, the call mode, the flags and the argument items.
class FwRequest
{
public:
    FwRequest(USHORT slotId, USHORT callMode, USHORT flags, const FwItem* const* args);
    USHORT GetSlotId() const { return m_slotId; }
    USHORT GetCallMode() const { return m_callMode; }
    USHORT GetFlags() const { return m_flags; }
    const std::vector<const FwItem*>& GetArgs() const { return m_args; }
    // The first argument with that which-id, none when absent.
    const FwItem* GetArg(USHORT which) const;
    void SetDone() { m_done = TRUE; }
    BOOL IsDone() const { return m_done; }

private:
    USHORT m_slotId;
    USHORT m_callMode;
    USHORT m_flags;
    std::vector<const FwItem*> m_args;
    BOOL m_done = FALSE;
};

// The state a state function gives its slots: disabled, or available with a value item.
class FwSlotStateSet
{
public:
    FwSlotStateSet() = default;
    FwSlotStateSet(const FwSlotStateSet&) = delete;
    FwSlotStateSet& operator=(const FwSlotStateSet&) = delete;
    ~FwSlotStateSet();

    // The slots asked for; a state function answers only these.
    void Ask(USHORT slotId) { m_asked.push_back(slotId); }
    const std::vector<USHORT>& GetAsked() const { return m_asked; }
    void DisableItem(USHORT slotId);
    void Put(const FwItem& item);
    BOOL IsDisabled(USHORT slotId) const;
    const FwItem* GetItem(USHORT slotId) const;

private:
    std::vector<USHORT> m_asked;
    std::map<USHORT, FwItem*> m_items; // none: disabled
};
