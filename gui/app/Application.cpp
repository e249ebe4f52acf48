/*
 * Runs the application's message loop and keeps its global state: font, language, menu, wait
 * pointer, full-screen and presentation modes. Nearly everything is static access to the LUDATA
 * record, which must exist before most of these calls. Execute dispatches messages until a quit is
 * accepted, while Reschedule lets long work dispatch one message in between; the two share
 * quitSeen, so a quit taken by one is known to the other. The empty handlers are defaults that do
 * nothing.
 */
#include "gui/app/Application.h"

#include "gui/app/AppEvents.h"
#include "gui/app/Menu.h"
#include "gui/app/SysWin.h"
#include "gui/app/Timer.h"
#include "gui/app/WindowImpl.h"
#include "gui/base/MapRes.h"
#include "gui/base/ResMgr.h"
#include "gui/base/System.h"
#include "gui/base/VirtualDevice.h"
#include "os2/DosSystem.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinMessageBox.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinWindows.h"
#include "tools/intl/International.h"

namespace
{
// By default the message stays in the queue, so a test does not consume input. A range of 0 to 0
// matches every message.
bool Peek(ULONG first, ULONG last, QMSG& q, ULONG fl = PM_NOREMOVE)
{
    return WinPeekMsg(GetLUData()->hab, &q, 0, first, last, fl) != 0;
}

// The pointer shows when the wait is wanted and not disabled; on hiding, the pointer is moved
// to where it is so that the window under it sets its own pointer again.
void UpdateWaitPointer()
{
    // Bit 1 means the pointer is shown, bit 2 that a wait is wanted, bit 4 that showing is
    // disabled. With state 6 nothing shows; EnableWait(TRUE) makes it 2, so the pointer is set and
    // the state becomes 3.
    LUDATA& d = *GetLUData();
    const bool show = (d.waitState & 2) && !(d.waitState & 4);
    if (show == ((d.waitState & 1) != 0))
        return;
    if (show)
    {
        d.waitState |= 1;
        WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE));
    }
    else
    {
        d.waitState &= static_cast<BYTE>(~1);
        POINTL p{};
        WinQueryPointerPos(HWND_DESKTOP, &p);
        WinSetPointerPos(HWND_DESKTOP, p.x, p.y);
    }
}
} // namespace

void* ApplicationProperty::CreateType()
{
    // The function's own address serves as the type mark, which is unique within the program
    // without any registration.
    return reinterpret_cast<void*>(&ApplicationProperty::CreateType);
}

Application* GetpApp()
{
    LUDATA* d = GetLUData();
    return d ? d->application : nullptr;
}

BOOL Application::QueryExit()
{
    // Closing the application window decides the answer. The cast is unchecked, so that window
    // must be a SystemWindow; with no window the exit is granted.
    return GetLUData()->appWindow ? static_cast<SystemWindow*>(GetLUData()->appWindow)->Close() : TRUE;
}

void Application::SysChange(USHORT) {}
void Application::AppEvent(const ApplicationEvent&) {}
void Application::UserEvent(ULONG, void*) {}
void Application::ActivateExtHelp() {}
void Application::DeactivateExtHelp() {}
void Application::ShowStatusText(const String&) {}
void Application::HideStatusText() {}
void Application::Property(ApplicationProperty&) {}

void Application::Exception(short)
{
    Abort(String());
}

void Application::Execute()
{
    LUDATA& d = *GetLUData();
    d.inExecute = 1;
    for (;;)
    {
        QMSG q;
        // quitSeen is tested first, because WinGetMsg would wait for a WM_QUIT that Reschedule has
        // already removed from the queue.
        while (!d.quitSeen && WinGetMsg(d.hab, &q, 0, 0, 0))
            DispatchQueueMessage(q);
        // After Quit, or once the application window is gone, the loop ends without asking. Any
        // other WM_QUIT goes through QueryExit, which may refuse.
        if (d.quitCalled || !d.appWindow)
            break;
        d.inQueryExit = 1;
        const BOOL exit = d.application ? d.application->QueryExit() : TRUE;
        d.inQueryExit = 0;
        if (exit)
            break;
        // The refusal must be reported to the system too, or a shutdown in progress would keep
        // waiting for this queue.
        WinCancelShutdown(d.hmq, FALSE);
        // The refusal also covers a WM_QUIT that Reschedule took: the loop waits again.
        d.quitSeen = 0;
    }
    d.inExecute = 0;
}

