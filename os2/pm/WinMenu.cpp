/*
 * Implements the menu window class: bars, pull-down submenus and popups share one window
 * procedure, and each window keeps its own item list and highlighted position. A single shared
 * record, g_track, describes the menu session in progress; mouse and key messages move the
 * highlight, open submenus and choose items through it. A session starts in EnterMenuMode, grows
 * as OpenSub adds menus to the chain, and ends in EndMenuMode, which closes the chain and gives
 * the focus back. The owner is sent a message at each stage and may change items or end the
 * session while handling it, so code after such a send must look at the state again.
 */
#include "os2/pm/WinMenu.h"
#include "os2/pm/PmServices.h"

#include "os2/pm/ControlSupport.h"
#include "os2/pm/PmState.h"
#include "os2/pm/WinFrame.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinKeys.h"
#include "os2/pm/WinSysValues.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace os2::pm
{
namespace
{
// One menu entry. The text holds the label and, after an optional tab, the key text shown at the
// right; text, bitmap or owner-drawn content is told apart by the style bits.
struct Item
{
    USHORT style = 0;
    USHORT attr = 0;
    USHORT id = 0;
    HWND sub = 0;
    ULONG handle = 0;
    std::string text;
    RECTL rect{}; // window coordinates, from the last layout
};

// State kept for each menu window from WM_CREATE to WM_DESTROY. Pointers to items point into the
// vector, so an insertion or removal makes them invalid.
struct MenuData
{
    std::vector<Item> items;
    // -1 means no highlight. Insertions and removals before this position shift it, so that it
    // stays on the same item.
    LONG sel = -1; // highlighted position
};

// The one menu being tracked: its root (a bar or a popup), the menus open from it (root first)
// and who hears of it.
struct Tracking
{
    bool on = false;
    HWND owner = 0;
    std::vector<HWND> chain;
    // The window that had the focus before tracking, which gets it back at the end; 0 leaves the
    // focus where it is.
    HWND oldFocus = 0;
    // Set for sessions started by WinPopupMenu. Releasing Alt alone ends a session only when this
    // is false.
    bool popup = false;
    ULONG buttons = PU_MOUSEBUTTON1; // PU_MOUSEBUTTONn that may choose
    // When false, key presses are ignored during the session, Esc and F10 included.
    bool keyboard = true;
    // While this is set, sliding along a bar opens each item's submenu even if none was open
    // before.
    bool buttonDown = false;
};
Tracking g_track;

MenuData* DataOf(HWND hwnd)
{
    return StateOf<MenuData>(hwnd);
}

LONG Sys(LONG index)
{
    return WinQuerySysValue(HWND_DESKTOP, index);
}

// A menu is a bar by its style, or by having a frame control id and a frame window as parent. The
// parent check matters because a menu with such an id elsewhere has to be laid out and shown as a
// popup.
bool IsBar(HWND hwnd)
{
    if (StyleOf(hwnd) & MS_ACTIONBAR)
        return true;
    if (IdOf(hwnd) != FID_MENU && IdOf(hwnd) != FID_SYSMENU && IdOf(hwnd) != FID_MINMAX)
        return false;
    char cls[8] = {};
    WinQueryClassName(WinQueryWindow(hwnd, QW_PARENT), sizeof cls, cls);
    return std::strcmp(cls, WC_FRAME) == 0;
}

LONG ItemHeight()
{
    return Sys(SV_CYMENU) - 1;
}

// A third of an item and one pixel more: with SV_CYMENU at 20 an item is 19 high and a separator
// 19 / 3 + 1 = 7.
LONG SeparatorHeight()
{
    return ItemHeight() / 3 + 1;
}

// The label as measured: "Save\tF2" gives "Save", and the mnemonic mark is taken out so that it
// adds no width.
std::string MainText(const std::string& text)
{
    const auto tab = text.find('\t');
    return WithoutMnemonic(tab == std::string::npos ? text : text.substr(0, tab));
}

// What follows the first tab, "F2" for "Save\tF2". Without a tab it is empty, so the item asks for
// no room in the key column.
std::string KeyText(const std::string& text)
{
    const auto tab = text.find('\t');
    return tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

// Horizontal spacing in pixels. A popup item has the check area at its left, the gap between label
// and key text, and the arrow area at its right; a bar item has the bar padding on both sides of
// its label.
constexpr LONG kCheckArea = 16;
constexpr LONG kKeyGap = 16;
constexpr LONG kArrowArea = 12;
constexpr LONG kBarPad = 8;

// Lays the items out in a window of the given size (a bar) or computes the size of a popup;
// the rectangles go into the items.
SIZEL Layout(HWND hwnd, MenuData& m)
{
    TextMeasure measure(hwnd);
    if (IsBar(hwnd))
    {
        // A bar takes its height from its window, which the frame or application has sized
        // already; only the item widths are computed. A label 40 wide gives an item of 40 + 2 * 8
        // = 56.
        SWP swp{};
        WinQueryWindowPos(hwnd, &swp);
        LONG x = 0;
        for (Item& it : m.items)
        {
            LONG w = (it.style & MIS_SEPARATOR) ? kBarPad : measure.Width(MainText(it.text)) + 2 * kBarPad;
            // The title-bar buttons fill their window: the system menu all of it, each of the
            // minimize and maximize buttons its own width.
            if (it.text.empty() && IdOf(hwnd) == FID_SYSMENU)
                w = swp.cx;
            else if (it.text.empty() && IdOf(hwnd) == FID_MINMAX)
                w = WinQuerySysValue(HWND_DESKTOP, SV_CXMINMAXBUTTON);
            it.rect = {x, 0, x + w, swp.cy};
            x += w;
        }
        return {x, swp.cy};
    }
    // Columns: each holds the items up to the next break.
    struct Column
    {
        // Both positions are inclusive, so a column holds at least one item.
        std::size_t first, last;
        LONG text = 0, key = 0;
        bool line = false;
    };
    std::vector<Column> columns;
    for (std::size_t i = 0; i < m.items.size(); ++i)
    {
        const Item& it = m.items[i];
        // The first item opens a column whether or not it has a break style, so columns.back()
        // below has something to return.
        if (columns.empty() || (it.style & (MIS_BREAK | MIS_BREAKSEPARATOR)))
            columns.push_back({i, i, 0, 0, (it.style & MIS_BREAKSEPARATOR) != 0});
        Column& c = columns.back();
        c.last = i;
        if (!(it.style & MIS_SEPARATOR))
        {
            // Labels and key texts are measured apart, so that the key texts of a column line up
            // whatever the length of their labels.
            c.text = std::max(c.text, measure.Width(MainText(it.text)));
            c.key = std::max(c.key, measure.Width(KeyText(it.text)));
        }
    }
    LONG height = 0;
    for (const Column& c : columns)
    {
        LONG h = 0;
        for (std::size_t i = c.first; i <= c.last; ++i)
            h += (m.items[i].style & MIS_SEPARATOR) ? SeparatorHeight() : ItemHeight();
        height = std::max(height, h);
    }
    // One row more than the tallest column needs, kept free at the top for the outline. Three
    // items of 19 make a height of 58, with the first item's top at 57 and the last item's bottom
    // at 0.
    height += 1;
    LONG x = 0;
    for (const Column& c : columns)
    {
        // With a label width of 50 and a key width of 30 the column is 16 + 50 + 16 + 30 + 12 =
        // 124 wide; with no key text in it, 78.
        const LONG w = kCheckArea + c.text + (c.key ? kKeyGap + c.key : 0) + kArrowArea;
        LONG top = height - 1;
        for (std::size_t i = c.first; i <= c.last; ++i)
        {
            Item& it = m.items[i];
            const LONG h = (it.style & MIS_SEPARATOR) ? SeparatorHeight() : ItemHeight();
            // Window coordinates grow upwards, so items are placed from the top down by lowering
            // `top`.
            it.rect = {x, top - h, x + w, top};
            top -= h;
        }
        x += w;
    }
    // The minimum width keeps a menu without items from being laid out with no width at all.
    return {std::max<LONG>(x, 8), height};
}

// Disabled items count as selectable: the highlight can rest on them, but Choose and OpenSub
// refuse them.
bool Selectable(const Item& it)
{
    return !(it.style & (MIS_SEPARATOR | MIS_STATIC));
}

// Looks in this menu only, not in submenus, and returns the first match if an id occurs twice.
LONG PosOfId(const MenuData& m, USHORT id)
{
    for (std::size_t i = 0; i < m.items.size(); ++i)
        if (m.items[i].id == id)
            return static_cast<LONG>(i);
    return -1;
}

// The item with the id in the menu or, with `deep`, in its submenus.
Item* FindItem(HWND hwnd, USHORT id, bool deep, HWND* holder = nullptr)
{
    // The menu's own items are all checked before any submenu, so an id found at this level wins
    // over the same id deeper down. `holder` is written only on success, and the returned pointer
    // lasts until that menu's item list changes.
    MenuData* m = DataOf(hwnd);
    if (!m)
        return nullptr;
    for (Item& it : m->items)
        if (it.id == id)
        {
            if (holder)
                *holder = hwnd;
            return &it;
        }
    if (deep)
        for (Item& it : m->items)
            if (it.sub)
                if (Item* found = FindItem(it.sub, id, true, holder))
                    return found;
    return nullptr;
}

void DrawCheck(Painter& p, const RECTL& r, LONG color)
{
    // A tick: a short stroke down to the right, a long one up to the right.
    const LONG x = r.xLeft + 4, y = (r.yBottom + r.yTop) / 2 - 3;
    for (LONG i = 0; i < 3; ++i)
        p.Fill({x + i, y + 2 - i, x + i + 2, y + 4 - i}, color);
    for (LONG i = 0; i < 6; ++i)
        p.Fill({x + 2 + i, y + i, x + 4 + i, y + 2 + i}, color);
}

// A triangle pointing right, made of four columns one pixel wide with heights 7, 5, 3 and 1 around
// the middle of the item.
void DrawArrow(Painter& p, const RECTL& r, LONG color)
{
    const LONG x = r.xRight - kArrowArea + 3, mid = (r.yBottom + r.yTop) / 2;
    for (LONG i = 0; i < 4; ++i)
        p.Fill({x + i, mid - 3 + i, x + i + 1, mid + 4 - i}, color);
}

void DrawText(Painter& p, const RECTL& r, const std::string& text, LONG color)
{
    p.Text(r, text, color, DT_VCENTER | DT_MNEMONIC);
}

// The frame control bitmaps: each title-bar button raised in 3D with its symbol, the system
// menu a bar across its middle, minimize a small square at the bottom, maximize a large one and
// restore a small one above a large one.
void DrawFrameButton(Painter& p, const RECTL& r, USHORT command, bool pressed)
{
    p.Fill(r, SYSCLR_BUTTONMIDDLE);
    // Swapping the light and dark edges makes the pressed button look sunken.
    p.Edge3D(r, pressed ? SYSCLR_BUTTONDARK : SYSCLR_BUTTONLIGHT,
             pressed ? SYSCLR_BUTTONLIGHT : SYSCLR_BUTTONDARK);
    const LONG cx = r.xRight - r.xLeft, cy = r.yTop - r.yBottom;
    const LONG mx = r.xLeft + cx / 2, my = r.yBottom + cy / 2;
    switch (command)
    {
    case SC_SYSMENU:
        p.Fill({r.xLeft + cx / 4, my - 1, r.xRight - cx / 4, my + 2}, SYSCLR_WINDOWTEXT);
        break;
    case SC_MINIMIZE:
        p.Fill({mx - 2, r.yBottom + cy / 4, mx + 2, r.yBottom + cy / 4 + 3}, SYSCLR_WINDOWTEXT);
        break;
    case SC_MAXIMIZE:
        p.Outline({r.xLeft + cx / 4, r.yBottom + cy / 4, r.xRight - cx / 4, r.yTop - cy / 4},
                  SYSCLR_WINDOWTEXT);
        p.Fill({r.xLeft + cx / 4, r.yTop - cy / 4 - 2, r.xRight - cx / 4, r.yTop - cy / 4},
               SYSCLR_WINDOWTEXT);
        break;
    case SC_RESTORE:
        p.Outline({r.xLeft + cx / 4, r.yBottom + cy / 4, mx + 2, my + 2}, SYSCLR_WINDOWTEXT);
        p.Outline({mx - 2, my - 2, r.xRight - cx / 4, r.yTop - cy / 4}, SYSCLR_WINDOWTEXT);
        break;
    default:
        break;
    }
}

void Paint(HWND hwnd)
{
    Painter p(hwnd);
    MenuData* m = DataOf(hwnd);
    if (!p.Ok() || !m)
        return;
    const bool bar = IsBar(hwnd);
    // Changes to items, texts or window size only invalidate the window, so the rectangles are
    // computed afresh before they are drawn from.
    Layout(hwnd, *m);
    p.Fill(p.Whole(), SYSCLR_MENU);
    for (std::size_t i = 0; i < m->items.size(); ++i)
    {
        const Item& it = m->items[i];
        RECTL r = it.rect;
        // The dividing line of a column runs the full height of the window, not just beside the
        // item that carries the style.
        if (it.style & MIS_BREAKSEPARATOR)
            p.Fill({r.xLeft, 0, r.xLeft + 1, p.Whole().yTop}, SYSCLR_MENUTEXT);
        if (it.style & MIS_SEPARATOR)
        {
            const LONG y = (r.yBottom + r.yTop) / 2;
            p.Fill({r.xLeft + 2, y, r.xRight - 2, y + 1}, SYSCLR_MENUTEXT);
            continue;
        }
        // An item is shown highlighted either because it is the current position or because its
        // attribute was set by message.
        const bool hilite = static_cast<LONG>(i) == m->sel || (it.attr & MIA_HILITED);
        // Only items without text in the title-bar menus become buttons; the item's id is the
        // command that picks the symbol.
        if (bar && it.text.empty() && (IdOf(hwnd) == FID_SYSMENU || IdOf(hwnd) == FID_MINMAX))
        {
            DrawFrameButton(p, r, it.id, hilite);
            continue;
        }
        if (hilite)
            p.Fill(r, SYSCLR_MENUHILITEBGND);
        // The disabled colour wins over the highlight colour, so a highlighted disabled item still
        // reads as disabled.
        const LONG color = (it.attr & MIA_DISABLED) ? SYSCLR_MENUDISABLEDTEXT
                           : hilite                 ? SYSCLR_MENUHILITE
                                                    : SYSCLR_MENUTEXT;
        // The mnemonic mark is kept here, unlike in MainText, because DrawText passes DT_MNEMONIC
        // to have it shown.
        const auto tab = it.text.find('\t');
        const std::string main = tab == std::string::npos ? it.text : it.text.substr(0, tab);
        if (bar)
        {
            DrawText(p, {r.xLeft + kBarPad, r.yBottom, r.xRight, r.yTop}, main, color);
            continue;
        }
        if (it.attr & MIA_CHECKED)
            DrawCheck(p, r, color);
        DrawText(p, {r.xLeft + kCheckArea, r.yBottom, r.xRight, r.yTop}, main, color);
        if (tab != std::string::npos)
        {
            const std::string key = it.text.substr(tab + 1);
            // Right-aligned against the arrow area, so that key texts end at the same place in the
            // whole column.
            p.Text({r.xLeft, r.yBottom, r.xRight - kArrowArea, r.yTop}, key, color, DT_VCENTER | DT_RIGHT);
        }
        if (it.style & MIS_SUBMENU)
            DrawArrow(p, r, color);
    }
    // Drawn last so that highlights and column lines do not cover the border. A bar has no border.
    if (!bar)
        p.Outline(p.Whole(), SYSCLR_MENUTEXT);
}

void Redraw(HWND hwnd)
{
    WinInvalidateRect(hwnd, nullptr, FALSE);
}

// Sends rather than posts, so the owner has finished handling the message on return and may have
// altered the menu or the session. Without an owner the result is null, which Choose takes as a
// refusal to post the command.
MRESULT Notify(ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return g_track.owner ? WinSendMsg(g_track.owner, msg, mp1, mp2) : nullptr;
}

// The innermost open menu, which is the one the keyboard acts on even though the root has the
// focus.
HWND Current()
{
    return g_track.chain.empty() ? 0 : g_track.chain.back();
}

// Moves the highlight and tells the owner, but does nothing if the position is unchanged, so
// repeated calls send no repeated messages. A position of -1 clears the highlight and is reported
// as id 0xFFFF. The FALSE marks a highlight; Choose sends the same message with TRUE.
void SetSel(HWND menu, LONG pos)
{
    MenuData* m = DataOf(menu);
    if (!m || m->sel == pos)
        return;
    m->sel = pos;
    Redraw(menu);
    const USHORT id = pos >= 0 && pos < static_cast<LONG>(m->items.size())
                          ? m->items[static_cast<std::size_t>(pos)].id
                          : 0xFFFF;
    Notify(WM_MENUSELECT, MPFROM2SHORT(id, FALSE), MPFROMHWND(menu));
}

// Closes the menus of the chain from `index` on, innermost first: WM_MENUEND, then hidden.
void CloseFrom(std::size_t index)
{
    // With a chain of bar, A and B, index 1 closes B and then A and keeps the bar.
    while (g_track.chain.size() > index)
    {
        const HWND menu = g_track.chain.back();
        // The menu leaves the chain before the owner hears of it, so a handler that looks at the
        // chain or closes menus itself does not meet this one again.
        g_track.chain.pop_back();
        Notify(WM_MENUEND, MPFROMSHORT(IdOf(menu)), MPFROMHWND(menu));
        // Fetched after the notification, as the owner may have destroyed the menu while handling
        // it.
        if (MenuData* m = DataOf(menu))
            m->sel = -1;
        // A bar stays visible when its menu closes and only loses its highlight.
        if (IsBar(menu))
            Redraw(menu);
        else
            WinShowWindow(menu, FALSE);
    }
}

void EndMenuMode()
{
    if (!g_track.on)
        return;
    // Done while the owner is still recorded, since the WM_MENUEND messages go to it.
    CloseFrom(0);
    g_track.on = false;
    if (WinQueryCapture(HWND_DESKTOP))
        WinSetCapture(HWND_DESKTOP, 0);
    // Copied out because the reset clears it. The reset comes before the focus moves, so the
    // root's WM_SETFOCUS handler finds no session and does not try to end it again.
    const HWND back = g_track.oldFocus;
    g_track = Tracking{};
    if (back && WinIsWindow(0, back))
        WinSetFocus(HWND_DESKTOP, back);
}

// Falls back to the parent, so that a menu without an owner still has a window to report to.
HWND OwnerOf(HWND menu)
{
    const HWND owner = WinQueryWindow(menu, QW_OWNER);
    return owner ? owner : WinQueryWindow(menu, QW_PARENT);
}

void EnterMenuMode(HWND root, HWND owner, bool popup)
{
    // Any earlier session is ended first. That gives the focus back, so the focus recorded below
    // is that of the window in use before, not of the old menu.
    EndMenuMode();
    g_track.on = true;
    g_track.owner = owner;
    g_track.popup = popup;
    g_track.chain = {root};
    g_track.oldFocus = WinQueryFocus(HWND_DESKTOP);
    // Sent before the first highlight is set, so that the owner can enable, check or change items
    // in time.
    Notify(WM_INITMENU, MPFROMSHORT(IdOf(root)), MPFROMHWND(root));
    WinSetCapture(HWND_DESKTOP, root);
    // Keys then arrive at the root for the whole session, and Keys passes them to the innermost
    // menu.
    if (WinQueryFocus(HWND_DESKTOP) != root)
        WinSetFocus(HWND_DESKTOP, root);
}

// Places a popup with its top-left corner at a screen point, kept inside the screen.
void ShowPopupAt(HWND menu, LONG left, LONG top, LONG flipLeft)
{
    MenuData* m = DataOf(menu);
    if (!m)
        return;
    const SIZEL size = Layout(menu, *m);
    // The origin is at the bottom left, so the window position is the wanted top edge less the
    // height.
    LONG x = left, y = top - size.cy;
    const LONG cx = Sys(SV_CXSCREEN), cy = Sys(SV_CYSCREEN);
    // Past the right screen edge the popup is moved so that its right edge lies at flipLeft: on a
    // screen 1024 wide, a menu 100 wide wanted at 980 with flipLeft 900 goes to 800.
    if (x + size.cx > cx)
        x = std::max<LONG>(flipLeft - size.cx, 0);
    // A top of 50 and a height of 120 give -70, which becomes 0. The inner maximum keeps the upper
    // limit from falling below the lower one, which std::clamp requires, when the menu is taller
    // than the screen.
    y = std::clamp<LONG>(y, 0, std::max<LONG>(cy - size.cy, 0));
    WinSetWindowPos(menu, HWND_TOP, x, y, size.cx, size.cy, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
}

RECTL ScreenRect(HWND menu, const RECTL& r)
{
    POINTL pts[2] = {{r.xLeft, r.yBottom}, {r.xRight, r.yTop}};
    WinMapWindowPoints(menu, HWND_DESKTOP, pts, 2);
    return {pts[0].x, pts[0].y, pts[1].x, pts[1].y};
}

// Opens the submenu of the highlighted item of the innermost menu; `first` highlights its
// first item.
void OpenSub(bool first)
{
    const HWND menu = Current();
    MenuData* m = DataOf(menu);
    if (!m || m->sel < 0 || m->sel >= static_cast<LONG>(m->items.size()))
        return;
    // A copy, because the owner may add or remove items while handling WM_INITMENU and a reference
    // could then dangle.
    const Item it = m->items[static_cast<std::size_t>(m->sel)];
    if (!(it.style & MIS_SUBMENU) || !it.sub || (it.attr & MIA_DISABLED) || !DataOf(it.sub))
        return;
    // Sent before the submenu is measured, so that items the owner fills in now are counted in its
    // size.
    Notify(WM_INITMENU, MPFROMSHORT(IdOf(it.sub)), MPFROMHWND(it.sub));
    // The owner may have ended the session or changed the chain; the submenu must then not be
    // attached to it.
    if (!g_track.on || Current() != menu)
        return;
    const RECTL r = ScreenRect(menu, it.rect);
    // Under a bar the submenu hangs below its item, and if flipped it lines up with the item's
    // right edge. From a popup it opens beside the item or flips to the other side; the extra 1
    // makes up for the free top row, so its first item is level with the parent item.
    if (IsBar(menu))
        ShowPopupAt(it.sub, r.xLeft, r.yBottom, r.xRight);
    else
        ShowPopupAt(it.sub, r.xRight, r.yTop + 1, r.xLeft);
    g_track.chain.push_back(it.sub);
    // Set directly, so a leftover highlight is cleared without sending a WM_MENUSELECT.
    DataOf(it.sub)->sel = -1;
    // Keyboard use asks for this, as it needs a starting point; the mouse opens submenus without a
    // highlight.
    if (first)
    {
        const MenuData* s = DataOf(it.sub);
        for (std::size_t i = 0; i < s->items.size(); ++i)
            if (Selectable(s->items[i]))
            {
                SetSel(it.sub, static_cast<LONG>(i));
                break;
            }
    }
}

void Choose(HWND menu, LONG pos, bool mouse)
{
    MenuData* m = DataOf(menu);
    if (!m || pos < 0 || pos >= static_cast<LONG>(m->items.size()))
        return;
    // A copy again, since the notification and the end of the session below both run other code
    // before the last use.
    const Item it = m->items[static_cast<std::size_t>(pos)];
    if (!Selectable(it) || (it.attr & MIA_DISABLED))
        return;
    // Saved now because EndMenuMode clears the tracking record.
    const HWND owner = g_track.owner;
    // The owner's answer decides whether a command follows: a null reply closes the menu as usual
    // but posts nothing.
    const bool post = Notify(WM_MENUSELECT, MPFROM2SHORT(it.id, TRUE), MPFROMHWND(menu)) != nullptr;
    if (!(it.attr & MIA_NODISMISS))
        EndMenuMode();
    if (post && owner)
    {
        // WM_SYSCOMMAND takes precedence if an item has both the system command and the help
        // style.
        const ULONG msg = (it.style & MIS_SYSCOMMAND) ? WM_SYSCOMMAND
                          : (it.style & MIS_HELP)     ? WM_HELP
                                                      : WM_COMMAND;
        // Posted, not sent, so the owner handles the command after this input has been dealt with
        // and, unless the item keeps the menu open, with the session over.
        WinPostMsg(owner, msg, MPFROMSHORT(it.id), MPFROM2SHORT(CMDSRC_MENU, mouse ? TRUE : FALSE));
    }
}

// The open menu and item under a screen point, innermost menu first.
bool HitTest(POINTL pt, HWND& menu, LONG& pos)
{
    // Submenus can overlap the menus they came from, and the inner one lies on top, so it must be
    // tried first.
    for (auto at = g_track.chain.rbegin(); at != g_track.chain.rend(); ++at)
    {
        SWP swp{};
        WinQueryWindowPos(*at, &swp);
        POINTL local = pt;
        WinMapWindowPoints(HWND_DESKTOP, *at, &local, 1);
        if (local.x < 0 || local.y < 0 || local.x >= swp.cx || local.y >= swp.cy)
            continue;
        menu = *at;
        // A result of true with position -1 means the pointer is on a menu but not on an item that
        // can be selected, such as on a separator.
        pos = -1;
        MenuData* m = DataOf(menu);
        if (!m)
            return true;
        Layout(menu, *m);
        for (std::size_t i = 0; i < m->items.size(); ++i)
        {
            const RECTL& r = m->items[i].rect;
            if (local.x >= r.xLeft && local.x < r.xRight && local.y >= r.yBottom && local.y < r.yTop)
                pos = Selectable(m->items[i]) ? static_cast<LONG>(i) : -1;
        }
        return true;
    }
    return false;
}

// For a menu not in the chain this is the chain's length, so closing from the index after it
// closes nothing.
std::size_t ChainIndex(HWND menu)
{
    const auto at = std::find(g_track.chain.begin(), g_track.chain.end(), menu);
    return static_cast<std::size_t>(at - g_track.chain.begin());
}

// Moves to an item of the menu under the pointer, opening its submenu.
void TrackTo(HWND menu, LONG pos, bool press)
{
    const std::size_t index = ChainIndex(menu);
    MenuData* m = DataOf(menu);
    if (!m)
        return;
    // Moving within the current item changes nothing; without this check its submenu would be
    // closed and opened again on each mouse move.
    if (pos == m->sel && !press)
        return;
    if (IsBar(menu) && press && pos == m->sel && g_track.chain.size() > index + 1)
    {
        // A second press on the open bar item closes the menu.
        EndMenuMode();
        return;
    }
    // Closing the deeper menus first makes this one the innermost, which is the menu OpenSub works
    // on.
    CloseFrom(index + 1);
    SetSel(menu, pos);
    if (pos >= 0)
        OpenSub(false);
}

// Press and release map to the same flag, so a release can be compared with the buttons allowed to
// choose. Messages other than these give 0.
USHORT ButtonFlag(ULONG msg)
{
    switch (msg)
    {
    case WM_BUTTON1DOWN:
    case WM_BUTTON1UP:
        return PU_MOUSEBUTTON1;
    case WM_BUTTON2DOWN:
    case WM_BUTTON2UP:
        return PU_MOUSEBUTTON2;
    case WM_BUTTON3DOWN:
    case WM_BUTTON3UP:
        return PU_MOUSEBUTTON3;
    default:
        return 0;
    }
}

void Mouse(HWND hwnd, ULONG msg, MPARAM mp1)
{
    // The coordinates are signed: with the mouse captured, the pointer can be left of or below the
    // window, and 0xFFF6 has to be read as -10.
    POINTL pt{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
    // Captured messages come to one window while several menus may be open, so the hit test works
    // in screen coordinates.
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &pt, 1);
    if (!g_track.on)
    {
        // A press on a bar not being tracked starts tracking it.
        if (msg != WM_BUTTON1DOWN || !IsBar(hwnd))
            return;
        EnterMenuMode(hwnd, OwnerOf(hwnd), false);
    }
    HWND menu = 0;
    LONG pos = -1;
    const bool over = HitTest(pt, menu, pos);
    const USHORT button = ButtonFlag(msg);
    const bool press = msg == WM_BUTTON1DOWN || msg == WM_BUTTON2DOWN || msg == WM_BUTTON3DOWN;
    if (press)
    {
        // A press outside all open menus ends the session without choosing.
        if (!over)
        {
            EndMenuMode();
            return;
        }
        g_track.buttonDown = true;
        // A press only moves the highlight and opens submenus; the choice is made on release.
        TrackTo(menu, pos, true);
        return;
    }
    if (msg == WM_MOUSEMOVE)
    {
        // A bar follows the pointer only with a button held or a submenu already open, while a
        // popup follows it always.
        if (over && pos >= 0 && (g_track.buttonDown || !IsBar(menu) || g_track.chain.size() > 1))
            TrackTo(menu, pos, false);
        return;
    }
    if (button == 0)
        return;
    g_track.buttonDown = false;
    // A release off the items leaves the menu open, and so does one by a button not allowed to
    // choose.
    if (!over || pos < 0 || !(g_track.buttons & button))
        return;
    const MenuData* m = DataOf(menu);
    // Releasing on an item with a submenu keeps that submenu open, which is how a plain click on a
    // bar item opens it.
    if (m && !(m->items[static_cast<std::size_t>(pos)].style & MIS_SUBMENU))
        Choose(menu, pos, true);
}

LONG NextSelectable(const MenuData& m, LONG from, LONG step)
{
    const LONG n = static_cast<LONG>(m.items.size());
    for (LONG k = 1; k <= n; ++k)
    {
        // The double remainder wraps in both directions: with 4 items, 3 + 1 gives 0 and 0 - 1
        // gives 3. The last position tried is the starting one, so a lone selectable item is found
        // again; an empty menu gives -1.
        const LONG i = ((from + step * k) % n + n) % n;
        if (Selectable(m.items[static_cast<std::size_t>(i)]))
            return i;
    }
    return -1;
}

// Left or Right at the bar level: the next bar item with its submenu open, or (at an end) the
// menu the owner names with WM_NEXTMENU.
void MoveBar(LONG step, bool open)
{
    const HWND bar = g_track.chain.front();
    MenuData* m = DataOf(bar);
    if (!m || m->items.empty())
        return;
    // With no highlight, moving right starts from -1 and so tries item 0 first; moving left starts
    // from 0 and so tries the last item first.
    const LONG next = NextSelectable(*m, m->sel < 0 ? (step > 0 ? -1 : 0) : m->sel, step);
    // Going right from 3 to 0 of 4 items is a wrap. Landing on the same item counts too, so a bar
    // with one item, such as a system menu, passes on to the next menu.
    const bool wraps = m->sel >= 0 && ((step > 0 && next <= m->sel) || (step < 0 && next >= m->sel));
    if (wraps)
    {
        const HWND other = static_cast<HWND>(
            LONGFROMMR(Notify(WM_NEXTMENU, MPFROMHWND(bar), MPFROMSHORT(step < 0 ? TRUE : FALSE))));
        if (other && other != bar && DataOf(other) && IsBar(other))
        {
            // The other bar reports to its own owner (a document's system menu to the document's
            // frame), so that its commands reach the window it belongs to.
            const HWND owner = OwnerOf(other), focus = g_track.oldFocus;
            // Runs before the owner is replaced, so that the old owner gets the WM_MENUEND of its
            // own menus.
            CloseFrom(0);
            // The new root has to be in place before the focus moves: the old bar, on losing the
            // focus, then finds it is no longer the root and leaves the session running.
            g_track.chain = {other};
            g_track.owner = owner;
            g_track.oldFocus = focus;
            Notify(WM_INITMENU, MPFROMSHORT(IdOf(other)), MPFROMHWND(other));
            WinSetCapture(HWND_DESKTOP, other);
            WinSetFocus(HWND_DESKTOP, other);
            MenuData* o = DataOf(other);
            // Entering from the left starts at the first selectable item, entering from the right
            // at the last.
            SetSel(other, NextSelectable(*o, step > 0 ? -1 : 0, step));
            if (open)
                OpenSub(true);
            return;
        }
    }
    // No other bar took over: the highlight moves within this bar, back to its other end after a
    // wrap.
    CloseFrom(1);
    SetSel(bar, next);
    if (open)
        OpenSub(true);
}

void Keys(MPARAM mp1, MPARAM mp2)
{
    const Key k = KeyOf(mp1, mp2);
    if (!g_track.on)
        return;
    if (!k.press)
    {
        // KC_LONEKEY marks a key pressed and released with no other in between, so Alt used in a
        // combination does not close the bar.
        if ((k.flags & KC_LONEKEY) && k.vk == VK_ALT && !g_track.popup)
            EndMenuMode();
        return;
    }
    if (!g_track.keyboard)
        return;
    const HWND menu = Current();
    MenuData* m = DataOf(menu);
    if (!m)
        return;
    const bool barLevel = IsBar(menu);
    // Exactly one pull-down is open below the bar; here Left and Right move along the bar rather
    // than between levels.
    const bool underBar = !barLevel && g_track.chain.size() == 2 && IsBar(g_track.chain.front());
    if (k.flags & KC_VIRTUALKEY)
    {
        switch (k.vk)
        {
        case VK_ESC:
            // Esc goes back one level at a time, and at the root it ends the session.
            if (g_track.chain.size() > 1)
                CloseFrom(g_track.chain.size() - 1);
            else
                EndMenuMode();
            return;
        case VK_F10:
            EndMenuMode();
            return;
        case VK_LEFT:
        case VK_RIGHT:
        {
            const LONG step = k.vk == VK_RIGHT ? 1 : -1;
            if (barLevel)
                MoveBar(step, false);
            else if (step > 0 && m->sel >= 0 &&
                     (m->items[static_cast<std::size_t>(m->sel)].style & MIS_SUBMENU))
                OpenSub(true);
            else if (step < 0 && g_track.chain.size() > 2)
                CloseFrom(g_track.chain.size() - 1);
            else if (underBar)
                MoveBar(step, true);
            return;
        }
        case VK_UP:
        case VK_DOWN:
            if (barLevel)
                OpenSub(true);
            else if (!m->items.empty())
                SetSel(menu, NextSelectable(*m, m->sel < 0 && k.vk == VK_DOWN ? -1 : m->sel,
                                            k.vk == VK_DOWN ? 1 : -1));
            return;
        case VK_NEWLINE:
        case VK_ENTER:
            // Without a highlight this falls to Choose, which ignores position -1.
            if (m->sel >= 0 && (m->items[static_cast<std::size_t>(m->sel)].style & MIS_SUBMENU))
                OpenSub(true);
            else
                Choose(menu, m->sel, false);
            return;
        default:
            break;
        }
    }
    if (k.ch && !(k.flags & KC_CTRL))
    {
        // Both sides are compared in upper case, so "s" and "S" pick the same mnemonic. The first
        // selectable match wins.
        const char wanted = static_cast<char>(std::toupper(static_cast<unsigned char>(k.ch)));
        for (std::size_t i = 0; i < m->items.size(); ++i)
        {
            const Item& it = m->items[i];
            if (!Selectable(it) || std::toupper(static_cast<unsigned char>(MnemonicOf(it.text))) != wanted)
                continue;
            CloseFrom(ChainIndex(menu) + 1);
            SetSel(menu, static_cast<LONG>(i));
            if (it.style & MIS_SUBMENU)
                OpenSub(true);
            else
                Choose(menu, static_cast<LONG>(i), false);
            return;
        }
    }
}

// Items of a menu by position: MIT_END appends.
LONG Insert(HWND hwnd, const MENUITEM* in, PCSZ text)
{
    MenuData* m = DataOf(hwnd);
    if (!m || !in)
        return MIT_ERROR;
    Item it;
    it.style = in->afStyle;
    it.attr = in->afAttribute;
    it.id = in->id;
    // The submenu handle is taken only with the submenu style, so other items have 0 here whatever
    // the caller left in the field.
    it.sub = (in->afStyle & MIS_SUBMENU) ? in->hwndSubMenu : 0;
    it.handle = in->hItem;
    // Bitmap and owner-drawn items keep an empty text even if a pointer is passed.
    if (text && !(in->afStyle & (MIS_BITMAP | MIS_OWNERDRAW)))
        it.text = text;
    const LONG n = static_cast<LONG>(m->items.size());
    // Negative positions and those past the end append: with 3 items, -1 and 7 both give 3.
    const LONG pos = in->iPosition < 0 || in->iPosition > n ? n : in->iPosition;
    // Kept apart because the item is moved into the list on the next line.
    const HWND sub = it.sub;
    m->items.insert(m->items.begin() + pos, std::move(it));
    // Keeps the highlight on the same item: with position 2 highlighted, an insertion at 1 makes
    // it 3.
    if (m->sel >= pos)
        ++m->sel;
    // A submenu's messages travel up to the menu that holds it.
    if (sub)
        WinSetOwner(sub, hwnd);
    Redraw(hwnd);
    return pos;
}

void Fill(const Item& it, LONG pos, MENUITEM* out)
{
    out->iPosition = static_cast<SHORT>(pos);
    out->afStyle = it.style;
    out->afAttribute = it.attr;
    out->id = it.id;
    out->hwndSubMenu = it.sub;
    out->hItem = it.handle;
}

// Removes the item with the id (searching submenus with `deep`); `destroy` also destroys its
// submenu. The count of items left in the menu that held it.
MRESULT Remove(HWND hwnd, USHORT id, bool deep, bool destroy)
{
    HWND holder = 0;
    if (!FindItem(hwnd, id, deep, &holder))
        return MRFROMLONG(static_cast<ULONG>(MIT_ERROR));
    // With a deep search the item may sit in a submenu, so the work is done on the menu that holds
    // it.
    MenuData* m = DataOf(holder);
    const LONG pos = PosOfId(*m, id);
    // Read before the erase, as the submenu may have to be destroyed afterwards.
    const HWND sub = m->items[static_cast<std::size_t>(pos)].sub;
    if (g_track.on && m->sel == pos)
    {
        // Menus opened from the highlighted item must not stay open once that item is gone.
        CloseFrom(ChainIndex(holder) + 1);
        m->sel = -1;
    }
    else if (m->sel > pos)
        --m->sel;
    m->items.erase(m->items.begin() + pos);
    Redraw(holder);
    if (destroy && sub)
        WinDestroyWindow(sub);
    return MRFROMLONG(static_cast<ULONG>(m->items.size()));
}

MRESULT MenuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    MRESULT common = nullptr;
    switch (msg)
    {
    case WM_CREATE:
        CreateState<MenuData>(hwnd);
        return nullptr;
    case WM_DESTROY:
        if (g_track.on && std::find(g_track.chain.begin(), g_track.chain.end(), hwnd) != g_track.chain.end())
        {
            // A menu going while it is tracked ends the tracking (its owner hears WM_MENUEND).
            EndMenuMode();
        }
        if (MenuData* m = DataOf(hwnd))
            for (const Item& it : m->items)
                if (it.sub && WinQueryWindow(it.sub, QW_OWNER) == hwnd)
                    WinSetOwner(it.sub, 0);
        DestroyState<MenuData>(hwnd);
        return nullptr;
    case WM_PAINT:
        Paint(hwnd);
        return nullptr;
    case WM_SIZE:
        // A bar's items and the title-bar buttons take their size from the window, so they are
        // drawn anew.
        Redraw(hwnd);
        return nullptr;
    case WM_MOUSEMOVE:
    case WM_BUTTON1DOWN:
    case WM_BUTTON1UP:
    case WM_BUTTON2DOWN:
    case WM_BUTTON2UP:
    case WM_BUTTON3DOWN:
    case WM_BUTTON3UP:
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON2DBLCLK:
    case WM_BUTTON3DBLCLK:
        // A double click is a second press.
        Mouse(hwnd,
              msg == WM_BUTTON1DBLCLK   ? WM_BUTTON1DOWN
              : msg == WM_BUTTON2DBLCLK ? WM_BUTTON2DOWN
              : msg == WM_BUTTON3DBLCLK ? WM_BUTTON3DOWN
                                        : msg,
              mp1);
        return MRFROMLONG(TRUE);
    case WM_CHAR:
        Keys(mp1, mp2);
        return MRFROMLONG(TRUE);
    case WM_TRANSLATEACCEL:
        // While tracked the menu keeps its keys (F10 and Alt leave it here).
        if (g_track.on)
            return MRFROMLONG(FALSE);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case MM_INSERTITEM:
        return MRFROMLONG(static_cast<ULONG>(Insert(hwnd, static_cast<const MENUITEM*>(PVOIDFROMMP(mp1)),
                                                    static_cast<PCSZ>(PVOIDFROMMP(mp2)))));
    case MM_DELETEITEM:
    case MM_REMOVEITEM:
        // Both messages take the item out; only MM_DELETEITEM destroys its submenu as well.
        return Remove(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0, msg == MM_DELETEITEM);
    case MM_QUERYITEM:
    case MM_SETITEM:
    {
        HWND holder = 0;
        Item* it = FindItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0, &holder);
        auto* mi = static_cast<MENUITEM*>(PVOIDFROMMP(mp2));
        if (!it || !mi)
            return MRFROMLONG(FALSE);
        if (msg == MM_QUERYITEM)
        {
            // The position counts within the menu that holds the item, which with a deep search
            // may not be this window.
            Fill(*it, PosOfId(*DataOf(holder), it->id), mi);
            return MRFROMLONG(TRUE);
        }
        // Style, attributes, submenu and handle are replaced; the item's id, position and text
        // stay as they were.
        it->style = mi->afStyle;
        it->attr = mi->afAttribute;
        it->sub = (mi->afStyle & MIS_SUBMENU) ? mi->hwndSubMenu : 0;
        it->handle = mi->hItem;
        Redraw(holder);
        return MRFROMLONG(TRUE);
    }
    case MM_QUERYITEMCOUNT:
    {
        MenuData* m = DataOf(hwnd);
        return MRFROMLONG(m ? static_cast<ULONG>(m->items.size()) : 0);
    }
    case MM_ITEMIDFROMPOSITION:
    {
        MenuData* m = DataOf(hwnd);
        // Read as signed, so 0xFFFF becomes -1 and is rejected.
        const auto pos = static_cast<SHORT>(SHORT1FROMMP(mp1));
        if (!m || pos < 0 || pos >= static_cast<LONG>(m->items.size()))
            return MRFROMLONG(static_cast<USHORT>(MIT_ERROR));
        return MRFROMLONG(m->items[static_cast<std::size_t>(pos)].id);
    }
    case MM_ITEMPOSITIONFROMID:
    {
        MenuData* m = DataOf(hwnd);
        const LONG pos = m ? PosOfId(*m, SHORT1FROMMP(mp1)) : -1;
        return MRFROMLONG(static_cast<ULONG>(pos));
    }
    case MM_ISITEMVALID:
    {
        const Item* it = FindItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0);
        // An unknown id and a disabled item both answer FALSE.
        return MRFROMLONG(it && !(it->attr & MIA_DISABLED) ? TRUE : FALSE);
    }
    case MM_QUERYITEMATTR:
    {
        const Item* it = FindItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0);
        return MRFROMLONG(it ? static_cast<ULONG>(it->attr & SHORT1FROMMP(mp2)) : 0);
    }
    case MM_SETITEMATTR:
    {
        HWND holder = 0;
        Item* it = FindItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0, &holder);
        if (!it)
            return MRFROMLONG(FALSE);
        const USHORT mask = SHORT1FROMMP(mp2);
        // Only bits in the mask change: attributes 5 with mask 4 and value 0 become 1, and value
        // bits outside the mask are ignored.
        it->attr = static_cast<USHORT>((it->attr & ~mask) | (SHORT2FROMMP(mp2) & mask));
        Redraw(holder);
        return MRFROMLONG(TRUE);
    }
    case MM_QUERYITEMTEXT:
    case MM_QUERYITEMTEXTLENGTH:
    {
        // The text messages search submenus without being asked, as the second half of mp1 holds
        // the buffer size here.
        const Item* it = FindItem(hwnd, SHORT1FROMMP(mp1), true);
        if (!it)
            return MRFROMLONG(0);
        if (msg == MM_QUERYITEMTEXTLENGTH)
            return MRFROMLONG(static_cast<ULONG>(it->text.size()));
        const ULONG room = SHORT2FROMMP(mp1);
        char* out = static_cast<char*>(PVOIDFROMMP(mp2));
        if (!out || room == 0)
            return MRFROMLONG(0);
        // One byte is kept for the terminator: a buffer of 5 receives "Prop" from "Properties",
        // and the result is 4.
        const std::size_t n = std::min<std::size_t>(it->text.size(), room - 1);
        std::memcpy(out, it->text.data(), n);
        out[n] = 0;
        return MRFROMLONG(static_cast<ULONG>(n));
    }
    case MM_SETITEMTEXT:
    {
        HWND holder = 0;
        Item* it = FindItem(hwnd, SHORT1FROMMP(mp1), true, &holder);
        if (!it)
            return MRFROMLONG(FALSE);
        it->text = mp2 ? static_cast<PCSZ>(PVOIDFROMMP(mp2)) : "";
        Redraw(holder);
        return MRFROMLONG(TRUE);
    }
    case MM_SETITEMHANDLE:
    {
        Item* it = FindItem(hwnd, SHORT1FROMMP(mp1), false);
        if (!it)
            return MRFROMLONG(FALSE);
        it->handle = LONGFROMMP(mp2);
        return MRFROMLONG(TRUE);
    }
    case MM_QUERYITEMRECT:
    {
        MenuData* m = DataOf(hwnd);
        auto* out = static_cast<RECTL*>(PVOIDFROMMP(mp2));
        const LONG pos = m ? PosOfId(*m, SHORT1FROMMP(mp1)) : -1;
        if (pos < 0 || !out)
            return MRFROMLONG(FALSE);
        // The stored rectangles may be out of date or not yet computed if the menu has not been
        // painted since its last change.
        Layout(hwnd, *m);
        *out = m->items[static_cast<std::size_t>(pos)].rect;
        return MRFROMLONG(TRUE);
    }
    case MM_SELECTITEM:
    {
        MenuData* m = DataOf(hwnd);
        const LONG pos = m ? PosOfId(*m, SHORT1FROMMP(mp1)) : -1;
        // Id 0xFFFF stands for no item and clears the highlight; any other id not in the menu
        // fails.
        if (!m || (pos < 0 && SHORT1FROMMP(mp1) != 0xFFFF))
            return MRFROMLONG(FALSE);
        // In an open menu the selection acts like pointer movement: deeper menus close, the owner
        // is told and a submenu opens. Otherwise only the highlight changes, with no message.
        if (g_track.on && std::find(g_track.chain.begin(), g_track.chain.end(), hwnd) != g_track.chain.end())
            TrackTo(hwnd, pos, false);
        else
        {
            m->sel = pos;
            Redraw(hwnd);
        }
        return MRFROMLONG(TRUE);
    }
    case MM_QUERYSELITEMID:
    {
        MenuData* m = DataOf(hwnd);
        if (!m || m->sel < 0)
            return MRFROMLONG(static_cast<USHORT>(MIT_NONE));
        return MRFROMLONG(m->items[static_cast<std::size_t>(m->sel)].id);
    }
    case MM_STARTMENUMODE:
    {
        MenuData* m = DataOf(hwnd);
        if (!m || m->items.empty())
            return MRFROMLONG(FALSE);
        // A menu that is already the root is not started again, which would close its open
        // submenus and send WM_INITMENU once more.
        if (!(g_track.on && g_track.chain.front() == hwnd))
            EnterMenuMode(hwnd, OwnerOf(hwnd), false);
        // The session is checked again here and below because the owner can end it while handling
        // the messages sent in between.
        if (g_track.on && m->sel < 0)
            SetSel(hwnd, NextSelectable(*m, -1, 1));
        if (g_track.on && SHORT1FROMMP(mp1))
            OpenSub(true);
        return MRFROMLONG(TRUE);
    }
    case MM_ENDMENUMODE:
        // A menu outside the chain must not end a session that belongs to another; the answer is
        // TRUE either way.
        if (g_track.on && std::find(g_track.chain.begin(), g_track.chain.end(), hwnd) != g_track.chain.end())
            EndMenuMode();
        return MRFROMLONG(TRUE);
    case WM_SETFOCUS:
        // Losing the focus to a window that is not one of the tracked menus ends the tracking.
        if (!SHORT1FROMMP(mp2) && g_track.on && g_track.chain.front() == hwnd)
        {
            const HWND other = HWNDFROMMP(mp1);
            if (std::find(g_track.chain.begin(), g_track.chain.end(), other) == g_track.chain.end())
            {
                // Cleared so that EndMenuMode does not take the focus back from the window that
                // has just received it.
                g_track.oldFocus = 0;
                EndMenuMode();
            }
        }
        return nullptr;
    default:
        if (CommonControlMessage(hwnd, msg, mp1, mp2, common))
            return common;
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}
} // namespace

