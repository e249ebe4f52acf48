// A "DBF" database: the dBase tables of a folder (or one file), each a virtual table of an
// in-memory SQLite connection. Internal to the engine.
#pragma once

#include "dqa/host/engine/DqdbDatabase.h"
#include "dqa/host/engine/DqdbKeyList.h"

struct sqlite3;
struct sqlite3_stmt;
class DqdbDbfFile;
class DqdbDbfModule;

class DqdbDbfDatabase : public DqdbDatabase
{
public:
    explicit DqdbDbfDatabase(const DqdbKeyList& keys);
    ~DqdbDbfDatabase() override;

    bool GetCapability(ULONG number) const override;
    std::unique_ptr<DqdbResult> Run(const String& sql, DqdbStatus& status) override;

protected:
    bool ListNames(LONG kind, std::vector<String>& names) override;

private:
    // A plain whole-table count answered from the file's deletion flags, or none.
    std::unique_ptr<DqdbResult> CountFromFile(const String& sql);
    // The file of the table a statement's name reaches, none when a temporary table or view of
    // that name hides the file's table from it.
    const DqdbDbfFile* FileReachedBy(const String& table);

    std::unique_ptr<DqdbDbfModule> m_module; // outlives the connection (declared first)
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_tempLookup = nullptr; // finalized before the connection closes
    std::vector<String> m_tables;
};
