// Small packages of their own, each showing one way a package can go wrong, run end to end as
// the installer runs them and checked against the whole stand-in state and setup.log.
#include "setup/engine/tests/PackageTestSupport.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>

using namespace enginetest;

namespace
{
// A carrier S:\DISK1, the directory C:\INST\APP and a module of the Files named in files.
std::string Package(const std::string& objects, const std::string& files, const std::string& after = "")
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
)" + objects +
           R"(Module MOD
    Name = "App";
    Default = YES;
    Files = (F_OK)" +
           files + R"();
End
)" + after;
}

class PackageFaultTest : public PackageTest
{
protected:
    void SetUp() override
    {
        PackageTest::SetUp();
        WriteSources();
    }
    // The drives, and the sources of the Files the cases share, on the root now in use.
    void FreshPackageRoot()
    {
        PreparePackageRoot();
        WriteSources();
    }
    void WriteSources()
    {
        WriteHost(Host("S:\\DISK1\\ok.txt"), "ok!");
        WriteHost(Host("S:\\DISK1\\b.txt"), "bee");
    }
    bool InstallPackage(const std::string& text)
    {
        ParsedScript package(text);
        EXPECT_TRUE(package.ok);
        ScriptedEngine engine;
        return Install(package, engine);
    }
    // The value of the one ItemCount of the installed copy; empty without one.
    std::string ItemCount() const
    {
        const std::size_t at = m_installed.find("ItemCount");
        if (at == std::string::npos)
            return std::string();
        std::size_t value = m_installed.find('=', at) + 1;
        while (m_installed[value] == ' ' || m_installed[value] == '\t')
            ++value;
        return m_installed.substr(value, m_installed.find(';', value) - value);
    }
    // As the installer does after a killed first run: recover of the modules it was installing,
    // then the installed copy.
    void RecoverAsInstalled(const std::string& text)
    {
        ParsedScript package(text);
        ASSERT_TRUE(package.ok);
        package.script.GetRootModule()->Select(KO_SELECT_DEFAULT);
        for (const char* id : {"MOD", "MOD_B"})
            if (KoModule* module = package.Module(id))
                module->SetInstalled(true);
        ScriptedEngine engine;
        engine.PrepareRecover(package.script);
        EXPECT_TRUE(engine.Execute(m_env));
        SaveInstalled(package, KO_MODE_STANDALONE);
        ModifyConfigSys(FALSE, m_env.GetInstallDir());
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
    std::string installed, uninstalled;
    {
        os2::testing::FreshRoot root;
        FreshPackageRoot();
        EXPECT_TRUE(InstallPackage(Package("", "")));
        installed = State();
        ScriptedEngine engine;
        Uninstall(engine);
        uninstalled = State();
    }
    ASSERT_NE(installed.find("C:\\INST\\APP\\ok.txt 3 \"ok!\" 1997-02-01 10:30\n"), std::string::npos)
        << installed;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        os2::testing::FreshRoot root;
        FreshPackageRoot();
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

// A profile is a target too: one whose name climbs out is neither written nor deleted.
TEST_F(PackageFaultTest, AProfileOutsideItsDirectoryIsRefused)
{
    ASSERT_TRUE(InstallPackage(Package("", "")));
    const std::string installed = State();
    {
        ScriptedEngine engine;
        Uninstall(engine);
    }
    const std::string uninstalled = State();
    WriteHost(Host("C:\\victim.ini"), "[User]\r\nKey=mine\r\n");
    const std::string profile = R"(Profile PRF
    ModuleID = MOD;
    Name = "..\..\victim.ini";
    Dir = DIR_APP;
End
ProfileItem PI
    ModuleID = MOD;
    ProfileID = PRF;
    Section = "User";
    Key = "Key";
    Value = "package";
End
)";
    EXPECT_FALSE(InstallPackage(Package("", "", profile)));
    EXPECT_NE(
        LogBody().find("ERR refused \"..\\..\\victim.ini\" in C:\\INST\\APP: climbs out of its directory\n"),
        std::string::npos)
        << LogBody();
    EXPECT_EQ(State(), installed);
    ScriptedEngine engine;
    Uninstall(engine);
    EXPECT_NE(LogBody().find("ERR refused \"..\\..\\victim.ini\""), std::string::npos) << LogBody();
    EXPECT_EQ(State(), uninstalled);
    EXPECT_EQ(ReadHost(Host("C:\\victim.ini")), "[User]\r\nKey=mine\r\n");
}

// A packed file of its own archive, with a Size.
const char kPacked[] = R"(File F_PK
    Name = "pk.txt";
    PackedName = "pk.zi_";
    Dir = DIR_APP;
    Carrier = DISK1;
    Size = 6;
    Date = "02021997";
    Time = "1100";
    Styles = PACKED;
End
)";

