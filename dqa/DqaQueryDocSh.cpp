/*
 * Holds a query's statement, its native flag and its table layouts, and moves them between memory,
 * a "QRY" stream in a storage file and the views. The framework enters through the static Execute
 * and GetState, which pass slots on to the document found behind the shell. Importing, choosing a
 * table and accepting the statement dialog all end in SetSqlAndExecute. The owner supplies data
 * sources, targets and run links and may be null, in which case the calls that need it give empty
 * results. An owner that goes first has to call DetachFromOwner, because the destructor calls back
 * into it.
 */
#include "dqa/DqaQueryDocSh.h"

#include "dqa/DqaEngineCalls.h"
#include "dqa/DqaMessageBox.h"
#include "dqa/DqaObject.h"
#include "dqa/DqaQueryNameDlg.h"
#include "dqa/DqaResMgr.h"
#include "dqa/DqaWaitPointer.h"
#include "dqa/host/fw/FwApp.h"
#include "dqa/host/fw/FwDispatcher.h"
#include "dqa/host/fw/FwStorage.h"
#include "gui/app/Application.h"
#include "gui/app/MessBox.h"
#include "os2/Os2Errors.h"
#include "os2/Os2Extensions.h"
#include "tools/containers/MultiSelection.h"
#include "tools/stream/LuStream.h"

namespace
{
constexpr ULONG kAppend = 0xFFFFFFFF;
const char kQueryStream[] = "QRY";

String ErrorText(const char* prefix, ErrCode code)
{
    String text(prefix);
    text += ULONG(code);
    return text;
}

// The name part of a path, without its directory.
String NamePart(const String& path)
{
    // The start moves past the last separator: "C:\q\a.sqy" gives 5 and "a.sqy", and a path
    // without a separator comes back whole.
    USHORT start = 0;
    for (USHORT i = 0; i < path.Len(); ++i)
        if (path.GetStr()[i] == '\\' || path.GetStr()[i] == '/' || path.GetStr()[i] == ':')
            start = static_cast<USHORT>(i + 1);
    return path.Copy(start);
}

String DirectoryPart(const String& path)
{
    const USHORT nameStart = static_cast<USHORT>(path.Len() - NamePart(path).Len());
    // The separator before the name is dropped too, so "C:\q\a.sqy" gives "C:\q"; a bare name
    // gives an empty string.
    return nameStart ? path.Copy(0, static_cast<USHORT>(nameStart - 1)) : String();
}

// The path with the extension "sqy" in place of any other.
String WithQueryExtension(const String& path)
{
    // The dot is sought in the name alone, so one in a directory does not count: "C:\v1.2\sales"
    // becomes "C:\v1.2\sales.sqy", and "a.b.txt" becomes "a.b.sqy".
    const String name = NamePart(path);
    USHORT dot = STRING_NOTFOUND;
    for (USHORT i = 0; i < name.Len(); ++i)
        if (name.GetStr()[i] == '.')
            dot = i;
    String result = path.Copy(0, static_cast<USHORT>(path.Len() - name.Len()));
    result += dot == STRING_NOTFOUND ? name : name.Copy(0, dot);
    result += ".sqy";
    return result;
}

const FwStringItem* StringArg(const FwRequest& request)
{
    // The argument carries the same id as the slot. A missing one or one of another type gives
    // null.
    return dynamic_cast<const FwStringItem*>(request.GetArg(request.GetSlotId()));
}
} // namespace

DqaQueryDocSh::DqaQueryDocSh(DqaObject* owner, DqdbDatabase* database, FwDispatcher* targetDispatcher,
                             const String& targetName, LONG viewKind, BYTE baseFlag, const String& statement,
                             BYTE native)
    : DbBrowser(database, targetDispatcher, targetName, baseFlag), m_layouts(1024, 16, 16), m_owner(owner),
      m_native(native)
{
    m_quoteNames = database && database->GetCapability(DQDB_CAP_QUOTE_NAMES) ? 1 : 0;
    // No view kind has this value, so SetViewKind below stores what the caller asked for.
    m_viewKind = -1;
    SetPool(m_pool);
    if (database)
        OpenQuery(database, statement);
    // Taken after OpenQuery, so that it holds the text as opening left it.
    m_previousSql = m_sqlText;
    UpdateTitle(String());
    SetViewKind(viewKind);
    UpdateTarget();
}

DqaQueryDocSh::DqaQueryDocSh() : DqaQueryDocSh(nullptr, nullptr, nullptr, String(), 0, 0, String(), 0) {}

