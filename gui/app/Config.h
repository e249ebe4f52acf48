// INI text files of groups ("[name]") and keys ("key=value"), comments and blank lines kept.
// Works on a parsed copy; re-reads the file when it changed outside (by exact time, size and
// identity); writes the whole file after each change, or while locked once at the end. Writers
// in any process take turns (ExtTakeWriterTurn) and apply their changes to the file as it is
// then, so that no writer's keys are lost to another's stale copy.
#pragma once

#include "os2/Os2Extensions.h"
#include "tools/text/String.h"

#include <string>
#include <vector>

struct ConfigEntry
{
    ConfigEntry() = default;
    ConfigEntry(const String& k, const String& v, BYTE isComment)
        : key(k.GetStr(), k.Len()), value(v), comment(isComment)
    {
    }
    // Built in place from the parsed text, so that a read makes each String once and moves none.
    ConfigEntry(const char* k, USHORT keyLen, const char* v, USHORT valueLen, BYTE isComment)
        : key(k, keyLen), value(v, valueLen), comment(isComment)
    {
    }

    // Keys are short and looked up far more often than handed out: held inline where they fit,
    // so that reading an entry costs one allocation (its value) rather than two.
    std::string key;
    String value; // for a comment entry the whole line
    BYTE comment = 0;
    std::string raw; // a line too long for a String, written back as it was until changed
};

struct ConfigGroup
{
    String name;
    std::vector<ConfigEntry> entries;
    USHORT pendingBlank = 0;
    std::string rawHeader; // the group line, when too long for a String and the name unchanged
};

class ConfigData
{
public:
    // Parses a file's bytes; every line is read within `size`.
    void Parse(const char* data, std::size_t size);
    // The written form: CR LF line ends, groups without entries left out.
    std::string Written();

    // The edits, on the data alone; each returns whether it changed anything.
    void SelectGroup(const String& group);
    BOOL WriteKey(const String& key, const String& value);
    BOOL DeleteKey(const String& key);
    BOOL DeleteGroup(const String& group);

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
    // A change not yet in the file, applied again to a fresh copy when the file changed outside.
    struct Change
    {
        enum Kind : BYTE
        {
            Write,
            RemoveKey,
            RemoveGroup,
        };
        Kind kind;
        String group;
        String key;
        String value;
    };

    void Load(ConfigData& into) const;
    void ReloadIfChanged();
    void Changed(Change::Kind kind, const String& group, const String& key, const String& value);
    BOOL WriteFile();
    const ConfigEntry* FindKeyEntry(USHORT index) const;

    String m_file;
    ConfigData* m_data;
    std::vector<Change> m_changes; // since the data was last written or read
    USHORT m_lockCount = 1;
};
