/*
 * Runs the desktop object, class and font services against a test root whose host directories
 * stand for drives, then compares what they stored with what was asked for. A case acts through an
 * Os2 call and looks at the outcome by another way: the desktop store, the host file system, the
 * user profile or the recorded font loads. A Root is made first in each test and holds the state
 * that the later calls build on, so the order of calls within a test matters.
 */
#include "setup/services/Os2Services.h"

#include "os2/DosDisk.h"
#include "os2/Prf.h"
#include "os2/desktop/WinError.h"
#include "os2/desktop/Wps.h"
#include "os2/testing/DesktopTesting.h"
#include "setup/services/tests/ServicesGui.h"
#include "setup/services/tests/ServicesTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

using servicestest::Root;
using tools::Std;

namespace
{
// Uses EXPECT because a function that returns a value cannot hold a fatal ASSERT. An unknown id
// therefore marks the test as failed but still gives back a default object, and the caller's
// comparisons go on to run against that.
os2::DesktopObject Object(const char* id)
{
    os2::DesktopObject o;
    EXPECT_TRUE(os2::testing::DesktopObjectById(id, o)) << id;
    return o;
}
} // namespace

// Each case creates one object; the store then holds its class, title, location and setup string.
TEST(Os2DesktopObjects, CreationsWriteTheirSetupStrings)
{
    Root root;
    struct Case
    {
        const char* what;
        std::function<BOOL()> create;
        const char* id;
        const char* className;
        const char* title;
        const char* location;
        // Compared as one whole string, so the order of the settings counts as well as their
        // values: ICONFILE, ICONNFILE, OBJECTID for folders, and EXENAME, OBJECTID, ASSOCTYPE,
        // ASSOCFILTER for programs. An empty argument must leave out its key altogether.
        const char* setup;
    };
    // The cases share one root and build on each other: EDIT and TOOL are put into the APP folder
    // of the first case, and the shadow refers to EDIT. Moving a case ahead of the one it needs
    // would make its creation fail.
    const Case cases[] = {
        {"folder with both icons", [] { return Os2CreateFolder("APP", "My App", "D:\\o.ico", "D:\\c.ico"); },
         "<APP>", "WPFolder", "My App", "<WP_DESKTOP>",
         "ICONFILE=D:\\c.ico;ICONNFILE=1,D:\\o.ico;OBJECTID=<APP>"},
        {"folder with the open icon only", [] { return Os2CreateFolder("OPEN", "Open", "D:\\o.ico", ""); },
         "<OPEN>", "WPFolder", "Open", "<WP_DESKTOP>", "ICONNFILE=1,D:\\o.ico;OBJECTID=<OPEN>"},
        {"folder with the closed icon only", [] { return Os2CreateFolder("SHUT", "Shut", "", "D:\\c.ico"); },
         "<SHUT>", "WPFolder", "Shut", "<WP_DESKTOP>", "ICONFILE=D:\\c.ico;OBJECTID=<SHUT>"},
        {"folder without icons", [] { return Os2CreateFolder("BARE", "Bare", "", ""); }, "<BARE>", "WPFolder",
         "Bare", "<WP_DESKTOP>", "OBJECTID=<BARE>"},
        {"program with type and filters",
         [] {
             return Os2CreateProgramObject("APP", "EDIT", "Editor", "WPProgram", "Plain Text", "D:\\e.exe",
                                           "*.txt");
         },
         "<EDIT>", "WPProgram", "Editor", "<APP>",
         "EXENAME=D:\\e.exe;OBJECTID=<EDIT>;ASSOCTYPE=Plain Text;ASSOCFILTER=*.txt"},
        {"program without type and filters",
         [] { return Os2CreateProgramObject("APP", "TOOL", "Tool", "WPProgram", "", "D:\\t.exe", ""); },
         "<TOOL>", "WPProgram", "Tool", "<APP>", "EXENAME=D:\\t.exe;OBJECTID=<TOOL>"},
        {"program with filters only",
         [] {
             // The location is passed as a bare id and stored in angle brackets, just like an
             // object's own id: WP_DESKTOP becomes <WP_DESKTOP>.
             return Os2CreateProgramObject("WP_DESKTOP", "VIEW", "View", "WPProgram", "", "D:\\v.exe",
                                           "*.a,*.b");
         },
         "<VIEW>", "WPProgram", "View", "<WP_DESKTOP>",
         "EXENAME=D:\\v.exe;OBJECTID=<VIEW>;ASSOCFILTER=*.a,*.b"},
        {"shadow", [] { return Os2CreateShadow("WP_DESKTOP", "EDITSH", "Editor", "EDIT"); }, "<EDITSH>",
         "WPShadow", "Editor", "<WP_DESKTOP>", "SHADOWID=<EDIT>;OBJECTID=<EDITSH>"},
    };
    for (const Case& c : cases)
    {
        // Fatal, since later cases may need this object as their folder or target.
        ASSERT_TRUE(c.create()) << c.what;
        const os2::DesktopObject o = Object(c.id);
        EXPECT_EQ(o.className, c.className) << c.what;
        EXPECT_EQ(o.title, c.title) << c.what;
        EXPECT_EQ(o.location, c.location) << c.what;
        EXPECT_EQ(o.setup, c.setup) << c.what;
        // The service takes the id without its brackets. For "<APP>" the length is 5, so 3
        // characters from offset 1 give "APP".
        EXPECT_TRUE(Os2ObjectExists(std::string(c.id + 1, std::strlen(c.id) - 2).c_str())) << c.what;
    }
    // Folders are directories on the desktop.
    EXPECT_TRUE(std::filesystem::is_directory(root.Host("c/DESKTOP/My App")));
    // Setting picks one key out of the setup string. The comma belongs to the value, as entries
    // are parted by semicolons.
    EXPECT_EQ(Object("<APP>").Setting("ICONNFILE"), "1,D:\\o.ico");
    EXPECT_EQ(Object("<EDIT>").Setting("ASSOCTYPE"), "Plain Text");
    // No object in an unknown folder, none of an unknown class.
    EXPECT_FALSE(Os2CreateProgramObject("NOFOLDER", "X", "X", "WPProgram", "", "D:\\x.exe", ""));
    EXPECT_FALSE(Os2CreateProgramObject("APP", "Y", "Y", "NoSuchClass", "", "D:\\y.exe", ""));
    EXPECT_FALSE(Os2ObjectExists("X"));
    EXPECT_FALSE(Os2ObjectExists("Y"));
}

