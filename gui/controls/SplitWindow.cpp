/*
 * Keeps docking windows in a tree of sets and divides the split window's area among them, with
 * split bars between neighbours. The main set has id 0, and a sub-set shares its id with the item
 * that holds it, so one id space covers items and sets. Methods that change the tree mark the
 * affected sets with recompute and then call ImplUpdate, which lays out at once or leaves
 * m_layoutPending set for later. A layout runs in a fixed order: ImplDivide turns requested sizes
 * into pixels, ImplComputeSet turns those into positions, ImplUpdateWindows places or hides the
 * windows, and ImplShowWindows shows them. Removing an item gives its window back to the docking
 * parent it had before it was inserted.
 */
#include "gui/controls/SplitWindow.h"
#include "gui/app/WindowImpl.h"

#include "gui/app/Accelerator.h"
#include "gui/controls/LookDraw.h"

#include <cstdlib>

namespace
{
// SPLITITEM_RELATIVE wins when both size bits are set: IsPercent rules it out first, so the three
// size tests never overlap and an item belongs to exactly one of them.
bool IsRelative(const SplitSetItem& item)
{
    return (item.bits & SPLITITEM_RELATIVE) != 0;
}
bool IsPercent(const SplitSetItem& item)
{
    return !IsRelative(item) && (item.bits & SPLITITEM_PERCENT) != 0;
}
bool IsFixedSize(const SplitSetItem& item)
{
    return !(item.bits & (SPLITITEM_RELATIVE | SPLITITEM_PERCENT));
}

// Depth-first: a set's items are all compared before its sub-sets are searched.
SplitSetItem* FindItemIn(SplitSet& set, USHORT id, SplitSet** owner, USHORT* pos)
{
    // Ids are unique in the whole tree because both InsertItem methods refuse a used one, so the
    // first match is the only one. The returned pointer goes into a vector and is good only until
    // the items of that set are inserted or erased.
    for (std::size_t i = 0; i < set.items.size(); ++i)
        if (set.items[i].id == id)
        {
            if (owner)
                *owner = &set;
            if (pos)
                *pos = static_cast<USHORT>(i);
            return &set.items[i];
        }
    for (SplitSetItem& item : set.items)
        if (item.set)
            if (SplitSetItem* found = FindItemIn(*item.set, id, owner, pos))
                return found;
    return nullptr;
}

// The result 0 can stand for "not found" because ImplIsUsed counts 0 as taken, so no item ever
// carries it.
USHORT FindWindowIn(const SplitSet& set, const DockingWindow* win)
{
    for (const SplitSetItem& item : set.items)
        if (item.window == win)
            return item.id;
    for (const SplitSetItem& item : set.items)
        if (item.set)
            if (USHORT id = FindWindowIn(*item.set, win))
                return id;
    return 0;
}

// A floating docking window has a frame of its own, which must be hidden along with the window.
// ImplShowWindows is the counterpart and shows both again.
void HideItemWindow(DockingWindow* win)
{
    if (FloatingWindow* frame = win->GetFloatingWindow())
        frame->Hide();
    win->Hide();
}

void SetSplitSizeIn(SplitSet& set, long size, bool children)
{
    set.splitSize = size;
    // The bars take their pixels from the items, so a new bar size makes the stored division
    // stale.
    set.recompute = 1;
    if (children)
        for (SplitSetItem& item : set.items)
            if (item.set)
                SetSplitSizeIn(*item.set, size, true);
}
} // namespace

SplitWindow::SplitWindow(Window* parent, WinBits bits) : DockingWindow(WINDOW_SPLITWINDOW, parent, bits)
{
    ImplInit(bits);
}

SplitWindow::SplitWindow(Window* parent, const ResId& id)
    : DockingWindow(parent, WithClassType(id, WINDOW_SPLITWINDOW))
{
    ImplInit(GetStyle());
    if (Impl().WasResRead() && !(GetStyle() & WB_HIDE))
        Show();
}

void SplitWindow::ImplInit(WinBits bits)
{
    // Must come first: ImplResetBorders and ImplNewMainSet below both read m_winBits.
    m_winBits = bits;
    ResetFloatStyle();
    m_lightPen = Pen(Color(COL_SYS_BUTTONLIGHT), 0, PEN_SOLID);
    m_darkPen = Pen(Color(COL_SYS_BUTTONDARK), 0, PEN_SOLID);
    m_blackPen = Pen(Color(COL_BLACK), 0, PEN_SOLID);
    m_defaultBrush = GetBackgroundBrush();
    m_repaintSplits = (bits & WB_FLATSPLITDRAW) ? 0 : 1;
    ImplResetBorders();
    ImplNewMainSet();
    const Size size = GetOutputSizePixel();
    m_outWidth = size.Width();
    m_outHeight = size.Height();
}

