/*
 * Keeps an INI file in memory as groups of entries, answers reads from that copy and writes
 * changes back. Parse and Written convert between the bytes and the groups, with comments and
 * blank lines held as entries so that they survive. Outside a lock, access by key first reloads
 * the file if its stamp has changed, and each change is recorded and flushed at once; inside a
 * lock, changes gather until the outermost LeaveLock. WriteFile takes the writers' turn, replays
 * the recorded changes on whatever the file holds by then and replaces it whole.
 */
#include "gui/app/Config.h"

#include "gui/base/LuData.h"
#include "os2/DosFile.h"
#include "os2/DosFileOps.h"
#include "os2/FileInfo.h"
#include "os2/Os2Errors.h"
#include "os2/Prf.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

// Growing vectors move entries and groups rather than copy them only when the move cannot throw.
static_assert(std::is_nothrow_move_constructible_v<ConfigEntry> &&
              std::is_nothrow_move_constructible_v<ConfigGroup>);

namespace
{
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// CR, LF, NUL and Ctrl-Z end a line; one look-up per character rather than four compares.
constexpr auto kLineStops = []
{
    std::array<bool, 256> stops{};
    stops['\r'] = stops['\n'] = stops[0] = stops[26] = true;
    return stops;
}();

bool IsLineStop(char c)
{
    // A char may be signed: without the cast, byte 0xE4 would index at -28.
    return kLineStops[static_cast<unsigned char>(c)];
}

// The text between begin and end without the blanks around it, cut to what a String holds.
USHORT TrimmedLen(const char*& begin, const char* end)
{
    while (begin < end && IsBlank(*begin))
        ++begin;
    while (end > begin && IsBlank(end[-1]))
        --end;
    const std::size_t len = static_cast<std::size_t>(end - begin);
    return static_cast<USHORT>(len > STRING_MAXLEN ? STRING_MAXLEN : len);
}

String Trimmed(const char* begin, const char* end)
{
    const USHORT len = TrimmedLen(begin, end);
    return String(begin, len);
}

// The lines up to the next group line, counted by their LF: room for a group's entries at once.
std::size_t LinesOfGroup(const char* p, const char* end)
{
    std::size_t lines = 0;
    while (p < end)
    {
        const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        if (!lf)
            break;
        ++lines;
        p = static_cast<const char*>(lf) + 1;
        while (p < end && (IsBlank(*p) || *p == '\r'))
            ++p;
        if (p < end && *p == '[')
            break;
    }
    return lines;
}

bool SameName(const String& a, const String& b)
{
    return a.ICompare(b) == 0;
}

// Names are compared without regard to case, and the first of several equal groups wins; -1 when
// there is none.
int FindGroup(const ConfigData& data, const String& name)
{
    for (std::size_t i = 0; i < data.m_groups.size(); ++i)
        if (SameName(data.m_groups[i].name, name))
            return static_cast<int>(i);
    return -1;
}

bool IsKey(const ConfigEntry& e, const String& key)
{
    // Comments and blank lines have an empty key, so without the flag a search for an empty key
    // would find them.
    return !e.comment && key.ICompare(e.key.c_str()) == 0;
}

// The pointer refers into the group's vector and is invalid once an entry is added or removed.
ConfigEntry* FindKey(ConfigGroup& group, const String& key)
{
    for (ConfigEntry& e : group.entries)
        if (IsKey(e, key))
            return &e;
    return nullptr;
}

} // namespace

