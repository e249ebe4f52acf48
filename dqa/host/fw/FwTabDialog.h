// The framework's tab dialog over an item set: pages are announced with their create functions
// and made only when first shown, each reset from the input set; OK lets every page made so far
// put its changes into the output set, which holds nothing else.
#pragma once

#include "dqa/host/fw/FwItemSet.h"
#include "dqa/host/fw/FwTabPage.h"
#include "gui/controls/TabDialog.h"

#include <memory>
#include <vector>

class CancelButton;
class OKButton;
class TabControl;

class FwTabDialog : public TabDialog
{
public:
    // pageArea: the size every page gets.
    FwTabDialog(Window* parent, const FwItemSet& set, const String& title,
                const Size& pageArea = Size(400, 280));
    ~FwTabDialog() override;

    // A page at the end; an id already in the dialog is not added again.
    void AddTabPage(USHORT id, const String& title, FwTabPageCreate create, FwTabPageRanges ranges = nullptr);
    // The page and its window go; its changes are not asked for.
    void RemoveTabPage(USHORT id);
    BOOL HasTabPage(USHORT id) const { return Find(id) != nullptr; }
    USHORT GetPageCount() const { return static_cast<USHORT>(m_pages.size()); }
    // Turns to the page, making it first when it is not made yet.
    void SetCurPageId(USHORT id);
    USHORT GetCurPageId() const;
    // The page's window; none until it has been shown.
    FwTabPage* GetTabPage(USHORT id) const;
    FwTabPageRanges GetRanges(USHORT id) const;

    const Size& GetPageArea() const { return m_pageArea; }
    const FwItemSet& GetInputItemSet() const { return m_input; }
    const FwItemSet& GetOutputItemSet() const { return *m_output; }
    TabControl& GetTabControl() { return *m_tabs; }
    OKButton& GetOKButton() { return *m_ok; }
    CancelButton& GetCancelButton() { return *m_cancel; }

    // What OK does before the dialog ends: every page made so far fills the output set; TRUE
    // when any of them was modified.
    BOOL FillOutputItemSet();
    // Shows the current page (made on demand) and runs the dialog.
    SHORT Execute() override;

protected:
    // A page was just made; it is reset from the input set next.
    virtual void PageCreated(USHORT id, FwTabPage& page);

private:
    struct Entry
    {
        USHORT id;
        FwTabPageCreate create;
        FwTabPageRanges ranges;
        std::unique_ptr<FwTabPage> page;
    };
    Entry* Find(USHORT id) const;
    FwTabPage* MakePage(Entry& entry);
    LONG PageActivated(TabControl* tabs);
    LONG OkClicked(OKButton* button);

    const FwItemSet& m_input;
    Size m_pageArea;
    std::unique_ptr<FwItemSet> m_output;
    std::unique_ptr<TabControl> m_tabs;
    std::unique_ptr<OKButton> m_ok;
    std::unique_ptr<CancelButton> m_cancel;
    std::vector<std::unique_ptr<Entry>> m_pages;
};
