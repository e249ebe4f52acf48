/*
 * Connects the application's help calls to the OS/2 help manager and to the library's own tip
 * window. Context, extended, balloon and quick help are separate switches in the LUDATA's
 * helpState; they share one help hook, and balloon and quick help share one tip window. Each
 * switch sets or clears its flag first and then lets a helper add or drop the shared resource.
 * Help::Start creates the help instance on first use and afterwards only updates its library name
 * and title. ImplDeInit releases everything again.
 */
#include "gui/app/Help.h"

#include "gui/app/Application.h"
#include "gui/app/HelpFilter.h"
#include "gui/app/HelpTipWindow.h"
#include "gui/app/Window.h"
#include "gui/app/WindowImpl.h"
#include "gui/base/LuData.h"
#include "gui/base/ResMgr.h"
#include "os2/WinPointers.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinHelpMgr.h"
#include "os2/pm/WinHooks.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinWindows.h"

#include <cstring>

namespace
{
// Null while no tip window exists, which callers must check.
HelpTipWindow* Tip()
{
    return static_cast<HelpTipWindow*>(GetLUData()->helpState.tipWindow);
}

PVOID HookProc()
{
    return reinterpret_cast<PVOID>(&HelpHook);
}

// Each enabled mode keeps the hook (and with it the message filter) in place.
void HookOn()
{
    LUDATA& d = *GetLUData();
    // helpFilterOn makes this safe to call for each mode: the hook is set once however many modes
    // are on.
    if (!d.helpState.helpFilterOn)
    {
        WinSetHook(d.hab, d.hmq, HK_HELP, HookProc(), 0);
        d.helpState.helpFilterOn = 1;
    }
}

// Callers clear their own flag before calling; the hook goes only when all four are off.
void HookOffUnlessUsed()
{
    LUDATA& d = *GetLUData();
    if (d.helpState.helpFilterOn && !d.helpState.contextHelpOn && !d.helpState.extendedHelpOn &&
        !d.helpState.balloonHelpOn && !d.helpState.quickHelpOn)
    {
        WinReleaseHook(d.hab, d.hmq, HK_HELP, HookProc(), 0);
        d.helpState.helpFilterOn = 0;
    }
}

void MakeTipWindow()
{
    LUDATA& d = *GetLUData();
    if (!d.helpState.tipWindow)
        d.helpState.tipWindow = new HelpTipWindow;
}

void DestroyTipWindow()
{
    LUDATA& d = *GetLUData();
    if (Window* tip = d.helpState.tipWindow)
    {
        // Cleared before the delete, so code running during destruction finds no tip window.
        d.helpState.tipWindow = nullptr;
        delete tip;
    }
}

// Cuts the text to 256 characters, leaving the last byte for the terminating zero.
void Store(char (&field)[257], const String& text)
{
    const std::size_t n = std::min<std::size_t>(text.Len(), 256);
    std::memcpy(field, text.GetStr(), n);
    field[n] = 0;
}

// A text over 256 characters never matches, since only its beginning was stored; it is sent again
// on each start.
bool SameAs(const char (&field)[257], const String& text)
{
    return text.Len() <= 256 && std::strcmp(field, text.GetStr()) == 0;
}

ULONG Send(ULONG msg, MPARAM mp1, MPARAM mp2 = nullptr)
{
    return LONGFROMMR(WinSendMsg(static_cast<HWND>(GetLUData()->helpState.helpInstance), msg, mp1, mp2));
}

// The pointer moved to where it is, so that the windows choose their pointers again.
void NudgePointer()
{
    POINTL p{};
    WinQueryPointerPos(HWND_DESKTOP, &p);
    WinSetPointerPos(HWND_DESKTOP, p.x, p.y);
}
} // namespace

Help::Help() : m_helpFile(DefaultHelpFile(Application::GetAppFileName())) {}

