// A realistic package script with every object kind, loaded into the model and queried.
#include "setup/script/KoDataCarrier.h"
#include "setup/script/KoDirectory.h"
#include "setup/script/KoFile.h"
#include "setup/script/KoFolder.h"
#include "setup/script/KoInstallation.h"
#include "setup/script/KoModule.h"
#include "setup/script/KoOs2Objects.h"
#include "setup/script/KoProcedure.h"
#include "setup/script/KoProfile.h"
#include "setup/script/KoRegistry.h"
#include "setup/script/KoUnixHardLink.h"
#include "setup/script/tests/KoScriptTestSupport.h"

#include <gtest/gtest.h>

using kotest::Ids;
using kotest::Loaded;
using tools::Std;

namespace
{
// The fixture is one package whose objects refer to each other by identifier, so a changed entry
// can move expectations far from it. The text starts directly after the opening delimiter, so the
// Installation header counts as the first line of the script. The expected warnings begin with
// positions counted from there: 33 is the End of DIR_CONFIG, while 125 is the header of HL_SETUP.
// Adding or removing a line shifts the warnings for everything below it.
const char kOfficeScript[] = R"(Installation INSTALLATION
    Mode = STANDALONE;
    SourcePath = "A:";
    DefaultDestPath = "C:\OFFICE";
    InstallFromNet = NO;
    ScriptVersion = 310;
    UpdateFor = "Office 3.0";
    Styles = (OS2_MODIFY_PATH, KEEP_OLD_VERSION);
End

DataCarrier DISK1
    Name = "Office Disk 1";
    DiskNo = 1;
    Type = DISKETTE;
End

DataCarrier DISK2
    Name = "Office Disk 2";
    DiskNo = 2;
    Archive = "disk2.zip";
    Type = DISKETTE;
End

Directory DIR_OFFICE
    ParentID = PD_PROGDIR;
    HostName = "OFFICE";
End

Directory DIR_CONFIG
    ParentID = DIR_OFFICE;
    DosName = "CONFIG";
    Styles = WORKSTATION;
End

Os2Creator CR_WRITER
    Name = "Writer";
    Icon = "writer.ico";
    IconDir = DIR_OFFICE;
End

File F_SETUP
    Name = "setup.exe";
    Dir = DIR_OFFICE;
    Carrier = DISK1;
    Size = 120000;
    Date = "30041997";
    Time = "0930";
    Styles = (CHECK_VERSION, DONT_DELETE);
    Os2CreatorID = CR_WRITER;
End

File F_DATA
    Name = "data.zip";
    PackedName = "DATA.ZI_";
    Dir = DIR_OFFICE;
    Carrier = DISK2;
    Size = 800000;
    Styles = (PACKED, ARCHIVE);
    Contains = ("writer.exe", "calc.exe", "setup_.exe");
End

File F_ICON
    Name = "office.ico";
    Dir = DIR_OFFICE;
    Carrier = DISK1;
    Size = 2000;
End

File F_DLL
    Name = "lufolder.dll";
    Dir = DIR_OFFICE;
    Carrier = DISK1;
    Size = 30000;
    Os2EAFile = F_ICON;
End

File F_FONT
    Name = "lusans.ofm";
    FontName = "Lu Sans";
    Dir = PD_OSSYSTEMFONTDIR;
    Carrier = DISK1;
    Size = 40000;
    Styles = FONT;
End

File F_CONFIG
    Name = "user.ini";
    Dir = DIR_CONFIG;
    Carrier = DISK1;
    Size = 500;
    Styles = WORKSTATION;
End

File F_BIG
    Name = "gallery.dat";
    Dir = DIR_OFFICE;
    Carrier = DISK1;
    Size = 3000000;
End

File F_BIG1
    Name = "gallery.1";
    Dir = DIR_OFFICE;
    Carrier = DISK1;
    Part = 1;
    PartOf = F_BIG;
End

File F_BIG2
    Name = "gallery.2";
    Dir = DIR_OFFICE;
    Carrier = DISK2;
    Part = 2;
    PartOf = F_BIG;
End

File F_README
    Name = "readme.txt";
    Dir = DIR_OFFICE;
    Carrier = DISK1;
    Size = 7000;
    Styles = README;
End

UnixHardLink HL_SETUP
    Name = "install";
    FileID = F_SETUP;
End

Procedure P_CONFIGSYS
    ProcName = "ModifyConfigSys";
    Code = ("SET LUOFFICE=<workpath>", "LIBPATH=<workpath>\DLL");
    Styles = (STANDALONE, INSTALL);
End

Module MOD_ROOT
    Name = "Office";
    Description = "The complete office package";
    Description(49) = "Das ganze Paket";
    Default = YES;
    Minimal = YES;
    Files = (F_SETUP, F_FONT);
    Procedures = (P_CONFIGSYS);
End

Module MOD_WRITER
    ParentID = MOD_ROOT;
    Name = "Writer";
    Default = YES;
    Minimal = YES;
    Files = (F_DATA, F_ICON, F_DLL);
End

Module MOD_EXTRAS
    ParentID = MOD_ROOT;
    Name = "Gallery";
    Default = NO;
    Minimal = NO;
    Files = F_BIG;
    Files = F_CONFIG;
End

Profile PRF_OFFICE
    ModuleID = MOD_ROOT;
    Name = "office.ini";
    Dir = DIR_CONFIG;
End

ProfileItem PI_WORK
    ModuleID = MOD_WRITER;
    ProfileID = PRF_OFFICE;
    Section = "Paths";
    Key = "Work";
    Value = "<workpath>\work";
    Order = 1;
End

ProfileItem PI_INFO
    ModuleID = MOD_ROOT;
    ProfileID = PRF_OFFICE;
    Section = "Office";
    Key = "Version";
    Value = "3.1";
    Styles = INSTALL_INFO;
End

Folder FLD_OFFICE
    Name = "Office";
    Os2ID = "<LU_OFFICE>";
    Os2OpenIcon = F_ICON;
    Os2CloseIcon = F_ICON;
End

Os2Class CLS_FOLDER
    ModuleID = MOD_WRITER;
    Name = "LuFolder";
    DLL = F_DLL;
End

FolderItem FI_WRITER
    ModuleID = MOD_WRITER;
    Name = "Writer";
    FolderID = FLD_OFFICE;
    FileID = F_SETUP;
    Os2ID = "<LU_WRITER>";
    Os2ClassID = PD_OS2_PROGRAMCLASS;
    Os2CreatorID = CR_WRITER;
    Os2Filters = "*.sdw";
End

FolderItem FI_START
    ModuleID = MOD_ROOT;
    Name = "Writer";
    FolderID = PD_AUTOSTART;
    Os2ID = "<LU_WRITER_START>";
    Os2ReferenceID = FI_WRITER;
End

Os2Template TPL_FOLDER
    Os2ClassID = CLS_FOLDER;
    ID = "LuFolderTemplate";
    Icon = F_ICON;
End

RegistryItem REG_KEY
    ModuleID = MOD_ROOT;
    ParentID = PD_HKEY_LOCAL_MACHINE;
    Subkey = "Software";
End

RegistryItem REG_VALUE
    ModuleID = MOD_ROOT;
    ParentID = REG_KEY;
    Subkey = "Office";
    Name = "Flags";
    Value = "0fA9";
    Styles = (HEX_VALUE, DONT_DELETE);
End

RegistryArea REG_AREA
    ModuleID = MOD_ROOT;
    Subkey = "Software";
    FromKey = "Office30";
    ToKey = "Office31";
End
)";
} // namespace

