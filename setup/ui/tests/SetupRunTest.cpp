// The run's beginning: an update into the installation it replaces removes that version
// first, and a run that cannot start says so and ends.
#include "setup/ui/tests/SetupFlowSupport.h"

using namespace setuptest;

namespace
{
// A package that updates the installation its profile entry names.
std::string UpdatePackage(const char* styles)
{
    return std::string(
               "Installation INSTALLATION\n    Mode = STANDALONE;\n    DefaultDestPath = \"C:\\DEST\";\n"
               "    UpdateFor = \"PKG_1\";\n") +
           styles + "End\n" + kCarrier + kRootOnly +
           "Directory DIR_INI\n    HostName = \"C:\\INI\";\nEnd\n"
           "Profile P_INI\n    ModuleID = M_ROOT;\n    Name = \"pkg.ini\";\n    Dir = DIR_INI;\nEnd\n"
           "ProfileItem PI_INFO\n    ModuleID = M_ROOT;\n    ProfileID = P_INI;\n    Section = \"Pkg\";\n"
           "    Key = \"PKG_1\";\n    Value = \"C:\\OLD\";\n    Styles = (INSTALL_INFO);\nEnd\n";
}

// The installed copy of the version in C:\OLD: its one file, old.txt.
const char kPreviousVersion[] = R"(Installation INSTALLATION
    Mode = STANDALONE;
    SourcePath = "C:\PKG";
End
DataCarrier DISK1
    Name = "Disk 1";
    DiskNo = 1;
End
File F_OLD
    Name = "old.txt";
    Dir = PD_PROGDIR;
    Carrier = DISK1;
    Size = 3;
End
Module M_ROOT
    Name = "Pkg";
    Installed = YES;
    Files = (F_OLD);
End
)";
const char kUnreadable[] = "The setup script cannot be read. The installation is cancelled.";

struct PreviousVersion
{
    const char* name;
    const char* styles;
    const char* installed;
    bool oldKept;
    bool updated;
    std::vector<ULONG> events;
};

class SetupUpdateTest : public SetupFlowTest, public ::testing::WithParamInterface<PreviousVersion>
{
};
} // namespace

// Found through its profile entry, the installation in C:\OLD is updated in place: its own files
// go first unless the package keeps the old version; a file of the user's stays either way. An
// installed copy that cannot be read stops the run before anything is done, with a box.
TEST_P(SetupUpdateTest, AnUpdateRemovesThePreviousVersionFirst)
{
    const PreviousVersion& c = GetParam();
    Write("INI/pkg.ini", "[Pkg]\r\nPKG_1=C:\\OLD\r\n");
    Write("OLD/install.scr", c.installed);
    Write("OLD/old.txt", "old");
    Write("OLD/mine.txt", "mine");
    ASSERT_TRUE(Load(UpdatePackage(c.styles)));
    Click("~Next");
    Click("OK"); // the destination shows C:\OLD
    Answer(MBID_OK);
    if (c.updated)
    {
        Click("OK");     // the readme
        Answer(MBID_NO); // no restart
    }
    EXPECT_EQ(Run(), c.events);
    EXPECT_TRUE(app.IsUpdate());
    EXPECT_EQ(Exists("OLD/old.txt"), c.oldKept);
    EXPECT_TRUE(Exists("OLD/mine.txt"));
    EXPECT_EQ(Exists("OLD/a.txt"), c.updated);
    EXPECT_FALSE(Exists("DEST"));
    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front(), c.updated ? "The installation is complete." : kUnreadable);
    fs::remove_all(m_root / "OLD");
    fs::remove_all(m_root / "INI");
}

INSTANTIATE_TEST_SUITE_P(
    Versions, SetupUpdateTest,
    ::testing::Values(
        PreviousVersion{"Removed", "", kPreviousVersion, false, true, {10, 12, 21, 43}},
        PreviousVersion{
            "Kept", "    Styles = (KEEP_OLD_VERSION);\n", kPreviousVersion, true, true, {10, 12, 21, 43}},
        PreviousVersion{
            "Unreadable", "", "Module M_ROOT\n    Name = ;\nEnd\n", true, false, {10, 12, 21, 42}}),
    [](const ::testing::TestParamInfo<PreviousVersion>& info) { return std::string(info.param.name); });

// An update medium's script without a root module reaches the run and ends there with the
// box, not on an empty main window.
TEST_F(SetupFlowTest, AnUpdateWithoutARootModuleSaysSoAndEnds)
{
    Write("PKG/install.scr", std::string("Installation INSTALLATION\n    Mode = STANDALONE;\n"
                                         "    SourcePath = \"C:\\NEW\";\nEnd\n") +
                                 kCarrier + kRootOnly);
    Write("NEW/package.scr",
          "Installation INSTALLATION\n    Mode = STANDALONE;\n    UpgradeFor = \"PKG_1\";\nEnd\n");
    ASSERT_TRUE(app.FindScript());
    OnPage<MaintenancePage>([](MaintenancePage& page) { page.m_update.Click(); });
    Click("OK"); // the path entry holds the installation's source path
    Answer(MBID_OK);
    EXPECT_EQ(Run(), (std::vector<ULONG>{10, 13, 25, 42}));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{kUnreadable}));
    fs::remove_all(m_root / "NEW");
}