// Afterwards m_current is the last group without a name, or -1 if there is none; in that case
// nothing can be read or written until SelectGroup.
void ConfigData::Parse(const char* data, std::size_t size)
{
    m_groups.clear();
    m_current = -1;
    std::size_t pos = 0;
    while (pos < size)
    {
        // One line: up to CR, LF, NUL or Ctrl-Z; CR LF and LF CR count as one end; Ctrl-Z at the
        // start of a line ends the file.
        const std::size_t start = pos;
        while (pos < size && !IsLineStop(data[pos]))
            ++pos;
        const std::size_t end = pos;
        if (pos < size)
        {
            // Ctrl-Z ends the file only at the start of a line; further along it just ends the
            // line.
            const char c = data[pos];
            if (c == 26 && start == end)
                break;
            ++pos;
            if ((c == '\r' && pos < size && data[pos] == '\n') ||
                (c == '\n' && pos < size && data[pos] == '\r'))
                ++pos;
        }
        const char* line = data + start;
        const char* lineEnd = data + end;
        while (line < lineEnd && IsBlank(*line))
            ++line;
        // A line a String cannot hold is kept whole, so that writing back never shortens it.
        std::string raw;
        if (static_cast<std::size_t>(lineEnd - line) > STRING_MAXLEN)
            raw.assign(data + start, end - start);
        if (line == lineEnd)
        {
            // Blank lines are only counted for now: whether they lie between entries or close the
            // group shows with the next line. Those before the first group are dropped.
            if (!m_groups.empty() && m_groups.back().pendingBlank < 0xFFFF)
                ++m_groups.back().pendingBlank;
            continue;
        }
        if (*line == '[')
        {
            const char* nameEnd = line + 1;
            // The name runs to the first ']' or, without one, to the end of the line: "[ Main ]"
            // gives "Main".
            while (nameEnd < lineEnd && *nameEnd != ']')
                ++nameEnd;
            ConfigGroup group;
            group.name = Trimmed(line + 1, nameEnd);
            group.rawHeader = std::move(raw);
            group.entries.reserve(LinesOfGroup(lineEnd, data + size));
            m_groups.push_back(std::move(group));
            if (m_groups.back().name.Len() == 0)
                m_current = static_cast<int>(m_groups.size() - 1);
            continue;
        }
        // Entries ahead of any group line go into a nameless group, which is selected.
        if (m_groups.empty())
        {
            m_groups.emplace_back();
            m_current = 0;
        }
        ConfigGroup& group = m_groups.back();
        // Another entry follows, so the counted blank lines were inside the group and become empty
        // comment entries in their place.
        if (!group.entries.empty())
        {
            for (USHORT i = 0; i < group.pendingBlank; ++i)
                group.entries.emplace_back("", 0, nullptr, 0, 1);
            group.pendingBlank = 0;
        }
        if (*line == ';')
            group.entries.emplace_back(
                "", 0, line, static_cast<USHORT>(std::min<std::size_t>(lineEnd - line, STRING_MAXLEN)), 1);
        else
        {
            // Only the first '=' splits the line: "name = a=b" gives the key "name" and the value
            // "a=b". A line without '=' is a key with an empty value.
            const char* eq = line;
            while (eq < lineEnd && *eq != '=')
                ++eq;
            const char* key = line;
            const USHORT keyLen = TrimmedLen(key, eq);
            const char* value = eq < lineEnd ? eq + 1 : lineEnd;
            const USHORT valueLen = TrimmedLen(value, lineEnd);
            group.entries.emplace_back(key, keyLen, value, valueLen, 0);
        }
        // The entry's fields hold the cut text for look-ups, while raw keeps the full line for
        // Written.
        if (!raw.empty())
            group.entries.back().raw = std::move(raw);
    }
}

// Groups without entries are left out, so merely selecting a new name adds nothing to the file. A
// raw line takes precedence over the fields, which is why a change to an entry must clear it.
std::string ConfigData::Written()
{
    std::string out;
    for (ConfigGroup& group : m_groups)
    {
        if (group.entries.empty())
            continue;
        if (!group.rawHeader.empty())
            out += group.rawHeader;
        else
        {
            out += '[';
            out.append(group.name.GetStr(), group.name.Len());
            out += ']';
        }
        out += "\r\n";
        for (const ConfigEntry& e : group.entries)
        {
            if (!e.raw.empty())
                out += e.raw;
            else if (e.comment)
                out.append(e.value.GetStr(), e.value.Len());
            else
            {
                out += e.key;
                out += '=';
                out.append(e.value.GetStr(), e.value.Len());
            }
            out += "\r\n";
        }
        // At least one blank line separates the groups; the count is stored back, so this call
        // alters the data.
        if (group.pendingBlank == 0)
            group.pendingBlank = 1;
        for (USHORT i = 0; i < group.pendingBlank; ++i)
            out += "\r\n";
    }
    return out;
}

// Selects the group, creating it if needed. The look-up ignores case, but the caller's spelling is
// taken over: selecting "main" renames "Main" in memory, and the raw group line must go because it
// still carries the old name. The data is not marked dirty by this.
void ConfigData::SelectGroup(const String& group)
{
    if (m_current >= 0 && m_groups[static_cast<std::size_t>(m_current)].name == group)
        return;
    int index = FindGroup(*this, group);
    if (index < 0)
    {
        ConfigGroup fresh;
        fresh.pendingBlank = 1;
        m_groups.push_back(std::move(fresh));
        index = static_cast<int>(m_groups.size() - 1);
    }
    ConfigGroup& selected = m_groups[static_cast<std::size_t>(index)];
    if (!(selected.name == group))
        selected.rawHeader.clear();
    selected.name = group;
    m_current = index;
}