// Swaps the program's extension for HLP: C:\APP\EDIT.EXE gives C:\APP\EDIT.HLP, and TOOL gives
// TOOL.HLP. nameStart keeps a dot in a directory from counting, so D.A\B becomes D.A\B.HLP.
String Help::DefaultHelpFile(const String& programPath)
{
    USHORT nameStart = 0;
    for (USHORT i = 0; i < programPath.Len(); ++i)
        if (programPath[i] == '\\' || programPath[i] == '/' || programPath[i] == ':')
            nameStart = static_cast<USHORT>(i + 1);
    String file = programPath;
    const USHORT len = file.Len();
    // Only a real three-letter extension of the name is replaced; anything else keeps its
    // letters and gets the extension.
    if (len >= nameStart + 4 && file[static_cast<USHORT>(len - 4)] == '.')
        file.Erase(static_cast<USHORT>(len - 3));
    else
        file += '.';
    file += "HLP";
    return file;
}

String Help::WithoutDirectory(const String& quotedName)
{
    USHORT last = STRING_NOTFOUND;
    for (USHORT i = 0; i < quotedName.Len(); ++i)
        if (quotedName[i] == '\\' || quotedName[i] == '/')
            last = i;
    // Names without quotes or without a separator come back unchanged, which callers use to tell
    // that a second try is pointless.
    if (last == STRING_NOTFOUND || !quotedName.Len() || quotedName[0] != '"')
        return quotedName;
    String out = quotedName;
    out.Erase(1, static_cast<USHORT>(last - 1));
    return out;
}

BOOL Help::Start(ULONG id)
{
    return ImplStart(id, nullptr);
}

BOOL Help::Start(const String& name)
{
    return ImplStart(0, &name);
}

String Help::GetHelpText(ULONG)
{
    return String();
}

// Both Start versions end here; a non-null name takes precedence over the id. The result is TRUE
// only if the help manager accepted the final request.
BOOL Help::ImplStart(ULONG id, const String* name)
{
    LUDATA& d = *GetLUData();
    // An open tip is hidden before the help window appears.
    if (HelpTipWindow* tip = Tip())
        tip->HideTip(TRUE);
    const String title = d.appWindow ? d.appWindow->GetText() : String();
    // The quotes are part of the name from here on: WithoutDirectory looks for them and the stored
    // copy includes them.
    String library = "\"";
    library += m_helpFile;
    library += '"';
    if (!d.helpState.helpInstance)
    {
        HELPINIT init{};
        init.cb = sizeof init;
        init.pszHelpLibraryName = const_cast<PSZ>(library.GetStr());
        init.pszHelpWindowTitle = const_cast<PSZ>(title.GetStr());
        HWND instance = WinCreateHelpInstance(d.hab, &init);
        if (!instance)
        {
            // The second attempt uses the shortened name and is made only if that differs from the
            // first.
            const String bare = WithoutDirectory(library);
            if (!(bare == library))
            {
                init = {};
                init.cb = sizeof init;
                init.pszHelpLibraryName = const_cast<PSZ>(bare.GetStr());
                init.pszHelpWindowTitle = const_cast<PSZ>(title.GetStr());
                instance = WinCreateHelpInstance(d.hab, &init);
            }
        }
        // Nothing has been stored yet, so the next start tries to create the instance again.
        if (!instance)
            return FALSE;
        d.helpState.helpInstance = static_cast<ULONG>(instance);
        // The full name is stored even if the shortened one worked, because the comparison on
        // later starts is made with the full name.
        Store(d.helpState.helpLibraryName, library);
        Store(d.helpState.helpWindowTitle, title);
    }
    else
    {
        if (!SameAs(d.helpState.helpLibraryName, library))
        {
            Store(d.helpState.helpLibraryName, library);
            // A non-zero answer means the library was not accepted; the shortened name is then
            // tried once.
            if (Send(HM_SET_HELP_LIBRARY_NAME, MPFROMP(library.GetStr())))
            {
                const String bare = WithoutDirectory(library);
                if (!(bare == library))
                    Send(HM_SET_HELP_LIBRARY_NAME, MPFROMP(bare.GetStr()));
            }
        }
        if (!SameAs(d.helpState.helpWindowTitle, title))
        {
            Send(HM_SET_HELP_WINDOW_TITLE, MPFROMP(title.GetStr()));
            Store(d.helpState.helpWindowTitle, title);
        }
    }
    ULONG answer;
    if (name)
    {
        // Two names are reserved and do the same as HELP_INDEX and HELP_HELPONHELP; other names
        // are sent as panel names.
        if (*name == "Index")
            answer = Send(HM_HELP_INDEX, nullptr);
        else if (*name == "HelpOnHelp")
            answer = Send(HM_DISPLAY_HELP, MPFROMLONG(0), MPFROMSHORT(HM_RESOURCEID));
        else
            answer = Send(HM_DISPLAY_HELP, MPFROMP(name->GetStr()), MPFROMSHORT(HM_PANELNAME));
    }
    else if (id == HELP_INDEX)
        answer = Send(HM_HELP_INDEX, nullptr);
    else if (id == HELP_HELPONHELP)
        answer = Send(HM_DISPLAY_HELP, MPFROMLONG(0), MPFROMSHORT(HM_RESOURCEID));
    else
        answer = Send(HM_DISPLAY_HELP, MPFROMLONG(id), MPFROMSHORT(HM_RESOURCEID));
    return answer == 0;
}

