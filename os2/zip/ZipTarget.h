// Creates extracted files and directories below one target directory without ever leaving it:
// every component is opened relative to its parent with O_NOFOLLOW, so a symbolic link in the
// target (planted or extracted) is never followed.
#pragma once

#include "os2/Os2Types.h"

#include <ctime>
#include <string>

namespace os2::zip
{
class ZipTarget
{
public:
    ZipTarget() = default;
    ~ZipTarget();
    ZipTarget(const ZipTarget&) = delete;
    ZipTarget& operator=(const ZipTarget&) = delete;

    // Opens the host directory; false when it cannot be opened.
    bool Open(const std::string& hostDirectory);

    // Makes the directories of a cleaned relative path (all of it); a kit result code.
    LONG MakeDirectories(const std::string& path);

    // What is at a cleaned relative path: false when nothing is (or a parent is missing);
    // else whether it is a directory and its modification time.
    bool Exists(const std::string& path, bool& isDirectory, std::time_t& modified);

    // Creates the file at a cleaned relative path, making its directories and replacing a file
    // or link already there (never writing through it). Gives a descriptor or -1 with the
    // result in error.
    int CreateFile(const std::string& path, LONG& error);
    // Removes a file created by CreateFile (after a failed member).
    void RemoveFile(const std::string& path);

private:
    // Opens the directory holding the last component, creating the missing ones when create
    // is set; leaf receives that last component. -1 when it fails (errno set).
    int OpenParent(const std::string& path, bool create, std::string& leaf);

    int m_root = -1;
    // The parent directory of the last member, kept open: members come grouped by directory.
    std::string m_cachedPath;
    int m_cachedFd = -1;
};
} // namespace os2::zip
