// The tool box's layout: one uniform button size, line breaks, the window size for a number of
// lines, and the lazy layout pass that places the items and repaints what moved.
#include "gui/controls/ToolBox.h"

#include "gui/controls/ToolBoxFaces.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinSysValues.h"

#include <algorithm>

namespace
{
// Line length for boxes that do not wrap and for measuring an unbroken line, long enough that
// lines normally end just at break items.
constexpr LONG kUnbrokenLength = 32765;

// CalcBreaks marks line starts as it goes; size queries keep the last layout's marks.
class LineStartsKept
{
public:
    // Meant to live on the stack around a CalcBreaks call. The item list is held by reference and
    // has to outlive this object.
    explicit LineStartsKept(const std::vector<std::unique_ptr<ToolItem>>& items) : m_items(items)
    {
        for (const auto& item : items)
            m_starts.push_back(item->lineStart);
    }
    ~LineStartsKept()
    {
        for (std::size_t i = 0; i < m_items.size() && i < m_starts.size(); ++i)
            m_items[i]->lineStart = m_starts[i];
    }

private:
    const std::vector<std::unique_ptr<ToolItem>>& m_items;
    std::vector<bool> m_starts;
};
} // namespace

BOOL ToolBox::ImplCanDraw() const
{
    const Window* parent = GetDockingParent();
    return IsVisible() && (!parent || parent->IsVisible()) && GetUpdateMode();
}

LONG ToolBox::ImplLineHeight() const
{
    // A window may be 2 pixels higher than the buttons before it raises the line: with buttons of
    // 22, a window of 24 keeps 22 and one of 26 gives 24.
    return std::max(m_buttonHeight, m_windowHeight - 2);
}

// Measures the items for the current orientation and returns TRUE if the uniform button size
// changed. An item that should not stretch the others puts its length along the line into extent;
// an extent of 0 means that the uniform size applies. The work is done while TBSTATE_CALCSIZES is
// set and leaves TBSTATE_FORMAT set, so a layout pass has to follow.
BOOL ToolBox::ImplCalcButtonSize()
{
    if (!(m_state & TBSTATE_CALCSIZES))
        return FALSE;
    const LONG textHeight = GetTextSize(String()).Height();
    const bool horz = IsHorizontal();
    // The default size of an empty button, with bit TIB_LEFT and without.
    const auto defaultSize = [this, textHeight](bool left)
    {
        switch (m_buttonType)
        {
        case BUTTON_TEXT:
            return Size(40, textHeight);
        case BUTTON_SYMBOLTEXT:
            return Size(40, left ? textHeight : textHeight + 15);
        default:
            return Size(16, 15);
        }
    };
    LONG maxW = 0, maxH = 0;
    if (m_items.empty())
    {
        const Size d = defaultSize(false);
        maxW = d.Width();
        maxH = d.Height();
    }
    else
    {
        maxW = maxH = 8;
        m_windowHeight = 0;
        for (auto& ptr : m_items)
        {
            ToolItem& item = *ptr;
            if (item.type != TOOLBOXITEM_BUTTON)
                continue;
            const bool hasImage = !!item.image;
            const bool hasText = item.text.Len() != 0;
            LONG w = 0, h = 0;
            item.extent = 0;
            if (hasImage || hasText)
            {
                item.empty = false;
                const Size image = hasImage ? item.image.GetSizePixel() : Size(0, 0);
                switch (m_buttonType)
                {
                case BUTTON_SYMBOL:
                    if (hasImage)
                    {
                        w = image.Width();
                        h = image.Height();
                    }
                    else
                    {
                        // Text in a symbol box gets a length of its own. As w stays 0, a long text
                        // does not widen the picture buttons.
                        const Size text = GetCtrlTextSize(item.text);
                        h = text.Height() - 2;
                        item.extent = text.Width() + 2;
                    }
                    break;
                case BUTTON_TEXT:
                    if (hasText || !hasImage)
                    {
                        const Size text = GetCtrlTextSize(item.text);
                        w = text.Width() + 2;
                        h = text.Height();
                    }
                    else if (horz)
                    {
                        // The picture's length along the line goes into extent and the other
                        // dimension into the uniform size, so the two swap with the orientation.
                        h = image.Height();
                        item.extent = image.Width();
                    }
                    else
                    {
                        w = image.Width();
                        item.extent = image.Height();
                    }
                    break;
                default:
                {
                    const Size text = GetCtrlTextSize(item.text);
                    w = text.Width() + 2;
                    h = text.Height();
                    // With the picture beside the text the widths add up and the larger height
                    // counts; stacked, it is the other way round.
                    if (item.bits & TIB_LEFT)
                    {
                        w += image.Width();
                        h = std::max(h, image.Height());
                    }
                    else
                    {
                        h += image.Height();
                        w = std::max(w, image.Width());
                    }
                    break;
                }
                }
                if (item.extent == 0 && item.bits & TIB_AUTOSIZE)
                {
                    item.extent = w;
                    w = 0;
                }
            }
            else
            {
                const Size d = defaultSize((item.bits & TIB_LEFT) != 0);
                w = d.Width();
                h = d.Height();
                item.empty = true;
            }
            maxW = std::max(maxW, w);
            maxH = std::max(maxH, h);
            // The margin added further down reaches just the uniform size, so an extent needs its
            // own.
            if (item.extent)
                item.extent += 7;
            if (item.window)
                m_windowHeight = std::max(m_windowHeight, item.window->GetSmallSizePixel().Height());
        }
    }
    m_state &= ~TBSTATE_CALCSIZES;
    m_state |= TBSTATE_FORMAT;
    const LONG add = (m_outStyle & TOOLBOX_STYLE_FLAT) ? 6 : 7;
    maxW += add;
    maxH += add;
    // An unchanged size keeps the faces already held. In a symbol box without the flat style,
    // pictures of 16 by 15 give buttons of 23 by 22.
    if (maxW == m_buttonWidth && maxH == m_buttonHeight)
        return FALSE;
    m_buttonWidth = maxW;
    m_buttonHeight = maxH;
    ImplReplaceButtonDevice();
    return TRUE;
}