// --- mode switches -----------------------------------------------------------------------------

void Help::EnableContextHelp()
{
    GetLUData()->helpState.contextHelpOn = 1;
    HookOn();
}

void Help::DisableContextHelp()
{
    GetLUData()->helpState.contextHelpOn = 0;
    HookOffUnlessUsed();
}

BOOL Help::IsContextHelpEnabled()
{
    return GetLUData()->helpState.contextHelpOn != 0;
}

// Sends the request to a window as if help had been asked for at a point. FALSE means that the
// mode is off, a help menu is open or nothing has the focus; once the message is sent, the result
// is TRUE whatever the window did with it.
BOOL Help::StartContextHelp()
{
    LUDATA& d = *GetLUData();
    if (!d.helpState.contextHelpOn || HelpMenuIsOpen())
        return FALSE;
    HWND focus = WinQueryFocus(HWND_DESKTOP);
    if (!focus)
        return FALSE;
    // The library window that owns the focus: the focus window or the nearest one above it.
    HWND target = focus;
    while (target && target != HWND_DESKTOP && !GetWindowOfHwnd(target))
        target = WinQueryWindow(target, QW_PARENT);
    // No library window up to the desktop: the focus window itself gets the message.
    if (!target || target == HWND_DESKTOP)
        target = focus;
    POINTL pos{};
    // The pointer position belonging to the last message taken from the queue, which may differ
    // from where the pointer is now.
    WinQueryMsgPos(d.hab, &pos);
    WinSendMsg(target, WM_LU_HELPATPOINT, MPFROMSHORT(HELPMODE_CONTEXT),
               MPFROM2SHORT(static_cast<USHORT>(pos.x), static_cast<USHORT>(pos.y)));
    return TRUE;
}

void Help::EnableExtHelp()
{
    GetLUData()->helpState.extendedHelpOn = 1;
    HookOn();
}

void Help::DisableExtHelp()
{
    GetLUData()->helpState.extendedHelpOn = 0;
    HookOffUnlessUsed();
}

BOOL Help::IsExtHelpEnabled()
{
    return GetLUData()->helpState.extendedHelpOn != 0;
}

// Enters the mode in which the user points at something to get help on it. It fails if that mode
// is already running or extended help is off.
BOOL Help::StartExtHelp()
{
    LUDATA& d = *GetLUData();
    if (d.helpState.extHelpActive || !d.helpState.extendedHelpOn)
        return FALSE;
    d.helpState.extHelpActive = 1;
    // Loaded on first use and kept until ImplDeInit destroys it.
    if (!d.helpState.helpPointer)
        d.helpState.helpPointer = LoadLibPointer(10000);
    POINTL p{};
    WinQueryPointerPos(HWND_DESKTOP, &p);
    const HWND under = WinWindowFromPoint(HWND_DESKTOP, &p, TRUE);
    // The pointer is changed at once only over a window of this message queue; windows of other
    // queues are left alone.
    if (under && static_cast<HMQ>(WinQueryWindowULong(under, QWL_HMQ)) == d.hmq && d.helpState.helpPointer)
        WinSetPointer(HWND_DESKTOP, d.helpState.helpPointer);
    if (d.application)
        d.application->ActivateExtHelp();
    return TRUE;
}

BOOL Help::EndExtHelp()
{
    LUDATA& d = *GetLUData();
    if (!d.helpState.extHelpActive)
        return FALSE;
    d.helpState.extHelpActive = 0;
    d.helpState.extHelpEnding = 0;
    // The flags are cleared first, so that the windows choose their pointers as the mode's end
    // requires.
    NudgePointer();
    if (d.application)
        d.application->DeactivateExtHelp();
    return TRUE;
}

