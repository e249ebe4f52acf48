/*
 * Opens databases by data source name and shares them through a cache, and steers one query
 * document and one address window that work on them. GetDatabase, GetCurrentDatabase and
 * OpenAddressDatabase add a use to a cached database; ReleaseDatabase takes one back and deletes
 * the database with the last. ShowDataSource picks and opens a source, then either re-points the
 * existing query document or creates one. Changes of the target list are passed on to that
 * document. The Forget methods clear the pointers kept here when the document or the address
 * window goes away by itself.
 */
#include "dqa/DqaObject.h"

#include "dqa/DqaAddressBook.h"
#include "dqa/DqaAddressDlg.h"
#include "dqa/DqaAddressLookup.h"
#include "dqa/DqaAddressMigration.h"
#include "dqa/DqaConnectionDlg.h"
#include "dqa/DqaDatabasesConfig.h"
#include "dqa/DqaEngineCalls.h"
#include "dqa/DqaErrorDlg.h"
#include "dqa/DqaMessageBox.h"
#include "dqa/DqaQueryDocVariants.h"
#include "dqa/DqaRegistration.h"
#include "dqa/DqaResMgr.h"
#include "dqa/host/fw/FwApp.h"
#include "dqa/host/fw/FwViewFrame.h"
#include "gui/app/Application.h"
#include "gui/app/SysWin.h"

#include <new>

namespace
{
constexpr ULONG kAppend = 0xFFFFFFFF;

DqaTarget* TargetAt(const Container* list, ULONG i)
{
    // The containers hold untyped pointers, so this cast is right only as long as the target list
    // takes nothing but DqaTarget entries. A list that could not be allocated yields null.
    return list ? static_cast<DqaTarget*>(list->GetObject(i)) : nullptr;
}

DqaDatabaseEntry* EntryAt(const Container* list, ULONG i)
{
    return list ? static_cast<DqaDatabaseEntry*>(list->GetObject(i)) : nullptr;
}

// A connection string's password placeholder is asked for with the framework's dialog.
bool AskPassword(void*, String& password)
{
    return FwApp::Get().ExecutePasswordDialog(password) != FALSE;
}

// Success with info counts as success too; OpenDatabase then resets the code to plain
// DQDB_SUCCESS.
BOOL IsGoodStatus(const DqdbDatabase& database)
{
    return database.GetStatus().code == DQDB_SUCCESS || database.GetStatus().code == DQDB_SUCCESS_WITH_INFO;
}
} // namespace

// The containers are allocated without exceptions and may be null, which is why the methods test
// them before use. The password prompt is set here, ahead of the first open, and taken out again
// in the destructor.
DqaObject::DqaObject()
    : m_targets(new (std::nothrow) Container(1024, 16, 16)),
      m_databases(new (std::nothrow) Container(1024, 16, 16))
{
    RegisterDqaWithFramework();
    DqaDataSources::SetPasswordPrompt(&AskPassword, nullptr);
}

DqaObject::~DqaObject()
{
    // The document outlives the module object only in the framework's hands, and then without
    // the databases and targets that go now.
    if (m_queryDoc)
        m_queryDoc->DetachFromOwner();
    m_queryDoc = nullptr;
    for (ULONG i = 0; m_targets && i < m_targets->Count(); ++i)
        delete TargetAt(m_targets, i);
    delete m_targets;
    m_targets = nullptr;
    // The window holds the address database: it goes before the cache.
    CloseAddressBook();
    CloseAllDatabases();
    DqaDataSources::SetPasswordPrompt(nullptr, nullptr);
    DeleteDqaResMgr();
}

String DqaObject::ChooseDataSource(const String& preset)
{
    DqaConnectionDlg dialog(Application::GetAppWindow(), preset, this);
    return FwApp::Get().ExecuteDialog(dialog) == RET_OK ? dialog.GetSelectedName() : String();
}

String DqaObject::GetAddressBookName()
{
    return String("Address");
}

String DqaObject::GetAddressBookTitle()
{
    return DqaResString(15533);
}

