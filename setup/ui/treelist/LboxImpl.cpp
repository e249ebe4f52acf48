/*
 * Keeps the view of a tree list box: the entry on the top line, the current entry, the scroll bars
 * and the painting. Line positions are counted from m_startEntry, by visible position times entry
 * height. Removing, moving and collapsing come as two calls: the first adjusts the start entry
 * while the old tree can still be walked, the second brings scroll bar and cursor into line.
 * Either pointer may be null for a while; Paint and FillView then choose an entry.
 */
#include "setup/ui/treelist/LboxImpl.h"

#include "setup/ui/treelist/LboxModel.h"
#include "setup/ui/treelist/TreeLboxControl.h"

#include <algorithm>

namespace
{
constexpr ColorName kScrollBarColour = 28;
constexpr ColorName kButtonFaceColour = 25;
constexpr ColorName kButtonShadowColour = 27;
} // namespace

LboxImpl::LboxImpl(TreeLboxControl* control, USHORT style)
    : m_view(control), m_vScroll(control, 0x6000), m_hScroll(control, 0x5000), m_fctSet(this),
      m_selEng(control, nullptr), m_style(style)
{
    m_selEng.SetFunctionSet(&m_fctSet);
    m_vScroll.SetScrollHdl(Link::Create<&LboxImpl::VScrollHdl>(this));
    m_vScroll.SetEndScrollHdl(Link::Create<&LboxImpl::EndScrollHdl>(this));
    m_hScroll.SetScrollHdl(Link::Create<&LboxImpl::HScrollHdl>(this));
    m_hScroll.SetEndScrollHdl(Link::Create<&LboxImpl::EndScrollHdl>(this));
    m_verSBarWidth = static_cast<SHORT>(m_vScroll.GetSizePixel().Width());
    m_horSBarHeight = static_cast<SHORT>(m_hScroll.GetSizePixel().Height());
    // A bar that reports no size counts as 16 pixels, so the layout still leaves room for it.
    if (m_verSBarWidth <= 0)
        m_verSBarWidth = 16;
    if (m_horSBarHeight <= 0)
        m_horSBarHeight = 16;
    m_hScroll.SetRange(Range(0, 0));
    m_hScroll.SetPageSize(24);
    m_hScroll.SetLineSize(8);
    m_vScroll.SetRange(Range(0, 0));
    m_outputSize = control->GetWindowSizePixel();
}

LboxImpl::~LboxImpl() = default;

LboxModel* LboxImpl::Model() const
{
    return m_view->GetModel();
}

// At least 1, because the line calculations divide by it.
LONG LboxImpl::EntryHeight() const
{
    const LONG h = m_view->GetEntryHeight();
    return h > 0 ? h : 1;
}

BOOL LboxImpl::PaintsNow() const
{
    return m_view->GetUpdateMode();
}

void LboxImpl::SetStyle(USHORT style)
{
    m_style = style;
    if ((m_style & LBOXSTYLE_ADDMODE) && m_view->GetSelectionMode() == MULTIPLE_SELECTION)
        m_selEng.AddAlways(KEY_MOD1);
}

void LboxImpl::SetSelectionMode(SelectionMode mode)
{
    m_singleSelection = mode == SINGLE_SELECTION;
    m_selEng.SetSelectionMode(mode);
    // Add mode: every click behaves as with Ctrl held.
    m_selEng.AddAlways(mode == MULTIPLE_SELECTION && (m_style & LBOXSTYLE_ADDMODE) ? KEY_MOD1 : 0);
}

void LboxImpl::SetDragDropMode(USHORT mode)
{
    // Drags start from the window's start-drag command, for the modes that drag at all.
    m_dragEnabled = mode != 0 && mode != LBOXDD_APP_DROP;
}

void LboxImpl::SetNodeButtonImages(const Image& collapsed, const Image& expanded)
{
    m_collapsedNodeBmp = collapsed;
    m_expandedNodeBmp = expanded;
    UpdateButtonGeometry();
}

// Centres the button in the line: height 18 and button height 9 give an offset of 4. The distance
// is negative: indent 20 gives -20, and with node images half the button width is taken off too,
// so width 9 gives -24.
void LboxImpl::UpdateButtonGeometry()
{
    const Size size = m_expandedNodeBmp.GetSizePixel();
    const LONG h = EntryHeight();
    m_nodeBmpYOffs = size.Height() < h ? (h - size.Height()) / 2 : 0;
    m_nodeBmpWidth = size.Width();
    m_nodeBmpTabDistance = -static_cast<LONG>(m_view->GetIndent());
    if (m_view->GetMaxNodeImageWidth())
        m_nodeBmpTabDistance -= m_nodeBmpWidth / 2;
}

