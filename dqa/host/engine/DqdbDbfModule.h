// The SQLite virtual-table module "dbase" over dBase files: rowid = record number, deleted
// records never seen, rows changed, added and deleted through the file (memo fields read-only).
#pragma once

#include "dqa/host/engine/DqdbTypes.h"
#include "tools/text/CharSet.h"
#include "tools/text/String.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;
class DqdbDbfFile;

// One field of a record as the "dbase" table hands it to SQLite: NULL, an integer, a real or a
// text in the system character set. The table and a plain scan read fields alike through it.
struct DqdbDbfCell
{
    enum Kind
    {
        NONE,
        INTEGER,
        REAL,
        TEXT
    };
    Kind kind = NONE;
    std::int64_t integer = 0;
    double real = 0;
    // A text: good until the cell is read again or the file changes.
    const char* text = nullptr;
    std::size_t len = 0;
    char date[10] = {};
    DqdbValue converted; // the room of a value read the long way
};

// Reads a field of a (live) record into the cell.
void DqdbReadDbfCell(const DqdbDbfFile& file, ULONG record, std::size_t field, DqdbDbfCell& cell);

// One per connection, living longer than it: it keeps the files its tables are made over (a
// table's argument is an index into them, so no path is ever read back from SQL text).
class DqdbDbfModule
{
public:
    explicit DqdbDbfModule(CharSet charSet) : m_charSet(charSet) {}

    // Registers the module on a connection; its tables read texts in the set given.
    bool Register(sqlite3* db);
    // Makes the table "name" over the file (a host path); false with the error text.
    bool Attach(sqlite3* db, const std::string& name, const std::string& hostPath, std::string& error);

    CharSet GetCharSet() const { return m_charSet; }
    const std::string* GetPath(std::size_t index) const
    {
        return index < m_paths.size() ? &m_paths[index] : nullptr;
    }

    // The file a table of the main schema is over while the table is connected (names compared
    // as SQLite compares them), else none.
    const DqdbDbfFile* FindFile(const String& table) const;
    // Kept by the tables as they connect and go.
    void SetFile(std::size_t index, const DqdbDbfFile* file);

private:
    CharSet m_charSet;
    std::vector<std::string> m_paths;
    std::vector<std::string> m_names;        // by index, as attached
    std::vector<const DqdbDbfFile*> m_files; // by index, while connected
};
