/*
 * Reads system colours, metrics, fonts or national settings again after a change message, then
 * spreads the news from the application down through the window trees. The refresh comes first, so
 * that SysChange handlers work with the new values.
 */
#include "gui/app/SysChange.h"

#include "gui/app/Application.h"
#include "gui/app/SysWin.h"
#include "gui/app/Window.h"
#include "gui/app/WindowImpl.h"
#include "gui/base/DeviceMaps.h"
#include "gui/base/LuData.h"
#include "gui/base/System.h"
#include "os2/gpi/GpiFontAction.h"
#include "tools/intl/International.h"

namespace
{
void TellTree(Window* window, USHORT flags)
{
    window->SysChange(flags);
    for (USHORT i = 0; i < window->GetChildCount(); ++i)
    {
        Window* child = window->GetChild(i);
        // Every SystemWindow enters the library's list in its constructor, whatever its parent, so
        // the broadcast reaches it from there.
        if (child && !child->Impl().IsFrameWindow())
            TellTree(child, flags);
    }
}
} // namespace

void BroadcastSysChange(USHORT flags)
{
    LUDATA* d = GetLUData();
    if (d->application)
        d->application->SysChange(flags);
    for (Window* w = d->windows.firstSystemWindow; w; w = static_cast<SystemWindow*>(w)->ImplGetNext())
        TellTree(w, flags);
}

BOOL HandleSystemChange(ULONG msg)
{
    LUDATA* d = GetLUData();
    if (msg == WM_SYSCOLORCHANGE)
    {
        UpdateSystemSettings(FALSE, FALSE);
        BroadcastSysChange(SYSCHANGE_COLORS);
        return TRUE;
    }
    if (msg == WM_SYSVALUECHANGED || msg == WM_LU_SYSVALUECHANGED2)
    {
        InitScreenMetrics(FALSE);
        if (GpiQueryFontAction(d->hab, QFA_PUBLIC | QFA_PRIVATE) > 0)
        {
            // Raising the generation marks a change of the font set; without a font change the
            // message is taken as one of national settings.
            ++d->fonts.fontGeneration;
            RaiseSystemFontGeneration();
        }
        else
            International::UpdateInternationalSystemTables();
        BroadcastSysChange(SYSCHANGE_VALUES);
        return TRUE;
    }
    return FALSE;
}
