/*
 * Carries a slot call's arguments and collects the states answered for slots. A request only
 * borrows its argument items, while a state set owns clones of what is put into it.
 */
#include "dqa/host/fw/FwSlot.h"

FwRequest::FwRequest(USHORT slotId, USHORT callMode, USHORT flags, const FwItem* const* args)
    : m_slotId(slotId), m_callMode(callMode), m_flags(flags)
{
    // The argument list ends with a null pointer and may itself be null.
    for (; args && *args; ++args)
        m_args.push_back(*args);
}

const FwItem* FwRequest::GetArg(USHORT which) const
{
    for (const FwItem* item : m_args)
        if (item->Which() == which)
            return item;
    return nullptr;
}

FwSlotStateSet::~FwSlotStateSet()
{
    for (auto& entry : m_items)
        delete entry.second;
}

void FwSlotStateSet::DisableItem(USHORT slotId)
{
    // A present but null entry means disabled; an absent one means unanswered.
    FwItem*& slot = m_items[slotId];
    delete slot;
    slot = nullptr;
}

void FwSlotStateSet::Put(const FwItem& item)
{
    FwItem*& slot = m_items[item.Which()];
    delete slot;
    slot = item.Clone();
}

BOOL FwSlotStateSet::IsDisabled(USHORT slotId) const
{
    auto found = m_items.find(slotId);
    return found != m_items.end() && found->second == nullptr;
}

const FwItem* FwSlotStateSet::GetItem(USHORT slotId) const
{
    auto found = m_items.find(slotId);
    return found == m_items.end() ? nullptr : found->second;
}
