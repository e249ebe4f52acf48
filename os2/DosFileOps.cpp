/*
 * Creates, deletes, moves and copies files and directories by path. Each call first resolves its
 * paths, judges the request by the resolved state (existence, root, open handles, current
 * directory), then makes the host call, and only after that updates the extended-attribute store
 * and the drive's space budget. Copies are the exception: they reserve space before the target is
 * touched. A directory copy is checked as a whole by CheckTree before CopyTree recurses through
 * it, handing single files to CopyFile.
 */
#include "os2/DosFileOps.h"

#include "os2/Drives.h"
#include "os2/FileStatus.h"
#include "os2/HostErrors.h"
#include "os2/OpenFiles.h"
#include "os2/Os2Errors.h"
#include "os2/PathMap.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using namespace os2;

// Names of a directory other than ".", ".." and the sidecar store.
bool ListNames(const std::string& dir, std::vector<std::string>& names)
{
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return false;
    while (dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..") &&
            std::strcmp(e->d_name, kEaSidecarDir))
            names.emplace_back(e->d_name);
    ::closedir(d);
    return true;
}

// Goes one level deep and ignores errors: if something in the store cannot be removed, the store
// stays, and the rmdir that DosDeleteDir makes next fails and reports it.
void RemoveSidecarStore(const std::string& dir)
{
    const std::string store = JoinHost(dir, kEaSidecarDir);
    struct stat st;
    // A link in the store's place is removed itself, never what it leads to.
    if (::lstat(store.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
    {
        ::unlink(store.c_str());
        return;
    }
    DIR* d = ::opendir(store.c_str());
    if (!d)
        return;
    while (dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
            ::unlink(JoinHost(store, e->d_name).c_str());
    ::closedir(d);
    ::rmdir(store.c_str());
}

// Compares whole components, so equal paths count as below each other, and an outer path with no
// components holds everything on its drive. It sees names only; InsideTree adds the case of host
// links.
bool IsBelow(const ResolvedPath& inner, const ResolvedPath& outer)
{
    if (inner.drive.letter != outer.drive.letter || inner.components.size() < outer.components.size())
        return false;
    for (size_t i = 0; i < outer.components.size(); ++i)
        if (!NamesEqual(inner.components[i], outer.components[i]))
            return false;
    return true;
}

// The data of one open host file into another, budget first.
APIRET CopyData(int in, int out, std::uint64_t size)
{
    std::uint64_t left = size;
    while (left > 0)
    {
        // At most 1 GiB is asked for per call, so 2.5 GiB takes at least three rounds. A short
        // copy needs no special care, since only the bytes really moved are taken off.
        const size_t chunk = left > (1u << 30) ? (1u << 30) : static_cast<size_t>(left);
        // The null offsets make both calls use and advance the descriptors' own positions. An
        // append therefore starts where CopyFile moved the target, and sendfile can take over in
        // mid-file when the host cannot do the range copy.
        ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, chunk, 0);
        if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP))
            n = ::sendfile(out, in, nullptr, chunk);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return LastHostError(HostOp::Write);
        }
        // The source ended before its recorded size, for instance because it shrank after it was
        // resolved. Without this stop the loop would never finish.
        if (n == 0)
            break;
        left -= static_cast<std::uint64_t>(n);
    }
    return NO_ERROR;
}

