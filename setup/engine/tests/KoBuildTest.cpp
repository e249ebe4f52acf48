// Script text to run list: what the Prepare operations build, in which order, for the cases that
// decide the order of a run.
#include "setup/engine/KoFileActions.h"
#include "setup/engine/tests/BuildTestSupport.h"
#include "setup/engine/tests/EngineTestSupport.h"
#include "setup/script/KoFile.h"
#include "setup/script/KoFolder.h"
#include "setup/script/KoOs2Objects.h"
#include "setup/services/Os2Services.h"

#include <functional>
#include <string>
#include <vector>

using namespace enginetest;

namespace
{
// Puts the same head before each body: three disks, DIR_DATA inside DIR_APP, and DIR_NET beside
// them. A body may use these names without declaring them, but must not declare them again.
std::string Script(const char* mode, const std::string& body)
{
    // The raw string begins with the semicolon that ends the Mode line, so mode is the bare word,
    // such as STANDALONE.
    return std::string("Installation INSTALLATION\n    Mode = ") + mode + R"(;
End
DataCarrier DISK1
    Name = "Disk 1";
    DiskNo = 1;
End
DataCarrier DISK2
    Name = "Disk 2";
    DiskNo = 2;
End
DataCarrier DISK3
    Name = "Disk 3";
    DiskNo = 3;
End
Directory DIR_APP
    ParentID = PD_PROGDIR;
    HostName = "APP";
End
Directory DIR_DATA
    ParentID = DIR_APP;
    HostName = "DATA";
End
Directory DIR_NET
    ParentID = PD_PROGDIR;
    HostName = "NET";
End
)" + body;
}

// The module lists F_COPY first, but it lies on disk 2, so its copy comes after the one from disk
// 1. DIR_DATA is used only by the profile, which is enough to have the directory made.
const char kEveryList[] = R"(
File F_COPY
    Name = "a.txt";
    Dir = DIR_APP;
    Carrier = DISK2;
    Size = 10;
End
File F_PACK
    Name = "big.dat";
    PackedName = "big.zi_";
    Dir = DIR_APP;
    Carrier = DISK1;
    Size = 20;
    Styles = PACKED;
End
File F_FONT
    Name = "lusans.ofm";
    FontName = "Lu Sans";
    Dir = PD_OSSYSTEMFONTDIR;
    Carrier = DISK1;
    Size = 30;
    Styles = FONT;
End
Procedure P_CFG
    ProcName = "ModifyConfigSys";
    Code = ("SET APP=<workpath>");
    Styles = (STANDALONE, INSTALL);
End
Module MOD_ROOT
    Name = "App";
    Files = (F_COPY, F_PACK, F_FONT);
    Procedures = (P_CFG);
End
Profile PRF
    ModuleID = MOD_ROOT;
    Name = "app.ini";
    Dir = DIR_DATA;
End
ProfileItem PI_WORK
    ModuleID = MOD_ROOT;
    ProfileID = PRF;
    Section = "Paths";
    Key = "Work";
    Value = "<workpath>\work";
    Order = 1;
End
Folder FLD
    Name = "App";
    Os2ID = "<APP_FOLDER>";
End
FolderItem FI_APP
    ModuleID = MOD_ROOT;
    Name = "App";
    FolderID = FLD;
    FileID = F_COPY;
    Os2ID = "<APP_EXE>";
    Os2ClassID = PD_OS2_PROGRAMCLASS;
End
)";

// A packed File whose own piece is on disk 1 and whose parts 1 and 2 are on disks 3 and 2.
const char kPackedParts[] = R"(
File F_BIG
    Name = "big.dat";
    PackedName = "big.zi_";
    Dir = DIR_APP;
    Carrier = DISK1;
    Size = 100;
    Styles = PACKED;
End
File F_BIG1
    Name = "big.1";
    Dir = DIR_APP;
    Carrier = DISK3;
    Size = 40;
    Part = 1;
    PartOf = F_BIG;
End
File F_BIG2
    Name = "big.2";
    Dir = DIR_APP;
    Carrier = DISK2;
    Size = 50;
    Part = 2;
    PartOf = F_BIG;
End
Module MOD_ROOT
    Name = "App";
    Files = (F_BIG);
End
)";

