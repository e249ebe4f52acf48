#include "os2/DosFind.h"

#include "os2/ExtAttr.h"
#include "os2/FileStatus.h"
#include "os2/HostErrors.h"
#include "os2/Os2Errors.h"
#include "os2/Os2Root.h"
#include "os2/PathMap.h"

#include <algorithm>
#include <cstddef>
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
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}
} // namespace

namespace
{
bool MatchFolded(const std::string& p, const std::string& s)
{
    const bool hasDot = s.find('.') != std::string::npos;
    if (p.size() >= 2 && p.compare(p.size() - 2, 2, ".*") == 0 && !hasDot &&
        Glob(p.substr(0, p.size() - 2), 0, s, 0))
        return true;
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
struct Search
{
    std::string dirHost;
    int dirFd = -1;
    bool isRoot = false;
    bool sidecars = false; // the directory has a sidecar store at all
    DriveInfo drive;
    ULONG attr = 0;
    ULONG level = FIL_STANDARD;
    std::vector<std::string> names;
    size_t next = 0;

    ~Search()
    {
        if (dirFd >= 0)
            ::close(dirFd);
    }
};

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

void ResetSearches()
{
    std::lock_guard lock(SearchMutex());
    Table().open.clear();
}

const bool g_registered = (RegisterRootResetHook(&ResetSearches), true);

bool FitsAttributes(ULONG entryAttr, ULONG wanted)
{
    const ULONG may = wanted & 0xFF;
    const ULONG must = (wanted >> 8) & 0xFF;
    if ((entryAttr & must) != must)
        return false;
    const ULONG special = entryAttr & (FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY);
    return (special & ~may) == 0;
}

// Fills as many entries as fit and are asked for; returns how many.
APIRET Fill(Search& s, PVOID buf, ULONG cb, ULONG wanted, ULONG& count)
{
    count = 0;
    BYTE* out = static_cast<BYTE*>(buf);
    const size_t fixed =
        s.level == FIL_STANDARD ? offsetof(FILEFINDBUF3, achName) : offsetof(FILEFINDBUF4, achName);
    ULONG pos = 0, last = 0;
    while (s.next < s.names.size() && count < wanted)
    {
        const std::string& name = s.names[s.next];
        HostStat st;
        if (!StatHostAt(s.dirFd, name.c_str(), st))
        {
            ++s.next;
            continue;
        }
        EaTarget target;
        target.host = JoinHost(s.dirHost, name);
        target.sidecarOnly = s.drive.eaSidecar;
        if (name != "." && name != ".." && s.sidecars)
            target.sidecar = JoinHost(s.dirHost, kEaSidecarDir) + "/" + name;
        FILESTATUS3 fs;
        FillFileStatus(st, s.drive, name == "." || name == ".." ? FileExtraInfo() : ReadExtraInfo(target),
                       fs);
        if (!FitsAttributes(fs.attrFile, s.attr))
        {
            ++s.next;
            continue;
        }
        const ULONG start = (pos + 3) & ~3u;
        const ULONG one = static_cast<ULONG>(fixed + name.size() + 1);
        if (start > cb || cb - start < one)
        {
            if (count == 0)
                return ERROR_BUFFER_OVERFLOW;
            break;
        }
        std::memset(out + pos, 0, start - pos);
        if (count)
        {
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
    s->sidecars = ::fstatat(s->dirFd, kEaSidecarDir, &st, 0) == 0;
    const std::string pattern = path.Leaf();
    if (pattern.find_first_of("*?") == std::string::npos)
    {
        // A plain name: one lookup, no listing.
        if (pattern == "." || pattern == "..")
        {
            if (!s->isRoot)
                s->names.push_back(pattern);
        }
        else
        {
            const std::string found = FindInHostDir(s->dirHost, pattern);
            if (!found.empty())
                s->names.push_back(found);
        }
    }
    else
    {
        if (!s->isRoot)
            for (const char* dot : {".", ".."})
                if (MatchOs2Pattern(pattern.c_str(), dot))
                    s->names.emplace_back(dot);
        const size_t dots = s->names.size();
        DIR* d = ::fdopendir(::dup(s->dirFd));
        if (!d)
            return LastHostError(HostOp::Directory);
        std::vector<std::pair<std::string, std::string>> found; // folded, stored
        const std::string folded = FoldName(pattern);
        const bool all = folded == "*" || folded == "*.*";
        while (dirent* e = ::readdir(d))
        {
            const char* n = e->d_name;
            if (!std::strcmp(n, ".") || !std::strcmp(n, "..") || !std::strcmp(n, kEaSidecarDir))
                continue;
            if (std::strlen(n) >= CCHMAXPATHCOMP)
                continue;
            std::string key = FoldName(n);
            if (!all && !MatchFolded(folded, key))
                continue;
            found.emplace_back(std::move(key), n);
        }
        ::closedir(d);
        std::sort(found.begin(), found.end());
        s->names.reserve(dots + found.size());
        for (auto& f : found)
            s->names.push_back(std::move(f.second));
    }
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
    if (ulInfoLevel != FIL_STANDARD && ulInfoLevel != FIL_QUERYEASIZE)
        return ERROR_INVALID_LEVEL;
    const ULONG wanted = *pcFileNames;
    *pcFileNames = 0;
    std::unique_ptr<Search> search;
    {
        // An existing handle given again is closed first.
        std::lock_guard lock(SearchMutex());
        if (*phdir != HDIR_CREATE && *phdir != HDIR_SYSTEM)
        {
            if (!Table().open.count(*phdir))
                return ERROR_INVALID_HANDLE;
        }
        if (*phdir != HDIR_CREATE)
            Table().open.erase(*phdir);
    }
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
    std::lock_guard lock(SearchMutex());
    const auto it = Table().open.find(hDir);
    if (it == Table().open.end())
        return ERROR_INVALID_HANDLE;
    const ULONG wanted = *pcFilenames;
    *pcFilenames = 0;
    ULONG count = 0;
    if (APIRET rc = Fill(*it->second, pfindbuf, cbfindbuf, wanted, count))
        return rc;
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