SplitWindow::~SplitWindow()
{
    // A running drag is ended while the tree still exists, because m_splitSet points to a set in
    // it.
    if (m_dragging)
        ImplEndDrag(TRUE);
    // The windows outlive the split window: they go back to where they came from rather than
    // keep a parent and a docking parent that are gone.
    ImplReleaseWindows(m_mainSet);
    delete m_accel;
}

void SplitWindow::ImplReleaseWindows(SplitSet& set)
{
    for (SplitSetItem& item : set.items)
        if (item.set)
            ImplReleaseWindows(*item.set);
        else if (item.window)
        {
            // Each window gets back the docking parent it had on insertion. One that already had
            // this split window as its docking parent is neither hidden nor given another parent
            // here.
            item.window->ImplSetDockingParent(item.prevParent);
            if (item.prevParent != this)
            {
                HideItemWindow(item.window);
                if (!item.window->IsFloatingMode())
                    item.window->SetParent(item.prevParent);
            }
        }
}

void SplitWindow::ImplNewMainSet()
{
    // Replacing the main set also destroys the sub-sets it owns, so the callers have to deal with
    // the windows and any drag beforehand.
    m_mainSet = SplitSet();
    m_mainSet.splitSize = (m_winBits & WB_FLATSPLITDRAW) ? 4 : 6;
}

void SplitWindow::ImplResetBorders()
{
    const long b = (m_winBits & WB_BORDER) ? 1 : 0;
    m_leftBorder = m_topBorder = m_rightBorder = m_bottomBorder = b;
}

// StartSplit, Split and SplitResize each call their handler with this window as the argument and
// return 0 when no handler is set.
long SplitWindow::StartSplit()
{
    return m_startSplitHdl.IsSet() ? m_startSplitHdl.Call(this) : 0;
}

long SplitWindow::Split()
{
    return m_splitHdl.IsSet() ? m_splitHdl.Call(this) : 0;
}

long SplitWindow::SplitResize()
{
    return m_splitResizeHdl.IsSet() ? m_splitResizeHdl.Call(this) : 0;
}

// --- the tree --------------------------------------------------------------------------------------

SplitSet* SplitWindow::ImplFindSet(USHORT setId) const
{
    // The const getters and the changing methods share this lookup, hence the const_cast. The id
    // of an item that holds a window gives null, so only 0 or the id of a set item is accepted as
    // a setId.
    auto* main = const_cast<SplitSet*>(&m_mainSet);
    if (setId == 0)
        return main;
    SplitSetItem* item = FindItemIn(*main, setId, nullptr, nullptr);
    return item ? item->set.get() : nullptr;
}

SplitSetItem* SplitWindow::ImplFindItem(USHORT id, SplitSet** owner, USHORT* pos) const
{
    return FindItemIn(const_cast<SplitSet&>(m_mainSet), id, owner, pos);
}

BOOL SplitWindow::ImplIsUsed(USHORT id) const
{
    return id == 0 || ImplFindItem(id) != nullptr;
}

// True when the items lie one below the other. The main set takes its direction from the
// alignment, a sub-set from the SPLITITEM_COLUMNS bit of the item holding it, which is found
// through the shared id.
bool SplitWindow::ImplIsRows(const SplitSet* set) const
{
    if (set == &m_mainSet)
        return m_horizontal != 0;
    const SplitSetItem* holder = ImplFindItem(set->id);
    return !holder || !(holder->bits & SPLITITEM_COLUMNS);
}

BOOL SplitWindow::ImplInsert(SplitSetItem item, USHORT pos, USHORT setId)
{
    SplitSet* set = ImplFindSet(setId);
    if (!set)
        return FALSE;
    // A position past the end appends the item.
    if (pos > set->items.size())
        pos = static_cast<USHORT>(set->items.size());
    set->items.insert(set->items.begin() + pos, std::move(item));
    set->recompute = 1;
    ImplUpdate();
    return TRUE;
}