TEST(Os2DesktopObjects, RecreationReplacesAndDestroyTakesTheContents)
{
    Root root;
    ASSERT_TRUE(Os2CreateFolder("APP", "First", "", "D:\\one.ico"));
    ASSERT_TRUE(Os2CreateProgramObject("APP", "EDIT", "Editor", "WPProgram", "", "D:\\e.exe", ""));
    // Same id as the line before, so the second creation has to replace title and program instead
    // of failing or adding a second object.
    ASSERT_TRUE(Os2CreateProgramObject("APP", "EDIT", "Editor 2", "WPProgram", "", "D:\\e2.exe", ""));
    EXPECT_EQ(Object("<EDIT>").title, "Editor 2");
    EXPECT_EQ(Object("<EDIT>").Setting("EXENAME"), "D:\\e2.exe");
    // A re-created folder is a new, empty one.
    ASSERT_TRUE(Os2CreateFolder("APP", "Second", "", ""));
    EXPECT_EQ(Object("<APP>").title, "Second");
    // The first folder had this icon. An empty value shows that settings of the replaced object
    // are not carried over.
    EXPECT_EQ(Object("<APP>").Setting("ICONFILE"), "");
    EXPECT_FALSE(Os2ObjectExists("EDIT"));
    // The directory is named after the title, not the id, so replacing First by Second under the
    // same id must remove one directory and make another.
    EXPECT_FALSE(std::filesystem::exists(root.Host("c/DESKTOP/First")));
    EXPECT_TRUE(std::filesystem::is_directory(root.Host("c/DESKTOP/Second")));
    // A lookup by id could hide a leftover duplicate, so the whole store is counted.
    size_t count = 0;
    for (const os2::DesktopObject& o : os2::testing::DesktopObjects())
        count += o.id == "<APP>";
    EXPECT_EQ(count, 1u);

    // The folder needs contents again, because its re-creation above emptied it; otherwise the
    // check that EDIT goes with its folder would prove nothing.
    ASSERT_TRUE(Os2CreateProgramObject("APP", "EDIT", "Editor", "WPProgram", "", "D:\\e.exe", ""));
    EXPECT_TRUE(Os2DestroyObject("APP"));
    EXPECT_FALSE(Os2ObjectExists("APP"));
    EXPECT_FALSE(Os2ObjectExists("EDIT"));
    EXPECT_FALSE(std::filesystem::exists(root.Host("c/DESKTOP/Second")));
    // Destroying an id that is already gone reports FALSE.
    EXPECT_FALSE(Os2DestroyObject("APP"));
    // The desktop itself stays.
    EXPECT_FALSE(Os2DestroyObject("WP_DESKTOP"));
    EXPECT_TRUE(Os2ObjectExists("WP_DESKTOP"));
}

