/*
 * Runs the document windows of an MDI program: it creates their frames, arranges them, switches
 * activation between them and lists them in the window menu. The functions share the mdi part of
 * GetLUData(), which holds a list in creation order, the active window and the size of the client
 * area around the documents. MdiClientProc records that size on WM_SIZE, and tiling, cascading and
 * first placement calculate from it. LayoutAppWindow fits the client area into the space that the
 * application window's other children leave free. MDIFrameProc receives the native activation
 * messages, while MdiActivate moves the active pointer and calls the handlers.
 */
#include "gui/app/MDI.h"

#include "gui/app/DropTarget.h"
#include "gui/app/Embedding.h"
#include "gui/app/HelpFilter.h"
#include "gui/app/KeyCode.h"
#include "gui/app/Menu.h"
#include "gui/app/WinTranslate.h"
#include "gui/app/WindowImpl.h"
#include "gui/base/LuData.h"
#include "os2/gpi/Gpi.h"
#include "os2/pm/WinAccel.h"
#include "os2/pm/WinCursor.h"
#include "os2/pm/WinFrame.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinMenu.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinWindows.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <vector>

namespace
{
constexpr LONG kIconSpace = 84;

// The object pointer is kept in the client window's words, not in the frame's, so the lookup goes
// through FID_CLIENT. The result is null for a frame without a client and for a client with no
// pointer stored.
Window* WindowOfFrame(HWND frame)
{
    const HWND client = WinWindowFromID(frame, FID_CLIENT);
    return client ? static_cast<Window*>(WinQueryWindowPtr(client, 0)) : nullptr;
}

// The cast also turns away a frame whose Window is of another kind; callers then get null.
MDIWindow* MdiOfFrame(HWND frame)
{
    return dynamic_cast<MDIWindow*>(WindowOfFrame(frame));
}

// The document windows in z-order, from the top.
std::vector<MDIWindow*> ZOrder()
{
    std::vector<MDIWindow*> out;
    const HWND client = GetLUData()->mdi.mdiClient;
    if (!client)
        return out;
    for (HWND h = WinQueryWindow(client, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
        if (MDIWindow* w = MdiOfFrame(h))
            out.push_back(w);
    return out;
}

// The windows that tiling and cascading may move: visible and not minimized, topmost first. Tiling
// hands out places in this order, so the top window gets the first one.
std::vector<MDIWindow*> Placed()
{
    std::vector<MDIWindow*> out;
    for (MDIWindow* w : ZOrder())
        if (w->IsVisible() && !w->IsMinimized())
            out.push_back(w);
    return out;
}

// Creation order, since ImplInitMDI appends each window at the end. Unlike the z-order it does not
// change when a window comes to the top, which keeps the window menu and the Ctrl+Tab cycle
// steady.
std::vector<MDIWindow*> ListOrder(bool visibleOnly)
{
    std::vector<MDIWindow*> out;
    if (Container* list = GetLUData()->mdi.mdiWindows.get())
        for (ULONG i = 0; i < list->Count(); ++i)
        {
            auto* w = static_cast<MDIWindow*>(list->GetObject(i));
            if (!visibleOnly || w->IsVisible())
                out.push_back(w);
        }
    return out;
}

// One minimized window, hidden or not, is enough to reserve the strip, and its height does not
// grow with the number of icons.
LONG IconSpace()
{
    for (MDIWindow* w : ListOrder(false))
        if (w->IsMinimized())
            return kIconSpace;
    return 0;
}

// The size comes from the last WM_SIZE that MdiClientProc handled; the native window is not asked.
LONG ClientWidth()
{
    return GetLUData()->mdi.mdiClientWidth;
}

LONG ClientHeight()
{
    return GetLUData()->mdi.mdiClientHeight;
}

void ArrangeIconsFirst()
{
    if (IconSpace())
        MDIApplication::Arrange();
}

void Place(MDIWindow* w, LONG x, LONG y, LONG cx, LONG cy)
{
    w->SetPosSizePixel(Point(x, y), Size(cx, cy));
}

// Sets the windows side by side. A client width of 640 and three windows give 213 each, at x = 0,
// 213 and 426, and the last pixel column stays uncovered. The test for an empty list also keeps
// the division from dividing by zero.
void PlaceVertical(const std::vector<MDIWindow*>& windows)
{
    if (windows.empty())
        return;
    const LONG n = static_cast<LONG>(windows.size());
    const LONG width = ClientWidth() / n, height = ClientHeight() - IconSpace();
    for (LONG i = 0; i < n; ++i)
        Place(windows[static_cast<size_t>(i)], i * width, 0, width, height);
}

// The window MdiActivate is working on at the moment, or null outside of it.
MDIWindow* g_switching = nullptr;

// Hands out the next cascade step for a window shown for the first time. With a client height of
// 600, a step of 30 and a window height of 390, steps 0 to 7 fit (7 * 30 + 390 = 600), while step
// 8 would need 630. The call then returns 0 and stores 1, because step 0 has just been used.
USHORT NextCascadeIndex(LONG defaultHeight)
{
    LUDATA& d = *GetLUData();
    USHORT n = d.mdi.cascadeCounter;
    if (n * d.mdi.cascadeStep + defaultHeight > ClientHeight())
    {
        d.mdi.cascadeCounter = 1;
        return 0;
    }
    d.mdi.cascadeCounter = static_cast<USHORT>(n + 1);
    return n;
}
} // namespace

// --- the application ----------------------------------------------------------------------

void MDIApplication::Horizontal()
{
    ArrangeIconsFirst();
    const std::vector<MDIWindow*> windows = Placed();
    if (windows.empty())
        return;
    const LONG n = static_cast<LONG>(windows.size());
    // With a client height of 600, one minimized window and three to place, each row is (600 - 84)
    // / 3 = 172 high. The rows start at 0, 172 and 344 and end at 516, above the icon strip.
    const LONG height = (ClientHeight() - IconSpace()) / n;
    for (LONG i = 0; i < n; ++i)
        Place(windows[static_cast<size_t>(i)], 0, i * height, ClientWidth(), height);
}

void MDIApplication::Vertical()
{
    ArrangeIconsFirst();
    PlaceVertical(Placed());
}

void MDIApplication::Tile()
{
    ArrangeIconsFirst();
    const std::vector<MDIWindow*> windows = Placed();
    const LONG n = static_cast<LONG>(windows.size());
    // An empty list ends here as well, so the grid below has at least three windows.
    if (n <= 2)
    {
        PlaceVertical(windows);
        return;
    }
    // Looks for the smallest square grid that holds all windows. The limit of 254 columns matches
    // the test, as 254 * 254 = 64516.
    LONG columns = 254;
    if (n <= 64516)
        for (columns = 1; columns * columns < n; ++columns)
        {
        }
    const LONG width = ClientWidth() / columns;
    const LONG height = ClientHeight() - IconSpace();
    // Spreads the unused cells so that columns differ by at most one window. Five windows take a 3
    // by 3 grid with 4 cells empty: each column loses one because empty >= columns, and
    // shortColumns = 4 - 3 = 1 takes one more from the first, which gives 1, 2 and 2. Seven
    // windows leave 2 cells empty and give 2, 2 and 3.
    const LONG empty = columns * columns - n;
    const LONG shortColumns = empty < columns ? empty : empty - columns;
    size_t next = 0;
    for (LONG j = 0; j < columns && next < windows.size(); ++j)
    {
        const LONG count = columns - (j < shortColumns ? 1 : 0) - (empty >= columns ? 1 : 0);
        if (count <= 0)
            continue;
        const LONG each = height / count;
        for (LONG k = 0; k < count && next < windows.size(); ++k)
        {
            const LONG y = k * each;
            // The last window of a column takes the rounding remainder: a height of 500 in three
            // rows becomes 166, 166 and 168.
            Place(windows[next++], j * width, y, width, k == count - 1 ? height - y : each);
        }
    }
}

void MDIApplication::Cascade()
{
    Arrange();
    LUDATA& d = *GetLUData();
    const LONG step = d.mdi.cascadeStep, rows = d.mdi.cascadeRows;
    const LONG cx = ClientWidth() - step * rows, cy = ClientHeight() - step * rows;
    std::vector<MDIWindow*> windows = Placed();
    // Placed() begins with the top window. Reversed, the lowest window is placed first and the top
    // one last, so each step lies over the one before it.
    std::reverse(windows.begin(), windows.end());
    LONG counter = 0;
    for (MDIWindow* w : windows)
    {
        // Wraps by the same rule as NextCascadeIndex but with a local counter, so rearranging does
        // not change which step the next new window gets.
        if (counter * step + cy > ClientHeight())
        {
            Place(w, 0, 0, cx, cy);
            counter = 1;
            continue;
        }
        Place(w, counter * step, counter * step, cx, cy);
        ++counter;
    }
}

void MDIApplication::Arrange()
{
    const LONG width = ClientWidth();
    // Narrower than the screen: the tighter layout.
    const bool narrow = width < WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    const LONG firstX = narrow ? 35 : 43, rowStep = narrow ? 84 : 85;
    LONG x = firstX, y = WinQuerySysValue(HWND_DESKTOP, SV_CYICON);
    for (MDIWindow* w : ZOrder())
    {
        if (!w->IsVisible() || !w->IsMinimized())
            continue;
        // This is a native position, measured from the bottom edge, so further rows of icons grow
        // upwards.
        WinSetWindowPos(w->Impl().GetFrameHandle(), 0, x, y, 0, 0, SWP_MOVE);
        x += 100;
        // A row ends when less than 200 pixels would remain from the next x. In a narrow area 640
        // wide, icons stand at 35, 135, 235, 335 and 435; the next x would be 535, and 535 + 200
        // exceeds 640, so a new row begins.
        if (width < x + 200)
        {
            x = firstX;
            y += rowStep;
        }
    }
}

BOOL MDIApplication::CloseAll()
{
    // Each window is asked once: a window that closes by hiding stays in the document area.
    std::set<MDIWindow*> asked;
    // Close() can destroy the window, and its handlers can change the set of documents, so the
    // z-order is read afresh after each call. The pointers in asked are only compared, not
    // followed. The loop ends with a pass that finds nobody left to ask.
    for (bool again = true; again;)
    {
        again = false;
        for (MDIWindow* w : ZOrder())
        {
            if (asked.count(w) || !w->IsCloseable())
                continue;
            asked.insert(w);
            // One refusal ends the whole round; windows closed before it stay closed.
            if (!w->Close())
                return FALSE;
            again = true;
            break;
        }
    }
    return TRUE;
}

// Falls back to the first window in creation order when none is active, so a non-null result does
// not prove that the window is active or even visible.
MDIWindow* MDIApplication::GetActiveWindow()
{
    LUDATA& d = *GetLUData();
    if (d.mdi.activeMdiWindow)
        return static_cast<MDIWindow*>(d.mdi.activeMdiWindow);
    return d.mdi.mdiWindows && d.mdi.mdiWindows->Count()
               ? static_cast<MDIWindow*>(d.mdi.mdiWindows->GetObject(0))
               : nullptr;
}

// Hidden windows take part too. After the last window, or when none is active, the cycle starts at
// the front. The result is read again after ToTop and need not be the window that was chosen.
MDIWindow* MDIApplication::ActivateNextWindow()
{
    const std::vector<MDIWindow*> list = ListOrder(false);
    if (list.empty())
        return nullptr;
    MDIWindow* active = static_cast<MDIWindow*>(GetLUData()->mdi.activeMdiWindow);
    auto at = std::find(list.begin(), list.end(), active);
    MDIWindow* next = (at == list.end() || at + 1 == list.end()) ? list.front() : *(at + 1);
    next->ToTop(1);
    return GetActiveWindow();
}

USHORT MDIApplication::GetWindowCount()
{
    return static_cast<USHORT>(ListOrder(false).size());
}

USHORT MDIApplication::GetVisibleWindowCount()
{
    return static_cast<USHORT>(ListOrder(true).size());
}

void MDIApplication::SetMDIMenu(PopupMenu* menu)
{
    GetLUData()->mdi.mdiWindowMenu = menu;
}

PopupMenu* MDIApplication::GetMDIMenu()
{
    return GetLUData()->mdi.mdiWindowMenu;
}

// --- activation -----------------------------------------------------------------------------

void MdiActivate(MDIWindow* window, BOOL activate)
{
    LUDATA& d = *GetLUData();
    // The handlers called below can lead back into this function. A repeated call for the window
    // being switched is ignored, while a call for a different one nests; saving the outer value
    // restores the guard on the way out.
    if (!window || g_switching == window)
        return;
    MDIWindow* const outer = g_switching;
    g_switching = window;
    auto* active = static_cast<MDIWindow*>(d.mdi.activeMdiWindow);
    if (activate)
    {
        if (active != window)
        {
            if (active)
            {
                // The old window hears of the change first, while activeMdiWindow still points to
                // it although its own flag is already clear. m_deactivated keeps Deactivate from
                // running twice for one loss of activation.
                active->m_mdiActive = 0;
                active->m_inActivation = 1;
                if (!active->m_deactivated)
                    active->Deactivate();
                active->m_deactivated = 1;
                active->m_inActivation = 0;
                EbActivationNotice(active, EB_KIND_MDIDOCUMENT, 0);
            }
            d.mdi.activeMdiWindow = window;
            window->m_mdiActive = 1;
            window->m_inActivation = 1;
            window->m_deactivated = 0;
            window->Activate();
            window->m_inActivation = 0;
            EbActivationNotice(window, EB_KIND_MDIDOCUMENT, 1);
        }
    }
    else if (active == window)
    {
        // Here the pointer is cleared before the handler runs, so a call to GetActiveWindow from
        // Deactivate gets the first window in the list.
        d.mdi.activeMdiWindow = nullptr;
        window->m_mdiActive = 0;
        window->m_inActivation = 1;
        if (!window->m_deactivated)
            window->Deactivate();
        window->m_deactivated = 1;
        window->m_inActivation = 0;
        EbActivationNotice(window, EB_KIND_MDIDOCUMENT, 0);
    }
    g_switching = outer;
}

// TRUE means the key was not taken, FALSE that it was. Ctrl with VK_TAB goes forward through the
// creation order and with VK_BACKTAB backward, wrapping at both ends; key releases are not taken.
BOOL MdiKeySwitch(USHORT keyFlags, USHORT virtualKey)
{
    LUDATA& d = *GetLUData();
    if (!(keyFlags & KC_CTRL) || (keyFlags & KC_KEYUP) || (virtualKey != VK_TAB && virtualKey != VK_BACKTAB))
        return TRUE;
    auto* active = static_cast<MDIWindow*>(d.mdi.activeMdiWindow);
    if (!d.appWindowActive || !active || !active->IsActive())
        return TRUE;
    const std::vector<MDIWindow*> list = ListOrder(false);
    auto at = std::find(list.begin(), list.end(), active);
    if (at == list.end())
        return TRUE;
    MDIWindow* target;
    if (virtualKey == VK_TAB)
        target = at + 1 == list.end() ? list.front() : *(at + 1);
    else
        target = at == list.begin() ? list.back() : *(at - 1);
    // Posted rather than called, so the switch happens after the current key message has been
    // handled.
    WinPostMsg(target->Impl().GetClientHandle(), WM_LU_TOTOP, nullptr, nullptr);
    return FALSE;
}

// --- window menu ---------------------------------------------------------------------------

namespace
{
// Whether the native menu is the window menu's.
bool IsWindowMenu(HWND menu)
{
    const auto* windowMenu = GetLUData()->mdi.mdiWindowMenu;
    return menu && windowMenu && windowMenu->ImplGetHandle() == menu;
}

// How many items the last opening appended: a window hidden while the menu was open must not
// leave its item behind.
USHORT g_windowItemsAdded = 0;

void AppendWindowItem(HWND menu, USHORT id, USHORT style, USHORT attr, PCSZ text)
{
    MENUITEM mi{MIT_END, style, attr, id, 0, 0};
    WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(text));
}
} // namespace

// Appends a separator with id 1 and then one item for each visible document, with ids from 2
// upwards. MdiMenuEnd deletes by the same ids and MdiMenuCommand turns id - 2 back into a list
// position, so the three functions must agree on the numbering and order.
void MdiInitMenu(HWND menu)
{
    LUDATA& d = *GetLUData();
    const std::vector<MDIWindow*> visible = ListOrder(true);
    if (!IsWindowMenu(menu) || visible.empty())
        return;
    auto position = static_cast<USHORT>(LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, nullptr, nullptr)));
    // A new column begins at each position divisible by 20, counting the items the menu already
    // has. With 18 of those, the separator takes position 18, the first window 19, and the second
    // window at 20 opens the column.
    auto breakAt = [&position] { return static_cast<USHORT>(position++ % 20 == 0 ? MIS_BREAK : 0); };
    AppendWindowItem(menu, 1, static_cast<USHORT>(MIS_SEPARATOR | breakAt()), 0, nullptr);
    USHORT id = 2;
    for (MDIWindow* w : visible)
    {
        const String title = w->GetText();
        AppendWindowItem(menu, id++, static_cast<USHORT>(MIS_TEXT | breakAt()),
                         w == d.mdi.activeMdiWindow ? MIA_CHECKED : 0, title.GetStr());
    }
    g_windowItemsAdded = static_cast<USHORT>(visible.size() + 1);
}