BOOL SplitWindow::InsertItem(USHORT id, DockingWindow* win, long size, USHORT pos, USHORT setId, USHORT bits)
{
    // A second item with the id, or one in a set that is not there, would hide the window for
    // good: refused.
    if (!win || ImplIsUsed(id) || !ImplFindSet(setId))
        return FALSE;
    SplitSetItem item;
    item.id = id;
    item.window = win;
    item.requested = size < 1 ? 1 : size;
    // The columns bit only has a meaning for an item that holds a set, so it is dropped for a
    // window. SetItemBits does the same.
    item.bits = static_cast<USHORT>(bits & ~SPLITITEM_COLUMNS);
    HideItemWindow(win);
    // Read before the next line replaces it: this is the parent that RemoveItem, Clear and the
    // destructor restore.
    item.prevParent = win->GetDockingParent();
    win->ImplSetDockingParent(this);
    // A floating window stays in its frame and keeps its parent; only its docking parent changes.
    if (!win->IsFloatingMode())
        win->SetParent(this);
    return ImplInsert(std::move(item), pos, setId);
}

BOOL SplitWindow::InsertItem(USHORT id, long size, USHORT pos, USHORT setId, USHORT bits)
{
    SplitSet* parentSet = ImplFindSet(setId);
    if (ImplIsUsed(id) || !parentSet)
        return FALSE;
    SplitSetItem item;
    item.id = id;
    item.requested = size < 1 ? 1 : size;
    item.bits = bits;
    item.set = std::make_unique<SplitSet>();
    item.set->id = id;
    // A new set starts with the bar size of the set around it. Later changes reach it only through
    // SetSplitSize with withChildren set.
    item.set->splitSize = parentSet->splitSize;
    return ImplInsert(std::move(item), pos, setId);
}

BOOL SplitWindow::MoveItem(USHORT id, USHORT pos, USHORT setId)
{
    SplitSet* from = nullptr;
    USHORT oldPos = 0;
    SplitSetItem* item = ImplFindItem(id, &from, &oldPos);
    SplitSet* to = ImplFindSet(setId);
    if (!item || !to)
        return FALSE;
    if (from == to)
    {
        // The position counts after the item has been taken out, so the highest one is size - 1.
        // With items A, B, C, moving A to 1 first leaves B, C and then gives B, A, C.
        const USHORT last = static_cast<USHORT>(from->items.size() - 1);
        if (pos > last)
            pos = last;
        if (pos == oldPos)
            return TRUE;
        SplitSetItem moved = std::move(from->items[oldPos]);
        from->items.erase(from->items.begin() + oldPos);
        from->items.insert(from->items.begin() + pos, std::move(moved));
    }
    else
    {
        // A set cannot move into itself or below itself.
        if (item->set && (item->set.get() == to || FindItemIn(*item->set, setId, nullptr, nullptr)))
            return FALSE;
        // The item has to be moved out before the erase, which leaves the item pointer stale. The
        // target pointer stays good even if its holder shifts in the vector, because sub-sets are
        // held by pointer and do not move with their items.
        SplitSetItem moved = std::move(from->items[oldPos]);
        from->items.erase(from->items.begin() + oldPos);
        if (pos > to->items.size())
            pos = static_cast<USHORT>(to->items.size());
        to->items.insert(to->items.begin() + pos, std::move(moved));
    }
    from->recompute = 1;
    to->recompute = 1;
    ImplUpdate();
    return TRUE;
}

void SplitWindow::RemoveItem(USHORT id, BYTE hide)
{
    SplitSet* set = nullptr;
    USHORT pos = 0;
    SplitSetItem* item = ImplFindItem(id, &set, &pos);
    if (!item)
        return;
    // The drag ends before the erase if it runs in the set that loses the item, in the set the
    // item holds, or in one further down. Otherwise m_splitSet could be left pointing to a
    // destroyed set or to one whose items have shifted.
    if (m_splitSet &&
        (m_splitSet == set || (item->set && (m_splitSet == item->set.get() ||
                                             FindItemIn(*item->set, m_splitSet->id, nullptr, nullptr)))))
        ImplEndDrag(TRUE);
    if (DockingWindow* win = item->window)
    {
        Window* previous = item->prevParent;
        win->ImplSetDockingParent(previous);
        // The window stays visible and keeps its parent only if hide is 0 and its earlier docking
        // parent was this split window. In the other cases it is hidden and, unless floating,
        // returned to the earlier parent.
        if (hide || previous != this)
        {
            HideItemWindow(win);
            if (!win->IsFloatingMode())
                win->SetParent(previous);
        }
    }
    set->items.erase(set->items.begin() + pos);
    set->recompute = 1;
    ImplUpdate();
}

void SplitWindow::Clear()
{
    if (m_dragging)
        ImplEndDrag(TRUE);
    // The windows are left as they are, but they no longer count this window as their host.
    ImplReleaseDockingParents(m_mainSet);
    // The new main set also returns to the default bar size, so one given through SetSplitSize is
    // lost.
    ImplNewMainSet();
    ImplUpdate();
}