// Geometry of the visible lines.

LONG LboxImpl::GetEntryLine(LboxEntry* entry) const
{
    // The result is a pixel offset, not a line number: with the start entry at visible position 10
    // and height 18, position 13 gives 54. Hidden entries and those above the start give -1.
    // Entries below the page still get an offset, so callers compare it with the output height.
    if (!entry || !Model()->IsVisible(m_view, entry))
        return -1;
    LboxEntry* start = m_startEntry ? m_startEntry : LboxControl::Entry(Model()->First());
    if (!start)
        return -1;
    const ULONG first = m_view->GetVisiblePos(start);
    const ULONG pos = m_view->GetVisiblePos(entry);
    if (pos < first)
        return -1;
    return static_cast<LONG>(pos - first) * EntryHeight();
}

LboxEntry* LboxImpl::GetEntry(const Point& pos) const
{
    if (pos.Y() < 0)
        return nullptr;
    LboxEntry* start = m_startEntry ? m_startEntry : LboxControl::Entry(Model()->First());
    if (!start)
        return nullptr;
    // NextVisible sets steps to the number it really made. At y 50 and height 18 two steps are
    // wanted; if fewer were possible, the point lies below the last entry and the result is null.
    ULONG steps = static_cast<ULONG>(pos.Y() / EntryHeight());
    const ULONG wanted = steps;
    LboxEntry* entry = LboxControl::Entry(Model()->NextVisible(m_view, start, steps));
    return steps == wanted ? entry : nullptr;
}

// Empty space counts as the last visible entry; null remains only when there is none.
LboxEntry* LboxImpl::GetClickedEntry(const Point& pos) const
{
    LboxEntry* entry = GetEntry(pos);
    return entry ? entry : LastVisible();
}

LboxEntry* LboxImpl::LastVisible() const
{
    return LboxControl::Entry(Model()->LastVisible(m_view));
}

// A bottom line that is cut off does not count: at output height 100 and entry height 18 there are
// 5 whole lines, and the entry at offset 90 is outside.
BOOL LboxImpl::IsEntryInView(LboxEntry* entry) const
{
    const LONG line = GetEntryLine(entry);
    return line >= 0 && line / EntryHeight() < m_visibleLines;
}

void LboxImpl::InvalidateOutput()
{
    if (!PaintsNow())
        return;
    // Horizontal scrolling moves the map origin, so the window's left edge lies at the negated
    // origin: an origin of -30 makes it 30. The other painting methods use the same conversion.
    const LONG origin = -m_view->GetMapMode().GetOrigin().X();
    m_view->Invalidate(Rectangle(Point(origin, 0), m_outputSize));
}

// Takes a pixel offset; a negative one counts as the top, which lets EntryInserted ask for the
// line above the first.
void LboxImpl::InvalidateFrom(LONG line)
{
    if (!PaintsNow())
        return;
    const LONG origin = -m_view->GetMapMode().GetOrigin().X();
    const LONG top = std::max<LONG>(0, line);
    if (top >= m_outputSize.Height())
        return;
    m_view->Invalidate(
        Rectangle(Point(origin, top), Size(m_outputSize.Width(), m_outputSize.Height() - top)));
}

void LboxImpl::InvalidateEntry(LboxEntry* entry)
{
    if (!PaintsNow())
        return;
    // Unlike IsEntryInView this includes a bottom line that is cut off, since part of it shows.
    const LONG line = GetEntryLine(entry);
    if (line < 0 || line >= m_outputSize.Height())
        return;
    const LONG origin = -m_view->GetMapMode().GetOrigin().X();
    m_view->Invalidate(Rectangle(Point(origin, line), Size(m_outputSize.Width(), EntryHeight())));
}

void LboxImpl::RepaintEntry(LboxEntry* entry)
{
    InvalidateEntry(entry);
}

// The vertical bar.

void LboxImpl::UpdateVScroll()
{
    // Thumb values are visible positions, so ten visible entries give a range of 0 to 9.
    const ULONG count = m_view->GetVisibleCount();
    m_vScroll.SetRange(Range(0, count ? static_cast<LONG>(count - 1) : 0));
    SyncVerThumb();
}

void LboxImpl::SyncVerThumb()
{
    m_vScroll.SetThumbPos(m_startEntry ? static_cast<LONG>(m_view->GetVisiblePos(m_startEntry)) : 0);
}

// The bar appears as soon as the entries fill all whole lines: with 5 lines, 4 entries need none
// and 5 do. Resize makes the same test, and the two must agree or the bar would flip between
// calls.
void LboxImpl::ShowVerSBar()
{
    const BOOL needed = (m_view->GetStyle() & LBOXSTYLE_VSCROLL) ||
                        m_visibleLines - 1 < static_cast<LONG>(m_view->GetVisibleCount());
    if (needed != m_vScrollShown)
    {
        m_vScrollShown = needed;
        Resize();
    }
}

