/*
 * Checks that the boot drive, system, font and OS directories follow the drive map in drives.ini.
 * With an empty map they lie on C:, and an entry with boot=1 moves them to its drive.
 */
#include "setup/services/Os2Services.h"
#include "tools/text/StdString.h"

#include "os2/testing/Os2Testing.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace
{
// The stream is local to the constructor, so the map is written out and closed before a service
// can read it.
struct MappedRoot
{
    explicit MappedRoot(const char* drivesIni)
    {
        std::ofstream out(root.Path() + "/drives.ini");
        out << drivesIni;
    }
    os2::testing::FreshRoot root;
};
} // namespace

TEST(Os2Services, DirectoriesFollowTheBootDriveOfTheDriveMap)
{
    {
        MappedRoot root("");
        EXPECT_EQ(tools::Std(Os2GetBootDrive()), "C:\\");
        EXPECT_EQ(tools::Std(Os2GetSystemDir()), "C:\\");
        EXPECT_EQ(tools::Std(Os2GetFontDir()), "C:\\psfonts");
        // The user profile C:\OS2\OS2.INI holds the default configuration file.
        EXPECT_EQ(tools::Std(Os2GetOsDir()), "C:\\OS2\\");
    }
    {
        MappedRoot root("[C]\npath=c\n[E]\npath=e\nboot=1\n");
        EXPECT_EQ(tools::Std(Os2GetSystemDir()), "E:\\");
        EXPECT_EQ(tools::Std(Os2GetFontDir()), "E:\\psfonts");
        EXPECT_EQ(tools::Std(Os2GetOsDir()), "E:\\OS2\\");
    }
}