// Gives out a cached database with one more use, or opens it and caches it with one use: three
// calls for one source leave m_uses at 3 and need three ReleaseDatabase calls. With ask set, a
// failed open also brings a message with the data source name.
DqdbDatabase* DqaObject::GetDatabase(const String& dataSource, BOOL ask)
{
    if (DqaDatabaseEntry* entry = FindDatabase(dataSource))
    {
        ++entry->m_uses;
        return entry->m_database;
    }
    DqdbDatabase* database = OpenDatabase(DqaEngine::GetConnectString(dataSource), ask);
    if (database && database->IsOpen() && IsGoodStatus(*database))
    {
        if (m_databases)
            m_databases->Insert(new DqaDatabaseEntry{dataSource, database, 1}, kAppend);
        return database;
    }
    if (!database && ask)
        ShowDqaMessageBox(15508, dataSource);
    return database;
}

// Returns a database that is open with a good status, or null; a failed one is deleted here. The
// result is not cached, so the caller must cache or delete it. The ask flag governs only the box
// for an engine that returned no database: an error status is shown through OnEngineStatus either
// way.
DqdbDatabase* DqaObject::OpenDatabase(const String& connectString, BOOL ask)
{
    if (!connectString.Len())
        return nullptr;
    DqdbDatabase* database = DqaEngine::OpenDatabase(connectString);
    if (!database)
    {
        if (ask)
            ShowDqaErrorBox(DqaResString(15507));
        return nullptr;
    }
    if (IsGoodStatus(*database))
    {
        database->GetStatus().code = DQDB_SUCCESS;
        database->SetStatusLink(m_statusLink);
        database->StatusLinkChanged();
    }
    if (database->IsOpen() && IsGoodStatus(*database))
        return database;
    OnEngineStatus(database->GetStatus());
    delete database;
    return nullptr;
}

// Takes back one use: with m_uses at 2 the database stays open, with 1 it is deleted together with
// its entry. A null or uncached database is left untouched.
void DqaObject::ReleaseDatabase(DqdbDatabase* database)
{
    DqaDatabaseEntry* entry = FindDatabaseEntry(database);
    if (!entry || --entry->m_uses > 0)
        return;
    delete entry->m_database;
    m_databases->Remove(m_databases->GetPos(entry));
    delete entry;
}

// The caller gets a use of its own on a cached database and has to give it back with
// ReleaseDatabase, although the document holds the database too.
DqdbDatabase* DqaObject::GetCurrentDatabase()
{
    if (!m_queryDoc)
        return nullptr;
    DqdbDatabase* database = m_queryDoc->GetDatabase();
    if (DqaDatabaseEntry* entry = FindDatabaseEntry(database))
        ++entry->m_uses;
    return database;
}

DqdbDatabase* DqaObject::OpenAddressDatabase(BYTE ask)
{
    const String name = GetAddressBookName();
    if (DqaDatabaseEntry* entry = FindDatabase(name))
    {
        ++entry->m_uses;
        return entry->m_database;
    }
    String connect = DqaEngine::GetConnectString(name);
    if (!connect.Len())
    {
        const String directory = DqaEngine::GetDatabasePath();
        if (!directory.Len())
            return nullptr;
        connect = DqaDefaultAddressConnectString(directory);
        DqaDatabasesConfig().WriteConnectString(name, connect);
    }
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        DqaMigrateAddressTable(connect);
        // A missing table is written before the open, so that its absence shows no error; a
        // file that is there is never overwritten, and then there is no second attempt.
        const DqaTableFile file = DqaCreateAddressTableFile(connect);
        if (DqdbDatabase* database = OpenDatabase(connect, ask))
        {
            if (m_databases)
                m_databases->Insert(new DqaDatabaseEntry{name, database, 1}, kAppend);
            return database;
        }
        if (file == DqaTableFile::Exists)
            break;
    }
    return nullptr;
}

