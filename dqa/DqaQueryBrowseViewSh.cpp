/*
 * Shows a query's result in a table window and lets slots act on it. Execute and GetState receive
 * slot numbers and pass them to the view; moves go straight to the window, while sorting and
 * filtering build a new SQL text and hand it to the document to run. The document sends hints, on
 * which Notify refreshes or locks the window or collects the selection. A view needs
 * CreateBrowseWin after its constructor, as there is no window before, and CreateBrowseViewShell
 * does both.
 */
#include "dqa/DqaQueryBrowseViewSh.h"

#include "dqa/DqaBrowseStatements.h"
#include "dqa/DqaBrowseWin.h"
#include "dqa/DqaCountText.h"
#include "dqa/DqaEngineCalls.h"
#include "dqa/DqaFilterDlg.h"
#include "dqa/DqaQueryDocSh.h"
#include "dqa/DqaResMgr.h"
#include "dqa/DqaRowHeightDlg.h"
#include "dqa/DqaSortDlg.h"
#include "dqa/DqaWaitPointer.h"
#include "dqa/host/engine/DqdbCursor.h"
#include "dqa/host/engine/DqdbDatabase.h"
#include "dqa/host/fw/FwApp.h"
#include "dqa/host/fw/FwItemSet.h"
#include "dqa/host/fw/FwSlot.h"
#include "dqa/host/fw/FwViewFrame.h"
#include "gui/app/Application.h"
#include "gui/app/MessBox.h"
#include "gui/app/SysWin.h"
#include "tools/containers/MultiSelection.h"

void* DqaQueryBrowseViewSh::CreateType()
{
    return nullptr;
}

DqaQueryBrowseViewSh::DqaQueryBrowseViewSh(FwViewFrame* frame) : FwViewShell(frame) {}

DqaQueryBrowseViewSh::~DqaQueryBrowseViewSh()
{
    // The window was given a pointer to this view, so it goes first, while the view is still
    // whole; then the sub shell is taken off the dispatcher.
    m_window.reset();
    SetSubShell(nullptr);
}

FwInterface* DqaQueryBrowseViewSh::GetInterface() const
{
    return FwApp::Get().GetInterface(121);
}

// Null without a frame or when the frame's document is of another class, so callers that can run
// in that state have to test it.
DqaQueryDocSh* DqaQueryBrowseViewSh::GetDocument() const
{
    return GetFrame() ? dynamic_cast<DqaQueryDocSh*>(GetFrame()->GetDocument()) : nullptr;
}

void DqaQueryBrowseViewSh::CreateBrowseWin(FwViewFrame* frame)
{
    DqaQueryDocSh* document = GetDocument();
    if (document)
        document->SetViewKind(DQA_VIEW_BROWSE);
    WorkWindow& parent = frame->GetWindow();
    m_window = std::make_unique<DqaBrowseWin>(&parent, this, document);
    m_window->SetPosSizePixel(Point(0, 0), parent.GetOutputSizePixel());
    // Listening starts once m_window is set, because Notify ignores hints without a window.
    if (document)
        StartListening(*document);
    m_window->Show();
}

void DqaQueryBrowseViewSh::Activate()
{
    if (m_window)
        m_window->GrabFocus();
}

void DqaQueryBrowseViewSh::Deactivate() {}

// Three quarters of the application window each way: 800 by 600 gives 600 by 450.
Size DqaQueryBrowseViewSh::GetOptimalSize() const
{
    const Window* app = Application::GetAppWindow();
    const Size out = app ? app->GetOutputSizePixel() : Size();
    return Size(out.Width() * 3 / 4, out.Height() * 3 / 4);
}

String DqaQueryBrowseViewSh::GetName() const
{
    return DqaResString(15503);
}

void DqaQueryBrowseViewSh::SetPosSizePixel(const Point& pos, const Size& size)
{
    if (m_window)
        m_window->SetPosSizePixel(pos, size);
}

// The old shell is popped before the new one is pushed, so at most one sub shell of this view is
// on the dispatcher. Null just removes the old one, and neither shell is deleted.
void DqaQueryBrowseViewSh::SetSubShell(FwShell* shell)
{
    FwViewFrame* frame = GetFrame();
    if (frame && m_subShell)
        frame->GetDispatcher().Pop(*m_subShell);
    m_subShell = shell;
    if (frame && shell)
        frame->GetDispatcher().Push(*shell);
}

void DqaQueryBrowseViewSh::Execute(FwShell* shell, FwRequest& request)
{
    if (auto* view = dynamic_cast<DqaQueryBrowseViewSh*>(shell))
        view->ExecuteSlot(request);
}