BOOL Help::IsExtHelpActive()
{
    return GetLUData()->helpState.extHelpActive != 0;
}

void Help::EnableBalloonHelp()
{
    GetLUData()->helpState.balloonHelpOn = 1;
    // Without the tip window, ShowBalloon returns FALSE even though the mode is on.
    MakeTipWindow();
    HookOn();
}

void Help::DisableBalloonHelp()
{
    LUDATA& d = *GetLUData();
    d.helpState.balloonHelpOn = 0;
    // The tip window stays while quick help still needs it; DisableQuickHelp makes the opposite
    // check.
    if (!d.helpState.quickHelpOn)
        DestroyTipWindow();
    HookOffUnlessUsed();
}

BOOL Help::IsBalloonHelpEnabled()
{
    return GetLUData()->helpState.balloonHelpOn != 0;
}

void Help::EnableQuickHelp()
{
    GetLUData()->helpState.quickHelpOn = 1;
    MakeTipWindow();
    HookOn();
}

void Help::DisableQuickHelp()
{
    LUDATA& d = *GetLUData();
    d.helpState.quickHelpOn = 0;
    if (!d.helpState.balloonHelpOn)
        DestroyTipWindow();
    HookOffUnlessUsed();
}

BOOL Help::IsQuickHelpEnabled()
{
    return GetLUData()->helpState.quickHelpOn != 0;
}

// --- tips ----------------------------------------------------------------------------------------

BOOL Help::ShowBalloon(const Point& pos, const String& text)
{
    HelpTipWindow* tip = Tip();
    if (!tip || !GetLUData()->helpState.balloonHelpOn)
        return FALSE;
    tip->ShowTip(pos, text, 0, TRUE, Rectangle(), GetLUData()->helpState.tipPlacement);
    return TRUE;
}

BOOL Help::ShowBalloon(const Point& pos, const Rectangle&, const String& text)
{
    return ShowBalloon(pos, text);
}

// Works out the point the tip is attached to. Either side of the rectangle may be RECT_EMPTY, in
// which case its left or top edge is used instead.
BOOL Help::ShowQuickHelp(const Rectangle& rect, const String& text, const String& statusText, USHORT flags)
{
    HelpTipWindow* tip = Tip();
    if (!tip || !GetLUData()->helpState.quickHelpOn)
        return FALSE;
    const bool emptyW = rect.Right() == RECT_EMPTY;
    const bool emptyH = rect.Bottom() == RECT_EMPTY;
    Point anchor;
    // With an alignment flag the anchor starts at the centre: 10..109 by 20..39 gives (59, 29),
    // and QUICKHELP_LEFT then moves it to (10, 29). Without one, it is the lower right corner,
    // here (109, 39).
    if (flags & QUICKHELP_ALIGNMENT)
    {
        LONG x = rect.Left(), y = rect.Top();
        if (!emptyW)
            x = (rect.Left() + rect.Right()) / 2;
        if (!emptyH)
            y = (rect.Top() + rect.Bottom()) / 2;
        // If only one direction is empty, the centre of the other is dropped too and the top left
        // corner is used.
        if (emptyW || emptyH)
            x = rect.Left(), y = rect.Top();
        // Left wins over right and top over bottom when both are given.
        if (flags & QUICKHELP_LEFT)
            x = rect.Left();
        else if ((flags & QUICKHELP_RIGHT) && !emptyW)
            x = rect.Right();
        if (flags & QUICKHELP_TOP)
            y = rect.Top();
        else if ((flags & QUICKHELP_BOTTOM) && !emptyH)
            y = rect.Bottom();
        anchor = Point(x, y);
    }
    else
        anchor = Point(emptyW ? rect.Left() : rect.Right(), emptyH ? rect.Top() : rect.Bottom());
    // Known before the tip is placed, which puts it into the status line.
    tip->SetStatusText(statusText);
    tip->ShowTip(anchor, text, flags, FALSE, rect, 0);
    return TRUE;
}

