// The tool box in the docking protocol: where a drag docks it, the change of align, and the
// table of floating sizes that lets a floating box take only shapes its items fill.
#include "gui/controls/ToolBox.h"

#include "gui/base/System.h"

#include <algorithm>

void ToolBox::SetAlign(ToolBoxAlign align)
{
    if (align == m_align)
        return;
    m_align = align;
    // A floating box keeps its horizontal, wrapping layout, so the new align is just stored;
    // ToggleFloatingMode reads it when the box docks.
    if (IsFloatingMode())
        return;
    if (IsHorizontalAlign(align))
        m_state |= TBSTATE_HORZ;
    else
        m_state &= ~TBSTATE_HORZ;
    m_state |= TBSTATE_CALCSIZES | TBSTATE_FORMAT;
    if (ImplCanDraw())
        Invalidate();
}

// Notes what the drag starts from. Docking overwrites m_dockingAlign while the pointer moves, and
// EndDocking applies the noted values unless the drag was cancelled.
void ToolBox::StartDocking()
{
    m_dockingAlign = m_align;
    m_dockingLines = m_lineCount;
    if (IsFloatingMode())
    {
        m_state |= TBSTATE_LASTFLOAT;
        m_floatLines = m_visibleLines;
    }
    else
        m_state &= ~TBSTATE_LASTFLOAT;
    DockingWindow::StartDocking();
}

// Returns TRUE if the box would float at the point and gives rect the size it would take. The
// outcome is kept in m_dockingAlign and TBSTATE_LASTFLOAT; m_align itself changes no earlier than
// EndDocking.
BYTE ToolBox::Docking(const Point& pos, Rectangle& rect)
{
    if (m_state & TBSTATE_CUSTOMIZEDRAG)
        return FALSE;
    DockingWindow::Docking(pos, rect);
    bool floating = true;
    if (m_outerDockingArea.IsInside(pos) && !IsDockInhibited())
    {
        const Rectangle& inner = m_innerDockingArea;
        Rectangle r = inner;
        // W is the thickness of the box docked at a side, H at the top or bottom. Half of it is
        // taken off the inner area, so the docking band reaches inwards: with an inner Left of 100
        // and W 40, points of the outer area left of 120 dock.
        const LONG W = CalcSize(m_lineCount, SIZE_VERT).Width();
        const LONG H = CalcSize(m_lineCount, SIZE_HORZ).Height();
        r.Left() += W / 2;
        r.Right() -= W / 2;
        r.Top() += H / 2;
        r.Bottom() -= H / 2;
        // At the edge where the box is docked now, the half is given back; in that example the
        // left band of a box docked left ends at 100.
        if (!IsFloatingMode())
            switch (m_align)
            {
            case BOXALIGN_LEFT:
                r.Left() -= W / 2;
                break;
            case BOXALIGN_TOP:
                r.Top() -= H / 2;
                break;
            case BOXALIGN_RIGHT:
                r.Right() += W / 2;
                break;
            default:
                r.Bottom() += H / 2;
                break;
            }
        // Bands that meet would turn the rectangle inside out, so on that axis the full inner area
        // is used instead.
        if (r.Left() >= r.Right())
        {
            r.Left() = inner.Left();
            r.Right() = inner.Right();
        }
        if (r.Top() >= r.Bottom())
        {
            r.Top() = inner.Top();
            r.Bottom() = inner.Bottom();
        }
        if (!r.IsInside(pos))
        {
            floating = false;
            const LONG dx = pos.X() - r.Left(), dy = pos.Y() - r.Top();
            const LONG rw = r.GetWidth(), rh = r.GetHeight();
            // Bit 1 stands for the lower half and bit 0 for the right half. In quadrant 0 the
            // smaller offset wins: dx -10 and dy 50 give the left edge, dx 50 and dy -10 the top.
            const int q = (dy > rh / 2 ? 2 : 0) + (dx > rw / 2 ? 1 : 0);
            ToolBoxAlign align = BOXALIGN_TOP;
            switch (q)
            {
            case 0:
                align = dx >= dy ? BOXALIGN_TOP : BOXALIGN_LEFT;
                break;
            case 1:
                align = rw - dx < dy ? BOXALIGN_RIGHT : BOXALIGN_TOP;
                break;
            case 2:
                align = rh - dy < dx ? BOXALIGN_BOTTOM : BOXALIGN_LEFT;
                break;
            default:
                if (pos.X() >= r.Right() && pos.Y() >= r.Bottom())
                    align = rw - dx > rh - dy ? BOXALIGN_RIGHT : BOXALIGN_BOTTOM;
                else if (pos.X() >= r.Right())
                    align = BOXALIGN_RIGHT;
                else
                    align = BOXALIGN_BOTTOM;
                break;
            }
            m_dockingAlign = align;
            const Size outer = m_outerDockingArea.GetSize();
            rect.SetSize(IsHorizontalAlign(align) ? Size(outer.Width(), H) : Size(W, outer.Height()));
        }
    }
    if (floating)
    {
        m_dockingAlign = m_align;
        // The size is computed on the change from docked to floating; later floating steps keep
        // the size they are given. Zero lines asks for m_floatLines, or for m_lineCount if that is
        // 0 too.
        if (!(m_state & TBSTATE_LASTFLOAT))
        {
            USHORT lines = 0;
            rect.SetSize(CalcFloatingWindowSize(lines));
        }
    }
    if (!rect.IsInside(pos))
    {
        const LONG ox = rect.Left() - pos.X(), oy = rect.Top() - pos.Y();
        if (pos.X() < rect.Left() || pos.X() > rect.Right())
            rect.SetPos(Point(pos.X() - 5, pos.Y() + oy));
        if (pos.Y() < rect.Top() || pos.Y() > rect.Bottom())
            rect.SetPos(Point(pos.X() + ox, pos.Y() - 5));
    }
    if (floating)
        m_state |= TBSTATE_LASTFLOAT;
    else
        m_state &= ~TBSTATE_LASTFLOAT;
    return floating ? TRUE : FALSE;
}

