// The native windows of library windows: the dispatch by type, the child creator (own-drawn
// windows and their border windows) and the work-window frame creator.
#include "gui/app/Application.h"
#include "gui/app/ControlHooks.h"
#include "gui/app/DropTarget.h"
#include "gui/app/FloatFrame.h"
#include "gui/app/MDI.h"
#include "gui/app/Menu.h"
#include "gui/app/SysWin.h"
#include "gui/app/Window.h"
#include "gui/base/LuData.h"
#include "os2/pm/WinFrame.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinWindows.h"

namespace
{
constexpr LONG kDefaultWidth = 60;
constexpr LONG kDefaultHeight = 20;

// Does nothing when there is no application object to tell.
void ReportNotCreated()
{
    LUDATA* d = GetLUData();
    if (d->application)
        d->application->Exception(EXC_SYSOBJNOTCREATED);
}

// Says which window bits a type honours. A bit whose flag is false here is ignored, so WB_BORDER
// on type 325 makes no border window.
struct ChildRow
{
    ULONG kind;
    // Adds WS_GROUP and, unless the parent is marked as a drop-down child, WS_CLIPSIBLINGS.
    bool ownDrawnBase;
    bool clipChildrenBit;  // 0x0002 gives WS_CLIPCHILDREN
    bool borderBit;        // 0x0001 gives a border window
    bool dialogControlBit; // 0x0200 gives the control-navigation state
};

// The rows of the child creator that make "LUWORK" windows; false for the native control rows.
bool OwnDrawnRow(SHORT type, WinBits bits, ChildRow& row)
{
    // Cleared first, so a false return leaves no values from an earlier type.
    row = ChildRow{};
    switch (type)
    {
    case 309:
        row = {WINKIND_OWNDRAWN, true, true, true, true};
        return true;
    case 324:
        row = {WINKIND_LUCONTROL | WINKIND_CONTROL, true, true, true, true};
        return true;
    case 325:
        row = {WINKIND_LUCONTROL | WINKIND_LUBUTTON, true, false, false, false};
        return true;
    case 330:
        row = {WINKIND_LUCONTROL | WINKIND_LUBUTTON | WINKIND_IMAGEBUTTON, true, false, false, false};
        return true;
    case 331:
        row = {WINKIND_LUCONTROL | WINKIND_LUBUTTON | WINKIND_MENUBUTTON, true, false, false, false};
        return true;
    case 333:
    case 343:
        row = {WINKIND_LUCONTROL | WINKIND_CONTROL, true, false, false, false};
        return true;
    case 344:
    case 345:
    case 346:
        row = {WINKIND_LUCONTROL | WINKIND_CONTROL, true, false, true, false};
        return true;
    case 349:
    case 350:
        row = {WINKIND_OWNDRAWN, true, false, false, false};
        return true;
    case 351:
        row = {WINKIND_OWNDRAWN, true, false, false, true};
        return true;
    case 366:
    case 367:
    case 368:
        row = {WINKIND_OWNDRAWN, true, true, false, false};
        return true;
    case 352:
    case 353:
    case 354:
    case 355:
    case 356:
    case 357:
    case 358:
    case 375:
        // For these types bit 0x0800 chooses the route: with it they become an own-drawn window
        // around an inner child, without it a native control.
        if (!(bits & 0x0800))
            return false;
        row = {WINKIND_LUCONTROL | WINKIND_CONTROL, false, false, false, false};
        return true;
    default:
        return false;
    }
}

bool IsButtonType(SHORT type, SHORT last)
{
    return type >= 325 && type <= last;
}
} // namespace

// Chooses the creator by type. Types outside 309 to 371, other than 375 and 376, return with the
// window's handles untouched, and so do 310, 317 and 365. Whatever has no case of its own goes to
// CreateChildWindow; 376, for example, has no own-drawn row there and ends in CreateControlWindow.
void Window::CreatePMWindow(Window* window, Window* parent, WinBits winBits, SHORT type)
{
    if ((type < 309 || type > 371) && type != 375 && type != 376)
        return;
    switch (type)
    {
    case 310:
    case 317:
    case 365:
        return;
    case 311:
        CreateWorkFrame(window, parent, winBits);
        return;
    case 312:
        CreateMdiFrame(window, parent, winBits);
        return;
    case 313:
        CreateFloatFrame(window, parent, winBits);
        return;
    case 314:
    case 315:
    case 316:
    case 318:
    case 319:
    case 320:
    case 321:
    case 322:
    case 323:
    case 369:
    case 371:
        CreateDialogWindow(window, parent, winBits, type);
        return;
    default:
        CreateChildWindow(window, parent, winBits, type);
        return;
    }
}