void DqaQueryBrowseViewSh::GetState(FwShell* shell, FwSlotStateSet& states)
{
    if (auto* view = dynamic_cast<DqaQueryBrowseViewSh*>(shell))
        view->GetSlotState(states);
}

BOOL DqaQueryBrowseViewSh::CanSortOrFilter() const
{
    const DqaQueryDocSh* document = GetDocument();
    return document && document->GetStatement() && document->GetStatement()->IsSimpleTable();
}

void DqaQueryBrowseViewSh::ExecuteSlot(FwRequest& request)
{
    DqaQueryDocSh* document = GetDocument();
    if (!m_window || !document)
        return;
    switch (request.GetSlotId())
    {
    case 5731:
        // The row count is fetched before moving on, and likewise for the last row and a given row
        // number; moving back or to the first row does without.
        CountRows();
        m_window->GoNext();
        break;
    case 5732:
        m_window->GoPrevious();
        break;
    case 5745:
        m_window->GoFirst();
        break;
    case 5746:
        CountRows();
        m_window->GoLast();
        break;
    case 12113:
        if (const auto* row = dynamic_cast<const FwUInt32Item*>(request.GetArg(12113)))
        {
            CountRows();
            m_window->GoTo(static_cast<int32_t>(row->GetValue()));
        }
        break;
    case 12118:
        // The width goes into the document's column settings; a request without a 16-bit width
        // item changes nothing but still counts as done.
        if (const auto* width = dynamic_cast<const FwUInt16Item*>(request.GetArg(DQA_WHICH_COLUMN_WIDTH)))
            if (FwItemSet* set = document->GetColumn(m_window->GetWidthColumn()))
                set->Put(*width);
        break;
    case 12133:
        ClearFilter();
        break;
    case 12142:
        AutoFilter();
        break;
    case 12143:
        Filter();
        break;
    case 12144:
        Sort();
        break;
    case 12145:
    case 12146:
        SortByCurrent(request.GetSlotId() == 12146);
        break;
    case 12150:
        SetRowHeight();
        break;
    case 12154:
        CountRows();
        break;
    default:
        // Slots not handled above return here and so are not marked done.
        return;
    }
    request.SetDone();
}

void DqaQueryBrowseViewSh::GetSlotState(FwSlotStateSet& states)
{
    const BOOL simple = CanSortOrFilter();
    // The handle column is not a data column, so the three slots that work on the current column
    // are disabled while it is current.
    const BOOL column = m_window && m_window->GetCurColumnId() != FwBrowseBox::HANDLE_COLUMN;
    for (USHORT slot : states.GetAsked())
    {
        switch (slot)
        {
        case 12134:
            states.DisableItem(slot);
            break;
        case 12142:
        case 12145:
        case 12146:
            if (!simple || !column)
                states.DisableItem(slot);
            break;
        case 12143:
        case 12144:
            if (!simple)
                states.DisableItem(slot);
            break;
        case 12154:
            if (m_window && m_window->RowCountKnown())
                states.DisableItem(slot);
            break;
        default:
            break;
        }
    }
}

void DqaQueryBrowseViewSh::Filter()
{
    DqaQueryDocSh* document = GetDocument();
    DqaSqlStatement* statement = document->GetStatement();
    if (!statement)
        return;
    DqaFilterDlg dialog(Application::GetAppWindow(), statement);
    if (FwApp::Get().ExecuteDialog(dialog) == RET_OK)
        document->SetSqlAndExecute(DqaBrowseFilterText(*statement, dialog.BuildWhere()));
}

void DqaQueryBrowseViewSh::Sort()
{
    DqaQueryDocSh* document = GetDocument();
    DqaSqlStatement* statement = document->GetStatement();
    if (!statement)
        return;
    DqaSortDlg dialog(Application::GetAppWindow(), statement);
    if (FwApp::Get().ExecuteDialog(dialog) == RET_OK)
        document->SetSqlAndExecute(DqaBrowseOrderText(*statement, dialog.BuildOrderBy()));
}

void DqaQueryBrowseViewSh::SortByCurrent(BOOL descending)
{
    DqaQueryDocSh* document = GetDocument();
    String name;
    String value;
    // Only the column's name is used here; the call fills the value as well, which AutoFilter
    // needs.
    if (!document->GetStatement() || !m_window->GetCurColumnValue(name, value))
        return;
    document->SetSqlAndExecute(DqaBrowseSortText(*document->GetStatement(), name, descending));
}

void DqaQueryBrowseViewSh::AutoFilter()
{
    DqaQueryDocSh* document = GetDocument();
    String name;
    String value;
    if (!document->GetStatement() || !m_window->GetCurColumnValue(name, value))
        return;
    document->SetSqlAndExecute(DqaBrowseAutoFilterText(*document->GetStatement(), name, value));
}

