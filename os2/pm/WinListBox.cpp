// "#7": a list of text items, each with a handle, one selected (or several with LS_MULTIPLESEL
// and LS_EXTENDEDSEL). LN_SELECT follows every change of the selection, by the mouse, the keys
// (arrows, Home, End, the pages, a letter for the next item it starts) or LM_SELECTITEM. With
// LS_MULTIPLESEL a click or Space toggles an item and the keys only move the cursor; with
// LS_EXTENDEDSEL a click or a key selects just its item, Ctrl toggles (a Ctrl key only moves
// the cursor) and Shift selects the range from the anchor;
// LN_ENTER a double click and Return. With LS_OWNERDRAW the owner is asked for the item height
// (WM_MEASUREITEM) once and to draw each item (WM_DRAWITEM); an item it leaves is drawn plainly.
#include "os2/pm/ControlSupport.h"
#include "os2/pm/WinKeys.h"
#include "os2/pm/WinPresParams.h"
#include "os2/pm/WinSysValues.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace os2::pm
{
namespace
{
// One row of the list. The handle is a value the list stores and hands back, also to an owner
// drawing the item, without interpreting it.
struct Item
{
    std::string text;
    std::uintptr_t handle = 0;
    bool selected = false;
};

// The state of one list box window, made at WM_CREATE and dropped at WM_DESTROY. The top, cursor
// and anchor are indexes into items, so inserting and deleting have to adjust them.
struct List
{
    std::vector<Item> items;
    LONG top = 0;
    LONG cursor = -1;       // the item the keys move from
    LONG anchor = -1;       // where an extended selection's Shift range starts
    LONG height = 0;        // 0 until measured
    bool heightSet = false; // by LM_SETITEMHEIGHT: no font change measures again
    // Whether the texts stand in ascending or descending order, so that a sorted insert finds
    // its place by halving (in any other order it walks the list as before).
    bool ascending = true, descending = true;

    // The order flags after the item at index was put in or given a new text.
    void NoteOrderAt(std::size_t index)
    {
        // Only the pairs around index are new, so checking them keeps a set flag true for the
        // whole list. A cleared flag stays cleared until LM_DELETEALL, even if the order comes
        // back. Adding "a" and then "c" clears descending; adding "b" at the end clears ascending
        // too.
        const std::string& t = items[index].text;
        if (index > 0)
        {
            ascending = ascending && items[index - 1].text <= t;
            descending = descending && items[index - 1].text >= t;
        }
        if (index + 1 < items.size())
        {
            ascending = ascending && t <= items[index + 1].text;
            descending = descending && t >= items[index + 1].text;
        }
    }
};

// True for both styles, so where they behave differently the callers have to test Extended first.
bool Multiple(HWND hwnd)
{
    return (StyleOf(hwnd) & (LS_MULTIPLESEL | LS_EXTENDEDSEL)) != 0;
}

bool Extended(HWND hwnd)
{
    return (StyleOf(hwnd) & LS_EXTENDEDSEL) != 0;
}

LONG ItemHeight(HWND hwnd, List& l)
{
    if (l.height == 0)
    {
        // Measured on first use and kept while nonzero. The line height plus 2 stands unless an
        // owner-draw owner answers with a nonzero height of its own.
        l.height = LineHeight(hwnd) + 2;
        if (StyleOf(hwnd) & LS_OWNERDRAW)
            if (const HWND owner = WinQueryWindow(hwnd, QW_OWNER))
                if (const ULONG h = SHORT1FROMMR(
                        WinSendMsg(owner, WM_MEASUREITEM, MPFROMSHORT(IdOf(hwnd)), MPFROMSHORT(0))))
                    l.height = static_cast<LONG>(h);
    }
    return l.height;
}

LONG Visible(HWND hwnd, List& l)
{
    RECTL r{};
    WinQueryWindowRect(hwnd, &r);
    // Counts whole items between the borders: a window 100 high with items of 20 gives 98 / 20 =
    // 4. The minimum of 1 keeps paging and scrolling moving in a window lower than one item.
    return std::max<LONG>((r.yTop - 2) / ItemHeight(hwnd, l), 1);
}

void Show(HWND hwnd, List& l, LONG index)
{
    if (index < 0)
        return;
    // Scrolls no further than needed to bring index into view. With 5 items visible and top 0,
    // index 7 gives top 7 - 5 + 1 = 3, which shows items 3 to 7.
    if (index < l.top)
        l.top = index;
    else if (index >= l.top + Visible(hwnd, l))
        l.top = index - Visible(hwnd, l) + 1;
}

// Selects one item (single selection clears the others); LN_SELECT when anything changed.
void Select(HWND hwnd, List& l, LONG index, bool on, bool notify)
{
    bool changed = false;
    // An index outside the list clears the whole selection whatever the value of on, and leaves
    // the cursor alone. LM_SELECTITEM with LIT_NONE relies on this.
    if (index < 0 || index >= static_cast<LONG>(l.items.size()))
    {
        for (Item& it : l.items)
        {
            changed = changed || it.selected;
            it.selected = false;
        }
    }
    else
    {
        if (!Multiple(hwnd) && on)
            for (LONG i = 0; i < static_cast<LONG>(l.items.size()); ++i)
                if (i != index && l.items[static_cast<std::size_t>(i)].selected)
                {
                    l.items[static_cast<std::size_t>(i)].selected = false;
                    changed = true;
                }
        Item& it = l.items[static_cast<std::size_t>(index)];
        // The flag gathers changes to the other items as well, so selecting the item that is
        // already the sole selection sends no LN_SELECT.
        changed = changed || it.selected != on;
        it.selected = on;
        l.cursor = index;
        Show(hwnd, l, index);
    }
    WinInvalidateRect(hwnd, nullptr, FALSE);
    // The owner hears of it last, because its handler may destroy the list and l must not be used
    // after that.
    if (changed && notify)
        NotifyOwner(hwnd, LN_SELECT);
}

// An extended selection made by a click or key at index: only the item, the range from the
// anchor (Shift), a toggle (Ctrl) or, for a Ctrl key, just the cursor. One LN_SELECT.
void ExtendedSelect(HWND hwnd, List& l, LONG index, bool shift, bool ctrl, bool byKey)
{
    bool changed = false;
    // Does no range check, so the callers must pass ExtendedSelect a valid index. Each item is
    // compared with its old state, so a range that ends up the same sends nothing.
    auto set = [&](LONG i, bool on)
    {
        Item& it = l.items[static_cast<std::size_t>(i)];
        changed = changed || it.selected != on;
        it.selected = on;
    };
    const LONG n = static_cast<LONG>(l.items.size());
    if (shift)
    {
        // Without a usable anchor the range is just index. The anchor stays put under Shift, so
        // ranges pivot on it: from anchor 2, Shift at 5 selects 2 to 5, and Shift at 1 then
        // selects 1 to 2.
        const LONG from = l.anchor >= 0 && l.anchor < n ? l.anchor : index;
        const LONG lo = std::min(from, index), hi = std::max(from, index);
        for (LONG i = 0; i < n; ++i)
            set(i, i >= lo && i <= hi);
    }
    else if (ctrl)
    {
        // A Ctrl key leaves the selection as it is but still moves the anchor, so a following
        // Shift range starts from where the cursor was taken.
        if (!byKey)
            set(index, !l.items[static_cast<std::size_t>(index)].selected);
        l.anchor = index;
    }
    else
    {
        for (LONG i = 0; i < n; ++i)
            set(i, i == index);
        l.anchor = index;
    }
    l.cursor = index;
    Show(hwnd, l, index);
    WinInvalidateRect(hwnd, nullptr, FALSE);
    if (changed)
        NotifyOwner(hwnd, LN_SELECT);
}

// Sends no LN_SELECT, as the selection does not change. The caller must have checked that index is
// valid.
void MoveCursor(HWND hwnd, List& l, LONG index)
{
    l.cursor = index;
    Show(hwnd, l, index);
    WinInvalidateRect(hwnd, nullptr, FALSE);
}

// A list box with more items than it shows has a vertical scroll bar along its right edge,
// drawn by the list box itself: an arrow button at each end and a thumb whose length and place
// show the part of the list shown.
LONG BarWidth(HWND hwnd, List& l)
{
    // A width of 0 means there is no bar, which PressOnBar and Paint both go by.
    return static_cast<LONG>(l.items.size()) > Visible(hwnd, l) ? WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL)
                                                                : 0;
}

VerticalBar BarOf(HWND hwnd, List& l, const RECTL& whole)
{
    return VerticalBarOf(whole, static_cast<LONG>(l.items.size()), Visible(hwnd, l), l.top);
}

// A press on the scroll bar: the arrows move by one item, the trough by a page. False when the
// press is not on the bar.
bool PressOnBar(HWND hwnd, List& l, LONG x, LONG y)
{
    RECTL whole{};
    WinQueryWindowRect(hwnd, &whole);
    if (!BarWidth(hwnd, l))
        return false;
    // The press works on a copy of the top index, so a press that moves nothing causes no repaint.
    // Scrolling leaves the cursor and the selection alone, and the cursor may end up out of view.
    LONG top = l.top;
    if (!PressOnVerticalBar(BarOf(hwnd, l, whole), x, y, static_cast<LONG>(l.items.size()), Visible(hwnd, l),
                            top))
        return false;
    if (top != l.top)
    {
        l.top = top;
        WinInvalidateRect(hwnd, nullptr, FALSE);
    }
    return true;
}

void Paint(HWND hwnd, List& l)
{
    Painter p(hwnd);
    if (!p.Ok())
        return;
    const RECTL whole = p.Whole();
    const LONG back = p.Background(SYSCLR_ENTRYFIELD), fore = p.Foreground(SYSCLR_WINDOWTEXT);
    p.Fill(whole, back);
    // A sunken field: dark above and at the left, light below and at the right.
    p.Edge3D(whole, SYSCLR_BUTTONDARK, SYSCLR_BUTTONLIGHT);
    const LONG h = ItemHeight(hwnd, l);
    // The items stop short of the border and the bar, so neither a selected item's fill nor the
    // rectangle given to an owner covers them.
    const LONG itemsRight = whole.xRight - 1 - BarWidth(hwnd, l);
    if (BarWidth(hwnd, l))
        PaintVerticalBar(p, BarOf(hwnd, l, whole));
    const bool ownerDraw = (StyleOf(hwnd) & LS_OWNERDRAW) != 0;
    const HWND owner = WinQueryWindow(hwnd, QW_OWNER);
    // Window coordinates grow upwards, so yTop falls by one item height per row. The last row may
    // be cut off: in a window 100 high with items of 20 the fifth row starts at 19 and its bottom
    // is held at 1, although Visible counts 4.
    for (LONG i = l.top, yTop = whole.yTop - 1; i < static_cast<LONG>(l.items.size()) && yTop > 1;
         ++i, yTop -= h)
    {
        const Item& it = l.items[static_cast<std::size_t>(i)];
        const RECTL r{1, std::max<LONG>(yTop - h, 1), itemsRight, yTop};
        if (ownerDraw && owner)
        {
            // The old and new states are passed equal, so the owner is asked for a whole drawing,
            // not for a change of highlight. An item the owner draws also gets no cursor outline
            // from the list.
            OWNERITEM oi{hwnd, p.Ps(), it.selected ? 1u : 0u, 0, it.selected ? 1u : 0u, 0, r, i, it.handle};
            if (WinSendMsg(owner, WM_DRAWITEM, MPFROMSHORT(IdOf(hwnd)), MPFROMP(&oi)))
                continue;
        }
        p.Fill(r, it.selected ? SYSCLR_HILITEBACKGROUND : back);
        p.Text({r.xLeft + 2, r.yBottom, r.xRight, r.yTop}, it.text,
               it.selected ? SYSCLR_HILITEFOREGROUND : fore, DT_VCENTER);
        // The outline depends on the focus, which is why WM_SETFOCUS invalidates the window.
        if (i == l.cursor && HasFocus(hwnd))
            p.Outline(r, SYSCLR_WINDOWTEXT);
    }
}

LONG ItemAt(HWND hwnd, List& l, LONG y)
{
    RECTL r{};
    WinQueryWindowRect(hwnd, &r);
    // Matches the rows Paint lays out. In a window 100 high with items of 20 and top 3, y from 98
    // down to 79 gives item 3 and y 78 gives item 4.
    const LONG index = l.top + (r.yTop - 2 - y) / ItemHeight(hwnd, l);
    // The test against the upper border is needed because division rounds towards zero: y 99 would
    // give -1 / 20 = 0 and pass for the top item.
    return y < r.yTop - 1 && index >= 0 && index < static_cast<LONG>(l.items.size()) ? index : -1;
}

LONG Search(const List& l, USHORT flags, LONG after, const char* what)
{
    const std::string key = what ? what : "";
    const LONG n = static_cast<LONG>(l.items.size());
    auto lower = [](std::string s)
    {
        // The cast matters for characters above 0x7F: tolower is undefined for a negative value
        // other than EOF.
        for (char& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    const bool exact = (flags & LSS_CASESENSITIVE) != 0;
    const std::string k = exact ? key : lower(key);
    // The search begins after the given item, wraps round and tries that item last: with 5 items
    // and after 3 the order is 4, 0, 1, 2, 3. A negative value starts at item 0. An empty list
    // never enters the loop, so the remainder by n is not taken with n 0.
    const LONG start = after < 0 ? 0 : after + 1;
    for (LONG step = 0; step < n; ++step)
    {
        const LONG i = (start + step) % n;
        const std::string t = exact ? l.items[static_cast<std::size_t>(i)].text
                                    : lower(l.items[static_cast<std::size_t>(i)].text);
        // The substring flag wins if both flags are given; with neither, the whole text has to
        // match.
        const bool hit = (flags & LSS_SUBSTRING) ? t.find(k) != std::string::npos
                         : (flags & LSS_PREFIX)  ? t.compare(0, k.size(), k) == 0
                                                 : t == k;
        if (hit)
            return i;
    }
    return LIT_NONE;
}

MRESULT ListBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    MRESULT common = nullptr;
    if (CommonControlMessage(hwnd, msg, mp1, mp2, common))
        return common;
    if (msg == WM_CREATE)
    {
        CreateState<List>(hwnd);
        return nullptr;
    }
    List* l = StateOf<List>(hwnd);
    // There is no state before WM_CREATE has made it, so messages arriving that early go to the
    // default procedure.
    if (!l)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    // The count is taken on entry, so after an insert or erase below it still means the number of
    // items before the change.
    const LONG count = static_cast<LONG>(l->items.size());
    auto valid = [&](LONG i) { return i >= 0 && i < count; };
    switch (msg)
    {
    case WM_DESTROY:
        DestroyState<List>(hwnd);
        return nullptr;
    case WM_PAINT:
        Paint(hwnd, *l);
        return nullptr;
    case WM_SETFOCUS:
        NotifyOwner(hwnd, SHORT1FROMMP(mp2) ? LN_SETFOCUS : LN_KILLFOCUS);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return nullptr;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
    {
        WinSetFocus(HWND_DESKTOP, hwnd);
        // The focus notifications may have destroyed the list.
        l = StateOf<List>(hwnd);
        if (!l)
            return MRFROMLONG(TRUE);
        // Mouse coordinates are signed, hence the casts to SHORT. The bar has to be tried before
        // ItemAt, which looks at y alone and would take a press on the bar for one on an item.
        if (PressOnBar(hwnd, *l, static_cast<SHORT>(SHORT1FROMMP(mp1)),
                       static_cast<SHORT>(SHORT2FROMMP(mp1))))
            return MRFROMLONG(TRUE);
        const LONG i = ItemAt(hwnd, *l, static_cast<SHORT>(SHORT2FROMMP(mp1)));
        if (i >= 0 && Extended(hwnd) && msg == WM_BUTTON1DOWN)
            ExtendedSelect(hwnd, *l, i, (SHORT2FROMMP(mp2) & KC_SHIFT) != 0,
                           (SHORT2FROMMP(mp2) & KC_CTRL) != 0, false);
        else if (i >= 0 && Extended(hwnd))
            NotifyOwner(hwnd, LN_ENTER);
        else if (i >= 0)
        {
            // With LS_MULTIPLESEL the new state is the opposite of the old one; otherwise a click
            // always selects.
            const bool on = Multiple(hwnd) ? !l->items[static_cast<std::size_t>(i)].selected : true;
            Select(hwnd, *l, i, on, true);
            if (msg == WM_BUTTON1DBLCLK)
                NotifyOwner(hwnd, LN_ENTER);
        }
        return MRFROMLONG(TRUE);
    }
    case WM_CHAR:
    {
        const Key k = KeyOf(mp1, mp2);
        if (!k.press)
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
        // Marks a key that moves nothing and goes to the default procedure. It cannot be -1,
        // because End in an empty list yields count - 1 = -1, and that key is to be swallowed.
        LONG to = -2;
        // With no cursor, -1 makes the arithmetic below come out right: Down goes to item 0, and
        // Page Down with 5 items visible goes to item 4.
        const LONG at = valid(l->cursor) ? l->cursor : -1;
        switch (k.vk)
        {
        case VK_UP:
            to = at <= 0 ? 0 : at - 1;
            break;
        case VK_DOWN:
            to = at + 1 >= count ? count - 1 : at + 1;
            break;
        case VK_HOME:
            to = 0;
            break;
        case VK_END:
            to = count - 1;
            break;
        case VK_PAGEUP:
            to = std::max<LONG>(at - Visible(hwnd, *l), 0);
            break;
        case VK_PAGEDOWN:
            to = std::min<LONG>(at + Visible(hwnd, *l), count - 1);
            break;
        case VK_NEWLINE:
        case VK_ENTER:
            // Sent whether or not the cursor is on an item, so the owner has to query the
            // selection itself.
            NotifyOwner(hwnd, LN_ENTER);
            return MRFROMLONG(TRUE);
        case VK_SPACE:
            // Passed as a Ctrl click, not as a key, so that Space toggles the item instead of just
            // moving the anchor. With single selection Space is swallowed without effect.
            if (Extended(hwnd) && valid(at))
                ExtendedSelect(hwnd, *l, at, false, true, false);
            else if (Multiple(hwnd) && valid(at))
                Select(hwnd, *l, at, !l->items[static_cast<std::size_t>(at)].selected, true);
            return MRFROMLONG(TRUE);
        case 0:
            if ((k.flags & KC_CHAR) && std::isalnum(k.ch & 0xFF))
            {
                const char prefix[2] = {static_cast<char>(k.ch), 0};
                // Starting after the cursor lets a repeated letter step through the matches,
                // ignoring case. In "Apple", "Bear", "Cat", "Boat" with the cursor on 1, b goes to
                // 3 and the next b wraps to 1.
                to = Search(*l, LSS_PREFIX, at, prefix);
                if (to < 0)
                    return MRFROMLONG(TRUE);
            }
            break;
        default:
            break;
        }
        if (to == -2)
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
        if (!valid(to))
            return MRFROMLONG(TRUE);
        if (Extended(hwnd))
            ExtendedSelect(hwnd, *l, to, (k.flags & KC_SHIFT) != 0, (k.flags & KC_CTRL) != 0, true);
        else if (Multiple(hwnd))
            MoveCursor(hwnd, *l, to);
        else
            Select(hwnd, *l, to, true, true);
        return MRFROMLONG(TRUE);
    }
    case LM_QUERYITEMCOUNT:
        return MRFROMSHORT(static_cast<USHORT>(count));
    case LM_INSERTITEM:
    {
        // Indexes travel as signed 16-bit values whose negative range holds the special LIT_
        // codes, so the list stops at 0x7FFF items.
        if (count >= 0x7FFF)
            return MRFROMSHORT(static_cast<USHORT>(LIT_MEMERROR));
        const SHORT where = static_cast<SHORT>(SHORT1FROMMP(mp1));
        const char* text = static_cast<const char*>(PVOIDFROMMP(mp2));
        Item item{text ? text : "", 0, false};
        // The end of the list is the default: it serves LIT_END and an index equal to the count,
        // and any larger index is brought back to it.
        LONG index = count;
        const bool ascending = where == LIT_SORTASCENDING;
        // upper_bound needs items already sorted in the same direction, which the matching flag
        // vouches for.
        if ((ascending && l->ascending) || (where == LIT_SORTDESCENDING && l->descending))
        {
            // After every equal text, as the walk below places it.
            const auto at =
                ascending ? std::upper_bound(l->items.begin(), l->items.end(), item,
                                             [](const Item& a, const Item& b) { return a.text < b.text; })
                          : std::upper_bound(l->items.begin(), l->items.end(), item,
                                             [](const Item& a, const Item& b) { return a.text > b.text; });
            index = static_cast<LONG>(at - l->items.begin());
        }
        else if (where == LIT_SORTASCENDING || where == LIT_SORTDESCENDING)
        {
            // In an unsorted list the item goes before the first one that sorts after it: "c" put
            // in ascending order into "a", "d", "b" lands at index 1.
            index = 0;
            while (index < count &&
                   (where == LIT_SORTASCENDING ? l->items[static_cast<std::size_t>(index)].text <= item.text
                                               : l->items[static_cast<std::size_t>(index)].text >= item.text))
                ++index;
        }
        else if (where >= 0 && where < count)
            index = where;
        else if (where != LIT_END && where > count)
            index = count;
        l->items.insert(l->items.begin() + index, std::move(item));
        // Has to follow the insertion, since it compares the new item with its neighbours.
        l->NoteOrderAt(static_cast<std::size_t>(index));
        // Keeps the cursor on the same item when that item moves down by one.
        if (l->cursor >= index)
            ++l->cursor;
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMSHORT(static_cast<USHORT>(index));
    }
    case LM_DELETEITEM:
    {
        const LONG i = static_cast<SHORT>(SHORT1FROMMP(mp1));
        // A bad index deletes nothing and answers the unchanged count; otherwise the answer is the
        // number of items left. The order flags need no update, as removing an item cannot break
        // an order.
        if (!valid(i))
            return MRFROMSHORT(static_cast<USHORT>(count));
        l->items.erase(l->items.begin() + i);
        // The anchor and the cursor follow their items: deleting item 2 turns 4 into 3, and
        // deleting the very item they stand on leaves them at -1.
        if (l->anchor >= i)
            l->anchor = l->anchor == i ? -1 : l->anchor - 1;
        if (l->cursor == i)
            l->cursor = -1;
        else if (l->cursor > i)
            --l->cursor;
        // As count is from before the erase, count - 2 is the last index now. With 5 items and top
        // 4, deleting one brings top to 3.
        l->top = std::min<LONG>(l->top, std::max<LONG>(count - 2, 0));
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMSHORT(static_cast<USHORT>(count - 1));
    }
    case LM_DELETEALL:
        l->items.clear();
        // An empty list is in both orders at once, so sorted inserts can use halving again.
        l->ascending = l->descending = true;
        l->top = 0;
        l->cursor = -1;
        l->anchor = -1;
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    case LM_SELECTITEM:
    {
        const LONG i = static_cast<SHORT>(SHORT1FROMMP(mp1));
        // LIT_NONE is let through on purpose: Select takes it as a request to clear the selection.
        if (i != LIT_NONE && !valid(i))
            return MRFROMLONG(FALSE);
        Select(hwnd, *l, i, SHORT1FROMMP(mp2) != 0, true);
        return MRFROMLONG(TRUE);
    }
    case LM_QUERYSELECTION:
    {
        const LONG after = static_cast<SHORT>(SHORT1FROMMP(mp1));
        // Passing each answer back in walks through a multiple selection: with items 1 and 4
        // selected, LIT_FIRST gives 1, 1 gives 4, and 4 gives LIT_NONE.
        for (LONG i = after == LIT_FIRST ? 0 : after + 1; i >= 0 && i < count; ++i)
            if (l->items[static_cast<std::size_t>(i)].selected)
                return MRFROMSHORT(static_cast<USHORT>(i));
        return MRFROMSHORT(static_cast<USHORT>(LIT_NONE));
    }
    case LM_SETITEMTEXT:
    {
        const LONG i = static_cast<SHORT>(SHORT1FROMMP(mp1));
        if (!valid(i))
            return MRFROMLONG(FALSE);
        const char* text = static_cast<const char*>(PVOIDFROMMP(mp2));
        l->items[static_cast<std::size_t>(i)].text = text ? text : "";
        // The item keeps its place whatever its new text, so this may clear an order flag and make
        // later sorted inserts walk the list.
        l->NoteOrderAt(static_cast<std::size_t>(i));
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    }
    case LM_QUERYITEMTEXTLENGTH:
    {
        const LONG i = static_cast<SHORT>(SHORT1FROMMP(mp1));
        return MRFROMSHORT(valid(i) ? static_cast<USHORT>(l->items[static_cast<std::size_t>(i)].text.size())
                                    : static_cast<USHORT>(LIT_ERROR));
    }
    case LM_QUERYITEMTEXT:
    {
        const LONG i = static_cast<SHORT>(SHORT1FROMMP(mp1));
        const std::size_t room = SHORT2FROMMP(mp1);
        char* out = static_cast<char*>(PVOIDFROMMP(mp2));
        if (!out || room == 0)
            return MRFROMSHORT(0);
        // A bad index still leaves the caller with a terminated string.
        if (!valid(i))
        {
            out[0] = 0;
            return MRFROMSHORT(0);
        }
        const std::string& t = l->items[static_cast<std::size_t>(i)].text;
        // The room includes the terminator: "Hello" with room 4 is copied as "Hel" and the answer
        // is 3.
        const std::size_t n = std::min(t.size(), room - 1);
        std::memcpy(out, t.data(), n);
        out[n] = 0;
        return MRFROMSHORT(static_cast<USHORT>(n));
    }
    case LM_SETITEMHANDLE:
    {
        const LONG i = static_cast<SHORT>(SHORT1FROMMP(mp1));
        if (!valid(i))
            return MRFROMLONG(FALSE);
        l->items[static_cast<std::size_t>(i)].handle = reinterpret_cast<std::uintptr_t>(mp2);
        return MRFROMLONG(TRUE);
    }
    case LM_QUERYITEMHANDLE:
    {
        const LONG i = static_cast<SHORT>(SHORT1FROMMP(mp1));
        // A null answer stands both for a bad index and for an item whose handle was never set.
        return valid(i) ? reinterpret_cast<MRESULT>(l->items[static_cast<std::size_t>(i)].handle) : nullptr;
    }
    // The flags come in the low word and the item to start after in the high word; the cast to
    // SHORT keeps a negative start negative, so that the search begins at item 0.
    case LM_SEARCHSTRING:
        return MRFROMSHORT(
            static_cast<USHORT>(Search(*l, SHORT1FROMMP(mp1), static_cast<SHORT>(SHORT2FROMMP(mp1)),
                                       static_cast<const char*>(PVOIDFROMMP(mp2)))));
    case LM_SETTOPINDEX:
    {
        const LONG i = static_cast<SHORT>(SHORT1FROMMP(mp1));
        if (!valid(i))
            return MRFROMLONG(FALSE);
        // Any valid index is taken as it is, even the last one, which leaves blank rows below it.
        l->top = i;
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    }
    case LM_QUERYTOPINDEX:
        return MRFROMSHORT(count ? static_cast<USHORT>(l->top) : static_cast<USHORT>(LIT_NONE));
    case LM_SETITEMHEIGHT:
        // Zero is refused because in the height field it means not yet measured. A height set here
        // also stops later font changes from measuring again.
        if (SHORT1FROMMP(mp1) == 0)
            return MRFROMLONG(FALSE);
        l->height = SHORT1FROMMP(mp1);
        l->heightSet = true;
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    case WM_PRESPARAMCHANGED:
        // A new font measures the items anew, unless their height was set.
        if (!l->heightSet)
            l->height = 0;
        return nullptr;
    case WM_QUERYDLGCODE:
        return MRFROMLONG(0);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}
} // namespace

// Has to run before the first WC_LISTBOX window is created, as windows find their procedure
// through the registered class.
void RegisterListBoxClass()
{
    WinRegisterClass(0, WC_LISTBOX, &ListBoxProc, 0, 4);
}
} // namespace os2::pm