void Window::CreateChildWindow(Window* window, Window* parent, WinBits winBits, SHORT type)
{
    LUDATA* d = GetLUData();
    HWND pmParent = HWND_DESKTOP, owner = HWND_DESKTOP;
    if (parent)
    {
        // Children of a dialog or tab page hang from its frame, beside its client window;
        // elsewhere they go inside the client.
        pmParent = (parent->m_kind & (WINKIND_DIALOG | WINKIND_TABPAGE)) ? parent->m_frame : parent->m_hwnd;
        owner = pmParent;
        // When the parent is a control two levels below a dialog or tab page, the window between
        // them becomes the owner, which is where native controls send their notifications. The
        // native parent stays the same.
        if ((parent->m_kind & (WINKIND_LUCONTROL | WINKIND_CONTROL)) && parent->m_parent &&
            parent->m_parent->m_parent &&
            (parent->m_parent->m_parent->m_kind & (WINKIND_DIALOG | WINKIND_TABPAGE)))
            owner = parent->m_parent->m_frame;
    }
    ULONG style = 0;
    if (winBits & WB_TABSTOP)
        style |= WS_TABSTOP;
    if (winBits & WB_GROUP)
        style |= WS_GROUP;

    ChildRow row;
    // Native controls leave here with the parent, owner and tab and group styles worked out so
    // far; the rest of the method serves "LUWORK" windows only.
    if (!OwnDrawnRow(type, winBits, row))
    {
        CreateControlWindow(window, parent, winBits, type, pmParent, owner, style);
        return;
    }
    if (row.ownDrawnBase)
    {
        style |= WS_GROUP;
        if (!parent || !(parent->m_state & WINSTATE_DROPDOWNCHILD))
            style |= WS_CLIPSIBLINGS;
    }
    if (row.clipChildrenBit && (winBits & WB_CLIPCHILDREN))
        style |= WS_CLIPCHILDREN;
    // This type clips its children whatever winBits says, and the state flag records it for the
    // library side.
    if (type == 351)
    {
        style |= WS_CLIPCHILDREN;
        window->m_state |= WINSTATE_CLIPCHILDREN;
    }
    if (type >= 366 && type <= 368)
        window->m_state |= WINSTATE_DIALOGCONTROL;
    else if (row.dialogControlBit && (winBits & WB_DIALOGCONTROL))
        window->m_state |= WINSTATE_DIALOGCONTROL;
    // Their row has no own-drawn base, so WS_GROUP has to be added here.
    if (type == 352 || (type >= 353 && type <= 358) || type == 375)
        style |= WS_CLIPCHILDREN | WS_GROUP | WS_TABSTOP;
    // In a run of buttons only the first gets a tab stop by default: after a sibling of type 330
    // nothing is added, after one of type 343 the style is. WB_TABSTOP still gives it in either
    // case.
    if ((type == 325 || type == 331) && parent && !IsButtonType(parent->m_lastChildType, 331))
        style |= WS_TABSTOP;
    if ((type == 325 || type == 330) && (winBits & 0x0100))
        window->m_extra |= WINEXTRA_DEFBUTTON;
    if (type == 325 || type == 330 || type == 331 || type == 349)
        window->m_extra |= WINEXTRA_PMCONTROL;
    // Set before the native window exists, because WinCreateWindow sends WM_CREATE before it
    // returns.
    window->m_kind = row.kind;

    HWND clientParent = pmParent;
    // A bordered window is two native windows: m_frame holds the border and m_hwnd the drawing
    // window inside it. The border takes only the group and tab styles; the clipping styles stay
    // with the inner window.
    if (row.borderBit && (winBits & WB_BORDER))
    {
        const HWND border =
            WinCreateWindow(pmParent, "LUFRAME", "", style & (WS_GROUP | WS_TABSTOP), 0, 0, kDefaultWidth,
                            kDefaultHeight, pmParent, HWND_BOTTOM, 1, nullptr, nullptr);
        if (!border)
            ReportNotCreated();
        window->m_frame = border;
        clientParent = border;
    }
    LONG cx = kDefaultWidth, cy = kDefaultHeight;
    if (type == 343)
        cy = 2;
    else if (type == 349)
    {
        cx = WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL);
        cy = WinQuerySysValue(HWND_DESKTOP, SV_CYHSCROLL);
    }
    // At offset 1, 2 the inner 57 by 17 leaves 1 pixel at the left, 2 at the right, 2 at the
    // bottom and 1 at the top of the 60 by 20 border. Types 343 and 349 never come here, as their
    // rows allow no border.
    if (clientParent != pmParent)
    {
        // The border window's size handling places the window inside it.
        cx = kDefaultWidth - 3;
        cy = kDefaultHeight - 3;
    }
    // Messages arrive during creation, before m_hwnd is known; this entry names the object
    // meanwhile. The previous value is put back because creations can nest.
    Window* previous = d->windows.windowUnderCreation;
    d->windows.windowUnderCreation = window;
    const HWND client = WinCreateWindow(
        clientParent, "LUWORK", "", style, clientParent != pmParent ? 1 : 0, clientParent != pmParent ? 2 : 0,
        cx, cy, clientParent != pmParent ? clientParent : owner, HWND_BOTTOM, 1, nullptr, nullptr);
    d->windows.windowUnderCreation = previous;
    if (!client)
        ReportNotCreated();
    window->m_hwnd = client;
    // Without a border both handles are the same, so m_frame is the outermost window in either
    // case.
    if (!window->m_frame)
        window->m_frame = client;
    if (parent && (parent->m_kind & (WINKIND_DIALOG | WINKIND_TABPAGE)))
        WinSetOwner(window->m_frame, parent->m_frame);
    // The dialog's client is a sibling of the new child under the frame, so it is pushed to the
    // bottom to keep from covering it.
    if (parent && (parent->m_kind & WINKIND_DIALOG))
        WinSetWindowPos(parent->m_hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
    // Comes last because the inner child needs this window's handles. The bit that chose the
    // own-drawn row is removed from the bits passed on.
    if (type == 352 || (type >= 353 && type <= 358) || type == 375)
        window->m_innerChild = CreateSpinInner(window, static_cast<WinBits>(winBits & ~0x0800));
}

