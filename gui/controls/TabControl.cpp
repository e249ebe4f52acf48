/*
 * Drives an OS/2 notebook window as a set of tab pages. A vector kept in the same order as the
 * notebook's tabs maps the program's page ids to native page ids and to optional page windows. A
 * page change starts either in the program, through SetCurPageId, or with the user, through
 * ImplPageSelected, which asks DeactivatePage first. Both hide the old page window, record the new
 * id and then show the new page window. An output size that arrives before the pages waits in
 * m_deferredSize, because it has to be converted through the notebook's page area.
 */
#include "gui/controls/TabControl.h"

#include "gui/app/WindowImpl.h"
#include "gui/controls/CtlRes.h"
#include "os2/gpi/Gpi.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinDialogs.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinWindows.h"

TabControl::TabControl(Window* parent, WinBits winBits) : Control(WINDOW_TABCONTROL, parent, winBits)
{
    ImplInitNotebook();
}

TabControl::TabControl(Window* parent, const ResId& id) : Control(parent, ControlResId(id, WINDOW_TABCONTROL))
{
    ImplInitNotebook();
    // Stops InsertPage from applying the deferred size at the first page: later pages of the
    // record may still enlarge the tabs and so change the room left for the page area.
    m_buildingFromRecord = true;
    ControlRecord record(id, GetType());
    // A record's output size means the page area, which only the pages can give: it is
    // recorded now and applied once they are in.
    if (record.IsOpen() && (record.Fields().options & 0x0002) && (record.Fields().mask & 0x0030))
        m_deferredSize = GetOutputSizePixel();
    ImplInsertRecordPages(record);
    if (!m_pages.empty() && m_deferredSize.Width() > 0 && m_deferredSize.Height() > 0)
        ImplSetPageAreaSize(m_deferredSize);
    // Cleared even when no page was read, so a page the program inserts later does not bring the
    // record's size back.
    m_deferredSize = Size();
    m_buildingFromRecord = false;
}

// With FALSE, BKM_CALCPAGERECT turns a page rectangle into the notebook rectangle around it;
// SetTabPage uses TRUE for the opposite way. The rectangle's origin may move too, so the size is
// taken from the differences of its edges.
void TabControl::ImplSetPageAreaSize(const Size& area)
{
    RECTL r{0, 0, area.Width(), area.Height()};
    WinSendMsg(Impl().GetClientHandle(), BKM_CALCPAGERECT, MPFROMP(&r), MPFROMSHORT(FALSE));
    SetSizePixel(Size(r.xRight - r.xLeft, r.yTop - r.yBottom));
}

void TabControl::ImplSetOutputSize(const Size& area)
{
    if (m_pages.empty())
        m_deferredSize = area;
    else
        ImplSetPageAreaSize(area);
}

void TabControl::ImplInsertRecordPages(ControlRecord& record)
{
    gfx::ResourceReader& reader = record.Reader();
    USHORT flags = 0, count = 0;
    // Without flag 0x0001 the record has no count, and the control starts with no pages.
    if (!record.IsOpen() || !reader.Word(flags) || !(flags & 0x0001) || !reader.Word(count))
        return;
    // The page records follow the own fields as nested records.
    gfx::ResourceReader children = record.Children();
    for (USHORT i = 0; i < count; ++i)
    {
        gfx::ResourceHeader header;
        const BYTE* pageOwn = nullptr;
        ULONG pageSize = 0;
        // An unreadable nested record ends the loop; pages inserted before it stay. A readable
        // record of another type is passed over but still uses up one of the count.
        if (!children.Embedded(header, pageOwn, pageSize))
            break;
        if (header.type == RSC_TABPAGE)
            ImplInsertPage(pageOwn, pageSize, TAB_PAGE_NOTFOUND);
    }
}

void TabControl::InsertPage(const ResId& id, USHORT pos)
{
    ResRecordScope record(id, RSC_TABPAGE);
    if (record.IsOpen())
        ImplInsertPage(record.Own(), record.OwnSize(), pos);
}