// Chooses a start entry if there is none and moves it up when the page would end in blank lines:
// of 20 entries with 5 lines, a start at 17 shows 3, so it goes back 2 to 15. TRUE only when the
// start was moved up this way.
BOOL LboxImpl::FillView()
{
    if (!m_startEntry)
    {
        // Without a start entry the thumb decides; SetStartFromThumb clears the pointer to get
        // here.
        ULONG steps = static_cast<ULONG>(std::max<LONG>(0, m_vScroll.GetThumbPos()));
        LboxEntry* first = LboxControl::Entry(Model()->First());
        if (!first)
            return FALSE;
        m_startEntry = LboxControl::Entry(Model()->NextVisible(m_view, first, steps));
    }
    const ULONG count = m_view->GetVisibleCount();
    const ULONG pos = m_view->GetVisiblePos(m_startEntry);
    const ULONG shown = count - pos;
    const ULONG lines = static_cast<ULONG>(std::max<LONG>(0, m_visibleLines));
    if (shown >= lines || pos == 0)
        return FALSE;
    ULONG back = std::min(lines - shown, pos);
    m_startEntry = LboxControl::Entry(Model()->PrevVisible(m_view, m_startEntry, back));
    SyncVerThumb();
    InvalidateOutput();
    return back != 0;
}

void LboxImpl::SetStartFromThumb()
{
    m_startEntry = nullptr;
    FillView();
}

// The range is set before the page is filled, and the page before the cursor, because a missing
// cursor is placed on the start entry.
void LboxImpl::UpdateAll()
{
    UpdateVScroll();
    FillView();
    ShowVerSBar();
    if (!m_cursor && m_startEntry)
        SetCursor(m_startEntry, TRUE);
    ShowCursor(TRUE);
}

// Layout.

void LboxImpl::Resize()
{
    // Placing the bars can lead back here; a nested call returns at once. HScrollHdl reads the
    // same flag.
    if (m_flags & LBOXIMPL_INRESIZE)
        return;
    m_flags |= LBOXIMPL_INRESIZE;
    const Size size = m_view->GetWindowSizePixel();
    const LONG o = ScrollBar::GetWindowOverlapPixel();
    const BOOL hor = (m_view->GetStyle() & LBOXSTYLE_HSCROLL) != 0;
    const LONG h = EntryHeight();
    LONG height = size.Height();
    // The bars are pushed outwards by the overlap, so the entries gain it: height 200, bar 16 and
    // overlap 1 leave 185.
    if (hor)
        height += o - m_horSBarHeight;
    m_visibleLines = std::max<LONG>(0, height / h);
    const BOOL ver = (m_view->GetStyle() & LBOXSTYLE_VSCROLL) ||
                     m_visibleLines - 1 < static_cast<LONG>(m_view->GetVisibleCount());
    m_vScrollShown = ver;
    m_hScrollShown = hor;
    if (ver)
    {
        // The bar sticks out by the overlap at both ends, hence twice: 200 - 16 + 2 makes 186,
        // starting at -1.
        const LONG barHeight = size.Height() - (hor ? m_horSBarHeight : 0) + 2 * o;
        m_vScroll.SetPosSizePixel(Point(size.Width() + o - m_verSBarWidth, -o),
                                  Size(m_verSBarWidth, barHeight));
        m_vScroll.SetVisibleSize(static_cast<ULONG>(std::max<LONG>(1, m_visibleLines - 1)));
        // With 5 lines a page is 3, so two lines of the old page stay in sight. The lower limit of
        // 1 keeps paging possible in a tiny window.
        m_vScroll.SetPageSize(std::max<LONG>(1, m_visibleLines - 2));
        m_vScroll.Show();
    }
    else
        m_vScroll.Hide();
    m_outputSize = Size(size.Width() + (ver ? o - m_verSBarWidth : 0), height);
    if (hor)
    {
        const LONG barWidth = size.Width() - (ver ? m_verSBarWidth : 0) + 2 * o;
        m_hScroll.SetPosSizePixel(Point(-o, size.Height() + o - m_horSBarHeight),
                                  Size(barWidth, m_horSBarHeight));
        const LONG before = m_hScroll.GetThumbPos();
        m_hScroll.SetVisibleSize(static_cast<ULONG>(std::max<LONG>(1, m_outputSize.Width())));
        const LONG after = m_hScroll.GetThumbPos();
        // A wider window can push the thumb back. The map origin must follow it, and editing ends
        // first because the text moves under the field.
        if (after != before)
        {
            m_view->EndEditing(TRUE);
            m_view->SetMapMode(MapMode(MAP_PIXEL, Point(-after, 0), Fraction(1, 1), Fraction(1, 1)));
            m_view->Invalidate();
        }
        m_hScroll.Show();
    }
    else
        m_hScroll.Hide();
    m_selEng.SetVisibleArea(Rectangle(Point(0, 0), m_outputSize));
    m_flags &= ~LBOXIMPL_INRESIZE;
}