// Loads the script once and then follows its links in both directions: from an identifier to the
// object, and from owners to the lists that loading filled. The checks share one loaded model, so
// the module selection made halfway through stays in force for what follows. Identifiers written
// as PD_ in the script are looked up here as PREDEFINED_.
TEST(KoScriptModel, OfficePackageLoadsWithEveryKind)
{
    // No system is passed, and the results are those of OS/2: the hard link and the registry kinds
    // draw warnings, while the predefined program class exists.
    Loaded s(kOfficeScript);
    EXPECT_TRUE(s.ok);
    // Comparing with an empty list, instead of testing for emptiness, makes a failure print the
    // messages themselves. Warnings do not clear ok: this load succeeds with five of them.
    EXPECT_EQ(s.builder.errors, std::vector<std::string>());
    // Only warnings, which the installer's builder drops: a WORKSTATION directory under a plain
    // one, and the kinds of other systems.
    EXPECT_EQ(s.builder.warnings,
              (std::vector<std::string>{
                  "33: warning: the parent of this directory should have the WORKSTATION-Style too",
                  "125: warning: wrong operating system for <UnixHardLink>",
                  "225: warning: wrong operating system for <RegistryItem>",
                  "231: warning: wrong operating system for <RegistryItem>",
                  "240: warning: wrong operating system for <RegistryArea>"}));

    KoInstallation* inst = s.script.GetInstallation();
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst, s.Get<KoInstallation>("INSTALLATION"));
    EXPECT_EQ(inst->GetMode(), KO_MODE_STANDALONE);
    EXPECT_EQ(Std(inst->GetSourcePath()), "A:");
    EXPECT_EQ(Std(inst->GetDefaultDestPath()), "C:\\OFFICE");
    EXPECT_EQ(inst->GetScriptVersion(), 310);
    EXPECT_TRUE(inst->IsOs2ModifyPath());
    EXPECT_TRUE(inst->IsKeepOldVersion());
    EXPECT_FALSE(inst->IsInstallFromNet());
    // The Installation section has no Name entry, so this name does not come from the script.
    EXPECT_EQ(Std(inst->GetName()), "KoInstallation");

    KoDataCarrier* disk2 = s.Get<KoDataCarrier>("DISK2");
    ASSERT_NE(disk2, nullptr);
    EXPECT_EQ(disk2->GetType(), KO_CARRIER_DISKETTE);
    EXPECT_EQ(disk2->GetDiskNo(), 2);
    EXPECT_EQ(Std(disk2->GetArchive()), "disk2.zip");

    // Directories: the predefined ones are roots, the script's hang below the program directory.
    EXPECT_EQ(
        Ids(s.script.GetRootDirectories()),
        (std::vector<std::string>{"PREDEFINED_OSDIR", "PREDEFINED_OSSYSTEMDIR", "PREDEFINED_OSSYSTEMFONTDIR",
                                  "PREDEFINED_PROGDIR", "PREDEFINED_WORKDIR"}));
    KoDirectory* office = s.Get<KoDirectory>("DIR_OFFICE");
    KoDirectory* config = s.Get<KoDirectory>("DIR_CONFIG");
    ASSERT_TRUE(office && config);
    // PD_PROGDIR in the script must resolve to the predefined directory object, which then lists
    // DIR_OFFICE as its child.
    EXPECT_EQ(Ids(s.Get<KoDirectory>("PREDEFINED_PROGDIR")->GetSubdirectories()),
              std::vector<std::string>{"DIR_OFFICE"});
    EXPECT_EQ(Ids(office->GetSubdirectories()), std::vector<std::string>{"DIR_CONFIG"});
    // The program directory above it has the host name ".", which does not show up in the path.
    EXPECT_EQ(Std(office->GetFullPath()), "OFFICE");
    // DIR_CONFIG gives just a DosName, "CONFIG", and no HostName. The path still gets a last part,
    // in lower case.
    EXPECT_EQ(Std(config->GetFullPath()), "OFFICE\\config");
    EXPECT_TRUE(config->IsWorkstationDir());
    EXPECT_TRUE(office->IsWorkstationDir()); // through its WORKSTATION subdirectory
    EXPECT_FALSE(office->IsSystemDir());
    EXPECT_TRUE(s.Get<KoDirectory>("PREDEFINED_OSSYSTEMFONTDIR")->IsSystemDir());

    // Files.
    KoFile* setup = s.Get<KoFile>("F_SETUP");
    ASSERT_NE(setup, nullptr);
    // A file's name is its directory's full path, "//" and the plain file name, so equal file
    // names in different directories stay distinct.
    EXPECT_EQ(Std(setup->GetName()), "OFFICE//setup.exe");
    // The script writes day, month, year: "30041997" becomes the number 19970430. The time "0930"
    // splits into hour 9 and minute 30.
    EXPECT_EQ(setup->GetDate().GetDate(), 19970430u);
    EXPECT_EQ(setup->GetTime().GetHour(), 9);
    EXPECT_EQ(setup->GetTime().GetMin(), 30);
    EXPECT_TRUE(setup->GetStyles().Has(KO_FILE_CHECK_VERSION));
    EXPECT_TRUE(setup->GetStyles().Has(KO_FILE_DONT_DELETE));
    EXPECT_EQ(setup->GetOs2Creator(), s.Get<KoOs2Creator>("CR_WRITER"));
    EXPECT_EQ(setup->GetCarrier(), s.Get<KoDataCarrier>("DISK1"));
    // The link names its file through FileID, and the file lists the link in return. The
    // wrong-system warning does not keep the object out of the model.
    EXPECT_EQ(Ids(setup->GetHardLinks()), std::vector<std::string>{"HL_SETUP"});
    // Names nest: the link appends "//" and its own name to the complete name of the file it
    // points to.
    EXPECT_EQ(Std(s.Get<KoUnixHardLink>("HL_SETUP")->GetName()), "OFFICE//setup.exe//install");

    KoFile* data = s.Get<KoFile>("F_DATA");
    ASSERT_NE(data, nullptr);
    // Comparing the whole bit set also proves that no further style was set, which the single Has
    // checks above do not.
    EXPECT_EQ(data->GetStyles().GetBits(), KO_FILE_PACKED | KO_FILE_ARCHIVE);
    std::vector<std::string> members;
    // The alphabetical result is a coincidence of these names. Later names go in before the first
    // one, in the order they arrive: writer.exe, then calc.exe before it, then setup_.exe between
    // the two. Other names in the script would not come out sorted.
    for (ULONG i = 0; i < data->GetContains().Count(); ++i)
        members.push_back(Std(*static_cast<String*>(data->GetContains().GetObject(i))));
    EXPECT_EQ(members, (std::vector<std::string>{"calc.exe", "setup_.exe", "writer.exe"}));
    EXPECT_EQ(s.Get<KoFile>("F_DLL")->GetOs2EAFile(), s.Get<KoFile>("F_ICON"));

    KoFile* font = s.Get<KoFile>("F_FONT");
    // The directory part comes from the predefined system font directory, so it is an absolute
    // path here, unlike the relative "OFFICE" of the package's own files.
    EXPECT_EQ(Std(font->GetName()), "C:\\psfonts//lusans.ofm");
    EXPECT_EQ(Std(font->GetFontName()), "Lu Sans");

    KoFile* big = s.Get<KoFile>("F_BIG");
    // F_BIG names no parts itself; the list is built from the PartOf entries of F_BIG1 and F_BIG2.
    EXPECT_EQ(Ids(big->GetParts()), (std::vector<std::string>{"F_BIG1", "F_BIG2"}));
    EXPECT_EQ(big->GetOwnerCount(), 1u);
    // No module lists this part, yet it has one owner, which leaves its PartOf link to F_BIG as
    // the source of the count.
    EXPECT_EQ(s.Get<KoFile>("F_BIG2")->GetOwnerCount(), 1u);

    // The module tree; the file that no module lists went to the root module, the parts did not.
    KoModule* root = s.script.GetRootModule();
    ASSERT_EQ(root, s.Get<KoModule>("MOD_ROOT"));
    // The text given as Description(49) must not replace the one without a number.
    EXPECT_EQ(Std(root->GetDescription()), "The complete office package");
    EXPECT_EQ(Ids(root->GetSubmodules()), (std::vector<std::string>{"MOD_WRITER", "MOD_EXTRAS"}));
    // The two files that the module lists keep their script order, and the unlisted F_README is
    // appended behind them.
    EXPECT_EQ(Ids(root->GetFiles()), (std::vector<std::string>{"F_SETUP", "F_FONT", "F_README"}));
    EXPECT_EQ(s.Get<KoFile>("F_README")->GetOwnerCount(), 1u);
    EXPECT_EQ(Ids(root->GetProcedures()), std::vector<std::string>{"P_CONFIGSYS"});
    // MOD_ROOT has no entry for profiles. Objects of this kind name their module through ModuleID
    // and are added to its list from there, as are the items and registry entries below.
    EXPECT_EQ(Ids(root->GetProfiles()), std::vector<std::string>{"PRF_OFFICE"});
    EXPECT_EQ(Ids(root->GetProfileItems()), std::vector<std::string>{"PI_INFO"});
    EXPECT_EQ(Ids(root->GetFolderItems()), std::vector<std::string>{"FI_START"});
    // REG_VALUE lies below REG_KEY in the registry, but the module lists both side by side, since
    // both carry its ModuleID.
    EXPECT_EQ(Ids(root->GetRegistryItems()), (std::vector<std::string>{"REG_KEY", "REG_VALUE"}));
    EXPECT_EQ(Ids(root->GetRegistryAreas()), std::vector<std::string>{"REG_AREA"});
    KoModule* writer = s.Get<KoModule>("MOD_WRITER");
    EXPECT_EQ(writer->GetParent(), root);
    EXPECT_EQ(Ids(writer->GetFiles()), (std::vector<std::string>{"F_DATA", "F_ICON", "F_DLL"}));
    EXPECT_EQ(Ids(writer->GetProfileItems()), std::vector<std::string>{"PI_WORK"});
    EXPECT_EQ(Ids(writer->GetFolderItems()), std::vector<std::string>{"FI_WRITER"});
    EXPECT_EQ(Ids(writer->GetOs2Classes()), std::vector<std::string>{"CLS_FOLDER"});
    // The template has no ModuleID. It reaches MOD_WRITER through its class CLS_FOLDER, which
    // belongs to that module.
    EXPECT_EQ(Ids(writer->GetOs2Templates()), std::vector<std::string>{"TPL_FOLDER"});
    KoModule* extras = s.Get<KoModule>("MOD_EXTRAS");
    // MOD_EXTRAS has two separate Files entries; the second adds to the first instead of replacing
    // it.
    EXPECT_EQ(Ids(extras->GetFiles()), (std::vector<std::string>{"F_BIG", "F_CONFIG"}));
    EXPECT_TRUE(extras->HasContent());

    // Sizes: all, minimal and default installations, system files only.
    const ULONG rootBytes = 120000 + 40000 + 7000;
    // The archive counts with its own Size of 800000, not with its members, which makes 832000 for
    // this module.
    const ULONG writerBytes = 800000 + 2000 + 30000;
    // F_BIG brings its full size here, and its two parts, which state no Size, add nothing:
    // 3000500 in all.
    const ULONG extrasBytes = 3000000 + 500;
    // Sizes include the submodules: 167000 + 832000 + 3000500 = 3999500.
    EXPECT_EQ(root->GetSize(0, false, false), rootBytes + writerBytes + extrasBytes);
    // MOD_EXTRAS has both Minimal and Default set to NO, so this sum and the next are both 999000.
    // The script therefore cannot show a mix-up of the two modes.
    EXPECT_EQ(root->GetSize(1, false, false), rootBytes + writerBytes);
    EXPECT_EQ(root->GetSize(2, false, false), rootBytes + writerBytes);
    // F_FONT is the one file in a system directory, so its 40000 bytes are the whole result.
    EXPECT_EQ(root->GetSize(0, true, false), 40000u);
    // Must come before the size query with mode 3, which counts the selected modules. Selecting on
    // the root reaches the submodules: MOD_WRITER is taken by its Default = YES, MOD_EXTRAS is
    // left out.
    root->Select(KO_SELECT_DEFAULT);
    EXPECT_TRUE(root->IsSelected());
    EXPECT_TRUE(writer->IsSelected());
    EXPECT_FALSE(extras->IsSelected());
    EXPECT_EQ(root->GetSize(3, false, false), rootBytes + writerBytes);
    EXPECT_EQ(root->GetSize(4, false, false), 0u);

    // Profiles.
    KoProfile* profile = s.Get<KoProfile>("PRF_OFFICE");
    EXPECT_EQ(Std(profile->GetName()), "OFFICE\\config//office.ini");
    KoProfileItem* work = s.Get<KoProfileItem>("PI_WORK");
    // Section and Key are joined without a separator, so "Paths" and "Work" end the name as
    // "PathsWork".
    EXPECT_EQ(Std(work->GetName()), "OFFICE\\config//office.ini//PathsWork");
    EXPECT_EQ(work->GetOrder(), 1);
    // The script hands out this item directly because it carries the INSTALL_INFO style.
    EXPECT_EQ(s.script.GetInstallInfo(), s.Get<KoProfileItem>("PI_INFO"));

    // Procedure code: one line per list item.
    EXPECT_EQ(Std(s.Get<KoProcedure>("P_CONFIGSYS")->GetCode()),
              "SET LUOFFICE=<workpath>\nLIBPATH=<workpath>\\DLL\n");
    EXPECT_EQ(s.Get<KoProcedure>("P_CONFIGSYS")->GetStyles(), KO_PROC_STANDALONE | KO_PROC_INSTALL);

    // Desktop objects.
    KoFolder* folder = s.Get<KoFolder>("FLD_OFFICE");
    // The name is the Os2ID, not the "Office" from the Name entry, and the items in the folder
    // build their names on it.
    EXPECT_EQ(Std(folder->GetName()), "<LU_OFFICE>");
    EXPECT_EQ(folder->GetOs2OpenIcon(), s.Get<KoFile>("F_ICON"));
    KoFolderItem* item = s.Get<KoFolderItem>("FI_WRITER");
    EXPECT_EQ(Std(item->GetName()), "<LU_OFFICE>//<LU_WRITER>");
    EXPECT_EQ(item->GetOs2Class(), s.Get<KoOs2Class>("PREDEFINED_OS2_PROGRAMCLASS"));
    EXPECT_EQ(Std(item->GetOs2Class()->GetName()), "WPProgram");
    EXPECT_EQ(Std(item->GetOs2Filters()), "*.sdw");
    KoFolderItem* start = s.Get<KoFolderItem>("FI_START");
    // The folder part is the OS/2 id of the predefined autostart folder, which the script uses
    // without declaring it.
    EXPECT_EQ(Std(start->GetName()), "WP_START//<LU_WRITER_START>");
    EXPECT_EQ(start->GetOs2Reference(), item);
    EXPECT_EQ(s.Get<KoOs2Class>("CLS_FOLDER")->GetDll(), s.Get<KoFile>("F_DLL"));
    // Templates have no Name entry in the script; the name is taken from ID.
    EXPECT_EQ(Std(s.Get<KoOs2Template>("TPL_FOLDER")->GetName()), "LuFolderTemplate");
    EXPECT_EQ(Std(s.Get<KoOs2Creator>("CR_WRITER")->GetName()), "Writer");

    // Registry entries below a predefined root.
    KoRegistryItem* value = s.Get<KoRegistryItem>("REG_VALUE");
    // The path is put together from the parent chain: "Software" from REG_KEY, then "Office" from
    // the item itself.
    EXPECT_EQ(Std(value->GetKeyPath()), "Software\\Office");
    // The root key comes from the predefined item at the top of the chain. The value's own name,
    // "Flags", is not part of this name.
    EXPECT_EQ(Std(value->GetName()), "HKEY_LOCAL_MACHINE//Software\\Office");
    EXPECT_TRUE(value->IsHexValue());
    EXPECT_TRUE(value->IsDontDelete());
    EXPECT_EQ(Std(s.Get<KoRegistryArea>("REG_AREA")->GetName()), "Office30//Office31");
}