// TRUE means that the data changed; an equal value gives FALSE and so saves a write of the file. A
// new key goes after the last entry, ahead of the blank lines that close the group.
BOOL ConfigData::WriteKey(const String& key, const String& value)
{
    if (m_current < 0)
        return FALSE;
    ConfigGroup& group = m_groups[static_cast<std::size_t>(m_current)];
    if (ConfigEntry* e = FindKey(group, key))
    {
        if (e->value == value)
            return FALSE;
        e->value = value;
        e->raw.clear();
    }
    else
        group.entries.emplace_back(key, value, 0);
    return TRUE;
}

BOOL ConfigData::DeleteKey(const String& key)
{
    if (m_current < 0)
        return FALSE;
    ConfigGroup& group = m_groups[static_cast<std::size_t>(m_current)];
    for (auto it = group.entries.begin(); it != group.entries.end(); ++it)
        if (IsKey(*it, key))
        {
            group.entries.erase(it);
            // Returns at once because the erase invalidates the iterator; a second entry of the
            // same name stays.
            return TRUE;
        }
    return FALSE;
}

BOOL ConfigData::DeleteGroup(const String& group)
{
    const int index = FindGroup(*this, group);
    if (index < 0)
        return FALSE;
    m_groups.erase(m_groups.begin() + index);
    // Keeps m_current on the same group: with 3 selected, erasing 1 makes it 2. If the selected
    // group itself goes, the first one is selected, or none if the list is empty.
    if (m_current == index)
        m_current = m_groups.empty() ? -1 : 0;
    else if (m_current > index)
        --m_current;
    return TRUE;
}

Config::Config()
    : Config(GetDefaultName(
          String(GetLUData() && GetLUData()->programFileName ? GetLUData()->programFileName : "")))
{
}

Config::Config(const String& file) : m_file(file), m_data(new ConfigData)
{
    Load(*m_data);
}

// Flushes even if a lock is still held, so changes gathered under it get their chance to be
// written.
Config::~Config()
{
    Flush();
    delete m_data;
}

String Config::GetDefDirectory()
{
    char user[260] = {}, sys[260] = {};
    PRFPROFILE profile{sizeof user, user, sizeof sys, sys};
    if (!PrfQueryProfile(GetLUData() ? GetLUData()->hab : 0, &profile))
        return String();
    // The user profile decides the directory, the system profile only if there is no user name:
    // "C:\OS2\OS2.INI" gives "C:\OS2".
    const String name(user[0] ? user : sys);
    for (USHORT i = name.Len(); i-- > 0;)
        if (name[i] == '\\' || name[i] == ':')
            return name.Copy(0, i);
    return String();
}

String Config::GetConfigName(const String& dir, const String& name)
{
    String path = dir.Len() ? dir : GetDefDirectory();
    // The length test comes first because an empty path has no last character. A directory that
    // already ends in a backslash gets no second one.
    if (!path.Len() || path[static_cast<USHORT>(path.Len() - 1)] != '\\')
        path += '\\';
    path += name;
    path += ".ini";
    return path;
}

String Config::GetDefaultName(const String& programPath)
{
    USHORT nameStart = 0;
    for (USHORT i = 0; i < programPath.Len(); ++i)
        if (programPath[i] == '\\' || programPath[i] == '/' || programPath[i] == ':')
            nameStart = static_cast<USHORT>(i + 1);
    String name = programPath.Copy(nameStart);
    const USHORT len = name.Len();
    // Only a three-letter extension is replaced: "EDIT.EXE" becomes "EDIT.INI", while "A.B"
    // becomes "A.B.INI".
    if (len >= 4 && name[static_cast<USHORT>(len - 4)] == '.')
        name.Erase(static_cast<USHORT>(len - 3));
    else
        name += '.';
    name += "INI";
    String dir = GetDefDirectory();
    return dir + "\\" + name;
}

