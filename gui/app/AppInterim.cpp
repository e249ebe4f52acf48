#include "gui/app/AppInterim.h"

#include "gui/app/Application.h"
#include "gui/app/WinTranslate.h"
#include "gui/app/Window.h"
#include "os2/gpi/Gpi.h"
#include "os2/pm/WinWindows.h"

BOOL InterimHelpFilter(QMSG*)
{
    return FALSE;
}

BOOL InterimTranslateAccelerators(QMSG*)
{
    return FALSE;
}

BOOL InterimEmbeddingPreTranslate(QMSG*)
{
    return FALSE;
}

void InterimCloseOpenClipboard()
{
    if (LUDATA* d = GetLUData())
        d->clipboardOpen = 0;
}

MRESULT InterimWindowMessage(Window*, HWND, ULONG, MPARAM, MPARAM, BOOL& runDefault)
{
    runDefault = TRUE;
    return nullptr;
}

MRESULT InterimMdiClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void InterimBuildMenuAccelTable() {}

void InterimDeleteMenuAccelTable()
{
    if (LUDATA* d = GetLUData())
        d->menuAccelTable = nullptr;
}

void InterimDeleteMenuBar(MenuBar*) {}

BOOL InterimMsgFilterHook(HAB, QMSG*, ULONG)
{
    return FALSE;
}

BOOL InterimIsMenuRunning()
{
    return FALSE;
}

Window* InterimCreateControlFromRes(Window*, SHORT, const ResId&)
{
    return nullptr;
}

namespace
{
void NotCreated()
{
    if (LUDATA* d = GetLUData(); d && d->application)
        d->application->Exception(EXC_SYSOBJNOTCREATED);
}
} // namespace

void InterimCreateControlWindow(Window*, Window*, WinBits, SHORT, HWND, HWND, ULONG)
{
    NotCreated();
}

Window* InterimCreateSpinInner(Window*, Window*, WinBits, SHORT)
{
    return nullptr;
}

void InterimCreateOtherFrame(Window*, Window*, WinBits, SHORT)
{
    NotCreated();
}

void InterimLayoutAppWindow()
{
    if (LUDATA* d = GetLUData())
        d->relayoutPending = 0;
}

void InterimRequestHelp(Window*, const HelpEvent&) {}

String InterimHelpText(ULONG)
{
    return String();
}

BOOL InterimHelpFilterMessage(HWND, ULONG, MPARAM, MPARAM)
{
    return FALSE;
}

void InterimPostDeferredInvalidate(Window* window, const Rectangle* pixelRect)
{
    const HWND hwnd = window->ImplGetClientHandle();
    if (!pixelRect)
    {
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return;
    }
    const LONG h = window->GetOutputSizePixel().Height();
    const RECTL r{pixelRect->Left(), h - pixelRect->Bottom() - 1, pixelRect->Right() + 1, h - pixelRect->Top()};
    WinInvalidateRect(hwnd, &r, FALSE);
}

void InterimFlushDeferredPaints() {}

void InterimAttachAppMenu(HWND) {}

void InterimSubclassSysMenu(HWND) {}

void InterimSetAppMenuNone()
{
    if (LUDATA* d = GetLUData())
        d->appMenu = nullptr;
}

void InterimControlDraw(Window* window, HWND hwnd, ULONG msg, MPARAM, MPARAM)
{
    if (msg == WM_PAINT)
        TranslatePaint(window, hwnd);
}

void InterimDialogCancel(Window*) {}

Window* InterimFirstTabControl(Window*)
{
    return nullptr;
}
