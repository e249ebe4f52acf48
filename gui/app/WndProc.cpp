#include "gui/app/WndProc.h"

#include "gui/app/AppEvents.h"
#include "gui/app/AppInterim.h"
#include "gui/app/Application.h"
#include "gui/app/Timer.h"
#include "gui/base/BaseInterim.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinWindows.h"

namespace
{
// A key press goes nowhere while its window or any parent up to the desktop is disabled.
bool DisabledOnTheWay(HWND hwnd)
{
    for (HWND h = hwnd; h && h != HWND_DESKTOP && h != HWND_OBJECT; h = WinQueryWindow(h, QW_PARENT))
        if (!WinIsWindowEnabled(h))
            return true;
    return false;
}

void ReleaseWindowPSs()
{
    LUDATA* d = GetLUData();
    if (d->psCache && d->psCache->HasWindowPSs())
        d->psCache->ReleaseWindowPSs();
}

bool IsMouseMessage(ULONG msg)
{
    return msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST;
}
} // namespace

void Application::DispatchQueueMessage(QMSG& qmsg)
{
    LUDATA* d = GetLUData();
    bool consumed = InterimHelpFilter(&qmsg) != 0;
    if (!consumed)
    {
        switch (qmsg.msg)
        {
        case WM_LU_USEREVENT:
            DeliverUserEvent(PVOIDFROMMP(qmsg.mp2));
            consumed = true;
            break;
        case WM_LU_APPEVENT:
            DeliverAppEvent(static_cast<ApplicationEvent*>(PVOIDFROMMP(qmsg.mp2)));
            consumed = true;
            break;
        case WM_CHAR:
            consumed = DisabledOnTheWay(qmsg.hwnd) || InterimTranslateAccelerators(&qmsg) ||
                       (d->embeddingObject && InterimEmbeddingPreTranslate(&qmsg));
            break;
        case WM_TIMER:
            if (d->timerManager && d->timerManager->GetSysTimerId() &&
                SHORT1FROMMP(qmsg.mp1) == d->timerManager->GetSysTimerId())
            {
                d->timerManager->Timeout();
                ReleaseWindowPSs();
                consumed = true;
            }
            break;
        default:
            break;
        }
        if (!consumed)
        {
            if (d->dispatchHook)
                d->dispatchHook(&qmsg);
            else
                WinDispatchMsg(d->hab, &qmsg);
        }
    }
    if (qmsg.msg == WM_CHAR || IsMouseMessage(qmsg.msg) || qmsg.msg == WM_PAINT)
        if (d->idleScheduler)
            d->idleScheduler->RestartTimer();
    if (d->clipboardOpen)
        InterimCloseOpenClipboard();
}

MRESULT WndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    LUDATA* d = GetLUData();
    if (d->wndProcHook)
    {
        MRESULT result = nullptr;
        if (d->wndProcHook(hwnd, msg, mp1, mp2, &result))
            return result;
    }
    if (d->helpFilterOn)
    {
        QMSG q{hwnd, msg, mp1, mp2, 0, {}, 0};
        if (InterimHelpFilter(&q))
            return MRFROMLONG(1);
    }
    Window* window = static_cast<Window*>(WinQueryWindowPtr(hwnd, 0));
    BOOL runDefault = TRUE;
    MRESULT result = nullptr;
    switch (msg)
    {
    case WM_CREATE:
        window = d->windowUnderCreation;
        WinSetWindowPtr(hwnd, 0, window);
        if (d->mdiApp && window && window == d->appWindow)
        {
            d->mdiClient = WinCreateWindow(hwnd, "LUMDI", "", WS_VISIBLE, 0, 0, 0, 0, hwnd, HWND_BOTTOM, 1,
                                           nullptr, nullptr);
            if (!d->mdiClient && d->application)
                d->application->Exception(EXC_SYSOBJNOTCREATED);
        }
        break;
    case WM_DESTROY:
        if (window)
            InterimClearNativeHandles(window);
        break;
    case WM_TIMER:
        if (d->timerManager && d->timerManager->GetSysTimerId() &&
            SHORT1FROMMP(mp1) == d->timerManager->GetSysTimerId())
            d->timerManager->Timeout();
        break;
    case WM_LU_USEREVENT:
        DeliverUserEvent(PVOIDFROMMP(mp2));
        runDefault = FALSE;
        break;
    case WM_LU_GETWINDOW:
        return MRFROMP(window);
    case WM_CONTROLPOINTER:
        // The wait pointer and the extended-help pointer win over every control's own.
        if (d->waitState & 1)
            return MRFROMLONG(static_cast<ULONG>(WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE)));
        if (d->extHelpActive && d->helpPointer)
            return MRFROMLONG(static_cast<ULONG>(d->helpPointer));
        result = InterimWindowMessage(window, hwnd, msg, mp1, mp2, runDefault);
        break;
    case WM_CALCVALIDRECTS:
        // The contents stay anchored at the top-left corner.
        return MRFROMLONG(CVR_ALIGNLEFT | CVR_ALIGNTOP);
    case WM_TRANSLATEACCEL:
    {
        // Shifted virtual keys (Shift+F10 and the like) are the library's, not the system
        // accelerator table's; Shift+Esc is still translated.
        const auto* q = static_cast<const QMSG*>(PVOIDFROMMP(mp1));
        if (q && q->msg == WM_CHAR)
        {
            const USHORT flags = SHORT1FROMMP(q->mp1);
            const USHORT vkey = SHORT2FROMMP(q->mp2);
            if (!(flags & KC_KEYUP) && (flags & KC_VIRTUALKEY) && (flags & KC_SHIFT) && vkey != VK_ESC)
                return nullptr;
        }
        break;
    }
    default:
        if (msg >= WM_DDE_INITIATE && msg <= WM_DDE_INITIATEACK)
            result = HandleDdeMessage(window, hwnd, msg, mp1, mp2);
        else
            result = InterimWindowMessage(window, hwnd, msg, mp1, mp2, runDefault);
        break;
    }
    if (msg != WM_RENDERFMT && msg != WM_RENDERALLFMTS && msg != WM_DESTROYCLIPBOARD && d->clipboardOpen)
        InterimCloseOpenClipboard();
    if (msg != WM_CREATE && msg != WM_DESTROY && msg != WM_SETWINDOWPARAMS)
        ReleaseWindowPSs();
    return runDefault ? WinDefWindowProc(hwnd, msg, mp1, mp2) : result;
}
