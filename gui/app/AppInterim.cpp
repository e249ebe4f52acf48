/*
 * Connects the message loop and window layer to the menu, clipboard, MDI, floating-frame and drag
 * code. Most functions here hand their arguments straight to the code that does the work. The rest
 * make a small decision first: which messages skip the system default, which creator suits a
 * window type, or whether a menu counts as open. No state is kept here; what must be remembered
 * lives in LUDATA.
 */
#include "gui/app/AppInterim.h"

#include "gui/app/Accelerator.h"
#include "gui/app/Menu.h"
#include "os2/pm/WinFrame.h"
#include "os2/pm/WinHooks.h"
#include "os2/pm/WinMenu.h"
#include "os2/pm/WinQueue.h"

#include "gui/app/Application.h"
#include "gui/app/Clipboard.h"
#include "gui/app/DropTarget.h"
#include "gui/app/FloatFrame.h"
#include "gui/app/MDI.h"
#include "gui/app/WinTranslate.h"
#include "gui/app/Window.h"
#include "os2/gpi/Gpi.h"
#include "os2/pm/WinWindows.h"

BOOL InterimEmbeddingPreTranslate(QMSG*)
{
    return FALSE;
}

void InterimCloseOpenClipboard()
{
    CloseOpenClipboard();
}

MRESULT InterimWindowMessage(Window*, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, BOOL& runDefault)
{
    // The default runs unless a case below clears this; the three menu messages are answered
    // completely by ImplMenuMessage.
    runDefault = TRUE;
    switch (msg)
    {
    case WM_INITMENU:
    case WM_MENUSELECT:
    case WM_MENUEND:
        runDefault = FALSE;
        return ImplMenuMessage(hwnd, msg, mp1, mp2);
    case WM_COMMAND:
        // The menu code's result is dropped for WM_COMMAND and the default still runs.
        if (SHORT1FROMMP(mp2) == CMDSRC_MENU)
            ImplMenuMessage(hwnd, msg, mp1, mp2);
        return nullptr;
    default:
        return nullptr;
    }
}

MRESULT InterimMdiClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return MdiClientProc(hwnd, msg, mp1, mp2);
}

void InterimBuildMenuAccelTable()
{
    MenuAccelTable::Build();
}

void InterimDeleteMenuAccelTable()
{
    MenuAccelTable::Delete();
}

void InterimDeleteMenuBar(MenuBar* menu)
{
    delete menu;
}

BOOL InterimIsMenuRunning()
{
    LUDATA* d = GetLUData();
    return PopupMenu::IsInExecute() || (d && d->openMenus && d->openMenus->Count());
}

namespace
{
void NotCreated()
{
    if (LUDATA* d = GetLUData(); d && d->application)
        d->application->Exception(EXC_SYSOBJNOTCREATED);
}
} // namespace

void InterimCreateOtherFrame(Window* window, Window* parent, WinBits winBits, SHORT type)
{
    // A type without a creator goes to Application::Exception, whose base version ends the
    // process.
    if (type == WINDOW_MDIWINDOW)
        CreateMdiFrame(window, parent, winBits);
    else if (type == WINDOW_FLOATINGWINDOW)
        CreateFloatFrame(window, parent, winBits);
    else
        NotCreated();
}

void InterimLayoutAppWindow()
{
    if (LUDATA* d = GetLUData())
    {
        // Cleared before the layout, so that a request made while it runs is not wiped out.
        d->relayoutPending = 0;
        Application::LayoutAppWindow(FALSE);
    }
}

void InterimPostDeferredInvalidate(Window* window, const Rectangle* pixelRect)
{
    PostDragPaint(window, pixelRect);
}

void InterimFlushDeferredPaints()
{
    FlushDragPaints();
}

void InterimAttachAppMenu(HWND frame)
{
    ImplAttachAppMenu(frame);
}

void InterimSubclassSysMenu(HWND frame)
{
    SubclassSysMenuForDrag(frame);
}

void InterimSetAppMenuNone()
{
    Application::SetAppMenu(nullptr);
}

