// Where the ZIP kit meets the file system. For now the kit takes host paths: an archive name is
// a host path and members go below the host's current directory. Once the install engine hands
// the kit names on the stand-in's drives (and makes the target current with DosSetCurrentDir),
// these two resolve through os2/PathMap.h (ResolvePath; CurrentDisk and CurrentDirOf) and
// nothing else in the kit changes.
#pragma once

#include <string>

namespace os2::zip
{
// The host path of an archive name given to Unzip or UnzipList.
std::string ZipHostPath(const std::string& name);

// The host directory members are extracted into: the current directory.
std::string ZipTargetDirectory();
} // namespace os2::zip