BOOL DqaObject::ExecuteAddressBook(BYTE firstTarget, BYTE secondTarget)
{
    if (m_addressDialog)
        return TRUE;
    // The constructor reports through this flag whether the window can work. m_addressDialog is
    // set only after the test, so IsAddressBookOpen does not see a dialog that failed.
    BOOL usable = FALSE;
    auto* dialog = new DqaAddressDlg(Application::GetAppWindow(), usable, this, firstTarget, secondTarget);
    if (!usable)
    {
        delete dialog;
        return FALSE;
    }
    m_addressDialog = dialog;
    dialog->Show();
    return TRUE;
}

void DqaObject::CloseAddressBook()
{
    DqaAddressDlg* dialog = m_addressDialog;
    if (!dialog)
        return;
    // Cleared before Hide and delete, so that a call back into this object meanwhile finds no
    // dialog and cannot delete it a second time.
    m_addressDialog = nullptr;
    dialog->Hide();
    delete dialog;
}

void DqaObject::ForgetAddressBook()
{
    // Only the pointer goes; unlike CloseAddressBook this deletes nothing, so it suits a window
    // that is being destroyed elsewhere.
    m_addressDialog = nullptr;
}

BOOL DqaObject::IsAddressBookOpen()
{
    return m_addressDialog != nullptr;
}

BOOL DqaObject::SearchAddress(const String& text, USHORT kind)
{
    if (!IsAddressBookOpen() || !m_addressDialog)
        return FALSE;
    m_addressDialog->Search(text, kind);
    return TRUE;
}

BOOL DqaObject::NewAddress(const String& text, USHORT kind)
{
    if (!IsAddressBookOpen() || !m_addressDialog)
        return FALSE;
    m_addressDialog->NewRecordWithText(text, kind);
    return TRUE;
}

USHORT DqaObject::LookupAddress(const String& name, String& result, USHORT kind, USHORT& matchedField)
{
    // Reset first, so a database that does not open leaves an empty result and field 0 along with
    // the count 0.
    result = String();
    matchedField = 0;
    DqdbDatabase* database = OpenAddressDatabase(FALSE);
    if (!database)
        return 0;
    const USHORT count = DqaLookupAddress(*database, name, result, kind, matchedField, this);
    ReleaseDatabase(database);
    return count;
}

void DqaObject::OnEngineStatus(const DqdbStatus& status)
{
    if (status.code != DQDB_ERROR)
        return;
    DqaStatus record;
    record.SetEngineError(DQA_STATUS_ENGINE, status, DQA_TEXT_ENGINE_ERROR);
    DqaErrorDlg dialog(Application::GetAppWindow(), record);
    FwApp::Get().ExecuteDialog(dialog);
}

// A name can be in the list once: a second target of that name is refused and the first stays. The
// dispatcher is only referred to, so it has to outlive its entry or be taken out with RemoveTarget
// first.
BOOL DqaObject::AddTarget(const String& name, FwDispatcher* dispatcher)
{
    if (!dispatcher || FindTarget(name) || !m_targets)
        return FALSE;
    m_targets->Insert(new DqaTarget{name, dispatcher}, kAppend);
    if (m_queryDoc)
        m_queryDoc->UpdateTarget();
    return TRUE;
}

void DqaObject::RemoveTarget(const String& name)
{
    DqaTarget* target = FindTarget(name);
    if (!target)
        return;
    // The entry leaves the list before the document is told, so that UpdateTarget finds the list
    // without it.
    m_targets->Remove(m_targets->GetPos(target));
    delete target;
    if (m_queryDoc)
        m_queryDoc->UpdateTarget();
}

BOOL DqaObject::SelectTarget(const String& name)
{
    if (!m_queryDoc || !FindTarget(name))
        return FALSE;
    return m_queryDoc->SelectTarget(name, FALSE);
}

String DqaObject::GetSelectedTarget()
{
    return m_queryDoc ? m_queryDoc->GetTargetName() : String();
}

