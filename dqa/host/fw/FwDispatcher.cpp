/*
 * Finds the shell that answers for a slot and calls the slot's exec or state function on it.
 * Execute and QueryState share one lookup, while invalidation only counts and forwards to the
 * bindings, if any are set.
 */
#include "dqa/host/fw/FwDispatcher.h"

#include "dqa/host/fw/FwController.h"

#include <algorithm>

void FwDispatcher::Push(FwShell& shell)
{
    m_shells.push_back(&shell);
}

void FwDispatcher::Pop(FwShell& shell)
{
    std::erase(m_shells, &shell);
}

FwShell* FwDispatcher::GetShell(USHORT level) const
{
    // The vector is bottom first: with three shells, level 0 gives index 2 and level 2 gives index
    // 0.
    return level < m_shells.size() ? m_shells[m_shells.size() - 1 - level] : nullptr;
}

FwShell* FwDispatcher::FindShell(USHORT slotId, const FwSlot*& slot) const
{
    for (auto it = m_shells.rbegin(); it != m_shells.rend(); ++it)
        if (FwInterface* iface = (*it)->GetInterface())
            if ((slot = iface->FindSlot(slotId)) != nullptr)
                return *it;
    slot = nullptr;
    return nullptr;
}

BOOL FwDispatcher::Execute(USHORT slotId, USHORT callMode, USHORT flags, const FwItem* const* args)
{
    const FwSlot* slot = nullptr;
    FwShell* shell = FindShell(slotId, slot);
    // The topmost shell that has the slot decides: without an exec function there the call fails,
    // and lower shells are not tried.
    if (!shell || !slot->m_exec)
        return FALSE;
    FwRequest request(slotId, callMode, flags, args);
    slot->m_exec(shell, request);
    return TRUE;
}

BOOL FwDispatcher::QueryState(USHORT slotId, FwSlotStateSet& states) const
{
    const FwSlot* slot = nullptr;
    FwShell* shell = FindShell(slotId, slot);
    if (!shell || !slot->m_state)
        return FALSE;
    states.Ask(slotId);
    slot->m_state(shell, states);
    return TRUE;
}

void FwDispatcher::Invalidate(USHORT slotId)
{
    ++m_invalidations;
    if (m_bindings)
        m_bindings->Invalidate(slotId);
}

void FwDispatcher::InvalidateAll()
{
    ++m_invalidations;
    if (m_bindings)
        m_bindings->InvalidateAll();
}