// Painting.

void LboxImpl::Paint(const Rectangle& rect)
{
    const Size size = m_view->GetWindowSizePixel();
    if (m_vScrollShown && m_hScrollShown)
    {
        // The square between the bars.
        const LONG origin = -m_view->GetMapMode().GetOrigin().X();
        m_view->Push();
        m_view->SetPen(Pen(PEN_NULL));
        m_view->SetFillInBrush(Brush(Color(kScrollBarColour)));
        m_view->DrawRect(
            Rectangle(Point(origin + m_outputSize.Width(), m_outputSize.Height()),
                      Size(size.Width() - m_outputSize.Width(), size.Height() - m_outputSize.Height())));
        m_view->Pop();
    }
    if (!Model()->First())
        return;
    // Inserting or clearing can leave no start entry; it is chosen here before any line is worked
    // out.
    if (!m_startEntry)
        FillView();
    if (m_nodeBmpTabDistance == kGeometryUnknown)
        UpdateButtonGeometry();
    const LONG h = EntryHeight();
    const LONG origin = -m_view->GetMapMode().GetOrigin().X();
    m_view->Push();
    // Keeps entries and tree lines off the scroll bars.
    m_view->IntersectClipRegion(Rectangle(Point(origin, 0), m_outputSize));
    if (m_view->GetStyle() & (LBOXSTYLE_HASLINES | LBOXSTYLE_LINESATROOT))
        DrawNet();
    const LONG firstLine = std::max<LONG>(0, rect.Top() / h);
    const LONG lines = rect.GetHeight() / h + 2;
    ULONG steps = static_cast<ULONG>(firstLine);
    LboxEntry* entry = LboxControl::Entry(Model()->NextVisible(m_view, m_startEntry, steps));
    // Fewer steps than asked for means the area lies below the last entry.
    if (steps != static_cast<ULONG>(firstLine))
        entry = nullptr;
    LONG y = firstLine * h;
    for (LONG i = 0; i < lines && entry; ++i, y += h)
    {
        const LONG right = m_view->PaintEntry(entry, y);
        // The horizontal range is learnt from what is painted and only grows here: an entry ending
        // at 400 in a narrower view makes it 425. Clear sets it back to 0.
        if ((m_view->GetStyle() & LBOXSTYLE_HSCROLL) && right > m_outputSize.Width() &&
            m_hScroll.GetRange().Max() < right + 25)
            m_hScroll.SetRange(Range(0, right + 25));
        entry = LboxControl::Entry(Model()->NextVisible(m_view, entry));
    }
    m_view->Pop();
    // With no cursor the top entry becomes current, and selected in single selection.
    // EntryInserted counts on this after dropping the cursor.
    if (!m_cursor)
    {
        m_cursor = m_startEntry;
        if (LboxNodeState* state = m_view->GetState(m_cursor))
            state->SetFlags(state->GetFlags() | LBOXSTATE_CURSOR);
        if (m_singleSelection && m_cursor && !m_view->IsSelected(m_cursor))
            m_view->Select(m_cursor, TRUE);
    }
}