// F_J is not packed, so its own piece is copied straight to its final name and the part is
// appended there; only the part is deleted afterwards. The module lists F_J alone: F_J1 is reached
// through PartOf.
const char kJoinedParts[] = R"(
File F_J
    Name = "j.dat";
    Dir = DIR_APP;
    Carrier = DISK1;
    Size = 10;
End
File F_J1
    Name = "j.1";
    Dir = DIR_APP;
    Carrier = DISK2;
    Size = 5;
    Part = 1;
    PartOf = F_J;
End
Module MOD_ROOT
    Name = "App";
    Files = (F_J);
End
)";

// F_A is listed by both modules and F_B by one. The disks run against the order of the lists, so
// the copies show that the disk number decides: b.txt from disk 1 comes before a.txt from disk 2.
const char kSharedFile[] = R"(
File F_A
    Name = "a.txt";
    Dir = DIR_APP;
    Carrier = DISK2;
    Size = 1;
End
File F_B
    Name = "b.txt";
    Dir = DIR_DATA;
    Carrier = DISK1;
    Size = 1;
End
Module MOD_ROOT
    Name = "App";
    Files = (F_A);
End
Module MOD_SUB
    ParentID = MOD_ROOT;
    Name = "Sub";
    Files = (F_A, F_B);
End
)";

// One script for three modes. F_PLAIN has a NetDir but no WORKSTATION style, F_WS has the style
// but no NetDir, and F_ARC has both. So mode 2 puts only w.ini below APP, and mode 3 leaves out
// p.txt.
const char kModes[] = R"(
File F_PLAIN
    Name = "p.txt";
    Dir = DIR_APP;
    NetDir = DIR_NET;
    Carrier = DISK1;
    Size = 1;
End
File F_WS
    Name = "w.ini";
    Dir = DIR_APP;
    Carrier = DISK1;
    Size = 2;
    Styles = WORKSTATION;
End
File F_ARC
    Name = "arc.zip";
    Dir = DIR_APP;
    NetDir = DIR_NET;
    Carrier = DISK1;
    Size = 3;
    Styles = (ARCHIVE, WORKSTATION);
    Contains = ("x.exe", "y.dll");
End
Module MOD_ROOT
    Name = "App";
    Files = (F_PLAIN, F_WS, F_ARC);
End
)";

// MOD_OLD is installed and MOD_NEW is not; both share F_S in DIR_APP.
const char kModify[] = R"(
File F_S
    Name = "s.txt";
    Dir = DIR_APP;
    Carrier = DISK1;
    Size = 1;
End
File F_OLD
    Name = "old.txt";
    Dir = DIR_APP;
    Carrier = DISK1;
    Size = 1;
End
File F_NEW
    Name = "new.txt";
    Dir = DIR_APP;
    Carrier = DISK1;
    Size = 1;
End
Module MOD_ROOT
    Name = "App";
End
Module MOD_OLD
    ParentID = MOD_ROOT;
    Name = "Old";
    Files = (F_S, F_OLD);
End
Module MOD_NEW
    ParentID = MOD_ROOT;
    Name = "New";
    Files = (F_S, F_NEW);
End
)";

// PRF belongs to the module and its file is deleted, so PI_GONE needs no row. PRF_OTHER belongs to
// no module, its file stays, and PI_OTHER must be taken out by itself. F_KEEP gets no delete row
// because of its style, and DIR_X is there to show a directory removed without any File in it.
const char kUninstall[] = R"(
Directory DIR_X
    ParentID = PD_PROGDIR;
    HostName = "X";
End
File F_A
    Name = "a.txt";
    Dir = DIR_APP;
    Carrier = DISK1;
    Size = 1;
End
File F_KEEP
    Name = "keep.txt";
    Dir = DIR_APP;
    Carrier = DISK1;
    Size = 1;
    Styles = DONT_DELETE;
End
Module MOD_ROOT
    Name = "App";
    Files = (F_A, F_KEEP);
End
Profile PRF
    ModuleID = MOD_ROOT;
    Name = "app.ini";
    Dir = DIR_DATA;
End
Profile PRF_OTHER
    Name = "other.ini";
    Dir = DIR_APP;