void ToolBox::ImplReplaceButtonDevice()
{
    USHORT flags = 4;
    if (m_style & WB_TOOLBOX_SQUARE)
        flags |= 2;
    if (IsLULook())
        flags |= 0x40;
    void* old = m_buttonDevice;
    // The new faces are taken before the old ones are released. If both are the same entry, its
    // count cannot drop to 0 in between, which would destroy the device just to draw it again.
    m_buttonDevice = ToolBoxFaces::Get(*this, m_buttonWidth, m_buttonHeight, flags, m_outStyle);
    ToolBoxFaces::Release(old);
}

// Fills line after line, sets the lineStart marks and returns the line count. On overflow the line
// ends at the last candidate, a place behind a non-button or before a window, so that groups of
// buttons stay together. Example: width 100, no overlap, two buttons of 30, a separator of 8, two
// more buttons. The fourth button would reach 128, so the walk goes back to the third; the result
// is 2 lines with a longest length of 60.
USHORT ToolBox::CalcBreaks(LONG width, LONG* maxLineWidth)
{
    const bool horz = IsHorizontal();
    const bool wrap = (m_state & TBSTATE_WRAP) != 0;
    const std::size_t count = m_items.size();
    LONG x = 0, maxLine = 0, candidateX = 0, lastO = 0;
    USHORT lines = 1;
    bool pending = false;
    std::size_t lastBreak = 0, candidate = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        ToolItem& item = *m_items[i];
        // The mark is set before hidden items are skipped and may sit on one of them. FormatItems
        // also counts the line before it looks at visibility, so both agree.
        item.lineStart = pending;
        pending = false;
        if (!item.visible)
            continue;
        LONG s = 0, o = 0;
        bool isWindow = false;
        switch (item.type)
        {
        case TOOLBOXITEM_BUTTON:
            o = m_overlap;
            s = item.extent ? item.extent : (horz ? m_buttonWidth : m_buttonHeight);
            if (horz && item.window)
            {
                const LONG ws = item.window->GetSmallSizePixel().Width();
                // A window wider than a wrapping line gives way to the item's button, and an item
                // without text and picture then takes no room. ImplItemSize has to decide the same
                // way, or the rectangles would not match the breaks.
                if (!wrap || ws <= width)
                {
                    s = ws;
                    o = 0;
                    isWindow = true;
                }
                else if (item.empty)
                    s = o = 0;
            }
            break;
        case TOOLBOXITEM_SPACE:
            o = m_overlap;
            s = horz ? m_buttonWidth : m_buttonHeight;
            break;
        case TOOLBOXITEM_SEPARATOR:
            s = item.separatorSize;
            break;
        default:
            break;
        }
        const bool brk = item.type == TOOLBOXITEM_BREAK || (wrap && x + s - o > width);
        if (brk)
        {
            ++lines;
            // Equal indexes mean that there is no candidate after the last break. The item then
            // starts the new line even if it is wider than the line, so the walk still moves on.
            if (item.type == TOOLBOXITEM_BREAK || candidate == lastBreak)
            {
                maxLine = std::max(maxLine, x + o);
                x = 0;
                candidate = lastBreak = i;
                item.lineStart = true;
            }
            else
            {
                maxLine = std::max(maxLine, candidateX);
                x = 0;
                // Moving lastBreak up to the candidate keeps the same place from being chosen
                // again, which would repeat the walk without end.
                lastBreak = candidate;
                pending = true;
                // Resume at the candidate: the loop's increment brings i there.
                i = candidate - 1;
                continue;
            }
        }
        else if (item.type != TOOLBOXITEM_BUTTON || isWindow)
        {
            candidateX = x;
            candidate = isWindow ? i : i + 1;
        }
        x += s - o;
        lastO = o;
    }
    // The overlap was taken off with the last item, but nothing follows that could cover it, so it
    // counts towards the line's length.
    maxLine = std::min(std::max(maxLine, x + lastO), width);
    if (maxLineWidth)
        *maxLineWidth = maxLine;
    return lines;
}