// A second run over an installation whose carrier went bad: the file it was to replace stays,
// nothing else is written, and the failure is logged and counted.
TEST_F(PackageFaultTest, ADamagedSourceLeavesTheInstalledFile)
{
    const std::string archive = R"(File F_AR
    Name = "tools.zip";
    Dir = DIR_APP;
    Carrier = DISK1;
    Date = "03021997";
    Time = "1200";
    Styles = ARCHIVE;
    Contains = ("one.txt", "two.txt");
End
)";
    const std::string text = Package(kPacked + archive, ", F_PK, F_AR");
    auto writeCarrier = [this]
    {
        ziptest::WriteFile(
            Host("S:\\DISK1\\pk.zi_"),
            ziptest::BuildArchive({ziptest::StoredMember("pk.txt", ziptest::ToBytes("packed"))}));
        ziptest::WriteFile(
            Host("S:\\DISK1\\tools.zip"),
            ziptest::BuildArchive({ziptest::StoredMember("one.txt", ziptest::ToBytes("one")),
                                   ziptest::StoredMember("two.txt", ziptest::ToBytes("two"))}));
    };
    ziptest::Member badCrc = ziptest::StoredMember("pk.txt", ziptest::ToBytes("PACKED"));
    badCrc.crc ^= 1;
    ziptest::Bytes truncated =
        ziptest::BuildArchive({ziptest::StoredMember("pk.txt", ziptest::ToBytes("PACKED"))});
    truncated.resize(truncated.size() - 30);
    struct Case
    {
        const char* name;
        std::function<void()> damage;
        const char* failure;
        // The member an archive still has is written; what it lacks stays as it was.
        bool partly = false;
    };
    const Case cases[] = {
        {"a truncated archive", [&] { ziptest::WriteFile(Host("S:\\DISK1\\pk.zi_"), truncated); },
         "ERR unzip S:\\DISK1\\pk.zi_, C:\\INST\\APP, 2/2/97, 11:00:00 AM Error = 9\n"},
        {"a CRC error",
         [&] { ziptest::WriteFile(Host("S:\\DISK1\\pk.zi_"), ziptest::BuildArchive({badCrc})); },
         "ERR unzip S:\\DISK1\\pk.zi_, C:\\INST\\APP, 2/2/97, 11:00:00 AM Error = 2\n"},
        {"a packed archive without its file",
         [&]
         {
             ziptest::WriteFile(
                 Host("S:\\DISK1\\pk.zi_"),
                 ziptest::BuildArchive({ziptest::StoredMember("stray.txt", ziptest::ToBytes("x"))}));
         },
         "ERR unzip S:\\DISK1\\pk.zi_, C:\\INST\\APP, 2/2/97, 11:00:00 AM Error = 11\n"},
        {"an archive without a member it names",
         [&]
         {
             ziptest::WriteFile(
                 Host("S:\\DISK1\\tools.zip"),
                 ziptest::BuildArchive({ziptest::StoredMember("one.txt", ziptest::ToBytes("ONE"))}));
         },
         "ERR unzip S:\\DISK1\\tools.zip, C:\\INST\\APP reading subfilelist ()= ERR, 2/3/97, 12:00:00 PM "
         "Error = 11\n",
         true},
        {"a copy source that cannot be read",
         [&]
         {
             std::filesystem::remove(Host("S:\\DISK1\\ok.txt"));
             std::filesystem::create_directories(Host("S:\\DISK1\\ok.txt"));
         },
         "ERR copy  S:\\DISK1\\ok.txt, C:\\INST\\APP\\ok.txt, 2/1/97, 10:30:00 AM, FSysError = "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        os2::testing::FreshRoot root;
        FreshPackageRoot();
        writeCarrier();
        ASSERT_TRUE(InstallPackage(text)) << LogBody();
        const std::string installed = State();
        c.damage();
        EXPECT_FALSE(InstallPackage(text));
        EXPECT_NE(LogBody().find(c.failure), std::string::npos) << LogBody();
        EXPECT_EQ(LastErrors(), 1u);
        if (c.partly)
        {
            EXPECT_NE(State().find("C:\\INST\\APP\\one.txt 3 \"ONE\""), std::string::npos) << State();
            EXPECT_NE(State().find("C:\\INST\\APP\\two.txt 3 \"two\""), std::string::npos) << State();
        }
        else
        {
            EXPECT_EQ(State(), installed);
        }
    }
}

