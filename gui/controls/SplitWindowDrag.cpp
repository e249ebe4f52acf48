// The split window's painting, backgrounds, split hit test, drags and SplitItem.
#include "gui/app/Accelerator.h"
#include "gui/app/Application.h"
#include "gui/app/KeyEvent.h"
#include "gui/controls/SplitWindow.h"
#include "gui/controls/Splitter.h"

namespace
{
constexpr PointerStyle kPointerHSplit = 10;
constexpr PointerStyle kPointerVSplit = 11;

// Rectangles are inclusive: left 10 and width 5 give right 14, and width 0 gives a right edge
// below the left one.
Rectangle ItemRect(const SplitSetItem& item)
{
    return Rectangle(item.left, item.top, item.left + item.width - 1, item.top + item.height - 1);
}
} // namespace

// --- painting --------------------------------------------------------------------------------------

void SplitWindow::Paint(const Rectangle&)
{
    // Paints from back to front: border, outer split, backgrounds, then the inner split lines,
    // which a background filled later would cover. The update rectangle is ignored and everything
    // is drawn.
    const long w = m_outWidth, h = m_outHeight;
    const Pen pen = GetPen();
    if (m_winBits & WB_BORDER)
    {
        SetPen(m_lightPen);
        DrawLine(Point(0, 0), Point(w - 1, 0));
        DrawLine(Point(0, 0), Point(0, h - 1));
        SetPen(m_darkPen);
        DrawLine(Point(1, h - 1), Point(w - 1, h - 1));
        DrawLine(Point(w - 1, 1), Point(w - 1, h - 1));
    }
    if (m_winBits & WB_SIZEABLE)
    {
        const long s = m_mainSet.splitSize;
        const long L = m_leftBorder, T = m_topBorder, R = m_rightBorder, B = m_bottomBorder;
        switch (m_align)
        {
        case BOXALIGN_TOP:
            SetPen(m_lightPen);
            DrawLine(Point(L, h - B - s + 2), Point(w - R - 1, h - B - s + 2));
            break;
        case BOXALIGN_BOTTOM:
            SetPen(m_darkPen);
            DrawLine(Point(L, T + s - 3), Point(w - R - 1, T + s - 3));
            SetPen(m_blackPen);
            DrawLine(Point(L, T + s - 2), Point(w - R - 1, T + s - 2));
            break;
        case BOXALIGN_LEFT:
            SetPen(m_lightPen);
            DrawLine(Point(w - R - s + 2, T), Point(w - R - s + 2, h - B - 1));
            break;
        default:
            SetPen(m_darkPen);
            DrawLine(Point(L + s - 3, T), Point(L + s - 3, h - B - 1));
            SetPen(m_blackPen);
            DrawLine(Point(L + s - 2, T), Point(L + s - 2, h - B - 1));
            break;
        }
    }
    // An opaque main brush is already the window's background brush, set in SetItemBrush; only
    // bitmaps and transparent brushes need painting here.
    if (m_mainSet.bitmap || (m_mainSet.brush && m_mainSet.brush->IsTransparent()))
        ImplPaintBackground(m_mainSet, ImplInnerRect());
    ImplPaintBackgrounds(m_mainSet);
    if (!(m_winBits & WB_FLATSPLITDRAW))
        ImplPaintSplits(m_mainSet, m_horizontal != 0, !m_bottomRight);
    SetPen(pen);
}

void SplitWindow::ImplPaintBackground(const SplitSet& set, const Rectangle& rect)
{
    if (set.bitmap)
    {
        const Size size = set.bitmap->GetSizePixel();
        // A step of 0 would keep the tiling loops from ending.
        if (size.Width() <= 0 || size.Height() <= 0)
            return;
        // The last tiles can overrun the area: a bitmap 10 wide on x 0 to 24 is drawn at 0, 10 and
        // 20, and the clip cuts the third at 24.
        IntersectClipRegion(rect);
        for (long y = rect.Top(); y <= rect.Bottom(); y += size.Height())
            for (long x = rect.Left(); x <= rect.Right(); x += size.Width())
                DrawBitmap(Point(x, y), *set.bitmap);
        SetClipRegion();
    }
    else if (set.brush)
    {
        const Pen pen = GetPen();
        const Brush fill = GetFillInBrush();
        SetPen(Pen(PEN_NULL));
        SetFillInBrush(*set.brush);
        DrawRect(rect);
        SetPen(pen);
        SetFillInBrush(fill);
    }
}

