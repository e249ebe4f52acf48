// The handle accessors and hooks of the system layer that need nothing of the window system.
#include "gui/base/Color.h"
#include "gui/base/Icon.h"
#include "gui/base/LuData.h"
#include "gui/base/Palette.h"
#include "gui/base/ResMgr.h"
#include "gui/base/System.h"
#include "os2/gpi/GpiPalette.h"
#include "tools/stream/LuFileStream.h"

#include <vector>

LuDragHandler Sysdepen::GetDragHdl()
{
    return GetLUData()->drag.sysMenuDragHandler;
}

HPOINTER Sysdepen::GethIcon(const Icon& icon)
{
    return icon.GetHandle();
}

// Replaces the icon's data record; the icon is marked as owner of the handle only if owns is set.
// The new record is complete before the old one is released.
void Sysdepen::SethIcon(Icon& icon, HPOINTER handle, BOOL owns)
{
    auto* fresh = new IconData;
    fresh->handle = handle;
    fresh->owns = owns ? 1 : 0;
    icon.Release();
    icon.m_data = fresh;
}

// Gives 0 while there is no LUDATA, whereas GethMDIClient and the hook functions need it to be
// there.
HAB Sysdepen::GethAB()
{
    const LUDATA* d = GetLUData();
    return d ? d->hab : 0;
}

HMQ Sysdepen::GethMQ()
{
    const LUDATA* d = GetLUData();
    return d ? d->hmq : 0;
}

HWND Sysdepen::GethMDIClient()
{
    return GetLUData()->mdi.mdiClient;
}

HFILE Sysdepen::GethFile(const LuFileStream& stream)
{
    return stream.IsOpen() ? stream.GetFileHandle() : 0;
}

HMODULE Sysdepen::GethModule(const ResMgr& resMgr)
{
    return resMgr.GetModuleHandle();
}

// Creates a new PM palette on each call and does not keep the handle, so deleting it is up to the
// caller.
HPAL Sysdepen::GethPalette(const Palette& palette)
{
    const USHORT count = palette.GetEntryCount();
    std::vector<ULONG> table(count);
    for (USHORT i = 0; i < count; ++i)
        table[i] = palette.GetColor(i).GetPackedRGB();
    return GpiCreatePalette(GetLUData()->hab, LCOL_PURECOLOR, LCOLF_CONSECRGB, count, table.data());
}

// The result is the hook just set, not the previous one. To restore the earlier hook, fetch it
// with GetHook first.
LuWndProcHook Sysdepen::SetHook(LuWndProcHook hook)
{
    return GetLUData()->input.wndProcHook = hook;
}

LuWndProcHook Sysdepen::GetHook()
{
    return GetLUData()->input.wndProcHook;
}

LuDispatchHook Sysdepen::SetMsgHook(LuDispatchHook hook)
{
    return GetLUData()->input.dispatchHook = hook;
}

LuDispatchHook Sysdepen::GetMsgHook()
{
    return GetLUData()->input.dispatchHook;
}