void ToolBox::EndDocking(const Rectangle& rect, BYTE floating)
{
    if (!IsDockingCancelled())
    {
        if (m_lineCount != m_dockingLines)
            SetLineCount(m_dockingLines);
        if (m_align != m_dockingAlign)
            SetAlign(m_dockingAlign);
    }
    DockingWindow::EndDocking(rect, floating);
}

BYTE ToolBox::PrepareToggleFloatingMode()
{
    return DockingWindow::PrepareToggleFloatingMode();
}

void ToolBox::ToggleFloatingMode()
{
    DockingWindow::ToggleFloatingMode();
    const bool wasHorz = IsHorizontal();
    if (FloatingWindow* frame = GetFloatingWindow())
    {
        m_state |= TBSTATE_HORZ | TBSTATE_WRAP;
        if (!wasHorz)
            m_state |= TBSTATE_CALCSIZES;
        // m_floatLines is passed by reference and comes back as a line count the table really has.
        frame->SetOutputSizePixel(CalcFloatingWindowSize(m_floatLines));
    }
    else
    {
        if (m_style & WB_TOOLBOX_SCROLL)
            m_state |= TBSTATE_WRAP;
        else
            m_state &= ~TBSTATE_WRAP;
        if (IsHorizontalAlign(m_align))
            m_state |= TBSTATE_HORZ;
        else
            m_state &= ~TBSTATE_HORZ;
        if (wasHorz != IsHorizontal())
            m_state |= TBSTATE_CALCSIZES;
    }
    const Size out = GetOutputSizePixel();
    m_outWidth = out.Width();
    m_outHeight = out.Height();
    // FormatItems returns at once without this bit. The output size has to be read before it runs,
    // since the line breaks depend on it.
    m_state |= TBSTATE_FORMAT;
    FormatItems(FALSE);
}

