/*
 * Searches a host directory and hands the matches out as packed OS/2 find records. DosFindFirst
 * has Begin resolve the search text and take a sorted snapshot of the matching names, then Fill
 * writes records from it; DosFindNext calls Fill again on the same search, which goes on at its
 * cursor. The set of names is therefore fixed when the search starts, while attributes and sizes
 * are looked up as each record is built. Open searches sit in one table keyed by handle and
 * guarded by one mutex, and a search owns its directory descriptor until it leaves that table.
 */
#include "os2/DosFind.h"

#include "os2/ExtAttr.h"
#include "os2/FileStatus.h"
#include "os2/HostDirCache.h"
#include "os2/HostErrors.h"
#include "os2/Os2Errors.h"
#include "os2/Os2Extensions.h"
#include "os2/Os2Root.h"
#include "os2/PathMap.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace os2
{
namespace
{
// Walks both strings once and, on a mismatch, goes back to the latest star and lets it take one
// more character. For "*ab" against "aab" the star first takes nothing, 'b' fails against the
// second 'a', and the retry with the star holding one 'a' succeeds. Case is not handled here:
// callers pass folded strings.
bool Glob(const std::string& p, size_t pi, const std::string& s, size_t si)
{
    // Iterative matcher with one remembered star: linear for the patterns searches use.
    size_t starP = std::string::npos, starS = 0;
    while (si < s.size())
    {
        if (pi < p.size() && (p[pi] == '?' || p[pi] == s[si]))
        {
            ++pi;
            ++si;
        }
        else if (pi < p.size() && p[pi] == '*')
        {
            starP = pi++;
            starS = si;
        }
        else if (starP != std::string::npos)
        {
            pi = starP + 1;
            si = ++starS;
        }
        else
            return false;
    }
    // The name is used up, so what is left of the pattern may only be stars, which match nothing.
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}
} // namespace

namespace
{
// Both arguments must already be folded. Begin calls this directly so that the pattern is folded
// once for a whole listing.
bool MatchFolded(const std::string& p, const std::string& s)
{
    const bool hasDot = s.find('.') != std::string::npos;
    // For a name without a dot, a closing ".*" may match nothing at all: "AB*.*" is tried as "AB*"
    // and so finds "ABC".
    if (p.size() >= 2 && p.compare(p.size() - 2, 2, ".*") == 0 && !hasDot &&
        Glob(p.substr(0, p.size() - 2), 0, s, 0))
        return true;
    // A wildcard pattern ending in a dot takes dotless names only: "*." finds "MAKE" but not
    // "A.C".
    if (p.size() >= 2 && p.back() == '.' && p != ".." && p.find_first_of("*?") != std::string::npos)
        return !hasDot && Glob(p.substr(0, p.size() - 1), 0, s, 0);
    return Glob(p, 0, s, 0);
}
} // namespace

bool MatchOs2Pattern(const char* pattern, const char* name)
{
    const std::string p = FoldName(pattern);
    if (p == "*" || p == "*.*")
        return true;
    return MatchFolded(p, FoldName(name));
}

namespace
{
// DT_UNKNOWN and DT_LNK make Fill ask the host for the status; any other type can answer a
// names-only search without it.
struct Entry
{
    std::string name;                // as stored
    unsigned char type = DT_UNKNOWN; // what the directory said of it
};

// The state of one search, set up by Begin and advanced by Fill through next. It owns dirFd and is
// held by unique_ptr, so erasing it from the table also closes the directory.
struct Search
{
    std::string dirHost;
    int dirFd = -1;
    // Set when the searched directory is the root of a drive, where "." and ".." are not listed.
    bool isRoot = false;
    bool sidecars = false; // the directory has a sidecar store at all
    dev_t dev = 0;         // the directory's identity, for its kept listing
    ino_t ino = 0;
    DriveInfo drive;
    ULONG attr = 0;
    ULONG level = FIL_STANDARD;
    std::vector<Entry> names;            // as read
    std::vector<std::uint32_t> sequence; // the listing order: indices into names
    size_t next = 0;

    ~Search()
    {
        if (dirFd >= 0)
            ::close(dirFd);
    }
};

// The map's ascending key order matters: DosFindFirst relies on it to find the lowest free handle.
struct Searches
{
    std::map<HDIR, std::unique_ptr<Search>> open;
};

std::mutex& SearchMutex()
{
    static std::mutex m;
    return m;
}

Searches& Table()
{
    static Searches s;
    return s;
}

// Drops every open search and closes its directory; handles given out earlier then yield
// ERROR_INVALID_HANDLE.
void ResetSearches()
{
    std::lock_guard lock(SearchMutex());
    Table().open.clear();
}

// Exists for its side effect during static initialization. The mutex and the table are
// function-local statics, so they are built on first use whatever the initialization order.
const bool g_registered = (RegisterRootResetHook(&ResetSearches), true);

// The low byte of wanted lists what an entry may have, the next byte what it must have. Only
// hidden, system and directory bits exclude an entry that was not allowed them. With 0x1010 just
// directories pass; with 0x1000 none do, as the directory bit is demanded but not allowed.
bool FitsAttributes(ULONG entryAttr, ULONG wanted)
{
    const ULONG may = wanted & 0xFF;
    const ULONG must = (wanted >> 8) & 0xFF;
    if ((entryAttr & must) != must)
        return false;
    const ULONG special = entryAttr & (FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY);
    return (special & ~may) == 0;
}

// Whether the attribute filter looks at more than the directory bit.
bool FilterNeedsAttributes(ULONG wanted)
{
    const ULONG may = wanted & 0xFF;
    const ULONG must = (wanted >> 8) & 0xFF;
    // False only when hidden and system entries are both allowed and nothing but the directory bit
    // is demanded; the entry type alone then settles the filter.
    return (may & (FILE_HIDDEN | FILE_SYSTEM)) != (FILE_HIDDEN | FILE_SYSTEM) ||
           (must & ~FILE_DIRECTORY) != 0;
}

// The status a listing reports of an entry. A host link that leads out of the drive (or
// nowhere) is reported as the link alone: its own status, never that of what it leads to.
bool StatEntry(const Search& s, const std::string& name, HostStat& st, bool& outsideLink)
{
    outsideLink = false;
    if (!StatHostAt(s.dirFd, name.c_str(), st, false))
        return false;
    if (!S_ISLNK(st.mode))
        return true;
    if (HostLinkLeavesDrive(s.drive, JoinHost(s.dirHost, name)))
    {
        outsideLink = true;
        return true;
    }
    // A link that stays inside the drive is reported as what it leads to. If this second lookup
    // fails, Fill passes over the entry.
    return StatHostAt(s.dirFd, name.c_str(), st);
}

EaTarget EntryTarget(const Search& s, const std::string& name, bool dots)
{
    EaTarget target;
    target.host = JoinHost(s.dirHost, name);
    target.sidecarOnly = s.drive.eaSidecar;
    target.dirFd = s.dirFd;
    target.leaf = name;
    // "." and ".." get no sidecar path, since joined to the store's path they would name the store
    // itself or its parent.
    if (!dots && s.sidecars)
        target.sidecar = JoinHost(s.dirHost, kEaSidecarDir) + "/" + name;
    return target;
}

// The stored attribute bits of a typed entry (no link), from the directory's kept listing where
// one can be kept: a listing then reads them once per change rather than once per entry.
ULONG StoredBitsOf(const Search& s, const std::string& name, bool& catchUp)
{
    // The callback takes a single void pointer, so the search and the name travel together in this
    // struct. It lives on the stack and is valid only during this call.
    struct Context
    {
        const Search& s;
        const std::string& name;
    } context{s, name};
    const auto read = [](void* c) -> std::uint32_t
    {
        const auto& [search, leaf] = *static_cast<const Context*>(c);
        return ReadExtraInfo(EntryTarget(search, leaf, false)).attrs;
    };
    std::uint32_t attrs = 0;
    // Records in a sidecar store are outside what the directory's watch sees.
    if (!s.drive.eaSidecar && !s.sidecars &&
        StoredAttrsInDirCache(s.dirHost, s.dev, s.ino, name, catchUp, read, &context, attrs))
    {
        catchUp = false;
        return attrs;
    }
    NoteUncachedLookup(1, 0);
    return read(&context);
}

// Fills as many entries as fit and are asked for; returns how many.
APIRET Fill(Search& s, PVOID buf, ULONG cb, ULONG wanted, ULONG& count)
{
    // NO_ERROR with a count of 0 means the search is exhausted. ERROR_BUFFER_OVERFLOW comes only
    // when not even one record fits, and leaves the cursor on that entry, so a later call with a
    // larger buffer can still return it.
    count = 0;
    BYTE* out = static_cast<BYTE*>(buf);
    const size_t fixed =
        s.level == FIL_QUERYEASIZE ? offsetof(FILEFINDBUF4, achName) : offsetof(FILEFINDBUF3, achName);
    const bool namesOnly = s.level == FIL_EXT_NAMES && !FilterNeedsAttributes(s.attr);
    // Names filtered on hidden or system bits need the stored attributes, but the status only
    // where the filter asks for read-only ones.
    const bool storedOnly = s.level == FIL_EXT_NAMES && !namesOnly && ((s.attr >> 8) & FILE_READONLY) == 0;
    // pos is the end of the latest record, last its start.
    ULONG pos = 0, last = 0;
    bool catchUp = true; // the changes so far are applied once per call
    while (s.next < s.sequence.size() && count < wanted)
    {
        const Entry& e = s.names[s.sequence[s.next]];
        const std::string& name = e.name;
        const bool dots = name == "." || name == "..";
        FILESTATUS3 fs{};
        EaTarget target;
        bool outsideLink = false;
        const unsigned char type = e.type;
        // A link's type says nothing of its target, which may be a directory, so links take the
        // status path just as unknown types do.
        const bool typed = type != DT_UNKNOWN && type != DT_LNK;
        if (namesOnly && typed)
            fs.attrFile = type == DT_DIR ? FILE_DIRECTORY : 0;
        else if (storedOnly && typed)
        {
            FileExtraInfo extra;
            if (!dots)
                extra.attrs = StoredBitsOf(s, name, catchUp);
            fs.attrFile = StoredAttributes(type == DT_DIR, extra);
        }
        else
        {
            HostStat st;
            if (!StatEntry(s, name, st, outsideLink))
            {
                // The entry cannot be looked up, for instance because it was deleted after the
                // names were read; it is skipped without an error.
                ++s.next;
                continue;
            }
            if (namesOnly)
                fs.attrFile = S_ISDIR(st.mode) ? FILE_DIRECTORY : 0;
            else
            {
                // target is filled on this path only. That suffices for the extended attribute
                // size below, because both shortcuts above apply to FIL_EXT_NAMES alone.
                target = EntryTarget(s, name, dots);
                // Attributes stored for a link out of the drive would be those of its target.
                FillFileStatus(st, s.drive, dots || outsideLink ? FileExtraInfo() : ReadExtraInfo(target),
                               fs);
            }
        }
        if (!FitsAttributes(fs.attrFile, s.attr))
        {
            ++s.next;
            continue;
        }
        if (s.level == FIL_EXT_NAMES) // filtered as the standard level filters; the record is of names
        {
            const ULONG dir = fs.attrFile & FILE_DIRECTORY;
            fs = FILESTATUS3{};
            fs.attrFile = dir;
        }
        // Records start on multiples of 4 from the start of the buffer. If fixed is 29, a
        // five-letter name takes 29 + 5 + 1 = 35 bytes, and the next record starts at 36.
        const ULONG start = (pos + 3) & ~3u;
        const ULONG one = static_cast<ULONG>(fixed + name.size() + 1);
        // start is compared first because cb - start is unsigned and would wrap around if start
        // were past the end.
        if (start > cb || cb - start < one)
        {
            if (count == 0)
                return ERROR_BUFFER_OVERFLOW;
            break;
        }
        std::memset(out + pos, 0, start - pos);
        if (count)
        {
            // The distance to the next record is known only once that record is sure to fit, so it
            // is patched into the previous one now. The last record thus keeps its 0, which ends
            // the chain.
            const ULONG delta = start - last;
            std::memcpy(out + last, &delta, 4);
        }
        BYTE* rec = out + start;
        const ULONG zero = 0;
        std::memcpy(rec, &zero, 4);
        std::memcpy(rec + 4, &fs, sizeof fs); // stamps, sizes and attributes in FILESTATUS3 order
        size_t at = 4 + sizeof fs;
        if (s.level == FIL_QUERYEASIZE)
        {
            std::vector<EaEntry> eas;
            if (!outsideLink)
                EaReadAll(target, eas);
            const ULONG cbList = EaListSize(eas);
            std::memcpy(rec + at, &cbList, 4);
            at += 4;
        }
        rec[at] = static_cast<BYTE>(name.size());
        std::memcpy(rec + at + 1, name.data(), name.size());
        rec[at + 1 + name.size()] = 0;
        last = start;
        pos = start + one;
        ++count;
        ++s.next;
    }
    return NO_ERROR;
}

// Sets out only on success. On an early return the unique_ptr destroys the half-built search,
// which closes a directory already opened.
APIRET Begin(PCSZ searchText, ULONG attr, ULONG level, std::unique_ptr<Search>& out)
{
    ResolvedPath path;
    if (APIRET rc = ResolvePath(searchText, PathUse::Search, path))
        return rc;
    if (path.IsRoot())
        return ERROR_PATH_NOT_FOUND;
    auto s = std::make_unique<Search>();
    s->drive = path.drive;
    s->attr = attr;
    s->level = level;
    s->dirHost = path.hostParent;
    s->isRoot = path.components.size() == 1;
    s->dirFd = ::open(s->dirHost.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (s->dirFd < 0)
        return LastHostError(HostOp::Directory);
    struct stat st;
    s->sidecars = ::fstatat(s->dirFd, kEaSidecarDir, &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (::fstat(s->dirFd, &st) == 0)
    {
        s->dev = st.st_dev;
        s->ino = st.st_ino;
    }
    const std::string pattern = path.Leaf();
    if (pattern.find_first_of("*?") == std::string::npos)
    {
        // A plain name: one lookup, no listing.
        if (pattern == "." || pattern == "..")
        {
            if (!s->isRoot)
                s->names.push_back({pattern});
        }
        else
        {
            // An empty result leaves the search without names, which DosFindFirst reports as
            // ERROR_NO_MORE_FILES.
            std::string found = FindInHostDir(s->dirHost, pattern);
            if (!found.empty())
                s->names.push_back({std::move(found)});
        }
    }
    else
    {
        if (!s->isRoot)
            for (const char* dot : {".", ".."})
                if (MatchOs2Pattern(pattern.c_str(), dot))
                    s->names.push_back({dot, DT_DIR});
        const size_t dots = s->names.size();
        // closedir also closes the descriptor it was given, so the stream gets a duplicate and
        // dirFd stays open for the lookups in Fill.
        DIR* d = ::fdopendir(::dup(s->dirFd));
        if (!d)
            return LastHostError(HostOp::Directory);
        // Sorted by folded name (stored name between equal ones): the first eight folded bytes
        // compare as one number, the rest only between equal prefixes.
        struct Key
        {
            std::uint64_t prefix;
            std::uint32_t index;
        };
        std::vector<Key> order;
        const std::string folded = FoldName(pattern);
        const bool all = folded == "*" || folded == "*.*";
        while (dirent* e = ::readdir(d))
        {
            const char* n = e->d_name;
            // The dots were added above where they belong, and the sidecar store is kept out of
            // listings.
            if (!std::strcmp(n, ".") || !std::strcmp(n, "..") || !std::strcmp(n, kEaSidecarDir))
                continue;
            const size_t len = std::strlen(n);
            // The record holds the name's length in a single byte, so overlong names are left out.
            if (len >= CCHMAXPATHCOMP)
                continue;
            if (!all && !MatchFolded(folded, FoldName(n)))
                continue;
            std::uint64_t prefix = 0;
            // The first character lands in the highest byte and short names are padded with zeros,
            // so comparing numbers compares names. Folded bytes 41 42 give 0x4142000000000000,
            // which sorts before 0x4142430000000000 for 41 42 43.
            for (size_t i = 0; i < 8; ++i)
                prefix = prefix << 8 | (i < len ? FoldNameChar(static_cast<unsigned char>(n[i])) : 0u);
            order.push_back({prefix, static_cast<std::uint32_t>(s->names.size())});
            s->names.push_back({std::string(n, len), e->d_type});
        }
        ::closedir(d);
        const std::vector<Entry>& names = s->names;
        std::sort(order.begin(), order.end(),
                  [&names](const Key& x, const Key& y)
                  {
                      if (x.prefix != y.prefix)
                          return x.prefix < y.prefix;
                      const std::string& a = names[x.index].name;
                      const std::string& b = names[y.index].name;
                      // Equal prefixes mean the first eight folded bytes agree, so the comparison
                      // resumes at index 8.
                      for (size_t i = 8; i < a.size() && i < b.size(); ++i)
                      {
                          const unsigned char ca = FoldNameChar(static_cast<unsigned char>(a[i]));
                          const unsigned char cb = FoldNameChar(static_cast<unsigned char>(b[i]));
                          if (ca != cb)
                              return ca < cb;
                      }
                      if (a.size() != b.size())
                          return a.size() < b.size();
                      // Names that differ in case only are ordered by their stored bytes, which
                      // keeps the order independent of how the directory was read.
                      return a < b;
                  });
        s->sequence.reserve(dots + order.size());
        for (size_t i = 0; i < dots; ++i)
            s->sequence.push_back(static_cast<std::uint32_t>(i));
        for (const Key& k : order)
            s->sequence.push_back(k.index);
    }
    // Plain-name searches have built no sequence yet; theirs is simply the order of names.
    if (s->sequence.empty())
        for (size_t i = 0; i < s->names.size(); ++i)
            s->sequence.push_back(static_cast<std::uint32_t>(i));
    out = std::move(s);
    return NO_ERROR;
}
} // namespace
} // namespace os2

APIRET DosFindFirst(PCSZ pszFileSpec, PHDIR phdir, ULONG flAttribute, PVOID pfindbuf, ULONG cbBuf,
                    PULONG pcFileNames, ULONG ulInfoLevel)
{
    using namespace os2;
    if (!pszFileSpec || !phdir || !pfindbuf || !pcFileNames || *pcFileNames == 0)
        return ERROR_INVALID_PARAMETER;
    if (ulInfoLevel != FIL_STANDARD && ulInfoLevel != FIL_QUERYEASIZE && ulInfoLevel != FIL_EXT_NAMES)
        return ERROR_INVALID_LEVEL;
    const ULONG wanted = *pcFileNames;
    *pcFileNames = 0;
    std::unique_ptr<Search> search;
    {
        // An existing handle given again is closed first.
        std::lock_guard lock(SearchMutex());
        // HDIR_SYSTEM may be given without being open; any other number must belong to an open
        // search.
        if (*phdir != HDIR_CREATE && *phdir != HDIR_SYSTEM)
        {
            if (!Table().open.count(*phdir))
                return ERROR_INVALID_HANDLE;
        }
        // The old search goes before the new one is tried, so it is lost even when the new one
        // fails.
        if (*phdir != HDIR_CREATE)
            Table().open.erase(*phdir);
    }
    // Begin and Fill run without the lock: the new search is not in the table yet, so no other
    // thread can reach it.
    if (APIRET rc = Begin(pszFileSpec, flAttribute, ulInfoLevel, search))
        return rc;
    ULONG count = 0;
    if (APIRET rc = Fill(*search, pfindbuf, cbBuf, wanted, count))
        return rc;
    if (count == 0)
        return ERROR_NO_MORE_FILES;
    std::lock_guard lock(SearchMutex());
    HDIR h = *phdir;
    if (h == HDIR_CREATE)
    {
        // Takes the lowest free handle from 2 up, as 1 is HDIR_SYSTEM. With 1, 2, 3 and 5 open, h
        // steps over 2 and 3 to 4, and the loop stops at 5.
        h = 2;
        for (const auto& [used, s] : Table().open)
        {
            if (used < h)
                continue;
            if (used != h)
                break;
            ++h;
        }
        if (h > 0xFFFF)
            return ERROR_NO_MORE_SEARCH_HANDLES;
    }
    Table().open[h] = std::move(search);
    *phdir = h;
    *pcFileNames = count;
    return NO_ERROR;
}

APIRET DosFindNext(HDIR hDir, PVOID pfindbuf, ULONG cbfindbuf, PULONG pcFilenames)
{
    using namespace os2;
    if (!pfindbuf || !pcFilenames || *pcFilenames == 0)
        return ERROR_INVALID_PARAMETER;
    // Held through Fill, so that another thread can neither close this search nor move its cursor
    // meanwhile.
    std::lock_guard lock(SearchMutex());
    const auto it = Table().open.find(hDir);
    if (it == Table().open.end())
        return ERROR_INVALID_HANDLE;
    const ULONG wanted = *pcFilenames;
    *pcFilenames = 0;
    ULONG count = 0;
    if (APIRET rc = Fill(*it->second, pfindbuf, cbfindbuf, wanted, count))
        return rc;
    // Reaching the end does not close the search; the handle stays valid until DosFindClose, a
    // reset, or its reuse in DosFindFirst.
    if (count == 0)
        return ERROR_NO_MORE_FILES;
    *pcFilenames = count;
    return NO_ERROR;
}

APIRET DosFindClose(HDIR hDir)
{
    using namespace os2;
    std::lock_guard lock(SearchMutex());
    return Table().open.erase(hDir) ? NO_ERROR : ERROR_INVALID_HANDLE;
}
