/*
 * Routes the messages of the library's windows from the queue to the code that turns them into
 * events. DispatchQueueMessage takes a message already read from the queue, lets help mode, key
 * translation and the system timer consume it, and otherwise hands it to the hook or to
 * WinDispatchMsg, which calls the target's procedure. WndProc is that procedure for the library's
 * windows: it finds the Window in window word 0, stored there at WM_CREATE, and passes the message
 * to a translator. The two share the state from GetLUData, and either closes a clipboard that a
 * handler left open.
 */
#include "gui/app/WndProc.h"

#include "gui/app/AppEvents.h"
#include "gui/app/Application.h"
#include "gui/app/Clipboard.h"
#include "gui/app/ControlHooks.h"
#include "gui/app/Dialog.h"
#include "gui/app/DropTarget.h"
#include "gui/app/Embedding.h"
#include "gui/app/FloatFrame.h"
#include "gui/app/HelpFilter.h"
#include "gui/app/KeyEvent.h"
#include "gui/app/Menu.h"
#include "gui/app/SysWin.h"
#include "gui/app/Timer.h"
#include "gui/app/WinTranslate.h"
#include "gui/app/Window.h"
#include "gui/app/WindowImpl.h"
#include "gui/base/PSCache.h"
#include "os2/DosNls.h"
#include "os2/gpi/Gpi.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinMenu.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinWindows.h"

#include <string>

namespace
{
// A key press goes nowhere while its window or any parent up to the desktop is disabled.
bool DisabledOnTheWay(HWND hwnd)
{
    // The walk stops before the desktop and the object window, so their own enabled state does not
    // count. A null handle gives false and the key goes on.
    for (HWND h = hwnd; h && h != HWND_DESKTOP && h != HWND_OBJECT; h = WinQueryWindow(h, QW_PARENT))
        if (!WinIsWindowEnabled(h))
            return true;
    return false;
}

// Gives back the window presentation spaces held by the cache, which may not exist yet. WndProc
// does this on its common way out, so a path that handles a message without getting there has to
// call it itself if it may have drawn.
void ReleaseWindowPSs()
{
    LUDATA* d = GetLUData();
    if (d->psCache && d->psCache->HasWindowPSs())
        d->psCache->ReleaseWindowPSs();
}

bool IsMouseMessage(ULONG msg)
{
    // Both ends are included, so moves, presses, releases and double clicks all pass the test.
    return msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST;
}

bool IsButtonDown(ULONG msg)
{
    // PM sends a double-click message in place of the second press, so without the second row that
    // press would be handled as a release.
    return msg == WM_BUTTON1DOWN || msg == WM_BUTTON2DOWN || msg == WM_BUTTON3DOWN ||
           msg == WM_BUTTON1DBLCLK || msg == WM_BUTTON2DBLCLK || msg == WM_BUTTON3DBLCLK;
}

// A press or release on a child's area, as the parent sees it, belongs to the child.
bool PointInChild(HWND hwnd, MPARAM mp1)
{
    // A window holding the capture gets the mouse wherever it is, so a release over one of its
    // children still has to reach it, for instance to end a drag.
    if (WinQueryCapture(HWND_DESKTOP) == hwnd)
        return false;
    POINTL p{SHORT1FROMMP(mp1), SHORT2FROMMP(mp1)};
    // FALSE looks at immediate children only. The answer is hwnd itself where no child lies and
    // null outside the window; neither counts as a child.
    const HWND at = WinWindowFromPoint(hwnd, &p, FALSE);
    return at && at != hwnd;
}

// WM_MATCHMNEMONIC of a library-drawn control: the character after the first "~" of its text
// against the one asked for, both upper-cased with the system's case map.
BOOL MatchesMnemonic(Window* window, MPARAM mp1)
{
    if (!window->IsVisible() || !window->IsEnabled())
        return FALSE;
    const String text = window->GetText();
    const USHORT at = text.Search('~');
    // A "~" at the very end marks nothing: "Save~" gives at = 4 and Len() = 5, and 4 + 1 >= 5
    // returns FALSE before the read past the marker.
    if (at == STRING_NOTFOUND || at + 1 >= text.Len())
        return FALSE;
    char pair[2] = {text.GetStr()[at + 1], static_cast<char>(SHORT1FROMMP(mp1))};
    // A zeroed COUNTRYCODE selects the default country and the current code page. Both characters
    // are mapped in place in one call: "~Open" asked for 'o' turns {'O', 'o'} into {'O', 'O'}, a
    // match.
    COUNTRYCODE cc{};
    DosMapCase(sizeof pair, &cc, pair);
    return pair[0] == pair[1];
}

// Whether a native window lies in a floating window of the library.
bool InFloatingWindow(HWND hwnd)
{
    // The outer loop climbs the native parents and the inner one climbs the library parents from
    // each of them, as the two chains need not be the same. A floating window in either is enough.
    for (HWND h = hwnd; h && h != HWND_DESKTOP && h != HWND_OBJECT; h = WinQueryWindow(h, QW_PARENT))
        for (Window* w = GetWindowOfHwnd(h); w; w = w->GetParent())
            if (w->Impl().GetKind() & WINKIND_FLOATINGWINDOW)
                return true;
    return false;
}

// The cancel request of a frame window's client: Close when closing is allowed.
void CancelRequest(Window* window)
{
    // WM_COMMAND passes the window unchecked, so null and windows that are not frames must be
    // ignored here.
    if (!window || !window->Impl().IsFrameWindow())
        return;
    if (window->Impl().GetKind() & WINKIND_DIALOG)
    {
        // Dialogs have their own cancel handling and must not go on to the IsCloseable test below.
        DialogCancelRequest(window);
        return;
    }
    // The cast relies on WINKIND_SYSWINDOW, tested above, being set only for SystemWindow objects.
    auto* sys = static_cast<SystemWindow*>(window);
    if (sys->IsCloseable())
        sys->Close();
}
} // namespace

