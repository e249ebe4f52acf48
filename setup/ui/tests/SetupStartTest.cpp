// Start-up: the switches and setup.ini, and where the script is found and how it is read.
#include "setup/ui/tests/SetupFlowSupport.h"

#include "setup/script/KoModule.h"
#include "setup/script/KoScript.h"

#include <initializer_list>

using namespace setuptest;

namespace
{
// Runs the installer's start-up in two steps against files written into a temporary tree: command
// line switches and setup.ini go in first, then the script is searched for and read. ReadOptions
// hands its arguments to the shared application object, whose flags, paths and recorded message
// boxes the tests then check. Tests that need a script go on to Load or FindScript afterwards,
// because the destination switch and the ini source path must be known by then. Files under PKG
// stand beside the program, and SRC is a place that only setup.ini points to.
class SetupStartTest : public SetupFlowTest
{
public:
    // The switches as a command line gives them, after the program's name.
    void ReadOptions(std::initializer_list<const char*> args)
    {
        std::vector<std::string> keep{"setup"};
        keep.insert(keep.end(), args.begin(), args.end());
        // The pointers are taken once keep is complete: a later insert could move the strings and
        // leave them dangling. keep must also outlive the call below.
        std::vector<char*> argv;
        for (std::string& a : keep)
            argv.push_back(a.data());
        // One answer per entry, the program's name included, is more than one box per argument can
        // use up. Ten arguments get eleven answers.
        os2::AnswerMessageBoxes(std::vector<ULONG>(argv.size(), MBID_OK));
        app.ReadOptions(static_cast<int>(argv.size()), argv.data());
        // Leftover answers are dropped so that they cannot answer a box in a later step of the
        // test.
        os2::AnswerMessageBoxes({});
    }
};

const std::string kScript = std::string(kInstallation) + kCarrier + kTwoModules;
} // namespace

TEST_F(SetupStartTest, EachSwitchSetsItsFieldAndABadOneIsReportedAndSkipped)
{
    // Both prefixes and either letter case are accepted, and values come out in upper case, so x
    // is read back as X. A longer word such as /NETWORK does not pass for /NET, and a word without
    // a prefix is refused.
    ReadOptions({"-net", "/NoSlideShow", "/scanremoveabledisks", "/user", "/d:c:\\apps", "/F:x", "/S:5",
                 "/NETWORK", "net", "/X:1"});
    EXPECT_FALSE(app.IsNotNetwork());
    EXPECT_FALSE(app.IsSlideshow());
    EXPECT_TRUE(app.IsRemovableMedia());
    EXPECT_TRUE(app.IsWorkstationSwitch());
    EXPECT_EQ(std::string(app.GetDestinationSwitch().GetStr()), "C:\\APPS");
    EXPECT_EQ(std::string(app.GetFSwitch().GetStr()), "X");
    EXPECT_EQ(app.GetSSwitch(), 5u);
    // One box per refused argument, in command line order. The text quotes the argument in upper
    // case: net is reported as NET.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"The argument /NETWORK is not valid; it is ignored.",
                                                    "The argument NET is not valid; it is ignored.",
                                                    "The argument /X:1 is not valid; it is ignored."}));
}

struct Synonym
{
    const char* arg;
    // The complete state after the one switch, so a spelling that also changed another flag would
    // fail.
    bool notNetwork, slideshow, removable, workstation;
};

class SetupSwitchTest : public SetupStartTest, public ::testing::WithParamInterface<Synonym>
{
};

TEST_P(SetupSwitchTest, EachSpellingOfASwitchTakesItsEffect)
{
    const Synonym& c = GetParam();
    ReadOptions({c.arg});
    EXPECT_EQ(app.IsNotNetwork() != FALSE, c.notNetwork);
    EXPECT_EQ(app.IsSlideshow() != FALSE, c.slideshow);
    EXPECT_EQ(app.IsRemovableMedia() != FALSE, c.removable);
    EXPECT_EQ(app.IsWorkstationSwitch() != FALSE, c.workstation);
    // An unknown spelling would leave a box here, even where the flags happened to match.
    EXPECT_TRUE(BoxTexts().empty());
}

// Without switches the four flags are true, true, false, false. Each row departs from that in just
// one place: /BILD turns the second to false, /remove the third to true.
INSTANTIATE_TEST_SUITE_P(Spellings, SetupSwitchTest,
                         ::testing::Values(Synonym{"/N", false, true, false, false},
                                           Synonym{"/sys", false, true, false, false},
                                           Synonym{"-System", false, true, false, false},
                                           Synonym{"/BILD", true, false, false, false},
                                           Synonym{"/remove", true, true, true, false},
                                           Synonym{"/WORKSTATION", true, true, false, true}));

// The destination switch replaces the script's default directory; "/D:" alone leaves it.
TEST_F(SetupStartTest, TheDestinationSwitchOverridesTheDefaultDirectory)
{
    ReadOptions({"/D:"});
    ASSERT_TRUE(Load(kScript));
    // C:\DEST is the default directory in kScript, so the empty value counted as no destination.
    EXPECT_EQ(std::string(app.GetEnvironment().GetInstallDir().GetStr()), "C:\\DEST");
}

TEST_F(SetupStartTest, ALowerCaseDestinationSwitchGivesItsUpperCaseDirectory)
{
    ReadOptions({"/d:c:\\apps"});
    ASSERT_TRUE(Load(kScript));
    EXPECT_EQ(std::string(app.GetEnvironment().GetInstallDir().GetStr()), "C:\\APPS");
}

