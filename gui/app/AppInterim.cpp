#include "gui/app/AppInterim.h"

#include "os2/pm/WinWindows.h"

#include <map>

namespace
{
struct Handles
{
    HWND frame;
    HWND client;
};

std::map<Window*, Handles>& Bound()
{
    static std::map<Window*, Handles> bound;
    return bound;
}
} // namespace

void InterimBindWindow(Window* window, HWND frame, HWND client)
{
    Bound()[window] = {frame, client};
}

HWND InterimFrameOf(Window* window)
{
    auto it = Bound().find(window);
    return it == Bound().end() ? 0 : it->second.frame;
}

HWND InterimClientOf(Window* window)
{
    auto it = Bound().find(window);
    return it == Bound().end() ? 0 : it->second.client;
}

void InterimClearNativeHandles(Window* window)
{
    Bound().erase(window);
}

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

BOOL InterimCloseAppWindow()
{
    return TRUE;
}

MRESULT InterimFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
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