void SplitWindow::ImplReleaseDockingParents(SplitSet& set)
{
    for (SplitSetItem& item : set.items)
        if (item.set)
            ImplReleaseDockingParents(*item.set);
        else if (item.window)
            item.window->ImplSetDockingParent(item.prevParent);
}

void SplitWindow::SetSplitSize(USHORT setId, long size, BYTE withChildren)
{
    SplitSet* set = ImplFindSet(setId);
    if (!set)
        return;
    SetSplitSizeIn(*set, size, withChildren != 0);
    ImplUpdate();
}

long SplitWindow::GetSplitSize(USHORT setId) const
{
    const SplitSet* set = ImplFindSet(setId);
    return set ? set->splitSize : 0;
}

void SplitWindow::SetItemSize(USHORT id, long size)
{
    SplitSet* set = nullptr;
    SplitSetItem* item = ImplFindItem(id, &set);
    if (!item || item->requested == size)
        return;
    item->requested = size;
    set->recompute = 1;
    ImplUpdate();
}

long SplitWindow::GetItemSize(USHORT id) const
{
    const SplitSetItem* item = ImplFindItem(id);
    // The requested size, whose unit depends on the item's bits: pixels, percent or a relative
    // weight. GetItemPixelSize gives what the last division made of it, which can differ even for
    // a fixed item.
    return item ? item->requested : 0;
}

long SplitWindow::GetItemPixelSize(USHORT id) const
{
    const SplitSetItem* item = ImplFindItem(id);
    return item ? item->pixel : 0;
}

Rectangle SplitWindow::GetItemRectPixel(USHORT id) const
{
    const SplitSetItem* item = ImplFindItem(id);
    if (!item || !item->width || !item->height)
        return Rectangle();
    // Right and bottom are inclusive: left 10 and width 20 give right 29. An item without room has
    // width or height 0 and yields the empty rectangle above.
    return Rectangle(item->left, item->top, item->left + item->width - 1, item->top + item->height - 1);
}

void SplitWindow::SetItemBits(USHORT id, USHORT bits)
{
    SplitSet* set = nullptr;
    SplitSetItem* item = ImplFindItem(id, &set);
    if (!item)
        return;
    if (item->window)
        bits = static_cast<USHORT>(bits & ~SPLITITEM_COLUMNS);
    if (item->bits == bits)
        return;
    item->bits = bits;
    // The bits decide the item's share in its own set and, for a set item, the direction in which
    // its children are laid out, so both sets are divided again.
    set->recompute = 1;
    if (item->set)
        item->set->recompute = 1;
    ImplUpdate();
}

USHORT SplitWindow::GetItemBits(USHORT id) const
{
    const SplitSetItem* item = ImplFindItem(id);
    return item ? item->bits : 0;
}

DockingWindow* SplitWindow::GetItemWindow(USHORT id) const
{
    const SplitSetItem* item = ImplFindItem(id);
    return item ? item->window : nullptr;
}

USHORT SplitWindow::GetSet(USHORT id) const
{
    USHORT setId = 0, pos = 0;
    // 0 is both the id of the main set and the answer for an unknown id; the other overload tells
    // the two apart.
    return GetSet(id, setId, pos) ? setId : 0;
}

BOOL SplitWindow::GetSet(USHORT id, USHORT& setId, USHORT& pos) const
{
    SplitSet* set = nullptr;
    if (!ImplFindItem(id, &set, &pos))
        return FALSE;
    setId = set->id;
    return TRUE;
}

BOOL SplitWindow::IsItemValid(USHORT id) const
{
    return id != 0 && ImplFindItem(id) != nullptr;
}

USHORT SplitWindow::GetItemId(DockingWindow* win) const
{
    // Null is answered at once, since items that hold a set have no window and could match it.
    return win ? FindWindowIn(m_mainSet, win) : 0;
}

USHORT SplitWindow::GetItemPos(USHORT id, USHORT setId) const
{
    const SplitSet* set = ImplFindSet(setId);
    if (set)
        for (std::size_t i = 0; i < set->items.size(); ++i)
            if (set->items[i].id == id)
                return static_cast<USHORT>(i);
    return SPLITWINDOW_ITEM_NOTFOUND;
}

USHORT SplitWindow::GetItemId(USHORT pos, USHORT setId) const
{
    const SplitSet* set = ImplFindSet(setId);
    return set && pos < set->items.size() ? set->items[pos].id : 0;
}

USHORT SplitWindow::GetItemCount(USHORT setId) const
{
    const SplitSet* set = ImplFindSet(setId);
    return set ? static_cast<USHORT>(set->items.size()) : 0;
}