End
ProfileItem PI_GONE
    ModuleID = MOD_ROOT;
    ProfileID = PRF;
    Section = "S";
    Key = "K";
    Value = "V";
End
ProfileItem PI_OTHER
    ModuleID = MOD_ROOT;
    ProfileID = PRF_OTHER;
    Section = "S";
    Key = "K2";
    Value = "V";
End
)";

// Two modules with an item each in one folder (its icon, listed by no module, goes to the root), a shadow in
// the predefined start-up folder, and a class, a template and registry entries.
const char kDesktop[] = R"(
File F_EXE
    Name = "app.exe";
    Dir = DIR_APP;
    Carrier = DISK1;
    Size = 1;
End
File F_ICO
    Name = "app.ico";
    Dir = DIR_APP;
    Carrier = DISK1;
    Size = 1;
End
Module MOD_ROOT
    Name = "App";
    Files = (F_EXE);
End
Module MOD_SUB
    ParentID = MOD_ROOT;
    Name = "Sub";
End
Folder FLD
    Name = "App";
    Os2ID = "<APP_FOLDER>";
    Os2OpenIcon = F_ICO;
End
FolderItem FI_A
    ModuleID = MOD_ROOT;
    Name = "A";
    FolderID = FLD;
    FileID = F_EXE;
    Os2ID = "<APP_A>";
    Os2ClassID = PD_OS2_PROGRAMCLASS;
End
FolderItem FI_START
    ModuleID = MOD_ROOT;
    Name = "A";
    FolderID = PD_AUTOSTART;
    Os2ID = "<APP_START>";
    Os2ReferenceID = FI_A;
End
FolderItem FI_B
    ModuleID = MOD_SUB;
    Name = "B";
    FolderID = FLD;
    FileID = F_EXE;
    Os2ID = "<APP_B>";
    Os2ClassID = PD_OS2_PROGRAMCLASS;
End
Os2Class CLS
    ModuleID = MOD_ROOT;
    Name = "AppFolder";
    DLL = F_EXE;
End
Os2Template TPL
    Os2ClassID = CLS;
    ID = "AppTemplate";
    Icon = F_ICO;
End
)";

// A shadow of MOD_SUB in the folder of MOD_ROOT's program object.
const char kShadow[] = R"(
File F_EXE
    Name = "app.exe";
    Dir = DIR_APP;
    Carrier = DISK1;
    Size = 1;
End
Module MOD_ROOT
    Name = "App";
    Files = (F_EXE);
End
Module MOD_SUB
    ParentID = MOD_ROOT;
    Name = "Sub";
End
Folder FLD
    Name = "App";
    Os2ID = "<APP_FOLDER>";
End
FolderItem FI_A
    ModuleID = MOD_ROOT;
    Name = "A";
    FolderID = FLD;
    FileID = F_EXE;
    Os2ID = "<APP_A>";
    Os2ClassID = PD_OS2_PROGRAMCLASS;
End
FolderItem FI_S
    ModuleID = MOD_SUB;
    Name = "S";
    FolderID = FLD;
    Os2ID = "<APP_S>";
    Os2ReferenceID = FI_A;
End
)";

using Prepare = std::function<void(KoEngine&, ParsedScript&)>;

// Sets the state a Prepare call starts from: which modules are marked as installed and which are
// chosen. A module may be in both lists, and one in neither ends up with both marks cleared.
void SelectOnly(ParsedScript& s, std::initializer_list<const char*> selected,
                std::initializer_list<const char*> installed)
{
    // The whole tree is cleared first, so that nothing the parser set by default takes part. It
    // has to come before the two loops, or it would undo them.
    MarkTree(s.script.GetRootModule(), false, false);
    for (const char* id : selected)
        s.Module(id)->Select(KO_SELECT_ALL);
    // Only the mark is set and no install is built, so counts that an install would leave behind,
    // such as a folder's items, are not there. The cases that need those run a real PrepareInstall
    // first.
    for (const char* id : installed)
        s.Module(id)->SetInstalled(true);
}