// Draws the tree lines for the page before the entries are painted over them: a vertical line from
// each expanded entry to its last child, and a short horizontal one to each entry. Entries above
// the page matter only as ancestors of the first.
void LboxImpl::DrawNet()
{
    LboxEntry* first = m_startEntry;
    if (!first)
        return;
    const ULONG count = m_view->GetVisibleCount();
    if (count <= 1 && !first->HasChildren() && !first->HasChildrenOnDemand())
        return;
    const LONG h = EntryHeight();
    // The middle pixel row, the upper of the two for even heights: 18 gives 8, and 17 gives 8 as
    // well.
    LONG m = h / 2;
    if (h > 1 && h % 2 == 0)
        --m;
    const Color back = m_view->GetBackgroundBrush().GetColor();
    Color colour(kButtonFaceColour);
    // Lines in the background's own colour would not be seen.
    if (colour.GetPackedRGB() == back.GetPackedRGB())
        colour = Color(kButtonShadowColour);
    m_view->SetPen(Pen(colour, 0, PEN_SOLID));
    const LboxTab* nodeTab = m_view->GetNodeTab();
    if (!nodeTab)
        return;
    // Without node images the lines shift by half the button's width.
    const LONG adjust = m_view->GetMaxNodeImageWidth() ? 0 : m_nodeBmpWidth / 2;
    const LONG indent = m_view->GetIndent();
    const LONG firstPos = static_cast<LONG>(m_view->GetVisiblePos(first));
    const LONG bottom = m_outputSize.Height();
    // Negative for an entry above the page, which is why vertical limits both ends to the output
    // area and drops a line that lies wholly outside.
    auto lineOf = [&](LboxEntry* e) { return (static_cast<LONG>(m_view->GetVisiblePos(e)) - firstPos) * h; };
    auto vertical = [&](LONG x, LONG y1, LONG y2)
    {
        y1 = std::max<LONG>(y1, -1);
        y2 = std::min<LONG>(y2, bottom);
        if (y1 < y2)
            m_view->DrawLine(Point(x, y1), Point(x, y2));
    };
    // An expanded entry's line runs from its middle down to the middle of its last child: the
    // entries above the page whose lines cross it are the ancestors of the first entry.
    auto childLine = [&](LboxEntry* e)
    {
        LboxEntry* last = LboxControl::Entry(Model()->LastSibling(Model()->FirstChild(e)));
        if (last)
            vertical(m_view->GetTabPos(e, nodeTab) + adjust, lineOf(e) + m, lineOf(last) + m);
    };
    for (LboxEntry* a = m_view->GetParent(first); a; a = m_view->GetParent(a))
        childLine(a);
    const BOOL linesAtRoot = (m_view->GetStyle() & LBOXSTYLE_LINESATROOT) != 0;
    LboxEntry* e = first;
    for (LONG y = 0; e && y < bottom + h; y += h, e = LboxControl::Entry(Model()->NextVisible(m_view, e)))
    {
        const LONG x = m_view->GetTabPos(e, nodeTab) + adjust;
        if (m_view->IsExpanded(e) && e->HasChildren())
            childLine(e);
        // The horizontal line reaches one indent to the left; top-level entries get theirs only
        // when lines at the root are wanted.
        if (linesAtRoot || Model()->GetDepth(e) > 0)
            m_view->DrawLine(Point(x, y + m), Point(x - indent, y + m));
    }
    if (linesAtRoot)
    {
        LboxEntry* top = LboxControl::Entry(Model()->First());
        LboxEntry* last = LboxControl::Entry(Model()->LastSibling(top));
        vertical(m_view->GetTabPos(top, nodeTab) + adjust - indent, lineOf(top) + m, lineOf(last) + m);
    }
}

// Scrolling.

void LboxImpl::BeginScroll()
{
    // The flag pairs the two notifications: a thumb drag calls VScrollHdl many times but announces
    // one beginning, and EndScrollHdl one end.
    if (!(m_flags & LBOXIMPL_SCROLLNOTIFIED))
    {
        m_flags |= LBOXIMPL_SCROLLNOTIFIED;
        m_view->NotifyBeginScroll();
    }
}

void LboxImpl::EndScroll()
{
    if (m_flags & LBOXIMPL_SCROLLNOTIFIED)
    {
        m_flags &= ~LBOXIMPL_SCROLLNOTIFIED;
        m_view->NotifyEndScroll();
    }
}

void LboxImpl::ScrollLines(LONG n)
{
    if (n == 0 || !m_startEntry)
        return;
    const LONG count = static_cast<LONG>(m_view->GetVisibleCount());
    const LONG pos = static_cast<LONG>(m_view->GetVisiblePos(m_startEntry));
    // The last start that still fills the page: 20 entries and 5 lines give 15, so from 12 a
    // request for 5 moves only 3. A start already beyond that stays put when scrolling down.
    const LONG maxStart = std::max<LONG>(0, count - m_visibleLines);
    // Never further down than a full last page, never above the top.
    const LONG target = n > 0 ? std::min(pos + n, std::max(maxStart, pos)) : std::max<LONG>(pos + n, 0);
    const LONG delta = target - pos;
    if (delta == 0)
        return;
    ULONG steps = static_cast<ULONG>(delta > 0 ? delta : -delta);
    LboxEntry* start = LboxControl::Entry(delta > 0 ? Model()->NextVisible(m_view, m_startEntry, steps)
                                                    : Model()->PrevVisible(m_view, m_startEntry, steps));
    // PrevVisible and NextVisible write back the steps they made; none means there is nothing to
    // scroll.
    if (!steps)
        return;
    // The cursor is taken off before the pixels move and drawn again at the end, or its old image
    // would travel with them.
    ShowCursor(FALSE);
    // The contents move against the start entry: going three entries down shifts the picture up by
    // three lines.
    const LONG lines = delta > 0 ? -static_cast<LONG>(steps) : static_cast<LONG>(steps);
    m_view->NotifyScrolling(lines);
    m_startEntry = start;
    if (PaintsNow())
    {
        // Pixels are shifted only if part of the old page stays in sight; a longer jump repaints
        // everything.
        if (static_cast<LONG>(steps) < m_visibleLines)
        {
            const LONG origin = -m_view->GetMapMode().GetOrigin().X();
            m_view->Scroll(0, lines * EntryHeight(), Rectangle(Point(origin, 0), m_outputSize));
        }
        else
            InvalidateOutput();
        m_view->Update();
    }
    // Also corrects a dragged thumb when the limits above cut the move short.
    SyncVerThumb();
    m_view->NotifyScrolled();
    ShowCursor(TRUE);
}