void Application::Quit()
{
    LUDATA& d = *GetLUData();
    if (!d.appWindow)
        return;
    // Set before the post, so that Execute does not call QueryExit when the message arrives.
    d.quitCalled = 1;
    WinPostMsg(d.appWindow->Impl().GetFrameHandle(), WM_QUIT, nullptr, nullptr);
}

void Application::Reschedule()
{
    LUDATA& d = *GetLUData();
    // Once a quit has been seen, nothing more is dispatched here until Execute has dealt with it.
    if (d.clipboard.rendering || d.quitSeen)
        return;
    QMSG q;
    if (!WinPeekMsg(d.hab, &q, 0, 0, 0, PM_REMOVE))
        return;
    // PM_REMOVE has taken the message out of the queue, so the flag is the only trace of it left
    // for Execute.
    if (q.msg == WM_QUIT)
        d.quitSeen = 1;
    else
        DispatchQueueMessage(q);
}

BOOL Application::AnyInput(USHORT kinds)
{
    LUDATA& d = *GetLUData();
    QMSG q;
    if ((kinds & INPUT_ANY) == INPUT_ANY)
        return Peek(0, 0, q);
    if ((kinds & INPUT_MOUSE) && Peek(WM_MOUSEFIRST, WM_MOUSELAST, q))
        return TRUE;
    if (kinds & INPUT_KEYBOARD)
    {
        if (!Peek(WM_CHAR, WM_CHAR, q))
            return FALSE;
        // On request, key releases at the head of the queue are thrown away, once. With release,
        // release, press waiting, two are removed and the answer is TRUE; with releases alone the
        // queue is emptied of them and the answer is FALSE.
        if (d.input.dropKeyReleases)
        {
            d.input.dropKeyReleases = 0;
            while (SHORT1FROMMP(q.mp1) & KC_KEYUP)
            {
                Peek(WM_CHAR, WM_CHAR, q, PM_REMOVE);
                if (!Peek(WM_CHAR, WM_CHAR, q))
                    return FALSE;
            }
        }
        // A waiting key release does not count as keyboard input.
        return (SHORT1FROMMP(q.mp1) & KC_KEYUP) ? FALSE : TRUE;
    }
    if ((kinds & INPUT_PAINT) && Peek(WM_PAINT, WM_PAINT, q))
        return TRUE;
    if ((kinds & INPUT_TIMER) && Peek(WM_TIMER, WM_TIMER, q))
        return TRUE;
    if ((kinds & INPUT_OTHER) && Peek(0, 0, q))
        return TRUE;
    return FALSE;
}

BOOL Application::IsInMain()
{
    return GetLUData()->inMain;
}

BOOL Application::IsInExecute()
{
    return GetLUData()->inExecute;
}

BOOL Application::IsInModalMode()
{
    return GetLUData()->modalCount != 0;
}

ULONG Application::GetLastInputInterval()
{
    return GetSystemTicks() - GetLUData()->input.lastInputTime;
}

BOOL Application::IsUICaptured()
{
    if (WinQueryCapture(HWND_DESKTOP))
        return TRUE;
    // The high bit of the key state means the button is down now.
    for (LONG button : {VK_BUTTON1, VK_BUTTON2, VK_BUTTON3})
        if (WinGetKeyState(HWND_DESKTOP, button) & 0x8000)
            return TRUE;
    return IsMenuRunning();
}

