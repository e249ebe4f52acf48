// The database engine, one per process: opens databases from connection strings.
//   typ=ODBC;dsn=NAME;uid=U;pwd=P;...  every pair the engine does not know goes to the ODBC driver
//                                      as it is (DRIVER=/path/lib.so;Database=file ...); a dsn
//                                      ending in ".dsn" names a file DSN
//   typ=DBF;dsn=FOLDER-OR-FILE;charset=IBMPC;deleted;...   the dBase files as tables
#pragma once

#include "dqa/host/engine/DqdbDatabase.h"

#include <cstddef>

class DqdbEngine
{
public:
    static DqdbEngine& Get();

    // A database for the string: open, or not open with its status telling why; none when the
    // string names no driver of the engine.
    DqdbDatabase* OpenDatabase(const String& connectString);

    // The driver types, ';' between them.
    String GetDriverTypes() const;
    // What a type's "dsn" may be: "*" (any path) or the names it knows, ';' between them.
    String GetDriverChoice(const String& type) const;

    // True when the text holds one statement and at most a ';' and blanks or comments after it.
    static bool IsSingleStatement(const char* text, std::size_t len);
};