void MdiMenuEnd(HWND menu)
{
    if (!IsWindowMenu(menu))
        return;
    // Three windows get ids 1 to 4. If one has been hidden since, the visible count plus one is
    // only 3, and the remembered 4 decides how far to delete.
    const USHORT last = std::max<USHORT>(static_cast<USHORT>(MDIApplication::GetVisibleWindowCount() + 1),
                                         g_windowItemsAdded);
    for (USHORT id = 1; id <= last; ++id)
        WinSendMsg(menu, MM_DELETEITEM, MPFROM2SHORT(id, FALSE), nullptr);
    g_windowItemsAdded = 0;
}

BOOL MdiMenuCommand(USHORT id)
{
    if (id >= 1000 || !GetLUData()->mdi.mdiWindowMenu)
        return FALSE;
    const std::vector<MDIWindow*> visible = ListOrder(true);
    // With three visible windows the ids 2, 3 and 4 name one each; id 1 is the separator.
    if (id < 2 || id > visible.size() + 1)
        return FALSE;
    visible[id - 2]->ToTop(1);
    return TRUE;
}

// --- show and hide --------------------------------------------------------------------------

void MdiPlaceOnShow(WorkWindow* window)
{
    LUDATA& d = *GetLUData();
    // Fits the client area first, because the default size and the cascade limit below are taken
    // from its dimensions.
    Application::LayoutAppWindow(TRUE);
    const BOOL minimized = window->IsMinimized(), maximized = window->IsMaximized();
    const bool placing = window->Impl().GetState() & (WINSTATE_POSNOTSET | WINSTATE_SIZENOTSET);
    // The cascade place and default size are the restored ones.
    if (placing && (minimized || maximized))
        WinSetWindowPos(window->Impl().GetFrameHandle(), 0, 0, 0, 0, 0, SWP_RESTORE);
    // Leaves room for all cascade steps: with a client height of 600 and 7 rows of 30, the default
    // height is 390.
    const LONG reduce = d.mdi.cascadeStep * d.mdi.cascadeRows;
    const Size size(ClientWidth() - reduce, ClientHeight() - reduce);
    if (window->Impl().GetState() & WINSTATE_SIZENOTSET)
        window->SetSizePixel(size);
    // A window that already has a position keeps it and uses up no cascade step.
    if (window->Impl().GetState() & WINSTATE_POSNOTSET)
    {
        const LONG n = NextCascadeIndex(size.Height());
        window->SetPosPixel(Point(n * d.mdi.cascadeStep, n * d.mdi.cascadeStep));
    }
    // Returns to the state that was undone above for the placement; a window that needed no
    // placing was not touched.
    if (placing && minimized)
        WinSetWindowPos(window->Impl().GetFrameHandle(), 0, 0, 0, 0, 0, SWP_MINIMIZE);
    else if (placing && maximized)
        WinSetWindowPos(window->Impl().GetFrameHandle(), 0, 0, 0, 0, 0, SWP_MAXIMIZE);
}

