/*
 * Runs a dialog whose pages are made lazily from create functions. AddTabPage only records an
 * entry; SetCurPageId, Execute and the tab control's activate handler all lead to MakePage, which
 * builds the page and resets it from the input set. OK collects the changes of the made pages into
 * the output set and ends the dialog.
 */
#include "dqa/host/fw/FwTabDialog.h"

#include "gui/app/MessBox.h"
#include "gui/controls/Button.h"
#include "gui/controls/TabControl.h"

// The input set is kept by reference, so it must outlive the dialog; the output set takes the same
// pool and which-id range.
FwTabDialog::FwTabDialog(Window* parent, const FwItemSet& set, const String& title, const Size& pageArea)
    : TabDialog(parent), m_input(set), m_pageArea(pageArea),
      m_output(std::make_unique<FwItemSet>(set.GetPool(), set.GetFirstWhich(), set.GetLastWhich()))
{
    SetText(title);
    // The layout makes the windows after the tab control its button row, in this order.
    m_tabs = std::make_unique<TabControl>(this);
    m_tabs->SetPosSizePixel(Point(0, 0), Size(pageArea.Width() + 10, pageArea.Height() + 40));
    m_tabs->SetActivatePageHdl(Link::Create<&FwTabDialog::PageActivated>(this));
    m_tabs->Show();
    m_ok = std::make_unique<OKButton>(this);
    m_ok->SetClickHdl(Link::Create<&FwTabDialog::OkClicked>(this));
    m_ok->Show();
    m_cancel = std::make_unique<CancelButton>(this);
    m_cancel->Show();
}

FwTabDialog::~FwTabDialog()
{
    // The pages are children of the tab control: they go first.
    for (auto& entry : m_pages)
        if (entry->page)
        {
            m_tabs->SetTabPage(entry->id, nullptr);
            entry->page.reset();
        }
}

FwTabDialog::Entry* FwTabDialog::Find(USHORT id) const
{
    for (const auto& entry : m_pages)
        if (entry->id == id)
            return entry.get();
    return nullptr;
}

void FwTabDialog::AddTabPage(USHORT id, const String& title, FwTabPageCreate create, FwTabPageRanges ranges)
{
    if (Find(id) || !create)
        return;
    // Entries live on the heap, so the Entry reference MakePage holds stays valid when PageCreated
    // adds pages and the vector grows.
    m_pages.push_back(std::make_unique<Entry>(Entry{id, create, ranges, nullptr}));
    m_tabs->InsertPage(id, title);
}

void FwTabDialog::RemoveTabPage(USHORT id)
{
    for (auto it = m_pages.begin(); it != m_pages.end(); ++it)
    {
        if ((*it)->id != id)
            continue;
        // Asked before the tab goes, since afterwards the control can no longer report this id as
        // current. When it was, the first remaining page takes over.
        const bool current = m_tabs->GetCurPageId() == id;
        m_tabs->SetTabPage(id, nullptr);
        m_tabs->RemovePage(id);
        m_pages.erase(it);
        if (current && !m_pages.empty())
            SetCurPageId(m_pages.front()->id);
        return;
    }
}

// Makes a page at most once. When the create function returns null the entry stays empty, and the
// next activation tries again.
FwTabPage* FwTabDialog::MakePage(Entry& entry)
{
    if (entry.page)
        return entry.page.get();
    entry.page.reset(entry.create(m_tabs.get(), m_input));
    if (!entry.page)
        return nullptr;
    FwTabPage& page = *entry.page;
    page.SetTabDialog(this);
    page.SetSizePixel(m_pageArea);
    // What a page needs beyond the set is handed to it before it shows the set.
    PageCreated(entry.id, page);
    page.Reset(m_input);
    // Filling the controls in Reset may run ControlChanged, so the flag is cleared after it;
    // otherwise an untouched page could count as modified.
    page.SetModified(FALSE);
    m_tabs->SetTabPage(entry.id, &page);
    return &page;
}

void FwTabDialog::PageCreated(USHORT, FwTabPage&) {}

void FwTabDialog::SetCurPageId(USHORT id)
{
    Entry* entry = Find(id);
    if (!entry)
        return;
    // Made before the tab control turns to it, so PageActivated finds the page ready and makes
    // nothing.
    MakePage(*entry);
    m_tabs->SetCurPageId(id);
}

USHORT FwTabDialog::GetCurPageId() const
{
    return m_tabs->GetCurPageId();
}

FwTabPage* FwTabDialog::GetTabPage(USHORT id) const
{
    const Entry* entry = Find(id);
    return entry ? entry->page.get() : nullptr;
}

FwTabPageRanges FwTabDialog::GetRanges(USHORT id) const
{
    const Entry* entry = Find(id);
    return entry ? entry->ranges : nullptr;
}

LONG FwTabDialog::PageActivated(TabControl*)
{
    if (Entry* entry = Find(m_tabs->GetCurPageId()))
        MakePage(*entry);
    return 0;
}

BOOL FwTabDialog::FillOutputItemSet()
{
    BOOL changed = FALSE;
    // A page may add or remove pages while it fills: walk by id.
    std::vector<USHORT> ids;
    for (const auto& entry : m_pages)
        ids.push_back(entry->id);
    // Each id is looked up afresh, which skips pages removed meanwhile and those never made; pages
    // added during the walk are not asked.
    for (USHORT id : ids)
        if (FwTabPage* page = GetTabPage(id))
        {
            if (page->FillItemSet(*m_output))
                changed = TRUE;
            page->SetModified(FALSE);
        }
    return changed;
}

LONG FwTabDialog::OkClicked(OKButton*)
{
    // The result is not used: OK ends with RET_OK even when nothing changed, and the caller reads
    // the output set.
    FillOutputItemSet();
    EndDialog(RET_OK);
    return 1;
}

SHORT FwTabDialog::Execute()
{
    if (!m_pages.empty())
    {
        const USHORT current = m_tabs->GetCurPageId();
        // A current id without an entry here falls back to the first page.
        SetCurPageId(Find(current) ? current : m_pages.front()->id);
    }
    return TabDialog::Execute();
}
