#include "setup/script/KoDirectory.h"

#include "tools/fs/DirEntry.h"

#include <atomic>
#include <vector>

KO_IMPLEMENT_TYPE(KoDirectory)

namespace
{
// The generation of the directory trees: a new one begins whenever a directory takes a parent.
std::atomic<ULONG>& TreeGeneration()
{
    static std::atomic<ULONG> generation{1};
    return generation;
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
        m_hostName = value;
    else if (IsText(name, "DosName"))
        m_hostName = DirEntry(value, FSYS_STYLE_FAT).GetFull(FSYS_STYLE_HOST, FALSE, FSYS_MAXFULL);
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
        TreeGeneration().fetch_add(1, std::memory_order_relaxed);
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
    // Walked with an explicit chain, so that no depth of parents runs out of stack.
    std::vector<const KoDirectory*> chain;
    for (const KoDirectory* dir = this; dir != nullptr; dir = dir->m_parent)
        chain.push_back(dir);
    String path = chain.back()->m_hostName;
    for (size_t i = chain.size() - 1; i-- > 0;)
        path = chain[i]->GetPathBelow(path);
    return path;
}

String KoDirectory::GetPathBelow(const String& parentPath) const
{
    const DirEntry entry = DirEntry(parentPath, FSYS_STYLE_HOST) + DirEntry(m_hostName, FSYS_STYLE_HOST);
    return entry.GetFull(FSYS_STYLE_HOST, FALSE, FSYS_MAXFULL);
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
