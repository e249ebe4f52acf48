#include "setup/services/ConfigSys.h"

#include "os2/DosPathInfo.h"
#include "setup/services/tests/ServicesTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using servicestest::Root;

namespace
{
enum class Op
{
    Add,
    Remove
};
} // namespace

// Each case: the file before, one edit, the file after (always CR LF, a last line ended too).
TEST(ConfigSysEditors, EditMatchingLinesOnly)
{
    struct Case
    {
        const char* before;
        Op op;
        const char* variable;
        const char* directory;
        const char* after;
    };
    const Case cases[] = {
        {"LIBPATH=.;C:\\OS2\\DLL\r\n", Op::Add, "Libpath", "D:\\APP", "LIBPATH=.;C:\\OS2\\DLL;D:\\APP\r\n"},
        // Added once only, whatever the case.
        {"LIBPATH=.;C:\\OS2\\DLL;D:\\APP\r\n", Op::Add, "Libpath", "d:\\app",
         "LIBPATH=.;C:\\OS2\\DLL;D:\\APP\r\n"},
        {"SET PATH=C:\\OS2;D:\\APP;C:\\UTIL\r\n", Op::Remove, "Path", "D:\\APP",
         "SET PATH=C:\\OS2;C:\\UTIL\r\n"},
        {"SET PATH=C:\\OS2;D:\\APP\r\n", Op::Remove, "Path", "d:\\App", "SET PATH=C:\\OS2\r\n"},
        {"SET PATH=C:\\OS2;\r\n", Op::Add, "Path", "D:\\APP", "SET PATH=C:\\OS2;D:\\APP\r\n"},
        // DPATH is not PATH; LIBPATH is not PATH either.
        {"SET DPATH=C:\\OS2;\r\nLIBPATH=.;\r\n", Op::Add, "Path", "D:\\APP",
         "SET DPATH=C:\\OS2;\r\nLIBPATH=.;\r\n"},
        {"SET DPATH=\r\n", Op::Add, "Path", "D:\\APP", "SET DPATH=\r\n"},
        // A commented-out setting is a setting too, and a tab counts as a blank.
        {"REM SET PATH=C:\\OS2\r\n", Op::Add, "Path", "D:\\APP", "REM SET PATH=C:\\OS2;D:\\APP\r\n"},
        {"set\tpath=C:\\OS2\n", Op::Add, "PATH", "D:\\APP", "set\tpath=C:\\OS2;D:\\APP\r\n"},
        // D:\APPS is not D:\APP: neither found when adding nor cut when removing.
        {"SET PATH=C:\\OS2;D:\\APPS\r\n", Op::Add, "Path", "D:\\APP",
         "SET PATH=C:\\OS2;D:\\APPS;D:\\APP\r\n"},
        {"SET PATH=D:\\APPS;C:\\OS2\r\n", Op::Remove, "Path", "D:\\APP", "SET PATH=D:\\APPS;C:\\OS2\r\n"},
        {"SET PATH=D:\\APPS;D:\\APP;C:\\OS2\r\n", Op::Remove, "Path", "D:\\APP",
         "SET PATH=D:\\APPS;C:\\OS2\r\n"},
        {"SET PATH=X:\\D:\\APP\r\n", Op::Remove, "Path", "D:\\APP", "SET PATH=X:\\D:\\APP\r\n"},
        // Blanks and separators behind the entry go with it.
        {"SET PATH=D:\\APP ; ;C:\\OS2\r\n", Op::Remove, "Path", "D:\\APP", "SET PATH=C:\\OS2\r\n"},
        {"SET PATH=C:\\OS2\r\n", Op::Remove, "Path", "D:\\APP", "SET PATH=C:\\OS2\r\n"},
        // Every other line is written back as it was; a last line without its end gets one.
        {"REM one\r\n\r\nSET PATH=C:\\OS2\r\nREM last", Op::Add, "Path", "E:\\X",
         "REM one\r\n\r\nSET PATH=C:\\OS2;E:\\X\r\nREM last\r\n"},
        {"", Op::Add, "Path", "D:\\APP", ""},
    };
    Root root;
    for (const Case& c : cases)
    {
        root.Write("c/CONFIG.SYS", c.before);
        const BOOL ok = c.op == Op::Add
                            ? ConfigSysAddToVariable("C:\\CONFIG.SYS", c.variable, c.directory)
                            : ConfigSysRemoveFromVariable("C:\\CONFIG.SYS", c.variable, c.directory);
        EXPECT_TRUE(ok) << c.before;
        EXPECT_EQ(root.Read("c/CONFIG.SYS"), c.after) << c.before;
    }
    // No temporary or previous file is left beside it.
    for (const auto& entry : std::filesystem::directory_iterator(root.Host("c")))
        EXPECT_TRUE(entry.is_directory() || entry.path().filename() == "CONFIG.SYS") << entry.path();
}