// Acts only once no visible document is left. MdiActivate runs the Deactivate handler, but it does
// nothing while the same window is being switched, so the pointer is cleared here in either case.
// The next cascade starts at the corner again, and the focus goes back to the application window.
void MdiAfterHide(Window* window)
{
    LUDATA& d = *GetLUData();
    if (MDIApplication::GetVisibleWindowCount())
        return;
    if (d.mdi.activeMdiWindow == window)
        MdiActivate(dynamic_cast<MDIWindow*>(window), FALSE);
    d.mdi.activeMdiWindow = nullptr;
    d.mdi.cascadeCounter = 0;
    if (d.appWindow)
        WinSetFocus(HWND_DESKTOP, d.appWindow->Impl().GetClientHandle());
}

// --- the document window ----------------------------------------------------------------------

MDIWindow::MDIWindow(WorkWindow* parent, WinBits winBits) : WorkWindow(WINDOW_MDIWINDOW, parent, winBits)
{
    ImplInitMDI();
}

MDIWindow::MDIWindow(WorkWindow* parent, const ResId& id) : WorkWindow(parent, id)
{
    ImplInitMDI();
    if (Impl().WasResRead() && !(GetStyle() & WB_HIDE))
        Show();
}

void MDIWindow::ImplInitMDI()
{
    m_mdiActive = 0;
    if (Container* list = GetLUData()->mdi.mdiWindows.get())
        list->Insert(this, list->Count());
}