void RegisterMenuClass()
{
    WinRegisterClass(0, WC_MENU, &MenuProc, CS_SAVEBITS, 4);
}

// Starts the bar at the item whose mnemonic matches the character, opening its submenu or choosing
// it at once. False means nothing matched and no session was started, so the key can still be used
// otherwise.
bool StartMenuAtMnemonic(HWND bar, USHORT ch)
{
    MenuData* m = DataOf(bar);
    if (!m || !ch)
        return false;
    const int wanted = std::toupper(ch & 0xFF);
    for (std::size_t i = 0; i < m->items.size(); ++i)
    {
        const Item& it = m->items[i];
        if (!Selectable(it) || std::toupper(static_cast<unsigned char>(MnemonicOf(it.text))) != wanted)
            continue;
        EnterMenuMode(bar, OwnerOf(bar), false);
        // The owner may end the session while handling WM_INITMENU; the key still counts as used.
        if (!g_track.on)
            return true;
        SetSel(bar, static_cast<LONG>(i));
        if (it.style & MIS_SUBMENU)
            OpenSub(true);
        else
            Choose(bar, static_cast<LONG>(i), false);
        return true;
    }
    return false;
}

// The root of the session, not the innermost menu, or 0 when no menu is tracked.
HWND TrackedMenu()
{
    return g_track.on && !g_track.chain.empty() ? g_track.chain.front() : 0;
}

