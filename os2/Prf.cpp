#include "os2/Prf.h"

#include "os2/Drives.h"
#include "os2/ExtAttr.h"
#include "os2/Os2Errors.h"
#include "os2/Os2Root.h"
#include "os2/PathMap.h"
#include "os2/ProfileFile.h"
#include "os2/ProfileWatch.h"
#include "os2/WriterLock.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace os2
{
namespace
{
std::recursive_mutex& PrfMutex()
{
    static std::recursive_mutex m;
    return m;
}

struct OpenProfiles
{
    std::map<HINI, std::string> paths; // handle -> host path
    HINI next = 0x1000;                // handles are never reused within a process
};

OpenProfiles& Opened()
{
    static OpenProfiles opened;
    return opened;
}

// A parsed profile file. The file it came from stays open, so that its identity (device and
// inode) cannot pass to another file while the parse is kept; a file with the same identity,
// size and change times is the file that was parsed (every write replaces the file as a whole).
struct Cached
{
    int fd = -1;
    struct stat st
    {
    };
    ProfileFile::LoadResult state = ProfileFile::LoadResult::Missing;
    ProfileFile file;
    // The watch's count of notices when the parse was last found current (0 when unwatched),
    // and the file's own watch.
    std::uint64_t notices = 0;
    int watch = -1;

    void Drop()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        state = ProfileFile::LoadResult::Missing;
        file = ProfileFile();
        notices = 0;
    }
};

std::map<std::string, Cached>& Cache()
{
    static std::map<std::string, Cached> cache;
    return cache;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The profile at the host path as it is now; re-read only when the file changed. While the file
// parsed is still linked with the same identity, size and times it is the file at the path: every
// write replaces the file by a rename, which unlinks the old one, and a change in place shows in
// its size or times. So the parse is checked through its open descriptor, without walking the
// path again; and while the watch has had no notice since it was last found current, not at all.
Cached& Current(const std::string& path, Cached& c)
{
    ProfileWatch& watch = ProfileWatch::Get();
    if (c.fd >= 0 && watch.Unchanged(c.notices))
        return c;
    // A write in place noticed since is read again, whatever the status shows.
    const bool written = c.fd >= 0 && c.notices && watch.WrittenSince(c.watch, c.notices);
    // Watched from before the check on, so that a change after it brings a notice.
    const std::uint64_t notices = watch.Watch(path, c.watch);
    c.notices = 0;
    struct stat now;
    if (written)
        c.Drop();
    if (c.fd >= 0 && ::fstat(c.fd, &now) == 0 && now.st_nlink > 0 && SameFile(c.st, now))
    {
        c.notices = notices;
        return c;
    }
    if (::stat(path.c_str(), &now) != 0)
    {
        c.Drop();
        c.state = errno == ENOENT ? ProfileFile::LoadResult::Missing : ProfileFile::LoadResult::Corrupt;
        return c;
    }
    if (c.fd >= 0 && SameFile(c.st, now))
    {
        c.notices = notices;
        return c;
    }
    c.Drop();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        c.state = errno == ENOENT ? ProfileFile::LoadResult::Missing : ProfileFile::LoadResult::Corrupt;
        return c;
    }
    c.fd = fd;
    ::fstat(fd, &c.st);
    c.state = c.file.LoadFd(fd);
    c.notices = notices;
    return c;
}

Cached& Current(const std::string& path)
{
    return Current(path, Cache()[path]);
}

// Host paths of the boot drive's profiles found by earlier reads, by leaf name; a path is kept
// while a file is there, and the drive map changes only with the root.
std::map<std::string, std::string>& BootProfilePaths()
{
    static std::map<std::string, std::string> paths;
    return paths;
}

void ForgetOpenProfiles()
{
    std::lock_guard lock(PrfMutex());
    BootProfilePaths().clear();
    Opened().paths.clear();
    ProfileWatch::Get().Reset();
    for (auto& [path, c] : Cache())
        c.Drop();
    Cache().clear();
}

[[maybe_unused]] const bool g_hookRegistered = (RegisterRootResetHook(&ForgetOpenProfiles), true);

// Changes the profile at `path` under the writer lock. `change` returns whether it changed
// anything (a missing file is then made only when `makeMissing`); FALSE when the lock cannot be
// had, the file is not a profile or cannot be replaced.
template <typename Change> BOOL Update(const std::string& path, bool makeMissing, Change change)
{
    WriterLock writer;
    if (!writer.Take(path, ProfileLockWait()))
        return FALSE;
    Cached& c = Current(path);
    if (c.state == ProfileFile::LoadResult::Corrupt)
        return FALSE;
    if (!change(c.file) && (c.state == ProfileFile::LoadResult::Ok || !makeMissing))
        return TRUE;
    const int fd = writer.Replace(c.file.Format(), path);
    if (fd < 0)
    {
        c.Drop(); // the kept parse holds the change that did not land
        return FALSE;
    }
    if (c.fd >= 0)
        ::close(c.fd);
    c.fd = fd;
    ::fstat(fd, &c.st);
    c.state = ProfileFile::LoadResult::Ok;
    c.notices = 0; // the new file is not watched yet
    return TRUE;
}

// Host path of a profile file in X:\OS2 of the boot drive, resolved with the same checks as any
// file name (a link leading out of the drive is refused). A missing X:\OS2 is made when
// `create`, else the path names the file inside it, which then does not exist.
bool ProfileOnBootDrive(const char* leaf, bool create, std::string& host)
{
    const std::string dirName = std::string(1, BootDrive()) + ":\\OS2";
    ResolvedPath dir;
    if (ResolvePath(dirName.c_str(), PathUse::Create, dir) != NO_ERROR)
        return false;
    if (dir.exists && !dir.st.IsDir())
        return false;
    if (!dir.exists)
    {
        if (!create)
        {
            host = JoinHost(dir.host, leaf);
            return true;
        }
        if (::mkdir(dir.host.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    ResolvedPath file;
    if (ResolvePath((dirName + "\\" + leaf).c_str(), PathUse::Create, file) != NO_ERROR || file.IsRoot() ||
        (file.exists && file.st.IsDir()))
        return false;
    host = file.host;
    return true;
}

// The boot drive's profile `leaf` for reading, null when the drive has no place for it. Resolving
// the path walks every component on the host, so a path that leads to a file is remembered.
Cached* BootProfile(const char* leaf)
{
    auto& known = BootProfilePaths();
    if (auto it = known.find(leaf); it != known.end())
    {
        Cached& c = Current(it->second);
        if (c.state != ProfileFile::LoadResult::Missing)
            return &c;
        known.erase(it);
    }
    std::string host;
    if (!ProfileOnBootDrive(leaf, false, host))
        return nullptr;
    Cached& c = Current(host);
    if (c.state != ProfileFile::LoadResult::Missing)
        known[leaf] = host;
    return &c;
}

enum class Target
{
    None,
    One,  // a single file
    Both, // user profile, then system profile
};

Target Resolve(HINI hini, bool forWrite, std::string& path)
{
    if (hini == HINI_PROFILE && !forWrite)
        return Target::Both;
    if (hini == HINI_USERPROFILE || hini == HINI_PROFILE)
        return ProfileOnBootDrive("OS2.INI", forWrite, path) ? Target::One : Target::None;
    if (hini == HINI_SYSTEMPROFILE)
        return ProfileOnBootDrive("OS2SYS.INI", forWrite, path) ? Target::One : Target::None;
    auto it = Opened().paths.find(hini);
    if (it == Opened().paths.end())
        return Target::None;
    path = it->second;
    return Target::One;
}

const ProfileFile* EmptyProfile()
{
    static const ProfileFile empty;
    return &empty;
}

// A profile that cannot be read is seen as empty.
const ProfileFile* Readable(const Cached& c)
{
    return c.state == ProfileFile::LoadResult::Ok ? &c.file : EmptyProfile();
}

void AppendNames(const ProfileFile& file, PCSZ app, std::vector<std::string>& names)
{
    if (!app)
    {
        for (const ProfileApp& entry : file.Apps())
            if (std::find(names.begin(), names.end(), entry.name) == names.end())
                names.push_back(entry.name);
        return;
    }
    if (const ProfileApp* entry = file.FindApp(app))
        for (const auto& [name, value] : entry->keys)
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
}

// The bytes a query returns: a value, or a list of names each with its zero closed by a zero.
// For HINI_PROFILE the user entries hide system entries of the same application and key.
bool QueryBytes(HINI hini, PCSZ app, PCSZ key, std::string& bytes)
{
    const ProfileFile* files[2] = {};
    std::size_t count = 0;
    if (hini == HINI_USERPROFILE || hini == HINI_SYSTEMPROFILE)
    {
        // A profile that cannot be reached reads as empty.
        const Cached* c = BootProfile(hini == HINI_USERPROFILE ? "OS2.INI" : "OS2SYS.INI");
        files[count++] = c ? Readable(*c) : EmptyProfile();
    }
    else if (hini == HINI_PROFILE)
    {
        for (const char* leaf : {"OS2.INI", "OS2SYS.INI"})
            if (const Cached* c = BootProfile(leaf))
                files[count++] = Readable(*c);
    }
    else
    {
        auto it = Opened().paths.find(hini);
        if (it == Opened().paths.end())
            return false;
        files[count++] = Readable(Current(it->second));
    }
    bytes.clear();
    if (!app || !key)
    {
        std::vector<std::string> names;
        bool found = !app;
        for (const ProfileFile* f : std::span(files, count))
        {
            found = found || f->FindApp(app);
            AppendNames(*f, app, names);
        }
        if (!found)
            return false;
        for (const std::string& name : names)
            bytes += name + '\0';
        bytes += '\0';
        return true;
    }
    for (const ProfileFile* f : std::span(files, count))
        if (const std::string* value = f->FindValue(app, key))
        {
            bytes = *value;
            return true;
        }
    return false;
}

// Deletes when value is null.
BOOL Write(HINI hini, PCSZ app, PCSZ key, const std::string* value)
{
    if (!app)
        return FALSE;
    std::lock_guard lock(PrfMutex());
    std::string path;
    if (Resolve(hini, true, path) != Target::One)
        return FALSE;
    return Update(path, false,
                  [&](ProfileFile& file)
                  {
                      if (!key)
                          return file.RemoveApp(app);
                      if (!value)
                          return file.RemoveKey(app, key);
                      file.SetValue(app, key, *value);
                      return true;
                  });
}
} // namespace
} // namespace os2

using namespace os2;

HINI PrfOpenProfile(HAB, PCSZ fileName)
{
    // The name is resolved like any file name: drive, current directory, case.
    ResolvedPath resolved;
    if (!fileName || ResolvePath(fileName, PathUse::Create, resolved) != NO_ERROR || resolved.IsRoot())
        return 0;
    if (resolved.exists && resolved.st.IsDir())
        return 0;
    const std::string path = resolved.host;
    std::lock_guard lock(PrfMutex());
    if (Current(path).state != ProfileFile::LoadResult::Ok &&
        !Update(path, true, [](ProfileFile&) { return false; }))
        return 0;
    const HINI hini = Opened().next++;
    Opened().paths[hini] = path;
    return hini;
}

BOOL PrfCloseProfile(HINI hini)
{
    std::lock_guard lock(PrfMutex());
    const auto it = Opened().paths.find(hini);
    if (it == Opened().paths.end())
        return FALSE;
    const std::string path = it->second;
    Opened().paths.erase(it);
    // The kept parse (and its open file) goes with the last handle of the file.
    for (const auto& [other, otherPath] : Opened().paths)
        if (otherPath == path)
            return TRUE;
    const auto cached = Cache().find(path);
    if (cached != Cache().end())
    {
        cached->second.Drop();
        Cache().erase(cached);
    }
    return TRUE;
}

LONG PrfQueryProfileInt(HINI hini, PCSZ app, PCSZ key, LONG defaultValue)
{
    if (!app || !key)
        return defaultValue;
    std::lock_guard lock(PrfMutex());
    std::string bytes;
    if (!QueryBytes(hini, app, key, bytes))
        return defaultValue;
    std::size_t i = 0;
    bool negative = false;
    if (i < bytes.size() && (bytes[i] == '-' || bytes[i] == '+'))
        negative = bytes[i++] == '-';
    ULONG value = 0; // wraps in 32 bits like the system's long
    for (; i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9'; ++i)
        value = value * 10 + static_cast<ULONG>(bytes[i] - '0');
    return static_cast<LONG>(negative ? 0u - value : value);
}

ULONG PrfQueryProfileString(HINI hini, PCSZ app, PCSZ key, PCSZ defaultText, PVOID buffer, ULONG bufferMax)
{
    if (!buffer || bufferMax == 0)
        return 0;
    std::lock_guard lock(PrfMutex());
    std::string bytes;
    if (!QueryBytes(hini, app, key, bytes))
    {
        if (!defaultText)
            return 0;
        bytes = defaultText;
    }
    if (bytes.empty() || bytes.back() != '\0')
        bytes += '\0';
    const ULONG count = bytes.size() < bufferMax ? static_cast<ULONG>(bytes.size()) : bufferMax;
    std::memcpy(buffer, bytes.data(), count);
    static_cast<char*>(buffer)[count - 1] = '\0';
    return count;
}

BOOL PrfQueryProfileSize(HINI hini, PCSZ app, PCSZ key, PULONG requiredLength)
{
    if (!requiredLength)
        return FALSE;
    std::lock_guard lock(PrfMutex());
    std::string bytes;
    if (!QueryBytes(hini, app, key, bytes))
        return FALSE;
    *requiredLength = static_cast<ULONG>(bytes.size());
    return TRUE;
}

BOOL PrfQueryProfileData(HINI hini, PCSZ app, PCSZ key, PVOID buffer, PULONG bufferLength)
{
    if (!bufferLength || (!buffer && *bufferLength != 0))
        return FALSE;
    std::lock_guard lock(PrfMutex());
    std::string bytes;
    if (!QueryBytes(hini, app, key, bytes))
        return FALSE;
    const bool fits = bytes.size() <= *bufferLength;
    const ULONG count = fits ? static_cast<ULONG>(bytes.size()) : *bufferLength;
    if (count)
        std::memcpy(buffer, bytes.data(), count);
    *bufferLength = count;
    return fits ? TRUE : FALSE;
}

BOOL PrfWriteProfileString(HINI hini, PCSZ app, PCSZ key, PCSZ text)
{
    if (!key || !text || !*text)
        return Write(hini, app, key, nullptr);
    const std::string value(text, std::strlen(text) + 1);
    return Write(hini, app, key, &value);
}

BOOL PrfWriteProfileData(HINI hini, PCSZ app, PCSZ key, PVOID data, ULONG dataLength)
{
    if (!key || !data || dataLength == 0)
        return Write(hini, app, key, nullptr);
    const std::string value(static_cast<const char*>(data), dataLength);
    return Write(hini, app, key, &value);
}

BOOL PrfQueryProfile(HAB, PPRFPROFILE profile)
{
    if (!profile)
        return FALSE;
    const std::string prefix = std::string(1, BootDrive()) + ":\\OS2\\";
    const std::string user = prefix + "OS2.INI";
    const std::string system = prefix + "OS2SYS.INI";
    const ULONG userNeed = static_cast<ULONG>(user.size() + 1);
    const ULONG systemNeed = static_cast<ULONG>(system.size() + 1);
    const bool fits = profile->pszUserName && profile->cchUserName >= userNeed && profile->pszSysName &&
                      profile->cchSysName >= systemNeed;
    profile->cchUserName = userNeed;
    profile->cchSysName = systemNeed;
    if (!fits)
        return FALSE;
    std::memcpy(profile->pszUserName, user.c_str(), userNeed);
    std::memcpy(profile->pszSysName, system.c_str(), systemNeed);
    return TRUE;
}
