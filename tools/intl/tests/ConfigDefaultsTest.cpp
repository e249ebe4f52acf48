/*
 * Checks that a program name, with or without a path, maps to an INI file in the OS2 directory of
 * the boot drive, here D, whatever drive the name itself gives.
 */
#include "tools/intl/ConfigDefaults.h"

#include "os2/testing/DriveMap.h"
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
} // namespace

TEST(ConfigDefaults, DefaultFileLiesBesideTheUserProfile)
{
    os2::testing::FreshRoot root;
    os2::testing::UseDriveMap("[D]\npath=d\nboot=1\n");
    EXPECT_EQ(Str(ConfigDefDirectory()), "D:\\OS2");
    // A name shorter than three characters, such as EX, is dropped whole and leaves just INI.
    struct Case
    {
        const char* program;
        const char* file;
    } const cases[] = {
        {"Z:\\APPS\\SETUP.EXE", "D:\\OS2\\SETUP.INI"},
        {"SETUP.EXE", "D:\\OS2\\SETUP.INI"},
        {"A:SETUP.EXE", "D:\\OS2\\SETUP.INI"},
        // The last three characters are replaced whatever they are.
        {"C:\\BIN\\TOOL", "D:\\OS2\\TINI"},
        {"EX", "D:\\OS2\\INI"},
        {"", "D:\\OS2\\INI"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Str(ConfigDefaultFileName(String(c.program))), c.file) << c.program;
}