// Goes down from the main set, taking the item under the point at each level, until it meets an
// item that holds a window or an empty set. The result is 0 as soon as a level has no item at the
// point.
USHORT SplitWindow::GetItemId(const Point& pos) const
{
    const SplitSet* set = &m_mainSet;
    for (;;)
    {
        const bool rows = ImplIsRows(set);
        const bool forwards = ImplForwards(set);
        const SplitSetItem* hit = nullptr;
        for (const SplitSetItem& item : set->items)
        {
            if (!item.width || !item.height)
                continue;
            Rectangle r(item.left, item.top, item.left + item.width - 1, item.top + item.height - 1);
            // The split bar after the item (before it, laid out backwards) belongs to it.
            if (rows)
                (forwards ? r.Bottom() : r.Top()) += forwards ? set->splitSize : -set->splitSize;
            else
                (forwards ? r.Right() : r.Left()) += forwards ? set->splitSize : -set->splitSize;
            if (r.IsInside(pos))
            {
                hit = &item;
                break;
            }
        }
        if (!hit)
            return 0;
        if (!hit->set || hit->set->items.empty())
            return hit->id;
        set = hit->set.get();
    }
}

void SplitWindow::SetAlign(ToolBoxAlign align)
{
    if (align == m_align)
        return;
    m_align = align;
    // The main set's direction follows the alignment, and m_bottomRight makes ImplLayout start at
    // the bottom or right edge and work backwards.
    m_horizontal = IsHorizontalAlign(align) ? 1 : 0;
    m_bottomRight = (align == BOXALIGN_BOTTOM || align == BOXALIGN_RIGHT) ? 1 : 0;
    ImplResetBorders();
    m_mainSet.recompute = 1;
    if (IsVisible() && m_updateMode)
        Invalidate();
    ImplUpdate();
}

// Adds one pixel on each side and, for a sizeable window, the strip for the outer bar. The 4 and 5
// equal outerShare in ImplLayout for a bar size of 6. For example, an inner size of 200 x 100
// aligned to the top gives 202 x 106.
Size SplitWindow::CalcWindowSizePixel(const Size& inner, ToolBoxAlign align, USHORT bits)
{
    long w = inner.Width() + 2, h = inner.Height() + 2;
    if (bits & WB_SIZEABLE)
    {
        if (align == BOXALIGN_TOP)
            h += 4;
        else if (align == BOXALIGN_BOTTOM)
            h += 5;
        else if (align == BOXALIGN_LEFT)
            w += 4;
        else
            w += 5;
    }
    return Size(w, h);
}

void SplitWindow::Show()
{
    const Size size = GetOutputSizePixel();
    m_outWidth = size.Width();
    m_outHeight = size.Height();
    // Forces a layout even if nothing changed, and before the window is shown, so that it appears
    // with its items in place.
    m_layoutPending = 1;
    ImplLayout();
    Window::Show();
    if (FloatingWindow* frame = GetFloatingWindow())
        frame->Show();
}

void SplitWindow::SetUpdateMode(BYTE update)
{
    m_updateMode = update ? 1 : 0;
    if (m_updateMode && IsVisible())
    {
        ImplLayout();
        // ImplLayout does nothing for an empty main set, so the area left by items removed while
        // updates were off needs a repaint of its own.
        if (m_mainSet.items.empty())
            Invalidate();
    }
}

// --- layout ----------------------------------------------------------------------------------------

BOOL SplitWindow::ImplCanLayout() const
{
    return IsVisible() && m_updateMode && m_layoutEnabled;
}

void SplitWindow::ImplUpdate()
{
    // Set before the check, so that a change made while the window is hidden or updates are off is
    // caught up by Show or SetUpdateMode.
    m_layoutPending = 1;
    if (!ImplCanLayout())
        return;
    if (!m_mainSet.items.empty())
        ImplLayout();
    else
        Invalidate();
}

void SplitWindow::Resize()
{
    const Size size = GetOutputSizePixel();
    m_outWidth = size.Width();
    m_outHeight = size.Height();
    if (!m_mainSet.items.empty())
        m_layoutPending = 1;
    if (IsVisible())
        Invalidate();
    // Unlike ImplUpdate, this does not ask whether the window is visible, so a hidden window with
    // updates on is laid out too.
    if (m_updateMode)
        ImplLayout();
}

Rectangle SplitWindow::ImplInnerRect() const
{
    return Rectangle(m_leftBorder, m_topBorder, m_outWidth - m_rightBorder - 1,
                     m_outHeight - m_bottomBorder - 1);
}

