#include "setup/script/KoDirectory.h"

#include "tools/fs/DirEntry.h"

#include <atomic>
#include <cstring>
#include <vector>

KO_IMPLEMENT_TYPE(KoDirectory)

namespace
{
// The generation of the directory trees: a new one begins whenever a directory takes a parent
// or a name.
std::atomic<ULONG>& TreeGeneration()
{
    static std::atomic<ULONG> generation{1};
    return generation;
}

void NewTreeGeneration()
{
    TreeGeneration().fetch_add(1, std::memory_order_relaxed);
}

// A host name that is a root without a drive: joined below a relative path it takes the current
// drive's root, which may change between two questions.
bool IsDrivelessRoot(const String& hostName)
{
    return hostName.Len() != 0 && (hostName.GetStr()[0] == '\\' || hostName.GetStr()[0] == '/');
}

// A name that a path reads as one level of that name: no delimiter, drive, pattern or parent.
bool IsPlainName(const String& name)
{
    const USHORT len = name.Len();
    if (len == 0 || len > 254 || name == "." || name == "..")
        return false;
    for (USHORT i = 0; i < len; ++i)
        if (std::strchr("\\/:*?;", name.GetStr()[i]) != nullptr)
            return false;
    return true;
}

// The printed text of a sound path that a level more leaves short of a String's limit, and that
// the join of a plain name to it does not read differently: no scheme, no drive or current
// directory at its end.
bool IsPlainPath(const String& path)
{
    const USHORT len = path.Len();
    return len != 0 && len < 65000 && path != "." && path.GetStr()[len - 1] != ':' &&
           path.Search("://") == STRING_NOTFOUND;
}
} // namespace

KoDirectory::KoDirectory(const String& id, KoScriptBuilder* builder, bool predefined, bool systemDir)
    : KoObject(id, builder, predefined), m_systemDir(systemDir), m_subdirectories(16, 16, 16)
{
}

KoDirectory::~KoDirectory() = default;

bool KoDirectory::SetString(const String& name, const String& value)
{
    if (IsText(name, "HostName"))
    {
        NewTreeGeneration();
        m_hostName = value;
    }
    else if (IsText(name, "DosName"))
    {
        NewTreeGeneration();
        m_hostName = DirEntry(value, FSYS_STYLE_FAT).GetFull(FSYS_STYLE_HOST, FALSE, FSYS_MAXFULL);
    }
    else if (IsText(name, "Styles"))
    {
        if (value != "WORKSTATION")
        {
            ReportError("unknown value " + value);
            return false;
        }
        m_workstation = true;
    }
    else
        return KoObject::SetString(name, value);
    return true;
}

bool KoDirectory::SetId(const String& name, KoObject* value)
{
    if (IsText(name, "ParentID"))
    {
        NewTreeGeneration();
        return SetRef(m_parent, value, " is not a directory");
    }
    return KoObject::SetId(name, value);
}

bool KoDirectory::CheckMandatory()
{
    if (m_workstation && m_parent != nullptr && !m_parent->m_workstation)
        ReportWarning("the parent of this directory should have the WORKSTATION-Style too");
    return RequireString(m_hostName, "Name");
}

String KoDirectory::GetFullPath() const
{
    const ULONG now = TreeGeneration().load(std::memory_order_relaxed);
    if (m_pathKnownAt == now)
        return m_fullPath;
    // Walked with an explicit chain up to the first directory whose path is known, so that no
    // depth of parents runs out of stack and each path is made once from its parent's: asked of
    // every directory of a chain (as a merge does), the chain costs one join per directory.
    std::vector<const KoDirectory*> chain;
    const KoDirectory* known = nullptr;
    for (const KoDirectory* dir = this; dir != nullptr; dir = dir->m_parent)
    {
        if (dir->m_pathKnownAt == now)
        {
            known = dir;
            break;
        }
        chain.push_back(dir);
    }
    String path = known != nullptr ? known->m_fullPath : String();
    // The path is the printed text of a sound path object: a plain name below it is the text,
    // a delimiter unless it ends in one, and the name, as the join of path objects would print
    // it, without parsing the whole path again for each level.
    bool plain = known != nullptr && known->m_pathPlain;
    bool keep = true;
    for (size_t i = chain.size(); i-- > 0;)
    {
        const KoDirectory* dir = chain[i];
        if (known == nullptr && i == chain.size() - 1)
        {
            path = dir->m_hostName;
            plain = false;
        }
        else if (plain && IsPlainName(dir->m_hostName))
            path = path.GetStr()[path.Len() - 1] == '\\' ? path + dir->m_hostName
                                                         : path + "\\" + dir->m_hostName;
        else
        {
            const DirEntry entry =
                DirEntry(path, FSYS_STYLE_HOST) + DirEntry(dir->m_hostName, FSYS_STYLE_HOST);
            path = entry.GetFull(FSYS_STYLE_HOST, FALSE, FSYS_MAXFULL);
            plain = entry.GetError() == 0 && entry.GetFlag() != FSYS_FLAG_INVALID;
        }
        plain = plain && IsPlainPath(path);
        keep = keep && !IsDrivelessRoot(dir->m_hostName);
        if (keep)
        {
            dir->m_fullPath = path;
            dir->m_pathKnownAt = now;
            dir->m_pathPlain = plain;
        }
    }
    return path;
}

bool KoDirectory::IsSystemDir() const
{
    const ULONG now = TreeGeneration().load(std::memory_order_relaxed);
    if (m_systemKnownAt == now)
        return m_systemAbove;
    // Up to the first directory whose answer is known or that is a system directory itself,
    // then the answer for every directory on the way.
    std::vector<const KoDirectory*> unknown;
    bool system = false;
    for (const KoDirectory* dir = this; dir != nullptr; dir = dir->m_parent)
    {
        if (dir->m_systemKnownAt == now)
        {
            system = dir->m_systemAbove;
            break;
        }
        unknown.push_back(dir);
        if (dir->m_systemDir)
        {
            system = true;
            break;
        }
    }
    for (const KoDirectory* dir : unknown)
    {
        dir->m_systemAbove = system;
        dir->m_systemKnownAt = now;
    }
    return system;
}

bool KoDirectory::IsWorkstationDir() const
{
    if (IsSystemDir())
        return true;
    // Below a directory that is no system directory, a subdirectory is one by its own flag
    // alone; the subtree is searched without recursion.
    // A chain of directories keeps the list short: it starts in place and moves to the heap
    // only for a wide subtree.
    const KoDirectory* local[16];
    std::vector<const KoDirectory*> spilled;
    const KoDirectory** pending = local;
    size_t count = 0, room = 16;
    pending[count++] = this;
    while (count != 0)
    {
        const KoDirectory* dir = pending[--count];
        if (dir->m_workstation || dir->m_systemDir)
            return true;
        for (ULONG i = dir->m_subdirectories.Count(); i-- > 0;)
        {
            if (count == room)
            {
                if (pending == local)
                    spilled.assign(local, local + count);
                spilled.resize(room * 2);
                pending = spilled.data();
                room *= 2;
            }
            pending[count++] = static_cast<const KoDirectory*>(dir->m_subdirectories.GetObject(i));
        }
    }
    return false;
}
