// An item pool: a named range of which-ids, a default item for each and the slot id the
// framework knows each which-id by. The defaults stay the caller's and must outlive the pool.
#pragma once

#include "dqa/host/fw/FwItem.h"

#include <vector>

class FwItemPool
{
public:
    // defaults and slotIds hold last - first + 1 entries (slotIds may be none: all 0).
    FwItemPool(const String& name, USHORT first, USHORT last, FwItem* const* defaults, const USHORT* slotIds,
               USHORT value);
    FwItemPool(const FwItemPool&) = delete;
    FwItemPool& operator=(const FwItemPool&) = delete;

    const String& GetName() const { return m_name; }
    USHORT GetFirstWhich() const { return m_first; }
    USHORT GetLastWhich() const { return m_last; }
    BOOL IsInRange(USHORT which) const { return which >= m_first && which <= m_last; }
    const FwItem* GetDefault(USHORT which) const;
    USHORT GetSlotId(USHORT which) const;
    // The which-id the framework knows by the slot id; 0 when the pool has none.
    USHORT GetWhich(USHORT slotId) const;
    void SetValue(USHORT value) { m_value = value; }
    USHORT GetValue() const { return m_value; }
    // Back to the state after construction (the pool keeps no items of its own beyond the value).
    void Reset() { m_value = m_initialValue; }

    // The pool's own data: its name, range and value. Load refuses (stream error) a stream
    // written for another pool.
    void Store(LuStream& stream) const;
    void Load(LuStream& stream);

private:
    String m_name;
    USHORT m_first;
    USHORT m_last;
    std::vector<const FwItem*> m_defaults;
    std::vector<USHORT> m_slotIds;
    USHORT m_value;
    USHORT m_initialValue;
};