// Loads an empty script once for each system, so whatever is found was created by loading and not
// by script text.
TEST(KoScriptModel, PredefinedObjectsOfEachSystem)
{
    // Lists just the two objects whose presence depends on the system; what should exist on all
    // four is checked in the loop without a flag.
    struct Case
    {
        LONG os;
        bool autostart;
        bool programClass;
    } const cases[] = {{KO_OS_WINDOWS, true, false},
                       {KO_OS_OS2, true, true},
                       {KO_OS_MACINTOSH, false, false},
                       {KO_OS_UNIX, false, false}};
    for (const Case& c : cases)
    {
        Loaded s("", c.os);
        // Adds the system's number to failure messages, since the same checks run four times.
        SCOPED_TRACE(c.os);
        EXPECT_TRUE(s.ok);
        EXPECT_EQ(s.Get<KoFolder>("PREDEFINED_AUTOSTART") != nullptr, c.autostart);
        EXPECT_EQ(s.Get<KoOs2Class>("PREDEFINED_OS2_PROGRAMCLASS") != nullptr, c.programClass);
        // Directories and registry roots exist everywhere.
        KoDirectory* osDir = s.Get<KoDirectory>("PREDEFINED_OSDIR");
        // A failed ASSERT returns from the whole test, so the remaining systems would then go
        // unchecked. It is needed because the pointer is used right after it.
        ASSERT_NE(osDir, nullptr);
        EXPECT_TRUE(osDir->IsPredefined());
        EXPECT_TRUE(osDir->IsOwnSystemDir());
        EXPECT_EQ(Std(osDir->GetHostName()), "C:\\OS2\\");
        EXPECT_EQ(Std(s.Get<KoDirectory>("PREDEFINED_OSSYSTEMDIR")->GetHostName()), "C:\\");
        EXPECT_EQ(Std(s.Get<KoDirectory>("PREDEFINED_PROGDIR")->GetHostName()), ".");
        EXPECT_FALSE(s.Get<KoDirectory>("PREDEFINED_PROGDIR")->IsSystemDir());
        EXPECT_TRUE(s.Get<KoDirectory>("PREDEFINED_WORKDIR")->IsWorkstation());
        for (const char* root : {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS",
                                 "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA"})
        {
            // The identifier is the root's name behind "PREDEFINED_", while the item reports its
            // root key without that prefix.
            KoRegistryItem* item = s.Get<KoRegistryItem>(("PREDEFINED_" + std::string(root)).c_str());
            ASSERT_NE(item, nullptr) << root;
            EXPECT_EQ(Std(item->GetRootKey()), root);
        }
        // On Windows the folder refuses the OS/2 id, silently.
        if (c.autostart)
        {
            EXPECT_EQ(Std(s.Get<KoFolder>("PREDEFINED_AUTOSTART")->GetOs2Id()),
                      c.os == KO_OS_OS2 ? "WP_START" : "");
        }
        // Shows the silent part: on Windows the refused OS/2 id must leave no error behind.
        EXPECT_EQ(s.builder.errors, std::vector<std::string>());
    }
}
