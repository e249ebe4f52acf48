// Where the ZIP kit meets the stand-in's drives: an archive name is a path on the drives
// (resolved through the drive map, relative to the current directories) and members go below
// the current directory of the current disk.
#pragma once

#include "os2/Drives.h"

#include <string>

namespace os2::zip
{
// The host path of an archive name given to Unzip or UnzipList, when it names an existing file
// on a drive; empty otherwise.
std::string ZipHostPath(const std::string& name);

// A directory members are extracted into, and the drive whose name rules new names follow.
struct ZipDirectory
{
    std::string host;
    DriveInfo drive;
};

// The current directory of the current disk; false when it cannot be reached.
bool ZipTargetDirectory(ZipDirectory& directory);
// The directory of a path on the drives; false when it is not an existing directory.
bool ZipTargetDirectory(const std::string& name, ZipDirectory& directory);
} // namespace os2::zip