// Forgets the session without sending messages, hiding menus or moving the focus, unlike
// EndMenuMode.
void ResetMenus()
{
    g_track = Tracking{};
}
} // namespace os2::pm

using namespace os2::pm;

HWND WinCreateMenu(HWND hwndParent, PVOID lpmt)
{
    if (!lpmt)
        return 0;
    const auto* t = static_cast<const BYTE*>(lpmt);
    ULONG cb = 0;
    USHORT count = 0;
    // The template starts with a 4-byte length and has a 2-byte item count at offset 10; copying
    // avoids any need for the pointer to be aligned.
    std::memcpy(&cb, t, sizeof cb);
    std::memcpy(&count, t + 10, sizeof count);
    // Only a template with a whole 12-byte header and no items is accepted; the menu starts empty
    // and is filled with MM_INSERTITEM.
    if (cb < 12 || count != 0)
        return 0;
    char cls[8] = {};
    const bool frame = hwndParent && hwndParent != HWND_DESKTOP &&
                       WinQueryClassName(hwndParent, sizeof cls, cls) && std::strcmp(cls, WC_FRAME) == 0;
    // Under a frame the menu gets the id FID_MENU and the frame as owner, which is what makes
    // IsBar treat it as a bar. Elsewhere it has id 0 and no owner.
    return WinCreateWindow(hwndParent ? hwndParent : HWND_DESKTOP, WC_MENU, "", 0, 0, 0, 0, 0,
                           frame ? hwndParent : 0, HWND_TOP, frame ? FID_MENU : 0, nullptr, nullptr);
}