USHORT ToolBox::CalcLines(LONG size) const
{
    const LONG l = IsHorizontal() ? ImplLineHeight() : m_buttonWidth;
    if (m_style & WB_BORDER)
        size -= 4;
    LONG n = 0;
    // With spacing, n lines take n * l + 3 * (n - 1) pixels, hence the gap added to the size: for
    // lines of 22, 72 pixels give 75 / 25 = 3.
    if (m_style & WB_TOOLBOX_LINESPACING)
        n = (size + 3) / (l + 3);
    else
        n = l - m_overlap > 0 ? size / (l - m_overlap) : 0;
    // A size below one line, even a negative one, gives 0; Resizing and FormatItems raise that to
    // 1.
    return static_cast<USHORT>(std::clamp<LONG>(n, 0, 0xFFFF));
}

// Works out the size for a number of lines by switching the orientation bit for the length of the
// call. A box with the scroll style has no length of its own, so that dimension comes back as 0
// and gets no extra border either.
Size ToolBox::CalcSize(USHORT lines, USHORT kind)
{
    const ULONG savedState = m_state;
    const ToolBoxAlign savedAlign = m_align;
    if (kind == SIZE_HORZ || kind == SIZE_FLOAT)
        m_state |= TBSTATE_HORZ;
    else if (kind == SIZE_VERT)
        m_state &= ~TBSTATE_HORZ;
    // The stored button size belongs to one orientation. Turning the box forces a new measurement
    // here, and the mark set again on the way out makes the next use measure for the real
    // orientation.
    const bool turned = (m_state & TBSTATE_HORZ) != (savedState & TBSTATE_HORZ);
    if (turned)
        m_state |= TBSTATE_CALCSIZES;
    const LONG frame = kind == SIZE_FLOAT ? 0 : 1;
    ImplCalcButtonSize();
    const bool border = (m_style & WB_BORDER) != 0;
    const bool scroll = (m_style & WB_TOOLBOX_SCROLL) != 0;
    const LONG n = lines;
    // Lines stand 3 pixels apart or overlap by m_overlap. Two horizontal docked lines of 22 with a
    // border and an overlap of 1 take 44 - 1 + 6 = 49 pixels before the extra border.
    const LONG spacing = (m_style & WB_TOOLBOX_LINESPACING) ? 3 * (n - 1) : -(n - 1) * m_overlap;
    LONG w = 0, h = 0;
    LONG single = 0;
    if (!scroll)
    {
        // A size query must not disturb the line marks of the layout on screen, which CalcBreaks
        // overwrites.
        const LineStartsKept kept(m_items);
        CalcBreaks(kUnbrokenLength, &single);
    }
    if (IsHorizontal())
    {
        h = n * ImplLineHeight() + spacing + (border ? 2 * frame + 4 : 0);
        if (!scroll)
            w = single + (border ? 2 * frame + 8 : 0);
    }
    else
    {
        w = n * m_buttonWidth + spacing + (border ? 2 * frame + 4 : 0);
        if (!scroll)
            h = single + (border ? 2 * frame + 8 : 0);
    }
    if (w)
        w += 2 * m_extraBorderX;
    if (h)
        h += 2 * m_extraBorderY;
    if (kind != SIZE_CURRENT)
    {
        m_align = savedAlign;
        m_state = (m_state & ~TBSTATE_HORZ) | (savedState & TBSTATE_HORZ);
        if (turned)
            m_state |= TBSTATE_CALCSIZES;
    }
    return Size(w, h);
}

