#include "os2/testing/DriveMap.h"

#include "os2/Drives.h"
#include "os2/Os2Root.h"

#include <fstream>

namespace os2::testing
{
void UseDriveMap(const std::string& ini)
{
    const std::string root = RootDir();
    std::ofstream(root + "/drives.ini", std::ios::binary | std::ios::trunc) << ini;
    SetRootDir(root);
    DriveHostRoot('C'); // reads the map and makes the drives that lie below the root
}
} // namespace os2::testing