// On a failure the target stays empty and unstamped, so a missing file simply reads as one without
// groups.
void Config::Load(ConfigData& into) const
{
    into.m_groups.clear();
    into.m_current = -1;
    into.m_stamped = FALSE;
    EXTFILESTAMP before{};
    const bool stampedBefore = ExtQueryPathStamp(m_file.GetStr(), &before) == NO_ERROR;
    HFILE file = 0;
    ULONG action = 0;
    // A missing file is not created, and denying writers keeps the contents still while they are
    // read.
    if (DosOpen(m_file.GetStr(), &file, &action, 0, FILE_NORMAL,
                OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE, nullptr) != NO_ERROR)
        return;
    FILESTATUS3 status{};
    std::unique_ptr<char[]> bytes; // not cleared first: the read fills it
    bool ok = DosQueryFileInfo(file, FIL_STANDARD, &status, sizeof status) == NO_ERROR;
    if (ok)
    {
        bytes.reset(new (std::nothrow) char[status.cbFile]);
        ULONG got = 0;
        // A short read counts as a failure, so that a part of the file is never parsed as the
        // whole.
        ok = bytes && DosRead(file, bytes.get(), status.cbFile, &got) == NO_ERROR && got == status.cbFile;
    }
    // Writers replace the file by renaming a new one over it: only when the name's stamp is the
    // same before and after the read are the bytes those of the stamp. Otherwise the copy counts
    // as unstamped, so that the next check reads again.
    EXTFILESTAMP stamp{};
    const bool stamped =
        ok && ExtQueryPathStamp(m_file.GetStr(), &stamp) == NO_ERROR && stampedBefore && stamp == before;
    DosClose(file);
    if (!ok)
        return;
    into.Parse(bytes.get(), status.cbFile);
    into.m_stamp = stamp;
    into.m_stamped = stamped;
}

namespace
{
// The turn of the writers of one file, in every process.
class WriterTurn
{
public:
    explicit WriterTurn(const String& file)
    {
        if (ExtTakeWriterTurn(file.GetStr(), kWaitMs, &m_turn) != NO_ERROR)
            m_turn = 0;
    }
    ~WriterTurn()
    {
        if (m_turn)
            ExtEndWriterTurn(m_turn);
    }
    WriterTurn(const WriterTurn&) = delete;
    WriterTurn& operator=(const WriterTurn&) = delete;

    bool Held() const { return m_turn != 0; }
    bool Write(const std::string& bytes) const
    {
        return ExtWriteWholeFile(m_turn, bytes.data(), static_cast<ULONG>(bytes.size())) == NO_ERROR;
    }

private:
    static constexpr ULONG kWaitMs = 10000;
    LHANDLE m_turn = 0;
};
} // namespace

// The turn comes before the reload: otherwise another writer could store something between the
// two, and this write would undo it.
BOOL Config::WriteFile()
{
    // The file is replaced whole by a new one, so that a failed write leaves the old file.
    const WriterTurn turn(m_file);
    if (!turn.Held())
        return FALSE;
    // What another writer stored since this copy was read is taken in before writing.
    ReloadIfChanged();
    // Written is called only now because the reload may have replaced m_data.
    if (!turn.Write(m_data->Written()))
        return FALSE;
    // Records the stamp of our own write while the turn is held, so that the next check does not
    // take it for a foreign change. The recorded changes are dropped only after success; a failed
    // write keeps them for replaying.
    m_data->m_stamped = ExtQueryPathStamp(m_file.GetStr(), &m_data->m_stamp) == NO_ERROR;
    m_changes.clear();
    return TRUE;
}

// Replaces the copy when the file appeared, vanished or has another stamp. Entry pointers obtained
// earlier are invalid afterwards.
void Config::ReloadIfChanged()
{
    EXTFILESTAMP now{};
    const bool exists = ExtQueryPathStamp(m_file.GetStr(), &now) == NO_ERROR;
    // An unstamped copy of an existing file differs here, so it is read again.
    if (exists == static_cast<bool>(m_data->m_stamped) && (!exists || now == m_data->m_stamp))
        return;
    const String group = GetGroup();
    auto* fresh = new ConfigData;
    Load(*fresh);
    // Replays our unwritten changes in their order on the new contents: if another program stored
    // b=2 while a=1 is pending here, the result has both. Each change names its group because
    // positions may differ in the fresh copy.
    for (const Change& c : m_changes)
    {
        fresh->SelectGroup(c.group);
        if (c.kind == Change::Write)
            fresh->WriteKey(c.key, c.value);
        else if (c.kind == Change::RemoveKey)
            fresh->DeleteKey(c.key);
        else
            fresh->DeleteGroup(c.group);
    }
    // Loading does not set the flag, so without this line the replayed changes would never be
    // flushed.
    fresh->m_dirty = m_data->m_dirty;
    delete m_data;
    m_data = fresh;
    // Selected again by name, since its index may have moved. If no group was selected, the name
    // is empty and the nameless group becomes the selected one.
    SetGroup(group);
}

