/*
 * Keeps a table of process-wide pointers, creates the international lists record in it on demand
 * and tears the library down, locks last.
 */
#include "tools/memory/AppData.h"

#include "tools/memory/Locks.h"
#include "tools/url/INetURLObject.h"

#include <new>

namespace
{
constinit void* g_slots[LU_APPDATA_SLOTS] = {};
constexpr USHORT kIntlSlot = 0;
} // namespace

void** GetAppData(USHORT slot)
{
    return slot < LU_APPDATA_SLOTS ? &g_slots[slot] : nullptr;
}

IntlTableLists* GetIntlTableLists()
{
    void** slot = GetAppData(kIntlSlot);
    // A failed allocation leaves the slot null, so the next call tries again.
    if (!*slot)
        *slot = new (std::nothrow) IntlTableLists{nullptr, nullptr};
    return static_cast<IntlTableLists*>(*slot);
}

void DeInitTools()
{
    void** slot = GetAppData(kIntlSlot);
    if (*slot)
    {
        ImplFreeIntlTables(static_cast<IntlTableLists*>(*slot));
        *slot = nullptr;
    }
    ImplFreeURLStatics();
    DeInitLocks();
}