Size ToolBox::CalcWindowSizePixel(USHORT lines)
{
    return CalcSize(lines, SIZE_CURRENT);
}

Rectangle ToolBox::ImplInnerRect() const
{
    return Rectangle(m_frameLeft, m_frameTop, m_outWidth - m_frameRight - 1, m_outHeight - m_frameBottom - 1);
}

// Requests a layout pass. With full set the inner area is invalidated at once; otherwise the timer
// is started, and further requests before it fires join the same pass.
void ToolBox::ImplInvalidateLayout(BOOL recalc, BOOL full)
{
    if (recalc)
        m_state |= TBSTATE_CALCSIZES;
    if (full)
    {
        m_state |= TBSTATE_FORMAT;
        if (ImplCanDraw())
        {
            Invalidate(ImplInnerRect());
            m_timer.Stop();
        }
        return;
    }
    if (m_state & TBSTATE_FORMAT)
        return;
    m_state |= TBSTATE_FORMAT;
    if (ImplCanDraw())
        m_timer.Start();
}

void ToolBox::ImplUpdateItem(USHORT pos)
{
    if (!ImplCanDraw())
        return;
    const bool pending = (m_state & (TBSTATE_FORMAT | TBSTATE_CALCSIZES)) != 0;
    if (pos != TOOLBOX_ITEM_NOTFOUND)
    {
        if (pos >= m_items.size())
            return;
        // While a pass is pending the item may be about to move, so its old place is just
        // collected; FormatItems invalidates it together with the new layout.
        if (pending)
            m_invalidArea.Union(m_items[pos]->rect);
        else
            ImplDrawItem(pos, pos == m_currentPos ? 1 : 0);
        return;
    }
    if (pending)
        Invalidate(ImplInnerRect());
    else
        for (USHORT i = 0; i < m_items.size(); ++i)
            ImplDrawItem(i, i == m_currentPos ? 1 : 0);
}

void ToolBox::ImplFormatIfPending()
{
    // New sizes need a new layout, and FormatItems looks at TBSTATE_FORMAT alone.
    if (m_state & TBSTATE_CALCSIZES)
        m_state |= TBSTATE_FORMAT;
    FormatItems(FALSE);
}