// Hides the window while it is still listed, then removes it from the list, the active pointer and
// the deferred frame handle, which would otherwise outlive it. The list is tested because DeInitLU
// may already have deleted it.
MDIWindow::~MDIWindow()
{
    if (IsVisible())
        Hide();
    LUDATA& d = *GetLUData();
    if (d.mdi.mdiWindows)
        d.mdi.mdiWindows->Remove(d.mdi.mdiWindows->GetPos(this));
    if (d.mdi.activeMdiWindow == this)
        d.mdi.activeMdiWindow = nullptr;
    if (d.mdi.deferredMdiDeactivation == Impl().GetFrameHandle())
        d.mdi.deferredMdiDeactivation = 0;
}

// --- procedures -------------------------------------------------------------------------------

MRESULT MdiClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    LUDATA& d = *GetLUData();
    // The hook sees each message before the help filter does and can answer it with its own
    // result.
    if (d.input.wndProcHook)
    {
        MRESULT hooked = nullptr;
        if (d.input.wndProcHook(hwnd, msg, mp1, mp2, &hooked))
            return hooked;
    }
    if (d.helpState.helpFilterOn && HelpModeFilter(hwnd, msg, mp1, mp2))
        return MRFROMLONG(1);
    switch (msg)
    {
    case WM_SIZE:
    {
        d.mdi.mdiClientWidth = SHORT1FROMMP(mp2);
        d.mdi.mdiClientHeight = SHORT2FROMMP(mp2);
        // Sets the number of cascade steps. Height 600 with step 30 gives 300 / 30 = 10, less 3 is
        // 7. Height 200 gives 100 / 30 = 3, which is below 5, so it becomes 2 because 60 < 200. A
        // height of zero ends at 1. The lower bound of 1 on the step keeps the division valid.
        const LONG step = std::max<LONG>(d.mdi.cascadeStep, 1);
        LONG rows = d.mdi.mdiClientHeight ? (d.mdi.mdiClientHeight / 2) / step : 1;
        if (rows >= 5)
            rows -= 3;
        else
            rows = 2 * d.mdi.cascadeStep < d.mdi.mdiClientHeight ? 2 : 1;
        d.mdi.cascadeRows = static_cast<USHORT>(rows);
        break;
    }
    case WM_PAINT:
    {
        RECTL rect{};
        const HPS ps = WinBeginPaint(hwnd, 0, &rect);
        WinFillRect(ps, &rect, SYSCLR_APPWORKSPACE);
        WinEndPaint(ps);
        return nullptr;
    }
    case WM_ERASEBACKGROUND:
        // The null result tells the system that the background is done, so it is not filled again
        // in the default colour.
        if (const auto* rect = static_cast<const RECTL*>(PVOIDFROMMP(mp2)))
            WinFillRect(static_cast<HPS>(LONGFROMMP(mp1)), rect, SYSCLR_APPWORKSPACE);
        return nullptr;
    default:
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT MDIFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    LUDATA& d = *GetLUData();
    // The default frame procedure stands in until CreateMdiFrame has stored the one it replaced.
    const PFNWP saved = d.mdi.savedMdiFrameProc ? d.mdi.savedMdiFrameProc : &WinDefFrameProc;
    if (d.helpState.helpFilterOn && HelpModeFilter(hwnd, msg, mp1, mp2))
        return MRFROMLONG(1);
    switch (msg)
    {
    case WM_QUERYTRACKINFO:
        return WorkWinFrameProc(hwnd, msg, mp1, mp2);
    case WM_SYSCOMMAND:
        // Alt+F4 and its kind close the application; Ctrl+F4 and its kind stay with the document.
        if (SHORT1FROMMP(mp2) == CMDSRC_ACCELERATOR && !(WinGetKeyState(HWND_DESKTOP, VK_CTRL) & 0x8000) &&
            d.appWindow)
            return WinSendMsg(d.appWindow->Impl().GetFrameHandle(), msg, mp1, mp2);
        break;
    case WM_NEXTMENU:
        // From the document's system menu on to the application's menus.
        if (d.appWindow && HWNDFROMMP(mp1) && HWNDFROMMP(mp1) == WinWindowFromID(hwnd, FID_SYSMENU))
        {
            const HWND appFrame = d.appWindow->Impl().GetFrameHandle();
            const HWND bar = d.appMenu ? WinWindowFromID(appFrame, FID_MENU) : 0;
            // The first short of mp2 is set when the user moves backwards. In that case, or
            // without a menu bar, the application's system menu comes next.
            if (SHORT1FROMMP(mp2) || !bar)
                return MRFROMLONG(WinWindowFromID(appFrame, FID_SYSMENU));
            return MRFROMLONG(bar);
        }
        break;
    case WM_DESTROY:
        // The frame holds the table that AttachMdiKeys made. It is detached before it is
        // destroyed, so the frame does not keep a dead handle.
        if (const HACCEL table = WinQueryAccelTable(d.hab, hwnd))
        {
            WinSetAccelTable(d.hab, 0, hwnd);
            WinDestroyAccelTable(table);
        }
        break;
    case WM_ACTIVATE:
        if (SHORT1FROMMP(mp1))
        {
            if (d.mdi.deferredMdiDeactivation == hwnd)
                d.mdi.deferredMdiDeactivation = 0;
        }
        else if (d.input.focusToFloatingWindow)
        {
            // While the focus goes to a floating window, the deactivation is only noted, and
            // neither TranslateActivate nor the replaced procedure sees it. The note is dropped
            // when the same frame is activated again or its window is destroyed.
            d.mdi.deferredMdiDeactivation = hwnd;
            return nullptr;
        }
        if (Window* window = WindowOfFrame(hwnd))
            TranslateActivate(window, SHORT1FROMMP(mp1));
        break;
    default:
        break;
    }
    return saved(hwnd, msg, mp1, mp2);
}