TEST(Os2DesktopObjects, IconsOfObjectsAndTemplates)
{
    Root root;
    // Calls the system directly to get a setup string with TEMPLATE=YES. Setting the icon
    // afterwards must add ICONFILE and keep that entry.
    ASSERT_TRUE(WinCreateObject("WPDataFile", "Letter", "TEMPLATE=YES;OBJECTID=<LETTER_TPL>", "<WP_DESKTOP>",
                                CO_REPLACEIFEXISTS));
    EXPECT_EQ(Os2SetObjectIcon("LETTER_TPL", "D:\\letter.ico"), 0u);
    const os2::DesktopObject tpl = Object("<LETTER_TPL>");
    EXPECT_EQ(tpl.Setting("ICONFILE"), "D:\\letter.ico");
    EXPECT_EQ(tpl.Setting("TEMPLATE"), "YES");
    // The result is an error id, not a BOOL: 0 means success, so a caller that tests it for truth
    // would read it the wrong way round.
    EXPECT_EQ(Os2SetObjectIcon("NONE", "D:\\x.ico"), MAKEERRORID(SEVERITY_ERROR, WPERR_OBJECT_NOT_FOUND));
}

TEST(Os2DesktopClasses, GiveZeroOrTheLastError)
{
    Root root;
    // The module has to exist before it is registered; the missing one further down is refused
    // with WPERR_CLSLOADMOD_FAILED.
    root.Write("d/MYCLS.DLL", "MZ");
    EXPECT_EQ(Os2RegisterClass("MyClass", "D:\\MYCLS.DLL"), 0u);
    // Registering the same name again succeeds and replaces the module, so one class remains and
    // it carries the path of this second call.
    EXPECT_EQ(Os2RegisterClass("MyClass", "D:\\MYCLS"), 0u);
    ASSERT_EQ(os2::testing::DesktopClasses().size(), 1u);
    EXPECT_EQ(os2::testing::DesktopClasses()[0].module, "D:\\MYCLS");
    EXPECT_EQ(Os2RegisterClass("Other", "D:\\MISSING.DLL"),
              MAKEERRORID(SEVERITY_ERROR, WPERR_CLSLOADMOD_FAILED));
    // A class of the system itself cannot be replaced, even by a module that exists.
    EXPECT_EQ(Os2RegisterClass("WPFolder", "D:\\MYCLS.DLL"),
              MAKEERRORID(SEVERITY_ERROR, WPERR_PROTECTED_CLASS));
    // Objects of a registered class.
    EXPECT_TRUE(Os2CreateProgramObject("WP_DESKTOP", "MINE", "Mine", "MyClass", "", "D:\\m.exe", ""));
    EXPECT_EQ(Os2DeregisterClass("MyClass"), 0u);
    EXPECT_EQ(Os2DeregisterClass("MyClass"), MAKEERRORID(SEVERITY_ERROR, WPERR_INVALID_CLASS));
    EXPECT_TRUE(os2::testing::DesktopClasses().empty());
    // The call that worked for MINE fails once the class is deregistered. The first query below
    // finds that error and the second finds 0.
    EXPECT_FALSE(Os2CreateProgramObject("WP_DESKTOP", "MINE2", "Mine", "MyClass", "", "D:\\m.exe", ""));
    // The error is read once.
    EXPECT_EQ(WinGetLastError(0), MAKEERRORID(SEVERITY_ERROR, WPERR_INVALID_CLASS));
    EXPECT_EQ(WinGetLastError(0), 0u);
}