// Makes the step for a plain installation of all modules. It is used in the table and also called
// directly by tests that need the engine or the script afterwards.
Prepare Install(LONG mode, BOOL fromNet = FALSE)
{
    // Captures by value, because the function returned is run long after the arguments of Install
    // are gone.
    return [mode, fromNet](KoEngine& engine, ParsedScript& s)
    {
        // Selecting has to come before PrepareInstall, which works from the selection it finds in
        // the tree.
        s.script.GetRootModule()->Select(KO_SELECT_ALL_TREE);
        EXPECT_TRUE(engine.PrepareInstall(s.script, mode, fromNet));
    };
}

// One script, one way to prepare it, and the complete run list that must come out. A case adds its
// own checks on modules or folders inside prepare, where engine and script are both at hand.
struct Case
{
    const char* name;
    std::string script;
    Prepare prepare;
    // The rows in run order, one for each action. An empty list means that nothing may be built.
    std::vector<std::string> rows;
};

class KoBuildTest : public EngineTest
{
protected:
    // Parses, prepares and compares one case. The failed ASSERT for a script that does not parse
    // leaves only this function, so the remaining cases of the table still run.
    void Check(const Case& c)
    {
        // Parsed anew for each case, since preparing changes the parsed objects: selection,
        // installed marks, folder counts and File sizes.
        ParsedScript s(c.script);
        ASSERT_TRUE(s.ok) << c.name << ": " << (s.builder.errors.empty() ? "" : s.builder.errors[0]);
        KoEngine engine;
        c.prepare(engine, s);
        // Both lists are joined into one text, so a missing, extra or misplaced row fails as
        // surely as a wrong one, and the message shows the two lists whole.
        EXPECT_EQ(Joined(Rows(engine)), Joined(c.rows)) << c.name;
    }
};

