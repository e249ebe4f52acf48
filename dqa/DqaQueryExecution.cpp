// The query document's execution and target transfer: statements parsed by the engine and run
// from their parse tree (native ones as they are), the parse tree kept for the design and
// analysed by the statement object, the table choice when a data source names no table.
#include "dqa/DqaEngineCalls.h"
#include "dqa/DqaObject.h"
#include "dqa/DqaQueryDocSh.h"
#include "dqa/DqaResMgr.h"
#include "dqa/DqaTableChoiceDlg.h"
#include "dqa/host/engine/DqdbCursor.h"
#include "dqa/host/engine/DqdbParser.h"
#include "dqa/host/fw/FwApp.h"
#include "dqa/host/fw/FwDispatcher.h"
#include "gui/app/Application.h"
#include "gui/app/MessBox.h"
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

// The old text is kept as the previous one even when nothing changes, so setting the same text
// twice leaves both equal. The row selection belongs to the old statement's result and is
// therefore dropped on a real change.
void DqaQueryDocSh::SetSqlText(const String& text)
{
    m_previousSql = m_sqlText;
    m_sqlText = text;
    if (m_previousSql != m_sqlText)
        SetRowSelection(nullptr);
}

void DqaQueryDocSh::OpenQuery(DqdbDatabase* database, const String& statement)
{
    // Listeners hear this while the document still holds its old database and texts;
    // DQA_HINT_REBOUND follows once the new ones are in place and the statement has run.
    Broadcast(FwHint(DQA_HINT_REBINDING));
    m_database = database;
    m_qualifier = database ? database->GetDefaultQualifier() : String();
    m_tableName = String();
    m_targetName = String();
    m_dataSourceName = String();
    SetSqlText(String());
    if (m_owner && database)
        m_dataSourceName = m_owner->GetDataSourceName(database);
    // From here on the member may hold a resource text instead of the owner's name for the source,
    // so it is not a reliable key for asking the owner.
    if (m_dataSourceName == String("Address"))
        m_dataSourceName = DqaResString(15533);
    if (database)
        m_tableName = database->GetDefaultTable();
    if (m_targetDispatcher && m_owner)
        m_targetName = m_owner->GetTargetNameByDispatcher(m_targetDispatcher);
    // A given statement is taken as it stands. Otherwise one is built from the table name:
    // qualifier "db" and table "Orders" give SELECT * FROM db.Orders, with both names passed
    // through QuoteName. If no table is known or chosen, the text stays empty and ExecuteStatement
    // fails without a box.
    if (statement.Len())
        SetSqlText(statement);
    else
    {
        if (!m_tableName.Len() && database)
        {
            // No table to show: the user may choose one.
            String question = DqaResString(15501);
            if (!question.Len())
                question = "The data source names no table. Choose one?";
            WarningBox box(Application::GetAppWindow(), WB_YES_NO, question);
            if (FwApp::Get().ExecuteBox(box) == RET_YES)
            {
                DqaTableChoiceDlg choice(Application::GetAppWindow(), database, nullptr);
                if (FwApp::Get().ExecuteDialog(choice) == RET_OK)
                    m_tableName = choice.GetChosenTable();
            }
        }
        if (m_tableName.Len())
        {
            String sql("SELECT * FROM ");
            if (m_qualifier.Len())
            {
                sql += QuoteName(m_qualifier);
                sql += '.';
            }
            sql += QuoteName(m_tableName);
            SetSqlText(sql);
        }
    }
    ExecuteStatement();
    UpdateTitle(String());
    Broadcast(FwHint(DQA_HINT_REBOUND));
    Broadcast(FwHint(DQA_HINT_STATEMENT));
    InvalidateAllSlots();
}

// Runs the current text to learn whether it works and to refresh the parse tree and its analysis;
// the cursor made here is released again, and the one for browsing comes from OpenCursor. The
// return value and m_executed can differ: a native statement that succeeds sets m_executed but
// returns FALSE, since it has no parse tree.
BOOL DqaQueryDocSh::ExecuteStatement()
{
    BOOL result = TRUE;
    m_parseTree.reset();
    NotifyBeforeRun(this);
    // The statement object asks its connection once whether names are quoted: a new one for a
    // new database.
    if (!m_statement || m_statement->GetConnection() != m_database)
        m_statement = std::make_unique<DqaSqlStatement>(String(), m_database);
    DqdbStatus parsed;
    if (!m_native || !m_sqlText.Len())
        m_parseTree.reset(DqdbParser::Parse(m_sqlText, parsed));
    if (m_native && !m_sqlText.Len())
        m_parseTree.reset(); // an empty native text fails with the parser's word on it
    if (m_parseTree || (m_native && m_sqlText.Len()))
    {
        DqdbCursor* cursor = nullptr;
        if (m_database)
            cursor =
                m_native ? m_database->ExecuteDirect(m_sqlText) : m_database->ExecuteParseTree(*m_parseTree);
        // The status is copied out before the cursor is released. Without a cursor, SQLSTATE 08003
        // (connection does not exist) stands in for the engine's answer.
        DqdbStatus engine;
        if (cursor)
            engine = cursor->GetStatus();
        else
            engine.SetError("08003", "SQL", 0, String("no database"));
        if (engine.IsOk())
        {
            m_status.Set(DQA_STATUS_OK, 0);
            m_executed = 1;
        }
        else
        {
            m_status.SetEngineError(DQA_STATUS_ENGINE, engine, DQA_TEXT_ENGINE_ERROR);
            m_executed = 0;
            m_parseTree.reset();
            result = FALSE;
        }
        DqaEngine::ReleaseCursor(cursor);
    }
    else
    {
        m_status.SetEngineError(DQA_STATUS_ENGINE, parsed, DQA_TEXT_ENGINE_ERROR);
        m_executed = 0;
        result = FALSE;
    }
    // Without a parse tree of its own no statement counts as a success (a native one neither).
    if (!m_parseTree && m_sqlText.Len())
    {
        // A native statement that ran well also gets here, with status OK, and must not raise a
        // box.
        if (m_status.GetKind() != DQA_STATUS_OK && m_status.GetKind() != DQA_STATUS_INFO)
            ShowStatus();
        result = FALSE;
    }
    // Without a tree the statement object gets an empty text, so that no analysis of an earlier
    // statement remains after a failure or a native run.
    m_statement->Prepare(m_parseTree ? m_sqlText : String(), m_database);
    NotifyAfterRun(this);
    InvalidateAllSlots();
    return result;
}