// Loops until a database opens or the choice is cancelled. An empty name brings up the data source
// dialog; a source that fails to open clears the name, so the next pass asks again instead of
// retrying it. Cancelling returns FALSE with the last data source reset to empty.
BOOL DqaObject::ShowDataSource(const String* targetName, USHORT objectType, USHORT documentKind, BOOL show,
                               const String* dataSource, const String* objectName, BYTE flag)
{
    const String target = targetName ? *targetName : String();
    const DqaTarget* found = FindTarget(target);
    FwDispatcher* dispatcher = found ? found->m_dispatcher : nullptr;
    const String object = objectName ? *objectName : String();
    String name = dataSource ? *dataSource : String();
    for (;;)
    {
        if (!name.Len())
        {
            name = ChooseDataSource(String());
            if (!name.Len())
            {
                DqaEngine::SetLastDataSource(String());
                return FALSE;
            }
        }
        DqdbDatabase* database = GetDatabase(name, FALSE);
        if (!database)
        {
            DqaEngine::SetLastDataSource(String());
            name = String();
            continue;
        }
        if (m_queryDoc)
        {
            // The new use was taken before the old one is released. Showing the same source again
            // thus moves m_uses from 1 to 2 and back to 1, and the database stays open throughout.
            DqdbDatabase* previous = m_queryDoc->GetDatabase();
            m_queryDoc->SetDataSource(database, dispatcher, found ? found->m_name : String(), objectType,
                                      object, flag);
            ReleaseDatabase(previous);
            if (m_queryFrame)
                m_queryFrame->GetWindow().ToTop();
        }
        else
            CreateQueryDocument(database, dispatcher, found ? found->m_name : String(), objectType, object,
                                flag, documentKind, show);
        return TRUE;
    }
}

// Kinds 2 to 4 share one document class and are told apart by the value passed to SetDocKind.
void DqaObject::CreateQueryDocument(DqdbDatabase* database, FwDispatcher* dispatcher,
                                    const String& targetName, USHORT objectType, const String& objectName,
                                    BYTE flag, USHORT documentKind, BOOL show)
{
    DqaQueryDocSh* document = nullptr;
    switch (documentKind)
    {
    case DQA_DOC_INSERT:
        document = new DqaTpInsertQueryDocSh(this, database, dispatcher, targetName, objectType, 0,
                                             objectName, flag);
        break;
    case 2:
    case 3:
    case 4:
        document =
            new DqaTpMergeQueryDocSh(this, database, dispatcher, targetName, objectType, 0, objectName, flag);
        break;
    case DQA_DOC_SPREADSHEET:
        document =
            new DqaQcQueryDocSh(this, database, dispatcher, targetName, objectType, 0, objectName, flag);
        break;
    default:
        return;
    }
    m_queryDoc = document;
    document->SetDocKind(documentKind);
    FwApp::Get().AdoptDocument(document);
    m_queryFrame = new FwViewFrame(*document, 256, objectType == 10 ? 0x78 : 0x79);
    if (show)
        m_queryFrame->GetWindow().Show();
}

void DqaObject::CloseQueryDocument()
{
    if (!m_queryFrame)
        return;
    // Closing can destroy the document, whose destructor clears m_queryDoc through
    // ForgetQueryDocument; the local copy and the assignments below hold in either case.
    if (DqaQueryDocSh* document = m_queryDoc)
        FwApp::Get().CloseDocument(*document);
    m_queryDoc = nullptr;
    m_queryFrame = nullptr;
}

void DqaObject::LoadQueryFile(const String& path, BYTE flag)
{
    if (m_queryFrame && m_queryDoc)
        m_queryDoc->ImportQuery(path, flag);
}

String DqaObject::ChooseQueryFile()
{
    String start = DqaEngine::GetDatabasePath();
    start += "\\*.sqy";
    const String chosen =
        FwApp::Get().ExecuteFileDialog(4100, start, String("Dqa Query Document"), String("*.sqy"));
    if (chosen.Len())
    {
        USHORT cut = 0;
        // Finds the last separator of either kind. The path is cut in front of it, so
        // C:\data\a.sqy gives cut 7 and stores C:\data. An empty choice leaves the stored path
        // alone.
        for (USHORT i = 0; i < chosen.Len(); ++i)
            if (chosen.GetStr()[i] == '\\' || chosen.GetStr()[i] == '/')
                cut = i;
        DqaEngine::SetDatabasePath(chosen.Copy(0, cut));
    }
    return chosen;
}

