#include "gui/app/AppInterim.h"

#include "gui/app/Accelerator.h"
#include "gui/app/Menu.h"
#include "os2/pm/WinFrame.h"
#include "os2/pm/WinHooks.h"
#include "os2/pm/WinMenu.h"
#include "os2/pm/WinQueue.h"

#include "gui/app/Application.h"
#include "gui/app/WinTranslate.h"
#include "gui/app/Window.h"
#include "os2/gpi/Gpi.h"
#include "os2/pm/WinWindows.h"

BOOL InterimHelpFilter(QMSG*)
{
    return FALSE;
}

BOOL InterimTranslateAccelerators(QMSG* qmsg)
{
    return qmsg && ImplPreTranslateAccel(*qmsg, FALSE);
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

MRESULT InterimWindowMessage(Window*, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, BOOL& runDefault)
{
    runDefault = TRUE;
    switch (msg)
    {
    case WM_INITMENU:
    case WM_MENUSELECT:
    case WM_MENUEND:
        runDefault = FALSE;
        return ImplMenuMessage(hwnd, msg, mp1, mp2);
    case WM_COMMAND:
        if (SHORT1FROMMP(mp2) == CMDSRC_MENU)
            ImplMenuMessage(hwnd, msg, mp1, mp2);
        return nullptr;
    default:
        return nullptr;
    }
}

MRESULT InterimMdiClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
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

BOOL InterimMsgFilterHook(HAB, QMSG* qmsg, ULONG msgf)
{
    // Inside the native dialog and message-box loops only the application accelerators.
    if (!qmsg || qmsg->msg != WM_CHAR || (msgf != MSGF_DIALOGBOX && msgf != MSGF_MESSAGEBOX))
        return FALSE;
    const QMSG copy = *qmsg;
    return ImplPreTranslateAccel(copy, TRUE);
}

BOOL InterimIsMenuRunning()
{
    LUDATA* d = GetLUData();
    return PopupMenu::IsInExecute() || (d && d->openMenus && d->openMenus->Count());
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

void InterimReparent(HWND, HWND, HWND) {}

void InterimSetOwner(HWND, HWND) {}

void InterimFlashWindow(HWND) {}

void InterimSetTaskListTitle(HWND, const String&) {}

void InterimDisableCloseItem(HWND frame)
{
    if (const HWND sys = WinWindowFromID(frame, FID_SYSMENU))
        WinSendMsg(sys, MM_SETITEMATTR, MPFROM2SHORT(SC_CLOSE, TRUE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
}

void InterimMenuRequestHelp(Menu*, const HelpEvent&) {}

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

void InterimAttachAppMenu(HWND frame)
{
    ImplAttachAppMenu(frame);
}

void InterimSubclassSysMenu(HWND) {}

void InterimSetAppMenuNone()
{
    Application::SetAppMenu(nullptr);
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
