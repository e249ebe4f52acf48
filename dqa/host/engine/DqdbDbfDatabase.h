// A "DBF" database: the dBase tables of a folder (or one file), each a virtual table of an
// in-memory SQLite connection. Internal to the engine.
#pragma once

#include "dqa/host/engine/DqdbDatabase.h"
#include "dqa/host/engine/DqdbKeyList.h"

struct sqlite3;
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
    std::unique_ptr<DqdbDbfModule> m_module; // outlives the connection (declared first)
    sqlite3* m_db = nullptr;
    std::vector<String> m_tables;
};
