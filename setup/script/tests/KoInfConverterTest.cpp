// A realistic INF package description with its reg.inf, converted and checked object by object.
#include "setup/script/KoDataCarrier.h"
#include "setup/script/KoDirectory.h"
#include "setup/script/KoFile.h"
#include "setup/script/KoFolder.h"
#include "setup/script/KoInstallation.h"
#include "setup/script/KoModule.h"
#include "setup/script/KoOs2Objects.h"
#include "setup/script/KoProfile.h"
#include "setup/script/KoRegistry.h"
#include "setup/script/KoScriptWriter.h"
#include "setup/script/tests/KoInfTestSupport.h"
#include "setup/script/tests/KoScriptCompare.h"
#include "setup/services/Os2Services.h"
#include "tools/fs/DirEntry.h"
#include "tools/stream/LuMemoryStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using kotest::ConvertedInf;
using kotest::Describer;
using kotest::Ids;
using kotest::Loaded;
using tools::Std;

namespace
{
// Sections refer to each other by number: filelist=1,2,3 in [module1] means file1 to file3, and
// font1=0,1,0,Tool Sans,9 means file9. In the leading triples, 0,1,0 leads to MODULE1 and 99,99,99
// to the root module, or to no module at all for a profile. Odd blanks, mixed case, the empty line
// inside [progmod1] and the entries with no target are deliberate input with expectations below,
// so tidying this text changes what the tests cover. Adjacent literals without \r\n form one INF
// line.
const char kSuiteInf[] =
    "[program]\r\n"
    "name=Tool Suite\r\n"
    "installpath=C:\\TOOLS\r\n"
    "updatefor=Tool Suite 1.0\r\n"
    "forceoverwrite=1\r\n"
    "keepoldversion=1\r\n"
    "\r\n"
    "[disks]\r\n"
    "disk1=Tool Suite Disk 1\r\n"
    "disk2= Tool Suite Disk 2\r\n"
    "\r\n"
    "[files]\r\n"
    "file1=bin\\tool.exe,1,p,tool.zip,1200,010297,1230\r\n"
    "file2=bin\\toolres.dll,2,f,sub\\toolres.zip,5400,150398,0915\r\n"
    "file3=readme.txt,1,y,readme.txt,300,,\r\n"
    "file4=C:\\OS2\\DLL\\toolhook.dll,1,g,hook.zip,800,311296,2359\r\n"
    "file5=bin\\big.dat,1,x,big.zip,3000,010197,1200\r\n"
    "file6=big1.dat,1,p,big1.zip,1500,010197,1200\r\n"
    "file7=big2.dat,2,p,big2.zip,1500,010197,1200\r\n"
    "file8=fonts\\tool.pfb,1,p,fonts.zip,100,010197,1200\r\n"
    "file9=fonts\\toolfont.fon,1,p,fonts2.zip,100,010197,1200\r\n"
    "file10=old.cfg,1,c,old.cfg,0,,\r\n"
    "file11=toolsys.dll,1,a,sys.zip,50,010197,1200\r\n"
    "\r\n"
    "[copy]\r\n"
    "file5=5,6,7\r\n"
    "\r\n"
    "[ossystem]\r\n"
    "files=4\r\n"
    "\r\n"
    "[system]\r\n"
    "files=11\r\n"
    "\r\n"
    "[directories]\r\n"
    "dir1=0,C:\\TOOLS\\DATA\r\n"
    "dir2=1,C:\\TOOLS\\SHARED\r\n"
    "\r\n"
    "[archieve1]\r\n"
    "\r\n"
    "[progmod1]\r\n"
    "name = Tools\r\n"
    "description = The tools\r\n"
    "\r\n"
    "sublist=1,2\r\n"
    "\r\n"
    "[module1]\r\n"
    "name = Core\r\n"
    "description = Core files\r\n"
    "filelist = 1, 2, 3\r\n"
    "\r\n"
    "[module2]\r\n"
    "name = Extras\r\n"
    "description = Extra files\r\n"
    "sublist=1\r\n"
    "\r\n"
    "[option1]\r\n"
    "name = Samples\r\n"
    "description = Sample files\r\n"
    "filelist=5\r\n"
    "\r\n"
    "[minimal]\r\n"
    "progmodlist=1\r\n"
    "modulelist=1\r\n"
    "\r\n"
    "[default]\r\n"
    "progmodlist=1\r\n"
    "modulelist=1,2\r\n"
    "optionlist=1\r\n"
    "\r\n"
    "[fonts]\r\n"
    "font1=0,1,0,Tool Sans,9\r\n"
    "font2=0,1,0,Tool Type,8\r\n"
    "\r\n"
    "[profiles]\r\n"
    "profile1=0,1,0,TOOLINI,C:\\TOOLS\\tool.ini,progpath\r\n"
    "profile2=99,99,99,VERSIONSKONTROLLE;x;nd,C:\\TOOLS\\version.ini,progpath\r\n"
    "profile3=0,1,0,SYSINI,os2.ini,ossystem\r\n"
    "profile4=0,1,0,SKIPPED,-,progpath\r\n"
    "\r\n"
    "[TOOLINI]\r\n"
    "Line1=0,1,0,Settings, Language ,English\r\n"
    "Line2=99,99,99,Settings,Path, C:\\TOOLS,C:\\TOOLS\\BIN \r\n"
    "\r\n"
    "[VERSIONSKONTROLLE]\r\n"
    "Line1=99,99,99,Tool Suite,Version,2.0\r\n"
    "\r\n"
    "[progman]\r\n"
    "Line1=0,1,0,Tool Suite,Tool,C:\\TOOLS\\BIN\\TOOL.EXE\r\n"
    "Line2=0,1,0,autostart, Tool Agent,C:\\TOOLS\\BIN\\tool.exe\r\n"
    "Line3=0,1,0,Tool Suite,Missing,C:\\TOOLS\\BIN\\NONE.EXE\r\n"
    "\r\n"
    "[folder]\r\n"
    "Line1=0,0,0,0,<TOOL_FOLDER>,Tool Suite\r\n"
    "\r\n"
    "[wps]\r\n"
    "Line1= 0,1,0,0,toolres.dll,ToolClass\r\n"
    "\r\n"
    "[objects]\r\n"
    "Line1=0,1,0,<TOOL_FOLDER>;Tool Editor,<TOOL_EDIT>;WPProgram;<WP_START>,"
    "C:\\TOOLS\\BIN\\TOOL.EXE;x,ASSOCFILTER=*.tdt;ASSOCTYPE=Tool Data;ICONFILE=\\tooldata.ico\\\r\n"
    "Line2=0,1,0,<TOOL_FOLDER>;Tool Viewer,<TOOL_VIEW>;ToolClass,C:\\TOOLS\\BIN\\TOOL.EXE,"
    "ASSOCTYPE=Tool Data\r\n"
    "\r\n"
    "[templates]\r\n"
    "Line1=0,1,0,0,<TOOL_TEMPLATE>;ToolClass,tooltpl.ico\r\n"
    "\r\n"
    "[ea]\r\n"
    "line1=Tool Data,1,2\r\n"
    "\r\n"
    "[application]\r\n"
    "Line1=0,0,0,0,tool.exe,TLvr\r\n"
    "\r\n"
    "[registration database]\r\n"
    "Line1=0,1,0,HKEY_CLASSES_ROOT\\.tdt##Content Type, application/x-tool\r\n"
    "Line2=99,99,99,HKEY_LOCAL_MACHINE\\SOFTWARE\\Tool\\2.0,installed\r\n"
    "\r\n"
    "[clsid-section]\r\n"
    "Line1={1234}\r\n"
    "Line2={5678}\r\n"
    "\r\n"
    "[clsid-keys]\r\n"
    "Line1=CLSID\\from,CLSID\\to\r\n";

// Its line and font numbers start at 1 again, while its file number 20 stays clear of file1 to
// file11 in the description. The [fonts] entry points at that file so that a test can tell whether
// the section was read.
const char kSuiteRegistry[] = "[registration database]\r\n"
                              "Line1=0,1,0,HKEY_LOCAL_MACHINE\\SOFTWARE\\Tool\\Plugins,enabled\r\n"
                              "\r\n"
                              "[files]\r\n"
                              "file20=plugins\\plug.dll,1,p,plug.zip,10,010197,1200\r\n"
                              "\r\n"
                              "[fonts]\r\n"
                              "font1=0,1,0,Plug,20\r\n";

// For lists whose order is not under test. The sort is textual, not numeric, so FILE20 comes
// before FILE4 and an expected list has to be written in that order.
std::vector<std::string> SortedIds(Container& list)
{
    std::vector<std::string> ids = Ids(list);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Googletest builds a new fixture for each TEST_F, so every test converts both texts afresh and
// can change its model without touching another test.
class SuiteInf : public ::testing::Test
{
protected:
    SuiteInf() : inf(kSuiteInf, &registry) {}

    // Reports a missing object under its id but still returns the null pointer, because the fatal
    // ASSERT_ macros cannot be used in a function that returns a value. A caller that must not go
    // on with null needs its own ASSERT_NE, as the table loops below have.
    template <class T> T* Get(const char* id)
    {
        T* object = inf.Get<T>(id);
        EXPECT_NE(object, nullptr) << id;
        return object;
    }
    KoDirectory* Work() { return Get<KoDirectory>("WORKPATH"); }

    // Has to stay declared before inf: members are initialized in declaration order, and the
    // constructor of inf receives a pointer to this string.
    std::string registry = kSuiteRegistry;
    ConvertedInf inf;
};
} // namespace

TEST_F(SuiteInf, InstallationModulesAndDisks)
{
    EXPECT_TRUE(inf.ok);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(inf.builder.errors.empty()) << inf.builder.errors.front();
    // MacCreator belongs to the Macintosh only.
    ASSERT_EQ(inf.builder.warnings.size(), 1u);
    // The size was asserted just before, which makes index 0 valid here. The cause is the
    // [application] line that gives tool.exe the code TLvr.
    EXPECT_NE(inf.builder.warnings[0].find("MacCreator"), std::string::npos);

    KoInstallation* installation = inf.script.GetInstallation();
    ASSERT_NE(installation, nullptr);
    EXPECT_EQ(installation->GetId(), "INSTALLATION");
    EXPECT_EQ(installation->GetDefaultDestPath(), "C:\\TOOLS");
    EXPECT_EQ(installation->GetUpdateFor(), "Tool Suite 1.0");
    EXPECT_TRUE(installation->IsForceOverwrite());
    EXPECT_TRUE(installation->IsKeepOldVersion());
    // No key under [program] stands for this flag, so it is expected to be set without the
    // description asking for it.
    EXPECT_TRUE(installation->IsOs2ModifyPath());

    KoModule* root = Get<KoModule>("ROOT");
    ASSERT_EQ(inf.script.GetRootModule(), root);
    // The root module takes its name from [program], not from a module section.
    EXPECT_EQ(root->GetName(), "Tool Suite");
    EXPECT_TRUE(root->IsDefault());
    EXPECT_EQ(Ids(root->GetSubmodules()), (std::vector<std::string>{"PROGMOD1"}));

    // One expected module per row. Both lists are compared in order, so a row also fixes the
    // sequence in which submodules and files were added.
    struct ModuleCase
    {
        const char* id;
        const char* parent;
        const char* name;
        const char* description;
        bool minimal;
        bool isDefault;
        std::vector<std::string> submodules;
        std::vector<std::string> files;
    };
    // The minimal column follows [minimal], which lists progmod 1 and module 1 only; [default]
    // adds module 2 and option 1, so all four rows are default. MODULE1 gets files 1 to 3 from its
    // filelist, then FILE9 and FILE8 through [fonts], in the order of the font lines and not of
    // the file numbers.
    const ModuleCase modules[] = {
        {"PROGMOD1", "ROOT", "Tools", "The tools", true, true, {"MODULE1", "MODULE2"}, {}},
        {"MODULE1",
         "PROGMOD1",
         "Core",
         "Core files",
         true,
         true,
         {},
         {"FILE1", "FILE2", "FILE3", "FILE9", "FILE8"}},
        {"MODULE2", "PROGMOD1", "Extras", "Extra files", false, true, {"OPTION1"}, {}},
        {"OPTION1", "MODULE2", "Samples", "Sample files", false, true, {}, {"FILE5"}},
    };
    for (const ModuleCase& c : modules)
    {
        KoModule* module = Get<KoModule>(c.id);
        ASSERT_NE(module, nullptr);
        // Compares object identity: the parent must be the very object that the script finds under
        // this id.
        EXPECT_EQ(module->GetParent(), inf.script.Find(String(c.parent))) << c.id;
        EXPECT_EQ(module->GetName(), c.name);
        EXPECT_EQ(module->GetDescription(), c.description);
        EXPECT_EQ(module->IsMinimal(), c.minimal) << c.id;
        EXPECT_EQ(module->IsDefault(), c.isDefault) << c.id;
        EXPECT_EQ(Ids(module->GetSubmodules()), c.submodules) << c.id;
        EXPECT_EQ(Ids(module->GetFiles()), c.files) << c.id;
    }
    // Files that no module lists go to the root module, those of reg.inf too; parts are owned
    // by their whole file.
    EXPECT_EQ(SortedIds(root->GetFiles()),
              (std::vector<std::string>{"FILE10", "FILE11", "FILE20", "FILE4", "FOLDER0_ICO", "FOLDER1_ICO",
                                        "SETUP_ZIP", "TOOLTPLICO"}));

    KoDataCarrier* disk1 = Get<KoDataCarrier>("DISK1");
    EXPECT_EQ(disk1->GetName(), "Tool Suite Disk 1");
    EXPECT_EQ(disk1->GetDiskNo(), 1);
    KoDataCarrier* disk2 = Get<KoDataCarrier>("DISK2");
    // The blank after the equals sign in disk2= is kept, unlike the blanks around module names
    // such as "name = Core".
    EXPECT_EQ(disk2->GetName(), " Tool Suite Disk 2");
    EXPECT_EQ(disk2->GetDiskNo(), 2);
    // file2 names its packed file as sub\toolres.zip on disk 2. The folder part becomes a carrier
    // of its own, which repeats the name and number of disk 2 and holds "sub" as its archive,
    // while the file keeps just toolres.zip as packed name.
    KoDataCarrier* sub = Get<KoDataCarrier>("DISK_SUB");
    EXPECT_EQ(sub->GetName(), " Tool Suite Disk 2");
    EXPECT_EQ(sub->GetDiskNo(), 2);
    EXPECT_EQ(sub->GetArchive(), "sub");
}

TEST_F(SuiteInf, FilesAndDirectories)
{
    KoDirectory* work = Work();
    KoDirectory* bin = Get<KoDirectory>("BIN");
    EXPECT_EQ(bin->GetHostName(), "bin");
    // bin comes from relative file names such as bin\tool.exe, so it is a directory without a
    // parent and is not hung below the work path or C:\TOOLS.
    EXPECT_EQ(bin->GetParent(), nullptr);

    // Dates are written as year, month, day in one number. The INF has day, month and two-digit
    // year, so 150398 becomes 19980315, and the time 0915 becomes hour 9, minute 15. Empty fields,
    // as in file3, give zeros.
    struct FileCase
    {
        const char* id;
        KoObject* dir;
        const char* name;
        const char* packedName;
        const char* carrier;
        ULONG size;
        ULONG date;
        USHORT hour, minute;
        USHORT styles;
    };
    const USHORT packed = KO_FILE_PACKED, keep = KO_FILE_DONT_DELETE, check = KO_FILE_CHECK_VERSION;
    // FILE6 and FILE7 are parts of FILE5: they carry their zip name as file name, have no packed
    // name and lie in the work path, and their two sizes of 1500 add up to the 3000 of the whole.
    // SETUP_ZIP and the three icon files have no line in [files]; the converter adds them itself,
    // all on DISK1.
    const FileCase files[] = {
        {"FILE1", bin, "tool.exe", "tool.zip", "DISK1", 1200, 19970201, 12, 30,
         USHORT(packed | KO_FILE_ARCHIVE)},
        {"FILE2", bin, "toolres.dll", "toolres.zip", "DISK_SUB", 5400, 19980315, 9, 15,
         USHORT(packed | keep | check)},
        {"FILE3", work, "readme.txt", "readme.txt", "DISK1", 300, 0, 0, 0,
         USHORT(keep | KO_FILE_WORKSTATION)},
        {"FILE4", inf.script.Find(String("C__OS2_DLL")), "toolhook.dll", "hook.zip", "DISK1", 800, 19961231,
         23, 59, USHORT(keep | check)},
        {"FILE5", bin, "big.dat", "big.zip", "DISK1", 3000, 19970101, 12, 0, USHORT(packed | keep)},
        {"FILE6", work, "big1.zip", "", "DISK1", 1500, 19970101, 12, 0, packed},
        {"FILE7", work, "big2.zip", "", "DISK2", 1500, 19970101, 12, 0, packed},
        {"FILE8", inf.script.Find(String("PREDEFINED_OSSYSTEMFONTDIR")), "tool.pfb", "fonts.zip", "DISK1",
         100, 19970101, 12, 0, packed},
        {"FILE9", inf.script.Find(String("FONTS")), "toolfont.fon", "fonts2.zip", "DISK1", 100, 19970101, 12,
         0, USHORT(packed | KO_FILE_FONT)},
        {"FILE10", work, "old.cfg", "old.cfg", "DISK1", 0, 0, 0, 0, KO_FILE_DELETE_ONLY},
        {"FILE11", inf.script.Find(String("PREDEFINED_OSSYSTEMDIR")), "toolsys.dll", "sys.zip", "DISK1", 50,
         19970101, 12, 0, USHORT(packed | keep | KO_FILE_DONT_OVERWRITE | check)},
        {"SETUP_ZIP", work, "setup.exe", "setup2.zip", "DISK1", 1000000, 0, 0, 0,
         USHORT(packed | KO_FILE_ARCHIVE)},
        {"FOLDER0_ICO", work, "folder0.ico", "", "DISK1", 0, 0, 0, 0, KO_FILE_DELETE_ONLY},
        {"FOLDER1_ICO", work, "folder1.ico", "", "DISK1", 0, 0, 0, 0, KO_FILE_DELETE_ONLY},
        {"TOOLTPLICO", work, "tooltpl.ico", "", "DISK1", 0, 0, 0, 0, KO_FILE_DELETE_ONLY},
        {"FILE20", inf.script.Find(String("PLUGINS")), "plug.dll", "plug.zip", "DISK1", 10, 19970101, 12, 0,
         packed},
    };
    for (const FileCase& c : files)
    {
        KoFile* file = Get<KoFile>(c.id);
        ASSERT_NE(file, nullptr);
        // Several expected directories come from Find, which gives null for an unknown id. Without
        // this check a wrong id in the table would match a file that has no directory.
        EXPECT_NE(c.dir, nullptr) << c.id;
        EXPECT_EQ(file->GetDir(), c.dir) << c.id;
        EXPECT_EQ(file->GetFileName(), c.name) << c.id;
        EXPECT_EQ(file->GetPackedName(), c.packedName) << c.id;
        EXPECT_EQ(file->GetCarrier(), inf.script.Find(String(c.carrier))) << c.id;
        EXPECT_EQ(file->GetSize(), c.size) << c.id;
        EXPECT_EQ(file->GetDate().GetDate(), c.date) << c.id;
        EXPECT_EQ(file->GetTime().GetHour(), c.hour) << c.id;
        EXPECT_EQ(file->GetTime().GetMin(), c.minute) << c.id;
        // The whole bit set is compared, so a style too many fails just like a missing one.
        EXPECT_EQ(file->GetStyles().GetBits(), c.styles) << c.id;
    }

    // [copy]: the parts of FILE5 in order, each owned once.
    KoFile* whole = Get<KoFile>("FILE5");
    EXPECT_EQ(Ids(whole->GetParts()), (std::vector<std::string>{"FILE6", "FILE7"}));
    // Part numbers count from 1 but list positions from 0: part 1 is FILE6 at position 0, part 2
    // is FILE7 at position 1.
    for (LONG part = 1; part <= 2; ++part)
    {
        KoFile* file = static_cast<KoFile*>(whole->GetParts().GetObject(ULONG(part - 1)));
        EXPECT_EQ(file->GetPartOf(), whole);
        EXPECT_EQ(file->GetPart(), part);
        // The one owner is the whole file. A second one would mean that the part had also been put
        // into a module's file list.
        EXPECT_EQ(file->GetOwnerCount(), 1u);
    }
    // Fonts: a Type 1 font goes to the font directory and remembers where it came from.
    EXPECT_EQ(Get<KoFile>("FILE8")->GetNetDir(), Get<KoDirectory>("FONTS"));
    // The font name loses its blank: "Tool Sans" in [fonts] becomes ToolSans.
    EXPECT_EQ(Get<KoFile>("FILE9")->GetFontName(), "ToolSans");
    // [ossystem] and [system].
    KoDirectory* hookDir = Get<KoDirectory>("C__OS2_DLL");
    // file4 gives the path C:\OS2\DLL, and each colon or backslash in it turns into an underscore
    // in the id, hence C__OS2_DLL. Because [ossystem] lists file 4, the directory hangs below the
    // system's own directory instead of C__OS2, while its id still shows the old path.
    EXPECT_EQ(hookDir->GetParent(), Get<KoDirectory>("PREDEFINED_OSDIR"));
    EXPECT_EQ(hookDir->GetHostName(), "DLL");
    // Moved in the tree too, as a script with that ParentID would have linked it.
    EXPECT_EQ(Ids(Get<KoDirectory>("PREDEFINED_OSDIR")->GetSubdirectories()),
              (std::vector<std::string>{"C__OS2_DLL"}));
    // The former parent stays in the script, but with no children. A directory left in both lists
    // would have two places in the tree.
    EXPECT_EQ(Get<KoDirectory>("C__OS2")->GetSubdirectories().Count(), 0u);
    // The files listed in [ossystem] and [system] install into system directories, yet both have
    // the work path as their network directory.
    EXPECT_EQ(Get<KoFile>("FILE4")->GetNetDir(), work);
    EXPECT_EQ(Get<KoFile>("FILE11")->GetNetDir(), work);
    // [ea] and [application] (MacCreator refused on OS/2).
    KoOs2Creator* creator = Get<KoOs2Creator>("CREATOR_TOOLDATA");
    EXPECT_EQ(Get<KoFile>("FILE1")->GetOs2Creator(), creator);
    EXPECT_EQ(Get<KoFile>("FILE2")->GetOs2Creator(), creator);
    // The refused value must leave the field empty, not half set.
    EXPECT_EQ(Get<KoFile>("FILE1")->GetMacCreator(), "");

    // Directories: the chain of parents, and WORKSTATION for flag 0 outside system directories.
    KoDirectory* drive = Get<KoDirectory>("C_");
    // The root itself, not the drive's current directory.
    EXPECT_EQ(drive->GetHostName(), "C:\\");
    EXPECT_EQ(drive->GetParent(), nullptr);
    KoDirectory* tools = Get<KoDirectory>("C__TOOLS");
    EXPECT_EQ(tools->GetHostName(), "TOOLS");
    EXPECT_EQ(tools->GetParent(), drive);
    KoDirectory* data = Get<KoDirectory>("C__TOOLS_DATA");
    EXPECT_EQ(data->GetParent(), tools);
    // The path is put together from the chain of parents: C:\, then TOOLS, then DATA.
    EXPECT_EQ(Std(data->GetFullPath()), "C:\\TOOLS\\DATA");
    // The name starts at the system directory and not at C:\OS2, which shows that it follows the
    // new parent. The expected text adds DLL straight after the system directory and has a double
    // slash before the file name.
    EXPECT_EQ(Std(Get<KoFile>("FILE4")->GetName()), Std(Os2GetOsDir()) + "DLL//toolhook.dll");
    // dir1 has flag 0 and dir2 flag 1, and both lie under C:\TOOLS, so the flag alone makes the
    // difference between these two.
    EXPECT_TRUE(data->IsWorkstation());
    EXPECT_FALSE(Get<KoDirectory>("C__TOOLS_SHARED")->IsWorkstation());
    EXPECT_EQ(Get<KoDirectory>("C__OS2")->GetParent(), drive);

    // The work path is the current directory; the predefined directories are the system's.
    DirEntry current(FSYS_FLAG_RELROOT);
    current.ToAbs();
    String currentPath = current.GetFull();
    // Drops a trailing backslash so that the text can match the directory's full path. The length
    // test leaves a lone backslash as it is and keeps the index valid for an empty string.
    if (currentPath.Len() > 1 && currentPath[currentPath.Len() - 1] == '\\')
        currentPath.Erase(currentPath.Len() - 1);
    EXPECT_EQ(work->GetFullPath(), currentPath);
    // The expected host names are asked from the system at run time, so the test does not depend
    // on where the system is installed.
    const struct
    {
        const char* id;
        String host;
    } system[] = {{"PREDEFINED_OSDIR", Os2GetOsDir()},
                  {"PREDEFINED_OSSYSTEMDIR", Os2GetSystemDir()},
                  {"PREDEFINED_OSSYSTEMFONTDIR", Os2GetFontDir()}};
    for (const auto& c : system)
    {
        KoDirectory* dir = Get<KoDirectory>(c.id);
        EXPECT_TRUE(dir->IsPredefined());
        EXPECT_TRUE(dir->IsOwnSystemDir());
        EXPECT_EQ(dir->GetHostName(), c.host) << c.id;
    }
    // The converter predefines no program or work directory of its own.
    EXPECT_EQ(inf.script.Find(String("PREDEFINED_PROGDIR")), nullptr);
    EXPECT_EQ(inf.script.Find(String("PREDEFINED_WORKDIR")), nullptr);
}

TEST_F(SuiteInf, ProfilesAndTheirEntries)
{
    KoModule* core = Get<KoModule>("MODULE1");
    KoProfile* toolIni = Get<KoProfile>("TOOLINI");
    // The path C:\TOOLS\tool.ini is split into a directory object and a bare file name. The last
    // field of the line decides the network flag here: progpath sets it, ossystem does not.
    EXPECT_EQ(toolIni->GetProfileName(), "tool.ini");
    EXPECT_EQ(toolIni->GetModule(), core);
    EXPECT_EQ(toolIni->GetDir(), Get<KoDirectory>("C__TOOLS"));
    EXPECT_TRUE(toolIni->IsNetwork());
    // The profile line reads VERSIONSKONTROLLE;x;nd, and only the text before the first semicolon
    // serves as id and as the name of the section with the entries.
    KoProfile* version = Get<KoProfile>("VERSIONSKONTROLLE");
    EXPECT_EQ(version->GetModule(), nullptr);
    EXPECT_TRUE(version->IsNetwork());
    KoProfile* sysIni = Get<KoProfile>("SYSINI");
    // os2.ini is given without a path, so its directory comes from the ossystem field.
    EXPECT_EQ(sysIni->GetDir(), Get<KoDirectory>("PREDEFINED_OSDIR"));
    EXPECT_FALSE(sysIni->IsNetwork());
    // A dash in place of the file name means that no profile is made.
    EXPECT_EQ(inf.script.Find(String("SKIPPED")), nullptr);
    EXPECT_EQ(Ids(core->GetProfiles()), (std::vector<std::string>{"TOOLINI", "SYSINI"}));

    struct ItemCase
    {
        const char* id;
        KoProfile* profile;
        KoModule* module;
        const char* section;
        const char* key;
        const char* value;
        LONG order;
    };
    // An item's id is the profile id plus its line number, and the same number is its order. Keys
    // lose their outer blanks, as " Language " does. The value is all that follows the key's
    // comma, so the comma inside C:\TOOLS,C:\TOOLS\BIN belongs to it and only the blanks at its
    // ends go.
    const ItemCase items[] = {
        {"TOOLINI1", toolIni, core, "Settings", "Language", "English", 1},
        // The root module's entry of a profile with a module goes with the profile.
        {"TOOLINI2", toolIni, core, "Settings", "Path", "C:\\TOOLS,C:\\TOOLS\\BIN", 2},
        {"VERSIONSKONTROLLE1", version, Get<KoModule>("ROOT"), "Tool Suite", "Version", "2.0", 1},
    };
    for (const ItemCase& c : items)
    {
        KoProfileItem* item = Get<KoProfileItem>(c.id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetProfile(), c.profile) << c.id;
        EXPECT_EQ(item->GetModule(), c.module) << c.id;
        EXPECT_EQ(item->GetSection(), c.section) << c.id;
        EXPECT_EQ(item->GetKey(), c.key) << c.id;
        EXPECT_EQ(item->GetValue(), c.value) << c.id;
        EXPECT_EQ(item->GetOrder(), c.order) << c.id;
    }
    // The script points to one entry as its install information, the version line of
    // VERSIONSKONTROLLE. An entry of another profile must not claim that role.
    EXPECT_EQ(inf.script.GetInstallInfo(), Get<KoProfileItem>("VERSIONSKONTROLLE1"));
    EXPECT_FALSE(Get<KoProfileItem>("TOOLINI1")->IsInstallInfo());
}

TEST_F(SuiteInf, DesktopObjects)
{
    KoModule* core = Get<KoModule>("MODULE1");
    KoFile* tool = Get<KoFile>("FILE1");
    KoFolder* autostart = Get<KoFolder>("PREDEFINED_AUTOSTART");
    EXPECT_EQ(autostart->GetOs2Id(), "WP_START");
    KoOs2Class* programClass = Get<KoOs2Class>("PREDEFINED_OS2_PROGRAMCLASS");
    EXPECT_EQ(programClass->GetClassName(), "WPProgram");

    // Two folders with the same visible name are expected: TOOLSUITE from the group name in
    // [progman] and TOOL_FOLDER from the id in [folder]. They must not be merged, since the items
    // below tell them apart.
    KoFolder* group = Get<KoFolder>("TOOLSUITE");
    EXPECT_EQ(group->GetFolderName(), "Tool Suite");
    KoFolder* folder = Get<KoFolder>("TOOL_FOLDER");
    EXPECT_EQ(folder->GetOs2Id(), "TOOL_FOLDER");
    EXPECT_EQ(folder->GetFolderName(), "Tool Suite");
    EXPECT_EQ(folder->GetOs2CloseIcon(), Get<KoFile>("FOLDER0_ICO"));
    EXPECT_EQ(folder->GetOs2OpenIcon(), Get<KoFile>("FOLDER1_ICO"));

    KoOs2Class* toolClass = Get<KoOs2Class>("TOOLCLASS");
    EXPECT_EQ(toolClass->GetClassName(), "ToolClass");
    EXPECT_EQ(toolClass->GetModule(), core);
    // [wps] names the library as toolres.dll without a path, and it has to lead to the file that
    // was listed as bin\toolres.dll.
    EXPECT_EQ(toolClass->GetDll(), Get<KoFile>("FILE2"));
    EXPECT_EQ(Ids(core->GetOs2Classes()), (std::vector<std::string>{"TOOLCLASS"}));

    KoOs2Creator* creator = Get<KoOs2Creator>("CREATOR_TOOLDATA");
    EXPECT_EQ(creator->GetCreatorName(), "Tool Data");
    EXPECT_EQ(creator->GetIcon(), "tooldata.ico");
    EXPECT_EQ(creator->GetIconDir(), Work());

    struct ItemCase
    {
        const char* id;
        const char* name;
        KoObject* folder;
        KoObject* module;
        KoFile* file;
        const char* os2Id;
        KoObject* os2Class;
        KoOs2Creator* creator;
        const char* filters;
        KoObject* reference;
    };
    // Items from [progman] are named after folder and title and have no Os2ID, while those from
    // [objects] use FI_ plus their own id for both. <WP_START> on the Tool Editor line asks for a
    // second item in the autostart folder, which has no file or class and only refers to the
    // first. FI_TOOL_VIEW has no filter because its line gives ASSOCTYPE alone. SETUP_FOLDERITEM
    // is added by the converter and belongs to the root module.
    const ItemCase items[] = {
        {"TOOLSUITETOOL", "Tool", group, core, tool, "", nullptr, nullptr, "", nullptr},
        {"PREDEFINED_AUTOSTARTTOOLAGENT", "Tool Agent", autostart, core, tool, "", nullptr, nullptr, "",
         nullptr},
        {"FI_TOOL_EDIT", "Tool Editor", folder, core, tool, "FI_TOOL_EDIT", programClass, creator, "*.tdt",
         nullptr},
        {"FI_TOOL_EDIT2", "Tool Editor", autostart, core, nullptr, "FI_TOOL_EDIT2", nullptr, nullptr, "",
         inf.script.Find(String("FI_TOOL_EDIT"))},
        // The second line of the same type shares the creator of the first.
        {"FI_TOOL_VIEW", "Tool Viewer", folder, core, tool, "FI_TOOL_VIEW", toolClass, creator, "", nullptr},
        {"SETUP_FOLDERITEM", "Setup", folder, inf.script.Find(String("ROOT")), Get<KoFile>("SETUP_ZIP"),
         "Setup2Beta", programClass, nullptr, "", nullptr},
    };
    for (const ItemCase& c : items)
    {
        KoFolderItem* item = Get<KoFolderItem>(c.id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetItemName(), c.name) << c.id;
        EXPECT_EQ(item->GetFolder(), c.folder) << c.id;
        EXPECT_EQ(item->GetModule(), c.module) << c.id;
        EXPECT_EQ(item->GetFile(), c.file) << c.id;
        EXPECT_EQ(item->GetOs2Id(), c.os2Id) << c.id;
        EXPECT_EQ(item->GetOs2Class(), c.os2Class) << c.id;
        EXPECT_EQ(item->GetOs2Creator(), c.creator) << c.id;
        EXPECT_EQ(item->GetOs2Filters(), c.filters) << c.id;
        EXPECT_EQ(item->GetOs2Reference(), c.reference) << c.id;
    }
    // NONE.EXE matches no file of the description, so its [progman] line must not leave an item
    // behind. The other lines find FILE1 although they write TOOL.EXE in capitals.
    EXPECT_EQ(inf.script.Find(String("TOOLSUITEMISSING")), nullptr);
    // Order counts here: the items of [progman] come before those of [objects], and a reference
    // follows the item it refers to.
    EXPECT_EQ(Ids(core->GetFolderItems()),
              (std::vector<std::string>{"TOOLSUITETOOL", "PREDEFINED_AUTOSTARTTOOLAGENT", "FI_TOOL_EDIT",
                                        "FI_TOOL_EDIT2", "FI_TOOL_VIEW"}));

    KoOs2Template* os2Template = Get<KoOs2Template>("TOOL_TEMPLATE");
    EXPECT_EQ(os2Template->GetTemplateId(), "TOOL_TEMPLATE");
    EXPECT_EQ(os2Template->GetOs2Class(), toolClass);
    // tooltpl.ico is not in [files], so this file object exists only because the template line
    // names it.
    EXPECT_EQ(os2Template->GetIcon(), Get<KoFile>("TOOLTPLICO"));
    // Listed once, although its class joins it to the same module.
    EXPECT_EQ(Ids(core->GetOs2Templates()), (std::vector<std::string>{"TOOL_TEMPLATE"}));
}

TEST_F(SuiteInf, RegistryOfBothFiles)
{
    KoModule* core = Get<KoModule>("MODULE1");
    KoModule* root = Get<KoModule>("ROOT");
    KoObject* classesRoot = Get<KoRegistryItem>("PREDEFINED_HKEY_CLASSES_ROOT");
    KoObject* machine = Get<KoRegistryItem>("PREDEFINED_HKEY_LOCAL_MACHINE");
    // All six root keys must exist, although the two INF texts use only two of them.
    for (const char* name : {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS",
                             "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA"})
    {
        KoRegistryItem* item = Get<KoRegistryItem>((std::string("PREDEFINED_") + name).c_str());
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->IsPredefined());
        EXPECT_EQ(item->GetRootKeyName(), name);
    }
    struct ItemCase
    {
        const char* id;
        KoObject* parent;
        KoModule* module;
        const char* subkey;
        const char* name;
        const char* value;
        bool dontDelete;
    };
    // In the first line ## separates the subkey from the value name, so .tdt##Content Type gives
    // both; without ## the value name stays empty. The 99,99,99 line goes to the root module and
    // is the one that must not be deleted on removal.
    const ItemCase items[] = {
        {"RI1", classesRoot, core, ".tdt", "Content Type", "application/x-tool", false},
        {"RI2", machine, root, "SOFTWARE\\Tool\\2.0", "", "installed", true},
        // reg.inf numbers on after the description.
        {"RI3", machine, core, "SOFTWARE\\Tool\\Plugins", "", "enabled", false},
    };
    for (const ItemCase& c : items)
    {
        KoRegistryItem* item = Get<KoRegistryItem>(c.id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetParent(), c.parent) << c.id;
        EXPECT_EQ(item->GetModule(), c.module) << c.id;
        EXPECT_EQ(item->GetSubkey(), c.subkey) << c.id;
        EXPECT_EQ(item->GetValueName(), c.name) << c.id;
        EXPECT_EQ(item->GetValue(), c.value) << c.id;
        EXPECT_EQ(item->IsDontDelete(), c.dontDelete) << c.id;
        // The two flags are expected to be exact opposites for each of these entries.
        EXPECT_EQ(item->IsDeleteAll(), !c.dontDelete) << c.id;
        EXPECT_FALSE(item->IsPredefined());
    }
    EXPECT_EQ(Ids(core->GetRegistryItems()), (std::vector<std::string>{"RI1", "RI3"}));
    EXPECT_EQ(Ids(root->GetRegistryItems()), (std::vector<std::string>{"RI2"}));