// --- the frame --------------------------------------------------------------------------------

namespace
{
struct MdiKey
{
    USHORT flags;
    USHORT key;
    USHORT command;
};

// The document keys: the system ones with Ctrl where the application's have Alt.
constexpr USHORT kCtrlKey = AF_VIRTUALKEY | AF_SYSCOMMAND | AF_CONTROL;
// VK_F1 + 3 is F4, so the offsets 3 to 8 cover F4 to F9. Enter appears twice because the keypad
// key and the main key have different virtual codes.
constexpr std::array<MdiKey, 10> kMdiKeys = {{
    {kCtrlKey | AF_ALT, VK_SPACE, SC_SYSMENU},
    {kCtrlKey, static_cast<USHORT>(VK_F1 + 3), SC_CLOSE},
    {kCtrlKey, static_cast<USHORT>(VK_F1 + 4), SC_RESTORE},
    {kCtrlKey, static_cast<USHORT>(VK_F1 + 5), SC_NEXT},
    {kCtrlKey, static_cast<USHORT>(VK_F1 + 6), SC_MOVE},
    {kCtrlKey, static_cast<USHORT>(VK_F1 + 7), SC_SIZE},
    {kCtrlKey, static_cast<USHORT>(VK_F1 + 8), SC_MINIMIZE},
    {kCtrlKey, VK_F10, SC_MAXIMIZE},
    {kCtrlKey | AF_ALT, VK_ENTER, SC_RESTORE},
    {kCtrlKey | AF_ALT, VK_NEWLINE, SC_RESTORE},
}};

// The system-menu items whose key texts name the document keys.
constexpr USHORT kSysItemF11 = 0x802A;
constexpr std::array<std::pair<USHORT, const char*>, 7> kSysMenuKeys = {{
    {SC_CLOSE, "+F4"},
    {SC_RESTORE, "+F5"},
    {SC_MOVE, "+F7"},
    {SC_SIZE, "+F8"},
    {SC_MINIMIZE, "+F9"},
    {SC_MAXIMIZE, "+F10"},
    {kSysItemF11, "+F11"},
}};

// Gives a new frame its own accelerator table and rewrites the key texts in its system menu to
// match. The menu part runs even if the table could not be made.
void AttachMdiKeys(HWND frame)
{
    LUDATA& d = *GetLUData();
    // ACCELTABLE ends in an open array, so the size is the offset of that array plus room for each
    // entry. A plain sizeof would not cover them.
    std::vector<BYTE> buffer(offsetof(ACCELTABLE, aaccel) + kMdiKeys.size() * sizeof(ACCEL));
    auto* table = reinterpret_cast<ACCELTABLE*>(buffer.data());
    table->cAccel = static_cast<USHORT>(kMdiKeys.size());
    table->codepage = 850;
    for (size_t i = 0; i < kMdiKeys.size(); ++i)
        table->aaccel[i] = ACCEL{kMdiKeys[i].flags, kMdiKeys[i].key, kMdiKeys[i].command};
    // Once attached, the table is left to the frame and freed on WM_DESTROY; if attaching fails,
    // nobody else would free it.
    if (const HACCEL haccel = WinCreateAccelTable(d.hab, table);
        haccel && !WinSetAccelTable(d.hab, haccel, frame))
        WinDestroyAccelTable(haccel);

    const HWND sysMenu = WinWindowFromID(frame, FID_SYSMENU);
    if (!sysMenu)
        return;
    const String ctrl = KeyCode(KEY_MOD1).GetName();
    for (const auto& [id, suffix] : kSysMenuKeys)
    {
        MENUITEM item{};
        // An item that the system menu does not have is passed over, and the others still get
        // their text.
        if (!WinSendMsg(sysMenu, MM_QUERYITEM, MPFROM2SHORT(id, TRUE), MPFROMP(&item)))
            continue;
        char text[256] = {};
        WinSendMsg(sysMenu, MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof text), MPFROMP(text));
        // The item's name stays; its key text becomes the document's.
        char* tab = std::strchr(text, '\t');
        // With a key name of "Ctrl", an item "Close", tab, "Alt+F4" becomes "Close", tab,
        // "Ctrl+F4". A text without a tab is kept whole and gets the key text added.
        String name = tab ? String(text, static_cast<USHORT>(tab - text)) : String(text);
        name += '\t';
        name += ctrl;
        name += suffix;
        WinSendMsg(sysMenu, MM_SETITEMTEXT, MPFROMSHORT(id), MPFROMP(name.GetStr()));
    }
}
} // namespace