void Application::DispatchQueueMessage(QMSG& qmsg)
{
    LUDATA* d = GetLUData();
    // While help mode is on, its filter sees the message first; what it consumes reaches neither
    // the key translation nor a window. The idle and clipboard steps at the end still run.
    bool consumed = d->helpState.helpFilterOn && HelpModeFilterQueued(qmsg);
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
            // The order matters: the disabled test comes first so that no accelerator fires for a
            // blocked window, then the library's own translation, then the embedding object. The
            // first to answer TRUE ends the key's way.
            consumed = DisabledOnTheWay(qmsg.hwnd) || PreTranslateKey(&qmsg, FALSE) ||
                       (d->embeddingObject && LuEB::GetEBAppObject()->PreTranslateKey(&qmsg));
            break;
        case WM_TIMER:
            // The test for a nonzero id keeps a message with timer id 0 from matching while no
            // system timer runs. Timers with other ids go on to their windows.
            if (d->timerManager && d->timerManager->GetSysTimerId() &&
                SHORT1FROMMP(qmsg.mp1) == d->timerManager->GetSysTimerId())
            {
                d->timerManager->Timeout();
                // The message is consumed here and never gets to the end of WndProc, so what the
                // timeout handlers drew with is released now.
                ReleaseWindowPSs();
                consumed = true;
            }
            break;
        default:
            break;
        }
        if (!consumed)
        {
            // The procedures need not filter again what the dispatch has filtered.
            const QMSG* outer = HelpFilterDispatching(&qmsg);
            // The hook replaces WinDispatchMsg, so a hook that does not dispatch the message
            // itself keeps it from its window.
            if (d->input.dispatchHook)
                d->input.dispatchHook(&qmsg);
            else
                WinDispatchMsg(d->hab, &qmsg);
            // A handler may run its own message loop and come back into this function. Putting the
            // previous message back keeps the outer dispatch marked as filtered after the inner
            // one ends.
            HelpFilterDispatching(outer);
        }
    }
    // Input and painting restart the idle timer, even when the message was consumed above, and
    // only after the handling is done.
    if (qmsg.msg == WM_CHAR || IsMouseMessage(qmsg.msg) || qmsg.msg == WM_PAINT)
        if (d->idleScheduler)
            d->idleScheduler->RestartTimer();
    if (d->clipboard.clipboardOpen)
        CloseOpenClipboard();
}

