/*
 * Reads and writes the data sources as keys of the "Databases" settings group, with the connection
 * string as the value. Passwords go to DqaPasswordStore under the same name: writing moves them
 * out of the string and reading merges them back, so callers see one complete string. The
 * functions of DqaDataSources add name lists and a process-wide prompt for passwords that are not
 * remembered.
 */
#include "dqa/DqaDatabasesConfig.h"

#include "dqa/DqaPasswordStore.h"
#include "dqa/host/engine/DqdbDatabase.h"
#include "dqa/host/engine/DqdbKeyList.h"
#include "dqa/host/fw/FwApp.h"
#include "dqa/host/fw/FwSettings.h"
#include "gui/app/Config.h"
#include "tools/fs/DirEntry.h"

namespace
{
constexpr USHORT kLastDataSource = 1;
constexpr USHORT kDatabasePath = 26;

DqaDataSources::PasswordPrompt g_prompt = nullptr;
void* g_promptContext = nullptr;

// A password of exactly one "*" means "ask when opening"; it is kept in the settings and never
// goes to the password store.
bool IsPlaceholder(const String& password)
{
    return password.Len() == 1 && password[0] == '*';
}
} // namespace

DqaDatabasesConfig::DqaDatabasesConfig() : m_settings(FwApp::Get().GetSettings())
{
    Group();
}

Config& DqaDatabasesConfig::Group()
{
    // Other code shares the Config: select the group before every use.
    return m_settings.OpenGroup(String("Databases"));
}

// The settings hold "*" for "none chosen"; SetLastDataSource writes it and this method turns it
// back into an empty string.
String DqaDatabasesConfig::GetLastDataSource()
{
    const String name = m_settings.GetPath(kLastDataSource);
    return name == String("*") ? String() : name;
}

void DqaDatabasesConfig::SetLastDataSource(const String& name)
{
    m_settings.SetPath(kLastDataSource, name.Len() ? name : String("*"));
}

String DqaDatabasesConfig::GetDatabasePath()
{
    return m_settings.GetPath(kDatabasePath);
}

// Takes the path of a file but stores only its directory, made absolute first so that it does not
// depend on the current directory.
void DqaDatabasesConfig::SetDatabasePath(const String& filePath)
{
    DirEntry entry(filePath);
    entry.ToAbs();
    m_settings.SetPath(kDatabasePath, entry.GetPath().GetFull());
}

USHORT DqaDatabasesConfig::GetKeyCount()
{
    return Group().GetKeyCount();
}

String DqaDatabasesConfig::GetKeyName(USHORT index)
{
    return Group().GetKeyName(index);
}

// A name is used as a settings key, so characters that would upset a "key=value" line are refused:
// "a=b" and " x" fail, "my db" passes. The length is tested first because the other tests index
// the first and last character.
bool DqaDatabasesConfig::IsValidName(const String& name)
{
    const USHORT len = name.Len();
    if (len == 0 || name[0] == '[' || name[0] == ' ' || name[0] == '\t' || name[len - 1] == ' ' ||
        name[len - 1] == '\t')
        return false;
    for (USHORT i = 0; i < len; ++i)
        if (name[i] == '\r' || name[i] == '\n' || name[i] == '=')
            return false;
    return true;
}

String DqaDatabasesConfig::ReadConnectString(const String& name)
{
    if (!IsValidName(name))
        return String();
    const String stored = Group().ReadKey(name);
    String password;
    // Without a stored string or a remembered password the text is returned exactly as written,
    // not rebuilt from its keys.
    if (stored.Len() == 0 || !DqaPasswordStore::Get(name, password))
        return stored;
    DqdbKeyList keys(stored);
    keys.SetValue(String("pwd"), password);
    return keys.Write();
}

bool DqaDatabasesConfig::WriteConnectString(const String& name, const String& connect)
{
    if (!IsValidName(name))
        return false;
    DqdbKeyList keys(connect);
    const String password = keys.GetText(String("pwd"));
    String stored = connect;
    if (keys.HasKey(String("pwd")) && password.Len() != 0 && !IsPlaceholder(password))
    {
        // A remembered password: into the store, out of the settings.
        if (!DqaPasswordStore::Set(name, password))
            return false;
        keys.Remove(String("pwd"));
        stored = keys.Write();
    }
    else
        DqaPasswordStore::Remove(name);
    Group().WriteKey(name, stored);
    m_settings.Flush();
    return true;
}

void DqaDatabasesConfig::DeleteDataSource(const String& name)
{
    if (!IsValidName(name))
        return;
    Group().DeleteKey(name);
    m_settings.Flush();
    // A password left behind would be picked up by a later source of the same name.
    DqaPasswordStore::Remove(name);
}

void DqaDatabasesConfig::FillNames(std::vector<String>& names)
{
    names.clear();
    const USHORT count = GetKeyCount();
    for (USHORT i = 0; i < count; ++i)
        names.push_back(GetKeyName(i));
}

bool DqaDatabasesConfig::HasDataSource(const String& name)
{
    const USHORT count = GetKeyCount();
    for (USHORT i = 0; i < count; ++i)
        if (GetKeyName(i) == name)
            return true;
    return false;
}

namespace DqaDataSources
{
String GetDataSourceNames()
{
    DqaDatabasesConfig config;
    std::vector<String> names;
    config.FillNames(names);
    String joined;
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        if (i)
            joined += ";";
        joined += names[i];
    }
    return joined;
}

// Only the first call passes restart as true, which begins the listing; later calls continue it
// until GetNextName returns false. Each name adds a ";", and the last one is cut off.
String GetTableNames(DqdbDatabase* database)
{
    if (!database)
        return String();
    String names;
    String name;
    for (bool restart = true; database->GetNextName(restart, DQDB_NAMES_TABLES, name); restart = false)
    {
        names += name;
        names += ";";
    }
    if (names.Len() != 0)
        names.Erase(static_cast<USHORT>(names.Len() - 1), 1);
    return names;
}

// Returns the string unchanged when it has no "*" password, no prompt is set or the prompt returns
// false. The password entered exists only in the returned string; nothing is stored here.
String CompleteConnectString(const String& connect)
{
    DqdbKeyList keys(connect);
    if (!IsPlaceholder(keys.GetText(String("pwd"))))
        return connect;
    String password;
    if (!g_prompt || !g_prompt(g_promptContext, password))
        return connect;
    keys.SetValue(String("pwd"), password);
    return keys.Write();
}

// The context is handed back at each prompt, so it must stay valid until another prompt or null is
// set.
void SetPasswordPrompt(PasswordPrompt prompt, void* context)
{
    g_prompt = prompt;
    g_promptContext = context;
}
} // namespace DqaDataSources
