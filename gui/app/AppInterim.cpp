#include "gui/app/AppInterim.h"

#include "gui/app/Application.h"
#include "gui/app/Clipboard.h"
#include "gui/app/DropTarget.h"
#include "gui/app/WinTranslate.h"
#include "gui/app/Window.h"
#include "os2/gpi/Gpi.h"
#include "os2/pm/WinWindows.h"

BOOL InterimTranslateAccelerators(QMSG*)
{
    return FALSE;
}

BOOL InterimAppAcceleratorFires(const KeyCode&, USHORT, BOOL)
{
    return FALSE;
}

BOOL InterimEmbeddingPreTranslate(QMSG*)
{
    return FALSE;
}

void InterimCloseOpenClipboard()
{
    CloseOpenClipboard();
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

BOOL InterimIsMenuRunning()
{
    return FALSE;
}

namespace
{
void NotCreated()
{
    if (LUDATA* d = GetLUData(); d && d->application)
        d->application->Exception(EXC_SYSOBJNOTCREATED);
}
} // namespace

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

void InterimPostDeferredInvalidate(Window* window, const Rectangle* pixelRect)
{
    PostDragPaint(window, pixelRect);
}

void InterimFlushDeferredPaints()
{
    FlushDragPaints();
}

void InterimAttachAppMenu(HWND) {}

void InterimSubclassSysMenu(HWND frame)
{
    SubclassSysMenuForDrag(frame);
}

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

