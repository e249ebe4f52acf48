/*
 * Draws a row of tabs and turns clicks into page changes. Each tab's width is measured once, when
 * its page is inserted, and GetPageRect adds these widths up for both Paint and MouseButtonDown,
 * so the tab drawn and the tab hit agree. A click on another page goes through SelectPage, which
 * stores the id, asks for a repaint and calls the handler.
 */
#include "dqa/host/fw/FwTabBar.h"

#include "gui/base/Brush.h"
#include "gui/base/Color.h"
#include "gui/base/Font.h"
#include "gui/base/Pen.h"

#include <algorithm>

FwTabBar::FwTabBar(Window* parent) : Window(parent)
{
    SetBackgroundBrush(Brush(Color(COL_LIGHTGRAY)));
}

void FwTabBar::InsertPage(USHORT id, const String& text)
{
    m_pages.push_back({id, text, TabWidth(text)});
    Invalidate();
}

void FwTabBar::Clear()
{
    m_pages.clear();
    m_current = 0;
    Invalidate();
}

void FwTabBar::SetCurPageId(USHORT id)
{
    m_current = id;
    Invalidate();
}

void FwTabBar::SelectPage(USHORT id)
{
    for (const Page& page : m_pages)
        if (page.id == id)
        {
            SetCurPageId(id);
            // The handler comes last, with the new id in place; the page list is not touched after
            // it, so the handler may refill the bar.
            m_selectHdl.Call(this);
            return;
        }
}

// The 16 pixels are 8 on each side of the text, matching the offset in Paint: 50 in bold and 46 in
// normal give 66.
LONG FwTabBar::TabWidth(const String& text)
{
    const Font normal = GetFont();
    Font bold = normal;
    bold.SetWeight(WEIGHT_BOLD);
    SetFont(bold);
    const LONG width = GetTextSize(text).Width();
    SetFont(normal);
    return std::max(width, GetTextSize(text).Width()) + 16;
}

// The right edge is inclusive: widths 60 and 50 put tab 1 at 60 to 109.
Rectangle FwTabBar::GetPageRect(USHORT pos) const
{
    LONG left = 0;
    for (USHORT i = 0; i < pos && i < m_pages.size(); ++i)
        left += m_pages[i].width;
    const LONG width = pos < m_pages.size() ? m_pages[pos].width : 0;
    return Rectangle(left, 0, left + width - 1, GetOutputSizePixel().Height() - 1);
}

LONG FwTabBar::GetTabsWidth() const
{
    LONG width = 0;
    for (const Page& page : m_pages)
        width += page.width;
    return width;
}

void FwTabBar::Paint(const Rectangle&)
{
    const Font normal = GetFont();
    for (USHORT pos = 0; pos < m_pages.size(); ++pos)
    {
        const Rectangle tab = GetPageRect(pos);
        const bool current = m_pages[pos].id == m_current;
        SetPen(Pen(Color(COL_GRAY)));
        SetFillInBrush(Brush(Color(current ? COL_WHITE : COL_LIGHTGRAY)));
        DrawRect(tab);
        Font font = normal;
        font.SetTransparent(TRUE);
        font.SetWeight(current ? WEIGHT_BOLD : WEIGHT_NORMAL);
        SetFont(font);
        // Text taller than the tab gives a negative rest, clamped so that it starts at the top.
        const LONG free = tab.GetHeight() - GetTextSize(m_pages[pos].text).Height();
        DrawText(Point(tab.Left() + 8, tab.Top() + std::max<LONG>(free / 2, 0)), m_pages[pos].text);
    }
    SetFont(normal);
}

void FwTabBar::MouseButtonDown(const MouseEvent& event)
{
    for (USHORT pos = 0; pos < m_pages.size(); ++pos)
        if (GetPageRect(pos).IsInside(event.GetPosPixel()))
        {
            if (m_pages[pos].id != m_current)
                SelectPage(m_pages[pos].id);
            return;
        }
}
