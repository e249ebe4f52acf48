// The data sources: the settings group "Databases" of the host framework (key = name, value =
// connection string), the remembered data source (path entry 1, "*" for none) and the database
// directory (path entry 26). A remembered password never goes into the settings: it lives in the
// password store and comes back when the string is read. Names become keys of an INI file, so
// names with line breaks, '=', a leading '[' or blanks at either end are refused.
#pragma once

#include "tools/text/String.h"

#include <vector>

class Config;
class DqdbDatabase;
class FwSettings;

class DqaDatabasesConfig
{
public:
    DqaDatabasesConfig();

    String GetLastDataSource();
    void SetLastDataSource(const String& name);
    String GetDatabasePath();
    // The full directory part of the path.
    void SetDatabasePath(const String& filePath);

    USHORT GetKeyCount();
    String GetKeyName(USHORT index);
    // The stored string with its remembered password back in; empty for a name not stored.
    String ReadConnectString(const String& name);
    // False for a name that is refused; a password that is no placeholder goes to the store.
    bool WriteConnectString(const String& name, const String& connect);
    void DeleteDataSource(const String& name);
    void FillNames(std::vector<String>& names);
    bool HasDataSource(const String& name);

    static bool IsValidName(const String& name);

private:
    Config& Group();

    FwSettings& m_settings;
};

// The module object's data-source operations.
namespace DqaDataSources
{
// All names in the group's order, ';' between them.
String GetDataSourceNames();
// The names of the database's tables, ';' between them; empty for none.
String GetTableNames(DqdbDatabase* database);
// A string whose password is the placeholder "*" gets the password asked for; cancelled or
// without a placeholder, the string as it is. The result is used to open and never stored.
String CompleteConnectString(const String& connect);

// Asks for a password: TRUE with the text, FALSE when cancelled. Until a host sets one, the
// question counts as cancelled.
using PasswordPrompt = bool (*)(void* context, String& password);
void SetPasswordPrompt(PasswordPrompt prompt, void* context);
} // namespace DqaDataSources