// Each case leaves two values: runDefault, which sends the message on to WinDefWindowProc, and
// result, which counts only when runDefault is FALSE. Translators answer TRUE when the default
// handling is still wanted. A case that returns directly skips the clipboard and presentation
// space steps at the end, so only cases that leave nothing to release may do so.
MRESULT WndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    LUDATA* d = GetLUData();
    if (d->input.wndProcHook)
    {
        MRESULT result = nullptr;
        // A hook that answers TRUE replaces the whole procedure, WM_CREATE included, where the
        // Window pointer would otherwise be stored.
        if (d->input.wndProcHook(hwnd, msg, mp1, mp2, &result))
            return result;
    }
    if (d->helpState.helpFilterOn && HelpModeFilter(hwnd, msg, mp1, mp2))
        return MRFROMLONG(1);
    // The word is still null for messages that arrive before WM_CREATE, so the cases below must
    // allow for a null window.
    Window* window = static_cast<Window*>(WinQueryWindowPtr(hwnd, 0));
    BOOL runDefault = TRUE;
    MRESULT result = nullptr;
    switch (msg)
    {
    case WM_CREATE:
        // The creator has to set windowUnderCreation before it calls WinCreateWindow, since
        // WM_CREATE is sent from inside that call and the window word is still empty.
        window = d->windows.windowUnderCreation;
        WinSetWindowPtr(hwnd, 0, window);
        if (d->mdiApp && window && window == d->appWindow)
        {
            // The MDI client starts with no size; the WM_SIZE case has LayoutAppWindow run for the
            // application window.
            d->mdi.mdiClient = WinCreateWindow(hwnd, "LUMDI", "", WS_VISIBLE, 0, 0, 0, 0, hwnd, HWND_BOTTOM,
                                               1, nullptr, nullptr);
            if (!d->mdi.mdiClient && d->application)
                d->application->Exception(EXC_SYSOBJNOTCREATED);
        }
        break;
    case WM_DESTROY:
        // The Window object can outlive its native window, so the handles are zeroed before they
        // go stale.
        if (window)
            window->Impl().ClearNativeHandles();
        break;
    case WM_ENABLE:
    case WM_SETWINDOWPARAMS:
    case BM_CLICK:
        // The look handler keeps the library-drawn controls' own state.
        if (window && (window->Impl().GetKind() & WINKIND_LUCONTROL) &&
            (msg != BM_CLICK || (window->Impl().GetKind() & WINKIND_LUBUTTON)) &&
            LookControlMessage(window, hwnd, msg, mp1, mp2))
        {
            result = MRFROMLONG(TRUE);
            runDefault = FALSE;
        }
        break;
    case WM_QUERYDLGCODE:
        if (window && (window->Impl().GetKind() & WINKIND_LUBUTTON))
        {
            result = MRFROMLONG(DLGC_PUSHBUTTON | DLGC_BUTTON);
            runDefault = FALSE;
        }
        break;
    case WM_MATCHMNEMONIC:
        if (window && (window->Impl().GetKind() & WINKIND_LUCONTROL))
        {
            result = MRFROMLONG(MatchesMnemonic(window, mp1));
            runDefault = FALSE;
        }
        break;
    // With mp2 zero the window is losing the focus and mp1 names the one that gains it. The
    // default handling must still run, because it sends the WM_SETFOCUS and WM_ACTIVATE messages
    // handled below.
    case WM_FOCUSCHANGE:
        // The focus leaving for a floating window keeps the application frame active.
        if (!mp2 && InFloatingWindow(HWNDFROMMP(mp1)))
            d->input.focusToFloatingWindow = 1;
        break;
    case WM_MOVE:
        if (window)
            runDefault = TranslateMove(window);
        break;
    case WM_SIZE:
        if (window)
        {
            // Sizes can nest, as a resize handler may size other windows. The old value is kept
            // and put back, so the mark is cleared only when the outermost WM_SIZE ends.
            const BYTE running = d->windows.resizeRunning;
            d->windows.resizeRunning = 1;
            runDefault = TranslateSize(window, mp2);
            d->windows.resizeRunning = running;
            if (window->Impl().GetKind() & WINKIND_LUCONTROL)
                LookControlMessage(window, hwnd, msg, mp1, mp2);
            // Only an outermost size lays out the application window; one that arrives during
            // another resize finds running = 1 and skips this.
            if (d->mdiApp && window == d->appWindow && !running)
            {
                Application::LayoutAppWindow(FALSE);
                window->Resize();
            }
        }
        break;
    case WM_ACTIVATE:
        if (window)
            runDefault = TranslateActivate(window, SHORT1FROMMP(mp1));
        break;
    case WM_SETFOCUS:
        // A floating window leaves the focus translation alone; its frame passes the focus on.
        if (window && (window->Impl().GetKind() & WINKIND_FLOATINGWINDOW))
        {
            // Posted rather than sent, so the frame acts after the current focus change is
            // complete. Losing the focus posts nothing.
            if (SHORT1FROMMP(mp2))
                WinPostMsg(window->Impl().GetFrameHandle(), WM_FLOAT_FOCUS, mp1, nullptr);
            return nullptr;
        }
        if (window)
        {
            runDefault = TranslateFocus(window, SHORT1FROMMP(mp2));
            if ((window->Impl().GetKind() & WINKIND_LUCONTROL) && WinIsWindow(d->hab, hwnd))
                LookControlMessage(window, hwnd, msg, mp1, mp2);
        }
        break;
    case WM_HITTEST:
        // A transparent answer lets the mouse through to the window below, so the tip does not
        // take moves or clicks from what it describes.
        if (window && window == d->helpState.tipWindow)
            return MRFROMLONG(HT_TRANSPARENT);
        break;
    case WM_CLOSE:
        if (window && window->Impl().IsFrameWindow())
        {
            CancelRequest(window);
            // The default handling of WM_CLOSE posts WM_QUIT, so it is held back even when the
            // window refuses to close.
            runDefault = FALSE;
        }
        break;
    case WM_COMMAND:
        // A native push button reports its click as WM_COMMAND. It is rewritten as the WM_CONTROL
        // other buttons send: id 105 becomes mp1 with 105 in the low and BN_CLICKED in the high
        // word. DID_CANCEL is taken out first, so a button with that id asks for closing and gives
        // no click.
        if (SHORT1FROMMP(mp2) == CMDSRC_PUSHBUTTON && SHORT1FROMMP(mp1) == DID_CANCEL)
            CancelRequest(window);
        else if (SHORT1FROMMP(mp2) == CMDSRC_PUSHBUTTON)
            TranslateControlMessage(WM_CONTROL, MPFROM2SHORT(SHORT1FROMMP(mp1), BN_CLICKED), nullptr);
        else if (SHORT1FROMMP(mp2) == CMDSRC_MENU)
            ImplMenuMessage(hwnd, msg, mp1, mp2);
        break;
    case WM_CONTROL:
    case WM_VSCROLL:
    case WM_HSCROLL:
        TranslateControlMessage(msg, mp1, mp2);
        break;
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
        // OwnerItemMessage fills result itself; it is returned only when the call answers TRUE.
        if (OwnerItemMessage(msg, mp1, mp2, result))
            runDefault = FALSE;
        break;
    case WM_CHAR:
        if (window)
        {
            // The look handler of a library-drawn control gets the key only if HandleKeyInput left
            // it. Whoever takes it, the answer is TRUE, which tells PM the key was processed.
            runDefault = HandleKeyInput(window, mp1, mp2);
            if (runDefault && (window->Impl().GetKind() & WINKIND_LUCONTROL) && WinIsWindow(d->hab, hwnd) &&
                LookControlMessage(window, hwnd, msg, mp1, mp2))
                runDefault = FALSE;
            if (!runDefault)
                result = MRFROMLONG(TRUE);
        }
        break;
    case WM_PAINT:
        if (window && (window->Impl().GetKind() & WINKIND_LUCONTROL))
            LookControlMessage(window, hwnd, msg, mp1, mp2);
        else if (window)
            TranslatePaint(window, hwnd);
        else
        {
            RECTL r{};
            // Even with nothing to draw, the begin and end pair is needed: it validates the update
            // region, and without it WM_PAINT would keep coming.
            if (const HPS ps = WinBeginPaint(hwnd, 0, &r))
                WinEndPaint(ps);
        }
        result = nullptr;
        runDefault = FALSE;
        break;
    case WM_ERASEBACKGROUND:
        // The frame has the rectangle painted again right after asking, and that paint erases
        // it first: erased here as well, the window's background would be filled twice.
        if (window && !(window->Impl().GetKind() & WINKIND_LUCONTROL) && ErasesWholly(window))
        {
            result = nullptr;
            runDefault = FALSE;
            break;
        }
        // The answer 1 asks the system to fill the background in its window colour. The null
        // answers in this case mean that no system fill is wanted.
        if (window && (window->Impl().GetKind() & (WINKIND_DIALOG | WINKIND_TABPAGE)))
            return MRFROMLONG(1);
        if (window && mp1 && mp2)
            EraseBackground(window, static_cast<HPS>(LONGFROMMP(mp1)),
                            *static_cast<const RECTL*>(PVOIDFROMMP(mp2)));
        result = nullptr;
        runDefault = FALSE;
        break;
    case WM_CONTEXTMENU:
    case WM_BEGINDRAG:
        // TranslateCommand answers FALSE when the command was consumed; only then is the default
        // handling held back.
        if (window &&
            !TranslateCommand(window, msg == WM_CONTEXTMENU ? COMMAND_CONTEXTMENU : COMMAND_STARTDRAG, mp1))
        {
            result = MRFROMLONG(1);
            runDefault = FALSE;
        }
        break;
    case WM_LU_DEFERFOCUS:
        ApplyDeferredFocus(HWNDFROMMP(mp1), HWNDFROMMP(mp2));
        runDefault = FALSE;
        break;
    case WM_LU_TOTOP:
        if (window)
            window->ToTop();
        runDefault = FALSE;
        break;
    case WM_LU_RELAYOUT:
        // Cleared before the layout, so that a relayout asked for while it runs is not taken for
        // one already pending.
        d->windows.relayoutPending = 0;
        Application::LayoutAppWindow(FALSE);
        runDefault = FALSE;
        break;
    case WM_LU_CHECKACTIVE:
        CheckApplicationActive();
        runDefault = FALSE;
        break;
    case WM_TIMER:
        // The same timer test as in DispatchQueueMessage, for a WM_TIMER that another message loop
        // dispatched straight to the window.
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
    case WM_LU_HELPATPOINT:
        HelpAtPoint(window, mp1, mp2);
        runDefault = FALSE;
        break;
    case WM_CONTROLPOINTER:
        // The wait pointer and the extended-help pointer win over every control's own.
        if (d->waitState & 1)
            return MRFROMLONG(static_cast<ULONG>(WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE)));
        if (d->helpState.extHelpActive && d->helpState.helpPointer)
            return MRFROMLONG(static_cast<ULONG>(d->helpState.helpPointer));
        if (const HPOINTER pointer = ControlPointer(mp1))
            return MRFROMLONG(static_cast<ULONG>(pointer));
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
            // Null means "not translated", so the key stays a WM_CHAR. Shift+F10 has KC_VIRTUALKEY
            // and KC_SHIFT set and returns here; plain F10 lacks KC_SHIFT and goes on to the
            // default handling.
            if (!(flags & KC_KEYUP) && (flags & KC_VIRTUALKEY) && (flags & KC_SHIFT) && vkey != VK_ESC)
                return nullptr;
        }
        break;
    }
    default:
        if (IsMouseMessage(msg) && window)
        {
            runDefault = FALSE;
            result = MRFROMLONG(1);
            BOOL translated = FALSE;
            // Moves are translated even over a child, while presses and releases there are left to
            // the child with a null result.
            if (msg == WM_MOUSEMOVE)
                translated = TranslateMouseMove(window, mp1, mp2);
            else if (PointInChild(hwnd, mp1))
                result = nullptr;
            else if (IsButtonDown(msg))
                translated = TranslateButtonDown(window, msg, mp1, mp2);
            else
                translated = TranslateButtonUp(window, msg, mp1, mp2);
            // A library-drawn control sees the mouse only after the translator lets it through, so
            // a consumed event does not change its look.
            if (translated && (window->Impl().GetKind() & WINKIND_LUCONTROL) && WinIsWindow(d->hab, hwnd))
                LookControlMessage(window, hwnd, msg, mp1, mp2);
        }
        else if (msg >= WM_DDE_INITIATE && msg <= WM_DDE_INITIATEACK)
            result = HandleDdeMessage(window, hwnd, msg, mp1, mp2);
        else if (msg == WM_RENDERFMT || msg == WM_RENDERALLFMTS || msg == WM_DESTROYCLIPBOARD)
            result = HandleClipboardMessage(msg, mp1, mp2);
        else if (IsDragMessage(msg))
        {
            result = HandleDragMessage(window, hwnd, msg, mp1, mp2);
            runDefault = FALSE;
        }
        else if (msg == WM_INITMENU || msg == WM_MENUSELECT || msg == WM_MENUEND)
        {
            result = ImplMenuMessage(hwnd, msg, mp1, mp2);
            runDefault = FALSE;
        }
        break;
    }
    // The three clipboard messages arrive in the middle of a clipboard operation, which closing
    // here would cut short.
    if (msg != WM_RENDERFMT && msg != WM_RENDERALLFMTS && msg != WM_DESTROYCLIPBOARD &&
        d->clipboard.clipboardOpen)
        CloseOpenClipboard();
    // These three are sent from inside calls such as WinCreateWindow and WinSetWindowText, whose
    // caller may still be using a cached presentation space.
    if (msg != WM_CREATE && msg != WM_DESTROY && msg != WM_SETWINDOWPARAMS)
        ReleaseWindowPSs();
    return runDefault ? WinDefWindowProc(hwnd, msg, mp1, mp2) : result;
}
