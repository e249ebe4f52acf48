// The query document's execution and target transfer, as far as the document, the module
// object and the host need them while the engine side of the plug-in (statement analysis, the
// table choice, the parse tree kept for the design) is built beside it: statements run through
// an engine cursor, and a single-table query is recognised by the engine's statement reader.
#include "dqa/DqaObject.h"
#include "dqa/DqaQueryDocSh.h"
#include "dqa/DqaResMgr.h"
#include "dqa/PendingEngine.h"
#include "dqa/host/fw/FwApp.h"
#include "dqa/host/fw/FwDispatcher.h"
#include "tools/containers/MultiSelection.h"

namespace
{
void InvalidateAllSlots()
{
    if (FwDispatcher* dispatcher = FwApp::Get().GetDispatcher())
        dispatcher->InvalidateAll();
}

void InvalidateSlot(USHORT slotId)
{
    if (FwDispatcher* dispatcher = FwApp::Get().GetDispatcher())
        dispatcher->Invalidate(slotId);
}
} // namespace

// A row selection belongs to the result of one statement, so a changed text drops it and an equal
// text keeps it. Setting the same text twice makes m_previousSql equal to m_sqlText.
void DqaQueryDocSh::SetSqlText(const String& text)
{
    m_previousSql = m_sqlText;
    m_sqlText = text;
    if (m_previousSql != m_sqlText)
        SetRowSelection(nullptr);
}

// Rebinds the document to a database and runs its first statement. A given statement wins over the
// default table. The former database is overwritten here, not released; SwitchDataSource releases
// it beforehand.
void DqaQueryDocSh::OpenQuery(DqdbDatabase* database, const String& statement)
{
    Broadcast(FwHint(DQA_HINT_REBINDING));
    m_database = database;
    m_qualifier = database ? database->GetDefaultQualifier() : String();
    m_tableName = String();
    m_targetName = String();
    m_dataSourceName = String();
    // Clearing first makes the next text count as a change even if it equals the old one, so the
    // old row selection goes.
    SetSqlText(String());
    if (m_owner && database)
        m_dataSourceName = m_owner->GetDataSourceName(database);
    if (m_dataSourceName == String("Address"))
        m_dataSourceName = DqaResString(15533);
    if (database)
        m_tableName = database->GetDefaultTable();
    if (m_targetDispatcher && m_owner)
        m_targetName = m_owner->GetTargetNameByDispatcher(m_targetDispatcher);
    if (statement.Len())
        SetSqlText(statement);
    else if (m_tableName.Len())
    {
        // Qualifier APP and table ORDERS give SELECT * FROM APP. followed by the quoted table
        // name; without a qualifier the dot is left out too.
        String sql("SELECT * FROM ");
        if (m_qualifier.Len())
        {
            sql += m_qualifier;
            sql += '.';
        }
        sql += QuoteName(m_tableName);
        SetSqlText(sql);
    }
    ExecuteStatement();
    UpdateTitle(String());
    Broadcast(FwHint(DQA_HINT_REBOUND));
    Broadcast(FwHint(DQA_HINT_STATEMENT));
    InvalidateAllSlots();
}

// Tries the statement on a cursor of its own and releases it again; m_cursor is not touched. What
// remains is m_status and m_executed, which SendDataToTarget and RefreshTarget test.
BOOL DqaQueryDocSh::ExecuteStatement()
{
    NotifyBeforeRun(this);
    BOOL result = FALSE;
    DqdbCursor* cursor = m_database && m_sqlText.Len() ? DqaEngine::CreateCursor(*m_database) : nullptr;
    if (cursor && DqaEngine::OpenCursor(*cursor, m_sqlText, m_native != 0))
    {
        m_status.Set(DQA_STATUS_OK, 0);
        m_executed = 1;
        // Without a parse tree of its own a native statement never counts as a success.
        result = !m_native;
    }
    else
    {
        DqdbStatus engine;
        // The cursor's status has to be read before the cursor is released below.
        if (cursor)
            engine = cursor->GetStatus();
        else
            engine.SetError("HY000", "SQL", 0, String(m_sqlText.Len() ? "no database" : "empty statement"));
        m_status.SetEngineError(DQA_STATUS_ENGINE, engine, DQA_TEXT_ENGINE_ERROR);
        m_executed = 0;
        // An empty statement is recorded as an error but shows no box, as when OpenQuery finds
        // neither a statement nor a default table.
        if (m_sqlText.Len())
            ShowStatus();
    }
    DqaEngine::ReleaseCursor(cursor);
    NotifyAfterRun(this);
    InvalidateAllSlots();
    return result;
}

BOOL DqaQueryDocSh::SetSqlAndExecute(const String& text)
{
    SetSqlText(text);
    const BOOL ok = ExecuteStatement();
    // A native statement returns FALSE even when it ran, so the former table name stays.
    if (ok)
        SetTableName(DqaEngine::GetSingleTable(m_sqlText));
    InvalidateSlot(12143);
    InvalidateSlot(12144);
    Broadcast(FwHint(DQA_HINT_STATEMENT));
    return ok;
}

// Returns TRUE only for a real change: a quoted "ORDERS" against a stored ORDERS gives FALSE and
// leaves the slot alone.
BOOL DqaQueryDocSh::SetTableName(const String& name)
{
    String plain(name);
    plain.EraseAllChars('"');
    if (plain == m_tableName)
        return FALSE;
    m_tableName = plain;
    InvalidateSlot(12139);
    return TRUE;
}

