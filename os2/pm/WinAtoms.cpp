/*
 * Keeps tables of counted, case-insensitive names and hands out a number for each name. A table is
 * a vector whose index plus 0xC000 is the atom, so slots are emptied and reused but not erased
 * while the table lives. The public calls share one Tables object and take its mutex before they
 * look up a handle. Names starting with '#' go through IntegerAtom and leave the table unchanged.
 */
#include "os2/pm/WinAtoms.h"
#include "os2/pm/PmServices.h"

#include "os2/pm/PmState.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace
{
constexpr ATOM kFirstStringAtom = 0xC000;
constexpr HATOMTBL kSystemTable = 0x60000001;

struct AtomEntry
{
    std::string name; // empty: free
    ULONG uses = 0;
};

// The mutex guards both the map and the next handle.
struct Tables
{
    std::mutex mutex;
    std::map<HATOMTBL, std::vector<AtomEntry>> tables{{kSystemTable, {}}};
    HATOMTBL next = kSystemTable + 1;
};

Tables& T()
{
    // Allocated once and not deleted, so the tables and their mutex stay usable while static
    // objects are being destroyed.
    static Tables* t = new Tables;
    return *t;
}

bool SameName(const std::string& a, const char* b)
{
    return ::strcasecmp(a.c_str(), b) == 0;
}

// "#123" names an integer atom; 0 when the name is not one.
ATOM IntegerAtom(PCSZ name)
{
    if (name[0] != '#' || !name[1])
        return 0;
    // The limit is tested after each digit, so v cannot overflow however long the name is. "#123"
    // gives 123, "#007" gives 7, and "#49152" gives 0 because it reaches 0xC000.
    ULONG v = 0;
    for (PCSZ p = name + 1; *p; ++p)
    {
        if (*p < '0' || *p > '9')
            return 0;
        v = v * 10 + static_cast<ULONG>(*p - '0');
        if (v >= kFirstStringAtom)
            return 0;
    }
    return v;
}

// The caller must hold the mutex, and the pointer is good only while it does, since a later add
// may move the vector's elements. Unknown tables, atoms below 0xC000, indexes past the end and
// free slots give null.
AtomEntry* EntryLocked(HATOMTBL table, ATOM atom)
{
    auto it = T().tables.find(table);
    if (it == T().tables.end() || atom < kFirstStringAtom || atom - kFirstStringAtom >= it->second.size())
        return nullptr;
    AtomEntry& e = it->second[atom - kFirstStringAtom];
    return e.uses ? &e : nullptr;
}
} // namespace

namespace os2::pm
{
void ResetAtoms()
{
    std::lock_guard lock(T().mutex);
    T().tables.clear();
    // Indexing the map creates the empty system table again, which clear() has just removed.
    T().tables[kSystemTable];
    T().next = kSystemTable + 1;
}
} // namespace os2::pm

HATOMTBL WinQuerySystemAtomTable()
{
    return kSystemTable;
}

HATOMTBL WinCreateAtomTable(ULONG, ULONG)
{
    std::lock_guard lock(T().mutex);
    const HATOMTBL h = T().next++;
    T().tables[h];
    return h;
}

HATOMTBL WinDestroyAtomTable(HATOMTBL hAtomTbl)
{
    std::lock_guard lock(T().mutex);
    if (hAtomTbl == kSystemTable || !T().tables.erase(hAtomTbl))
        return hAtomTbl;
    return 0;
}

