// A notebook of pages identified by page ids, each with a tab text. A page the user turns to is
// asked for with DeactivatePage (FALSE keeps the current page) and announced with ActivatePage.
#pragma once

#include "gui/controls/Control.h"
#include "gui/controls/TabPage.h"
#include "tools/text/String.h"

#include <vector>

class ControlRecord;

inline constexpr SHORT WINDOW_TABCONTROL = 370;
inline constexpr USHORT RSC_TABPAGE = 372;
inline constexpr USHORT TAB_PAGE_NOTFOUND = 0xFFFF;

class TabControl : public Control
{
public:
    TabControl(Window* parent, WinBits winBits = 0);
    // Flags, then with 0x0001 a count of nested page records, each inserted in turn.
    TabControl(Window* parent, const ResId& id);
    ~TabControl() override;

    virtual void ActivatePage();
    virtual BOOL DeactivatePage();
    void SetActivatePageHdl(const Link& link) { m_activateHdl = link; }
    void SetDeactivatePageHdl(const Link& link) { m_deactivateHdl = link; }

    void InsertPage(USHORT pageId, const String& text, USHORT pos = TAB_PAGE_NOTFOUND);
    // A page record (type 372): flags; 0x0001 page id (default 1), 0x0002 tab text, 0x0008
    // page resource id.
    void InsertPage(const ResId& id, USHORT pos = TAB_PAGE_NOTFOUND);
    void RemovePage(USHORT pageId);
    void Clear();
    USHORT GetPageCount() const { return static_cast<USHORT>(m_pages.size()); }
    USHORT GetPageId(USHORT pos) const { return pos < m_pages.size() ? m_pages[pos].id : 0; }
    USHORT GetPagePos(USHORT pageId) const;
    void SetCurPageId(USHORT pageId);
    USHORT GetCurPageId() const { return m_curPageId; }
    void SetPageText(USHORT pageId, const String& text);
    String GetPageText(USHORT pageId) const;
    // Attaches a page window to a page (null detaches it); the current page's shows at once.
    void SetTabPage(USHORT pageId, TabPage* page);
    TabPage* GetTabPage(USHORT pageId) const;
    USHORT GetTabPageResId(USHORT pageId) const;

    // A page window going away: no entry keeps it.
    void ImplForgetTabPage(const TabPage* page);
    // BKN_PAGESELECTED: the notebook turned from one native page to another.
    void ImplPageSelected(ULONG oldPage, ULONG newPage);
    // An output size set by the program: the page area, or kept until the first page is in.
    void ImplSetOutputSize(const Size& area);

private:
    struct Page
    {
        USHORT id;
        ULONG nativeId;
        TabPage* page = nullptr;
        USHORT resId = 0;
    };
    void ImplInitNotebook();
    void ImplInsertRecordPages(ControlRecord& record);
    // Sizes the notebook so that its page area is `area`.
    void ImplSetPageAreaSize(const Size& area);
    // The own fields of a page record.
    void ImplInsertPage(const BYTE* own, ULONG size, USHORT pos);
    void ImplTurnQuietly(ULONG nativeId);
    void ImplActivateTabPage(TabPage* page);
    void ImplDeactivateTabPage(TabPage* page);
    TabPage* ImplCurTabPage() const { return GetTabPage(m_curPageId); }

    Link m_activateHdl;
    Link m_deactivateHdl;
    std::vector<Page> m_pages;
    USHORT m_curPageId = 0;
    USHORT m_widestTab = 7;
    USHORT m_highestTab = 7;
    BYTE m_helpIdBorrowed = 0;
    // The output size a record or the program gave before the pages, applied once they are in.
    Size m_deferredSize;
    bool m_buildingFromRecord = false;
};
