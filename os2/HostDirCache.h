// Listings of host directories kept for the case-insensitive name lookups of path resolution,
// so that a name missing from a large directory costs no walk over it. Each listing is watched
// with inotify and brought up to date from its events before every use; a listing whose
// directory is no longer the one at its path, whose watch was lost, or that cannot be watched is
// not used; directories on file systems whose changes inotify may miss (network, FUSE) are read
// on every lookup. A process that has used inotify pays some milliseconds at its exit while the
// kernel takes its watches down, so no listing is kept until the lookups done without one have
// cost about as much: a short run pays neither, a long one keeps its listings (at most twice
// the better of the two). Not an interface of the system's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace os2
{
struct HostStat;

// The stored name in the directory (dev, ino identify it as it is now at that host path) that
// equals name without regard to case: the exact spelling when present, otherwise the least
// byte-wise. Returns false when no listing can be kept for the directory (the caller looks on
// its own); found is empty when no name matches. catchUp applies the changes made so far first;
// only further lookups of one path resolution may leave it out.
//
// subdir, when given, tells what a path resolution learnt of the found name before: known is
// set with its dev and ino when the name was recorded as a directory (no link) and no change to
// that name has been seen since, so that the directory it names is the one recorded.
struct KnownSubdir
{
    bool known = false;
    dev_t dev = 0;
    ino_t ino = 0;
    std::uint64_t seen = 0; // the changes applied so far, for RememberSubdir
};
bool LookUpInDirCache(const std::string& dir, dev_t dev, ino_t ino, std::string_view name, bool catchUp,
                      std::string& found, KnownSubdir* subdir = nullptr);
// Records that the stored name in the kept listing of dir is a directory with that dev and ino,
// as lstat showed it after the lookup that gave `lookup`; any change to the name forgets it. Not
// recorded when changes were applied since that lookup (one may be to this name).
void RememberSubdir(const std::string& dir, const std::string& name, const KnownSubdir& lookup, dev_t dev,
                    ino_t ino);
// The status of a drive's root directory (host path, absolute) as StatHost gives it, after the
// changes made so far are applied (the lookups of the same path resolution need no catch-up). A
// root whose path holds no link, on local file systems throughout, is watched together with
// every directory above it: while none of them has moved or gone, its identity is known without
// a status call (mode, dev and ino are set; the rest is left empty).
// catchUp false leaves the changes since the last catch-up for later.
bool StatDriveRoot(const std::string& root, HostStat& st, bool catchUp = true);
// A lookup done without a kept listing (LookUpInDirCache answered false): the status calls it
// made and the directory entries it read, counted towards keeping listings.
void NoteUncachedLookup(unsigned stats, std::size_t entries);
// The stored attribute word of name in the host directory (dev, ino as it is now), kept in the
// directory's listing: read by read(context) the first time and again only after a change to
// the name was seen (its attributes, or the name created, removed or moved). Returns false when
// no listing is kept, or the directory has a sidecar store (whose records its watch does not
// see): the caller reads for itself. catchUp applies the changes made so far first; the further
// names of one directory listing may leave it out. What no event of the directory shows: a
// change made through another hard link of the file, in another directory.
bool StoredAttrsInDirCache(const std::string& dir, dev_t dev, ino_t ino, const std::string& name,
                           bool catchUp, std::uint32_t (*read)(void* context), void* context,
                           std::uint32_t& attrs);
// Keeps listings from the first lookup on, as a long run does (for tests of the listings).
void KeepDirListingsAtOnce();
// Whether the kept listing of the host directory shows that it holds no sidecar store (false when
// no listing is kept). Applies no changes: for a directory the caller has just looked in.
bool KnownWithoutSidecarStore(const std::string& dir);
// Whether every change in the host directory reaches inotify: on local file systems. On a network
// or FUSE file system another machine's changes raise no event, so those directories are read on
// every lookup.
bool ChangesAreSeen(const std::string& dir);
} // namespace os2
