// The tree control's columns and painting: its tab stops, the geometry of items and of the
// focus rectangle, one entry's painting with its expand button, and the drop emphasis.
#include "setup/ui/treelist/LboxButtonData.h"
#include "setup/ui/treelist/LboxItems.h"
#include "setup/ui/treelist/TreeLboxControl.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr ColorName kHighlightColour = 22;
constexpr ColorName kHighlightTextColour = 23;
constexpr ColorName kEntryFieldColour = 29;
constexpr ColorName kWindowTextColour = 30;
// Stands for the next tab's position when there is none; GetFocusRect cuts it down to the window's
// edge.
constexpr LONG kNoNextTab = 0x0FFFFFFF;
} // namespace

void TreeLboxControl::AddTab(LONG pos, USHORT flags, LONG value)
{
    // The cached focus width is derived from tab positions, so a new tab makes it stale.
    ForgetFocusWidth();
    LboxTab tab;
    tab.m_pos = pos;
    tab.m_value = value;
    tab.m_flags = flags;
    if (m_treeFlags & LBOXTREE_USESEL)
    {
        // The size before push_back is the index the new tab will get. The selection range
        // overrides the caller's flag: with a range of 1 to 2, tab 0 loses LBOXTAB_SHOW_SELECTION
        // and tabs 1 and 2 gain it.
        const USHORT index = static_cast<USHORT>(m_tabs.size());
        if (index >= m_firstSelTab && index <= m_lastSelTab)
            tab.m_flags |= LBOXTAB_SHOW_SELECTION;
        else
            tab.m_flags &= ~LBOXTAB_SHOW_SELECTION;
    }
    m_tabs.push_back(tab);
}

void TreeLboxControl::ClearTabs()
{
    m_tabs.clear();
}

// Returns the centre of the node image column and sets check to the centre of the check button
// column, or to -1 if there is none. With root buttons 10 wide, an indent of 20 and images 16
// wide, the result is 5 + 20 + 2 = 27. A check button 14 wide gives check = 32 and a result of 32
// + 7 + 8 + 3 = 50.
LONG TreeLboxControl::FirstColumn(LONG& check) const
{
    const LONG bw = m_impl->GetExpandedButton().GetSizePixel().Width();
    const LONG cw =
        (m_treeFlags & LBOXTREE_CHKBTN) && m_checkButtonData ? m_checkButtonData->GetImageSize().Width() : 0;
    const LONG hc = cw / 2;
    const LONG hn = m_maxNodeImageWidth / 2;
    const BOOL root = (m_style & (LBOXSTYLE_LINESATROOT | LBOXSTYLE_BUTTONSATROOT)) != 0;
    const BOOL buttons = (m_style & LBOXSTYLE_HASBUTTONS) != 0;
    check = -1;
    if (!cw)
        return buttons && root ? bw / 2 + m_indent + 2 : hn + 2;
    check = buttons && root ? m_indent + bw + 2 : hc + 2;
    return check + hc + hn + 3;
}

USHORT TreeLboxControl::SetTabs()
{
    m_treeFlags &= ~LBOXTREE_RECALCTABS;
    ForgetFocusWidth();
    ClearTabs();
    LONG check = -1;
    const LONG c = FirstColumn(check);
    // When present, this tab comes first and is dynamic, so GetNodeTab finds it instead of the
    // image tab, and the expand button is placed relative to it.
    if (check >= 0)
        AddTab(check, LBOXTAB_PUSHABLE | LBOXTAB_ADJUST_CENTER | LBOXTAB_DYNAMIC);
    const LONG hn = m_maxNodeImageWidth / 2;
    AddTab(c, LBOXTAB_DYNAMIC | LBOXTAB_ADJUST_CENTER);
    // The image is centred on c, so the text starts half an image further on plus a gap of 5; with
    // c = 27 and images 16 wide that is 40. Without images the gap is dropped.
    AddTab(c + hn + (m_maxNodeImageWidth ? 5 : 0),
           LBOXTAB_DYNAMIC | LBOXTAB_ADJUST_LEFT | LBOXTAB_SHOW_SELECTION | LBOXTAB_EDITABLE);
    // The button offset goes with the columns; PaintEntry has it worked out again when it reads
    // kGeometryUnknown.
    m_impl->ResetButtonGeometry();
    return 0;
}