// Call only after the data has really changed. The record is needed besides the changed data
// because a reload discards that data.
void Config::Changed(Change::Kind kind, const String& group, const String& key, const String& value)
{
    m_changes.push_back({kind, group, key, value});
    m_data->m_dirty = 1;
    if (m_lockCount == 0)
        Flush();
}

void Config::Flush()
{
    // A write that failed leaves the data dirty, so that a later flush tries again.
    if (m_data->m_dirty && WriteFile())
        m_data->m_dirty = 0;
}

void Config::SetGroup(const String& group)
{
    m_data->SelectGroup(group);
}

// An empty result means either no selection or the nameless group.
String Config::GetGroup() const
{
    return m_data->m_current >= 0 ? m_data->m_groups[static_cast<std::size_t>(m_data->m_current)].name
                                  : String();
}

void Config::DeleteGroup(const String& group)
{
    if (m_lockCount == 0)
        ReloadIfChanged();
    if (m_data->DeleteGroup(group))
        Changed(Change::RemoveGroup, group, String(), String());
}

String Config::ReadKey(const String& key)
{
    return ReadKey(key, String());
}

String Config::ReadKey(const String& key, const String& defaultValue)
{
    if (m_lockCount == 0)
        ReloadIfChanged();
    if (m_data->m_current < 0)
        return defaultValue;
    const ConfigEntry* e = FindKey(m_data->m_groups[static_cast<std::size_t>(m_data->m_current)], key);
    // The default stands in only for a missing key; a key with an empty value gives the empty
    // string.
    return e ? e->value : defaultValue;
}

// Does nothing when no group is selected, so SetGroup must come first.
void Config::WriteKey(const String& key, const String& value)
{
    if (m_lockCount == 0)
        ReloadIfChanged();
    if (m_data->WriteKey(key, value))
        Changed(Change::Write, GetGroup(), key, value);
}

void Config::DeleteKey(const String& key)
{
    if (m_lockCount == 0)
        ReloadIfChanged();
    if (m_data->DeleteKey(key))
        Changed(Change::RemoveKey, GetGroup(), key, String());
}

USHORT Config::GetKeyCount()
{
    if (m_lockCount == 0)
        ReloadIfChanged();
    if (m_data->m_current < 0)
        return 0;
    USHORT count = 0;
    for (const ConfigEntry& e : m_data->m_groups[static_cast<std::size_t>(m_data->m_current)].entries)
        if (!e.comment)
            ++count;
    return count;
}

// Index counts keys only: with a comment, a, a blank line and b, index 0 is a and 1 is b. There is
// no reload here, so the indexes stay in step with the last GetKeyCount; hold the lock if keys are
// also read by name or changed in between.
const ConfigEntry* Config::FindKeyEntry(USHORT index) const
{
    if (m_data->m_current < 0)
        return nullptr;
    USHORT n = 0;
    for (const ConfigEntry& e : m_data->m_groups[static_cast<std::size_t>(m_data->m_current)].entries)
        if (!e.comment && n++ == index)
            return &e;
    return nullptr;
}

String Config::GetKeyName(USHORT index)
{
    const ConfigEntry* e = FindKeyEntry(index);
    return e ? String(e->key.c_str(), static_cast<USHORT>(e->key.size())) : String();
}

String Config::ReadKey(USHORT index)
{
    const ConfigEntry* e = FindKeyEntry(index);
    return e ? e->value : String();
}

// Only the outermost lock reloads; until it is left, reads work on one unchanging view of the file
// apart from the program's own changes.
void Config::EnterLock()
{
    if (m_lockCount == 0)
        ReloadIfChanged();
    ++m_lockCount;
}

void Config::LeaveLock()
{
    // A surplus call is ignored, so the count cannot wrap below zero.
    if (m_lockCount == 0)
        return;
    // The gathered changes go out in a single write; if that fails, the data stays dirty for a
    // later flush.
    if (--m_lockCount == 0 && m_data->m_dirty)
        Flush();
}
