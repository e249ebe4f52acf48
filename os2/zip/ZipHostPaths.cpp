#include "os2/zip/ZipHostPaths.h"

#include "os2/Os2Errors.h"
#include "os2/PathMap.h"

namespace os2::zip
{
std::string ZipHostPath(const std::string& name)
{
    ResolvedPath path;
    if (ResolvePath(name.c_str(), PathUse::Lookup, path) != NO_ERROR || !path.exists || path.st.IsDir())
        return std::string();
    return path.host;
}

bool ZipTargetDirectory(ZipDirectory& directory)
{
    // "." resolves to the current directory of the current disk, stored names and links checked.
    return ZipTargetDirectory(".", directory);
}

bool ZipTargetDirectory(const std::string& name, ZipDirectory& directory)
{
    ResolvedPath path;
    if (ResolvePath(name.c_str(), PathUse::Lookup, path) != NO_ERROR || !path.exists || !path.st.IsDir())
        return false;
    directory.host = path.host;
    directory.drive = path.drive;
    return true;
}
} // namespace os2::zip