// Changes the size across the alignment while the aligned edge stays put. Aligned to the bottom at
// y 300 with height 100, a delta of 20 gives y 280 and height 120, so the lower edge remains at
// 400. A floating split window is resized through its frame.
void SplitWindow::ImplResizeBy(long delta)
{
    if (!delta)
        return;
    Window* target = GetFloatingWindow();
    if (!target)
        target = this;
    Point pos = target->GetPosPixel();
    Size size = target->GetSizePixel();
    switch (m_align)
    {
    case BOXALIGN_TOP:
        size.Height() += delta;
        break;
    case BOXALIGN_BOTTOM:
        pos.Y() -= delta;
        size.Height() += delta;
        break;
    case BOXALIGN_LEFT:
        size.Width() += delta;
        break;
    default:
        pos.X() -= delta;
        size.Width() += delta;
        break;
    }
    target->SetPosSizePixel(pos, size);
    SplitResize();
}

void SplitWindow::ImplLayout()
{
    // Returning here leaves m_layoutPending as it is, so a layout that cannot run yet is not lost.
    if (!m_layoutPending || m_outWidth <= 0 || m_outHeight <= 0 || !m_layoutEnabled ||
        m_mainSet.items.empty())
        return;
    const long s = m_mainSet.splitSize;
    // The strip kept for the outer bar of a sizeable window: with a bar size of 6 it is 4 pixels,
    // or 5 when aligned to the bottom or right.
    const long outerShare = s - 2 + (m_bottomRight ? 1 : 0);
    const long count = static_cast<long>(m_mainSet.items.size());
    if (m_winBits & WB_SIZEABLE)
    {
        bool allFixed = true;
        long sum = 0;
        for (const SplitSetItem& item : m_mainSet.items)
        {
            allFixed = allFixed && IsFixedSize(item);
            sum += item.requested;
        }
        // With only fixed items in the main set, a sizeable window adapts to them instead of
        // stretching them. Say the height is 100 without borders, the bar size is 6 and the items
        // ask for 30 and 40: room is 100 - 4 - 6 = 90, so the window changes by 70 - 90 = -20 to a
        // height of 80.
        if (allFixed)
        {
            const long inner = m_horizontal ? m_outHeight - m_topBorder - m_bottomBorder
                                            : m_outWidth - m_leftBorder - m_rightBorder;
            const long room = inner - outerShare - (count - 1) * s;
            if (sum != room)
            {
                // Resizing can call Resize and through it ImplLayout again; the cleared flag makes
                // that inner call return early. The size is read back afterwards because the
                // window need not have taken the one asked for.
                m_layoutEnabled = 0;
                ImplResizeBy(sum - room);
                m_layoutEnabled = 1;
                const Size size = GetOutputSizePixel();
                m_outWidth = size.Width();
                m_outHeight = size.Height();
            }
        }
    }
    long x = m_leftBorder, y = m_topBorder;
    long w = m_outWidth - m_leftBorder - m_rightBorder;
    long h = m_outHeight - m_topBorder - m_bottomBorder;
    // Aligned to the right or bottom, the start is the far edge and ImplComputeSet works back from
    // it. Taking outerShare off the extent then leaves the strip free at the edge opposite the
    // aligned one.
    if (m_align == BOXALIGN_RIGHT)
        x = m_outWidth - m_rightBorder;
    if (m_align == BOXALIGN_BOTTOM)
        y = m_outHeight - m_bottomBorder;
    if (m_winBits & WB_SIZEABLE)
        (m_horizontal ? h : w) -= outerShare;
    ImplComputeSet(m_mainSet, x, y, w, h, m_horizontal != 0, !m_bottomRight);
    ImplUpdateWindows(m_mainSet, m_horizontal != 0, false);
    ImplShowWindows(m_mainSet, false);
    m_layoutPending = 0;
}

