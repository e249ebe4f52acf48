// From OS/2 path texts to host paths: drive letters, the current disk and the current
// directory of every drive, "\" and "/" as separators, each component found without regard to
// case (the stored case wins), and the name rules of the drive's file system for new names.
// Used by the file calls of the stand-in; not an interface of the system's own.
#pragma once

#include "os2/Drives.h"
#include "os2/Os2Types.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace os2
{
// The sidecar store of extended attributes lives in a directory of this name beside the files;
// it is never listed and never found by name.
inline constexpr const char* kEaSidecarDir = ".os2ea";

// Case fold of file names: upper case of code page 850.
unsigned char FoldNameChar(unsigned char c);
bool NamesEqual(std::string_view a, std::string_view b);
std::string FoldName(std::string_view name);

enum class PathUse
{
    Lookup,   // every component must be a plain name
    Create,   // as Lookup; a missing leaf must also be a valid new name on the drive
    Search,   // the leaf may hold '*' and '?' and is not looked up
    FullName, // missing components are kept as given; no error for them
};

// What the stand-in needs of a host file's status (from statx, with the birth time when the
// host keeps one).
struct HostStat
{
    mode_t mode = 0;
    std::uint64_t size = 0;
    std::uint64_t blocks = 0; // 512-byte units
    dev_t dev = 0;
    ino_t ino = 0;
    std::time_t atime = 0;
    std::time_t mtime = 0;
    std::time_t btime = 0;
    bool hasBtime = false;

    bool IsDir() const;
};
bool StatHost(const std::string& path, HostStat& st, bool follow = true);
bool StatHostAt(int dirFd, const char* name, HostStat& st, bool follow = true);
bool StatFd(int fd, HostStat& st);

struct ResolvedPath
{
    DriveInfo drive;
    std::vector<std::string> components; // below the root, stored case where they exist
    std::string host;                    // host path of the whole
    std::string hostParent;              // host path of the directory holding the leaf
    std::string givenLeaf;               // the leaf as the caller wrote it
    bool exists = false;
    HostStat st;
    // False when the leaf was found in a kept listing and, as asked, not looked at: st is empty
    // (the caller opens the file and takes its status from the descriptor).
    bool stKnown = true;

    bool IsRoot() const { return components.empty(); }
    std::string Leaf() const { return components.empty() ? std::string() : components.back(); }
    std::string Os2Full() const; // "C:\DIR\Name"
};

// Every component is taken as OS/2 takes it (TrimNameEnd), so that a name is created and found
// in one spelling; only a search pattern keeps its trailing dot.
// catchUp false: the changes made since the caller's previous resolution need not be applied
// (the second path of one call).
// statLeaf false: a leaf found in a kept listing is not looked at (stKnown stays false).
APIRET ResolvePath(PCSZ path, PathUse use, ResolvedPath& out, bool catchUp = true, bool statLeaf = true);
// The name OS/2 stores for a name as given: trailing dots and spaces dropped ("TRAIL." is
// "TRAIL"). A name of nothing but dots and spaces stays as it is (and is no valid new name).
std::string_view TrimNameEnd(std::string_view name);
// Whether a name may be created on the drive: 0, ERROR_INVALID_NAME or ERROR_FILENAME_EXCED_RANGE.
// The name is one that TrimNameEnd leaves as it is.
APIRET CheckNewName(const DriveInfo& drive, std::string_view name);
std::string JoinHost(const std::string& dir, std::string_view name);
// Whether the host path is a symbolic link that leads out of the drive's root (or nowhere).
bool HostLinkLeavesDrive(const DriveInfo& drive, const std::string& host);
// Finds `name` in the host directory without regard to case; the stored name, or empty.
std::string FindInHostDir(const std::string& dir, std::string_view name);

// Current disk ('A'..'Z') and the current directory of each drive (components below the root).
char CurrentDisk();
void SetCurrentDisk(char letter);
std::vector<std::string> CurrentDirOf(char letter);
void SetCurrentDirOf(char letter, std::vector<std::string> components);
// True when the directory is the current directory of its drive or lies above it.
bool HoldsCurrentDir(const ResolvedPath& dir);
} // namespace os2
