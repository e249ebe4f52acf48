#include "setup/services/Os2Services.h"

#include "os2/testing/Os2Testing.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace
{
std::string Str(const String& s)
{
    return std::string(s.GetStr(), s.Len());
}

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
        EXPECT_EQ(Str(Os2GetBootDrive()), "C:\\");
        EXPECT_EQ(Str(Os2GetSystemDir()), "C:\\");
        EXPECT_EQ(Str(Os2GetFontDir()), "C:\\psfonts");
        // The user profile C:\OS2\OS2.INI holds the default configuration file.
        EXPECT_EQ(Str(Os2GetOsDir()), "C:\\OS2\\");
    }
    {
        MappedRoot root("[C]\npath=c\n[E]\npath=e\nboot=1\n");
        EXPECT_EQ(Str(Os2GetSystemDir()), "E:\\");
        EXPECT_EQ(Str(Os2GetFontDir()), "E:\\psfonts");
        EXPECT_EQ(Str(Os2GetOsDir()), "E:\\OS2\\");
    }
}
