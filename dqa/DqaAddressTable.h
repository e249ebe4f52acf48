// The data side of the address-book window: over the open address database it browses, counts,
// searches, inserts, changes and deletes address records. A record goes in and out as 18 texts
// in the address table's column order; an empty text stands for NULL. A row is changed or deleted
// by its rowid, so of two identical rows only the shown one is touched.
#pragma once

#include "tools/Types.h"
#include "tools/text/String.h"

#include <array>
#include <memory>
#include <vector>

class DqaObject;
class DqdbCursor;
class DqdbDatabase;

constexpr USHORT DQA_ADDRESS_COLUMNS = 18;
using DqaAddressRecord = std::array<String, DQA_ADDRESS_COLUMNS>;

class DqaAddressTable
{
public:
    // Neither is owned; without a module object engine failures go unreported.
    DqaAddressTable(DqdbDatabase* database, DqaObject* module);
    ~DqaAddressTable();
    DqaAddressTable(const DqaAddressTable&) = delete;
    DqaAddressTable& operator=(const DqaAddressTable&) = delete;

    // The address table of a database: the one its connection names, else its first.
    static String TableNameOf(DqdbDatabase& database);
    // False for a good status; else the status goes to the module object, when there is one.
    static bool ReportFailure(const DqdbCursor& cursor, DqaObject* module);
    // The column names of the address table, in record order.
    static const char* GetColumnName(USHORT index);

    bool IsUsable() const { return m_usable; }
    bool IsEditable() const { return m_editable; }
    // False when the database cannot change and keep rows, or the table has other than 18
    // columns: the table is then unusable and the window shows its warning box.
    bool ReadColumnNames();

    void SetFilter(const String& condition, bool force);
    const String& GetFilter() const { return m_filter; }
    ULONG GetRowCount();
    ULONG GetCurrentRow() const { return m_currentRow; }

    bool First();
    bool Last();
    bool Next();
    bool Previous();
    bool GoTo(ULONG row);

    bool CanDelete() const;
    void ReadRecord(DqaAddressRecord& record) const;
    bool InsertRecord(const DqaAddressRecord& record);
    bool UpdateRecord(const DqaAddressRecord& record);
    bool DeleteRecord();

    String BuildSearchCondition(const DqaAddressRecord& record) const;
    bool FindRecord(const DqaAddressRecord& record, ULONG& position);
    bool AddAddressForm(const String& text);
    const std::vector<String>& GetAddressForms() const { return m_forms; }

    const String& GetSelectText() const { return m_selectText; }
    const String& GetCountText() const { return m_countText; }

private:
    bool CheckStatus(const DqdbCursor& cursor);
    // Brings the record into view after a change: its row, else the current row number.
    void ShowRecord(const DqaAddressRecord& record);
    bool MoveToRow(ULONG row);
    bool CurrentRowId(String& rowid) const;
    bool RunChange(DqdbCursor& cursor, const String& sql);
    void Reposition();

    DqdbDatabase* m_database = nullptr;
    DqaObject* m_module = nullptr;
    std::unique_ptr<DqdbCursor> m_count;
    std::unique_ptr<DqdbCursor> m_browse;
    std::unique_ptr<DqdbCursor> m_insert;
    std::unique_ptr<DqdbCursor> m_update;
    std::unique_ptr<DqdbCursor> m_delete;
    bool m_countStale = true;
    ULONG m_rowCount = 0;
    ULONG m_currentRow = 0;
    String m_table;
    String m_selectText;
    String m_countText;
    String m_filter;
    std::vector<String> m_columnNames;
    bool m_usable = false;
    USHORT m_columnCount = 0;
    bool m_editable = false;
    bool m_positionStale = true;
    std::vector<String> m_forms;
};