// The refusals and the space reservation come before the target is opened, because opening it for
// replacement already empties it.
APIRET CopyFile(const ResolvedPath& from, const ResolvedPath& to, ULONG options)
{
    if (OpenDenies(from, true, false))
        return ERROR_SHARING_VIOLATION;
    // Appending to a missing target is an ordinary copy, with attributes and times as well.
    const bool append = (options & DCPY_APPEND) && to.exists;
    std::uint64_t oldSize = 0;
    if (to.exists)
    {
        // Identity is compared, not the path: under two names for one file, O_TRUNC would empty
        // the source before it was read.
        if (to.st.IsDir() || (to.st.dev == from.st.dev && to.st.ino == from.st.ino))
            return ERROR_ACCESS_DENIED;
        if (!(options & (DCPY_EXISTING | DCPY_APPEND)) || !(to.st.mode & S_IWUSR))
            return ERROR_ACCESS_DENIED;
        if (IsOpen(to))
            return ERROR_SHARING_VIOLATION;
        oldSize = to.st.size;
    }
    // Only the net growth is reserved. Replacing 300 bytes with 500 reserves 200, replacing 500
    // with 300 reserves none, and appending 300 to 500 reserves 300.
    const std::uint64_t growth =
        append ? from.st.size : (from.st.size > oldSize ? from.st.size - oldSize : 0);
    // The grant may be smaller than asked for; a partial one is handed back in full.
    const std::uint64_t reserved = ReserveDriveSpace(to.drive.letter, growth);
    if (reserved < growth)
    {
        ReleaseDriveSpace(to.drive.letter, reserved);
        return ERROR_DISK_FULL;
    }
    const int in = ::open(from.host.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
    {
        const APIRET rc = LastHostError(HostOp::Open);
        ReleaseDriveSpace(to.drive.letter, reserved);
        return rc;
    }
    // The end is found with lseek and not O_APPEND, because copy_file_range and sendfile both
    // refuse a target opened that way.
    const int out = ::open(to.host.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? 0 : O_TRUNC), 0666);
    if (out < 0 || (append && ::lseek(out, 0, SEEK_END) < 0))
    {
        // The error is read before the descriptors are closed, as close may overwrite errno.
        const APIRET rc = LastHostError(HostOp::Create);
        ::close(in);
        if (out >= 0)
            ::close(out);
        ReleaseDriveSpace(to.drive.letter, reserved);
        return rc;
    }
    // The open has already cut the old data, so the surplus is free now: 500 bytes replaced by 300
    // give back 200.
    if (!append && oldSize > from.st.size)
        ReleaseDriveSpace(to.drive.letter, oldSize - from.st.size);
    APIRET rc = CopyData(in, out, from.st.size);
    ::close(in);
    if (rc)
    {
        ::close(out);
        // A target created by this call is taken away again. Its old size was 0, so the
        // reservation covers the whole file and is returned whole.
        if (!to.exists)
        {
            ::unlink(to.host.c_str());
            ReleaseDriveSpace(to.drive.letter, reserved);
        }
        return rc;
    }
    // An append keeps the target's own attributes, times and mode. Otherwise the old attributes go
    // first, so that none of them mix with the source's.
    if (!append)
    {
        const EaTarget src = EaTargetOf(from);
        const EaTarget dst = EaTargetOf(to);
        EaRemoveAll(dst);
        APIRET eaRc = EaCopy(src, dst);
        if (eaRc && (options & DCPY_FAILEAS))
        {
            ::close(out);
            ::unlink(to.host.c_str());
            EaForget(dst);
            return ERROR_EAS_NOT_SUPPORTED;
        }
        // Set after the data, since writing would stamp a new modification time. Times are carried
        // over in whole seconds.
        struct timespec times[2] = {{from.st.atime, 0}, {from.st.mtime, 0}};
        ::futimens(out, times);
        if (!(from.st.mode & S_IWUSR))
            ::fchmod(out, 0444);
    }
    ::close(out);
    return NO_ERROR;
}

// Inode numbers repeat across file systems, so the device is needed as well.
struct FileId
{
    dev_t dev;
    ino_t ino;
    bool operator==(const FileId&) const = default;
};

// What makes a tree copy fail is found before anything is written: a directory that holds
// itself again through a host link (told by identity, whatever the names), a link out of the
// drive, a name the target drive cannot hold. `ancestors` holds the directories above.
APIRET CheckTree(const std::string& dir, const DriveInfo& from, const DriveInfo& to,
                 std::vector<FileId>& ancestors)
{
    std::vector<std::string> names;
    if (!ListNames(dir, names))
        return LastHostError(HostOp::Directory);
    for (const std::string& name : names)
    {
        const std::string host = JoinHost(dir, name);
        if (HostLinkLeavesDrive(from, host))
            return ERROR_ACCESS_DENIED;
        HostStat st;
        // CopyTree passes over the same entries, so a name that will not be copied is not checked
        // against the target drive.
        if (!StatHost(host, st))
            continue;
        // The name is trimmed as in CopyTree, so what is checked is what will be created.
        if (APIRET rc = CheckNewName(to, TrimNameEnd(name)))
            return rc;
        if (!st.IsDir())
            continue;
        const FileId id{st.dev, st.ino};
        // Only the directories above count, not all those visited. With A and B on the list, a
        // link in B to A is refused, while two sibling links to one directory C both pass, because
        // C is popped after the first.
        if (std::find(ancestors.begin(), ancestors.end(), id) != ancestors.end())
            return ERROR_ACCESS_DENIED;
        ancestors.push_back(id);
        const APIRET rc = CheckTree(host, from, to, ancestors);
        ancestors.pop_back();
        if (rc)
            return rc;
    }
    return NO_ERROR;
}

