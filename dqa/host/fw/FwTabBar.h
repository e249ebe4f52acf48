// The framework's tab bar: a row of named pages along the bottom of a view, one of them
// current; a click on another page, or SelectPage, makes it current and calls the handler.
#pragma once

#include "gui/app/Window.h"
#include "tools/containers/Link.h"

#include <vector>

class FwTabBar : public Window
{
public:
    explicit FwTabBar(Window* parent);

    void InsertPage(USHORT id, const String& text);
    void Clear();
    USHORT GetPageCount() const { return static_cast<USHORT>(m_pages.size()); }
    USHORT GetPageId(USHORT pos) const { return pos < m_pages.size() ? m_pages[pos].id : 0; }
    // Makes the page current without calling the handler.
    void SetCurPageId(USHORT id);
    USHORT GetCurPageId() const { return m_current; }
    // Makes the page current, as a click on it does.
    void SelectPage(USHORT id);
    void SetSelectHdl(const Link& link) { m_selectHdl = link; }
    Rectangle GetPageRect(USHORT pos) const;
    // The width all tabs take side by side.
    LONG GetTabsWidth() const;

    void Paint(const Rectangle& rect) override;
    void MouseButtonDown(const MouseEvent& event) override;

private:
    // A tab fits its text in the bold face the current page is drawn in.
    LONG TabWidth(const String& text);

    struct Page
    {
        USHORT id;
        String text;
        LONG width;
    };
    std::vector<Page> m_pages;
    USHORT m_current = 0;
    Link m_selectHdl;
};