BOOL DqaQueryDocSh::SetSqlAndExecute(const String& text)
{
    SetSqlText(text);
    const BOOL ok = ExecuteStatement();
    // A statement that is not a simple table clears the table name. After a failure or a native
    // run the old name stays, because ExecuteStatement returned FALSE.
    if (ok)
        SetTableName(m_statement->IsSimpleTable() ? m_statement->GetTableRecords()[0].table : String());
    InvalidateSlot(12143);
    InvalidateSlot(12144);
    Broadcast(FwHint(DQA_HINT_STATEMENT));
    return ok;
}

BOOL DqaQueryDocSh::SetTableName(const String& name)
{
    String plain(name);
    plain.EraseAllChars('"');
    // Compared after the quotes are gone, so "Orders" with or without quotes counts as the same
    // table and does not invalidate the slot.
    if (plain == m_tableName)
        return FALSE;
    m_tableName = plain;
    InvalidateSlot(12139);
    return TRUE;
}

void DqaQueryDocSh::SwitchDataSource(const String& name, BOOL closeCurrent)
{
    if (!name.Len() || !m_owner)
        return;
    NotifyAfterRun(this);
    // With closeCurrent the old database goes before the new one is asked for, so a failed lookup
    // leaves the document without a database. Without it, a failed lookup keeps the current one.
    if (closeCurrent && m_database)
    {
        DeleteCursor();
        m_owner->ReleaseDatabase(m_database);
        m_database = nullptr;
        m_dataSourceName = String();
    }
    if (DqdbDatabase* database = m_owner->GetDatabase(name, FALSE))
    {
        DeleteCursor();
        if (m_database)
            m_owner->ReleaseDatabase(m_database);
        m_database = nullptr;
        // OpenQuery derives the target name anew from the dispatcher, so the user's target is
        // saved here and put back afterwards.
        const String target = m_targetName;
        OpenQuery(database, String());
        m_targetName = target;
    }
    else
        DqaEngine::SetLastDataSource(String());
    NotifyAfterRun(this);
}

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
            // The column sets are built in local lists first and m_columnSets is replaced at the
            // end, so what m_children holds can still be carried over from the earlier state.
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
            // An empty text fails silently; in both cases the unusable cursor is dropped.
            if (m_sqlText.Len())
                ShowStatus();
            DeleteCursor();
        }
    }
    NotifyAfterRun(this);
}

// Returns TRUE when the name changed, even if the owner knows no dispatcher for it; sending then
// does nothing until another target is selected.
BOOL DqaQueryDocSh::SelectTarget(const String& name, BOOL notify)
{
    if (name == m_targetName)
        return FALSE;
    m_targetName = name;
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
    // The current target is gone, so the owner's first one takes its place, or an empty name if
    // there is none. The new target is not notified.
    SelectTarget(m_owner && m_owner->GetTargetCount() ? m_owner->GetTargetName(0) : String(), FALSE);
}

void DqaQueryDocSh::SendData(USHORT slotId, const MultiSelection* rows)
{
    // The design view answers this hint by writing its statement back and clearing the row
    // selection, so it must come before the text and rows are read.
    Broadcast(FwHint(DQA_HINT_SENDING));
    SendDataToTarget(slotId, rows);
}

LONG DqaQueryDocSh::SendDataToTarget(USHORT slotId, const MultiSelection* rows)
{
    if (!m_targetDispatcher || !m_executed)
        return 0;
    DqaNumberList& numbers = GetRowNumbers();
    numbers.Clear();
    // Rows passed in win over the document's own selection; with neither, the list goes out empty.
    // Selection indices count from 0 and row numbers from 1, so selected indices 0 and 4 are sent
    // as 1 and 5.
    MultiSelection chosen = rows ? *rows : m_rowSelection ? *m_rowSelection : MultiSelection();
    for (LONG index = chosen.FirstSelected(); index != SFX_ENDOFSELECTION; index = chosen.NextSelected())
        numbers.Append(ULONG(index + 1));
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
    // The hint value 0x10008 combines the sending and saving bits, so listeners that test either
    // one react. m_executed is tested afterwards because they may change the document.
    Broadcast(FwHint(DQA_HINT_REFRESHING));
    if (m_executed && m_targetDispatcher)
        SendDataToTarget(12215, nullptr);
}