// Whether the directory `dir` (existing or not) lies inside the tree `tree`, through host
// links too: the tree is one of the real ancestors of the deepest part of `dir` that exists.
bool InsideTree(const ResolvedPath& dir, const ResolvedPath& tree)
{
    if (IsBelow(dir, tree))
        return true;
    // Realpath needs a path that exists, so missing leaves are cut off first. If /d/link leads to
    // /d/tree/sub, then /d/link/new becomes /d/link, resolves to /d/tree/sub, and the climb below
    // meets /d/tree.
    std::string host = dir.host;
    HostStat st;
    while (!StatHost(host, st))
    {
        const size_t slash = host.rfind('/');
        if (slash == std::string::npos || slash == 0)
            return false;
        host.resize(slash);
    }
    char* real = ::realpath(host.c_str(), nullptr);
    if (!real)
        return false;
    host = real;
    std::free(real);
    for (;;)
    {
        if (StatHost(host, st) && st.dev == tree.st.dev && st.ino == tree.st.ino)
            return true;
        const size_t slash = host.rfind('/');
        if (slash == std::string::npos || slash == 0)
            return false;
        host.resize(slash);
    }
}

// Merges into a directory that already exists. The recursion ends because DosCopy has ruled out
// loops and a target inside the source. Space and sharing are not checked ahead, so an error can
// stop it partway, and what was copied until then stays.
APIRET CopyTree(const ResolvedPath& from, const ResolvedPath& to, ULONG options)
{
    if (to.exists && !to.st.IsDir())
        return ERROR_ACCESS_DENIED;
    if (!to.exists && ::mkdir(to.host.c_str(), 0777) != 0)
        return LastHostError(HostOp::Create);
    EaCopy(EaTargetOf(from), EaTargetOf(to));
    std::vector<std::string> names;
    if (!ListNames(from.host, names))
        return LastHostError(HostOp::Directory);
    for (const std::string& name : names)
    {
        // Both start as copies of their parents, so components, hostParent, host and givenLeaf
        // must all be moved on together, and the target's exists flag must be refreshed before its
        // st is used.
        ResolvedPath a = from, b = to;
        a.components.push_back(name);
        a.hostParent = a.host;
        a.host = JoinHost(a.host, name);
        a.givenLeaf = name;
        if (HostLinkLeavesDrive(a.drive, a.host))
            return ERROR_ACCESS_DENIED;
        if (!StatHost(a.host, a.st))
            continue;
        // The name as the target drive stores it.
        const std::string newName(TrimNameEnd(name));
        b.components.push_back(newName);
        b.hostParent = b.host;
        b.givenLeaf = newName;
        // An entry found there is used under the spelling it has on the host, so the copy goes
        // into it and not beside it.
        const std::string existing = FindInHostDir(b.host, newName);
        b.host = JoinHost(b.host, existing.empty() ? newName : existing);
        // CheckTree looks at links in the source only; those already in the target are caught
        // here.
        if (HostLinkLeavesDrive(b.drive, b.host))
            return ERROR_ACCESS_DENIED;
        b.exists = StatHost(b.host, b.st);
        const APIRET rc = a.st.IsDir() ? CopyTree(a, b, options) : CopyFile(a, b, options);
        if (rc)
            return rc;
    }
    return NO_ERROR;
}
} // namespace

APIRET DosCreateDir(PCSZ pszDirName, PEAOP2 peaop2)
{
    ResolvedPath path;
    if (APIRET rc = ResolvePath(pszDirName, PathUse::Create, path))
        return rc;
    if (path.exists || path.IsRoot())
        return ERROR_ACCESS_DENIED;
    if (::mkdir(path.host.c_str(), 0777) != 0)
        return LastHostError(HostOp::Create);
    // If the attributes cannot be applied, the new directory is removed, so that a refused call
    // does not leave it behind.
    if (peaop2 && peaop2->fpFEA2List)
        if (APIRET rc = EaApplyList(EaTargetOf(path), peaop2->fpFEA2List, &peaop2->oError))
        {
            ::rmdir(path.host.c_str());
            return rc;
        }
    return NO_ERROR;
}

APIRET DosDeleteDir(PCSZ pszDir)
{
    ResolvedPath path;
    if (APIRET rc = ResolvePath(pszDir, PathUse::Lookup, path))
        return rc;
    if (!path.exists || !path.st.IsDir())
        return ERROR_PATH_NOT_FOUND;
    if (path.IsRoot())
        return ERROR_ACCESS_DENIED;
    if (HoldsCurrentDir(path))
        return ERROR_CURRENT_DIRECTORY;
    if (!(path.st.mode & S_IWUSR))
        return ERROR_ACCESS_DENIED;
    std::vector<std::string> names;
    // ListNames leaves out the sidecar store, so a directory holding nothing else counts as empty.
    // The store is removed only after every refusal above, or a refused call would cost the
    // attributes.
    if (!ListNames(path.host, names) || !names.empty())
        return ERROR_ACCESS_DENIED;
    RemoveSidecarStore(path.host);
    if (::rmdir(path.host.c_str()) != 0)
        return LastHostError(HostOp::Directory);
    EaForget(EaTargetOf(path));
    return NO_ERROR;
}