Window* Application::GetFocusWindow()
{
    LUDATA& d = *GetLUData();
    if (d.input.focusWindow)
        return d.input.focusWindow;
    const HWND focus = WinQueryFocus(HWND_DESKTOP);
    // Only a window of this thread's own queue is asked, since the reply is used directly as a
    // Window pointer.
    if (!focus || WinQueryWindowULong(focus, QWL_HMQ) != static_cast<ULONG>(d.hmq))
        return nullptr;
    if (auto* w = static_cast<Window*>(PVOIDFROMMR(WinSendMsg(focus, WM_LU_GETWINDOW, nullptr, nullptr))))
        return w;
    // The entry field inside a combo box: the combo box is the library's window.
    const HWND parent = WinQueryWindow(focus, QW_PARENT);
    char name[8] = {};
    // PM names its predefined classes by number; "#2" is WC_COMBOBOX.
    if (parent && WinQueryClassName(parent, sizeof name, name) && String(name) == "#2")
        return static_cast<Window*>(PVOIDFROMMR(WinSendMsg(parent, WM_LU_GETWINDOW, nullptr, nullptr)));
    return nullptr;
}

Window* Application::GetAppWindow()
{
    return GetLUData()->appWindow;
}

MenuBar* Application::GetAppMenu()
{
    return GetLUData()->appMenu;
}

void Application::EnableMenuAccel()
{
    LUDATA& d = *GetLUData();
    d.menus.menuAccelEnabled = 1;
    // Without a menu only the wish is recorded; an existing table is not built a second time.
    if (d.appMenu && !d.menus.menuAccelTable)
        MenuAccelTable::Build();
}

void Application::DisableMenuAccel()
{
    GetLUData()->menus.menuAccelEnabled = 0;
    MenuAccelTable::Delete();
}

BOOL Application::IsMenuAccelEnabled()
{
    return GetLUData()->menus.menuAccelEnabled;
}

void Application::SetAppFont(const Font& font)
{
    LUDATA& d = *GetLUData();
    // Later calls assign into the same object, so references handed out by GetAppFont after the
    // first call stay valid. This must come before the measuring below, which would otherwise use
    // the old font.
    if (!d.appFont)
        d.appFont.reset(new Font(font));
    else
        *d.appFont = font;
    // A new device starts with the application font.
    Size size;
    {
        VirtualDevice device;
        size = device.GetTextSize(String("aeioumwx"));
    }
    // The average over the eight letters, rounded down. A non-bold font measuring 52 by 13 gives
    // width 6 and height 14; being narrower than 8 it gains one, and being no higher than 14 it
    // gains another, so 8 is stored.
    LONG width = size.Width() / 8;
    const LONG height = size.Height() + 1;
    if (font.GetWeight() < WEIGHT_BOLD && width < 8)
    {
        ++width;
        if (height <= 14)
            ++width;
    }
    d.avgCharWidth = width;
    d.charHeight = height;
    gfx::MapGlobals& globals = gfx::GetMapGlobals();
    globals.appFontWidth = width;
    globals.appFontHeight = height;
    UpdateSystemSettings(FALSE, TRUE);
    // The resource units computed from the old figures are computed again on their next use.
    if (globals.resCacheUnit == MAP_APPFONT)
        globals.resCacheUnit = MAP_PIXEL;
}

const Font& Application::GetAppFont()
{
    static const Font standard;
    const LUDATA& d = *GetLUData();
    // The standard font serves until SetAppFont has been called.
    return d.appFont ? *d.appFont : standard;
}

void Application::SetAppInternational(const International& international)
{
    LUDATA& d = *GetLUData();
    if (!d.appInternational)
        d.appInternational.reset(new International(international));
    else
        *d.appInternational = international;
    d.appLanguage = international.GetLanguage();
}

const International& Application::GetAppInternational()
{
    LUDATA& d = *GetLUData();
    // Made on first use, so the returned reference always has an object behind it; appLanguage is
    // not touched here.
    if (!d.appInternational)
        d.appInternational.reset(new International(0, 0));
    return *d.appInternational;
}

