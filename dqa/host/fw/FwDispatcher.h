// A dispatcher resolves a slot through its frame's shell stack, topmost shell first, and
// executes it synchronously; invalidated slots are brought up to date in the bindings' controllers.
#pragma once

#include "dqa/host/fw/FwShell.h"

#include <vector>

class FwBindings;

class FwDispatcher
{
public:
    FwDispatcher() = default;
    FwDispatcher(const FwDispatcher&) = delete;
    FwDispatcher& operator=(const FwDispatcher&) = delete;
    virtual ~FwDispatcher() = default;

    void Push(FwShell& shell);
    // Removes the shell wherever it stands in the stack.
    void Pop(FwShell& shell);
    FwShell* GetShell(USHORT level) const; // 0 is the top
    USHORT GetShellCount() const { return static_cast<USHORT>(m_shells.size()); }

    // Runs the slot's exec function on the first shell whose interface has the slot; args end
    // with none. FALSE when no shell has the slot.
    virtual BOOL Execute(USHORT slotId, USHORT callMode, USHORT flags, const FwItem* const* args);
    // The state of one slot as its shell gives it; none when no shell has it.
    BOOL QueryState(USHORT slotId, FwSlotStateSet& states) const;

    void Invalidate(USHORT slotId);
    void InvalidateAll();
    ULONG GetInvalidateCount() const { return m_invalidations; }
    void SetBindings(FwBindings* bindings) { m_bindings = bindings; }
    FwBindings* GetBindings() const { return m_bindings; }

private:
    FwShell* FindShell(USHORT slotId, const FwSlot*& slot) const;

    std::vector<FwShell*> m_shells; // bottom first
    FwBindings* m_bindings = nullptr;
    ULONG m_invalidations = 0;
};