DqaQueryDocSh::~DqaQueryDocSh()
{
    delete m_rowSelection;
    m_rowSelection = nullptr;
    // The cursor works on the database and has to go before the owner releases that.
    DeleteCursor();
    if (m_owner)
    {
        m_owner->ForgetQueryDocument(this);
        if (m_database)
            m_owner->ReleaseDatabase(m_database);
    }
    ClearLayoutRecords();
}

// The database is let go without a release, and the null owner makes the destructor skip its
// calls. With no dispatcher and no executed query the sending slots are disabled from here on.
void DqaQueryDocSh::DetachFromOwner()
{
    DeleteCursor();
    m_database = nullptr;
    m_targetDispatcher = nullptr;
    m_executed = 0;
    m_owner = nullptr;
}

void* DqaQueryDocSh::CreateType()
{
    return nullptr;
}

FwInterface* DqaQueryDocSh::GetInterface() const
{
    return FwApp::Get().GetInterface(116);
}

FwDocFactory* DqaQueryDocSh::GetFactory() const
{
    return FwApp::Get().GetDocFactory(116);
}

// The order is the base class's data, the attribute set, the native byte, the statement, and then
// the count with the layout records. LoadData reads in the same order, so a change here needs its
// counterpart there.
void DqaQueryDocSh::SaveData(LuStream& stream)
{
    stream.Seek(0);
    StoreColumnSetsAsChildren();
    DqaDocShell::SaveData(stream);
    stream.Flush(); // what the device refused shows only once the buffer went to it
    // Remembered so that SaveToStorage does not show a second box for the same failure; an error
    // that comes up later in the writing is left for it to show.
    m_saveErrorShown = stream.GetError() ? 1 : 0;
    if (m_saveErrorShown)
        ShowDqaErrorBox(ErrorText("SaveData: ", stream.GetError()));
    if (m_attributeSet)
        m_attributeSet->Store(stream);
    stream << static_cast<unsigned char>(m_native ? 1 : 0);
    stream << m_sqlText;
    const LONG count = static_cast<LONG>(m_layouts.Count());
    // Without records no count is written either, and the stream ends after the statement.
    if (count > 0)
    {
        stream << count;
        for (ULONG i = 0; i < m_layouts.Count(); ++i)
            stream << *static_cast<const DqaTableLayout*>(m_layouts.GetObject(i));
    }
}

void DqaQueryDocSh::LoadData(LuStream& stream)
{
    stream.Seek(0);
    DqaDocShell::LoadData(stream);
    if (stream.GetError())
        ShowDqaErrorBox(ErrorText("LoadData: ", stream.GetError()));
    if (m_attributeSet)
        m_attributeSet->Load(stream);
    unsigned char native = 0;
    stream >> native;
    m_native = native ? 1 : 0;
    String sql;
    stream >> sql;
    SetSqlText(sql);
    ClearLayoutRecords();
    LONG count = 0;
    stream >> count;
    // Running into the end here is the normal case of a query saved without layout records.
    if (stream.IsEof() || count <= 0)
        return;
    // One reading record for all: what a short read leaves untouched stays from the one before.
    DqaTableLayout layout;
    // The count comes from the stream, so the end of the data and errors stop the loop as well.
    for (LONG i = 0; i < count && !stream.IsEof() && !stream.GetError(); ++i)
    {
        stream >> layout;
        AddLayoutRecord(layout);
    }
}

BOOL DqaQueryDocSh::SaveToStorage(FwStorage& storage, LuStream& stream)
{
    SaveData(stream);
    stream.Flush();
    if (stream.GetError())
    {
        // A file with a damaged stream must not replace a good one.
        if (!m_saveErrorShown)
            ShowDqaErrorBox(ErrorText("SaveData: ", stream.GetError()));
        return FALSE;
    }
    // Cuts off what a longer earlier save left behind. If 900 bytes shrink to 600, LoadData would
    // otherwise read the old remainder as a layout count.
    stream.SetStreamSize(stream.Tell());
    if (!storage.Commit())
    {
        ShowDqaErrorBox(ErrorText("SaveData: ", storage.GetError()));
        return FALSE;
    }
    return TRUE;
}

