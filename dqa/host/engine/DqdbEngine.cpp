/*
 * Turns a connection string into a database object: its typ key picks the ODBC or the dBase class,
 * and another type gives a null pointer. The caller gets a raw pointer from new. The statement
 * check stands apart and works on the SQL text alone.
 */
#include "dqa/host/engine/DqdbEngine.h"

#include "dqa/host/engine/DqdbDbfDatabase.h"
#include "dqa/host/engine/DqdbKeyList.h"
#include "dqa/host/engine/DqdbOdbcDatabase.h"
#include "dqa/host/engine/DqdbSqlLexer.h"

DqdbEngine& DqdbEngine::Get()
{
    static DqdbEngine engine;
    return engine;
}

DqdbDatabase* DqdbEngine::OpenDatabase(const String& connectString)
{
    const DqdbKeyList keys(connectString);
    const String type = keys.GetText(String("typ"));
    if (type.ICompare("ODBC") == 0 && type.Len() == 4)
        return new DqdbOdbcDatabase(keys);
    if (type.ICompare("DBF") == 0 && type.Len() == 3)
        return new DqdbDbfDatabase(keys);
    return nullptr;
}

String DqdbEngine::GetDriverTypes() const
{
    return String("ODBC;DBF");
}

String DqdbEngine::GetDriverChoice(const String& type) const
{
    if (type.ICompare("ODBC") == 0 && type.Len() == 4)
        return DqdbOdbcDatabase::ListDataSources();
    return String("*");
}

bool DqdbEngine::IsSingleStatement(const char* text, std::size_t len)
{
    DqdbSqlLexer lexer(text, len);
    DqdbToken token;
    bool any = false;
    for (;;)
    {
        lexer.Next(token);
        if (token.kind == DqdbToken::END)
            return any;
        if (token.kind == DqdbToken::PUNCT && text[token.start] == ';')
        {
            // Only the end may follow the ';': "SELECT 1;" passes, "SELECT 1; SELECT 2" stops at
            // the second SELECT, and ";" alone fails because any is still false.
            lexer.Next(token);
            return any && token.kind == DqdbToken::END;
        }
        any = true;
    }
}