// Sets pixel for each item so that the total comes to avail where the items allow it. First the
// sizes are taken from the requests, then fixed items absorb a larger difference in proportion,
// and finally the remainder is handed out evenly.
void SplitWindow::ImplDivide(SplitSet& set, long avail)
{
    long fixedSum = 0, relSum = 0, pctSum = 0;
    long fixedCount = 0;
    bool hasRelative = false;
    for (const SplitSetItem& item : set.items)
        if (IsRelative(item))
        {
            relSum += item.requested;
            hasRelative = true;
        }
        else if (IsPercent(item))
            pctSum += item.requested;
        else
        {
            fixedSum += item.requested;
            ++fixedCount;
        }
    // Per mille: percent items take their share, relative items divide what is left.
    const long pctTotal = pctSum * 10;
    // Example: avail 400 with a fixed item of 100, a percent item of 25 and relative items of 1
    // and 2. The percent item counts 250, worth is 750 / 3 = 250, the divisor is 1000 and room is
    // 300. That gives 75 for the percent item and 75 and 150 for the relative ones. Without
    // relative items the divisor is the percent total itself, so percent items fill the room even
    // if they do not add up to 100.
    long worth = 0, divisor = pctTotal;
    if (hasRelative && pctTotal < 1000 && relSum > 0)
    {
        worth = (1000 - pctTotal) / relSum;
        divisor = pctTotal + relSum * worth;
    }
    const long long room = avail - fixedSum;
    long sum = 0;
    for (SplitSetItem& item : set.items)
    {
        if (IsFixedSize(item))
            item.pixel = item.requested;
        else if (room < 1 || divisor == 0)
            item.pixel = 0;
        else if (IsRelative(item))
            item.pixel = static_cast<long>(room * item.requested * worth / divisor);
        else
            item.pixel = static_cast<long>(room * item.requested * 10 / divisor);
        sum += item.pixel;
    }
    // Remembered so that ImplComputeSet divides the set again only after a change or for a
    // different length.
    set.recompute = 0;
    set.lastAvail = avail;
    long diff = avail - sum;
    // A difference of more than one pixel per fixed item is spread by requested size: items of 100
    // and 300 in 440 pixels get 10 and 30 more. Smaller differences go to the loop below. An item
    // is never reduced below 0.
    if (diff && fixedCount < std::labs(diff) && fixedSum > 0)
    {
        long total = 0;
        for (SplitSetItem& item : set.items)
            if (IsFixedSize(item))
            {
                long change = static_cast<long>(static_cast<long long>(diff) * item.requested / fixedSum);
                if (item.pixel + change < 0)
                    change = -item.pixel;
                item.pixel += change;
                total += change;
            }
        diff -= total;
    }
    int pass = 0;
    bool allRunOut = false;
    std::vector<SplitSetItem*> chosen;
    // Each cycle takes at least one pixel off the difference or runs an item out; the bound
    // only guards against a set that takes no change at all.
    for (long cycle = 0; diff && !allRunOut && !set.items.empty() && cycle < 100000; ++cycle)
    {
        // Chooses who takes the difference: first the items that are not fixed, then any item, and
        // when shrinking only those with pixels left. The pass counter is not reset between
        // cycles, so the choice only ever widens.
        for (;; ++pass)
        {
            chosen.clear();
            for (SplitSetItem& item : set.items)
            {
                const bool canTake = diff > 0 || item.pixel > 0;
                if ((pass == 0 && !IsFixedSize(item) && canTake) || (pass == 1 && canTake) || pass >= 2)
                    chosen.push_back(&item);
            }
            if (!chosen.empty())
                break;
        }
        const long n = static_cast<long>(chosen.size());
        // Division truncates towards zero, so the rest has the sign of diff. For -5 over three
        // items the share is -1 and the rest -2: the first two lose 2 pixels and the third loses
        // 1, if they are large enough.
        const long share = diff / n;
        long rest = diff % n;
        std::size_t runOut = 0;
        long given = 0;
        for (SplitSetItem* item : chosen)
        {
            long change = share;
            if (rest && (diff > 0 || item->pixel + share > 0))
            {
                const long unit = rest > 0 ? 1 : -1;
                change += unit;
                rest -= unit;
            }
            // An item that would reach 0 gives up only what it has; the part it could not take
            // stays in diff for the next cycle.
            if (diff < 0 && item->pixel + change <= 0)
            {
                change = -item->pixel;
                ++runOut;
            }
            item->pixel += change;
            given += change;
        }
        diff -= given;
        // Once all the chosen items are down to 0 the loop ends, even if the total is still above
        // avail. ImplComputeSet then gives no area to items that reach past the end.
        allRunOut = runOut == chosen.size();
    }
}