// The timer serves both the delayed layout pass and the watch for a pointer that leaves the box
// while an item is highlighted. The pass comes first, because FormatItems stops the timer and
// would undo the restart below.
LONG ToolBox::ImplTimeout(Timer*)
{
    ImplFormatIfPending();
    if (m_highlightId)
    {
        POINTL p{};
        WinQueryPointerPos(HWND_DESKTOP, &p);
        // Presentation Manager counts y upwards from the bottom of the screen: at a screen height
        // of 768, 0 becomes 767.
        const Point at(p.x, WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - 1 - p.y);
        if (ImplScreenRect().IsInside(at))
            m_timer.Start();
        else
        {
            const USHORT pos = ImplFindPos(m_highlightId);
            m_highlightId = 0;
            if (pos != TOOLBOX_ITEM_NOTFOUND)
                ImplDrawItem(pos, 0);
        }
    }
    return 0;
}

void ToolBox::ImplItemSize(ToolItem& item, LONG length, LONG& w, LONG& h, LONG& o)
{
    const bool horz = IsHorizontal();
    w = h = o = 0;
    switch (item.type)
    {
    case TOOLBOXITEM_BUTTON:
    case TOOLBOXITEM_SPACE:
        o = m_overlap;
        w = m_buttonWidth;
        h = m_buttonHeight;
        if (item.extent)
            (horz ? w : h) = item.extent;
        if (item.type == TOOLBOXITEM_BUTTON && horz && item.window)
        {
            const Size small = item.window->GetSmallSizePixel();
            if (!(m_state & TBSTATE_WRAP) || small.Width() <= length)
            {
                w = small.Width();
                h = small.Height();
                o = 0;
                item.windowPlaced = true;
            }
            else if (item.empty)
                w = h = o = 0;
        }
        break;
    case TOOLBOXITEM_SEPARATOR:
        if (horz)
        {
            w = item.separatorSize;
            h = m_buttonHeight;
        }
        else
        {
            w = m_buttonWidth;
            h = item.separatorSize;
        }
        break;
    default:
        break;
    }
}

