/*
 * Runs the object and class calls against a temporary root with two mapped drives, and compares
 * their results with the stored objects and with the directories on the host. Each test starts
 * from a fresh desktop, which already has the desktop object and five standard folders. Besides
 * the plain calls, the tests kill a process in the middle of a change, reread the store through a
 * reset root, and damage the store file. Error checks go through LastError, which must be called
 * right after the failing call because reading clears the value.
 */
#include "os2/desktop/Wps.h"

#include "os2/Os2Root.h"
#include "os2/desktop/DesktopStore.h"
#include "os2/desktop/WinError.h"
#include "os2/testing/DesktopTesting.h"
#include "os2/testing/DriveMap.h"
#include "os2/testing/Os2Testing.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Members are constructed in the order they are declared, reset before root, and the drive map is
// set last. C is the boot drive, so the desktop's directory appears on the host as c/DESKTOP.
struct Root
{
    Root() { os2::testing::UseDriveMap("[C]\npath=c\nboot=1\n[D]\npath=d\n"); }
    std::string Host(const std::string& rel) const { return root.Path() + "/" + rel; }
    os2::testing::ResetGuard reset;
    os2::testing::FreshRoot root;
};

// Drops the severity and keeps the low 16 bits, so that the result compares directly with the
// WPERR_ constants.
USHORT LastError()
{
    return ERRORIDERROR(WinGetLastError(0));
}

// A missing object marks the test as failed but does not stop it; the caller then goes on with a
// default object.
os2::DesktopObject Get(const char* id)
{
    os2::DesktopObject o;
    EXPECT_TRUE(os2::testing::DesktopObjectById(id, o)) << id;
    return o;
}
} // namespace

TEST(Wps, TheDesktopIsThereFromTheStart)
{
    Root root;
    const HOBJECT desk = WinQueryObject("<WP_DESKTOP>");
    ASSERT_NE(desk, 0u);
    // Object ids are found without regard to case.
    EXPECT_EQ(WinQueryObject("<wp_desktop>"), desk);
    const os2::DesktopObject o = Get("<WP_DESKTOP>");
    EXPECT_EQ(o.className, "WPDesktop");
    EXPECT_EQ(o.directory, "C:\\DESKTOP");
    EXPECT_TRUE(std::filesystem::is_directory(root.Host("c/DESKTOP")));
    EXPECT_FALSE(WinDestroyObject(desk));
    EXPECT_EQ(LastError(), WPERR_INVALID_OBJECT);
    EXPECT_EQ(WinQueryObject("<NONE>"), 0u);
    EXPECT_EQ(LastError(), WPERR_OBJECT_NOT_FOUND);
}

TEST(Wps, AFreshDesktopHasTheStandardFolders)
{
    Root root;
    struct Folder
    {
        const char* id;
        const char* title;
        const char* location;
        const char* host;
    };
    // Each host path follows from the location and the title: the '/' in "OS/2 System" becomes
    // '_', and the folders located in <WP_OS2SYS> lie inside its directory.
    const Folder folders[] = {
        {"<WP_OS2SYS>", "OS/2 System", "<WP_DESKTOP>", "c/DESKTOP/OS_2 System"},
        {"<WP_CONFIG>", "System Setup", "<WP_OS2SYS>", "c/DESKTOP/OS_2 System/System Setup"},
        {"<WP_PROMPTS>", "Command Prompts", "<WP_OS2SYS>", "c/DESKTOP/OS_2 System/Command Prompts"},
        {"<WP_START>", "Startup", "<WP_OS2SYS>", "c/DESKTOP/OS_2 System/Startup"},
        {"<WP_TEMPS>", "Templates", "<WP_DESKTOP>", "c/DESKTOP/Templates"},
    };
    for (const Folder& f : folders)
    {
        ASSERT_NE(WinQueryObject(f.id), 0u) << f.id;
        const os2::DesktopObject o = Get(f.id);
        EXPECT_EQ(o.className, "WPFolder") << f.id;
        EXPECT_EQ(o.title, f.title) << f.id;
        EXPECT_EQ(o.location, f.location) << f.id;
        EXPECT_TRUE(std::filesystem::is_directory(root.Host(f.host))) << f.host;
    }
    // What a package puts into the start-up folder goes there on a fresh machine.
    const HOBJECT program =
        WinCreateObject("WPProgram", "Tool", "EXENAME=C:\\T.EXE;OBJECTID=<TOOL>", "<WP_DESKTOP>", 0);
    ASSERT_NE(program, 0u);
    // The creation fails unless <WP_START> is a folder with a directory, so this also shows that
    // the standard folder can be used as a location.
    EXPECT_NE(WinCreateObject("WPShadow", "Tool", "SHADOWID=<TOOL>;OBJECTID=<TOOL_START>", "<WP_START>", 0),
              0u);
    EXPECT_EQ(Get("<TOOL_START>").location, "<WP_START>");
}

