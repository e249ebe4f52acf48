// INI text files of groups ("[name]") and keys ("key=value"), comments and blank lines kept.
// Works on a parsed copy; re-reads the file when it changed outside (by exact time, size and
// identity); writes the whole file after each change, or while locked once at the end.
#pragma once

#include "os2/Os2Extensions.h"
#include "tools/text/String.h"

#include <string>
#include <vector>

struct ConfigEntry
{
    String key;
    String value; // for a comment entry the whole line
    BYTE comment = 0;
};

struct ConfigGroup
{
    String name;
    std::vector<ConfigEntry> entries;
    USHORT pendingBlank = 0;
};

class ConfigData
{
public:
    // Parses a file's bytes; every line is read within `size`.
    void Parse(const char* data, std::size_t size);
    // The written form: CR LF line ends, groups without entries left out.
    std::string Written();

    std::vector<ConfigGroup> m_groups; // file order
    int m_current = -1;
    EXTFILESTAMP m_stamp{};
    BOOL m_stamped = FALSE; // the file was read or written and its stamp is known
    BYTE m_dirty = 0;
};

class Config
{
public:
    Config();
    explicit Config(const String& file);
    ~Config();
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    static String GetDefDirectory();
    static String GetConfigName(const String& dir, const String& name);
    // The default file of a program: its name with a three-letter extension replaced by "INI"
    // (or ".INI" appended) in the user-profile directory.
    static String GetDefaultName(const String& programPath);

    void SetGroup(const String& group);
    String GetGroup() const;
    void DeleteGroup(const String& group);

    String ReadKey(const String& key);
    String ReadKey(const String& key, const String& defaultValue);
    void WriteKey(const String& key, const String& value);
    void DeleteKey(const String& key);
    USHORT GetKeyCount();
    String GetKeyName(USHORT index);
    String ReadKey(USHORT index);

    void EnterLock();
    void LeaveLock();
    void Flush();

    const String& GetFileName() const { return m_file; }
    BOOL IsDirty() const { return m_data->m_dirty; }

private:
    void Load(ConfigData& into) const;
    void ReloadIfChanged();
    void Changed();
    BOOL WriteFile();
    const ConfigEntry* FindKeyEntry(USHORT index) const;

    String m_file;
    ConfigData* m_data;
    USHORT m_lockCount = 1;
};