void SplitWindow::ImplPaintBackgrounds(const SplitSet& set)
{
    // Each set is filled before its sub-sets, so an inner background lies over the outer one.
    for (const SplitSetItem& item : set.items)
        if (item.set)
        {
            if ((item.set->bitmap || item.set->brush) && item.width && item.height)
                ImplPaintBackground(*item.set, ItemRect(item));
            ImplPaintBackgrounds(*item.set);
        }
}

void SplitWindow::ImplPaintSplits(const SplitSet& set, bool rows, bool forwards)
{
    const long s = set.splitSize;
    const std::size_t count = set.items.size();
    for (std::size_t i = 0; i + 1 < count; ++i)
    {
        const SplitSetItem& item = set.items[i];
        if (!item.splitSize)
            continue;
        const long p = item.splitPos;
        auto line = [&](const Pen& pen, long at)
        {
            SetPen(pen);
            if (rows)
                DrawLine(Point(item.left, at), Point(item.left + item.width - 1, at));
            else
                DrawLine(Point(at, item.top), Point(at, item.top + item.height - 1));
        };
        // A cut split loses its far pixels when the set runs forwards and its near ones otherwise,
        // and a line is drawn only if its pixel is left. With s 4 the lines lie at p, p + 2 and p
        // + 3: a cut of 3 keeps light and dark going forwards, dark and black going backwards.
        const long cut = item.splitSize;
        const bool light = forwards || cut == s;
        const bool dark = forwards ? cut >= s - 1 : cut > 1;
        const bool black = !forwards || cut == s;
        if (light)
            line(m_lightPen, p);
        if (dark)
            line(m_darkPen, p + s - 2);
        if (black)
            line(m_blackPen, p + s - 1);
    }
    // Nested sets take their axis from the holding item's bits; an item squeezed to nothing hides
    // the splits of its whole subtree.
    for (const SplitSetItem& item : set.items)
        if (item.set && item.width && item.height)
            ImplPaintSplits(*item.set, !(item.bits & SPLITITEM_COLUMNS), true);
}

// --- backgrounds -----------------------------------------------------------------------------------

void SplitWindow::ImplInvalidateSet(SplitSet& set, const SplitSetItem* item)
{
    if (!IsVisible() || !m_updateMode || !m_layoutEnabled)
        return;
    if (&set == &m_mainSet)
    {
        if (m_layoutPending && !set.items.empty() && !(m_winBits & WB_FLATSPLITDRAW))
            return;
        Invalidate(ImplInnerRect());
    }
    else if (item)
    {
        Rectangle r = ItemRect(*item);
        ++r.Right();
        ++r.Bottom();
        Invalidate(r);
    }
}

void SplitWindow::SetItemBrush(USHORT setId, const Brush& brush)
{
    SplitSet* set = ImplFindSet(setId);
    if (!set)
        return;
    // A sub-set shares its id with the item that holds it, so the same id finds the rectangle to
    // invalidate; the main set, id 0, has no such item.
    const SplitSetItem* holder = setId ? ImplFindItem(setId) : nullptr;
    // With a transparent brush the window keeps the default background, and Paint lays the brush
    // over it.
    if (set == &m_mainSet)
        SetBackgroundBrush(brush.IsTransparent() ? m_defaultBrush : brush);
    bool changed;
    if (brush.GetStyle() == BRUSH_NULL)
    {
        changed = set->brush != nullptr;
        set->brush.reset();
    }
    else
    {
        changed = !set->brush || !(*set->brush == brush);
        set->brush = std::make_unique<Brush>(brush);
        m_repaintSplits = 1;
    }
    if (changed)
        ImplInvalidateSet(*set, holder);
}

Brush SplitWindow::GetItemBrush(USHORT setId) const
{
    const SplitSet* set = ImplFindSet(setId);
    return set && set->brush ? *set->brush : Brush(BRUSH_NULL);
}

void SplitWindow::SetItemBitmap(USHORT setId, const Bitmap& bitmap)
{
    SplitSet* set = ImplFindSet(setId);
    if (!set)
        return;
    const SplitSetItem* holder = setId ? ImplFindItem(setId) : nullptr;
    if (!bitmap)
    {
        if (!set->bitmap)
            return;
        set->bitmap.reset();
        if (set == &m_mainSet)
            SetBackgroundBrush(set->brush && !set->brush->IsTransparent() ? *set->brush : m_defaultBrush);
    }
    else
    {
        set->bitmap = std::make_unique<Bitmap>(bitmap);
        m_repaintSplits = 1;
        if (set == &m_mainSet)
            SetBackgroundBrush(Brush(BRUSH_NULL));
    }
    ImplInvalidateSet(*set, holder);
}