// The fields come in the order of their flag bits. All of them are read before anything is
// inserted, so a record that ends too early adds no page at all.
void TabControl::ImplInsertPage(const BYTE* own, ULONG size, USHORT pos)
{
    gfx::ResourceReader reader(own, size);
    USHORT flags = 0, pageId = 1, resId = 0;
    String text;
    if (!reader.Word(flags))
        return;
    if ((flags & 0x0001) && !reader.Word(pageId))
        return;
    if ((flags & 0x0002) && !reader.Text(text))
        return;
    if ((flags & 0x0008) && !reader.Word(resId))
        return;
    InsertPage(pageId, text, pos);
    // InsertPage takes no resource id, so it is stored afterwards in each entry with this page id.
    // Zero stands for no resource id and needs no pass.
    if (resId)
        for (Page& p : m_pages)
            if (p.id == pageId)
                p.resId = resId;
}

// Both constructors run this before the first page goes in. The two colour messages get the dialog
// background colour as an RGB value, so the notebook matches the dialog around it.
void TabControl::ImplInitNotebook()
{
    const HWND hwnd = Impl().GetClientHandle();
    WinSendMsg(hwnd, BKM_SETDIMENSIONS, MPFROM2SHORT(0, 0), MPFROMSHORT(2));
    const LONG background = WinQuerySysColor(HWND_DESKTOP, SYSCLR_DIALOGBACKGROUND, 0);
    WinSendMsg(hwnd, BKM_SETNOTEBOOKCOLORS, MPFROMLONG(background), MPFROMSHORT(2));
    WinSendMsg(hwnd, BKM_SETNOTEBOOKCOLORS, MPFROMLONG(background), MPFROMSHORT(4));
}

TabControl::~TabControl() = default;

void TabControl::ActivatePage()
{
    m_activateHdl.Call(this);
}

BOOL TabControl::DeactivatePage()
{
    // Without a handler the turn is allowed; with one, a nonzero result allows it.
    return m_deactivateHdl.IsSet() ? m_deactivateHdl.Call(this) != 0 : TRUE;
}

// The search returns the first match, so where two pages share an id, the methods that look a page
// up through here reach the earlier one.
USHORT TabControl::GetPagePos(USHORT pageId) const
{
    for (std::size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i].id == pageId)
            return static_cast<USHORT>(i);
    return TAB_PAGE_NOTFOUND;
}

void TabControl::InsertPage(USHORT pageId, const String& text, USHORT pos)
{
    // The first page becomes current without any ActivatePage call. An id of 0 counts as no
    // current page here.
    if (!m_curPageId)
        m_curPageId = pageId;
    const HWND hwnd = Impl().GetClientHandle();
    // A position at or past the end, TAB_PAGE_NOTFOUND included, appends. With two pages, position
    // 1 inserts before the second page's native id using BKA_PREV, while position 2 uses BKA_LAST.
    // The vector insert below uses the same place, which keeps both orders equal.
    const bool before = pos < m_pages.size();
    const ULONG beforeId = before ? m_pages[pos].nativeId : 0;
    const ULONG nativeId = LONGFROMMR(WinSendMsg(hwnd, BKM_INSERTPAGE, MPFROMLONG(beforeId),
                                                 MPFROM2SHORT(BKA_MAJOR, before ? BKA_PREV : BKA_LAST)));
    m_pages.insert(before ? m_pages.begin() + pos : m_pages.end(), Page{pageId, nativeId});
    WinSendMsg(hwnd, BKM_SETTABTEXT, MPFROMLONG(nativeId), MPFROMP(text.GetStr()));
    const Size size = GetCtrlTextSize(text);
    // All major tabs share one size, so it grows to fit the largest text. From the initial 7 by 7,
    // a text of 40 by 13 gives tabs of 52 by 20; a later text 30 wide needs only 42 and leaves the
    // width alone.
    const LONG w = size.Width() + 12, h = size.Height() + 7;
    if (w > m_widestTab || h > m_highestTab)
    {
        m_widestTab = static_cast<USHORT>(w > m_widestTab ? w : m_widestTab);
        m_highestTab = static_cast<USHORT>(h > m_highestTab ? h : m_highestTab);
        WinSendMsg(hwnd, BKM_SETDIMENSIONS, MPFROM2SHORT(m_widestTab, m_highestTab), MPFROMSHORT(1));
    }
    // An output size the program set before the first page is its page area now; a record's is
    // applied by the constructor once all its pages are in.
    if (m_pages.size() == 1 && !m_buildingFromRecord && m_deferredSize.Width() > 0 &&
        m_deferredSize.Height() > 0)
    {
        const Size area = m_deferredSize;
        // Taken out of the member before use, so the size is applied once: removing all pages and
        // inserting a new first one does not resize the notebook again.
        m_deferredSize = Size();
        ImplSetPageAreaSize(area);
    }
}