// Repeats the formula of the text tab in SetTabs without needing the tabs to be built, so the two
// must change together.
LONG TreeLboxControl::GetTextColumnPos() const
{
    LONG check = -1;
    return FirstColumn(check) + m_maxNodeImageWidth / 2 + (m_maxNodeImageWidth ? 5 : 0);
}

LONG TreeLboxControl::GetTabPos(const LboxEntry* entry, const LboxTab* tab) const
{
    LONG pos = tab->m_pos;
    // Only dynamic tabs move with the depth: position 40 at depth 2 with an indent of 20 becomes
    // 80.
    if (tab->m_flags & LBOXTAB_DYNAMIC)
        pos += static_cast<LONG>(GetModel()->GetDepth(entry)) * m_indent;
    return pos;
}

const LboxTab* TreeLboxControl::GetNodeTab() const
{
    for (const LboxTab& tab : m_tabs)
        if (tab.m_flags & LBOXTAB_DYNAMIC)
            return &tab;
    return nullptr;
}

USHORT TreeLboxControl::GetNodeTabIndex() const
{
    const LboxTab* tab = GetNodeTab();
    // The tabs lie contiguously in the vector, so the pointer difference is the index; 0xFFFF
    // means that no tab is dynamic.
    return tab ? static_cast<USHORT>(tab - m_tabs.data()) : 0xFFFF;
}

// Shifts a text left by the width of what precedes its separator, so that separators line up on
// the tab: "12.5" moves by the width of "12". A point takes precedence over a comma, and a text
// with neither starts at the tab.
LONG TreeLboxControl::NumericOffset(const LboxItem* item) const
{
    if (!item || item->GetType() != LBOXITEM_STRING)
        return 0;
    const String& text = static_cast<const LboxStringItem*>(item)->GetText();
    const char* s = text.GetStr();
    const char* sep = std::strchr(s, '.');
    if (!sep)
        sep = std::strchr(s, ',');
    if (!sep)
        return 0;
    return -GetTextSize(text, 0, static_cast<USHORT>(sep - s)).Width();
}

LboxItem* TreeLboxControl::GetItemAt(LboxEntry* entry, LONG x, USHORT* tabIndex)
{
    RecalcTabsIfDirty();
    LboxEntryState* state = GetEntryState(entry);
    if (!state)
        return nullptr;
    const USHORT count = std::min<USHORT>(entry->GetItemCount(), GetTabCount());
    for (USHORT i = 0; i < count; ++i)
    {
        const LboxTab& tab = m_tabs[i];
        const LboxItemSize* size = state->GetSize(i);
        if (!size)
            break;
        LboxItem* item = entry->GetItemAt(i);
        const LONG offset =
            (tab.m_flags & LBOXTAB_ADJUST_NUMERIC) ? NumericOffset(item) : tab.AlignOffset(size->m_width);
        const LONG left = GetTabPos(entry, &tab) + offset;
        LONG right = left + size->m_width;
        // An item reaches at most to the next tab: one at 40 with a width of 100 and the next tab
        // at 90 is hit from 40 to 89.
        if (i + 1 < GetTabCount())
            right = std::min(right, GetTabPos(entry, &m_tabs[i + 1]));
        if (x >= left && x < right)
        {
            if (tabIndex)
                *tabIndex = i;
            return item;
        }
    }
    return nullptr;
}

Rectangle TreeLboxControl::GetFocusRect(LboxEntry* entry, LONG y)
{
    RecalcTabsIfDirty();
    const LONG h = m_entryHeight;
    // The last visible x in the scrolled coordinates: a width of 200 and an origin of -30 give
    // 229.
    const LONG limit = m_impl->GetOutputSize().Width() - 1 - GetMapMode().GetOrigin().X();
    if (!(m_treeFlags & LBOXTREE_USESEL))
    {
        // Without a selection range the first tab that shows the selection decides. The frame
        // leaves one pixel on each side: an item covering 40 to 89 gets 39 to 90. If no tab
        // qualifies, the whole line is framed.
        for (USHORT i = 0; i < GetTabCount(); ++i)
        {
            if (!(m_tabs[i].m_flags & LBOXTAB_SHOW_SELECTION))
                continue;
            LboxEntryState* state = GetEntryState(entry);
            const LboxItemSize* size = state ? state->GetSize(i) : nullptr;
            const LONG w = size ? size->m_width : 0;
            const LONG left = std::max<LONG>(0, GetTabPos(entry, &m_tabs[i]) + m_tabs[i].AlignOffset(w) - 1);
            const LONG right = std::min(left + w + 1, limit);
            return Rectangle(left, y, right, y + h - 1);
        }
        return Rectangle(0, y, std::max<LONG>(0, limit), y + h - 1);
    }
    const LONG left =
        m_firstSelTab == 0 || m_firstSelTab >= GetTabCount() ? 0 : GetTabPos(entry, &m_tabs[m_firstSelTab]);
    LONG width = m_focusWidth;
    // Here width is a right edge, not an extent: the position of the tab after the range, or the
    // window's edge if that is nearer. The stored value is reused only while it is not negative
    // and the range starts at tab 0.
    if (width < 0 || m_firstSelTab != 0)
    {
        const ULONG after = static_cast<ULONG>(m_lastSelTab) + 1;
        width = after < GetTabCount() ? GetTabPos(entry, &m_tabs[after]) : kNoNextTab;
        if (width > limit)
            width = limit;
        m_focusWidth = width;
    }
    return Rectangle(left, y, std::max(left, width), y + h - 1);
}