Bitmap SplitWindow::GetItemBitmap(USHORT setId) const
{
    const SplitSet* set = ImplFindSet(setId);
    return set && set->bitmap ? *set->bitmap : Bitmap();
}

// --- hit test and drags ----------------------------------------------------------------------------

USHORT SplitWindow::ImplHitSet(SplitSet& set, const Point& pos, bool rows)
{
    // Tests this set's own splits before those of its sub-sets. A hit on a movable split leaves
    // offset, set and index in the members, which the drag then works from, so the call is more
    // than a query.
    const std::size_t count = set.items.size();
    for (std::size_t i = 0; i + 1 < count; ++i)
    {
        const SplitSetItem& item = set.items[i];
        if (!item.splitSize)
            continue;
        const long along = rows ? pos.Y() : pos.X();
        const long across = rows ? pos.X() : pos.Y();
        const long from = rows ? item.left : item.top;
        const long to = from + (rows ? item.width : item.height) - 1;
        // Both ends count as hits: a split at 50 of size 4 answers from 50 to 54.
        if (across < from || across > to || along < item.splitPos || along > item.splitPos + item.splitSize)
            continue;
        // Moving a split changes the items on both sides, so one fixed neighbour blocks it. The
        // nonzero result also ends the search in the calling levels.
        if (item.fixed || set.items[i + 1].fixed)
            return SPLIT_NOSPLIT;
        m_mouseOffset = along - item.splitPos;
        m_splitSet = &set;
        m_splitIndex = static_cast<USHORT>(i);
        return rows ? SPLIT_VERT : SPLIT_HORZ;
    }
    for (SplitSetItem& item : set.items)
        if (item.set && item.width && item.height)
            if (USHORT result = ImplHitSet(*item.set, pos, !(item.bits & SPLITITEM_COLUMNS)))
                return result;
    return 0;
}

USHORT SplitWindow::TestSplit(const Point& pos)
{
    const long s = m_mainSet.splitSize;
    if (m_winBits & WB_SIZEABLE)
    {
        const bool vert = m_horizontal != 0;
        const long coord = vert ? pos.Y() : pos.X();
        const long nearB = vert ? m_topBorder : m_leftBorder;
        const long farB = vert ? m_bottomBorder : m_rightBorder;
        const long size = vert ? m_outHeight : m_outWidth;
        const long inner = size - nearB - farB;
        // The two forms reduce to the near border minus 2, and to the size minus the far border
        // minus s plus 2. With size 100, no borders and s 5 the hits run from -2 to 3 or from 97
        // to 102.
        long at = m_bottomRight ? size - farB - (inner + 2) : nearB + inner - (s - 2);
        bool hit = coord >= at && coord <= at + s;
        // A window with no room beyond its borders and the split gets a second try with the range
        // moved by one border.
        if (!hit && size <= s + nearB + farB)
        {
            at = m_bottomRight ? at + farB : at - nearB;
            hit = coord >= at && coord <= at + s;
        }
        if (hit)
        {
            m_splitSet = &m_mainSet;
            m_splitIndex = m_mainSet.items.empty() ? 0 : static_cast<USHORT>(m_mainSet.items.size() - 1);
            m_mouseOffset = coord - at;
            return SPLIT_WINDOW | (vert ? SPLIT_VERT : SPLIT_HORZ);
        }
    }
    return ImplHitSet(m_mainSet, pos, m_horizontal != 0);
}

void SplitWindow::MouseMove(const MouseEvent& event)
{
    if (!m_dragging)
    {
        // TestSplit overwrites m_splitSet on a hit, and hovering must not leave it set outside a
        // drag. m_mouseOffset and m_splitIndex may change here, as MouseButtonDown runs the test
        // again.
        SplitSet* keep = m_splitSet;
        const USHORT test = TestSplit(event.GetPosPixel());
        m_splitSet = keep;
        PointerStyle style = POINTER_ARROW;
        if (test == SPLIT_HORZ || test == (SPLIT_WINDOW | SPLIT_HORZ))
            style = kPointerHSplit;
        else if (test == SPLIT_VERT || test == (SPLIT_WINDOW | SPLIT_VERT))
            style = kPointerVSplit;
        SetPointer(Pointer(style));
        return;
    }
    m_dragSplitPos = ImplSplitPosFromMouse(event.GetPosPixel());
    ShowTracking(ImplTrackRect(), 3);
}

