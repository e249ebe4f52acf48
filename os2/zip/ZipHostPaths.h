// Where the ZIP kit meets the file system. The install engine names archives and makes the
// target directory current through the stand-in's drives; until the stand-in's file-system layer
// exists these take host paths unchanged. That layer fills in these two functions and nothing
// else in the kit needs to change.
#pragma once

#include <string>

namespace os2::zip
{
// The host path of an archive name given to Unzip or UnzipList.
std::string ZipHostPath(const std::string& name);

// The host directory members are extracted into: the current directory.
std::string ZipTargetDirectory();
} // namespace os2::zip