// The sign is the reverse of ScrollLines: a positive n goes towards the top.
void LboxImpl::ScrollEntries(LONG n)
{
    if (n == 0 || !m_vScrollShown)
        return;
    BeginScroll();
    ScrollLines(-n);
    EndScroll();
}

// The delta counts lines, not pages.
void LboxImpl::PageDown(USHORT delta)
{
    if (!m_vScrollShown || !delta)
        return;
    ScrollLines(delta);
}

void LboxImpl::PageUp(USHORT delta)
{
    if (!m_vScrollShown || !delta)
        return;
    ScrollLines(-static_cast<LONG>(delta));
}

void LboxImpl::MakeVisible(LboxEntry* entry, BOOL moveToTop)
{
    if (!entry)
        return;
    if (!moveToTop && IsEntryInView(entry))
        return;
    // Its collapsed ancestors open first.
    std::vector<LboxEntry*> closed;
    for (LboxEntry* a = m_view->GetParent(entry); a; a = m_view->GetParent(a))
        if (!m_view->IsExpanded(a))
            closed.push_back(a);
    // The list was gathered from the inside out, so it is walked backwards: the outermost ancestor
    // opens first.
    for (auto it = closed.rbegin(); it != closed.rend(); ++it)
        m_view->Expand(*it);
    if (!moveToTop && IsEntryInView(entry))
        return;
    // The entry goes to the top line, unless it is so near the end that FillView moves the start
    // up to fill the page.
    m_startEntry = entry;
    FillView();
    SyncVerThumb();
    InvalidateOutput();
    ShowVerSBar();
}

LONG LboxImpl::VScrollHdl(ScrollBar* bar)
{
    m_view->EndEditing(TRUE);
    // Outstanding painting must be finished before ScrollLines shifts the pixels, or stale parts
    // would be moved along.
    if (PaintsNow())
        m_view->Update();
    BeginScroll();
    const LONG delta = bar->GetDelta();
    if (delta)
    {
        // The bar's thumb has already moved: the view follows it.
        const LONG want = bar->GetThumbPos();
        const LONG have = m_startEntry ? static_cast<LONG>(m_view->GetVisiblePos(m_startEntry)) : 0;
        ScrollLines(want - have);
    }
    return 0;
}

LONG LboxImpl::EndScrollHdl(ScrollBar*)
{
    EndScroll();
    return 0;
}

LONG LboxImpl::HScrollHdl(ScrollBar* bar)
{
    m_view->EndEditing(TRUE);
    m_view->ForgetFocusWidth();
    const LONG delta = bar->GetDelta();
    ShowCursor(FALSE);
    // The origin is the negated thumb position: thumb 30 puts it at -30, so the contents stand 30
    // pixels further left.
    m_view->SetMapMode(MapMode(MAP_PIXEL, Point(-bar->GetThumbPos(), 0), Fraction(1, 1), Fraction(1, 1)));
    // During a resize the layout is still changing, so everything is repainted instead of shifting
    // pixels.
    if (m_flags & LBOXIMPL_INRESIZE || !PaintsNow())
        m_view->Invalidate();
    else
    {
        const LONG origin = bar->GetThumbPos();
        m_view->Scroll(-delta, 0, Rectangle(Point(origin, 0), m_outputSize));
    }
    ShowCursor(TRUE);
    return 0;
}

// Reactions to model changes.

void LboxImpl::ResetEngine()
{
    // The anchor may be an entry that is about to go, so it is not kept across changes to the
    // tree.
    m_anchor = nullptr;
    m_selEng.Reset();
}