// Plays through the shapes of a floating box, from the narrowest with the most lines down to one
// line, by asking CalcBreaks for growing widths. It borrows the orientation and wrap bits and the
// items' line marks and puts them back at the end. The table lasts until FormatItems drops it in
// its next pass.
void ToolBox::ImplBuildFloatSizes()
{
    // The table is of a floating box: horizontal lines that wrap.
    const ULONG savedState = m_state;
    if (!IsHorizontal())
        m_state |= TBSTATE_CALCSIZES;
    m_state |= TBSTATE_HORZ | TBSTATE_WRAP;
    ImplCalcButtonSize();
    std::vector<bool> starts;
    for (const auto& item : m_items)
        starts.push_back(item->lineStart);

    LONG w = m_buttonWidth;
    for (const auto& item : m_items)
    {
        if (!item->visible)
            continue;
        if (item->window)
            w = std::max(w, item->window->GetSmallSizePixel().Width());
        if (item->type == TOOLBOXITEM_BUTTON)
            w = std::max(w, item->extent);
    }
    const LONG limit = System::GetDesktopRectPixel().GetWidth() - 10;
    LONG longest = 0;
    USHORT lines = CalcBreaks(w, &longest);
    auto table = std::make_unique<std::vector<ToolBoxFloatSize>>();
    while (lines)
    {
        ToolBoxFloatSize entry;
        entry.height = CalcSize(lines, SIZE_FLOAT).Height();
        entry.lines = lines;
        if (w >= limit)
        {
            entry.width = limit;
            --lines;
        }
        else
        {
            // The 8 pixels are those FormatItems takes off again for a bordered floating box, 4 at
            // either end of a line.
            entry.width = longest + 8;
            --lines;
            if (lines)
            {
                USHORT count = 0;
                do
                {
                    w += m_buttonWidth;
                    count = CalcBreaks(w, &longest);
                } while (count > lines && count != 1 && w < limit);
                // One step in width can save several lines. If 5 lines become 3, there is no entry
                // for 4, because no width tried gave 4.
                if (count < lines)
                    lines = count;
            }
        }
        table->push_back(entry);
    }
    for (std::size_t i = 0; i < m_items.size(); ++i)
        m_items[i]->lineStart = starts[i];
    const bool turned = (savedState & TBSTATE_HORZ) == 0;
    m_state = (m_state & ~(TBSTATE_HORZ | TBSTATE_WRAP)) | (savedState & (TBSTATE_HORZ | TBSTATE_WRAP));
    if (turned)
        m_state |= TBSTATE_CALCSIZES;
    m_floatSizes = std::move(table);
}

Size ToolBox::CalcFloatingWindowSize(USHORT& lines)
{
    if (!m_floatSizes)
        ImplBuildFloatSizes();
    if (lines == 0)
        lines = m_floatLines ? m_floatLines : m_lineCount;
    const std::vector<ToolBoxFloatSize>& table = *m_floatSizes;
    if (table.empty())
        return Size(0, 0);
    // Entries run from many lines to few, so the first one not above the request is the closest:
    // with entries for 5, 3 and 1 lines, a request for 4 gets 3.
    for (const ToolBoxFloatSize& entry : table)
        if (entry.lines <= lines)
        {
            lines = entry.lines;
            return Size(entry.width, entry.height);
        }
    lines = table.back().lines;
    return Size(table.back().width, table.back().height);
}

void ToolBox::Resizing(Size& size)
{
    if (!m_floatSizes)
        ImplBuildFloatSizes();
    if (m_lastSizingHeight == 0)
        m_lastSizingHeight = m_outHeight;
    const USHORT most = m_floatSizes->empty() ? 1 : m_floatSizes->front().lines;
    Size answer;
    // An unchanged height means that the width is being dragged. The search starts at one line,
    // the widest shape, and adds lines until the width fits: with shapes 300, 160 and 110 wide, a
    // width of 200 gives two lines.
    if (size.Height() == m_lastSizingHeight || size.Height() == m_outHeight)
    {
        USHORT n = 1;
        USHORT lines = n;
        answer = CalcFloatingWindowSize(lines);
        while (size.Width() < answer.Width() && n < most)
        {
            lines = ++n;
            answer = CalcFloatingWindowSize(lines);
        }
    }
    else
    {
        USHORT lines = std::max<USHORT>(1, CalcLines(size.Height()));
        answer = CalcFloatingWindowSize(lines);
    }
    size = answer;
    // The next step compares with this height to tell a width drag from a height drag; Resize sets
    // it back to 0.
    m_lastSizingHeight = answer.Height();
}