// Where the File gives its Size, recover repairs a file of another size; one of the same size
// counts as installed.
TEST_F(PackageFaultTest, RecoverRepairsFilesOfAnotherSize)
{
    ziptest::WriteFile(Host("S:\\DISK1\\pk.zi_"),
                       ziptest::BuildArchive({ziptest::StoredMember("pk.txt", ziptest::ToBytes("packed"))}));
    const std::string text = Package(kPacked, ", F_PK");
    ASSERT_TRUE(InstallPackage(text));
    const std::string installed = State();
    ASSERT_NE(installed.find("C:\\INST\\APP\\pk.txt 6 \"packed\" 1997-02-02 11:00\n"), std::string::npos)
        << installed;
    struct Case
    {
        const char* path;
        const char* damage;
        const char* logged; // the repair's line names it; empty: not repaired
    };
    const Case cases[] = {
        {"C:\\INST\\APP\\ok.txt", "o", "copy  S:\\DISK1\\ok.txt"},
        {"C:\\INST\\APP\\ok.txt", "", "copy  S:\\DISK1\\ok.txt"},
        {"C:\\INST\\APP\\pk.txt", "packed, and more", "unzip S:\\DISK1\\pk.zi_"},
        {"C:\\INST\\APP\\pk.txt", "PACKED", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.path) + " holding \"" + c.damage + "\"");
        const std::string host = HostAnyCase(c.path);
        WriteHost(host, c.damage);
        ScriptedEngine engine;
        EXPECT_TRUE(Recover(engine));
        const bool repaired = *c.logged != '\0';
        if (repaired)
        {
            EXPECT_EQ(State(), installed);
            EXPECT_NE(LogBody().find(c.logged), std::string::npos) << LogBody();
        }
        else
        {
            EXPECT_EQ(ReadHost(host), c.damage);
            EXPECT_EQ(LogBody(), "") << LogBody();
        }
    }
}

// A folder with items of two modules: its count is in every installed copy, and removing one
// module leaves the folder with the other's items.
TEST_F(PackageFaultTest, AFolderStaysWhileAnotherModuleHasItemsInIt)
{
    const std::string objects = R"(File F_B
    Name = "b.txt";
    Dir = DIR_APP;
    Carrier = DISK1;
    Size = 3;
    Date = "01021997";
    Time = "1031";
End
Folder FLD
    Name = "Tools";
    Os2ID = "TOOLS";
End
)";
    static const char kItems[] = R"(FolderItem FI_A
    ModuleID = MOD;
    Name = "A";
    FolderID = FLD;
    FileID = F_OK;
    Os2ID = "<TOOL_A>";
    Os2ClassID = PD_OS2_PROGRAMCLASS;
End
FolderItem FI_B
    ModuleID = MOD_B;
    Name = "B";
    FolderID = FLD;
    FileID = F_B;
    Os2ID = "<TOOL_B>";
    Os2ClassID = PD_OS2_PROGRAMCLASS;