void LboxImpl::EntryInserted(LboxEntry* entry)
{
    // With updates off nothing is adjusted here; UpdateAll does the bar, page and cursor in one
    // go.
    if (!PaintsNow() || !Model()->IsVisible(m_view, entry))
        return;
    if (m_flags & LBOXIMPL_SELECTPENDING)
        SelectAll(FALSE, TRUE, TRUE);
    else
        ResetEngine();
    ShowCursor(FALSE);
    if (!m_startEntry)
        InvalidateOutput();
    else
    {
        const ULONG pos = m_view->GetVisiblePos(entry);
        const ULONG first = m_view->GetVisiblePos(m_startEntry);
        if (pos >= first)
        {
            const LONG line = static_cast<LONG>(pos - first) * EntryHeight();
            if (line < m_outputSize.Height())
                InvalidateFrom(line - EntryHeight());
        }
        else if (m_view->GetVisibleCount() - first < static_cast<ULONG>(std::max<LONG>(0, m_visibleLines)))
        {
            // The page has room left, so it is built anew: with no start entry UpdateVScroll sets
            // the thumb to 0, and the next paint begins at the first entry.
            m_startEntry = nullptr;
            if (m_cursor)
            {
                if (LboxNodeState* state = m_view->GetState(m_cursor))
                    state->SetFlags(state->GetFlags() & ~LBOXSTATE_CURSOR);
                // The next paint makes another entry current: one selected entry at most.
                if (m_singleSelection)
                    m_view->Select(m_cursor, FALSE);
            }
            m_cursor = nullptr;
            InvalidateOutput();
        }
    }
    UpdateVScroll();
    ShowVerSBar();
    ShowCursor(TRUE);
}

// Called while the entry is still in the tree, because the replacements are found by walking from
// it. The cursor and start pointers must be off the whole subtree when this returns.
void LboxImpl::RemovingEntry(LboxEntry* entry)
{
    ResetEngine();
    if (m_activeEntry && (m_activeEntry == entry || Model()->IsDescendant(entry, m_activeEntry)))
    {
        m_activeEntry = nullptr;
        m_activeButton = nullptr;
    }
    if (!Model()->IsVisible(m_view, entry))
        return;
    // A cursor or start inside the subtree is first lifted to the entry itself, so the code below
    // has just one case to replace.
    if (m_cursor && Model()->IsDescendant(entry, m_cursor))
        m_cursor = entry;
    if (m_startEntry && Model()->IsDescendant(entry, m_startEntry))
        m_startEntry = entry;
    // The next sibling is taken rather than the next visible entry, which could be a child that
    // goes too. Failing that, the visible entry above serves; null means none is left beside it.
    auto replacement = [&]()
    {
        LboxEntry* next = LboxControl::Entry(Model()->NextSibling(entry));
        return next ? next : LboxControl::Entry(Model()->PrevVisible(m_view, entry));
    };
    if (m_cursor == entry)
    {
        if (m_singleSelection)
            m_view->Select(entry, FALSE);
        ShowCursor(FALSE);
        m_cursor = replacement();
        if (m_cursor)
            if (LboxNodeState* state = m_view->GetState(m_cursor))
                state->SetFlags(state->GetFlags() | LBOXSTATE_CURSOR);
    }
    if (m_startEntry == entry)
        m_startEntry = replacement();
    if (PaintsNow())
    {
        SyncVerThumb();
        InvalidateOutput();
    }
}

void LboxImpl::EntryRemoved()
{
    // The pointers and the cursor flag are put right even with updates off, since later calls
    // start from them.
    if (!m_startEntry)
        m_startEntry = LboxControl::Entry(Model()->First());
    if (!m_cursor)
        m_cursor = m_startEntry;
    if (m_cursor)
        if (LboxNodeState* state = m_view->GetState(m_cursor))
            state->SetFlags(state->GetFlags() | LBOXSTATE_CURSOR);
    if (!PaintsNow())
        return;
    UpdateVScroll();
    FillView();
    ShowVerSBar();
    // The new current entry is selected only while the control has the focus.
    if (m_singleSelection && m_cursor && m_view->HasFocus())
        m_view->Select(m_cursor, TRUE);
    ShowCursor(TRUE);
}

// Called before the move. The selection is cleared and the start entry must not be the one that
// leaves; EntryMoved settles the rest.
void LboxImpl::MovingEntry(LboxEntry* entry)
{
    SelectAll(FALSE, TRUE, TRUE);
    if (entry == m_cursor)
        ShowCursor(FALSE);
    if (IsEntryInView(entry))
        InvalidateOutput();
    if (entry == m_startEntry)
    {
        LboxEntry* next = nullptr;
        // An expanded entry's next visible one may be its own child, which moves along, so
        // siblings are tried first. The visible neighbours below and then above are the fallback.
        if (entry->HasChildren())
        {
            next = LboxControl::Entry(Model()->NextSibling(entry));
            if (!next)
                next = LboxControl::Entry(Model()->PrevSibling(entry));
        }
        if (!next)
            next = LboxControl::Entry(Model()->NextVisible(m_view, entry));
        if (!next)
            next = LboxControl::Entry(Model()->PrevVisible(m_view, entry));
        m_startEntry = next;
    }
}

