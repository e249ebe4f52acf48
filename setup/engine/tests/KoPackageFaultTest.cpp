// Small packages of their own, each showing one way a package can go wrong, run end to end as
// the installer runs them and checked against the whole stand-in state and setup.log.
#include "setup/engine/tests/PackageTestSupport.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace
{
// A carrier S:\DISK1, the directory C:\INST\APP and a module of the Files named in files.
std::string Package(const std::string& objects, const std::string& files)
{
    return R"(Installation INSTALLATION
    Mode = STANDALONE;
End
DataCarrier DISK1
    Name = "Disk 1";
    DiskNo = 1;
End
Directory DIR_APP
    ParentID = PD_PROGDIR;
    HostName = "APP";
End
File F_OK
    Name = "ok.txt";
    Dir = DIR_APP;
    Carrier = DISK1;
    Size = 3;
    Date = "01021997";
    Time = "1030";
End
)" + objects + R"(Module MOD
    Name = "App";
    Default = YES;
    Files = (F_OK)" + files + R"();
End
)";
}

class PackageFaultTest : public PackageTest
{
protected:
    void SetUp() override
    {
        PackageTest::SetUp();
        WriteHost(Host("S:\\DISK1\\ok.txt"), "ok!");
    }
    bool InstallPackage(const std::string& text)
    {
        ParsedScript package(text);
        EXPECT_TRUE(package.ok);
        ScriptedEngine engine;
        return Install(package, engine);
    }
};

// A target that would leave the installation is refused with a line of its own, and neither
// the install nor the uninstall touch what lies there; absolute and system directories stay.
TEST_F(PackageFaultTest, TargetsOutsideTheirDirectoryAreRefused)
{
    struct Case
    {
        const char* name;
        std::string objects;
        const char* refusal; // empty: allowed
        const char* outside; // the stand-in path the File would reach
    };
    const Case cases[] = {
        {"a Name climbing out", R"(File F_X
    Name = "..\..\victim.txt";
    Dir = DIR_APP;
    Carrier = DISK1;
End
)",
         R"(ERR refused "..\..\victim.txt" in C:\INST\APP: climbs out of its directory)", "C:\\victim.txt"},
        {"a Directory HostName climbing out", R"(Directory DIR_UP
    ParentID = PD_PROGDIR;
    HostName = "..";
End
File F_X
    Name = "victim.txt";
    Dir = DIR_UP;
    Carrier = DISK1;
End
)",
         R"(ERR refused ".." in C:\INST\.: climbs out of its directory)", "C:\\victim.txt"},
        {"a Name with a drive", R"(File F_X
    Name = "D:victim.txt";
    Dir = DIR_APP;
    Carrier = DISK1;
End
)",
         R"(ERR refused "D:victim.txt" in C:\INST\APP: names a drive)", "D:\\victim.txt"},
        {"an absolute Directory", R"(Directory DIR_ABS
    ParentID = PD_PROGDIR;
    HostName = "D:\ABS";
End
File F_X
    Name = "sub\..\victim.txt";
    Dir = DIR_ABS;
    Carrier = DISK1;
End
)",
         "", "D:\\ABS\\victim.txt"},
    };
    // The state of the package without the File at fault.
    auto fresh = [this]
    {
        PreparePackageRoot();
        WriteHost(Host("S:\\DISK1\\ok.txt"), "ok!");
    };
    std::string installed, uninstalled;
    {
        os2::testing::FreshRoot root;
        fresh();
        EXPECT_TRUE(InstallPackage(Package("", "")));
        installed = State();
        ScriptedEngine engine;
        Uninstall(engine);
        uninstalled = State();
    }
    ASSERT_NE(installed.find("C:\\INST\\APP\\ok.txt 3 \"ok!\" 1997-02-01 10:30\n"), std::string::npos) << installed;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        os2::testing::FreshRoot root;
        fresh();
        for (const char* source : {"S:\\victim.txt", "S:\\DISK1\\victim.txt", "S:\\DISK1\\sub\\victim.txt"})
            WriteHost(Host(source), "package");
        WriteHost(Host(c.outside), "the user's");
        const std::string text = Package(c.objects, ", F_X");
        const bool allowed = *c.refusal == '\0';
        EXPECT_EQ(InstallPackage(text), allowed);
        EXPECT_EQ(ReadHost(Host(c.outside)), allowed ? "package" : "the user's");
        EXPECT_EQ(State(), installed);
        if (!allowed)
        {
            EXPECT_NE(LogBody().find(std::string(c.refusal) + "\n"), std::string::npos) << LogBody();
            EXPECT_EQ(LastErrors(), 1u);
        }
        ScriptedEngine engine;
        Uninstall(engine);
        EXPECT_EQ(ReadHost(Host(c.outside)), allowed ? "" : "the user's");
        EXPECT_EQ(allowed, LogBody().find("refused") == std::string::npos) << LogBody();
        EXPECT_EQ(State(), uninstalled);
    }
}
} // namespace