BOOL DqaQueryDocSh::SaveToFile(const String& path)
{
    FwStorage storage(path, DQA_QUERY_FILE_MODE);
    LuStream* stream = storage.OpenStream(String(kQueryStream));
    if (!stream)
    {
        // The storage may report no error although there is no stream, so a general code stands in
        // for zero.
        ShowDqaErrorBox(
            ErrorText("SaveData: ", storage.GetError() ? storage.GetError() : ERRCODE_CANNOT_MAKE));
        return FALSE;
    }
    return SaveToStorage(storage, *stream);
}

// With ask set the given name is ignored and the owner's file dialog supplies it. An empty name,
// from a cancelled choice or a missing owner, changes nothing.
void DqaQueryDocSh::ImportQuery(const String& fileName, BOOL ask)
{
    String name = fileName;
    if (ask)
        name = m_owner ? m_owner->ChooseQueryFile() : String();
    if (!name.Len())
        return;
    {
        // The enclosing block takes the wait pointer back and closes the storage before the query
        // runs.
        DqaWaitPointer wait(nullptr, POINTER_WAIT);
        FwStorage storage(name, DQA_QUERY_FILE_MODE);
        // A storage that opens but lacks the query stream is reported as a file not found.
        if (storage.GetError() || !storage.IsStream(String(kQueryStream)))
        {
            ShowDqaErrorBox(ErrorText("Fehler beim Laden: ",
                                      storage.GetError() ? storage.GetError() : ERRCODE_FILE_NOT_FOUND));
            return;
        }
        LuStream* stream = storage.OpenStream(String(kQueryStream));
        LoadData(*stream);
        if (stream->GetError())
            ShowDqaErrorBox(ErrorText("Fehler beim Laden: ", stream->GetError()));
    }
    UpdateTitle(name);
    SetSqlAndExecute(m_sqlText);
}

// The file name is kept in any case, but the title shows it only if the file's stamp can be read;
// otherwise the framework's text 360 stands there. An empty name therefore also makes the next
// Save ask for a path.
void DqaQueryDocSh::UpdateTitle(const String& fileName)
{
    m_fileName = fileName;
    String title = DqaResString(15514);
    title += ": ";
    title += m_dataSourceName;
    title += " - ";
    title += "Query: ";
    EXTFILESTAMP stamp{};
    if (fileName.Len() && ExtQueryPathStamp(fileName.GetStr(), &stamp) == NO_ERROR)
        title += NamePart(fileName);
    else
        title += FwApp::GetText(360);
    SetTitle(title);
}

void DqaQueryDocSh::SetDataSource(DqdbDatabase* database, FwDispatcher* dispatcher, const String&,
                                  LONG viewKind, const String& statement, BYTE)
{
    m_targetDispatcher = dispatcher;
    // Without a database the present query stays open, while the dispatcher, title and view kind
    // still change.
    if (database)
        OpenQuery(database, statement);
    m_previousSql = m_sqlText;
    UpdateTitle(String());
    SetViewKind(viewKind);
    if (FwDispatcher* current = FwApp::Get().GetDispatcher())
        current->InvalidateAll();
}

void DqaQueryDocSh::Execute(FwShell* shell, FwRequest& request)
{
    if (auto* document = dynamic_cast<DqaQueryDocSh*>(shell))
        document->ExecuteSlot(request);
}

void DqaQueryDocSh::GetState(FwShell* shell, FwSlotStateSet& states)
{
    if (auto* document = dynamic_cast<DqaQueryDocSh*>(shell))
        document->GetSlotState(states);
}

void DqaQueryDocSh::ExecuteSlot(FwRequest& request)
{
    const FwStringItem* arg = StringArg(request);
    // A missing argument counts as empty text.
    const String text = arg ? arg->GetValue() : String();
    switch (request.GetSlotId())
    {
    case 5501:
    case 12136:
        ImportQuery(String(), TRUE);
        break;
    case 5502:
    case 5505:
    case 12137:
        Save(request.GetSlotId());
        break;
    case 12138:
        SelectTarget(text, TRUE);
        break;
    case 12139:
        if (text.Len())
        {
            // With quoting on, the name Orders gives SELECT * FROM "Orders".
            String sql("SELECT * FROM ");
            sql += QuoteName(text);
            SetSqlAndExecute(sql);
        }
        break;
    case 12140:
    {
        const String chosen = m_owner ? m_owner->ChooseDataSource(String()) : String();
        // The hint goes out before the switch, so listeners receive it while the old data source
        // is still set.
        Broadcast(FwHint(DQA_HINT_CALL_DATABASE));
        SwitchDataSource(chosen, TRUE);
        break;
    }
    case 12148:
    {
        DqaQueryNameDlg dialog(Application::GetAppWindow(), m_sqlText, m_native,
                               m_viewKind == DQA_VIEW_DESIGN);
        if (FwApp::Get().ExecuteDialog(dialog) == RET_OK)
            ApplySqlDialog(dialog.GetSql(), dialog.IsNative());
        break;
    }
    case 12149:
        // The resource text 15533 stands for the data source "Address". The length test keeps an
        // empty argument from matching an empty resource.
        SwitchDataSource(text == DqaResString(15533) && text.Len() ? String("Address") : text, FALSE);
        break;
    case 12151:
    // Both slots send the same request; they differ in GetSlotState, where 12155 does not need
    // chosen rows.
    case 12155:
        SendData(12201, nullptr);
        break;
    case 12152:
        SendData(12202, nullptr);
        break;
    case 12153:
        SendData(12208, nullptr);
        break;
    default:
        break;
    }
    // Unknown slots and cancelled dialogs are marked as done too.
    request.SetDone();
}