// Runs the pending layout. CalcBreaks marks the line starts, then one walk over the items gives
// those in visible lines their newRect and places their windows. The old rect is kept until the
// area to repaint is known, since that comes from comparing the two. Without TBSTATE_FORMAT the
// call does nothing, so callers may use it freely before they need rectangles.
void ToolBox::FormatItems(BOOL resizing)
{
    if (!(m_state & TBSTATE_FORMAT))
        return;
    ++m_layoutCount;
    // The table of floating sizes may stem from older items or sizes, so it goes before
    // CalcFloatingWindowSize can use it below.
    m_floatSizes.reset();
    FloatingWindow* frame = GetFloatingWindow();
    const LONG border = (frame || !(m_style & WB_BORDER)) ? 0 : 1;
    m_frameLeft = m_frameTop = m_frameRight = m_frameBottom = border;
    const BOOL sizeChanged = ImplCalcButtonSize();
    // CalcButtonSize leaves the pass pending; it runs now.
    m_state |= TBSTATE_FORMAT;
    if (frame)
    {
        // After a resize the line count follows from the height; otherwise the frame follows from
        // the line count. A Resize caused by the new frame size finds TBSTATE_FORMAT set and
        // starts no nested pass.
        if (resizing)
            m_floatLines = std::max<USHORT>(1, CalcLines(m_outHeight));
        else
        {
            const Size size = CalcFloatingWindowSize(m_floatLines);
            frame->SetOutputSizePixel(size);
            const Size out = GetOutputSizePixel();
            m_outWidth = out.Width();
            m_outHeight = out.Height();
        }
    }
    const bool horz = IsHorizontal();
    const bool wrap = (m_state & TBSTATE_WRAP) != 0;
    const LONG lineHeight = ImplLineHeight();
    LONG x = 0, y = 0, length = 0;
    if (horz)
    {
        m_visibleLines = wrap ? CalcLines(m_outHeight) : m_lineCount;
        length = wrap ? m_outWidth : kUnbrokenLength;
        if (m_style & WB_BORDER)
        {
            x = m_frameLeft + 4;
            y = m_frameTop + 2;
            length -= m_frameLeft + m_frameRight + 8;
        }
        x += m_extraBorderX;
        y += m_extraBorderY;
        length -= 2 * m_extraBorderX;
    }
    else
    {
        m_visibleLines = wrap ? CalcLines(m_outWidth) : m_lineCount;
        length = wrap ? m_outHeight : kUnbrokenLength;
        if (m_style & WB_BORDER)
        {
            x = m_frameLeft + 2;
            y = m_frameTop + 4;
            length -= m_frameTop + m_frameBottom + 8;
        }
        x += m_extraBorderX;
        y += m_extraBorderY;
        length -= 2 * m_extraBorderY;
    }
    // A window too small for one line still shows its first line.
    m_visibleLines = std::max<USHORT>(m_visibleLines, 1);

    // The borders leave no room for a line, so items, windows and scroll buttons all disappear and
    // the pass ends here.
    if (length <= 0 && wrap)
    {
        m_visibleLines = m_firstLine = m_lines = 1;
        for (auto& item : m_items)
        {
            item->rect.SetEmpty();
            item->newRect.SetEmpty();
            item->windowPlaced = false;
            if (item->window)
                item->window->Hide();
        }
        m_upperRect.SetEmpty();
        m_lowerRect.SetEmpty();
        if (IsVisible() && !(m_state & TBSTATE_FULLPAINT))
            Invalidate();
        m_invalidArea.SetEmpty();
        m_timer.Stop();
        m_state &= ~TBSTATE_FORMAT;
        return;
    }

    const Rectangle oldUpper = m_upperRect, oldLower = m_lowerRect;
    m_upperRect.SetEmpty();
    m_lowerRect.SetEmpty();
    m_lines = CalcBreaks(length, nullptr);
    if (m_lines > m_visibleLines && wrap)
    {
        // The scroll buttons take 15 pixels at the end of the lines, a gap of 2 and 13 for the
        // button. The shorter lines may break elsewhere, so the breaks are computed again.
        length -= 15;
        m_lines = CalcBreaks(length, nullptr);
        if (horz)
        {
            const LONG sx = x + length + 2;
            const LONG bottom = m_outHeight - m_frameBottom - m_extraBorderY - 3;
            const LONG mid = y + (bottom - y) / 2;
            m_upperRect = Rectangle(sx, y, sx + 12, mid);
            m_lowerRect = Rectangle(sx, mid, sx + 12, bottom);
        }
        else
        {
            const LONG sy = y + length + 2;
            const LONG right = m_outWidth - m_frameRight - m_extraBorderX - 3;
            const LONG mid = x + (right - x) / 2;
            m_upperRect = Rectangle(x, sy, mid, sy + 12);
            m_lowerRect = Rectangle(mid, sy, right, sy + 12);
        }
    }
    // Keeps the view filled up to the last line: with 5 lines, 2 of them visible and a first line
    // of 5, the first line goes back to 4.
    if (m_lines <= m_visibleLines)
        m_firstLine = 1;
    else if (m_firstLine + m_visibleLines - 1 > m_lines)
        m_firstLine = static_cast<USHORT>(m_lines - m_visibleLines + 1);
    if (m_firstLine < 1)
        m_firstLine = 1;

    const LONG step = (m_style & WB_TOOLBOX_LINESPACING) ? 3 : -m_overlap;
    const LONG lastLine = m_firstLine + m_visibleLines - 1;
    const bool customizing = (m_state & TBSTATE_CUSTOMIZEMODE) != 0;
    LONG line = 1, cx = x, cy = y;
    for (auto& ptr : m_items)
    {
        ToolItem& item = *ptr;
        item.windowPlaced = false;
        if (item.lineStart)
        {
            ++line;
            // Lines scrolled out above do not move the position, so the first visible line starts
            // at the origin.
            if (line > m_firstLine)
            {
                if (horz)
                {
                    cx = x;
                    cy += lineHeight + step;
                }
                else
                {
                    cy = y;
                    cx += m_buttonWidth + step;
                }
            }
        }
        if (!item.visible || line < m_firstLine || line > lastLine)
            item.newRect.SetEmpty();
        else
        {
            LONG w = 0, h = 0, o = 0;
            ImplItemSize(item, length, w, h, o);
            if (horz)
            {
                // An item lower than the line is centred in it. The step to the next item leaves
                // out the overlap, so neighbouring buttons share those pixels.
                item.newRect = Rectangle(Point(cx, cy + (lineHeight - h) / 2), Size(w, h));
                cx += w - o;
            }
            else
            {
                item.newRect = Rectangle(Point(cx + (m_buttonWidth - w) / 2, cy), Size(w, h));
                cy += h - o;
            }
        }
        if (item.window)
        {
            if (item.windowPlaced)
            {
                item.window->SetPosPixel(item.newRect.TopLeft());
                // In customize mode the window gets its place, but this pass does not show it.
                if (!customizing)
                    item.window->Show();
            }
            else
                item.window->Hide();
        }
    }

    if (IsVisible() && !(m_state & TBSTATE_FULLPAINT))
    {
        // A new button size changes the look of the whole inner area. Otherwise the old and new
        // places of what moved are enough, joined with the area ImplUpdateItem has collected.
        if (sizeChanged)
            m_invalidArea = ImplInnerRect();
        else
        {
            if (oldUpper != m_upperRect || oldLower != m_lowerRect)
                m_invalidArea.Union(oldUpper).Union(m_upperRect).Union(oldLower).Union(m_lowerRect);
            for (const auto& item : m_items)
                if (item->rect != item->newRect)
                    m_invalidArea.Union(item->rect).Union(item->newRect);
        }
        if (!m_invalidArea.IsEmpty())
            Invalidate(m_invalidArea);
    }
    m_invalidArea.SetEmpty();
    for (auto& item : m_items)
        item->rect = item->newRect;
    m_timer.Stop();
    m_state &= ~TBSTATE_FORMAT;
}