BOOL WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y, LONG idItem, ULONG fs)
{
    MenuData* m = DataOf(hwndMenu);
    char cls[8] = {};
    // The class is checked before the item list is used, so the handle of another kind of window
    // is refused. Empty menus and bars cannot pop up either.
    if (!m || !WinQueryClassName(hwndMenu, sizeof cls, cls) || std::strcmp(cls, WC_MENU) != 0 ||
        m->items.empty() || IsBar(hwndMenu))
        return FALSE;
    POINTL pt{x, y};
    WinMapWindowPoints(hwndParent ? hwndParent : HWND_DESKTOP, HWND_DESKTOP, &pt, 1);
    const SIZEL size = Layout(hwndMenu, *m);
    const LONG item = PosOfId(*m, static_cast<USHORT>(idItem));
    if ((fs & PU_POSITIONONITEM) && item >= 0)
    {
        const RECTL& r = m->items[static_cast<std::size_t>(item)].rect;
        // Puts the point one pixel inside the item's lower left corner: for point 200, 200 and an
        // item at 0, 38 the menu goes to 199, 161.
        pt.x -= r.xLeft + 1;
        pt.y -= r.yBottom + 1;
    }
    const LONG cx = Sys(SV_CXSCREEN), cy = Sys(SV_CYSCREEN);
    // Each direction is kept on the screen only if its flag asks for it.
    if (fs & PU_HCONSTRAIN)
        pt.x = std::clamp<LONG>(pt.x, 0, std::max<LONG>(cx - size.cx, 0));
    if (fs & PU_VCONSTRAIN)
        pt.y = std::clamp<LONG>(pt.y, 0, std::max<LONG>(cy - size.cy, 0));
    // Must come before the settings below, as it resets the tracking record on ending an earlier
    // session.
    EnterMenuMode(hwndMenu, hwndOwner, true);
    g_track.buttons = fs & (PU_MOUSEBUTTON1 | PU_MOUSEBUTTON2 | PU_MOUSEBUTTON3);
    if (!g_track.buttons)
        g_track.buttons = PU_MOUSEBUTTON1;
    // The keyboard works if asked for, and also when no mouse button is named.
    g_track.keyboard =
        (fs & PU_KEYBOARD) != 0 || !(fs & (PU_MOUSEBUTTON1 | PU_MOUSEBUTTON2 | PU_MOUSEBUTTON3));
    const ULONG held = fs & PU_MOUSEBUTTON3DOWN;
    // A button already held as the popup opens counts as down from the start.
    g_track.buttonDown = held != 0;
    m->sel = -1;
    WinSetWindowPos(hwndMenu, HWND_TOP, pt.x, pt.y, size.cx, size.cy,
                    SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
    if ((fs & PU_SELECTITEM) && item >= 0)
        SetSel(hwndMenu, item);
    // Returns with the menu still open; tracking goes on as messages arrive, and a choice reaches
    // the owner later as a posted message.
    return TRUE;
}

namespace
{
// Started and reset with the window manager (os2/pm/PmServices.h).
const bool g_service =
    os2::pm::RegisterService({os2::pm::RANK_MENUS, nullptr, &os2::pm::ResetMenus, nullptr});
} // namespace
