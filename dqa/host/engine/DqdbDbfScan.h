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
    // A scan in place of a started result of the text, when the text is a plain scan of a table
    // of the module; none, the result left where it is, for any other.
    static std::unique_ptr<DqdbResult> Over(const String& sql, std::unique_ptr<DqdbSqliteResult>& started,
                                            const DqdbDbfModule& module);

    void DescribeColumns(DqdbColumnList& columns) override { m_started->DescribeColumns(columns); }
    bool Fetch(DqdbValue* values, std::size_t width, DqdbStatus& status) override;
    bool HasRows() const override { return true; }

private:
    DqdbDbfScanResult(std::unique_ptr<DqdbSqliteResult> started, const DqdbDbfFile& file,
                      std::vector<std::size_t> fields, sqlite3* db);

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