// A kill at any step of a folder's creation leaves a desktop whose next creation of the folder
// gives the folder its own directory and leaves no temporary store behind.
TEST(Wps, AKillInsideAChangeIsMendedByTheNextOne)
{
    for (ULONG step = 1; step <= 3; ++step)
    {
        SCOPED_TRACE(testing::Message() << "killed at step " << step);
        Root root;
        ASSERT_NE(WinQueryObject("<WP_DESKTOP>"), 0u);
        // The change runs in a child, so that the kill ends only that process while the files it
        // wrote stay for the parent to find.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            // If the kill does not come, the child leaves with _exit, which skips the parent's
            // test code and exit handlers, and the signal check below fails.
            os2::EndProcessAtDesktopStep(step);
            WinCreateObject("WPFolder", "App", "OBJECTID=<APP>", "<WP_DESKTOP>", CO_REPLACEIFEXISTS);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        // The replace flag lets the same call succeed whether or not the killed child got as far
        // as saving <APP>.
        ASSERT_NE(WinCreateObject("WPFolder", "App", "OBJECTID=<APP>", "<WP_DESKTOP>", CO_REPLACEIFEXISTS),
                  0u);
        // A directory left without an owner must be taken over. Had it counted as taken, the
        // folder would have become "App 2".
        EXPECT_EQ(Get("<APP>").directory, "C:\\DESKTOP\\App");
        EXPECT_TRUE(std::filesystem::is_directory(root.Host("c/DESKTOP/App")));
        EXPECT_FALSE(std::filesystem::exists(root.Host("c/DESKTOP/App 2")));
        for (const auto& entry : std::filesystem::directory_iterator(root.root.Path()))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

TEST(Wps, CreationFlagsDecideAboutAnExistingObject)
{
    Root root;
    const HOBJECT first =
        WinCreateObject("WPProgram", "One", "EXENAME=a.exe;OBJECTID=<P>", "<WP_DESKTOP>", CO_FAILIFEXISTS);
    ASSERT_NE(first, 0u);
    // The refused creation must leave <P> as it was, which the title "One" further down confirms.
    EXPECT_EQ(WinCreateObject("WPProgram", "Two", "OBJECTID=<P>", "<WP_DESKTOP>", CO_FAILIFEXISTS), 0u);
    EXPECT_EQ(LastError(), WPERR_ALREADY_EXISTS);
    // Update: the settings merge, the title stays.
    EXPECT_EQ(WinCreateObject("WPProgram", "Three", "PARAMETERS=-x;OBJECTID=<P>", "<WP_DESKTOP>",
                              CO_UPDATEIFEXISTS),
              first);
    EXPECT_EQ(Get("<P>").title, "One");
    EXPECT_EQ(Get("<P>").Setting("EXENAME"), "a.exe");
    EXPECT_EQ(Get("<P>").Setting("PARAMETERS"), "-x");
    const HOBJECT replaced =
        WinCreateObject("WPProgram", "Four", "OBJECTID=<P>", "<WP_DESKTOP>", CO_REPLACEIFEXISTS);
    ASSERT_NE(replaced, 0u);
    // Replacing removes the old object and draws a new handle, so the old handle no longer finds
    // anything.
    EXPECT_NE(replaced, first);
    EXPECT_EQ(Get("<P>").title, "Four");
    // Nothing of the old settings carries over, as the new object is built from its own setup
    // alone.
    EXPECT_EQ(Get("<P>").Setting("EXENAME"), "");
    EXPECT_EQ(WinCreateObject("WPProgram", "x", "OBJECTID=<Q>", "<WP_DESKTOP>", 7), 0u);
    EXPECT_EQ(LastError(), WPERR_INVALID_FLAGS);
    EXPECT_EQ(WinCreateObject("WPProgram", "x", "OBJECTID=Q", "<WP_DESKTOP>", 0), 0u);
    EXPECT_EQ(LastError(), WPERR_INVALID_OBJECTID);
    // A program is no folder.
    EXPECT_EQ(WinCreateObject("WPProgram", "x", "OBJECTID=<Q>", "<P>", 0), 0u);
    EXPECT_EQ(LastError(), WPERR_INVALID_FOLDER);
    // Objects without an id are allowed, and never found by one.
    EXPECT_NE(WinCreateObject("WPProgram", "Anon", "EXENAME=b.exe", "<WP_DESKTOP>", 0), 0u);
    EXPECT_NE(WinCreateObject("WPProgram", "Anon", "EXENAME=b.exe", "<WP_DESKTOP>", 0), 0u);
    // Beside the desktop and its five standard folders.
    EXPECT_EQ(os2::testing::DesktopObjects().size(), 9u);
}

TEST(Wps, FoldersAreDirectoriesAndGoWithTheirContents)
{
    Root root;
    // The ':' becomes '_' and the '^' a blank. <B> has the same title, and as the first directory
    // is claimed it gets the number 2.
    ASSERT_NE(WinCreateObject("WPFolder", "My: App^Tools", "OBJECTID=<A>", "<WP_DESKTOP>", 0), 0u);
    ASSERT_NE(WinCreateObject("WPFolder", "My: App^Tools", "OBJECTID=<B>", "<WP_DESKTOP>", 0), 0u);
    ASSERT_NE(WinCreateObject("WPFolder", "Inner", "OBJECTID=<C>", "<A>", 0), 0u);
    ASSERT_NE(WinCreateObject("WPProgram", "Prog", "OBJECTID=<D>", "<C>", 0), 0u);
    EXPECT_EQ(Get("<A>").directory, "C:\\DESKTOP\\My_ App Tools");
    EXPECT_EQ(Get("<B>").directory, "C:\\DESKTOP\\My_ App Tools 2");
    EXPECT_TRUE(std::filesystem::is_directory(root.Host("c/DESKTOP/My_ App Tools/Inner")));
    // Renamed by a new id, its contents follow.
    ASSERT_TRUE(WinSetObjectData(WinQueryObject("<A>"), "OBJECTID=<A2>;ICONFILE=x.ico"));
    EXPECT_EQ(Get("<C>").location, "<A2>");
    // <B> is in use, so the change is refused and <A2> keeps its id for the steps below.
    EXPECT_FALSE(WinSetObjectData(WinQueryObject("<A2>"), "OBJECTID=<B>"));
    EXPECT_EQ(LastError(), WPERR_INVALID_OBJECTID);
    // A folder cannot replace itself into its own contents.
    EXPECT_EQ(WinCreateObject("WPFolder", "Loop", "OBJECTID=<A2>", "<C>", CO_REPLACEIFEXISTS), 0u);
    EXPECT_EQ(LastError(), WPERR_INVALID_FOLDER);
    // Takes <D>, <C> and <A2> in that order, so that Inner is gone before the directory around it
    // is deleted. <B> is beside it and stays.
    EXPECT_TRUE(WinDestroyObject(WinQueryObject("<A2>")));
    EXPECT_EQ(WinQueryObject("<C>"), 0u);
    EXPECT_EQ(WinQueryObject("<D>"), 0u);
    EXPECT_FALSE(std::filesystem::exists(root.Host("c/DESKTOP/My_ App Tools")));
    EXPECT_TRUE(std::filesystem::exists(root.Host("c/DESKTOP/My_ App Tools 2")));
    // A handle that no object has fails in both calls.
    EXPECT_FALSE(WinDestroyObject(987654));
    EXPECT_FALSE(WinSetObjectData(987654, "X=1"));
}

TEST(Wps, TheStoreKeepsRawAndParsedSetupsAcrossRestarts)
{
    Root root;
    // The setup mixes an escaped semicolon, an empty piece, a piece without '=' and one without a
    // key.
    ASSERT_NE(WinCreateObject("WPProgram", "Line\nbreak 100%",
                              "EXENAME=a.exe;PARAMETERS=x^;y;;NOVALUE;=z;OBJECTID=<P>", "<WP_DESKTOP>", 0),
              0u);
    ASSERT_TRUE(WinSetObjectData(WinQueryObject("<P>"), "EXENAME=b.exe"));
    // Nothing but the store itself is left in the root.
    for (const auto& entry : std::filesystem::directory_iterator(root.root.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    // A new root on the same directory reads what the old one wrote.
    os2::SetRootDir(root.root.Path());
    const os2::DesktopObject o = Get("<P>");
    EXPECT_EQ(o.title, "Line\nbreak 100%");
    // The raw text keeps every piece as written, with the later change appended after a semicolon.
    EXPECT_EQ(o.setup, "EXENAME=a.exe;PARAMETERS=x^;y;;NOVALUE;=z;OBJECTID=<P>;EXENAME=b.exe");
    // The parsed list has "x^;y" as "x;y", lacks the pieces without a key or a value sign, and
    // shows EXENAME once, in its first place with the new value.
    const std::vector<std::pair<std::string, std::string>> settings = {
        {"EXENAME", "b.exe"}, {"PARAMETERS", "x;y"}, {"OBJECTID", "<P>"}};
    EXPECT_EQ(o.settings, settings);
    // A damaged store loses what it cannot read, never the desktop.
    std::ofstream(os2::DesktopStorePath()) << "garbage\n[object]\nhandle=x\n[class]\nmodule=m\n";
    EXPECT_NE(WinQueryObject("<WP_DESKTOP>"), 0u);
    EXPECT_EQ(WinQueryObject("<P>"), 0u);
}

TEST(Wps, ClassesNeedTheirModuleAndAreListed)
{
    Root root;
    std::ofstream(root.Host("d/CLS.DLL")) << "MZ";
    EXPECT_FALSE(WinRegisterObjectClass("Mine", "D:\\NONE.DLL"));
    EXPECT_EQ(LastError(), WPERR_CLSLOADMOD_FAILED);
    EXPECT_FALSE(WinRegisterObjectClass("", "D:\\CLS.DLL"));
    EXPECT_EQ(LastError(), WPERR_INVALID_CLASS);
    // The file is CLS.DLL, so the name given here is found only by the second try with ".DLL"
    // added.
    ASSERT_TRUE(WinRegisterObjectClass("Mine", "D:\\CLS"));
    ULONG size = 0;
    ASSERT_TRUE(WinEnumObjectClasses(nullptr, &size));
    // Dividing rounds down, so one more element makes sure the buffer holds all the bytes: a size
    // of 10 would give 3 elements, or 12 bytes.
    std::vector<ULONG> buffer(size / 4 + 1);
    // One byte short is the closest case that must fail, and the call must then put the full size
    // back into the variable.
    ULONG small = size - 1;
    EXPECT_FALSE(WinEnumObjectClasses(reinterpret_cast<POBJCLASS>(buffer.data()), &small));
    EXPECT_EQ(small, size);
    EXPECT_EQ(LastError(), WPERR_BUFFER_TOO_SMALL);
    ASSERT_TRUE(WinEnumObjectClasses(reinterpret_cast<POBJCLASS>(buffer.data()), &size));
    std::vector<std::string> names;
    std::string mineModule;
    // Walks the chain as a caller would, ending at the null pNext of the last record.
    for (POBJCLASS c = reinterpret_cast<POBJCLASS>(buffer.data()); c; c = c->pNext)
    {
        names.push_back(c->pszClassName);
        if (names.back() == "Mine")
            mineModule = c->pszModName;
    }
    // The shell's classes are listed first and the registered ones after them, so the only
    // registered class comes last.
    EXPECT_EQ(names.back(), "Mine");
    EXPECT_EQ(mineModule, "D:\\CLS");
    EXPECT_NE(std::find(names.begin(), names.end(), "WPFolder"), names.end());
    EXPECT_FALSE(WinDeregisterObjectClass("WPProgram"));
    EXPECT_EQ(LastError(), WPERR_PROTECTED_CLASS);
    EXPECT_TRUE(WinDeregisterObjectClass("Mine"));
    // The second removal finds nothing, which is an error and not a silent success.
    EXPECT_FALSE(WinDeregisterObjectClass("Mine"));
    EXPECT_EQ(LastError(), WPERR_INVALID_CLASS);
    // Without a size pointer there is nowhere to report the size, so even the size query fails.
    EXPECT_FALSE(WinEnumObjectClasses(nullptr, nullptr));
}
