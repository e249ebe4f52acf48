#include "gui/app/AppInterim.h"

#include "gui/app/Application.h"
#include "gui/app/Clipboard.h"
#include "gui/app/DropTarget.h"
#include "gui/app/MDI.h"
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
    return MdiClientProc(hwnd, msg, mp1, mp2);
}

SHORT InterimMenuItemCount(HWND)
{
    return 0;
}

void InterimMenuAppendItem(HWND, USHORT, const String&, BOOL, BOOL) {}

void InterimMenuRemoveItem(HWND, USHORT) {}

void InterimAttachMdiAccelerators(HWND) {}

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

void InterimCreateOtherFrame(Window* window, Window* parent, WinBits winBits, SHORT type)
{
    if (type == WINDOW_MDIWINDOW)
        CreateMdiFrame(window, parent, winBits);
    else
        NotCreated();
}

void InterimLayoutAppWindow()
{
    if (LUDATA* d = GetLUData())
    {
        d->relayoutPending = 0;
        Application::LayoutAppWindow(FALSE);
    }
}

void InterimReparent(HWND, HWND, HWND) {}

void InterimSetOwner(HWND, HWND) {}

void InterimFlashWindow(HWND) {}

void InterimSetTaskListTitle(HWND, const String&) {}

void InterimDisableCloseItem(HWND) {}

void InterimPostDeferredInvalidate(Window* window, const Rectangle* pixelRect)
{
    PostDragPaint(window, pixelRect);
}

void InterimFlushDeferredPaints()
{
    FlushDragPaints();
}

Size InterimTextSize(const OutputDevice& device, const String& text)
{
    if (!text.Len() || !device.AcquirePS())
        return Size(0, 0);
    POINTL box[5] = {};
    if (!GpiQueryTextBox(device.GetPS(), text.Len(), text.GetStr(), 5, box))
        return Size(0, 0);
    // Top left, bottom left, top right, bottom right, concatenation point.
    return Size(box[4].x - box[0].x, box[0].y - box[1].y);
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

