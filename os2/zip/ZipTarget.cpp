/*
 * Walks member paths below an open root directory, one component at a time, and puts finished
 * files in place by rename. Find resolves a path to a ZipPlace, BeginFile opens a temporary
 * sibling there, and CommitFile or AbandonFile ends it. The pending file borrows the parent's
 * descriptor from the one-entry directory cache, so no other path may be resolved between
 * BeginFile and its end. Lookup searches without regard to case through name lists built on
 * demand, and Remember keeps those lists in step with what is created.
 */
#include "os2/zip/ZipTarget.h"

#include "os2/Os2Errors.h"
#include "os2/PathMap.h"
#include "os2/zip/ZipResult.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os2::zip
{
namespace
{
constexpr const char* SIBLING_SUFFIX = ":unzip~";
constexpr std::size_t HOST_NAME_MAX_BYTES = 255;

LONG WriteErrorCode(int error)
{
    return error == ENOSPC || error == EDQUOT ? UNZIP_DISK_FULL : UNZIP_ERROR;
}

std::string JoinKey(const std::string& key, const std::string& name)
{
    return key.empty() ? name : key + '/' + name;
}

// A new component must be a name the drive accepts; the attribute store is never a member's.
bool MayCreate(const DriveInfo& drive, const std::string& name)
{
    return CheckNewName(drive, name) == NO_ERROR;
}
} // namespace

std::string ZipSiblingName(const std::string& leaf)
{
    // Folding gives spellings that differ only in case the same sibling.
    std::string folded = FoldName(leaf);
    // The suffix takes 7 bytes, so folded names up to 248 bytes are kept whole.
    if (folded.size() + std::char_traits<char>::length(SIBLING_SUFFIX) <= HOST_NAME_MAX_BYTES)
        return folded + SIBLING_SUFFIX;
    // Too long to keep: a stable digest of it (FNV-1a).
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : folded)
        hash = (hash ^ c) * 1099511628211ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    // At most 64 + 1 + 16 + 7 = 88 bytes, well under the limit.
    return std::string(folded, 0, 64) + "~" + text + SIBLING_SUFFIX;
}

ZipTarget::~ZipTarget()
{
    // This comes first because it still needs the parent descriptor, which may be the cached one
    // or the root.
    AbandonFile();
    if (m_cachedFd >= 0)
        ::close(m_cachedFd);
    if (m_root >= 0)
        ::close(m_root);
}