// The font entry written here stays for all the cases, but only the first script has a File of
// style FONT, so it changes no other list.
TEST_F(KoBuildTest, ScriptTextToRunList)
{
    // A font already installed is removed first and installed again after the copies.
    Os2WriteProfileString(String("PM_Fonts"), String("LUSANS.OFM"), String("C:\\psfonts\\lusans.ofm"));
    // In the first case the font is removed, then come directories, the unzip, copies by disk, the
    // desktop objects and at last the profile entry. In the second the parts lie on disks 3 and 2:
    // the copies go 1, 2, 3 by disk, while the appends go part 1, part 2, since joining in disk
    // order would spoil the file.
    const Case cases[] = {
        {"one module, every staging list",
         Script("STANDALONE", kEveryList),
         Install(KO_MODE_STANDALONE),
         {"KoUninstallFontAction 7: Lu Sans, lusans.ofm", "KoMkDirAction 1: APP",
          "KoMkDirAction 1: APP\\DATA", "KoUnzipAction 3: disk 1, big.zi_ -> APP\\big.dat",
          "KoCopyAction 2: disk 1, lusans.ofm -> C:\\psfonts\\lusans.ofm",
          "KoCopyAction 2: disk 2, a.txt -> APP\\a.txt", "KoMakeFolderAction 4: <APP_FOLDER>, App, , ",
          "KoInstallFontAction 4: Lu Sans, lusans.ofm",
          "KoMakeFolderItemAction 4: <APP_FOLDER>, <APP_EXE>, App, shared APP\\a.txt, WPProgram, , ",
          "KoProcedureAction 8: ModifyConfigSys",
          "KoProfileItemAction 4: set, APP\\DATA\\app.ini, Paths, Work, <workpath>\\work, order 1"}},
        {"packed parts: copies by disk, joins by part, the unzip before the deletes",
         Script("STANDALONE", kPackedParts),
         Install(KO_MODE_STANDALONE),
         {"KoMkDirAction 1: APP", "KoCopyAction 2: disk 1, big.zi_ -> APP\\big.zi_ [linked]",
          "KoCopyAction 2: disk 2, big.2 -> APP\\big.2 [linked]",
          "KoCopyAction 2: disk 3, big.1 -> APP\\big.1 [linked]",
          "KoAppendAction 0: part 1, APP\\big.1 -> APP\\big.zi_ [linked]",
          "KoAppendAction 0: part 2, APP\\big.2 -> APP\\big.zi_ [linked]",
          "KoUnzipAction 3: no disk, big.zi_ -> APP\\big.dat", "KoDeleteAction 5: APP\\big.zi_ [linked]",
          "KoDeleteAction 5: APP\\big.1 [linked]", "KoDeleteAction 5: APP\\big.2 [linked]"}},
        {"parts without extraction end in the copy of the first piece",
         Script("STANDALONE", kJoinedParts),
         Install(KO_MODE_STANDALONE),
         {"KoMkDirAction 1: APP", "KoCopyAction 2: disk 1, j.dat -> APP\\j.dat",
          "KoCopyAction 2: disk 2, j.1 -> APP\\j.1 [linked]",
          "KoAppendAction 0: part 1, APP\\j.1 -> APP\\j.dat [linked]",
          "KoDeleteAction 5: APP\\j.1 [linked]"}},
        {"a File of two modules is built once",
         Script("STANDALONE", kSharedFile),
         Install(KO_MODE_STANDALONE),
         {"KoMkDirAction 1: APP", "KoMkDirAction 1: APP\\DATA",
          "KoCopyAction 2: disk 1, b.txt -> APP\\DATA\\b.txt",
          "KoCopyAction 2: disk 2, a.txt -> APP\\a.txt"}},
        {"mode 1",
         Script("STANDALONE", kModes),
         Install(KO_MODE_STANDALONE),
         {"KoMkDirAction 1: APP", "KoCopyAction 2: disk 1, p.txt -> APP\\p.txt",
          "KoCopyAction 2: disk 1, w.ini -> APP\\w.ini", "KoUnzipAction 3: disk 1, arc.zip -> APP\\arc.zip"}},
        {"mode 2: below NetDir, both directories made",
         Script("NETWORK", kModes),
         Install(KO_MODE_NETWORK),
         {"KoMkDirAction 1: APP", "KoMkDirAction 1: NET", "KoCopyAction 2: disk 1, p.txt -> NET\\p.txt",
          "KoCopyAction 2: disk 1, w.ini -> APP\\w.ini", "KoUnzipAction 3: disk 1, arc.zip -> NET\\arc.zip"}},
        // Member names are listed with the last given first.
        {"mode 3: workstation files from the network, an archive copied per member",
         Script("WORKSTATION", kModes),
         Install(KO_MODE_WORKSTATION),
         {"KoMkDirAction 1: APP", "KoCopyAction 2: disk 1, APP\\w.ini -> APP\\w.ini",
          "KoCopyAction 2: disk 1, NET\\y.dll -> APP\\y.dll",
          "KoCopyAction 2: disk 1, NET\\x.exe -> APP\\x.exe"}},
        {"type 0 builds nothing",
         Script("STANDALONE", kModify),
         [](KoEngine& engine, ParsedScript& s)
         {
             // The same starting point serves types 0 to 3: both modules are selected and only
             // MOD_OLD is installed. The differences between the four lists therefore come from
             // the type alone.
             SelectOnly(s, {"MOD_OLD", "MOD_NEW"}, {"MOD_OLD"});
             // Type 0 is answered with FALSE, and the list stays empty although modules are
             // selected.
             EXPECT_FALSE(engine.Prepare(s.script, 0));
         },
         {}},
        {"type 1 installs the selected new module",
         Script("STANDALONE", kModify),
         [](KoEngine& engine, ParsedScript& s)
         {
             SelectOnly(s, {"MOD_OLD", "MOD_NEW"}, {"MOD_OLD"});
             // MOD_OLD is selected but already installed, so it is passed over and old.txt has no
             // row. The shared s.txt is copied all the same, because MOD_NEW lists it.
             EXPECT_TRUE(engine.Prepare(s.script, KO_PREPARE_INSTALL));
             // The marks change while the list is being built, before any action has run: the
             // module already counts as installed and is no longer selected.
             EXPECT_TRUE(s.Module("MOD_NEW")->IsInstalled());
             EXPECT_FALSE(s.Module("MOD_NEW")->IsSelected());
         },
         {"KoMkDirAction 1: APP", "KoCopyAction 2: disk 1, s.txt -> APP\\s.txt",
          "KoCopyAction 2: disk 1, new.txt -> APP\\new.txt"}},
        {"type 2 removes the selected installed module",
         Script("STANDALONE", kModify),
         [](KoEngine& engine, ParsedScript& s)
         {
             SelectOnly(s, {"MOD_OLD", "MOD_NEW"}, {"MOD_OLD"});
             // MOD_NEW is selected too, but there is nothing of it to remove. s.txt goes although
             // MOD_NEW lists it, since that module is not installed. APP\DATA has a row before
             // APP, the inner directory first.
             EXPECT_TRUE(engine.Prepare(s.script, KO_PREPARE_UNINSTALL));
             EXPECT_FALSE(s.Module("MOD_OLD")->IsInstalled());
         },
         {"KoDeleteAction 5: APP\\s.txt", "KoDeleteAction 5: APP\\old.txt", "KoRmDirAction 6: APP\\DATA",
          "KoRmDirAction 6: APP"}},
        {"type 3: the shared directory and File come back after their removal",
         Script("STANDALONE", kModify),
         [](KoEngine& engine, ParsedScript& s)
         {
             SelectOnly(s, {"MOD_OLD", "MOD_NEW"}, {"MOD_OLD"});
             // The removal is built first and the installation after it, in one list. s.txt and
             // APP appear in both halves, so having been handled in the removal must not keep them
             // out of the installation.
             EXPECT_TRUE(engine.Prepare(s.script, KO_PREPARE_MODIFY));
             // A modify: the module just removed is not installed again.
             EXPECT_FALSE(s.Module("MOD_OLD")->IsInstalled());
             // Both modules were selected at the start; the end state shows which half each took
             // part in.
             EXPECT_TRUE(s.Module("MOD_NEW")->IsInstalled());
         },
         {"KoDeleteAction 5: APP\\s.txt", "KoDeleteAction 5: APP\\old.txt", "KoRmDirAction 6: APP\\DATA",
          "KoRmDirAction 6: APP", "KoMkDirAction 1: APP", "KoCopyAction 2: disk 1, s.txt -> APP\\s.txt",
          "KoCopyAction 2: disk 1, new.txt -> APP\\new.txt"}},
        {"recover of an all-installed script builds every module",
         Script("STANDALONE", kSharedFile),
         [](KoEngine& engine, ParsedScript& s)
         {
             // Installed throughout and nothing selected: the recover has to find its modules by
             // the installed mark. With the plain install's selection alone this list would be
             // empty.
             MarkTree(s.script.GetRootModule(), true, false);
             // The list equals that of a first installation of the same script, with the File of
             // two modules again built once.
             EXPECT_TRUE(engine.PrepareRecover(s.script));
             EXPECT_TRUE(engine.IsRecover());
         },
         {"KoMkDirAction 1: APP", "KoMkDirAction 1: APP\\DATA",
          "KoCopyAction 2: disk 1, b.txt -> APP\\DATA\\b.txt",
          "KoCopyAction 2: disk 2, a.txt -> APP\\a.txt"}},
        {"uninstall: root directories deepest first, a deleted profile's entries skipped",
         Script("STANDALONE", kUninstall),
         [](KoEngine& engine, ParsedScript& s)
         {
             // Nothing is selected here either, since PrepareUninstall takes the whole script. It
             // also removes NET and X, directories no File lies in, unlike the removal of a single
             // module, which stays below that module's own directories.
             MarkTree(s.script.GetRootModule(), true, false);
             EXPECT_TRUE(engine.PrepareUninstall(s.script));
         },
         {"KoDeleteAction 5: APP\\a.txt", "KoDeleteAction 5: APP\\DATA\\app.ini", "KoRmDirAction 6: .",
          "KoRmDirAction 6: APP\\DATA", "KoRmDirAction 6: APP", "KoRmDirAction 6: NET", "KoRmDirAction 6: X",
          "KoRmDirAction 6: .", "KoProfileItemAction 7: remove, APP\\other.ini, S, K2"}},
        {"desktop install: the folder once, the start-up folder never",
         Script("STANDALONE", kDesktop),
         Install(KO_MODE_STANDALONE),
         {"KoMkDirAction 1: APP", "KoCopyAction 2: disk 1, app.exe -> APP\\app.exe",
          "KoCopyAction 2: disk 1, app.ico -> APP\\app.ico",
          "KoRegisterOs2ClassAction 4: AppFolder, shared APP\\app.exe",
          "KoMakeFolderAction 4: <APP_FOLDER>, App, shared APP\\app.ico, ",
          "KoMakeFolderItemAction 4: <APP_FOLDER>, <APP_A>, A, shared APP\\app.exe, WPProgram, , ",
          "KoMakeFolderItemAction 4: WP_START, <APP_START>, A, ref <APP_A>",
          "KoCreateOs2TemplateAction 4: AppTemplate, shared APP\\app.ico",
          "KoMakeFolderItemAction 4: <APP_FOLDER>, <APP_B>, B, shared APP\\app.exe, WPProgram, , "}},
        {"desktop uninstall of one module: the folder stays for the other item",
         Script("STANDALONE", kDesktop),
         [](KoEngine& engine, ParsedScript& s)
         {
             // A real installation is built first, because it is what counts the items into the
             // folder. Its actions are not run; building the list is enough for the count.
             s.script.GetRootModule()->Select(KO_SELECT_ALL_TREE);
             KoEngine install;
             install.PrepareInstall(s.script, KO_MODE_STANDALONE, FALSE);
             // FI_A and FI_B are counted. The shadow FI_START lies in the start-up folder and does
             // not add to FLD.
             EXPECT_EQ(s.Get<KoFolder>("FLD")->GetItemCount(), 2);
             // The installation used up the selection, so only MOD_SUB is selected now and the
             // uninstall takes that module alone.
             s.Module("MOD_SUB")->Select(KO_SELECT_ALL);
             // The count goes from 2 to 1, so the folder has no delete row. app.exe has none
             // either: FI_B uses it, but it is listed by MOD_ROOT, which stays.
             EXPECT_TRUE(engine.Prepare(s.script, KO_PREPARE_UNINSTALL));
         },
         {"KoDeleteFolderItemAction 7: <APP_B>, App, B"}},
        {"desktop uninstall of the last item deletes the folder and its icon",
         Script("STANDALONE", kDesktop),
         [](KoEngine& engine, ParsedScript& s)
         {
             // Three steps on one script: install both modules, remove MOD_SUB, then remove the
             // root. The folder's count goes 2, 1, 0, and only the last step may delete the
             // folder.
             s.script.GetRootModule()->Select(KO_SELECT_ALL_TREE);
             KoEngine install;
             install.PrepareInstall(s.script, KO_MODE_STANDALONE, FALSE);
             s.Module("MOD_SUB")->Select(KO_SELECT_ALL);
             // Each step has its own engine, so the list compared in the end holds the rows of the
             // last step only. What passes between the steps is kept in the script's objects.
             KoEngine first;
             first.Prepare(s.script, KO_PREPARE_UNINSTALL);
             s.script.GetRootModule()->Select(KO_SELECT_ALL);
             // Desktop objects go before the files they use: the folder after its last item, and
             // app.exe and app.ico only after that. The icon is listed by no module, yet it is
             // removed along with the root that installed it.
             EXPECT_TRUE(engine.Prepare(s.script, KO_PREPARE_UNINSTALL));
         },
         {"KoDeleteOs2TemplateAction 7: AppTemplate", "KoUnregisterOs2ClassAction 7: AppFolder",
          "KoDeleteFolderItemAction 7: <APP_START>, , A", "KoDeleteFolderItemAction 7: <APP_A>, App, A",
          "KoDeleteFolderAction 7: <APP_FOLDER>, App", "KoDeleteAction 5: APP\\app.exe",
          "KoDeleteAction 5: APP\\app.ico", "KoRmDirAction 6: APP\\DATA", "KoRmDirAction 6: APP"}},
        {"desktop uninstall of a shadow's module: the folder stays for the other module's item",
         Script("STANDALONE", kShadow),
         [](KoEngine& engine, ParsedScript& s)
         {
             // FI_S is only a shadow but lies in FLD, so it is counted there like FI_A. Removing
             // its module takes the count from 2 to 1, and the folder stays for the program
             // object.
             s.script.GetRootModule()->Select(KO_SELECT_ALL_TREE);
             KoEngine install;
             install.PrepareInstall(s.script, KO_MODE_STANDALONE, FALSE);
             s.Module("MOD_SUB")->Select(KO_SELECT_ALL);
             EXPECT_TRUE(engine.Prepare(s.script, KO_PREPARE_UNINSTALL));
         },
         {"KoDeleteFolderItemAction 7: <APP_S>, App, S"}},
    };
    // The cases run in one test, so the drives and profiles are not reset between them; a case
    // must not rely on a fresh system.
    for (const Case& c : cases)
        Check(c);
}