// With closeCurrent the old database goes first, so a failed lookup leaves the document without
// one. Otherwise the old database is kept until the new one is there, and a failure leaves it in
// place.
void DqaQueryDocSh::SwitchDataSource(const String& name, BOOL closeCurrent)
{
    if (!name.Len() || !m_owner)
        return;
    NotifyAfterRun(this);
    if (closeCurrent && m_database)
    {
        DeleteCursor();
        m_owner->ReleaseDatabase(m_database);
        m_database = nullptr;
        m_dataSourceName = String();
    }
    if (DqdbDatabase* database = m_owner->GetDatabase(name, FALSE))
    {
        // The cursor was made on the database, so it goes before the database is released. After
        // closeCurrent m_database is null and is not released twice.
        DeleteCursor();
        if (m_database)
            m_owner->ReleaseDatabase(m_database);
        m_database = nullptr;
        // OpenQuery clears the target name and may look it up anew, so the user's target is put
        // back afterwards.
        const String target = m_targetName;
        OpenQuery(database, String());
        m_targetName = target;
    }
    else
        DqaEngine::SetLastDataSource(String());
    NotifyAfterRun(this);
}

// Opens the lasting cursor of the document, unlike ExecuteStatement. Success is judged by m_status
// after OnStatus, and an information status counts as success.
void DqaQueryDocSh::OpenCursor()
{
    NotifyBeforeRun(this);
    DeleteCursor();
    if (m_database)
        m_cursor = DqaEngine::CreateCursor(*m_database);
    m_status.Set(DQA_STATUS_OK, 0);
    if (m_cursor)
    {
        DqaEngine::OpenCursor(*m_cursor, m_sqlText, m_native != 0);
        OnStatus(m_cursor->GetStatus());
        if (m_status.GetKind() == DQA_STATUS_OK || m_status.GetKind() == DQA_STATUS_INFO)
        {
            // The new cursor's sets go into fresh, and restored is made from them and m_children.
            // m_columnSets is emptied only once restored is complete; both helpers are cleared
            // before they go out of scope.
            Container fresh(1024, 16, 16);
            Container restored(1024, 16, 16);
            BuildColumnAttributeSets(fresh);
            RestoreColumnAttributes(m_children, fresh, restored);
            ClearAttributeList(m_columnSets);
            CopyAttributeList(m_columnSets, restored);
            ClearAttributeList(fresh);
            ClearAttributeList(restored);
        }
        else
        {
            if (m_sqlText.Len())
                ShowStatus();
            DeleteCursor();
        }
    }
    NotifyAfterRun(this);
}

BOOL DqaQueryDocSh::SelectTarget(const String& name, BOOL notify)
{
    if (name == m_targetName)
        return FALSE;
    m_targetName = name;
    // An unknown name is still stored, with a null dispatcher, and sending then does nothing.
    m_targetDispatcher = m_owner ? m_owner->GetTargetDispatcher(name) : nullptr;
    InvalidateAllSlots();
    if (m_targetDispatcher && notify)
    {
        const FwStringItem target(12213, name);
        const FwItem* args[] = {&target, nullptr};
        m_targetDispatcher->Execute(12214, 0, 2, args);
    }
    return TRUE;
}

void DqaQueryDocSh::UpdateTarget()
{
    Broadcast(FwHint(DQA_HINT_TARGETS));
    if (m_owner && m_owner->GetTargetDispatcher(m_targetName))
    {
        InvalidateAllSlots();
        return;
    }
    // The chosen target is gone, so the first remaining one takes its place, or an empty name if
    // there is none.
    SelectTarget(m_owner && m_owner->GetTargetCount() ? m_owner->GetTargetName(0) : String(), FALSE);
}

void DqaQueryDocSh::SendData(USHORT slotId, const MultiSelection* rows)
{
    Broadcast(FwHint(DQA_HINT_SENDING));
    SendDataToTarget(slotId, rows);
}

LONG DqaQueryDocSh::SendDataToTarget(USHORT slotId, const MultiSelection* rows)
{
    if (!m_targetDispatcher || !m_executed)
        return 0;
    DqaNumberList& numbers = GetRowNumbers();
    numbers.Clear();
    // Rows passed in win over the stored selection; with neither, the number list stays empty.
    // Walking a copy leaves the caller's selection as it was.
    MultiSelection chosen = rows ? *rows : m_rowSelection ? *m_rowSelection : MultiSelection();
    // Selection indexes count from 0 and the numbers sent from 1: rows 0 and 4 go out as 1 and 5.
    for (LONG index = chosen.FirstSelected(); index != SFX_ENDOFSELECTION; index = chosen.NextSelected())
        numbers.Append(ULONG(index + 1));
    // Asked from the owner again, because m_dataSourceName may hold the resource text that
    // OpenQuery put in its place.
    const FwStringItem source(12204, m_owner ? m_owner->GetDataSourceName(m_database) : String());
    const FwStringItem sql(12203, m_sqlText);
    const FwStringItem target(12213, m_targetName);
    const FwBoolItem native(12205, m_native != 0);
    const FwUInt32Item record(12207, 0);
    const DqaStringListItem rowItem(12206, &numbers);
    const DqaStringListItem columnItem(12209, &GetColumnNumbers());
    const FwItem* args[] = {&source, &target, &sql, &native, &rowItem, &columnItem, &record, nullptr};
    m_targetDispatcher->Execute(slotId, 0, 2, args);
    return 1;
}

void DqaQueryDocSh::RefreshTarget()
{
    Broadcast(FwHint(DQA_HINT_REFRESHING));
    if (m_executed && m_targetDispatcher)
        SendDataToTarget(12215, nullptr);
}