// Builds the frame hidden, sizes it and only then subclasses it. The default WorkWindow bits give
// a sizing border, title bar, system menu and both the minimize and maximize buttons; WB_CLOSEABLE
// is not looked at here.
void Window::CreateWorkFrame(Window* window, Window* parent, WinBits winBits)
{
    LUDATA* d = GetLUData();
    ULONG flags = FCF_NOBYTEALIGN | FCF_NOMOVEWITHOWNER | FCF_SCREENALIGN;
    ULONG clientStyle = WS_CLIPSIBLINGS;
    if (winBits & WB_APP)
    {
        // TimerManager::Arm attaches the system timer to this window's client.
        d->appWindow = window;
        window->m_state |= WINSTATE_APPWINDOW;
        flags |= FCF_TASKLIST;
    }
    // A sizing border takes the place of the plain one, so FCF_BORDER is considered only for
    // frames that cannot be sized.
    if (winBits & WB_SIZEABLE)
    {
        flags |= FCF_SYSMENU | FCF_SIZEBORDER;
        window->m_state |= WINSTATE_SIZEABLE;
    }
    else if (winBits & (WB_BORDER | WB_MOVEABLE))
        flags |= FCF_BORDER;
    if (winBits & WB_MOVEABLE)
        flags |= FCF_TITLEBAR | FCF_SYSMENU;
    if (winBits & WB_MINABLE)
        flags |= FCF_SYSMENU | FCF_MINBUTTON;
    if (winBits & WB_MAXABLE)
        flags |= FCF_SYSMENU | FCF_MAXBUTTON;
    if (winBits & WB_CLIPCHILDREN)
        clientStyle |= WS_CLIPCHILDREN;
    const ULONG frameStyle = d->helpState.balloonAtFrameCreation ? WS_SAVEBITS : 0;
    window->m_kind = WINKIND_SYSWINDOW | WINKIND_WORKWINDOW;
    HWND client = 0;
    Window* previous = d->windows.windowUnderCreation;
    d->windows.windowUnderCreation = window;
    const HWND frame =
        WinCreateStdWindow(HWND_DESKTOP, frameStyle, &flags, "LUWORK", "", clientStyle, 0, 0, &client);
    d->windows.windowUnderCreation = previous;
    // Both handles are stored before the check, so after a failure the object still holds whatever
    // was created.
    window->m_frame = frame;
    window->m_hwnd = client;
    if (!frame || !client)
    {
        ReportNotCreated();
        return;
    }
    // The parent only owns the frame; the desktop stays its native parent, so the frame is not
    // clipped to the parent's area.
    if (parent)
        WinSetOwner(frame, parent->m_hwnd);
    if (winBits & WB_APP)
    {
        // The system proposes the application window's place and state. Only the minimize,
        // maximize and restore bits are taken over, so a show or activate bit has no effect here.
        SWP swp{};
        WinQueryTaskSizePos(d->hab, 0, &swp);
        WinSetWindowPos(frame, HWND_TOP, swp.x, swp.y, swp.cx, swp.cy,
                        SWP_MOVE | SWP_SIZE | SWP_ZORDER |
                            (swp.fl & (SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE)));
        if (d->appMenu)
            ImplAttachAppMenu(frame);
    }
    else
    {
        // Other frames start at half the screen, 10 pixels from the lower left corner: 512 by 384
        // on a 1024 by 768 screen.
        const LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) / 2;
        const LONG cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) / 2;
        WinSetWindowPos(frame, 0, 10, 10, cx, cy, SWP_MOVE | SWP_SIZE);
    }
    const PFNWP saved = WinSubclassWindow(frame, &WorkWinFrameProc);
    // Frames share one class and so one original procedure; the first one saved serves them all.
    if (!d->windows.savedWorkFrameProc)
        d->windows.savedWorkFrameProc = saved;
    SubclassSysMenuForDrag(frame);
    // A frame that can be neither sized nor moved loses the activate-on-show state.
    if (!(winBits & (WB_SIZEABLE | WB_MOVEABLE)))
        window->m_state &= ~WINSTATE_ACTIVATEONSHOW;
}
