/*
 * Passes absolute host paths through, has the OS/2 path map resolve others, and makes its failure
 * an empty string.
 */
#include "dqa/host/engine/DqdbHostPath.h"

#include "os2/PathMap.h"

std::string DqdbHostPathOf(const String& path)
{
    if (path.Len() != 0 && path[0] == '/')
        return path.GetStr();
    os2::ResolvedPath resolved;
    if (os2::ResolvePath(path.GetStr(), os2::PathUse::FullName, resolved) != 0)
        return std::string();
    return resolved.host;
}
