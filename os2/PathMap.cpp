/*
 * Turns OS/2 path texts into host paths and keeps the current disk and directories that relative
 * paths start from. ResolvePath splits the text into components, drops "." and "..", then walks
 * down from the drive's host root, putting the stored spelling in place of each component it
 * finds. A lookup asks the kept listing first and reads the directory when that gives no answer;
 * names compare byte by byte through the FoldNameChar table. The current disk and directories are
 * shared by the whole process under one mutex and start afresh when the root is switched.
 */
#include "os2/PathMap.h"

#include "os2/DosNls.h"
#include "os2/FileInfo.h"
#include "os2/HostDirCache.h"
#include "os2/Os2Errors.h"
#include "os2/Os2Root.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace os2
{
namespace
{
// Slot 0 of dirs is A:, slot 25 is Z:. An empty component list means the drive's root directory.
struct CwdState
{
    char disk = 0; // 0: the boot drive, taken on first use
    std::array<std::vector<std::string>, 26> dirs;
};

// A static inside a function is built on first use, so it does not depend on the order in which
// source files are initialised.
std::mutex& CwdMutex()
{
    static std::mutex m;
    return m;
}

CwdState& Cwd()
{
    static CwdState state;
    return state;
}

// Sets the disk back to 0, so the next CurrentDisk asks BootDrive again, under the new root.
void ResetCwd()
{
    std::lock_guard lock(CwdMutex());
    Cwd() = CwdState();
}

const bool g_registered = (RegisterRootResetHook(&ResetCwd), true);

bool IsSep(char c)
{
    return c == '\\' || c == '/';
}

bool HasMeta(std::string_view s)
{
    return s.find_first_of("*?") != std::string_view::npos;
}

} // namespace

bool HostStat::IsDir() const
{
    return S_ISDIR(mode);
}

namespace
{
// Without a birth time from the host, btime repeats mtime and hasBtime tells the two cases apart.
// The result is always true, so that callers can return it directly.
bool FromStatx(const struct statx& sx, HostStat& st)
{
    st.mode = sx.stx_mode;
    st.size = sx.stx_size;
    st.blocks = sx.stx_blocks;
    st.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    st.ino = sx.stx_ino;
    st.atime = sx.stx_atime.tv_sec;
    st.mtime = sx.stx_mtime.tv_sec;
    st.hasBtime = (sx.stx_mask & STATX_BTIME) != 0;
    st.btime = st.hasBtime ? sx.stx_btime.tv_sec : st.mtime;
    return true;
}
} // namespace

bool StatHostAt(int dirFd, const char* name, HostStat& st, bool follow)
{
    struct statx sx;
    if (::statx(dirFd, name, follow ? 0 : AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return false;
    return FromStatx(sx, st);
}

bool StatHost(const std::string& path, HostStat& st, bool follow)
{
    struct statx sx;
    if (::statx(AT_FDCWD, path.c_str(), follow ? 0 : AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME,
                &sx) != 0)
        return false;
    return FromStatx(sx, st);
}

bool StatFd(int fd, HostStat& st)
{
    struct statx sx;
    // AT_EMPTY_PATH makes statx report on the open descriptor itself, whatever has become of the
    // file's name since.
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return false;
    return FromStatx(sx, st);
}

unsigned char FoldNameChar(unsigned char c)
{
    // Built once, on the first call; later folds are a plain table look-up.
    static const std::array<unsigned char, 256> table = []
    {
        std::array<unsigned char, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[i] = static_cast<unsigned char>(i);
        const COUNTRYCODE cc{0, 850};
        // Maps the 255 bytes from index 1 on; byte 0 is left out and keeps standing for itself.
        DosMapCase(255, &cc, reinterpret_cast<PCHAR>(t.data() + 1));
        return t;
    }();
    return table[c];
}

bool NamesEqual(std::string_view a, std::string_view b)
{
    // The fold replaces one byte by one byte, so names of different length cannot be equal.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldNameChar(static_cast<unsigned char>(a[i])) != FoldNameChar(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string FoldName(std::string_view name)
{
    std::string out(name);
    for (auto& c : out)
        c = static_cast<char>(FoldNameChar(static_cast<unsigned char>(c)));
    return out;
}

std::string JoinHost(const std::string& dir, std::string_view name)
{
    std::string out = dir;
    if (out.empty() || out.back() != '/')
        out += '/';
    out += name;
    return out;
}

namespace
{
// A host symbolic link below a drive counts only when it leads to a place inside the drive's
// root (a dangling one cannot be checked and does not count); only Z: holds the whole host.
bool LinkStaysInside(const std::string& hostRoot, const std::string& link)
{
    // With the whole host as the drive there is no outside, so even a dangling link counts here.
    if (hostRoot == "/")
        return true;
    char* real = ::realpath(link.c_str(), nullptr);
    if (!real)
        return false;
    const std::string target(real);
    std::free(real);
    // The root may itself be reached through links, so it is resolved too; otherwise the
    // comparison of texts would fail for targets that are inside.
    char* realRootText = ::realpath(hostRoot.c_str(), nullptr);
    if (!realRootText)
        return false;
    std::string realRoot(realRootText);
    std::free(realRootText);
    // The closing slash keeps a neighbour from matching: root "/r/c" becomes "/r/c/", which
    // "/r/cd/x" does not begin with. A link to the root itself is caught by adding a slash to the
    // target as well.
    if (realRoot.back() != '/')
        realRoot += '/';
    return target + '/' == realRoot || target.compare(0, realRoot.size(), realRoot) == 0;
}
} // namespace

// Looks at the last component only. Anything that is no link, or is not there, gives false.
bool HostLinkLeavesDrive(const DriveInfo& drive, const std::string& host)
{
    struct stat lst;
    return ::lstat(host.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode) && !LinkStaysInside(drive.hostRoot, host);
}

namespace
{
// FindInHostDir, counting the directory entries it read.
std::string FindInHostDirReading(const std::string& dir, std::string_view name, std::size_t& entries)
{
    if (NamesEqual(name, kEaSidecarDir))
        return std::string();
    struct stat st;
    const std::string exact = JoinHost(dir, name);
    // An exact spelling wins and saves reading the directory. lstat does not follow links, so a
    // dangling link is found as well.
    if (::lstat(exact.c_str(), &st) == 0)
        return std::string(name);
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return std::string();
    std::string best;
    while (dirent* e = ::readdir(d))
    {
        ++entries;
        const std::string_view n(e->d_name);
        // When several names differ only in case, the smallest in byte order wins, so the result
        // does not hang on the order of readdir: "readme" finds "README" before "ReadMe".
        if (NamesEqual(n, name) && (best.empty() || n < best))
            best = n;
    }
    ::closedir(d);
    return best;
}

// FindInHostDir for a directory whose status is known: from its kept listing when it has one,
// which may also know the directory the name stands for (subdir).
// The changes made so far were applied when the resolution looked at the drive's root.
std::string FindInStattedDir(const std::string& dir, const HostStat& dirSt, std::string_view name,
                             KnownSubdir* subdir)
{
    if (subdir)
        *subdir = KnownSubdir();
    if (NamesEqual(name, kEaSidecarDir))
        return std::string();
    std::string found;
    // A true answer is final even when found is empty: the name is then taken as missing and the
    // directory is not read. A directory whose status could not be had has mode 0 and skips the
    // listing.
    if (dirSt.IsDir() && LookUpInDirCache(dir, dirSt.dev, dirSt.ino, name, false, found, subdir))
        return found;
    // Stays 0 when the exact spelling was there or the directory could not be opened.
    std::size_t entries = 0;
    found = FindInHostDirReading(dir, name, entries);
    // A directory found on the way costs the resolution one more status call without a listing.
    NoteUncachedLookup(subdir && !found.empty() ? 2 : 1, entries);
    return found;
}
} // namespace

std::string FindInHostDir(const std::string& dir, std::string_view name)
{
    std::size_t entries = 0;
    return FindInHostDirReading(dir, name, entries);
}

std::string ResolvedPath::Os2Full() const
{
    std::string out;
    out += drive.letter;
    out += ":\\";
    // Separators go only between components, so the root is "C:\" and a deeper path has none at
    // its end.
    for (size_t i = 0; i < components.size(); ++i)
    {
        if (i)
            out += '\\';
        out += components[i];
    }
    return out;
}

std::string_view TrimNameEnd(std::string_view name)
{
    const size_t end = name.find_last_not_of(". ");
    return end == std::string_view::npos ? name : name.substr(0, end + 1);
}

// The first checks hold for every drive; then a drive that is not FAT has only a length limit,
// while FAT goes on to the 8.3 rules.
APIRET CheckNewName(const DriveInfo& drive, std::string_view name)
{
    if (name.empty() || name.back() == '.' || name.back() == ' ' || NamesEqual(name, kEaSidecarDir))
        return ERROR_INVALID_NAME;
    // The test for control characters must come first: strchr also matches the closing zero of its
    // list, so a zero byte must not reach it.
    for (unsigned char c : name)
        if (c < 0x20 || std::strchr("\"*/:<>?\\|", c))
            return ERROR_INVALID_NAME;
    if (!drive.IsFat())
        return name.size() > 254 ? ERROR_FILENAME_EXCED_RANGE : NO_ERROR;
    for (unsigned char c : name)
        if (c == ' ' || std::strchr("+,;=[]", c))
            return ERROR_INVALID_NAME;
    const size_t dot = name.find('.');
    if (dot == 0)
        return ERROR_INVALID_NAME;
    if (dot != std::string_view::npos && name.find('.', dot + 1) != std::string_view::npos)
        return ERROR_INVALID_NAME;
    // "README.TXT" has base 6 and extension 3 and passes; "INDEX.HTML" has extension 10 - 5 - 1 =
    // 4 and is too long.
    const size_t base = dot == std::string_view::npos ? name.size() : dot;
    const size_t ext = dot == std::string_view::npos ? 0 : name.size() - dot - 1;
    return base > 8 || ext > 3 ? ERROR_FILENAME_EXCED_RANGE : NO_ERROR;
}

char CurrentDisk()
{
    {
        std::lock_guard lock(CwdMutex());
        if (Cwd().disk)
            return Cwd().disk;
    }
    // BootDrive is called with the mutex released. The second check keeps a disk that another
    // thread set in the meantime.
    const char boot = BootDrive();
    std::lock_guard lock(CwdMutex());
    if (!Cwd().disk)
        Cwd().disk = boot;
    return Cwd().disk;
}

void SetCurrentDisk(char letter)
{
    std::lock_guard lock(CwdMutex());
    // The cast matters because a plain char may be negative, which toupper does not accept.
    Cwd().disk = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
}

std::vector<std::string> CurrentDirOf(char letter)
{
    const int i = std::toupper(static_cast<unsigned char>(letter)) - 'A';
    if (i < 0 || i >= 26)
        return {};
    std::lock_guard lock(CwdMutex());
    // Returns a copy made under the lock, so the caller's list stays whole when another thread
    // changes directory.
    return Cwd().dirs[i];
}

void SetCurrentDirOf(char letter, std::vector<std::string> components)
{
    const int i = std::toupper(static_cast<unsigned char>(letter)) - 'A';
    if (i < 0 || i >= 26)
        return;
    std::lock_guard lock(CwdMutex());
    Cwd().dirs[i] = std::move(components);
}

// Compares whole components from the root down: "A" holds the current directory "A\B" but not
// "AB". The root, having no components, holds every one.
bool HoldsCurrentDir(const ResolvedPath& dir)
{
    const std::vector<std::string> cwd = CurrentDirOf(dir.drive.letter);
    if (dir.components.size() > cwd.size())
        return false;
    for (size_t i = 0; i < dir.components.size(); ++i)
        if (!NamesEqual(dir.components[i], cwd[i]))
            return false;
    return true;
}

// On an error out may be partly filled; the check of a new name even comes after all paths are
// stored.
APIRET ResolvePath(PCSZ path, PathUse use, ResolvedPath& out, bool catchUp, bool statLeaf)
{
    out = ResolvedPath();
    if (!path)
        return ERROR_INVALID_PARAMETER;
    std::string_view text(path);
    if (text.empty())
        return use == PathUse::FullName ? ERROR_INVALID_NAME : ERROR_PATH_NOT_FOUND;
    char letter;
    // "c:x" gives drive C and the text "x", which is then relative to the current directory of C:,
    // not of the current disk.
    if (text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0])))
    {
        letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        text.remove_prefix(2);
    }
    else if (text.size() >= 2 && IsSep(text[0]) && IsSep(text[1]))
        return ERROR_BAD_NETPATH;
    else
        letter = CurrentDisk();
    if (!QueryDrive(letter, out.drive))
        return ERROR_INVALID_DRIVE;
    if (out.drive.notReady && use != PathUse::FullName)
        return ERROR_NOT_READY;

    std::vector<std::string> comps;
    if (text.empty() || !IsSep(text[0]))
        comps = CurrentDirOf(letter);
    // Room for the usual depth at once rather than growing by doubling.
    comps.reserve(comps.size() + 8);
    size_t pos = 0;
    while (pos < text.size())
    {
        while (pos < text.size() && IsSep(text[pos]))
            ++pos;
        size_t end = pos;
        while (end < text.size() && !IsSep(text[end]))
            ++end;
        if (end > pos)
        {
            std::string_view c = text.substr(pos, end - pos);
            if (c == ".")
                ;
            else if (c == "..")
            {
                // At the root ".." stays there. It works on the text before any lookup, so
                // "NOSUCH\..\A" resolves as "A" even if NOSUCH does not exist.
                if (!comps.empty())
                    comps.pop_back();
            }
            else
            {
                // Separators at the end do not count: in "DIR\" the component DIR is still the
                // leaf.
                const bool isLeaf =
                    end >= text.size() || text.find_first_not_of("\\/", end) == std::string_view::npos;
                const bool pattern = isLeaf && (use == PathUse::Search || use == PathUse::FullName);
                if (HasMeta(c) && !pattern)
                    return ERROR_INVALID_NAME;
                // "*." keeps its dot as a pattern, while "NAME." is trimmed to "NAME" even in a
                // search.
                comps.emplace_back(pattern && HasMeta(c) ? c : TrimNameEnd(c));
            }
        }
        pos = end;
    }
    // Starts with the 3 characters of "C:\" and adds one to each component, for its separator or
    // the closing zero: "C:\DIR\Name" counts 3 + 4 + 5 = 12.
    size_t length = 3;
    for (const auto& c : comps)
        length += c.size() + 1;
    if (length >= CCHMAXPATH)
        return ERROR_FILENAME_EXCED_RANGE;

    // Taken after trimming but before the lookup puts the stored case in its place.
    if (!comps.empty())
        out.givenLeaf = comps.back();
    const size_t n = comps.size();
    // The host path grows in place; the directory holding the leaf is a prefix of it.
    std::string host;
    host.reserve(out.drive.hostRoot.size() + length + 1);
    host = out.drive.hostRoot;
    size_t parentLen = host.size();
    auto descend = [&host](std::string_view name)
    {
        if (host.empty() || host.back() != '/')
            host += '/';
        host += name;
    };
    // The test of n keeps n - 1 from wrapping when a search names the root.
    const size_t lookUpTo = use == PathUse::Search && n ? n - 1 : n;
    // Once set, the remaining components are appended as given, without further lookups.
    bool missing = false;
    // The status of the directory looked in: the root's, then each component's on the way.
    HostStat dirSt;
    bool haveDirSt = false;
    HostStat leafSt;
    bool haveLeafSt = false; // the leaf was found and is no link: leafSt is its status
    for (size_t i = 0; i < n; ++i)
    {
        parentLen = host.size();
        if (i >= lookUpTo || missing)
        {
            descend(comps[i]);
            continue;
        }
        // Only the root comes without a status: every directory below it brings its own. The
        // root's look catches up with the changes made so far for the whole resolution.
        if (!haveDirSt && !(i == 0 ? StatDriveRoot(host, dirSt, catchUp) : StatHost(host, dirSt)))
            dirSt.mode = 0;
        // The status belongs to the directory just left; the branches below set it again for the
        // next one.
        haveDirSt = false;
        const bool inner = i + 1 < n;
        KnownSubdir subdir;
        std::string found = FindInStattedDir(host, dirSt, comps[i], inner ? &subdir : nullptr);
        if (found.empty())
        {
            // A missing leaf is no error here: the call goes on and leaves exists false.
            if (inner && use != PathUse::FullName)
                return ERROR_PATH_NOT_FOUND;
            missing = true;
            descend(comps[i]);
            continue;
        }
        comps[i] = std::move(found);
        descend(comps[i]);
        if (!inner && !statLeaf && !missing)
        {
            // The lookup alone shows that the leaf is there; after the walk, stKnown being false
            // sets exists without a status call.
            out.stKnown = false;
            continue;
        }
        if (subdir.known)
        {
            // The listing saw this directory, and no change to its name since: the next
            // lookup needs nothing more of it.
            dirSt = HostStat();
            // Type and identity are all that FindInStattedDir uses of a status.
            dirSt.mode = S_IFDIR;
            dirSt.dev = subdir.dev;
            dirSt.ino = subdir.ino;
            haveDirSt = true;
            continue;
        }
        // One lstat tells a link (checked as HostLinkLeavesDrive checks it) and, for anything
        // else, is the status the next component needs.
        HostStat lst;
        // Mode 0 is neither link nor directory, so an inner component that vanished since the
        // lookup ends as a missing path.
        if (!StatHostAt(AT_FDCWD, host.c_str(), lst, false))
            lst.mode = 0;
        const bool isLink = S_ISLNK(lst.mode);
        if (use != PathUse::FullName && isLink && !LinkStaysInside(out.drive.hostRoot, host))
            return inner ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED;
        if (inner)
        {
            if (!isLink)
            {
                dirSt = lst;
                // Only real directories are remembered; a link is examined again by each
                // resolution.
                if (dirSt.IsDir())
                    RememberSubdir(host.substr(0, parentLen), comps[i], subdir, lst.dev, lst.ino);
            }
            // A link needs a second call that follows it, since the next lookup needs the status
            // of its target.
            if ((isLink && !StatHost(host, dirSt)) || !dirSt.IsDir())
            {
                if (use != PathUse::FullName)
                    return ERROR_PATH_NOT_FOUND;
                missing = true;
            }
            haveDirSt = true;
        }
        else if (!isLink && lst.mode != 0)
        {
            leafSt = lst;
            haveLeafSt = true;
        }
    }
    out.components = std::move(comps);
    // parentLen was taken before the last component was added: "/r/c/DIR/Name" gives "/r/c/DIR".
    // For the root itself, parent and host are the same.
    out.hostParent.assign(host, 0, parentLen);
    out.host = std::move(host);
    if (!out.stKnown)
        out.exists = true;
    else if (!missing && !(use == PathUse::Search && n))
    {
        // Only the root, a link, or a leaf whose lstat failed still needs a status call, and that
        // one follows links.
        if (haveLeafSt)
        {
            out.st = leafSt;
            out.exists = true;
        }
        else
            out.exists = StatHost(out.host, out.st);
    }
    // Only a leaf that is not there is checked, so an existing host file whose name breaks the
    // drive's rules can still be opened.
    if (use == PathUse::Create && !out.exists && n)
        if (APIRET rc = CheckNewName(out.drive, out.components.back()))
            return rc;
    return NO_ERROR;
}
} // namespace os2
