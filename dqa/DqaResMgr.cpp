/*
 * Supplies the plug-in's resource manager and reads strings and raw resource data through it. The
 * manager is made on demand and shared by later callers; after DeleteDqaResMgr the next request
 * makes a new one. Failure is reported quietly, as a null manager, an empty string or a copied
 * count of 0, so callers have to check for these.
 */
#include "dqa/DqaResMgr.h"

#include "gui/base/ResReaders.h"
#include "os2/DosModules.h"
#include "os2/Os2Errors.h"
#include "tools/memory/AppData.h"
#include "tools/stream/LuStream.h"

namespace
{
// Yields null when the slot is not to be had, and also when it is empty and create is false.
DqaResData* Data(bool create)
{
    void** slot = GetAppData(DQA_APPDATA_SLOT);
    if (!slot)
        return nullptr;
    if (!*slot && create)
        *slot = new DqaResData;
    return static_cast<DqaResData*>(*slot);
}
} // namespace

ResMgr* CreateDqaResMgr()
{
    DqaResData* data = Data(true);
    if (!data)
        return nullptr;
    // A failed creation leaves the pointer null, so the next request tries again.
    if (!data->m_resMgr)
    {
        String prefix("dqa");
        // Appends the number as text, which gives "dqa312".
        prefix += USHORT(312);
        data->m_resMgr = ResMgr::CreateResMgr(prefix, 0x3FF);
    }
    return data->m_resMgr;
}

ResMgr* GetDqaResMgr()
{
    DqaResData* data = Data(false);
    return data && data->m_resMgr ? data->m_resMgr : CreateDqaResMgr();
}

void DeleteDqaResMgr()
{
    // Looks without creating, so a deletion before any use does not leave a new record behind.
    if (DqaResData* data = Data(false))
    {
        delete data->m_resMgr;
        // Without this GetDqaResMgr would go on returning the deleted manager.
        data->m_resMgr = nullptr;
    }
}

String DqaResString(USHORT id)
{
    ResMgr* mgr = GetDqaResMgr();
    if (!mgr)
        return String();
    ResId resId(id, mgr);
    // Set before the availability test, so that the test looks for a string and not for another
    // resource with the same number.
    resId.SetOverrideType(RSC_STRING);
    if (!mgr->IsAvailable(resId))
        return String();
    return ResString(resId);
}

LoadResourceIntoStream::LoadResourceIntoStream(const ResId& id, LuStream& stream, USHORT type)
{
    // An id that brings its own manager is read from that one; the plug-in's is the fallback.
    ResMgr* mgr = id.GetResMgr() ? id.GetResMgr() : GetDqaResMgr();
    const HMODULE module = mgr ? mgr->GetModuleHandle() : 0;
    ULONG size = 0;
    if (!module || DosQueryResourceSize(module, type, id.GetId(), &size) != NO_ERROR || size == 0)
        return; // nothing to copy, and a size of 0 must not become 0xFFFFFFFF bytes
    void* data = nullptr;
    if (DosGetResource(module, type, id.GetId(), &data) != NO_ERROR || !data)
        return;
    // A resource of 12 bytes gives 11 in the stream. The count kept is what Write reports, and it
    // stays 0 on the early returns above.
    m_copied = stream.Write(data, size - 1);
    DosFreeResource(data);
}