void TabControl::RemovePage(USHORT pageId)
{
    const USHORT pos = GetPagePos(pageId);
    if (pos == TAB_PAGE_NOTFOUND)
        return;
    // The native id lives in the entry, so the message has to go out before the erase.
    WinSendMsg(Impl().GetClientHandle(), BKM_DELETEPAGE, MPFROMLONG(m_pages[pos].nativeId),
               MPFROMSHORT(BKA_SINGLE));
    m_pages.erase(m_pages.begin() + pos);
}

void TabControl::Clear()
{
    m_pages.clear();
    WinSendMsg(Impl().GetClientHandle(), BKM_DELETEPAGE, nullptr, MPFROMSHORT(BKA_ALL));
}

// Turns the notebook with WINSTATE_INCREATE set. The state found on entry is put back instead of
// simply cleared, so a call made while the flag is already set does not end it early.
void TabControl::ImplTurnQuietly(ULONG nativeId)
{
    const BOOL held = (Impl().GetState() & WINSTATE_INCREATE) != 0;
    Impl().SetState(WINSTATE_INCREATE, TRUE);
    WinSendMsg(Impl().GetClientHandle(), BKM_TURNTOPAGE, MPFROMLONG(nativeId), nullptr);
    Impl().SetState(WINSTATE_INCREATE, held);
}

void TabControl::ImplActivateTabPage(TabPage* page)
{
    if (!page)
        return;
    Window* parent = GetParent();
    // A parent with no help id of its own borrows the page's. The flag records this, so that
    // ImplDeactivateTabPage resets only an id that was borrowed.
    if (parent && !parent->GetHelpId())
    {
        parent->SetHelpId(page->GetHelpId());
        m_helpIdBorrowed = 1;
    }
    // Runs before the search for the first tab stop, so changes the page makes to its controls
    // count when the focus is chosen.
    page->ActivatePage();
    page->Impl().SetState(WINSTATE_VISIBLE, TRUE);
    const HWND first = WinEnumDlgItem(page->Impl().GetFrameHandle(), 0, EDI_FIRSTTABITEM);
    // The item found is checked for WS_TABSTOP as well; without a real tab stop the notebook
    // itself takes the focus.
    if (first && (WinQueryWindowULong(first, QWL_STYLE) & WS_TABSTOP))
        WinSetFocus(HWND_DESKTOP, first);
    else
        WinSetFocus(HWND_DESKTOP, Impl().GetClientHandle());
}

void TabControl::ImplDeactivateTabPage(TabPage* page)
{
    if (!page)
        return;
    if (m_helpIdBorrowed && GetParent())
    {
        GetParent()->SetHelpId(0);
        m_helpIdBorrowed = 0;
    }
    // The page is marked hidden before its DeactivatePage runs, the reverse of the order on
    // activation.
    page->Impl().SetState(WINSTATE_VISIBLE, FALSE);
    page->DeactivatePage();
}

// The program's own way to change pages: it calls the hooks of the two page windows but not the
// control's DeactivatePage and ActivatePage. An unknown id or the current one changes nothing.
void TabControl::SetCurPageId(USHORT pageId)
{
    const USHORT pos = GetPagePos(pageId);
    if (pageId == m_curPageId || pos == TAB_PAGE_NOTFOUND)
        return;
    ImplDeactivateTabPage(ImplCurTabPage());
    // Set before the turn: if the turn is reported to ImplPageSelected, that finds the target
    // already current and returns.
    m_curPageId = pageId;
    ImplTurnQuietly(m_pages[pos].nativeId);
    ImplActivateTabPage(m_pages[pos].page);
}

// Called from the TabPage destructor. Only the pointer is dropped; the entry and its tab remain.
void TabControl::ImplForgetTabPage(const TabPage* page)
{
    for (Page& entry : m_pages)
        if (entry.page == page)
            entry.page = nullptr;
}

TabPage* TabControl::GetTabPage(USHORT pageId) const
{
    const USHORT pos = GetPagePos(pageId);
    return pos == TAB_PAGE_NOTFOUND ? nullptr : m_pages[pos].page;
}

