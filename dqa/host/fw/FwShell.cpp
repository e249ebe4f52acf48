/*
 * Gives shells their published items, owned as clones, and default slot handlers.
 */
#include "dqa/host/fw/FwShell.h"

FwShell::~FwShell()
{
    for (auto& entry : m_items)
        delete entry.second;
}

// Its address, not its result, serves as the type's id in Type and IsOf.
void* FwShell::CreateType()
{
    return nullptr;
}

// Replacing an item ends pointers GetItem gave out for it.
void FwShell::PutItem(const FwItem& item)
{
    FwItem*& slot = m_items[item.Which()];
    delete slot;
    slot = item.Clone();
}

const FwItem* FwShell::GetItem(USHORT which) const
{
    auto found = m_items.find(which);
    return found == m_items.end() ? nullptr : found->second;
}

void FwShell::DefaultExec(FwShell*, FwRequest& request)
{
    request.SetDone();
}

void FwShell::DefaultState(FwShell*, FwSlotStateSet&) {}

void* FwObjectShell::CreateType()
{
    return nullptr;
}

void* FwViewShell::CreateType()
{
    return nullptr;
}
