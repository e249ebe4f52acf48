// The record browse view of a query document: it owns the browse window, carries out the slots
// of interface 121 (moving through the records, column width, filter, sort, the automatic
// filter, removing the filter, counting the records) and follows the document's hints.
#pragma once

#include "dqa/host/fw/FwBroadcaster.h"
#include "dqa/host/fw/FwShell.h"
#include "tools/containers/Pair.h"

#include <memory>

class DqaBrowseWin;
class DqaQueryDocSh;
class FwRequest;
class FwSlotStateSet;

class DqaQueryBrowseViewSh : public FwViewShell, public FwListener
{
public:
    explicit DqaQueryBrowseViewSh(FwViewFrame* frame);
    ~DqaQueryBrowseViewSh() override;

    static void* CreateType();
    TypeId Type() const override { return &DqaQueryBrowseViewSh::CreateType; }
    BOOL IsOf(TypeId type) const override
    {
        return type == &DqaQueryBrowseViewSh::CreateType || FwViewShell::IsOf(type);
    }
    FwInterface* GetInterface() const override;

    // Sets the document's view kind, makes the browse window over the frame's window and
    // starts listening to the document.
    void CreateBrowseWin(FwViewFrame* frame);
    DqaQueryDocSh* GetDocument() const;
    DqaBrowseWin* GetBrowseWin() const { return m_window.get(); }
    void Activate();
    void Deactivate();
    // Three quarters of the application window's output size.
    Size GetOptimalSize() const;
    String GetName() const;
    void SetPosSizePixel(const Point& pos, const Size& size);
    // The shell above the view on the frame's dispatcher (none removes it).
    void SetSubShell(FwShell* shell);

    static void Execute(FwShell* shell, FwRequest& request);
    static void GetState(FwShell* shell, FwSlotStateSet& states);
    void ExecuteSlot(FwRequest& request);
    void GetSlotState(FwSlotStateSet& states);
    void Notify(FwBroadcaster& broadcaster, const FwHint& hint) override;
    // The record count by a COUNT(*) statement, unless the window knows it already.
    void CountRows();

private:
    BOOL CanSortOrFilter() const;
    void Filter();
    void Sort();
    void SortByCurrent(BOOL descending);
    void AutoFilter();
    void ClearFilter();
    void SetRowHeight();
    void HandOverSelection();

    std::unique_ptr<DqaBrowseWin> m_window;
    FwShell* m_subShell = nullptr;
};

FwViewShell* CreateBrowseViewShell(FwViewFrame* frame, FwViewShell* previous);