void Application::SetAppName(const String& name)
{
    LUDATA& d = *GetLUData();
    if (!d.appName)
        d.appName.reset(new String(name));
    else
        *d.appName = name;
}

String Application::GetAppName()
{
    LUDATA& d = *GetLUData();
    if (!d.appName)
        d.appName.reset(new String);
    return *d.appName;
}

String Application::GetAppFileName()
{
    const LUDATA* d = GetLUData();
    return String(d && d->programFileName ? d->programFileName : "");
}

void Application::SetHelp(Help* help)
{
    GetLUData()->helpState.help = help;
}

Help* Application::GetHelp()
{
    return GetLUData()->helpState.help;
}

void Application::EnableLULook()
{
    // The request holds only where the 3D look is available, so IsLULookEnabled may still return
    // FALSE afterwards.
    GetLUData()->lookOn3D = LookAvailable3D() ? 1 : 0;
}

void Application::DisableLULook()
{
    GetLUData()->lookOn3D = 0;
}

BOOL Application::IsLULookEnabled()
{
    return GetLUData()->lookOn3D;
}

void Application::SetDefModalDialogParent(Window* parent)
{
    GetLUData()->defModalParent = parent;
}

Window* Application::GetDefModalDialogParent()
{
    return GetLUData()->defModalParent;
}

void Application::EnableParentModalDialog(BOOL enable)
{
    GetLUData()->parentModal = enable ? 1 : 0;
}

BOOL Application::IsParentModalDialogEnabled()
{
    return GetLUData()->parentModal;
}

BOOL Application::IsMDIApp()
{
    return GetLUData()->mdiApp;
}

UniqueIdRef Application::CreateUniqueId()
{
    LUDATA& d = *GetLUData();
    if (!d.uniqueIds)
        d.uniqueIds.reset(new UniqueIdContainer(64000, 16, 16));
    return d.uniqueIds->CreateId();
}

BOOL Application::InsertIdleHdl(const Link& link, USHORT priority)
{
    IdleScheduler* s = GetLUData()->idleScheduler.get();
    // Without a scheduler the handler is not registered, and the caller learns it from FALSE.
    return s ? s->Insert(link, priority) : FALSE;
}

void Application::RemoveIdleHdl(const Link& link)
{
    if (IdleScheduler* s = GetLUData()->idleScheduler.get())
        s->Remove(link);
}

// Does not return to the caller. The message box appears only when there is text.
void Application::Abort(const String& text)
{
    if (text.Len())
        WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text.GetStr(), nullptr, 0,
                      MB_OK | MB_ERROR | MB_SYSTEMMODAL);
    // Must come before DosExit, after which nothing here runs.
    UnloadAllResourceModules();
    // The host keeps 8 bits of the exit status: 65535 arrives as 255.
    DosExit(EXIT_PROCESS, 255);
}

void Application::EnterWait()
{
    LUDATA& d = *GetLUData();
    // Waits nest: only the first call asks for the pointer, and only the matching last LeaveWait
    // gives it up.
    if (d.waitCount++ == 0)
        d.waitState |= 2;
    UpdateWaitPointer();
}

void Application::LeaveWait()
{
    LUDATA& d = *GetLUData();
    // A surplus LeaveWait is ignored, as it would otherwise take the count below zero.
    if (d.waitCount == 0)
        return;
    if (--d.waitCount == 0)
        d.waitState &= static_cast<BYTE>(~2);
    UpdateWaitPointer();
}

BOOL Application::IsWait()
{
    return (GetLUData()->waitState & 2) ? TRUE : FALSE;
}

void Application::EnableWait(BOOL enable)
{
    LUDATA& d = *GetLUData();
    // Only the disabled bit changes. Waits entered while disabled are still counted, and the
    // pointer appears on enabling if one is open.
    if (enable)
        d.waitState &= static_cast<BYTE>(~4);
    else
        d.waitState |= 4;
    UpdateWaitPointer();
}