void CreateMdiFrame(Window* window, Window* parent, WinBits winBits)
{
    (void)parent;
    LUDATA& d = *GetLUData();
    ULONG flags =
        FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON | FCF_NOBYTEALIGN;
    ULONG clientStyle = WS_CLIPSIBLINGS;
    if (winBits & WB_CLIPCHILDREN)
        clientStyle |= WS_CLIPCHILDREN;
    window->Impl().SetState(WINSTATE_SIZEABLE, TRUE);
    if (winBits & WB_DIALOGCONTROL)
        window->Impl().SetState(WINSTATE_DIALOGCONTROL, TRUE);
    HWND client = 0;
    Window* previous = d.windows.windowUnderCreation;
    // Names this window for code that runs inside the native creation call. The former value is
    // put back afterwards, so a creation within another one does not lose the outer window.
    d.windows.windowUnderCreation = window;
    // Overlapping documents: each frame keeps out of its siblings' area, or a lower one that
    // repaints would cover the top one.
    const HWND frame = d.mdi.mdiClient ? WinCreateStdWindow(d.mdi.mdiClient, WS_CLIPSIBLINGS, &flags,
                                                            "LUWORK", "", clientStyle, 0, 0, &client)
                                       : 0;
    d.windows.windowUnderCreation = previous;
    window->Impl().SetNativeHandles(frame, client,
                                    WINKIND_MDIWINDOW | WINKIND_SYSWINDOW | WINKIND_WORKWINDOW);
    // Without a client area no frame is created, and that ends here too, before keys and
    // subclassing need a valid handle.
    if (!frame || !client)
    {
        if (d.application)
            d.application->Exception(EXC_SYSOBJNOTCREATED);
        return;
    }
    AttachMdiKeys(frame);
    const PFNWP saved = WinSubclassWindow(frame, &MDIFrameProc);
    // Kept from the first frame only; MDIFrameProc passes the messages of all document frames on
    // to this one procedure.
    if (!d.mdi.savedMdiFrameProc)
        d.mdi.savedMdiFrameProc = saved;
    SubclassSysMenuForDrag(frame);
}

