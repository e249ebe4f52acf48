// A plain scan of one dBase table, "SELECT * FROM t" or "SELECT a, b FROM t": its rows read from
// the file as the table hands them to SQLite, without SQLite's steps. Internal to the engine.
#pragma once

#include "dqa/host/engine/DqdbDbfModule.h"
#include "dqa/host/engine/DqdbSqliteSupport.h"

#include <memory>
#include <vector>

class DqdbDbfScanResult : public DqdbResult
{
public:
    // True for the text of a plain scan, with the table it names: SELECT, '*' or plain names
    // between commas, FROM and one plain name, with white space and a closing ';'. What the
    // names are is left to the statement SQLite made of the text.
    static bool IsPlainScan(const String& sql, String& table);
    // A scan in place of a started result of a plain scan's text over the file's table (reached
    // by its name in the main schema) when each column of its statement is one of the file's
    // fields; none, the result left where it is, otherwise.
    static std::unique_ptr<DqdbResult> Over(const DqdbDbfFile& file, const DqdbDbfModule& module,
                                            std::unique_ptr<DqdbSqliteResult>& started);

    void DescribeColumns(DqdbColumnList& columns) override { m_started->DescribeColumns(columns); }
    bool Fetch(DqdbValue* values, std::size_t width, DqdbStatus& status) override;
    bool HasRows() const override { return true; }

private:
    DqdbDbfScanResult(std::unique_ptr<DqdbSqliteResult> started, const DqdbDbfFile& file,
                      std::vector<std::size_t> fields, sqlite3* db);
    // Ends the scan: the started statement is reset, so it no longer holds the table.
    void Finish();
    // The first record from `record` on that is not deleted, or one past the last.
    ULONG LiveFrom(ULONG record) const;

    // The statement stays started beside the scan: it holds the table as a running statement
    // does, and its first row, read when it started, is the scan's first.
    std::unique_ptr<DqdbSqliteResult> m_started;
    const DqdbDbfFile& m_file;
    std::vector<std::size_t> m_fields; // the field of each result column
    ULONG m_record = 0;                // the record of the last row given
    ULONG m_last = 0;                  // the scan ends after this record, as the table's does
    bool m_first = true;
    bool m_done = false;
    DqdbDbfCell m_cell;
    DqdbSqliteRealText m_realText;
};