// Places the items along the set's direction from x, y, which is the far edge when forwards is
// false. Backwards from 100 with a bar size of 6, a first item of 40 covers 60 to 99, its bar 54
// to 59, and the next item ends at 53.
void SplitWindow::ImplComputeSet(SplitSet& set, long x, long y, long w, long h, bool rows, bool forwards)
{
    const long count = static_cast<long>(set.items.size());
    if (!count)
        return;
    const long s = set.splitSize;
    const long extent = rows ? h : w;
    const long avail = extent - (count - 1) * s;
    if (set.recompute || avail != set.lastAvail)
        ImplDivide(set, avail);
    const long start = rows ? y : x;
    const long end = forwards ? start + extent : start - extent;
    long pos = start;
    for (SplitSetItem& item : set.items)
    {
        // The old values let ImplUpdateWindows repaint only the bars that moved or changed size.
        item.prevSplitPos = item.splitPos;
        item.prevSplitSize = item.splitSize;
        item.prevWidth = item.width;
        item.prevHeight = item.height;
        if (!forwards)
            pos -= item.pixel;
        const bool fits = forwards ? pos + item.pixel <= end : pos >= end;
        if (!fits || item.pixel < 0)
        {
            // Zero width and height mark an item without room. Its left and top keep their old
            // values, so code that uses them has to check the size first.
            item.width = item.height = item.splitSize = 0;
        }
        else
        {
            if (rows)
            {
                item.left = x;
                item.top = pos;
                item.width = w;
                item.height = item.pixel;
            }
            else
            {
                item.left = pos;
                item.top = y;
                item.width = item.pixel;
                item.height = h;
            }
            if (forwards)
            {
                item.splitPos = pos + item.pixel;
                const long room = end - item.splitPos;
                // The bar is cut to the space left before the end, so an item that finishes
                // exactly at the end gets a bar of size 0.
                item.splitSize = room < s ? (room > 0 ? room : 0) : s;
            }
            else
            {
                item.splitPos = pos - s;
                const long room = pos - end;
                item.splitSize = room < s ? (room > 0 ? room : 0) : s;
            }
        }
        if (forwards)
            pos += item.pixel + s;
        else
            pos -= s;
    }
    // Sub-sets are laid out forwards whatever the alignment. One without room is skipped, so its
    // items keep the numbers of an earlier layout; ImplUpdateWindows and ImplShowWindows allow for
    // that with their hiding argument.
    for (SplitSetItem& item : set.items)
        if (item.set && item.width && item.height)
        {
            const bool columns = (item.bits & SPLITITEM_COLUMNS) != 0;
            ImplComputeSet(*item.set, item.left, item.top, item.width, item.height, !columns, true);
        }
    // Runs after the recursion, which sets the flags of the sub-items. One fixed sub-item makes
    // the whole set item fixed.
    for (SplitSetItem& item : set.items)
    {
        item.fixed = (item.bits & SPLITITEM_FIXED) ? 1 : 0;
        if (item.set)
            for (const SplitSetItem& sub : item.set->items)
                if (sub.fixed)
                    item.fixed = 1;
    }
}

void SplitWindow::ImplUpdateWindows(SplitSet& set, bool rows, bool hiding)
{
    if (IsVisible() && m_updateMode && m_repaintSplits)
        for (SplitSetItem& item : set.items)
        {
            if (item.splitSize &&
                (item.splitPos != item.prevSplitPos || item.splitSize != item.prevSplitSize ||
                 item.width != item.prevWidth || item.height != item.prevHeight))
            {
                if (rows)
                    Invalidate(Rectangle(item.left, item.splitPos, item.left + item.width - 1,
                                         item.splitPos + item.splitSize - 1));
                else
                    Invalidate(Rectangle(item.splitPos, item.top, item.splitPos + item.splitSize - 1,
                                         item.top + item.height - 1));
            }
            // An empty set has no window to cover its area, so the split window has to repaint it
            // itself.
            if (item.set && item.set->items.empty() && item.width && item.height)
                Invalidate(
                    Rectangle(item.left, item.top, item.left + item.width - 1, item.top + item.height - 1));
        }
    for (SplitSetItem& item : set.items)
    {
        const bool empty = !item.width || !item.height;
        // Hiding is passed down because the items of a set without room still hold old sizes and
        // would otherwise be placed by them.
        if (item.set)
            ImplUpdateWindows(*item.set, !(item.bits & SPLITITEM_COLUMNS), hiding || empty);
        else if (item.window)
        {
            if (empty || hiding)
                HideItemWindow(item.window);
            else
            {
                Window* target = item.window->GetFloatingWindow();
                if (!target)
                    target = item.window;
                target->SetPosSizePixel(Point(item.left, item.top), Size(item.width, item.height));
            }
        }
    }
}

// Runs after ImplUpdateWindows has moved the windows, so that none is shown at its old place.
void SplitWindow::ImplShowWindows(SplitSet& set, bool hiding)
{
    for (SplitSetItem& item : set.items)
    {
        const bool empty = !item.width || !item.height;
        if (item.set)
            ImplShowWindows(*item.set, hiding || empty);
        else if (item.window && !empty && !hiding)
        {
            // The qualified call runs Window::Show itself, even for a class with its own Show,
            // such as a nested SplitWindow; the frame of a floating window is therefore shown
            // separately.
            item.window->Window::Show();
            if (FloatingWindow* frame = item.window->GetFloatingWindow())
                frame->Show();
        }
    }
}