long SplitWindow::ImplSplitPosFromMouse(const Point& pos) const
{
    const bool alongX = (m_splitTest & SPLIT_HORZ) != 0;
    const long s = m_splitSet ? m_splitSet->splitSize : 0;
    // Taking off the grab offset keeps the split from jumping to the mouse.
    long p = (alongX ? pos.X() : pos.Y()) - m_mouseOffset;
    const long nearEdge = alongX ? m_dragRect.Left() : m_dragRect.Top();
    const long farEdge = alongX ? m_dragRect.Right() : m_dragRect.Bottom();
    if (p < nearEdge)
        p = nearEdge;
    // The whole split has to fit: in a range of 0 to 99 with s 4 the last start is 96. Being
    // checked last, this bound wins in a range shorter than the split.
    if (p > farEdge - s + 1)
        p = farEdge - s + 1;
    return p;
}

Rectangle SplitWindow::ImplTrackRect() const
{
    const long s = m_splitSet ? m_splitSet->splitSize : 0;
    // Flat splits are tracked at full size, others one pixel narrower: s 4 flat and s 5 with lines
    // both give a rectangle 4 pixels thick.
    const long len = s - 1 - ((m_winBits & WB_FLATSPLITDRAW) ? 0 : 1);
    Rectangle r = m_dragRect;
    if (m_splitTest & SPLIT_HORZ)
    {
        r.Left() = m_dragSplitPos;
        r.Right() = m_dragSplitPos + len;
    }
    else
    {
        r.Top() = m_dragSplitPos;
        r.Bottom() = m_dragSplitPos + len;
    }
    return r;
}

void SplitWindow::MouseButtonDown(const MouseEvent& event)
{
    if (!event.IsLeft() || (event.GetModifier() & KEY_MOD2) || m_dragging)
    {
        DockingWindow::MouseButtonDown(event);
        return;
    }
    const USHORT test = TestSplit(event.GetPosPixel());
    if (!test || test == SPLIT_NOSPLIT)
    {
        m_splitSet = nullptr;
        DockingWindow::MouseButtonDown(event);
        return;
    }
    m_splitTest = test;
    m_mouseModifiers = event.GetModifier();
    SplitSet& set = *m_splitSet;
    // Shift makes the items after the split give up the space, so the range ends with them instead
    // of with the window's limit.
    const bool shiftExtend = (m_mouseModifiers & KEY_SHIFT) && m_splitIndex + 1u < set.items.size();
    // Runs before the limits are read, so a handler can still call SetMaxSizePixel for this drag.
    StartSplit();
    Window* dockParent = GetDockingParent();
    const Size parentSize = dockParent ? dockParent->GetOutputSizePixel() : GetOutputSizePixel();
    const long limit = m_maxSize ? m_maxSize : (m_horizontal ? parentSize.Height() : parentSize.Width());
    const long current = m_horizontal ? m_outHeight : m_outWidth;
    const bool alongX = (test & SPLIT_HORZ) != 0;
    auto nearRef = [&](Rectangle& r) -> LONG& { return alongX ? r.Left() : r.Top(); };
    auto farRef = [&](Rectangle& r) -> LONG& { return alongX ? r.Right() : r.Bottom(); };
    const bool forwards = ImplForwards(&set);
    // With no items the window itself is dragged: at a size of 100 and a limit of 300 the range
    // reaches 200 beyond the inner edge.
    if ((test & SPLIT_WINDOW) && set.items.empty())
    {
        m_dragRect = ImplInnerRect();
        if (m_bottomRight)
            nearRef(m_dragRect) -= limit - current;
        else
            farRef(m_dragRect) += limit - current;
    }
    else
    {
        // The range starts as the item before the split plus the split itself, then takes in the
        // neighbours that can give or take space.
        const SplitSetItem& item = set.items[m_splitIndex];
        m_dragRect = ItemRect(item);
        const long s = set.splitSize;
        if (forwards)
            farRef(m_dragRect) += s;
        else
            nearRef(m_dragRect) -= s;
        for (int j = static_cast<int>(m_splitIndex) - 1; j >= 0; --j)
        {
            const SplitSetItem& other = set.items[static_cast<std::size_t>(j)];
            if (!other.width || !other.height || other.fixed)
                break;
            if (forwards)
                nearRef(m_dragRect) -= other.pixel;
            else
                farRef(m_dragRect) += other.pixel;
        }
        // Here the items after the split keep their size and the window grows, so the room is what
        // is left up to the limit.
        if (&set == &m_mainSet && (m_winBits & WB_SIZEABLE) && !shiftExtend)
        {
            if (forwards)
                farRef(m_dragRect) += limit - current;
            else
                nearRef(m_dragRect) -= limit - current;
        }
        else
            for (std::size_t j = m_splitIndex + 1u; j < set.items.size(); ++j)
            {
                const SplitSetItem& other = set.items[j];
                if (!other.width || !other.height || other.fixed)
                    break;
                if (forwards)
                    farRef(m_dragRect) += other.pixel;
                else
                    nearRef(m_dragRect) -= other.pixel;
            }
    }
    m_dragging = 1;
    if (!m_accel)
        m_accel = CreateSplitDragAccel(Link::Create<&SplitWindow::ImplAccelSelect>(this));
    Application::InsertAccel(m_accel, 1);
    CaptureMouse();
    // Needs m_splitTest, m_splitSet and m_dragRect, all set above. The clamped result becomes the
    // start, so a press without movement ends with a delta of 0.
    m_dragSplitPos = ImplSplitPosFromMouse(event.GetPosPixel());
    ShowTracking(ImplTrackRect(), 3);
    m_dragStart = m_dragSplitPos;
}