// The parts are counted through the File they are joined into. If they kept their own sizes as
// well, a sum over the Files would take 40 and 50 twice.
TEST_F(KoBuildTest, PartSizesMoveIntoTheJoinedFile)
{
    ParsedScript s(Script("STANDALONE", kPackedParts));
    ASSERT_TRUE(s.ok);
    KoEngine engine;
    Install(KO_MODE_STANDALONE)(engine, s);
    // 100 of its own, 40 from part 1 and 50 from part 2 make 190.
    EXPECT_EQ(s.Get<KoFile>("F_BIG")->GetSize(), 190u);
    EXPECT_EQ(s.Get<KoFile>("F_BIG1")->GetSize(), 0u);
    EXPECT_EQ(s.Get<KoFile>("F_BIG2")->GetSize(), 0u);
    // The copy total covers the three pieces read from the disks, and the unzip total the joined
    // file, which is as large as the pieces together. The append steps add to neither.
    EXPECT_EQ(engine.GetCopyTotal(), 190u);
    EXPECT_EQ(engine.GetUnzipTotal(), 190u);
}

// A folder is deleted when its count reaches 0, so an item counted again by a recover would keep
// the folder for good: 2 items would become 4, and removing both would leave 2.
TEST_F(KoBuildTest, RecoverDoesNotCountAFolderItemTwice)
{
    ParsedScript s(Script("STANDALONE", kDesktop));
    ASSERT_TRUE(s.ok);
    s.script.GetRootModule()->Select(KO_SELECT_ALL_TREE);
    KoEngine install;
    install.PrepareInstall(s.script, KO_MODE_STANDALONE, FALSE);
    KoEngine recover;
    recover.PrepareRecover(s.script);
    // Still 2 after the second build over the same script, although both items were built again.
    EXPECT_EQ(s.Get<KoFolder>("FLD")->GetItemCount(), 2);
    KoEngine uninstall;
    uninstall.PrepareUninstall(s.script);
    // Back to 0 after both items are removed, which is the condition for the delete row looked for
    // below.
    EXPECT_EQ(s.Get<KoFolder>("FLD")->GetItemCount(), 0);
    bool folderDeleted = false;
    // Only this one row matters here; the order of an uninstall is checked in the table above.
    for (const std::string& row : Rows(uninstall))
        folderDeleted |= row == "KoDeleteFolderAction 7: <APP_FOLDER>, App";
    EXPECT_TRUE(folderDeleted);
}

