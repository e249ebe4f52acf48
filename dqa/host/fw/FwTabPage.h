// A page of the framework's tab dialog: made by its create function when the dialog first
// shows it, filled from the dialog's item set by Reset, and asked by FillItemSet to put back
// what the user changed.
#pragma once

#include "gui/controls/TabPage.h"

#include <memory>
#include <vector>

class FixedText;
class FwItemSet;
class FwTabDialog;

class FwTabPage : public TabPage
{
public:
    FwTabPage(Window* parent, const FwItemSet& set);
    ~FwTabPage() override;

    // Shows the set's values and remembers them; the page is unmodified afterwards.
    virtual void Reset(const FwItemSet& set) = 0;
    // TRUE when the page was modified; only then it has put an item for each changed value.
    virtual BOOL FillItemSet(FwItemSet& set) = 0;

    const FwItemSet& GetItemSet() const { return m_set; }
    FwTabDialog* GetTabDialog() const { return m_dialog; }
    void SetTabDialog(FwTabDialog* dialog) { m_dialog = dialog; }
    void SetModified(BOOL modified = TRUE) { m_modified = modified; }
    BOOL IsModified() const { return m_modified; }
    // A change handler for any control: the page becomes modified.
    LONG ControlChanged(void*);

protected:
    // A one-line text the page owns, placed at pos with the width.
    FixedText& MakeLabel(const String& text, const Point& pos, LONG width);

private:
    std::vector<std::unique_ptr<FixedText>> m_labels;
    const FwItemSet& m_set;
    FwTabDialog* m_dialog = nullptr;
    BOOL m_modified = FALSE;
};

// A page's create function: the page window over the parent (the dialog's tab control).
using FwTabPageCreate = FwTabPage* (*)(Window* parent, const FwItemSet& set);
// The slot ids a page edits (the set's pool gives their which-ids): pairs of first and last,
// ended by 0.
using FwTabPageRanges = const USHORT* (*)();