void Help::StartTempBalloonHelp()
{
    LUDATA& d = *GetLUData();
    if (!d.helpState.balloonHelpOn)
    {
        // Notes that balloon help was switched on here, so that EndTempBalloonHelp switches off
        // only what this call added and leaves a mode the application had enabled.
        d.helpState.tempBalloonState[1] = 1;
        EnableBalloonHelp();
    }
    // Delay and state are in place before the nudge, because the windows react to that pointer
    // message.
    d.helpState.tipDelay = 70;
    d.helpState.tempBalloonState[0] = 1;
    NudgePointer();
}

void Help::EndTempBalloonHelp()
{
    LUDATA& d = *GetLUData();
    if (d.helpState.tempBalloonState[1])
    {
        DisableBalloonHelp();
        d.helpState.tempBalloonState[1] = 0;
    }
    d.helpState.tempBalloonState[0] = 0;
}

void Help::ImplDeInit()
{
    LUDATA& d = *GetLUData();
    // Destroyed without asking which modes are on, unlike in the Disable functions.
    DestroyTipWindow();
    if (d.helpState.helpInstance)
    {
        WinDestroyHelpInstance(static_cast<HWND>(d.helpState.helpInstance));
        d.helpState.helpInstance = 0;
    }
    // All flags must be zero before the next call, or the hook would stay installed.
    d.helpState.contextHelpOn = d.helpState.extendedHelpOn = d.helpState.balloonHelpOn =
        d.helpState.quickHelpOn = 0;
    HookOffUnlessUsed();
    d.helpState.extHelpActive = d.helpState.extHelpEnding = 0;
    if (d.helpState.helpPointer)
    {
        WinDestroyPointer(d.helpState.helpPointer);
        d.helpState.helpPointer = 0;
    }
}

// --- the windows' default help ---------------------------------------------------------------

void DefaultWindowRequestHelp(Window* window, const HelpEvent& event)
{
    Window* parent = window->GetParent();
    // For tips the search stops at a frame window, so a dialog does not show the tip of the window
    // that owns it.
    const bool toParent = parent && !window->Impl().IsFrameWindow();
    const USHORT mode = event.GetMode();
    if (mode & HELPMODE_BALLOON)
    {
        String text = window->GetHelpText();
        // The quick help text stands in for a missing help text.
        if (!text.Len())
            text = window->GetQuickHelpText();
        // A frame window without text reaches ShowBalloon with an empty string.
        if (!text.Len() && toParent)
            parent->RequestHelp(event);
        else
            Help::ShowBalloon(event.GetMousePosPixel(), text);
        return;
    }
    if (mode & HELPMODE_QUICK)
    {
        const String& quick = window->GetQuickHelpText();
        if (!quick.Len())
        {
            if (toParent)
                parent->RequestHelp(event);
            return;
        }
        Point pos = window->GetPosPixel();
        // Positions are relative to the parent and need converting, except for frame windows,
        // which are already placed on the screen. MDI windows are frames inside a parent and are
        // converted as well.
        if (parent && (!window->Impl().IsFrameWindow() || (window->Impl().GetKind() & WINKIND_MDIWINDOW)))
            pos = parent->OutputToScreenPixel(pos);
        const Size size = window->GetSmallSizePixel();
        // The right and bottom edges are inclusive: x = 10 and width 100 give 109. A size of 0
        // becomes RECT_EMPTY, which ShowQuickHelp handles.
        const Rectangle rect(pos.X(), pos.Y(), size.Width() > 0 ? pos.X() + size.Width() - 1 : RECT_EMPTY,
                             size.Height() > 0 ? pos.Y() + size.Height() - 1 : RECT_EMPTY);
        Help::ShowQuickHelp(rect, quick, window->GetHelpText(), QUICKHELP_CTRLTEXT);
        return;
    }
    const ULONG id = window->GetHelpId();
    // Unlike the tip modes, this climbs past frame windows, to the parent of a dialog for example.
    if (!id && parent)
    {
        parent->RequestHelp(event);
        return;
    }
    // Reached with id 0 only when no parent is left; the index is shown then.
    if (Help* help = Application::GetHelp())
        help->Start(id ? id : HELP_INDEX);
}

String HelpTextOfId(ULONG helpId)
{
    // An application without a Help object yields an empty text.
    Help* help = Application::GetHelp();
    return help ? help->GetHelpText(helpId) : String();
}