void DqaObject::SendDataToTarget(USHORT slotId, const MultiSelection* rows)
{
    if (m_queryFrame && m_queryDoc)
        m_queryDoc->SendData(slotId, rows);
}

String DqaObject::GetDataSourceNames()
{
    return DqaEngine::GetDataSourceNames();
}

FwViewFrame* DqaObject::GetQueryFrame()
{
    return m_queryDoc ? m_queryFrame : nullptr;
}

BOOL DqaObject::SetConnectString(const String& dataSource, const String& connectString)
{
    return DqaDatabasesConfig().WriteConnectString(dataSource, connectString);
}

BOOL DqaObject::RemoveDataSource(const String& dataSource)
{
    DqaDatabasesConfig config;
    if (!config.HasDataSource(dataSource))
        return FALSE;
    config.DeleteDataSource(dataSource);
    return TRUE;
}

String DqaObject::GetTableNames(const String& dataSource)
{
    DqdbDatabase* database = GetDatabase(dataSource, FALSE);
    // Read before the release below, which may delete the database.
    const String names = database && database->IsOpen() ? DqaDataSources::GetTableNames(database) : String();
    // A database that did not open is not in the cache and is the caller's.
    if (FindDatabaseEntry(database))
        ReleaseDatabase(database);
    else
        delete database;
    return names;
}

DqaTarget* DqaObject::FindTarget(const String& name) const
{
    for (ULONG i = 0; m_targets && i < m_targets->Count(); ++i)
        if (TargetAt(m_targets, i)->m_name == name)
            return TargetAt(m_targets, i);
    return nullptr;
}

FwDispatcher* DqaObject::GetTargetDispatcher(const String& name) const
{
    const DqaTarget* target = FindTarget(name);
    return target ? target->m_dispatcher : nullptr;
}

String DqaObject::GetTargetName(ULONG index) const
{
    const DqaTarget* target = index < GetTargetCount() ? TargetAt(m_targets, index) : nullptr;
    return target ? target->m_name : String();
}

// Several names may share a dispatcher, as AddTarget checks only the names; the earliest in the
// list is returned.
String DqaObject::GetTargetNameByDispatcher(const FwDispatcher* dispatcher) const
{
    for (ULONG i = 0; i < GetTargetCount(); ++i)
        if (TargetAt(m_targets, i)->m_dispatcher == dispatcher)
            return TargetAt(m_targets, i)->m_name;
    return String();
}

String DqaObject::GetDataSourceName(const DqdbDatabase* database) const
{
    const DqaDatabaseEntry* entry = FindDatabaseEntry(database);
    return entry ? entry->m_dataSource : String();
}

// ReleaseDatabase removes an entry with its last use, so whatever is still listed here has uses
// that were not given back. Each entry is reported in a box with its name and count and then
// deleted all the same, which makes pointers still held to its database invalid.
void DqaObject::CloseAllDatabases()
{
    if (!m_databases)
        return;
    for (ULONG i = 0; i < m_databases->Count(); ++i)
    {
        DqaDatabaseEntry* entry = EntryAt(m_databases, i);
        String text("Datenbank \"");
        text += entry->m_dataSource;
        text += "\" ";
        text += entry->m_uses;
        text += " Referenzen";
        ShowDqaErrorBox(text);
        delete entry->m_database;
        delete entry;
    }
    m_databases->Clear();
    delete m_databases;
    m_databases = nullptr;
}

// The comparison keeps a document that is no longer the current one from clearing the pointers of
// its successor.
void DqaObject::ForgetQueryDocument(const DqaQueryDocSh* document)
{
    if (document && document == m_queryDoc)
    {
        m_queryDoc = nullptr;
        m_queryFrame = nullptr;
    }
}
