/*
 * Places the boot drive in directory c under RootDir().
 */
#include "os2/BootDrive.h"

#include "os2/Os2Root.h"

namespace os2
{
std::string BootDriveHostRoot()
{
    return RootDir() + "/c";
}
} // namespace os2