TEST(ConfigSysEditors, ARemovalThatShrinksTheFileLeavesNoOldTail)
{
    Root root;
    std::string before = "SET PATH=C:\\OS2;D:\\A-VERY-LONG-PROGRAM-DIRECTORY;C:\\UTIL\r\n";
    before += "LIBPATH=.;D:\\A-VERY-LONG-PROGRAM-DIRECTORY\r\n";
    root.Write("c/CONFIG.SYS", before);
    ASSERT_TRUE(ConfigSysRemoveFromVariable("C:\\CONFIG.SYS", "Path", "D:\\A-VERY-LONG-PROGRAM-DIRECTORY"));
    ASSERT_TRUE(
        ConfigSysRemoveFromVariable("C:\\CONFIG.SYS", "Libpath", "D:\\A-VERY-LONG-PROGRAM-DIRECTORY"));
    EXPECT_EQ(root.Read("c/CONFIG.SYS"), "SET PATH=C:\\OS2;C:\\UTIL\r\nLIBPATH=.\r\n");
}

TEST(ConfigSysEditors, FailuresAreReportedAndLeaveTheFileAlone)
{
    Root root;
    EXPECT_FALSE(ConfigSysAddToVariable("C:\\MISSING.SYS", "Path", "D:\\APP"));
    EXPECT_FALSE(std::filesystem::exists(root.Host("c/MISSING.SYS")));
    // The temporary sibling cannot be made.
    root.Write("c/CONFIG.SYS", "SET PATH=C:\\OS2\r\n");
    std::filesystem::create_directory(root.Host("c/config.$$$"));
    std::filesystem::create_directory(root.Host("c/config.$$$/inside"));
    EXPECT_FALSE(ConfigSysAddToVariable("C:\\CONFIG.SYS", "Path", "D:\\APP"));
    EXPECT_EQ(root.Read("c/CONFIG.SYS"), "SET PATH=C:\\OS2\r\n");
    std::filesystem::remove_all(root.Host("c/config.$$$"));
    // A read-only config.sys is edited and stays read-only.
    FILESTATUS3 status{};
    status.attrFile = FILE_READONLY;
    ASSERT_EQ(DosSetPathInfo("C:\\CONFIG.SYS", FIL_STANDARD, &status, sizeof status, 0), 0u);
    EXPECT_TRUE(ConfigSysAddToVariable("C:\\CONFIG.SYS", "Path", "D:\\APP"));
    EXPECT_EQ(root.Read("c/CONFIG.SYS"), "SET PATH=C:\\OS2;D:\\APP\r\n");
    ASSERT_EQ(DosQueryPathInfo("C:\\CONFIG.SYS", FIL_STANDARD, &status, sizeof status), 0u);
    EXPECT_TRUE(status.attrFile & FILE_READONLY);
    for (const auto& entry : std::filesystem::directory_iterator(root.Host("c")))
        EXPECT_TRUE(entry.is_directory() || entry.path().filename() == "CONFIG.SYS") << entry.path();
}

