// Creates extracted files and directories below one target directory without ever leaving it:
// every component is opened relative to its parent with O_NOFOLLOW, so a symbolic link in the
// target (planted or extracted) is never followed. Components are found as the stand-in finds
// them, without regard to case (the stored name wins), and new ones must be valid names on the
// target's drive. A member's file takes its name only once it is complete: it is written to a
// temporary sibling that is renamed over the name when its size and CRC have been checked.
#pragma once

#include "os2/Drives.h"
#include "os2/Os2Types.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <unordered_map>

namespace os2::zip
{
// Where a member's name leads: the directory holding it and its last component, spelt as
// stored when something of that name exists.
struct ZipPlace
{
    int parent = -1;       // owned by the target; valid until the next call on it
    std::string directory; // the stored path of the parent below the target
    std::string leaf;
    bool exists = false;
    bool isDirectory = false;
    std::time_t modified = 0;
    std::uint64_t size = 0;
};

class ZipTarget
{
public:
    ZipTarget() = default;
    ~ZipTarget();
    ZipTarget(const ZipTarget&) = delete;
    ZipTarget& operator=(const ZipTarget&) = delete;

    // Opens the host directory of the given drive; false when it cannot be opened.
    bool Open(const std::string& hostDirectory, const DriveInfo& drive);

    // Makes the directories of a cleaned relative path (all of it); a kit result code.
    LONG MakeDirectories(const std::string& path);

    // Finds the place of a cleaned relative path. Without create a missing directory on the way
    // gives UNZIP_OK with no parent; with create the missing directories are made.
    LONG Find(const std::string& path, bool create, ZipPlace& place);

    // Starts the member's file at a place found with create: a temporary sibling of the
    // place's name, replacing one a killed run left. A descriptor or -1 with the result in
    // error.
    int BeginFile(const ZipPlace& place, LONG& error);
    // The file of BeginFile is complete: stamps it (read-only when asked), closes it and gives
    // it its name, replacing what had the name. A kit result code; on failure nothing of the
    // new file remains.
    LONG CommitFile(std::time_t modified, bool readOnly = false);
    // Drops the file of BeginFile; whatever had the name before stays as it was.
    void AbandonFile();

    // Takes bytes from the budget of a drive with a free-space limit (false: they are not
    // there, and nothing is taken), or gives them back.
    bool Reserve(std::uint64_t bytes);
    void Release(std::uint64_t bytes);

private:
    struct DirNames
    {
        bool built = false;
        std::unordered_map<std::string, std::string> byFoldedName; // folded -> stored
    };

    // The stored spelling of name in the directory (fd, key), or empty when nothing of that
    // name exists; st receives its status.
    std::string Lookup(int fd, const std::string& key, const std::string& name, struct stat& st);
    void Remember(const std::string& key, const std::string& name);
    // Opens the directory holding the last component, creating the missing ones when create
    // is set. The descriptor (owned), -1 with errno set when it fails, or -2 when a directory
    // is missing and create is not set.
    int OpenParent(const std::string& path, bool create, std::string& leaf, std::string& key);

    int m_root = -1;
    DriveInfo m_drive;
    // The parent directory of the last member, kept open: members come grouped by directory.
    std::string m_cachedPath;
    std::string m_cachedKey;
    int m_cachedFd = -1;
    // Names of the directories looked into, by the stored path below the target ("" for it).
    std::unordered_map<std::string, DirNames> m_names;

    // The file between BeginFile and CommitFile or AbandonFile.
    int m_pendingFd = -1;
    int m_pendingParent = -1;
    std::string m_pendingSibling;
    std::string m_pendingLeaf;
    std::string m_pendingDirectory;
    bool m_pendingReplaces = false;
};

// The temporary sibling's name for a member's last component: not a valid name on any drive,
// so it never stands for a file of a package, and always the same for the same name, so that
// the next run replaces what a killed one left.
std::string ZipSiblingName(const std::string& leaf);
} // namespace os2::zip