void DqaQueryDocSh::GetSlotState(FwSlotStateSet& states)
{
    // Sending needs a target and an executed query; DetachFromOwner clears both.
    const BOOL canSend = m_targetDispatcher && m_executed;
    const BOOL rowsChosen = m_rowSelection && m_rowSelection->GetSelectCount() > 0;
    for (USHORT slot : states.GetAsked())
        switch (slot)
        {
        case 5620:
            states.DisableItem(slot);
            break;
        case 5780:
            states.Put(FwStringItem(5780, DqaResString(15515)));
            break;
        case 12138:
            states.Put(FwStringItem(12138, m_targetName));
            break;
        case 12139:
            states.Put(FwStringItem(12139, m_tableName));
            break;
        case 12149:
            // The table name goes along with the data source name, so both are put when only 12149
            // is asked.
            states.Put(FwStringItem(12139, m_tableName));
            states.Put(FwStringItem(12149, m_dataSourceName));
            break;
        case 12151:
        case 12152:
        case 12153:
            if (!(canSend && rowsChosen))
                states.DisableItem(slot);
            break;
        case 12155:
            if (!canSend)
                states.DisableItem(slot);
            break;
        default:
            break;
        }
}

// The slot id is not used: the three saving slots all write to the known file and ask for a path
// only when there is none.
void DqaQueryDocSh::Save(USHORT)
{
    if (m_fileName.Len())
    {
        SaveToFile(m_fileName);
        return;
    }
    String start = DqaEngine::GetDatabasePath();
    start += "\\*.sqy";
    const String chosen =
        FwApp::Get().ExecuteFileDialog(0x2004, start, String("Dqa Query Document"), String("*.sqy"));
    if (!chosen.Len())
        return;
    DqaWaitPointer wait(nullptr, POINTER_WAIT);
    Broadcast(FwHint(DQA_HINT_SAVING));
    const String path = WithQueryExtension(chosen);
    // The directory becomes the starting point of the next dialog even if the save below fails.
    DqaEngine::SetDatabasePath(DirectoryPart(path));
    // After a failure the document stays without a file name, so the next Save asks again.
    if (SaveToFile(path))
        UpdateTitle(path);
}

void DqaQueryDocSh::ApplySqlDialog(const String& sql, BOOL native)
{
    // Any value other than zero counts as native, so the flags are compared as truth values. The
    // same text in the same mode is not run again.
    if (sql == m_sqlText && (native != 0) == (m_native != 0))
        return;
    // The mode has to be set before the statement runs.
    m_native = native ? 1 : 0;
    SetSqlAndExecute(sql);
}

// A quote inside the name is doubled so that it does not end the name early: a"b becomes "a""b".
// Without the database's quoting capability the name stays as it is.
String DqaQueryDocSh::QuoteName(const String& name) const
{
    if (!m_quoteNames)
        return name;
    String quoted("\"");
    for (USHORT i = 0; i < name.Len(); ++i)
    {
        quoted += name.GetStr()[i];
        if (name.GetStr()[i] == '"')
            quoted += '"';
    }
    quoted += '"';
    return quoted;
}

// These ids also serve as the page ids of the design window's tab bar; an unknown kind gives 0.
USHORT DqaQueryDocSh::GetViewInterfaceId(LONG viewKind) const
{
    return viewKind == DQA_VIEW_DESIGN ? 120 : viewKind == DQA_VIEW_BROWSE ? 121 : 0;
}