APIRET DosDelete(PCSZ pszFile)
{
    ResolvedPath path;
    if (APIRET rc = ResolvePath(pszFile, PathUse::Lookup, path))
        return rc;
    if (!path.exists)
        return ERROR_FILE_NOT_FOUND;
    // The host's unlink asks for write permission on the directory, not on the file, so a
    // read-only file has to be refused here.
    if (path.st.IsDir() || !(path.st.mode & S_IWUSR))
        return ERROR_ACCESS_DENIED;
    // The host would also unlink a file that is still open.
    if (IsOpen(path))
        return ERROR_SHARING_VIOLATION;
    if (::unlink(path.host.c_str()) != 0)
        return LastHostError(HostOp::Remove);
    EaForget(EaTargetOf(path));
    ReleaseDriveSpace(path.drive.letter, path.st.size);
    return NO_ERROR;
}

// Has the same refusals as DosDelete: a read-only or open file is not forced.
APIRET DosForceDelete(PCSZ pszFile)
{
    return DosDelete(pszFile);
}

APIRET DosMove(PCSZ pszOld, PCSZ pszNew)
{
    ResolvedPath from, to;
    if (APIRET rc = ResolvePath(pszOld, PathUse::Lookup, from))
        return rc;
    if (!from.exists)
        return ERROR_FILE_NOT_FOUND;
    // The changes made since the first path was resolved a moment ago wait for the next call.
    if (APIRET rc = ResolvePath(pszNew, PathUse::Create, to, false))
        return rc;
    if (from.drive.letter != to.drive.letter)
        return ERROR_NOT_SAME_DEVICE;
    if (from.IsRoot() || to.IsRoot())
        return ERROR_ACCESS_DENIED;
    // The new name may resolve to the very file being moved, as when only its spelling changes.
    // That is a rename, not a clash.
    const bool sameFile = to.exists && to.st.dev == from.st.dev && to.st.ino == from.st.ino;
    if (to.exists && !sameFile)
        return ERROR_ACCESS_DENIED;
    if (from.st.IsDir())
    {
        if (HoldsCurrentDir(from))
            return ERROR_CURRENT_DIRECTORY;
        // IsBelow is also true for equal paths, so a directory renamed onto itself must be
        // exempted.
        if (!sameFile && IsBelow(to, from))
            return ERROR_ACCESS_DENIED;
    }
    else if (IsOpen(from))
        return ERROR_SHARING_VIOLATION;
    // Built from the leaf as the caller wrote it, because to.host may carry the spelling of the
    // existing entry.
    const std::string target = JoinHost(to.hostParent, to.givenLeaf);
    // Here the target is known to be the file itself, so a plain rename will do. The other branch
    // uses RENAME_NOREPLACE, so a file that appears after the lookup is not overwritten.
    if (sameFile)
    {
        if (target == from.host)
            return NO_ERROR;
        if (::rename(from.host.c_str(), target.c_str()) != 0)
            return LastHostError(HostOp::Rename);
    }
    else if (::renameat2(AT_FDCWD, from.host.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0)
        return LastHostError(HostOp::Rename);
    // The target as it is now named, for the attribute store that follows the file.
    to.components.back() = to.givenLeaf;
    to.host = target;
    EaMoved(EaTargetOf(from), EaTargetOf(to));
    return NO_ERROR;
}

APIRET DosCopy(PCSZ pszOld, PCSZ pszNew, ULONG ulOptions)
{
    if (ulOptions & ~(DCPY_EXISTING | DCPY_APPEND | DCPY_FAILEAS))
        return ERROR_INVALID_PARAMETER;
    ResolvedPath from, to;
    if (APIRET rc = ResolvePath(pszOld, PathUse::Lookup, from))
        return rc;
    if (!from.exists)
        return ERROR_FILE_NOT_FOUND;
    if (APIRET rc = ResolvePath(pszNew, PathUse::Create, to))
        return rc;
    if (from.IsRoot() || to.IsRoot())
        return ERROR_ACCESS_DENIED;
    if (!from.st.IsDir())
        return CopyFile(from, to, ulOptions);
    // A copy placed inside its own source would keep finding its own output.
    if (InsideTree(to, from))
        return ERROR_ACCESS_DENIED;
    // The list starts with the source itself, so a link back to the top is caught too.
    std::vector<FileId> ancestors{{from.st.dev, from.st.ino}};
    if (APIRET rc = CheckTree(from.host, from.drive, to.drive, ancestors))
        return rc;
    return CopyTree(from, to, ulOptions);
}