void DqaQueryBrowseViewSh::ClearFilter()
{
    DqaQueryDocSh* document = GetDocument();
    DqaSqlStatement* statement = document->GetStatement();
    DqdbDatabase* database = document->GetDatabase();
    String table;
    if (database && database->GetDefaultTable().Len())
        table = statement ? statement->QuoteName(database->GetDefaultTable()) : database->GetDefaultTable();
    BOOL clearNative = FALSE;
    // Serves when the document has no statement, as the text builder takes a reference.
    const DqaSqlStatement empty(String(), database);
    const String text =
        DqaBrowseClearFilterText(statement ? *statement : empty, document->IsNativeSql(), table, clearNative);
    // Switched off before the run, so that the new text is not executed as native SQL.
    if (clearNative)
        document->SetNativeSql(FALSE);
    document->SetSqlAndExecute(text);
}

void DqaQueryBrowseViewSh::SetRowHeight()
{
    DqaQueryDocSh* document = GetDocument();
    DqaRowHeightDlg dialog(Application::GetAppWindow(), document->GetRowHeight());
    if (FwApp::Get().ExecuteDialog(dialog) != RET_OK)
        return;
    // Kept in the document for the next dialog and set in the window for the present display.
    document->SetRowHeight(dialog.GetHeight());
    m_window->SetDataRowHeight(dialog.GetHeight());
}

// Counts the rows with a separate query, and only while needed: once the window knows the number,
// further calls return at once. If the query fails the count stays unknown and the next call tries
// again.
void DqaQueryBrowseViewSh::CountRows()
{
    DqaQueryDocSh* document = GetDocument();
    if (!m_window || !document || m_window->RowCountKnown())
        return;
    DqaWaitPointer wait(nullptr, POINTER_WAIT);
    DqdbDatabase* database = document->GetDatabase();
    if (document->IsExecuted() && database)
    {
        const String text = DqaCountText(document->GetSqlText());
        DqdbCursor* cursor = text.Len() ? database->ExecuteDirect(text) : nullptr;
        // The count is read from element 1 of the row, so a row with fewer than two elements is
        // not used.
        if (cursor && cursor->GetStatus().IsOk() && cursor->Move(DQDB_MOVE_NEXT) &&
            cursor->GetRow().size() > 1)
            m_window->SetRecordCount(static_cast<int32_t>(cursor->GetRow()[1].number));
        DqaEngine::ReleaseCursor(cursor);
    }
    if (FwDispatcher* dispatcher = FwApp::Get().GetDispatcher())
        dispatcher->Invalidate(5746);
}

void DqaQueryBrowseViewSh::HandOverSelection()
{
    DqaQueryDocSh* document = GetDocument();
    // Cleared first so that numbers from an earlier sending do not mix with the new ones.
    document->GetRowNumbers().Clear();
    document->GetColumnNumbers().Clear();
    m_window->HandOverSelection();
    if (m_window->GetSelectColumnCount())
    {
        // Positions are stored, not column ids, and position 0 is left out: selected columns at
        // positions 2 and 4 store 2 and 4.
        for (USHORT pos = 1; pos < m_window->GetColumnCount(); ++pos)
            if (m_window->IsColumnSelected(m_window->GetColumnId(pos)))
                document->GetColumnNumbers().Append(pos);
    }
}

void DqaQueryBrowseViewSh::Notify(FwBroadcaster& broadcaster, const FwHint& hint)
{
    DqaQueryDocSh* document = GetDocument();
    if (!m_window || !document || &broadcaster != static_cast<FwBroadcaster*>(document) ||
        hint.Type() != &FwHint::CreateType)
        return;
    const ULONG code = hint.GetCode();
    // The code is a set of bits, so one hint can ask for several steps. Locking is tested after
    // unlocking and so wins if both are set.
    if (code & DQA_HINT_STATEMENT)
        m_window->Refresh();
    if (code & DQA_HINT_REBOUND)
        m_window->SetLocked(FALSE);
    if (code & DQA_HINT_REBINDING)
        m_window->SetLocked(TRUE);
    if (code & DQA_HINT_SENDING)
        HandOverSelection();
}

// Builds the view in the two steps it needs and leaves the result to the caller. Without a frame
// there is no view.
FwViewShell* CreateBrowseViewShell(FwViewFrame* frame, FwViewShell*)
{
    if (!frame)
        return nullptr;
    auto* view = new DqaQueryBrowseViewSh(frame);
    view->CreateBrowseWin(frame);
    return view;
}