void DqaQueryDocSh::SetViewKind(LONG kind)
{
    if (kind != m_viewKind)
        m_viewKind = kind;
}

LONG DqaQueryDocSh::NotifyBeforeRun(void* argument)
{
    // Without an owner or a connected link the answer is 0.
    return m_owner && m_owner->GetBeforeRunLink().IsSet() ? m_owner->GetBeforeRunLink().Call(argument) : 0;
}

LONG DqaQueryDocSh::NotifyAfterRun(void* argument)
{
    return m_owner && m_owner->GetAfterRunLink().IsSet() ? m_owner->GetAfterRunLink().Call(argument) : 0;
}

// The document keeps its own copy, so the caller's selection may change or go afterwards. Null
// removes the copy and thereby disables slots 12151 to 12153.
void DqaQueryDocSh::SetRowSelection(const MultiSelection* selection)
{
    delete m_rowSelection;
    m_rowSelection = selection ? new MultiSelection(*selection) : nullptr;
}

const DqaTableLayout* DqaQueryDocSh::GetLayoutRecord(ULONG index) const
{
    return static_cast<const DqaTableLayout*>(m_layouts.GetObject(index));
}

void DqaQueryDocSh::AddLayoutRecord(const DqaTableLayout& layout)
{
    // The list holds plain pointers; the copy belongs to the document until ClearLayoutRecords
    // deletes it.
    m_layouts.Insert(new DqaTableLayout(layout), kAppend);
}

void DqaQueryDocSh::ClearLayoutRecords()
{
    // Clear drops only the pointers, so the records are deleted first. Pointers from
    // GetLayoutRecord are invalid afterwards.
    for (ULONG i = 0; i < m_layouts.Count(); ++i)
        delete static_cast<DqaTableLayout*>(m_layouts.GetObject(i));
    m_layouts.Clear();
}

ULONG DqaQueryDocSh::FillTargetNames(DqaStringList& list) const
{
    list.Clear();
    // The owner is tested in the loop condition, so without one the list stays empty and the
    // result is 0.
    for (ULONG i = 0; m_owner && i < m_owner->GetTargetCount(); ++i)
        list.Append(m_owner->GetTargetName(i));
    return list.Count();
}

ULONG DqaQueryDocSh::FillTableNames(DqaStringList& list)
{
    list.Clear();
    String name;
    // The first call restarts the enumeration and the later ones continue it until no name is
    // left.
    for (BOOL restart = TRUE; EnumerateNames(name, restart); restart = FALSE)
        list.Append(name);
    return list.Count();
}

String DqaQueryDocSh::GetDataSourceNames() const
{
    return m_owner ? m_owner->GetDataSourceNames() : String();
}

void DqaQueryDocSh::FillViewList(std::vector<std::pair<USHORT, String>>& list) const
{
    list.emplace_back(GetViewInterfaceId(DQA_VIEW_BROWSE), GetViewName(DQA_VIEW_BROWSE));
    list.emplace_back(GetViewInterfaceId(DQA_VIEW_DESIGN), GetViewName(DQA_VIEW_DESIGN));
}

FwItemSet* DqaQueryDocSh::GetColumn(ULONG number) const
{
    // Numbers start at 1: with three columns, 1 to 3 map to positions 0 to 2, while 0 and 4 give
    // null. Testing for 1 first keeps the unsigned subtraction from wrapping.
    return number >= 1 && number <= m_columnSets.Count()
               ? static_cast<FwItemSet*>(m_columnSets.GetObject(number - 1))
               : nullptr;
}

ULONG DqaQueryDocSh::GetColumnCount() const
{
    // Outside the browse view the column sets remain stored but are counted as none; GetColumn
    // still returns them.
    return m_viewKind == DQA_VIEW_BROWSE ? m_columnSets.Count() : 0;
}

FwItemSet* DqaQueryDocSh::AddColumn()
{
    // An item set needs the pool, so without one no column is made and the caller gets null.
    if (!m_pool)
        return nullptr;
    auto* set = new FwItemSet(*m_pool);
    FillFontAttributes(*set, nullptr);
    m_columnSets.Insert(set, kAppend);
    return set;
}

ULONG DqaQueryDocSh::GetCursorRow() const
{
    // As with the column count, 0 is the answer outside the browse view.
    return m_viewKind == DQA_VIEW_BROWSE ? GetRowNumber() : 0;
}