// Takes one needed reference from each of four objects after parsing, so the script itself is
// valid and only the building meets the gap.
TEST_F(KoBuildTest, AMissingReferenceBuildsNothingForItsObject)
{
    ParsedScript s(Script("STANDALONE", kDesktop));
    ASSERT_TRUE(s.ok);
    // Setting the ID to null clears the reference: FI_A loses its file, FI_B its folder, CLS its
    // DLL and TPL its icon. None of the four gets a row, and with both of its items left out the
    // folder gets none either.
    s.Get<KoFolderItem>("FI_A")->SetId(String("FileID"), nullptr);
    s.Get<KoFolderItem>("FI_B")->SetId(String("FolderID"), nullptr);
    s.Get<KoOs2Class>("CLS")->SetId(String("DLL"), nullptr);
    s.Get<KoOs2Template>("TPL")->SetId(String("Icon"), nullptr);
    KoEngine engine;
    Install(KO_MODE_STANDALONE)(engine, s);
    // The shadow still points at an item that is not made; the walk goes on to the end.
    EXPECT_EQ(Joined(Rows(engine)),
              Joined({"KoMkDirAction 1: APP", "KoCopyAction 2: disk 1, app.exe -> APP\\app.exe",
                      "KoCopyAction 2: disk 1, app.ico -> APP\\app.ico",
                      "KoMakeFolderItemAction 4: WP_START, <APP_START>, A, ref <APP_A>"}));
    // MOD_SUB comes after the root in the walk, so its mark shows that the gaps in the root's
    // objects did not end the build early.
    EXPECT_TRUE(s.Module("MOD_SUB")->IsInstalled());
}
} // namespace