TEST(Os2Fonts, EntriesOfPmFontsAndTheLoadOfThePathAsGiven)
{
    Root root;
    servicestest::ServicesGui gui;
    // The load is recorded with an anchor block handle, which is compared with that of the running
    // GUI below.
    ASSERT_TRUE(gui.Start());
    root.Write("c/PSFONTS/helv.fon", "font");
    // Drives count from 1 for A, so 3 is C. The font paths below have no drive letter and thus
    // depend on the current drive.
    ASSERT_EQ(DosSetDefaultDisk(3), 0u);
    EXPECT_FALSE(Os2IsFontInstalled("helv.fon", "Helvetica"));
    EXPECT_TRUE(Os2InstallFont("helv.fon", "Helvetica"));
    char value[64] = {};
    // The key is the file name in upper case. The profile value is in upper case too, while the
    // load gets the lower-case path.
    ASSERT_GT(PrfQueryProfileString(HINI_USERPROFILE, "PM_Fonts", "HELV.FON", nullptr, value, sizeof value),
              0u);
    EXPECT_STREQ(value, "\\PSFONTS\\HELV.FON");
    const auto loads = os2::testing::FontLoads();
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].fileName, "\\psfonts\\helv.fon");
    EXPECT_NE(loads[0].hab, 0u);
    EXPECT_EQ(loads[0].hab, gui.Hab());
    // Found by file name in another case and with an empty title, so neither the case nor the
    // title has to match.
    EXPECT_TRUE(Os2IsFontInstalled("HELV.FON", ""));
    // A font file that cannot be read: the entry is written, the load fails.
    EXPECT_FALSE(Os2InstallFont("none.fon", "None"));
    // A FALSE from the install does not mean that the profile is unchanged.
    EXPECT_TRUE(Os2IsFontInstalled("none.fon", ""));

    // Removal takes the profile entry away but leaves the font file on disk, as the checks below
    // show.
    EXPECT_TRUE(Os2RemoveFont("helv.fon", "Helvetica"));
    EXPECT_FALSE(Os2IsFontInstalled("helv.fon", ""));
    ULONG size = 0;
    EXPECT_FALSE(PrfQueryProfileSize(HINI_USERPROFILE, "PM_Fonts", "HELV.FON", &size));
    EXPECT_TRUE(std::filesystem::exists(root.Host("c/PSFONTS/helv.fon")));
    // Removing a font that is not there deletes nothing and gives the profile's answer.
    EXPECT_EQ(Os2RemoveFont("absent.fon", ""),
              PrfWriteProfileString(HINI_USERPROFILE, "PM_Fonts", "ABSENT.FON", ""));
    EXPECT_TRUE(Os2IsFontInstalled("none.fon", ""));
}
