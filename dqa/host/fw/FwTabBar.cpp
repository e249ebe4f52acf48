#include "dqa/host/fw/FwTabBar.h"

#include "gui/base/Brush.h"
#include "gui/base/Color.h"
#include "gui/base/Font.h"
#include "gui/base/Pen.h"

FwTabBar::FwTabBar(Window* parent) : Window(parent)
{
    SetBackgroundBrush(Brush(Color(COL_LIGHTGRAY)));
}

void FwTabBar::InsertPage(USHORT id, const String& text)
{
    m_pages.push_back({id, text});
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
            m_selectHdl.Call(this);
            return;
        }
}

Rectangle FwTabBar::GetPageRect(USHORT pos) const
{
    LONG left = 0;
    for (USHORT i = 0; i < pos && i < m_pages.size(); ++i)
        left += GetTextSize(m_pages[i].text).Width() + 16;
    const LONG width = pos < m_pages.size() ? GetTextSize(m_pages[pos].text).Width() + 16 : 0;
    return Rectangle(left, 0, left + width - 1, GetOutputSizePixel().Height() - 1);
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
        DrawText(Point(tab.Left() + 8, tab.Top() + 1), m_pages[pos].text);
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