void SplitWindow::MouseButtonUp(const MouseEvent& event)
{
    if (!m_dragging || !event.IsLeft())
        return;
    m_dragSplitPos = ImplSplitPosFromMouse(event.GetPosPixel());
    ImplEndDrag(FALSE);
}

LONG SplitWindow::ImplAccelSelect(void* accel)
{
    // Escape cancels; any other key in the accelerator accepts the position last tracked.
    if (m_dragging)
        ImplEndDrag(static_cast<Accelerator*>(accel)->GetCurKeyCode().GetCode() == KEY_ESCAPE);
    return 1;
}

void SplitWindow::ImplEndDrag(BOOL cancelled)
{
    Application::RemoveAccel(m_accel);
    HideTracking();
    ReleaseMouse();
    // Cleared before SplitItem and Split run, so IsDragging is already false in the Split handler.
    m_dragging = 0;
    if (!cancelled && m_splitSet)
    {
        const long delta = m_dragSplitPos - m_dragStart;
        // A main set that runs from the far edge grows toward smaller coordinates: a split dragged
        // from 50 to 40 makes its item 10 larger.
        const bool backMain = m_splitSet == &m_mainSet && m_bottomRight;
        if ((m_splitTest & SPLIT_WINDOW) && m_mainSet.items.empty())
            ImplResizeBy(backMain ? -delta : delta);
        else if (m_splitIndex < m_splitSet->items.size())
        {
            const SplitSetItem& item = m_splitSet->items[m_splitIndex];
            const long newSize = item.pixel + (backMain ? -delta : delta);
            SplitItem(item.id, newSize, (m_mouseModifiers & KEY_SHIFT) ? 1 : 0,
                      (m_mouseModifiers & KEY_MOD1) ? 1 : 0);
        }
        Split();
    }
    m_splitSet = nullptr;
    m_mouseOffset = m_dragStart = m_dragSplitPos = 0;
    m_splitTest = m_splitIndex = m_mouseModifiers = 0;
}

// --- SplitItem -------------------------------------------------------------------------------------

namespace
{
// Gives (amount > 0) or takes amount pixels over items [from, to) stepping by step, one pixel at
// a time to each in turn (spread) or all from the first on; taking skips items at 0.
void Distribute(std::vector<SplitSetItem>& items, long from, long to, long step, long amount, bool spread)
{
    // The end is exclusive in both directions, so a downward run that includes item 0 passes -1.
    auto inRange = [&](long i) { return step > 0 ? i < to : i > to; };
    if (amount > 0)
    {
        if (!inRange(from))
            return;
        if (!spread)
        {
            items[static_cast<std::size_t>(from)].pixel += amount;
            return;
        }
        // 5 pixels over three items give 2, 2 and 1.
        while (amount > 0)
            for (long i = from; inRange(i) && amount > 0; i += step, --amount)
                ++items[static_cast<std::size_t>(i)].pixel;
        return;
    }
    long need = -amount;
    if (!spread)
    {
        // Items of 10 and 30 pixels that must give 15 end at 0 and 25.
        for (long i = from; inRange(i) && need > 0; i += step)
        {
            SplitSetItem& item = items[static_cast<std::size_t>(i)];
            const long take = item.pixel < need ? item.pixel : need;
            item.pixel -= take;
            need -= take;
        }
        return;
    }
    while (need > 0)
    {
        bool took = false;
        for (long i = from; inRange(i) && need > 0; i += step)
        {
            SplitSetItem& item = items[static_cast<std::size_t>(i)];
            if (item.pixel > 0)
            {
                --item.pixel;
                --need;
                took = true;
            }
        }
        // All items in the range are at 0: without this exit the loop would not end. The rest of
        // the demand is dropped, so the set's sum may change.
        if (!took)
            return;
    }
}
} // namespace