// setup.ini: its source path always, its group "extra" only without any argument.
TEST_F(SetupStartTest, SetupIniIsReadWholeOnlyWithoutArguments)
{
    // network=1 works inversely on the flag checked below: it makes IsNotNetwork false.
    Write("PKG/setup.ini", "[Source]\r\nPath=C:\\SRC\r\n[extra]\r\nnetwork=1\r\nremoveable=1\r\n");
    ReadOptions({});
    EXPECT_EQ(std::string(app.GetIniSourcePath().GetStr()), "C:\\SRC");
    EXPECT_EQ(std::string(app.GetEnvironment().GetSourcePath().GetStr()), "C:\\SRC");
    EXPECT_FALSE(app.IsNotNetwork());
    EXPECT_TRUE(app.IsRemovableMedia());
}

TEST_F(SetupStartTest, WithAnArgumentSetupIniGivesOnlyItsSourcePath)
{
    Write("PKG/setup.ini", "[Source]\r\nPath=\r\n[extra]\r\nnetwork=1\r\nremoveable=1\r\n");
    // A source path set beforehand shows that the empty Path overwrites it; otherwise an
    // untouched, empty path would pass as well.
    app.GetEnvironment().SetSourcePath(String("C:\\BEFORE"));
    // /F:x touches neither of the flags checked below, so they keep their defaults unless the
    // group "extra" is read.
    ReadOptions({"/F:x"});
    EXPECT_EQ(app.GetEnvironment().GetSourcePath().Len(), 0) << "an empty Path is the empty source path";
    EXPECT_TRUE(app.IsNotNetwork());
    EXPECT_FALSE(app.IsRemovableMedia());
}

// Where the script is looked for, in order, and what each finding means.
TEST_F(SetupStartTest, TheScriptIsFoundBesideTheProgramThenOnTheIniSourcePath)
{
    Write("SRC/package.scr", kScript);
    Write("PKG/setup.ini", "[Source]\r\nPath=C:\\SRC\r\n");
    ReadOptions({});
    ASSERT_TRUE(app.FindScript());
    EXPECT_TRUE(app.GetEnvironment().IsFreshInstall());
    // The title is the root module's name followed by a blank.
    EXPECT_EQ(std::string(app.GetProductTitle().GetStr()), "Pkg ");
    EXPECT_EQ(std::string(app.GetEnvironment().GetInstallDir().GetStr()), "C:\\DEST");
    // Beside the program it comes first.
    Write("PKG/package.scr",
          std::string(kInstallation) + kCarrier + "Module M_ROOT\n    Name = \"Beside\";\nEnd\n");
    // The script in SRC is still there, so the new title proves the order of the search and that a
    // second search replaces the first result.
    ASSERT_TRUE(app.FindScript());
    EXPECT_EQ(std::string(app.GetProductTitle().GetStr()), "Beside ");
}

TEST_F(SetupStartTest, AnInstalledCopyBesideTheProgramMeansMaintenance)
{
    Write("PKG/install.scr", std::string(kInstallation) + kCarrier + kTwoModules);
    // Reading this file would fail, so success shows that install.scr is taken before it.
    Write("PKG/package.scr", "this is no script");
    ASSERT_TRUE(app.FindScript());
    EXPECT_FALSE(app.GetEnvironment().IsFreshInstall());
    // The directory where the copy was found counts here, not the script's own default C:\DEST.
    EXPECT_EQ(std::string(app.GetEnvironment().GetInstallDir().GetStr()), "C:\\PKG");
    EXPECT_EQ(std::string(app.GetEnvironment().GetWorkDir().GetStr()), "C:\\PKG");
}

TEST_F(SetupStartTest, AScriptBeginningWithABracketIsReadAsAnInfDescription)
{
    // The file keeps the usual script name; its first character alone selects the other format.
    Write("PKG/package.scr", "[program]\r\nname=Tool Suite\r\ninstallpath=C:\\TOOLS\r\n\r\n[disks]\r\n"
                             "disk1=Tool Disk 1\r\n\r\n[files]\r\nfile1=readme.txt,1,y,readme.txt,300,,\r\n");
    ASSERT_TRUE(app.FindScript());
    EXPECT_EQ(std::string(app.GetProductTitle().GetStr()), "Tool Suite ");
}

TEST_F(SetupStartTest, NoScriptOrABadOneIsReportedAndStartFails)
{
    // No file, a syntax error, and a script holding nothing but a data carrier. The last two share
    // one message.
    const struct
    {
        const char* script; // nullptr: none
        const char* box;
    } cases[] = {
        {nullptr, "No setup script was found. The installation is cancelled."},
        {"Module M_ROOT\n    Name = ;\nEnd\n",
         "The setup script cannot be read. The installation is cancelled."},
        {"DataCarrier DISK1\n    Name = \"Disk 1\";\n    DiskNo = 1;\nEnd\n",
         "The setup script cannot be read. The installation is cancelled."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.box);
        // Clears the previous round's script. A missing file is no error for fs::remove, so the
        // first round passes too.
        fs::remove(m_root / "PKG/package.scr");
        if (c.script)
            Write("PKG/package.scr", c.script);
        os2::AnswerMessageBoxes({MBID_OK});
        EXPECT_FALSE(app.FindScript());
        // Stops the test before back() is called on an empty vector, which is undefined.
        ASSERT_FALSE(BoxTexts().empty());
        EXPECT_EQ(BoxTexts().back(), c.box);
    }
}