BOOL Application::IsWaitEnabled()
{
    return (GetLUData()->waitState & 4) ? FALSE : TRUE;
}

USHORT Application::SuspendWaitPointer()
{
    LUDATA& d = *GetLUData();
    // The caller must keep this count and hand it to ResumeWaitPointer. After three EnterWait
    // calls it returns 3 and IsWait is FALSE; resuming with 3 shows the pointer again, and three
    // LeaveWait calls are due.
    const USHORT count = d.waitCount;
    if (count)
    {
        d.waitCount = 0;
        d.waitState &= static_cast<BYTE>(~2);
        UpdateWaitPointer();
    }
    return count;
}

void Application::ResumeWaitPointer(USHORT count)
{
    LUDATA& d = *GetLUData();
    // The count is replaced, not added to, so waits entered since the suspension must have been
    // left by now.
    d.waitCount = count;
    if (count)
    {
        d.waitState |= 2;
        UpdateWaitPointer();
    }
}

void Application::StartFullScreenMode()
{
    LUDATA& d = *GetLUData();
    // A second start must not save the full-screen position over the one to be restored.
    if (d.fullScreenMode || !d.appWindow)
        return;
    const HWND frame = d.appWindow->Impl().GetFrameHandle();
    WinQueryWindowPos(frame, &d.savedFramePos);
    const bool sizeBorder = (WinQueryWindowULong(frame, QWL_STYLE) & 0x0008) != 0;
    const LONG bx = WinQuerySysValue(HWND_DESKTOP, sizeBorder ? SV_CXSIZEBORDER : SV_CXBORDER);
    const LONG by = WinQuerySysValue(HWND_DESKTOP, sizeBorder ? SV_CYSIZEBORDER : SV_CYBORDER);
    // The frame is made larger than the screen so that only its client area shows. On 1024 by 768
    // with borders of 4, a title of 20 and a menu of 22, it is 1032 by 818 at -4, -4. Coordinates
    // run upwards from the bottom left, so title and menu end up above the top edge.
    const LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) + 2 * bx;
    LONG cy =
        WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) + 2 * by + WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    if (d.appMenu)
        cy += WinQuerySysValue(HWND_DESKTOP, SV_CYMENU);
    // Set before the move, so that code running because of the new size already finds the mode on;
    // EndFullScreenMode clears it before moving back for the same reason.
    d.fullScreenMode = 1;
    WinSetWindowPos(frame, 0, -bx, -by, cx, cy, SWP_MOVE | SWP_SIZE);
}

void Application::EndFullScreenMode()
{
    LUDATA& d = *GetLUData();
    if (!d.fullScreenMode)
        return;
    d.fullScreenMode = 0;
    // The window may have gone since the start; the mode ends all the same.
    if (d.appWindow)
        WinSetWindowPos(d.appWindow->Impl().GetFrameHandle(), 0, d.savedFramePos.x, d.savedFramePos.y,
                        d.savedFramePos.cx, d.savedFramePos.cy, SWP_MOVE | SWP_SIZE);
}

BOOL Application::IsFullScreenMode()
{
    return GetLUData()->fullScreenMode;
}

void Application::StartPresentationMode(WorkWindow* window, USHORT)
{
    LUDATA& d = *GetLUData();
    if (d.presentationMode)
        return;
    // The mode is on even without a window. A second start returns above, so the first window
    // stays the one that EndPresentationMode hides.
    d.presentationMode = 1;
    if (!window)
        return;
    d.presentationWindow = window;
    window->Maximize();
    window->ToTop();
    window->Show();
    window->Update();
}

void Application::EndPresentationMode()
{
    LUDATA& d = *GetLUData();
    d.presentationMode = 0;
    if (d.presentationWindow)
        d.presentationWindow->Hide();
    // Forgotten here, so that a repeated end does not touch the window again.
    d.presentationWindow = nullptr;
}

BOOL Application::IsPresentationMode()
{
    return GetLUData()->presentationMode;
}
