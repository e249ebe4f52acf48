// The query document: one SQL statement bound to one data source, shown in the browse or the
// graphic design view and stored in a *.sqy query file (a compound storage with the stream
// "QRY").
#pragma once

#include "dqa/DbBrowser.h"
#include "dqa/DqaSqlStatement.h"
#include "dqa/DqaTableLayout.h"
#include "dqa/host/engine/DqdbParseNode.h"
#include "tools/stream/StreamMode.h"

#include <memory>
#include <utility>
#include <vector>

class DqaObject;
class FwStorage;
class MultiSelection;

// Hints the document broadcasts.
inline constexpr ULONG DQA_HINT_TARGETS = 2;
inline constexpr ULONG DQA_HINT_SAVING = 8;
inline constexpr ULONG DQA_HINT_STATEMENT = 16;
inline constexpr ULONG DQA_HINT_SENDING = 0x10000;
inline constexpr ULONG DQA_HINT_REFRESHING = 0x10008;
inline constexpr ULONG DQA_HINT_CALL_DATABASE = 0x80000;
inline constexpr ULONG DQA_HINT_REBINDING = 0x100000;
inline constexpr ULONG DQA_HINT_REBOUND = 0x200000;

inline constexpr StreamMode DQA_QUERY_FILE_MODE = 0x803;

class DqaQueryDocSh : public DbBrowser
{
public:
    DqaQueryDocSh(DqaObject* owner, DqdbDatabase* database, FwDispatcher* targetDispatcher,
                  const String& targetName, LONG viewKind, BYTE baseFlag, const String& statement,
                  BYTE native);
    // The factory's document: no owner, no database, empty texts.
    DqaQueryDocSh();
    ~DqaQueryDocSh() override;

    static void* CreateType();
    TypeId Type() const override { return &DqaQueryDocSh::CreateType; }
    BOOL IsOf(TypeId type) const override
    {
        return type == &DqaQueryDocSh::CreateType || DbBrowser::IsOf(type);
    }
    FwInterface* GetInterface() const override;
    FwDocFactory* GetFactory() const override;

    void SaveData(LuStream& stream) override;
    void LoadData(LuStream& stream) override;
    // Writes the document into the storage's stream and commits; nothing is committed when the
    // stream reports an error (a box says so). FALSE when nothing was written.
    BOOL SaveToStorage(FwStorage& storage, LuStream& stream);
    BOOL SaveToFile(const String& path);
    void ImportQuery(const String& fileName, BOOL ask);
    void UpdateTitle(const String& fileName);
    void SetDataSource(DqdbDatabase* database, FwDispatcher* dispatcher, const String& targetName,
                       LONG viewKind, const String& statement, BYTE flag);

    static void Execute(FwShell* shell, FwRequest& request);
    static void GetState(FwShell* shell, FwSlotStateSet& states);
    void ExecuteSlot(FwRequest& request);
    void GetSlotState(FwSlotStateSet& states);

    // The SQL dialog's answer: a changed text or native flag takes effect and runs.
    void ApplySqlDialog(const String& sql, BOOL native);
    String QuoteName(const String& name) const;
    USHORT GetViewInterfaceId(LONG viewKind) const;
    void SetViewKind(LONG kind);
    LONG NotifyBeforeRun(void* argument);
    LONG NotifyAfterRun(void* argument);
    void SetRowSelection(const MultiSelection* selection);
    const MultiSelection* GetRowSelection() const { return m_rowSelection; }
    void SetDocKind(USHORT kind) { m_docKind = kind; }
    USHORT GetDocKind() const { return m_docKind; }
    void SetOwner(DqaObject* owner) { m_owner = owner; }
    // The module object goes before the document: its databases and targets go with it.
    void DetachFromOwner();
    DqaObject* GetOwner() const { return m_owner; }
    const FwItemSet* GetAttributeSet() const { return m_attributeSet; }

    // Query execution and target transfer.
    void OpenQuery(DqdbDatabase* database, const String& statement);
    BOOL ExecuteStatement();
    void SetSqlText(const String& text);
    BOOL SetSqlAndExecute(const String& text);
    BOOL SetTableName(const String& name);
    void SwitchDataSource(const String& name, BOOL closeCurrent);
    void OpenCursor();
    BOOL SelectTarget(const String& name, BOOL notify);
    void UpdateTarget();
    void SendData(USHORT slotId, const MultiSelection* rows);
    LONG SendDataToTarget(USHORT slotId, const MultiSelection* rows);
    void RefreshTarget();

    DqdbDatabase* GetDatabase() const { return m_database; }
    BOOL IsNativeSql() const { return m_native; }
    void SetNativeSql(BOOL native) { m_native = native ? 1 : 0; }
    BOOL IsExecuted() const { return m_executed; }
    // The parse tree of the statement that ran last (none after a failure or a native one), and
    // the statement object's analysis of it.
    const DqdbParseTree* GetParseTree() const { return m_parseTree.get(); }
    DqaSqlStatement* GetStatement() const { return m_statement.get(); }
    const String& GetSqlText() const { return m_sqlText; }
    const String& GetPreviousSqlText() const { return m_previousSql; }
    const String& GetFileName() const { return m_fileName; }
    const String& GetTableName() const { return m_tableName; }
    const String& GetTargetName() const { return m_targetName; }
    const String& GetDataSourceName() const { return m_dataSourceName; }
    ULONG GetLayoutRecordCount() const { return m_layouts.Count(); }
    const DqaTableLayout* GetLayoutRecord(ULONG index) const;
    void AddLayoutRecord(const DqaTableLayout& layout);
    void ClearLayoutRecords();
    ULONG FillTargetNames(DqaStringList& list) const;
    ULONG FillTableNames(DqaStringList& list);
    String GetDataSourceNames() const;
    // The views a document offers: the browse view, then the graphic design (interface, name).
    void FillViewList(std::vector<std::pair<USHORT, String>>& list) const;
    // The column attribute set of a 1-based column; the count in the browse view (else 0).
    FwItemSet* GetColumn(ULONG number) const;
    ULONG GetColumnCount() const;
    // A new column attribute set with the default font attributes, appended.
    FwItemSet* AddColumn();
    // The cursor's row in the browse view, else 0.
    ULONG GetCursorRow() const;

private:
    void Save(USHORT slotId);

    String m_fileName;
    String m_tableName;
    String m_targetName;
    String m_dataSourceName;
    String m_sqlText;
    String m_previousSql;
    Container m_layouts;
    DqaObject* m_owner;
    MultiSelection* m_rowSelection = nullptr;
    BYTE m_native;
    BYTE m_executed = 0;
    BYTE m_quoteNames = 0;
    USHORT m_docKind = 0;
    BYTE m_saveErrorShown = 0; // SaveData showed its box for the stream's error
    std::unique_ptr<DqdbParseTree> m_parseTree;
    std::unique_ptr<DqaSqlStatement> m_statement;
};