void LboxImpl::EntryMoved(LboxEntry* entry)
{
    UpdateVScroll();
    // An entry that lands before the start in model order, and is visible, becomes the new top
    // line.
    if (!m_startEntry || Model()->GetAbsPos(entry) < Model()->GetAbsPos(m_startEntry))
        if (Model()->IsVisible(m_view, entry))
            m_startEntry = entry;
    SyncVerThumb();
    if (entry == m_cursor)
    {
        // The cursor may have moved under a collapsed parent; it then goes to the nearest ancestor
        // that is visible, or else to the start entry.
        if (!Model()->IsVisible(m_view, entry))
        {
            LboxEntry* a = m_view->GetParent(entry);
            while (a && !Model()->IsVisible(m_view, a))
                a = m_view->GetParent(a);
            SetCursor(a ? a : m_startEntry, TRUE);
        }
        ShowCursor(TRUE);
    }
    if (IsEntryInView(entry))
        InvalidateOutput();
}

void LboxImpl::Clear()
{
    // Comes first, while m_cursor still names the entry the cursor is drawn on.
    ShowCursor(FALSE);
    m_cursor = nullptr;
    m_startEntry = nullptr;
    m_activeButton = nullptr;
    m_activeEntry = nullptr;
    m_anchor = nullptr;
    m_vScroll.Hide();
    m_vScrollShown = FALSE;
    m_vScroll.SetRange(Range(0, 0));
    m_vScroll.SetThumbPos(0);
    Resize();
    if (m_view->GetStyle() & LBOXSTYLE_HSCROLL)
    {
        m_hScroll.SetRange(Range(0, 0));
        m_hScroll.SetThumbPos(0);
        // A map mode without an origin undoes the horizontal scrolling, matching the thumb set to
        // 0.
        m_view->SetMapMode(MapMode(MAP_PIXEL));
    }
    m_view->SetClipRegion();
}

void LboxImpl::EntryExpanded(LboxEntry* entry)
{
    if (!PaintsNow())
        return;
    ShowCursor(FALSE);
    const LONG line = GetEntryLine(entry);
    // All lines below the entry move down, so painting starts at its own line and runs to the
    // bottom.
    if (line >= 0 && line < m_outputSize.Height())
        InvalidateFrom(line);
    UpdateVScroll();
    ShowVerSBar();
    ShowCursor(TRUE);
}

void LboxImpl::CollapsingEntry(LboxEntry* entry)
{
    if (!Model()->IsVisible(m_view, entry) || !m_startEntry)
        return;
    SelectAll(FALSE, TRUE, TRUE);
    const LONG line = GetEntryLine(entry);
    // The entry is off the page and the top line lies inside its subtree. That line is about to
    // vanish, so the entry takes its place as start.
    if ((line < 0 || line >= m_outputSize.Height()) && Model()->IsDescendant(entry, m_startEntry))
    {
        m_startEntry = entry;
        InvalidateOutput();
    }
    else if (line >= 0 && line < m_outputSize.Height())
        InvalidateFrom(line);
}

void LboxImpl::EntryCollapsed(LboxEntry* entry)
{
    const LONG before = m_vScroll.GetThumbPos();
    UpdateVScroll();
    // The thumb moved because the start entry's position or the shorter range changed, so the
    // start is read back from it.
    if (m_vScroll.GetThumbPos() != before)
        SetStartFromThumb();
    else
        SyncVerThumb();
    // A cursor in the closed subtree moves to the entry, and the cursor flag moves with it so that
    // one entry carries it.
    if (m_cursor && Model()->IsDescendant(entry, m_cursor))
    {
        if (LboxNodeState* state = m_view->GetState(m_cursor))
            state->SetFlags(state->GetFlags() & ~LBOXSTATE_CURSOR);
        m_cursor = entry;
        if (LboxNodeState* state = m_view->GetState(m_cursor))
            state->SetFlags(state->GetFlags() | LBOXSTATE_CURSOR);
    }
    ShowVerSBar();
    FillView();
    ShowCursor(TRUE);
    // CollapsingEntry cleared the selection, so the current entry is selected again.
    if (PaintsNow() && m_cursor)
        m_view->Select(m_cursor, TRUE);
}

// Repaints for either change, selected or deselected; the state itself is kept elsewhere.
void LboxImpl::EntrySelected(LboxEntry* entry, BOOL)
{
    if (IsEntryInView(entry))
        InvalidateEntry(entry);
}