void ToolBox::Resize()
{
    const LONG oldW = m_outWidth, oldH = m_outHeight;
    const Size out = GetOutputSizePixel();
    m_outWidth = out.Width();
    m_outHeight = out.Height();
    m_lastSizingHeight = 0;
    // Without wrapping, the line breaks do not depend on the window size. If TBSTATE_FORMAT is
    // already set, a pass is pending or running, and none is started here.
    if (m_state & TBSTATE_WRAP && !(m_state & TBSTATE_FORMAT))
    {
        m_state |= TBSTATE_FORMAT;
        if (IsVisible())
            FormatItems(TRUE);
    }
    if (!(m_style & WB_BORDER))
        return;
    if (m_state & TBSTATE_FORMAT)
    {
        if (IsVisible())
            Invalidate();
        return;
    }
    if (m_frameRight)
    {
        // The strip lies at the smaller of the two widths. Growing from 200 to 240, the old frame
        // line at 199 has to be painted over; shrinking, the new frame line falls on pixels that
        // showed the interior.
        const LONG w = m_outWidth < oldW ? m_outWidth : oldW;
        const LONG h = m_outWidth < oldW ? m_outHeight : oldH;
        Invalidate(Rectangle(w - m_frameRight - 1, 0, w, h));
    }
    if (m_frameBottom)
    {
        const LONG w = m_outHeight < oldH ? m_outWidth : oldW;
        const LONG h = m_outHeight < oldH ? m_outHeight : oldH;
        Invalidate(Rectangle(0, h - m_frameBottom - 1, w, h));
    }
}