// Gives the client area the rectangle that the application window's other visible children leave
// free, then adjusts minimized and maximized documents to the new size. With force it also works
// while the application window is still hidden, as MdiPlaceOnShow requests.
void Application::LayoutAppWindow(BOOL force)
{
    LUDATA& d = *GetLUData();
    d.windows.geometryChangeRunning = 0;
    Window* app = d.appWindow;
    if (d.windows.resizeRunning || !app || !d.mdi.mdiClient)
        return;
    if (!force && !app->IsVisible())
        return;
    SWP appPos{};
    WinQueryWindowPos(app->Impl().GetFrameHandle(), &appPos);
    if ((appPos.fl & SWP_MINIMIZE) && WinIsWindowVisible(app->Impl().GetFrameHandle()))
        return;
    // Hiding and showing the cursor must stay paired, so a return added between here and the end
    // has to show it again.
    const HWND cursorWindow = d.input.focusWindow ? d.input.focusWindow->Impl().GetClientHandle() : 0;
    if (cursorWindow)
        WinShowCursor(cursorWindow, FALSE);

    // Library coordinates: top-left origin inside the application window's output area.
    const Size out = app->GetOutputSizePixel();
    LONG left = d.appBorder[0], top = d.appBorder[1];
    LONG right = out.Width() - d.appBorder[2], bottom = out.Height() - d.appBorder[3];
    for (USHORT i = 0; i < app->GetChildCount(); ++i)
    {
        Window* child = app->GetChild(i);
        if (!child || child->Impl().IsFrameWindow() || !child->IsVisible() ||
            child->Impl().GetFrameHandle() == d.mdi.mdiClient)
            continue;
        const Point p = child->GetPosPixel();
        const Size s = child->GetSizePixel();
        const LONG cl = p.X(), ct = p.Y(), cr = p.X() + s.Width(), cb = p.Y() + s.Height();
        struct Part
        {
            LONG l, t, r, b;
        };
        // The space to the right of the child, to its left, above it and below it, each cut to the
        // area found so far.
        const Part parts[4] = {{std::max(cr, left), top, right, bottom},
                               {left, top, std::min(cl, right), bottom},
                               {left, top, right, std::min(ct, bottom)},
                               {left, std::max(cb, top), right, bottom}};
        const long long whole = static_cast<long long>(right - left) * (bottom - top);
        long long best = -1;
        const Part* chosen = nullptr;
        for (const Part& part : parts)
        {
            if (part.r <= part.l || part.b <= part.t)
                continue;
            const long long area = static_cast<long long>(part.r - part.l) * (part.b - part.t);
            // Keeps the largest part that is really smaller than the whole. In an area of 800 by
            // 600, a tool bar at the top, 800 by 40, leaves only the part below it, 800 by 560, so
            // top becomes 40. A child that covers the area leaves no part and changes nothing.
            if (area < whole && area > best)
            {
                best = area;
                chosen = &part;
            }
        }
        if (chosen)
        {
            left = chosen->l;
            top = chosen->t;
            right = chosen->r;
            bottom = chosen->b;
        }
    }
    const LONG cx = std::max<LONG>(right - left, 0), cy = std::max<LONG>(bottom - top, 0);
    // Native windows count y from the bottom: with an output height of 600 and bottom at 580,
    // above a status bar of 20, the client area goes to y = 20.
    const LONG pmX = left, pmY = out.Height() - bottom;

    SWP clientPos{};
    WinQueryWindowPos(d.mdi.mdiClient, &clientPos);
    const LONG oldCy = clientPos.cy;
    const LONG oldTop = clientPos.y + clientPos.cy, oldRight = clientPos.x + clientPos.cx;
    std::vector<MDIWindow*> maximized, minimized;
    d.windows.layoutRunning = 1;
    if (cx != clientPos.cx || cy != clientPos.cy)
    {
        // The states are collected before the client area is resized. If its size stays the same,
        // both lists remain empty and the loops over them below do nothing.
        for (MDIWindow* w : ListOrder(false))
        {
            if (w->IsMaximized())
                maximized.push_back(w);
            else if (w->IsMinimized())
                minimized.push_back(w);
        }
        WinSetWindowPos(d.mdi.mdiClient, 0, pmX, pmY, cx, cy, SWP_MOVE | SWP_SIZE);
    }
    else
        WinSetWindowPos(d.mdi.mdiClient, 0, pmX, pmY, 0, 0, SWP_MOVE);
    d.windows.layoutRunning = 0;

    const LONG dy = cy - oldCy;
    bool arrange = false;
    for (MDIWindow* w : maximized)
        WinSetWindowPos(w->Impl().GetFrameHandle(), 0, 0, 0, cx, cy, SWP_MOVE | SWP_SIZE);
    for (MDIWindow* w : minimized)
    {
        SWP pos{};
        WinQueryWindowPos(w->Impl().GetFrameHandle(), &pos);
        // An icon beyond the right edge or below the bottom calls for a new arrangement, but not
        // when the area is too small for the respective limit.
        if ((pos.x > cx && cx > 60) || (pos.y < 0 && cy > 80))
            arrange = true;
    }
    for (std::vector<MDIWindow*>* group : {&maximized, &minimized})
        for (MDIWindow* w : *group)
        {
            const HWND frame = w->Impl().GetFrameHandle();
            const SHORT y = static_cast<SHORT>(WinQueryWindowUShort(frame, QWS_YRESTORE));
            // The stored restore position counts from the bottom, so adding the change in height
            // keeps its distance from the top. If the area shrinks from 500 to 460, dy is -40 and
            // a stored 100 becomes 60. Reading it as SHORT preserves negative positions.
            WinSetWindowUShort(frame, QWS_YRESTORE, static_cast<USHORT>(y + dy));
        }
    if (arrange)
        MDIApplication::Arrange();
    // The documents get Move() only if the right or top edge of the area has shifted; a change at
    // the left or bottom alone does not cause it.
    if (pmX + cx != oldRight || pmY + cy != oldTop)
        for (MDIWindow* w : ListOrder(false))
            w->Move();
    if (cursorWindow)
        WinShowCursor(cursorWindow, TRUE);
}