Point TreeLboxControl::GetEntryPos(LboxEntry* entry) const
{
    return Point(0, m_impl->GetEntryLine(entry));
}

// Paints the items whose tab shares a flag with tabMask and returns the right end of the widest
// reach of the entry's items, or 0 if the entry has no view state.
LONG TreeLboxControl::PaintEntry(LboxEntry* entry, LONG y, USHORT tabMask)
{
    RecalcTabsIfDirty();
    LboxEntryState* state = GetEntryState(entry);
    if (!state)
        return 0;
    const Font normal = GetFont();
    Font highlight = normal;
    highlight.SetColor(Color(kHighlightTextColour));
    const Brush background = GetBackgroundBrush();
    const BOOL selected = state->IsSelected();
    const LONG h = m_entryHeight;
    const LONG outRight = m_impl->GetOutputSize().Width() - 1 - GetMapMode().GetOrigin().X();
    const BOOL range = (m_treeFlags & LBOXTREE_USESEL) != 0;
    LONG end = 0;
    Push();
    // The backgrounds are drawn with DrawRect, which would outline them if a pen were set.
    SetPen(Pen(PEN_NULL));
    const USHORT count = std::min<USHORT>(entry->GetItemCount(), GetTabCount());
    for (USHORT i = 0; i < count; ++i)
    {
        const LboxTab& tab = m_tabs[i];
        LboxItem* item = entry->GetItemAt(i);
        const LboxItemSize* size = state->GetSize(i);
        if (!item || !size)
            continue;
        const LONG offset =
            (tab.m_flags & LBOXTAB_ADJUST_NUMERIC) ? NumericOffset(item) : tab.AlignOffset(size->m_width);
        const LONG x = GetTabPos(entry, &tab) + offset;
        // Measured before the mask is tested, so a partial paint still returns the full extent.
        end = std::max(end, x + size->m_width);
        if (!(tab.m_flags & tabMask))
            continue;
        const BOOL nodeMarked =
            item->GetType() == LBOXITEM_NODEIMAGE && (entry->GetFlags() & LBOXENTRY_MARKED);
        Brush brush = background;
        if (selected && (tab.m_flags & LBOXTAB_SHOW_SELECTION))
        {
            if (nodeMarked)
                brush = Brush(Color(kHighlightTextColour), Color(kHighlightColour), BRUSH_UPDIAG);
            else
            {
                brush = Brush(Color(kHighlightColour), BRUSH_SOLID);
                if (item->GetType() == LBOXITEM_STRING)
                    OutputDevice::SetFont(highlight);
            }
        }
        else
        {
            if (nodeMarked)
                brush = Brush(Color(kWindowTextColour), Color(kEntryFieldColour), BRUSH_UPDIAG);
            // An earlier selected string in this entry may have left the highlight font set.
            if (item->GetType() == LBOXITEM_STRING)
                OutputDevice::SetFont(normal);
        }
        Rectangle back;
        if (range)
        {
            // With a range the background fills the whole column: tabs at 40 and 90 give 40 to 89,
            // the first column starts at 0 and the last runs to the window's edge. Otherwise only
            // the item's own width is filled.
            const LONG left = i == 0 ? 0 : GetTabPos(entry, &tab);
            LONG right = i + 1 < GetTabCount() ? GetTabPos(entry, &m_tabs[i + 1]) - 1 : outRight;
            right = std::min(right, outRight);
            back = Rectangle(left, y, right, y + h - 1);
        }
        else
            back = Rectangle(Point(x, y), Size(size->m_width, h));
        if (!(range && i == 0 && m_firstSelTab > 0))
        {
            SetFillInBrush(brush);
            DrawRect(back);
        }
        item->Paint(Point(x, y + (h - size->m_height) / 2), *this, state->GetFlags(), entry);
    }
    OutputDevice::SetFont(normal);
    // The frame comes after the items so that their backgrounds do not cover it, and the null
    // brush keeps it from covering them.
    if (state->IsFramed())
    {
        SetFillInBrush(Brush(BRUSH_NULL));
        SetPen(Pen(Color(kWindowTextColour), 0, PEN_SOLID));
        DrawRect(GetFocusRect(entry, y));
    }
    const LboxTab* nodeTab = GetNodeTab();
    const BOOL expandable = entry->HasChildren() || entry->HasChildrenOnDemand();
    // Children on demand count as well, so an entry can show a button before it has any. Top-level
    // entries need LBOXSTYLE_BUTTONSATROOT besides LBOXSTYLE_HASBUTTONS.
    if (!(entry->GetFlags() & LBOXENTRY_NOCHILDREN) && (m_style & LBOXSTYLE_HASBUTTONS) && nodeTab &&
        expandable && ((m_style & LBOXSTYLE_BUTTONSATROOT) || GetModel()->GetDepth(entry) > 0) &&
        (tabMask & nodeTab->m_flags))
    {
        if (m_impl->GetButtonOffset() == LboxImpl::kGeometryUnknown)
            m_impl->UpdateButtonGeometry();
        const Image& button =
            state->IsExpanded() ? m_impl->GetExpandedButton() : m_impl->GetCollapsedButton();
        const LONG bx = GetTabPos(entry, nodeTab) + m_impl->GetButtonOffset();
        LuDrawImage(this, Point(bx, y + (h - button.GetSizePixel().Height()) / 2), button, 0);
    }
    Pop();
    return end;
}