USHORT TabControl::GetTabPageResId(USHORT pageId) const
{
    const USHORT pos = GetPagePos(pageId);
    return pos == TAB_PAGE_NOTFOUND ? 0 : m_pages[pos].resId;
}

void TabControl::SetTabPage(USHORT pageId, TabPage* page)
{
    const USHORT pos = GetPagePos(pageId);
    if (pos == TAB_PAGE_NOTFOUND)
        return;
    const BOOL held = (Impl().GetState() & WINSTATE_INCREATE) != 0;
    Impl().SetState(WINSTATE_INCREATE, TRUE);
    Page& entry = m_pages[pos];
    const bool current = pageId == m_curPageId;
    // The window being replaced is deactivated while the entry still holds it.
    if (current)
        ImplDeactivateTabPage(entry.page);
    entry.page = page;
    const HWND book = Impl().GetClientHandle();
    // A page without a frame window is only recorded: it is neither placed nor activated here.
    if (page && page->Impl().GetFrameHandle())
    {
        const HWND pageHwnd = page->Impl().GetFrameHandle();
        // The notebook grows to hold the page in its page area.
        const Size pageSize = page->GetSizePixel();
        ImplSetPageAreaSize(pageSize);
        RECTL area{};
        WinQueryWindowRect(book, &area);
        WinSendMsg(book, BKM_CALCPAGERECT, MPFROMP(&area), MPFROMSHORT(TRUE));
        WinSetOwner(pageHwnd, book);
        // Presentation Manager's y axis points up, so the lower edge is set to align the page's
        // top with the area's. With yTop 300 and a page 280 high, y becomes 20.
        WinSetWindowPos(pageHwnd, HWND_TOP, area.xLeft, area.yTop - pageSize.Height(), 0, 0,
                        SWP_MOVE | SWP_ZORDER);
        WinSendMsg(book, BKM_SETPAGEWINDOWHWND, MPFROMLONG(entry.nativeId), MPFROMHWND(pageHwnd));
        if (current)
            ImplActivateTabPage(page);
    }
    else if (!page)
        WinSendMsg(book, BKM_SETPAGEWINDOWHWND, MPFROMLONG(entry.nativeId), MPFROMHWND(0));
    Impl().SetState(WINSTATE_INCREATE, held);
}

void TabControl::SetPageText(USHORT pageId, const String& text)
{
    const USHORT pos = GetPagePos(pageId);
    if (pos != TAB_PAGE_NOTFOUND)
        WinSendMsg(Impl().GetClientHandle(), BKM_SETTABTEXT, MPFROMLONG(m_pages[pos].nativeId),
                   MPFROMP(text.GetStr()));
}

String TabControl::GetPageText(USHORT pageId) const
{
    const USHORT pos = GetPagePos(pageId);
    if (pos == TAB_PAGE_NOTFOUND)
        return String();
    // The text is read back from the notebook, as the entries keep none. The buffer starts zeroed,
    // so a query that writes nothing gives an empty string.
    char text[256] = {};
    BOOKTEXT query{text, sizeof text};
    WinSendMsg(Impl().GetClientHandle(), BKM_QUERYTABTEXT, MPFROMLONG(m_pages[pos].nativeId),
               MPFROMP(&query));
    return String(text);
}

void TabControl::ImplPageSelected(ULONG oldPage, ULONG newPage)
{
    if (oldPage == newPage)
        return;
    const Page* target = nullptr;
    for (const Page& p : m_pages)
        if (p.nativeId == newPage)
            target = &p;
    if (!target || target->id == m_curPageId)
        return;
    // Copied because a DeactivatePage handler may insert or remove pages, after which target could
    // point at freed memory.
    const USHORT newId = target->id;
    if (!DeactivatePage())
    {
        // The notebook has already turned when this is called, so a refusal turns it back;
        // m_curPageId still names the old page.
        ImplTurnQuietly(oldPage);
        return;
    }
    ImplDeactivateTabPage(ImplCurTabPage());
    // Set before ActivatePage, so a handler that asks for the current page gets the new one. The
    // page window is looked up after the handler, which may have attached one.
    m_curPageId = newId;
    ActivatePage();
    ImplActivateTabPage(GetTabPage(newId));
}
