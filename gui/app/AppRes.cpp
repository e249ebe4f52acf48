// The application's own resource record: font, menu bar, international settings and 3D look.
#include "gui/app/Application.h"
#include "gui/app/Menu.h"
#include "gui/base/Font.h"
#include "gui/base/ResReaders.h"
#include "gui/base/ResourceData.h"

void Application::InitAppRes(const ResId& id)
{
    // A class type the caller has already set is kept.
    if (id.GetClassType() == RSC_NOTYPE)
        id.SetClassType(RSC_APPLICATION);
    ResMgr* mgr = id.GetResMgr() ? id.GetResMgr() : Resource::GetResManager();
    if (!mgr || !mgr->IsAvailable(id))
        return;
    ResRecordScope record(id, RSC_APPLICATION);
    if (!record.IsOpen())
        return;
    // A flag word comes first, then the optional parts in the order of their bits. A part that
    // cannot be read ends the method, and the settings already applied stay.
    gfx::ResourceReader reader(record.Own(), record.OwnSize());
    USHORT flags = 0;
    if (!reader.Word(flags))
        return;
    // Each sub-record by its header; the constructors read it from where it lies.
    auto next = [&reader](const BYTE*& at)
    {
        gfx::ResourceHeader header;
        const BYTE* own = nullptr;
        ULONG size = 0;
        // Taken before Embedded, so that it points at the part's header, where the constructors
        // start reading.
        at = reader.Position();
        return reader.Embedded(header, own, size) != 0;
    };
    const BYTE* at = nullptr;
    // This part is not used, but it must be read to bring the reader to the next one.
    if ((flags & 0x0001) && !next(at))
        return;
    if (flags & 0x0002)
    {
        if (!next(at))
            return;
        SetAppFont(Font(ResId(at, mgr)));
    }
    if (flags & 0x0004)
    {
        if (!next(at))
            return;
        LUDATA& d = *GetLUData();
        // After the swap, old holds the previous bar. It is deleted only once SetAppMenu has
        // switched to the new one, so appMenu does not point at a deleted bar.
        LuOwned<MenuBar> old(new MenuBar(ResId(at, mgr)));
        d.menus.resMenuBar.swap(old);
        SetAppMenu(d.menus.resMenuBar.get());
        old.reset();
    }
    if (flags & 0x0008)
    {
        if (!next(at))
            return;
        SetAppInternational(ResInternational(ResId(at, mgr)));
    }
    USHORT look = 0;
    if ((flags & 0x0010) && reader.Word(look))
    {
        // Only the low byte counts: 0x0001 turns the look on, 0x0100 turns it off.
        if (look & 0xFF)
            EnableLULook();
        else
            DisableLULook();
    }
}