ATOM WinAddAtom(HATOMTBL hAtomTbl, PCSZ pszAtomName)
{
    if (!pszAtomName || !*pszAtomName || std::strlen(pszAtomName) > 255)
        return 0;
    std::lock_guard lock(T().mutex);
    auto it = T().tables.find(hAtomTbl);
    if (it == T().tables.end())
        return 0;
    // A '#' name that is not a valid integer atom yields 0 here and is not stored as a string.
    if (pszAtomName[0] == '#')
        return IntegerAtom(pszAtomName);
    std::vector<AtomEntry>& entries = it->second;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].uses && SameName(entries[i].name, pszAtomName))
        {
            // The count stops at 0xFFFF instead of growing further.
            if (entries[i].uses < 0xFFFF)
                ++entries[i].uses;
            return kFirstStringAtom + static_cast<ATOM>(i);
        }
    // The lowest free slot is taken first: with 0xC000 and 0xC002 in use, a new name gets 0xC001.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].uses)
        {
            entries[i] = {pszAtomName, 1};
            return kFirstStringAtom + static_cast<ATOM>(i);
        }
    // 0x4000 slots fit, which makes 0xFFFF the last atom.
    if (entries.size() >= 0x10000 - kFirstStringAtom)
        return 0;
    entries.push_back({pszAtomName, 1});
    return kFirstStringAtom + static_cast<ATOM>(entries.size() - 1);
}

// Looks up like WinAddAtom but leaves the use count alone.
ATOM WinFindAtom(HATOMTBL hAtomTbl, PCSZ pszAtomName)
{
    if (!pszAtomName || !*pszAtomName)
        return 0;
    std::lock_guard lock(T().mutex);
    auto it = T().tables.find(hAtomTbl);
    if (it == T().tables.end())
        return 0;
    if (pszAtomName[0] == '#')
        return IntegerAtom(pszAtomName);
    for (std::size_t i = 0; i < it->second.size(); ++i)
        if (it->second[i].uses && SameName(it->second[i].name, pszAtomName))
            return kFirstStringAtom + static_cast<ATOM>(i);
    return 0;
}

ATOM WinDeleteAtom(HATOMTBL hAtomTbl, ATOM atom)
{
    std::lock_guard lock(T().mutex);
    // Integer atoms have no entry to release, so deleting one succeeds as long as the table
    // exists.
    if (atom > 0 && atom < kFirstStringAtom && T().tables.count(hAtomTbl))
        return 0;
    AtomEntry* e = EntryLocked(hAtomTbl, atom);
    if (!e)
        return atom;
    // The slot stays in the vector when the last use goes; erasing it would shift the numbers of
    // the atoms behind it.
    if (--e->uses == 0)
        e->name.clear();
    return 0;
}

ULONG WinQueryAtomUsage(HATOMTBL hAtomTbl, ATOM atom)
{
    std::lock_guard lock(T().mutex);
    if (atom > 0 && atom < kFirstStringAtom)
        return 0xFFFF;
    AtomEntry* e = EntryLocked(hAtomTbl, atom);
    return e ? e->uses : 0;
}

ULONG WinQueryAtomLength(HATOMTBL hAtomTbl, ATOM atom)
{
    // Room for the 255 characters WinAddAtom accepts plus the terminator. The lock is left to
    // WinQueryAtomName, because std::mutex cannot be taken twice by one thread.
    char buf[260];
    return WinQueryAtomName(hAtomTbl, atom, buf, sizeof buf);
}

ULONG WinQueryAtomName(HATOMTBL hAtomTbl, ATOM atom, PSZ pchBuffer, ULONG cchBufferMax)
{
    std::lock_guard lock(T().mutex);
    std::string name;
    if (atom > 0 && atom < kFirstStringAtom)
    {
        char text[16];
        std::snprintf(text, sizeof text, "#%lu", static_cast<unsigned long>(atom));
        name = text;
    }
    else if (AtomEntry* e = EntryLocked(hAtomTbl, atom))
        name = e->name;
    else
        return 0;
    if (!pchBuffer || cchBufferMax == 0)
        return 0;
    // Long names are cut to leave room for the terminator, which the result does not count:
    // "Hello" into 4 bytes stores "Hel" and returns 3.
    const std::size_t n = std::min<std::size_t>(name.size(), cchBufferMax - 1);
    std::memcpy(pchBuffer, name.data(), n);
    pchBuffer[n] = 0;
    return static_cast<ULONG>(n);
}

namespace
{
// Started and reset with the window manager (os2/pm/PmServices.h).
const bool g_service =
    os2::pm::RegisterService({os2::pm::RANK_ATOMS, nullptr, &os2::pm::ResetAtoms, nullptr});
} // namespace