LboxEntry* TreeLboxControl::GetDropTarget(const Point& pos)
{
    const LONG outHeight = m_impl->GetOutputSize().Height();
    // Near the edges the list scrolls by a line: with a height of 200, up to Y 11 it goes back and
    // from Y 189 it goes on. The emphasis is taken away first, because its line could not be
    // inverted back at the same place after scrolling.
    if (pos.Y() <= 11)
    {
        ShowTargetEmphasis(m_emphasisEntry, FALSE);
        m_impl->ScrollLines(-1);
    }
    else if (pos.Y() > outHeight - 12)
    {
        ShowTargetEmphasis(m_emphasisEntry, FALSE);
        m_impl->ScrollLines(1);
    }
    LboxEntry* entry = m_impl->GetEntry(pos);
    // Null means a drop above the first entry, offered only in the top six pixels. A position on
    // no entry falls back to the last visible one.
    if (entry && (m_dragDropMode & LBOXDD_ENABLE_TOP) && entry == First() && pos.Y() < 6)
        return nullptr;
    return entry ? entry : Entry(GetModel()->LastVisible(this));
}

void TreeLboxControl::ShowTargetEmphasis(LboxEntry* entry, BOOL show)
{
    const BOOL shown = (m_ctlFlags & LBOXCTL_EMPHASIS) != 0;
    // Inverting is its own reverse, so a repeated show would erase the line and a repeated hide
    // would draw one.
    if (show == shown)
        return;
    LONG y = 1;
    if (entry)
    {
        const LONG line = m_impl->GetEntryLine(entry);
        // The line runs along the entry's last pixel row: an entry at 40 with a height of 20 gives
        // 59. A negative position draws nothing, though the flag still changes; a null entry puts
        // the line at 1, at the top.
        y = line < 0 ? -1 : line + m_entryHeight - 1;
    }
    if (y >= 0)
    {
        // Inverted: the second call takes the line away again.
        const LONG origin = -GetMapMode().GetOrigin().X();
        Push();
        SetRasterOp(ROP_INVERT);
        SetPen(Pen(Color(COL_BLACK), 0, PEN_SOLID));
        DrawLine(Point(origin, y), Point(origin + m_impl->GetOutputSize().Width() - 1, y));
        Pop();
    }
    m_ctlFlags = show ? (m_ctlFlags | LBOXCTL_EMPHASIS) : (m_ctlFlags & ~LBOXCTL_EMPHASIS);
}