    const char* const subkeys[] = {"{1234}", "{5678}"};
    // [clsid-section] has two lines but [clsid-keys] only one, so both areas share the same pair
    // of keys and differ in the subkey alone.
    for (int i = 0; i < 2; ++i)
    {
        KoRegistryArea* area = Get<KoRegistryArea>(i == 0 ? "RA10" : "RA11");
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->GetModule(), root);
        EXPECT_EQ(area->GetSubkey(), subkeys[i]);
        EXPECT_EQ(area->GetFromKey(), "CLSID\\from");
        EXPECT_EQ(area->GetToKey(), "CLSID\\to");
    }
    EXPECT_EQ(Ids(root->GetRegistryAreas()), (std::vector<std::string>{"RA10", "RA11"}));

    // reg.inf: pass 1 only (its [fonts] is not read), and the stream stays open on it.
    EXPECT_FALSE(Get<KoFile>("FILE20")->GetStyles().Has(KO_FILE_FONT));
    // The single owner is the root module, which takes in files that no module lists.
    EXPECT_EQ(Get<KoFile>("FILE20")->GetOwnerCount(), 1u);
    EXPECT_NE(inf.streamFile.find("reg.inf"), std::string::npos);
}

TEST_F(SuiteInf, WrittenScriptReadsBackIntoTheSameModel)
{
    LuMemoryStream out(1024, 1024);
    KoScriptWriter writer(out);
    ASSERT_TRUE(writer.WriteNew(inf.script, KO_MODE_STANDALONE, String("A:\\"), false));
    // Comes before the buffer is copied, so that the text holds everything that was written.
    out.Flush();
    const std::string text(out.GetData(), out.GetEndOfData());
    Loaded again(text);
    // [progman] gives its groups and items no Os2ID, which a script must have on OS/2; the
    // model takes them all the same.
    EXPECT_FALSE(again.ok);
    // The three are the group TOOLSUITE and its item TOOLSUITETOOL, and the item
    // PREDEFINED_AUTOSTARTTOOLAGENT. Another [progman] line with a known file would raise this
    // number.
    ASSERT_EQ(again.builder.errors.size(), 3u) << text;
    for (const std::string& error : again.builder.errors)
        EXPECT_NE(error.find("is missing Os2ID"), std::string::npos) << error;

    // A script also has the program and work directories that the builder predefines; the
    // converter uses WORKPATH in their place. They are left out of the comparison.
    KoObject* progDir = again.script.Find(String("PREDEFINED_PROGDIR"));
    KoObject* workDir = again.script.Find(String("PREDEFINED_WORKDIR"));
    ASSERT_NE(progDir, nullptr);
    ASSERT_NE(workDir, nullptr);
    Container& roots = again.script.GetRootDirectories();
    // The position is looked up anew for each removal, because taking out the first directory can
    // shift the second.
    roots.Remove(roots.GetPos(progDir));
    roots.Remove(roots.GetPos(workDir));
    // Objects of the two scripts cannot be compared by address, so each is turned into text. The
    // converted side uses the ids that the writer gave out, the other side the ids it read, which
    // makes references match by name. The lambda holds the writer by reference, so the writer must
    // outlive this describer.
    Describer byWriter([&](const KoObject* o) { return Std(writer.GetScriptId(o)); });
    Describer byOwn(kotest::OwnId);
    // Sets make the comparison independent of the order in which objects are visited.
    const std::set<std::string> converted = byWriter.DescribeScript(inf.script);
    std::set<std::string> readBack = byOwn.DescribeScript(again.script);
    // Removal from the root list above does not take the directories out of the script itself, so
    // their own descriptions are erased as well. Erasing a text that is not in the set does
    // nothing.
    readBack.erase(byOwn.Describe(progDir));
    readBack.erase(byOwn.Describe(workDir));
    EXPECT_EQ(converted, readBack) << text;
}