void SplitWindow::SplitItem(USHORT id, long newSize, BYTE spreadShrink, BYTE spreadGrow)
{
    SplitSet* set = nullptr;
    USHORT index = 0;
    SplitSetItem* found = ImplFindItem(id, &set, &index);
    if (!found)
        return;
    if (m_layoutPending)
    {
        // newSize is stored unconverted, so while a layout is pending it counts in the item's own
        // unit: a weight, a percentage or pixels.
        found->requested = newSize;
        return;
    }
    long delta = newSize - found->pixel;
    if (!delta)
        return;
    std::vector<SplitSetItem>& items = set->items;
    const long count = static_cast<long>(items.size());
    long pos = index;
    // The run of items that may change ends at the nearest fixed item on each side. With items 0
    // and 4 fixed and pos 2 it is 1 to 4, end excluded.
    long rangeStart = 0, rangeEnd = count;
    for (long i = pos - 1; i >= 0; --i)
        if (items[static_cast<std::size_t>(i)].fixed)
        {
            rangeStart = i + 1;
            break;
        }
    for (long i = pos; i < count; ++i)
        if (items[static_cast<std::size_t>(i)].fixed)
        {
            rangeEnd = i;
            break;
        }
    bool both;
    // In a sizeable main set the items after the split stay as they are unless a flag asks
    // otherwise, so the total changes with the item. In other sets what one side gains the other
    // gives up.
    if (set == &m_mainSet && (m_winBits & WB_SIZEABLE))
        both = (pos + 1 < count && spreadShrink && spreadGrow) || (delta > 0 && spreadShrink) ||
               (delta < 0 && spreadGrow);
    else
    {
        if (pos >= rangeEnd)
            return;
        both = true;
        if (pos == count - 1 && pos > 0)
        {
            // The last item has no split after it: the one before it moves instead.
            --pos;
            delta = -delta;
            const BYTE swap = spreadShrink;
            spreadShrink = spreadGrow;
            spreadGrow = swap;
        }
    }
    if (delta < 0)
    {
        // This item and those before it shrink; the ones after it grow.
        if (both)
            Distribute(items, pos + 1, rangeEnd, 1, -delta, spreadGrow != 0);
        // Without spreading, the item itself gives first and those before it only what is missing:
        // taking 30 from an item of 20 with one of 50 before it leaves 0 and 40.
        Distribute(items, pos, rangeStart - 1, -1, delta, spreadShrink != 0);
    }
    else
    {
        Distribute(items, pos, rangeStart - 1, -1, delta, spreadGrow != 0);
        if (both)
            Distribute(items, pos + 1, rangeEnd, 1, -delta, spreadShrink != 0);
    }
    // Percent items are rescaled against their own sum, not the set's: 50 and 150 pixels become 25
    // and 75.
    long pctSum = 0;
    for (const SplitSetItem& item : items)
        if ((item.bits & SPLITITEM_PERCENT) && !(item.bits & SPLITITEM_RELATIVE))
            pctSum += item.pixel;
    // Writes the result back in each item's unit, so that a later layout starts from the new
    // proportions.
    for (SplitSetItem& item : items)
    {
        if (item.bits & SPLITITEM_RELATIVE)
            // Weights in pixels keep the proportions; a weight of 0 would lose the item for good.
            item.requested = item.pixel > 0 ? item.pixel : 1;
        else if (item.bits & SPLITITEM_PERCENT)
            item.requested = item.pixel * 100 / (pctSum ? pctSum : 1);
        else
            item.requested = item.pixel;
    }
    long sum = 0;
    for (const SplitSetItem& item : items)
        sum += item.pixel;
    // A total that no longer matches the space last divided calls for a new division.
    if (sum != set->lastAvail)
        set->recompute = 1;
    ImplUpdate();
}
