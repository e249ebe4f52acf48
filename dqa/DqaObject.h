// The plug-in's module object: what the host creates through _CREATEDQAOBJECT and drives
// through its virtual operations. It owns the target list, the database cache with use counts
// and the plug-in's resource manager; its constructor registers the plug-in's documents,
// interfaces, views and controllers with the framework.
#pragma once

#include "dqa/host/fw/FwBroadcaster.h"
#include "tools/containers/Container.h"
#include "tools/containers/Link.h"
#include "tools/text/String.h"

class DqaAddressDlg;
class DqaQueryDocSh;
class DqdbDatabase;
class FwDispatcher;
class FwViewFrame;
class MultiSelection;
struct DqdbStatus;

struct DqaTarget
{
    String m_name;
    FwDispatcher* m_dispatcher;
};

struct DqaDatabaseEntry
{
    String m_dataSource;
    DqdbDatabase* m_database;
    ULONG m_uses;
};

// Document kinds of ShowDataSource and CreateQueryDocument.
inline constexpr USHORT DQA_DOC_INSERT = 1;
inline constexpr USHORT DQA_DOC_SPREADSHEET = 5;

class DqaObject : public FwListener
{
public:
    DqaObject();
    ~DqaObject() override;

    virtual String ChooseDataSource(const String& preset);
    virtual String GetAddressBookName();
    virtual String GetAddressBookTitle();
    virtual DqdbDatabase* GetDatabase(const String& dataSource, BOOL ask);
    virtual DqdbDatabase* OpenDatabase(const String& connectString, BOOL ask);
    virtual void ReleaseDatabase(DqdbDatabase* database);
    virtual DqdbDatabase* GetCurrentDatabase();
    // The address database from the cache, else opened (the data source "Address" and its empty
    // table made on first use); the caller gives it back with ReleaseDatabase.
    virtual DqdbDatabase* OpenAddressDatabase(BYTE ask);
    // Opens the address window once; the flags enable its two insert items. Whether it is open.
    virtual BOOL ExecuteAddressBook(BYTE firstTarget, BYTE secondTarget);
    virtual void CloseAddressBook();
    virtual void ForgetAddressBook();
    virtual BOOL IsAddressBookOpen();
    virtual void OnEngineStatus(const DqdbStatus& status);
    virtual BOOL AddTarget(const String& name, FwDispatcher* dispatcher);
    virtual void RemoveTarget(const String& name);
    virtual BOOL SelectTarget(const String& name);
    virtual String GetSelectedTarget();
    virtual BOOL ShowDataSource(const String* targetName, USHORT objectType, USHORT documentKind, BOOL show,
                                const String* dataSource, const String* objectName, BYTE flag);
    virtual void CloseQueryDocument();
    virtual void LoadQueryFile(const String& path, BYTE flag);
    virtual String ChooseQueryFile();
    virtual void SendDataToTarget(USHORT slotId, const MultiSelection* rows);
    virtual String GetDataSourceNames();
    virtual FwViewFrame* GetQueryFrame();
    virtual BOOL SetConnectString(const String& dataSource, const String& connectString);
    virtual BOOL RemoveDataSource(const String& dataSource);
    virtual String GetTableNames(const String& dataSource);
    // Kind 1 the last name, 2 the company; FALSE when the window is not open.
    virtual BOOL SearchAddress(const String& text, USHORT kind);
    virtual BOOL NewAddress(const String& text, USHORT kind);
    // Kind 1 the e-mail address, 2 the URL (see DqaLookupAddress).
    virtual USHORT LookupAddress(const String& name, String& result, USHORT kind, USHORT& matchedField);

    DqaTarget* FindTarget(const String& name) const;
    FwDispatcher* GetTargetDispatcher(const String& name) const;
    ULONG GetTargetCount() const { return m_targets ? m_targets->Count() : 0; }
    String GetTargetName(ULONG index) const;
    String GetTargetNameByDispatcher(const FwDispatcher* dispatcher) const;
    // Inline, as the host reads the cache through them.
    DqaDatabaseEntry* FindDatabase(const String& dataSource) const
    {
        for (ULONG i = 0; m_databases && i < m_databases->Count(); ++i)
            if (static_cast<DqaDatabaseEntry*>(m_databases->GetObject(i))->m_dataSource == dataSource)
                return static_cast<DqaDatabaseEntry*>(m_databases->GetObject(i));
        return nullptr;
    }
    DqaDatabaseEntry* FindDatabaseEntry(const DqdbDatabase* database) const
    {
        for (ULONG i = 0; database && m_databases && i < m_databases->Count(); ++i)
            if (static_cast<DqaDatabaseEntry*>(m_databases->GetObject(i))->m_database == database)
                return static_cast<DqaDatabaseEntry*>(m_databases->GetObject(i));
        return nullptr;
    }
    String GetDataSourceName(const DqdbDatabase* database) const;
    void CreateQueryDocument(DqdbDatabase* database, FwDispatcher* dispatcher, const String& targetName,
                             USHORT objectType, const String& objectName, BYTE flag, USHORT documentKind,
                             BOOL show);
    void CloseAllDatabases();

    // The query document tells the module object it is gone (its destructor).
    void ForgetQueryDocument(const DqaQueryDocSh* document);
    DqaQueryDocSh* GetQueryDocument() const { return m_queryDoc; }
    ULONG GetDatabaseCacheCount() const { return m_databases ? m_databases->Count() : 0; }
    DqaAddressDlg* GetAddressDialog() const { return m_addressDialog; }

    void SetStatusLink(const Link& link) { m_statusLink = link; }
    void SetBeforeRunLink(const Link& link) { m_beforeRunLink = link; }
    void SetAfterRunLink(const Link& link) { m_afterRunLink = link; }
    const Link& GetBeforeRunLink() const { return m_beforeRunLink; }
    const Link& GetAfterRunLink() const { return m_afterRunLink; }

private:
    DqaQueryDocSh* m_queryDoc = nullptr;
    Container* m_targets = nullptr;
    DqaAddressDlg* m_addressDialog = nullptr;
    Container* m_databases = nullptr;
    FwViewFrame* m_queryFrame = nullptr;
    Link m_statusLink;
    Link m_beforeRunLink;
    Link m_afterRunLink;
};

extern "C"
{
    DqaObject* _CREATEDQAOBJECT();
    void _DeleteDqaObject(DqaObject* object);
}