TEST(ModifyConfigSys, EditsTheCopyOrConfigSysAfterABackup)
{
    const std::string original = "LIBPATH=.;C:\\OS2\\DLL;\r\nSET PATH=C:\\OS2;\r\nSET DPATH=C:\\OS2;\r\n";
    const std::string edited =
        "LIBPATH=.;C:\\OS2\\DLL;D:\\APP\r\nSET PATH=C:\\OS2;D:\\APP\r\nSET DPATH=C:\\OS2;\r\n";
    {
        Root root;
        root.Write("c/CONFIG.SYS", original);
        std::filesystem::create_directories(root.Host("d/APP"));
        root.Write("d/APP/config.set", "stale");
        EXPECT_TRUE(ModifyConfigSys(TRUE, "D:\\APP"));
        EXPECT_EQ(root.Read("c/CONFIG.SYS"), original);
        EXPECT_EQ(root.Read("d/APP/config.set"), edited);
        EXPECT_TRUE(UndoConfigSys("D:\\APP"));
        EXPECT_FALSE(std::filesystem::exists(root.Host("d/APP/config.set")));
        EXPECT_EQ(root.Read("c/CONFIG.SYS"), original);
    }
    {
        Root root;
        root.Write("c/CONFIG.SYS", original);
        EXPECT_TRUE(ModifyConfigSys(FALSE, "D:\\APP\\"));
        EXPECT_EQ(root.Read("c/config.set"), original);
        EXPECT_EQ(root.Read("c/CONFIG.SYS"),
                  "LIBPATH=.;C:\\OS2\\DLL;D:\\APP\\\r\nSET PATH=C:\\OS2;D:\\APP\\\r\nSET DPATH=C:\\OS2;\r\n");
        // Another installation keeps the first backup: the config.sys before any of them.
        EXPECT_TRUE(ModifyConfigSys(FALSE, "D:\\TWO"));
        EXPECT_EQ(root.Read("c/config.set"), original);
        EXPECT_EQ(root.Read("c/CONFIG.SYS"), "LIBPATH=.;C:\\OS2\\DLL;D:\\APP\\;D:\\TWO\r\n"
                                             "SET PATH=C:\\OS2;D:\\APP\\;D:\\TWO\r\nSET DPATH=C:\\OS2;\r\n");
        EXPECT_TRUE(UndoConfigSys("D:\\TWO"));
        EXPECT_TRUE(UndoConfigSys("D:\\APP\\"));
        // The trailing separator the original had does not come back.
        EXPECT_EQ(root.Read("c/CONFIG.SYS"),
                  "LIBPATH=.;C:\\OS2\\DLL\r\nSET PATH=C:\\OS2\r\nSET DPATH=C:\\OS2;\r\n");
        // The backup beside config.sys is not the one Undo deletes.
        EXPECT_TRUE(std::filesystem::exists(root.Host("c/config.set")));
    }
}

// A line that is a setting of both names takes the directory once and gives it up once.
TEST(ModifyConfigSys, ALineOfBothSettingsIsEditedOnce)
{
    Root root;
    const std::string original = "REM PATH LIBPATH=.;C:\\OS2\r\nSET PATH=C:\\OS2\r\n";
    root.Write("c/CONFIG.SYS", original);
    EXPECT_TRUE(ModifyConfigSys(FALSE, "D:\\APP"));
    EXPECT_EQ(root.Read("c/CONFIG.SYS"),
              "REM PATH LIBPATH=.;C:\\OS2;D:\\APP\r\nSET PATH=C:\\OS2;D:\\APP\r\n");
    EXPECT_TRUE(UndoConfigSys("D:\\APP"));
    EXPECT_EQ(root.Read("c/CONFIG.SYS"), original);
}

TEST(ModifyConfigSys, AFailedCopyEditsNothingAndNoConfigSysGivesFalse)
{
    Root root;
    root.Write("c/CONFIG.SYS", "SET PATH=C:\\OS2\r\n");
    // The copy's directory does not exist.
    EXPECT_TRUE(ModifyConfigSys(TRUE, "D:\\NOWHERE"));
    EXPECT_FALSE(std::filesystem::exists(root.Host("d/NOWHERE")));
    // The backup's place is taken by a directory.
    std::filesystem::create_directories(root.Host("c/config.set/x"));
    EXPECT_TRUE(ModifyConfigSys(FALSE, "D:\\APP"));
    EXPECT_EQ(root.Read("c/CONFIG.SYS"), "SET PATH=C:\\OS2\r\n");
    std::filesystem::remove(root.Host("c/CONFIG.SYS"));
    EXPECT_FALSE(ModifyConfigSys(TRUE, "D:\\APP"));
    EXPECT_FALSE(ModifyConfigSys(FALSE, "D:\\APP"));
    EXPECT_FALSE(UndoConfigSys("D:\\APP"));
}