bool ZipTarget::Open(const std::string& hostDirectory, const DriveInfo& drive)
{
    m_drive = drive;
    m_root = ::open(hostDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return m_root >= 0;
}

std::string ZipTarget::Lookup(int fd, const std::string& key, const std::string& name, struct stat& st)
{
    // The attribute store is reported as absent, so a member cannot reach into it.
    if (NamesEqual(name, kEaSidecarDir))
        return std::string();
    // The exact spelling wins and spares reading the directory.
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return name;
    if (errno != ENOENT)
        return std::string();
    // Another spelling of the name: the directory's names, read once per directory.
    DirNames& names = m_names[key];
    if (!names.built)
    {
        // Set before reading, so a directory that cannot be read counts as empty and is not tried
        // again.
        names.built = true;
        // closedir closes the descriptor it works on, and the caller still needs fd. The copy
        // shares fd's read position, hence the rewind below.
        int copy = ::dup(fd);
        DIR* dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
        if (!dir && copy >= 0)
            ::close(copy);
        if (dir)
        {
            ::rewinddir(dir);
            while (dirent* e = ::readdir(dir))
            {
                std::string stored = e->d_name;
                if (stored == "." || stored == ".." || NamesEqual(stored, kEaSidecarDir))
                    continue;
                // Of several host spellings the stand-in takes the least.
                auto [it, added] = names.byFoldedName.emplace(FoldName(stored), stored);
                // "README" and "Readme" fold alike; "README" stays, as 'E' sorts before 'e'.
                if (!added && stored < it->second)
                    it->second = stored;
            }
            ::closedir(dir);
        }
    }
    auto it = names.byFoldedName.find(FoldName(name));
    if (it == names.byFoldedName.end())
        return std::string();
    // The list may be older than the directory, so the name found is checked again on disk.
    if (::fstatat(fd, it->second.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::string();
    return it->second;
}

void ZipTarget::Remember(const std::string& key, const std::string& name)
{
    // A list not yet built needs no entry: building it will read the new name from the directory.
    auto it = m_names.find(key);
    if (it != m_names.end() && it->second.built)
        it->second.byFoldedName.emplace(FoldName(name), name);
}

int ZipTarget::OpenParent(const std::string& path, bool create, std::string& leaf, std::string& key)
{
    std::size_t slash = path.rfind('/');
    leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string parent = slash == std::string::npos ? std::string() : path.substr(0, slash);
    if (parent.empty())
    {
        key.clear();
        return m_root;
    }
    // The path is compared as the archive spells it; another spelling merely walks again and
    // arrives at the same key.
    if (m_cachedFd >= 0 && parent == m_cachedPath)
    {
        key = m_cachedKey;
        return m_cachedFd;
    }

    int fd = m_root;
    // Collects stored spellings, so that "Docs" and "docs" share one entry in m_names.
    std::string walked;
    std::size_t pos = 0;
    while (pos <= parent.size())
    {
        std::size_t end = parent.find('/', pos);
        if (end == std::string::npos)
            end = parent.size();
        std::string part = parent.substr(pos, end - pos);
        pos = end + 1;
        struct stat st;
        std::string stored = Lookup(fd, walked, part, st);
        int next = -1;
        int saved = 0;
        if (!stored.empty())
        {
            // A file or symbolic link in the middle of the path fails here instead of being
            // entered.
            next = ::openat(fd, stored.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            saved = next < 0 ? errno : 0;
        }
        else if (!create)
        {
            // Negative, so it cannot be mistaken for an errno value.
            saved = -2;
        }
        else if (!MayCreate(m_drive, part))
        {
            saved = EINVAL;
        }
        else
        {
            stored = part;
            // EEXIST is no failure yet: the openat below decides whether what exists is a
            // directory.
            if (::mkdirat(fd, part.c_str(), 0777) != 0 && errno != EEXIST)
                saved = errno;
            else
            {
                Remember(walked, part);
                next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                saved = next < 0 ? errno : 0;
            }
        }
        // The parent is closed only after its child is open, and the root stays open throughout.
        // The close may change errno, which is why it was saved.
        if (fd != m_root)
            ::close(fd);
        if (next < 0)
        {
            if (saved == -2)
                return -2;
            errno = saved;
            return -1;
        }
        fd = next;
        walked = JoinKey(walked, stored);
    }
    // The cache changes only after a complete walk. Closing the old descriptor invalidates a
    // ZipPlace that still refers to it.
    if (m_cachedFd >= 0)
        ::close(m_cachedFd);
    m_cachedFd = fd;
    m_cachedPath = parent;
    m_cachedKey = walked;
    key = walked;
    return fd;
}

LONG ZipTarget::MakeDirectories(const std::string& path)
{
    std::string leaf, key;
    int parent = OpenParent(path, true, leaf, key);
    if (parent < 0)
        return WriteErrorCode(errno);
    struct stat st;
    std::string stored = Lookup(parent, key, leaf, st);
    // A link to a directory is an error too, since the status is that of the link itself.
    if (!stored.empty())
        return S_ISDIR(st.st_mode) ? UNZIP_OK : UNZIP_ERROR;
    if (!MayCreate(m_drive, leaf))
        return UNZIP_ERROR;
    if (::mkdirat(parent, leaf.c_str(), 0777) != 0)
        return WriteErrorCode(errno);
    Remember(key, leaf);
    return UNZIP_OK;
}

LONG ZipTarget::Find(const std::string& path, bool create, ZipPlace& place)
{
    place = ZipPlace();
    std::string leaf, key;
    int parent = OpenParent(path, create, leaf, key);
    // Nothing can exist below a missing directory, so the place stays without a parent, and
    // BeginFile refuses it.
    if (parent == -2)
    {
        place.leaf = leaf;
        return UNZIP_OK;
    }
    if (parent < 0)
        return WriteErrorCode(errno);
    place.parent = parent;
    place.directory = key;
    struct stat st;
    std::string stored = Lookup(parent, key, leaf, st);
    if (stored.empty())
    {
        place.leaf = leaf;
        return UNZIP_OK;
    }
    // Replacing keeps the stored spelling: a member "readme" written over "README" is still called
    // "README".
    place.leaf = stored;
    place.exists = true;
    place.isDirectory = S_ISDIR(st.st_mode);
    place.modified = st.st_mtime;
    place.size = std::uint64_t(st.st_size);
    return UNZIP_OK;
}

int ZipTarget::BeginFile(const ZipPlace& place, LONG& error)
{
    AbandonFile();
    // An existing name was accepted once, so only a new one is tested against the drive's rules.
    if (place.parent < 0 || (!place.exists && !MayCreate(m_drive, place.leaf)))
    {
        error = UNZIP_ERROR;
        return -1;
    }
    std::string sibling = ZipSiblingName(place.leaf);
    // O_EXCL makes the open fail on anything already there, links included.
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(place.parent, sibling.c_str(), flags, 0666);
    if (fd < 0 && errno == EEXIST)
    {
        // Left by a run that was killed: replaced, never written through.
        if (::unlinkat(place.parent, sibling.c_str(), 0) == 0)
            fd = ::openat(place.parent, sibling.c_str(), flags, 0666);
    }
    if (fd < 0)
    {
        error = WriteErrorCode(errno);
        return -1;
    }
    // The descriptor stays owned here: the caller writes through it but leaves closing to
    // CommitFile or AbandonFile.
    m_pendingFd = fd;
    m_pendingParent = place.parent;
    m_pendingSibling = sibling;
    m_pendingLeaf = place.leaf;
    m_pendingDirectory = place.directory;
    m_pendingReplaces = place.exists;
    return fd;
}

LONG ZipTarget::CommitFile(std::time_t modified, bool readOnly)
{
    if (m_pendingFd < 0)
        return UNZIP_ERROR;
    // The stand-in's read-only attribute is the missing write permission.
    if (readOnly)
        ::fchmod(m_pendingFd, 0444);
    // Stamped after the last write, which would otherwise set the time anew. A failure to stamp
    // does not fail the member.
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = modified;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ::futimens(m_pendingFd, times);
    int fd = m_pendingFd;
    // Cleared before the close, so that a later AbandonFile does not close it a second time.
    m_pendingFd = -1;
    // Some file systems report a failed write only at close, so the name is not given before this
    // succeeds.
    if (::close(fd) != 0)
    {
        int saved = errno;
        ::unlinkat(m_pendingParent, m_pendingSibling.c_str(), 0);
        return WriteErrorCode(saved);
    }
    // The checked file replaces a file or link of that name (never what a link points to).
    // What had the name goes first: a rename over an existing file makes some file systems
    // (ext4) write the new file out at once, which costs more than the whole member.
    if (m_pendingReplaces)
        ::unlinkat(m_pendingParent, m_pendingLeaf.c_str(), 0);
    // A directory of that name survives the unlink above, and the rename then fails.
    if (::renameat(m_pendingParent, m_pendingSibling.c_str(), m_pendingParent, m_pendingLeaf.c_str()) != 0)
    {
        int saved = errno;
        ::unlinkat(m_pendingParent, m_pendingSibling.c_str(), 0);
        return WriteErrorCode(saved);
    }
    Remember(m_pendingDirectory, m_pendingLeaf);
    return UNZIP_OK;
}

void ZipTarget::AbandonFile()
{
    // With nothing pending this does nothing, so it may follow a commit.
    if (m_pendingFd < 0)
        return;
    ::close(m_pendingFd);
    m_pendingFd = -1;
    ::unlinkat(m_pendingParent, m_pendingSibling.c_str(), 0);
}
bool ZipTarget::Reserve(std::uint64_t bytes)
{
    std::uint64_t got = ReserveDriveSpace(m_drive.letter, bytes);
    if (got >= bytes)
        return true;
    // A partial grant goes back: asked for 1000 and given 600, it returns the 600 and reports
    // false.
    ReleaseDriveSpace(m_drive.letter, got);
    return false;
}

void ZipTarget::Release(std::uint64_t bytes)
{
    if (bytes > 0)
        ReleaseDriveSpace(m_drive.letter, bytes);
}
} // namespace os2::zip