End
)";
    auto moduleB = [](const char* selected)
    {
        return std::string(R"(Module MOD_B
    ParentID = MOD;
    Name = "B";
    Default = )") +
               selected + R"(;
    Files = (F_B);
End
)" + kItems;
    };
    std::string onlyA;
    {
        os2::testing::FreshRoot root;
        FreshPackageRoot();
        ASSERT_TRUE(InstallPackage(Package(objects, "", moduleB("NO"))));
        onlyA = State();
    }
    ASSERT_NE(onlyA.find("object <TOOL_A> WPProgram \"A\" in <TOOLS>"), std::string::npos) << onlyA;
    const std::string text = Package(objects, "", moduleB("YES"));
    struct Case
    {
        const char* name;
        bool recovered; // installed by a recover of modules marked installed
        bool dropCount; // the copy's count taken out
    };
    const Case cases[] = {{"after a recover", true, false}, {"a copy without its count", false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        os2::testing::FreshRoot root;
        FreshPackageRoot();
        if (c.recovered)
        {
            RecoverAsInstalled(text);
        }
        else
        {
            ASSERT_TRUE(InstallPackage(text));
        }
        EXPECT_EQ(ItemCount(), "2") << m_installed;
        if (c.dropCount)
        {
            const std::size_t at = m_installed.find("ItemCount");
            const std::size_t start = m_installed.rfind('\n', at) + 1;
            m_installed.erase(start, m_installed.find('\n', at) + 1 - start);
            ASSERT_EQ(ItemCount(), "");
        }
        ScriptedEngine engine;
        // The rmdir of C:\\INST\\APP, which still holds ok.txt, fails as it should.
        Modify(engine, {"MOD_B"});
        EXPECT_NE(LogBody().find("OK  Delete Folder Item: <TOOL_B>"), std::string::npos) << LogBody();
        EXPECT_EQ(LogBody().find("Delete Folder:"), std::string::npos) << LogBody();
        EXPECT_EQ(State(), onlyA);
        EXPECT_EQ(ItemCount(), "1") << m_installed;
    }
}

// A member marked read-only is installed read-only; a reinstall keeps the boot drive's backup of
// the config.sys from before the first installation.
TEST_F(PackageFaultTest, ReadOnlyMembersAndTheFirstConfigSysBackup)
{
    ziptest::Member member = ziptest::StoredMember("pk.txt", ziptest::ToBytes("packed"));
    member.externalAttributes = 0x01;
    ziptest::WriteFile(Host("S:\\DISK1\\pk.zi_"), ziptest::BuildArchive({member}));
    const std::string original = ReadHost(HostAnyCase("C:\\config.sys"));
    const std::string text = Package(kPacked, ", F_PK");
    ASSERT_TRUE(InstallPackage(text));
    FILESTATUS3 status{};
    ASSERT_EQ(DosQueryPathInfo("C:\\INST\\APP\\PK.TXT", FIL_STANDARD, &status, sizeof status), 0u);
    EXPECT_TRUE(status.attrFile & FILE_READONLY);
    ASSERT_EQ(DosQueryPathInfo("C:\\INST\\APP\\OK.TXT", FIL_STANDARD, &status, sizeof status), 0u);
    EXPECT_FALSE(status.attrFile & FILE_READONLY);
    const std::string installed = State();
    EXPECT_EQ(ReadHost(HostAnyCase("C:\\config.set")), original);

    {
        // In one run, as the installer reinstalls: the installed copy's removal, then the package.
        ParsedScript old(m_installed), fresh(text);
        ASSERT_TRUE(old.ok && fresh.ok);
        ScriptedEngine engine;
        engine.PrepareUninstall(old.script);
        fresh.script.GetRootModule()->Select(KO_SELECT_DEFAULT);
        engine.PrepareInstall(fresh.script, KO_MODE_STANDALONE, FALSE);
        engine.Execute(m_env);
        // The removal leaves a read-only file, which the extraction replaces.
        EXPECT_NE(LogBody().find("ERR delete C:\\INST\\APP\\pk.txt"), std::string::npos) << LogBody();
        EXPECT_NE(LogBody().find("OK  unzip S:\\DISK1\\pk.zi_"), std::string::npos) << LogBody();
        SaveInstalled(fresh, KO_MODE_STANDALONE);
        ModifyConfigSys(FALSE, m_env.GetInstallDir());
    }
    EXPECT_EQ(State(), installed);
    EXPECT_EQ(ReadHost(HostAnyCase("C:\\config.set")), original);
}
} // namespace
