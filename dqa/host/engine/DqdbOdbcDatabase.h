// An "ODBC" database: a connection through the driver manager (unixODBC). Internal to the engine.
#pragma once

#include "dqa/host/engine/DqdbDatabase.h"
#include "dqa/host/engine/DqdbKeyList.h"

#include <string>

namespace dqdbodbc
{
class Connection;
}

class DqdbOdbcDatabase : public DqdbDatabase
{
public:
    explicit DqdbOdbcDatabase(const DqdbKeyList& keys);
    ~DqdbOdbcDatabase() override;

    bool GetCapability(ULONG number) const override;
    std::unique_ptr<DqdbResult> Run(const String& sql, DqdbStatus& status) override;

    // The driver manager's connection string for the engine's pairs: dsn as DSN= (FILEDSN= for a
    // file ending in ".dsn"), uid and pwd as UID= and PWD=, every pair the engine does not know as
    // it is; values braced where the driver manager needs it.
    static std::string MakeOdbcString(const DqdbKeyList& keys);
    // The data source names the driver manager knows, ';' between them.
    static String ListDataSources();

protected:
    bool ListNames(LONG kind, std::vector<String>& names) override;

private:
    dqdbodbc::Connection* m_connection = nullptr;
    bool m_quoteNames = true;
};
