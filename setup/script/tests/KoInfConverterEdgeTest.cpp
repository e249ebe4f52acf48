// The INF converter's line, identifier and lookup rules, and the faults it handles soundly:
// headers right after a section, refused duplicates, missing disks and times, registry
// identifiers across both files, lists that take an object once, and two-digit years.
#include "setup/script/KoDataCarrier.h"
#include "setup/script/KoDirectory.h"
#include "setup/script/KoFile.h"
#include "setup/script/KoFolder.h"
#include "setup/script/KoInstallation.h"
#include "setup/script/KoModule.h"
#include "setup/script/KoOs2Objects.h"
#include "setup/script/KoProfile.h"
#include "setup/script/KoRegistry.h"
#include "setup/script/tests/KoInfTestSupport.h"
#include "tools/fs/DirEntry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using kotest::ConvertedInf;
using kotest::Ids;
using tools::Std;

namespace
{
// Shared opening of many tests: root "Suite", program module 1 below it, module 3 below that, and
// option 2 named by the sublist of module 3. Entries then address them by three number fields, so
// 0,3,0 means MODULE3 and 0,0,2 means OPTION2. The text ends with a blank line, so a test can
// append its own sections directly.
const char kModules[] = "[program]\n"
                        "name=Suite\n"
                        "\n"
                        "[progmod1]\n"
                        "name = Tools\n"
                        "description = All tools\n"
                        "sublist=3\n"
                        "\n"
                        "[module3]\n"
                        "name = Core\n"
                        "description = Core\n"
                        "sublist=2\n"
                        "\n";
} // namespace

TEST(InfConverter, SectionHeaderRightAfterTheLastEntryIsRead)
{
    // No blank line separates the sections, and [module1] and [ossystem] have no entries at all. A
    // reader that swallowed the line ending a section would lose the next header and everything
    // below it.
    ConvertedInf inf("[program]\n"
                     "name=Suite\n"
                     "[disks]\n"
                     "disk1=Disk 1\n"
                     "[files]\n"
                     "file1=a.exe,1,p,a.zip,10,010197,1200\n"
                     "file2=b.dat,1,p,b.zip,10,010197,1200\n"
                     "[copy]\n"
                     "file1=1,2\n"
                     "[progmod1]\n"
                     "name = Tools\n"
                     "[module1]\n"
                     "[ossystem]\n"
                     "[registration database]\n"
                     "Line1=99,99,99,HKEY_LOCAL_MACHINE\\SOFTWARE\\Suite,1\n"
                     "[minimal]\n"
                     "progmodlist=1\n"
                     "[profiles]\n"
                     "profile1=99,99,99,SUITEINI,suite.ini,progpath\n"
                     "[suiteini]\n"
                     "Line1=99,99,99,Main,Key,Value\n");
    EXPECT_TRUE(inf.builder.errors.empty());
    ASSERT_NE(inf.Get<KoModule>("ROOT"), nullptr);
    // These checks depend on different headers: the carrier on [disks], the part on [copy], the
    // module's name on [progmod1], the minimal flag on [minimal]. The profile item needs both
    // [profiles], which introduces the identifier, and the section of that name.
    EXPECT_EQ(inf.Get<KoFile>("FILE1")->GetCarrier(), inf.Get<KoDataCarrier>("DISK1"));
    EXPECT_EQ(inf.Get<KoFile>("FILE2")->GetPartOf(), inf.Get<KoFile>("FILE1"));
    KoModule* tools = inf.Get<KoModule>("PROGMOD1");
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->GetName(), "Tools");
    EXPECT_TRUE(tools->IsMinimal());
    EXPECT_NE(inf.Get<KoRegistryItem>("RI1"), nullptr);
    ASSERT_NE(inf.Get<KoProfileItem>("SUITEINI1"), nullptr);
    EXPECT_EQ(inf.Get<KoProfileItem>("SUITEINI1")->GetValue(), "Value");
}

TEST(InfConverter, RefusedDuplicatesAreDestroyedAndTheExistingObjectServes)
{
    // Each kind of object here is described twice under one identifier: the root, a program
    // module, a profile, a template, an icon file, a creator and a folder item. The first
    // description has to win, and references made by the later lines have to lead to the object
    // already in the script.
    ConvertedInf inf(
        std::string(kModules) +
        "[program]\n"
        "name=Second\n"
        "\n"
        "[progmod1]\n"
        "name = Other\n"
        "description = Other\n"
        "sublist=4\n"
        "\n"
        "[wps]\n"
        "Line1=0,3,0,0,none.dll,ToolClass\n"
        "\n"
        "[profiles]\n"
        "profile1=0,3,0,INI,c:\\a\\first.ini,progpath\n"
        "profile2=0,3,0,INI,c:\\a\\second.ini,progpath\n"
        "\n"
        "[templates]\n"
        "Line1=0,3,0,0,<T1>;ToolClass,shared.ico\n"
        "Line2=0,3,0,0,<T2>;ToolClass,shared.ico\n"
        "Line3=0,3,0,0,<T1>;ToolClass,other.ico\n"
        "\n"
        "[objects]\n"
        "Line1=0,3,0,<F>;First,<A>;WPProgram,x.exe,ASSOCTYPE=Data;ICONFILE=\\one.ico\\\n"
        "Line2=0,3,0,<F>;Again,<A>;WPProgram;<WP_START>,x.exe,ASSOCTYPE=Data;ICONFILE=\\two.ico\\\n");
    KoModule* tools = inf.Get<KoModule>("PROGMOD1");
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->GetName(), "Tools");
    // The second [progmod1] cannot rename the module, but its sublist is still applied to the
    // existing one, so MODULE4 joins MODULE3.
    EXPECT_EQ(Ids(tools->GetSubmodules()), (std::vector<std::string>{"MODULE3", "MODULE4"}));
    EXPECT_EQ(inf.Get<KoModule>("ROOT")->GetName(), "Suite");
    EXPECT_EQ(Ids(inf.Get<KoModule>("ROOT")->GetSubmodules()), (std::vector<std::string>{"PROGMOD1"}));

    KoModule* core = inf.Get<KoModule>("MODULE3");
    // Both profile lines use the identifier INI. The first file name stays, and the module lists
    // the profile once.
    EXPECT_EQ(inf.Get<KoProfile>("INI")->GetProfileName(), "first.ini");
    EXPECT_EQ(Ids(core->GetProfiles()), (std::vector<std::string>{"INI"}));

    // The identifier of an icon file is its name in upper case without the dot, so both templates
    // ask for SHAREDICO and must share one file. Line3 repeats T1 with another icon, and T1 keeps
    // the icon of Line1.
    KoFile* shared = inf.Get<KoFile>("SHAREDICO");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(inf.Get<KoOs2Template>("T1")->GetIcon(), shared);
    EXPECT_EQ(inf.Get<KoOs2Template>("T2")->GetIcon(), shared);
    EXPECT_EQ(Ids(core->GetOs2Templates()), (std::vector<std::string>{"T1", "T2"}));

    // The creator's identifier comes from the association type, Data, so both object lines want
    // CREATOR_DATA. The icon of the first line remains.
    KoOs2Creator* creator = inf.Get<KoOs2Creator>("CREATOR_DATA");
    ASSERT_NE(creator, nullptr);
    EXPECT_EQ(creator->GetIcon(), "one.ico");
    KoFolderItem* first = inf.Get<KoFolderItem>("FI_A");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetItemName(), "First");
    EXPECT_EQ(first->GetOs2Creator(), creator);
    // The shadow of a refused item is a shadow of the item the script holds.
    ASSERT_NE(inf.Get<KoFolderItem>("FI_A2"), nullptr);
    // Line2 also names <WP_START>, which produces the shadow FI_A2. Its reference must be the item
    // from Line1, because the item Line2 itself described was refused and no longer exists.
    EXPECT_EQ(inf.Get<KoFolderItem>("FI_A2")->GetOs2Reference(), first);
    EXPECT_EQ(Ids(core->GetFolderItems()), (std::vector<std::string>{"FI_A", "FI_A2"}));
}

TEST(InfConverter, MissingDiskLeavesNoCarrierAndEmptyTimeSetsNoTime)
{
    // Only disk 1 is declared. Files 1 and 2 ask for disk 3, the second with its archive in a
    // subdirectory; files 3 and 4 leave out the time, or both date and time.
    ConvertedInf inf("[disks]\n"
                     "disk1=Disk 1\n"
                     "\n"
                     "[files]\n"
                     "file1=a.dat,3,p,a.zip,10,010197,1200\n"
                     "file2=b.dat,3,p,sub\\b.zip,10,010197,1200\n"
                     "file3=c.dat,1,p,c.zip,10,020397,\n"
                     "file4=d.dat,1,p,c.zip,10,,\n");
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(inf.builder.errors.empty()) << inf.builder.errors.front();
    EXPECT_EQ(inf.Get<KoFile>("FILE1")->GetCarrier(), nullptr);
    EXPECT_EQ(inf.Get<KoFile>("FILE2")->GetCarrier(), nullptr);
    // An archive in a subdirectory of a missing disk must not bring a carrier into being for that
    // subdirectory either.
    EXPECT_EQ(inf.script.Find(String("DISK_SUB")), nullptr);
    KoFile* dated = inf.Get<KoFile>("FILE3");
    // The field is day, month, year: 020397 is 2 March 1997. With nothing after the comma the time
    // stays 0, and the date is set all the same.
    EXPECT_EQ(dated->GetDate().GetDate(), 19970302u);
    EXPECT_EQ(dated->GetTime().GetTime(), 0);
    EXPECT_EQ(inf.Get<KoFile>("FILE4")->GetDate().GetDate(), 0u);
}

TEST(InfConverter, RegistryEntriesOfBothFilesKeepIdentifiersOfTheirOwn)
{
    const std::string registry = "[registration database]\n"
                                 "Line1=0,0,0,HKEY_LOCAL_MACHINE\\SOFTWARE\\Reg\\One,r1\n"
                                 "Line2=0,0,0,HKEY_LOCAL_MACHINE\\SOFTWARE\\Reg\\Two,r2\n"
                                 "\n"
                                 "[clsid-keys]\n"
                                 "Line1=reg\\from,reg\\to\n";
    // The entry key ri4 becomes the identifier of a file, RI4, which puts an obstacle in the row
    // of registry numbers. The second argument supplies the reg.inf that is read after this text.
    ConvertedInf inf("[program]\n"
                     "name=Suite\n"
                     "\n"
                     "[files]\n"
                     "ri4=ri.dat,1,p,ri.zip,10,010197,1200\n"
                     "\n"
                     "[registration database]\n"
                     "Line1=0,0,0,HKEY_LOCAL_MACHINE\\SOFTWARE\\Inf\\One,i1\n"
                     "Line2=0,0,0,HKEY_LOCAL_MACHINE\\SOFTWARE\\Inf\\Two,i2\n"
                     "\n"
                     "[registration database]\n"
                     "Line1=0,0,0,HKEY_LOCAL_MACHINE\\SOFTWARE\\Inf\\Three,i3\n"
                     "\n"
                     "[clsid-section]\n"
                     "Line1={0001}\n"
                     "\n"
                     "[clsid-keys]\n"
                     "Line1=inf\\from,inf\\to\n",
                     &registry);
    // The first ids as given, then on past the file that holds RI4.
    const std::pair<const char*, const char*> items[] = {
        {"RI1", "i1"}, {"RI2", "i2"}, {"RI3", "i3"}, {"RI5", "r1"}, {"RI6", "r2"},
    };
    // Numbers run on over sections and over both files, whatever the Line numbers say: Line1 of
    // the second section becomes RI3, and Line1 of reg.inf becomes RI5 because RI4 is taken.
    // Checking the values shows that no entry replaced another.
    for (const auto& [id, value] : items)
    {
        KoRegistryItem* item = inf.Get<KoRegistryItem>(id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_EQ(item->GetValue(), value) << id;
    }
    EXPECT_NE(inf.Get<KoFile>("RI4"), nullptr);
    EXPECT_EQ(Ids(inf.Get<KoModule>("ROOT")->GetRegistryItems()),
              (std::vector<std::string>{"RI1", "RI2", "RI3", "RI5", "RI6"}));
    // An area starts from ten times the line number plus the index of the class id, here 1 * 10 +
    // 0 = 10. Line1 of reg.inf arrives at the same number, finds RA10 in use and takes 11. Its
    // subkey shows that the class ids read from the INF still apply to reg.inf.
    ASSERT_NE(inf.Get<KoRegistryArea>("RA10"), nullptr);
    EXPECT_EQ(inf.Get<KoRegistryArea>("RA10")->GetFromKey(), "inf\\from");
    ASSERT_NE(inf.Get<KoRegistryArea>("RA11"), nullptr);
    EXPECT_EQ(inf.Get<KoRegistryArea>("RA11")->GetFromKey(), "reg\\from");
    EXPECT_EQ(inf.Get<KoRegistryArea>("RA11")->GetSubkey(), "{0001}");
}

TEST(InfConverter, ClassIdListsOfTenEntriesOrMoreKeepEveryArea)
{
    std::string inf = "[program]\nname=Suite\n\n[clsid-section]\n";
    // Eleven class ids are one more than the ten numbers between two neighbouring lines, so the
    // numbers of Line1 run into those of Line2.
    for (int i = 0; i < 11; ++i)
        inf += "Line" + std::to_string(i) + "={" + std::to_string(i) + "}\n";
    inf += "\n[clsid-keys]\nLine1=a,b\nLine2=c,d\n";
    ConvertedInf converted(inf);
    Container& areas = converted.Get<KoModule>("ROOT")->GetRegistryAreas();
    // Line1 takes RA10 to RA20. Line2 begins at 2 * 10 + 0 = 20, which is in use, so its first
    // area becomes RA21. A refused area would leave fewer than the 2 * 11 expected.
    ASSERT_EQ(areas.Count(), 22u);
    EXPECT_EQ(Std(static_cast<KoObject*>(areas.GetObject(10))->GetId()), "RA20");
    EXPECT_EQ(Std(static_cast<KoObject*>(areas.GetObject(11))->GetId()), "RA21");
    EXPECT_EQ(static_cast<KoRegistryArea*>(areas.GetObject(11))->GetFromKey(), "c");
}

TEST(InfConverter, NoObjectJoinsTheSameListTwice)
{
    // Each list names something twice: [copy] repeats part 2 and the whole itself, the filelist
    // repeats file 3, and two font entries give the same file to the same option.
    ConvertedInf inf(std::string(kModules) + "[files]\n"
                                             "file1=a.dat,1,p,a.zip,10,010197,1200\n"
                                             "file2=b.dat,1,p,b.zip,10,010197,1200\n"
                                             "file3=c.fon,1,p,c.zip,10,010197,1200\n"
                                             "\n"
                                             "[copy]\n"
                                             "file1=1,2,2,1\n"
                                             "\n"
                                             "[option2]\n"
                                             "name = Samples\n"
                                             "description = Samples\n"
                                             "filelist=3,3\n"
                                             "\n"
                                             "[fonts]\n"
                                             "font1=0,0,2,Face,3\n"
                                             "font2=0,0,2,Face,3\n"
                                             "\n"
                                             "[wps]\n"
                                             "Line1=0,3,0,0,none.dll,ToolClass\n"
                                             "\n"
                                             "[templates]\n"
                                             "Line1=0,3,0,0,<T1>;ToolClass,t.ico\n");
    KoFile* whole = inf.Get<KoFile>("FILE1");
    KoFile* part = inf.Get<KoFile>("FILE2");
    // The number 1 stands at both ends of the list 1,2,2,1, yet FILE1 must not become its own
    // part. FILE2 keeps part number 1 from its first mention, and an owner count of 1 shows that
    // the repeat added no second owner.
    EXPECT_EQ(Ids(whole->GetParts()), (std::vector<std::string>{"FILE2"}));
    EXPECT_EQ(whole->GetPartOf(), nullptr);
    EXPECT_EQ(part->GetPart(), 1);
    EXPECT_EQ(part->GetOwnerCount(), 1u);

    KoFile* font = inf.Get<KoFile>("FILE3");
    // FILE3 reaches OPTION2 by four routes, twice from the filelist and twice from the fonts, and
    // must be listed and owned once.
    EXPECT_EQ(Ids(inf.Get<KoModule>("OPTION2")->GetFiles()), (std::vector<std::string>{"FILE3"}));
    EXPECT_EQ(font->GetOwnerCount(), 1u);
    EXPECT_EQ(Ids(inf.Get<KoModule>("MODULE3")->GetOs2Templates()), (std::vector<std::string>{"T1"}));
}

TEST(InfConverter, AFileIsAPartOfOneWholeAndNeverOfItsOwnPart)
{
    // FILE2 is given to a second whole, and FILE1 to its own part; neither is taken, so every
    // file still reaches the root module, whole or through its whole.
    ConvertedInf inf(std::string(kModules) + "[files]\n"
                                             "file1=a.dat,1,p,a.zip,10,010197,1200\n"
                                             "file2=b.dat,1,p,b.zip,10,010197,1200\n"
                                             "file3=c.dat,1,p,c.zip,10,010197,1200\n"
                                             "\n"
                                             "[copy]\n"
                                             "file1=1,2\n"
                                             "file3=3,2\n"
                                             "file2=2,1\n"
                                             "\n");
    KoFile* first = inf.Get<KoFile>("FILE1");
    KoFile* second = inf.Get<KoFile>("FILE2");
    KoFile* third = inf.Get<KoFile>("FILE3");
    EXPECT_EQ(Ids(first->GetParts()), (std::vector<std::string>{"FILE2"}));
    // Taking "file2=2,1" would make each of the two files the whole of the other, and a walk up
    // the wholes would not end.
    EXPECT_EQ(first->GetPartOf(), nullptr);
    EXPECT_EQ(second->GetPartOf(), first);
    // One owner, FILE1: the refused entry of FILE3 must not have left a count behind.
    EXPECT_EQ(second->GetOwnerCount(), 1u);
    EXPECT_EQ(second->GetParts().Count(), 0u);
    EXPECT_EQ(third->GetParts().Count(), 0u);
    const std::vector<std::string> rootFiles = Ids(inf.Get<KoModule>("ROOT")->GetFiles());
    // Only membership is checked, not the order in which the root receives the files. FILE2 is not
    // looked for here, since it is reached through FILE1.
    EXPECT_NE(std::find(rootFiles.begin(), rootFiles.end(), "FILE1"), rootFiles.end());
    EXPECT_NE(std::find(rootFiles.begin(), rootFiles.end(), "FILE3"), rootFiles.end());
}

TEST(InfConverter, TwoDigitYearsAreOfTheNineteenHundreds)
{
    ConvertedInf inf("[files]\n"
                     "file1=a.dat,1,p,a.zip,10,010205,0000\n"
                     "file2=b.dat,1,p,b.zip,10,311299,2359\n");
    // The year field is added to 1900 without a pivot, so 05 gives 1905 rather than 2005: 010205
    // becomes 19050201.
    EXPECT_EQ(inf.Get<KoFile>("FILE1")->GetDate().GetDate(), 19050201u);
    EXPECT_EQ(inf.Get<KoFile>("FILE2")->GetDate().GetDate(), 19991231u);
}

TEST(InfConverter, SystemDirectoryNeverBecomesItsOwnParent)
{
    // The file already lies in the system directory, and [ossystem] then names it as a system
    // file. Putting its directory below the system directory would make that directory its own
    // parent, and a walk up the parents would not end.
    ConvertedInf inf("[files]\n"
                     "file1=predefined_osdir\\a.dll,1,p,a.zip,10,010197,1200\n"
                     "\n"
                     "[ossystem]\n"
                     "files=1\n");
    KoDirectory* osDir = inf.Get<KoDirectory>("PREDEFINED_OSDIR");
    EXPECT_EQ(inf.Get<KoFile>("FILE1")->GetDir(), osDir);
    EXPECT_EQ(osDir->GetParent(), nullptr);
    EXPECT_EQ(inf.Get<KoFile>("FILE1")->GetName(), osDir->GetFullPath() + "//a.dll");
}

TEST(InfConverter, KeysMustBeWrittenExactly)
{
    // The spelling expected differs by section: [program] wants "name=" without blanks, [progmod1]
    // wants "name = " with them. Each section here has the spelling of the other.
    ConvertedInf blank("[program]\n"
                       "name =Tool\n"
                       "nolibpath=1\n"
                       "\n"
                       "[progmod1]\n"
                       "name=Tools\n"
                       "description = Tools\n");
    // Without a recognized name no root module is made, but the installation object exists all the
    // same and can still take the other settings.
    EXPECT_EQ(blank.script.Find(String("ROOT")), nullptr);
    ASSERT_NE(blank.script.GetInstallation(), nullptr);
    EXPECT_FALSE(blank.script.GetInstallation()->IsOs2ModifyPath());
    KoModule* tools = blank.Get<KoModule>("PROGMOD1");
    ASSERT_NE(tools, nullptr);
    // The module itself comes from the section header, so it exists with an empty name, and the
    // correctly written description next to it is still read.
    EXPECT_EQ(tools->GetName(), "");
    EXPECT_EQ(tools->GetDescription(), "Tools");

    // Section names are not case-sensitive; the "Line" of most sections is.
    ConvertedInf cased("[PROGRAM]\n"
                       "name=Tool\n"
                       "\n"
                       "[Registration Database]\n"
                       "line1=99,99,99,HKEY_LOCAL_MACHINE\\A,1\n"
                       "\n"
                       "[registration database]\n"
                       "Line1=99,99,99,HKEY_LOCAL_MACHINE\\B,2\n");
    EXPECT_NE(cased.Get<KoModule>("ROOT"), nullptr);
    // The entry written "line1" is passed over and uses up no number, so the entry for B becomes
    // RI1 and there is no RI2.
    ASSERT_NE(cased.Get<KoRegistryItem>("RI1"), nullptr);
    EXPECT_EQ(cased.Get<KoRegistryItem>("RI1")->GetSubkey(), "B");
    EXPECT_EQ(cased.script.Find(String("RI2")), nullptr);
}

TEST(InfConverter, ModuleFieldsNameTheModule)
{
    ConvertedInf inf(std::string(kModules) + "[registration database]\n"
                                             "Line1=99,99,99,HKEY_LOCAL_MACHINE\\A,1\n"
                                             "Line2=0,3,0,HKEY_LOCAL_MACHINE\\A,1\n"
                                             "Line3=1,3,0,HKEY_LOCAL_MACHINE\\A,1\n"
                                             "Line4=0, 0, 2,HKEY_LOCAL_MACHINE\\A,1\n"
                                             "Line5=0,0,0,HKEY_LOCAL_MACHINE\\A,1\n"
                                             "Line6=0,7,0,HKEY_LOCAL_MACHINE\\A,1\n"
                                             "Line7=0,0,0,SOFTWARE\\A,1\n");
    // The first field that is not 0 decides: 1,3,0 is program module 1, not module 3. Blanks after
    // the commas do no harm in Line4. Both 99,99,99 and 0,0,0 mean the root. Module 7 does not
    // exist, and its entry is kept without a module.
    const std::pair<const char*, const char*> cases[] = {
        {"RI1", "ROOT"},    {"RI2", "MODULE3"}, {"RI3", "PROGMOD1"},
        {"RI4", "OPTION2"}, {"RI5", "ROOT"},    {"RI6", nullptr},
    };
    for (const auto& [id, module] : cases)
    {
        KoRegistryItem* item = inf.Get<KoRegistryItem>(id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_EQ(item->GetModule(), module ? inf.script.Find(String(module)) : nullptr) << id;
        EXPECT_EQ(item->GetParent(), inf.script.Find(String("PREDEFINED_HKEY_LOCAL_MACHINE")));
        EXPECT_EQ(item->GetSubkey(), "A");
        // RI1 and RI5 both belong to the root, but only the form 99,99,99 also protects the entry
        // from deletion.
        EXPECT_EQ(item->IsDontDelete(), std::string(id) == "RI1") << id;
    }
    // Any other root loses its first 19 characters untested.
    EXPECT_EQ(inf.Get<KoRegistryItem>("RI7")->GetSubkey(), "");
}

TEST(InfConverter, ClassIdKeysBeforeTheListAndObjectsWithoutLines)
{
    ConvertedInf inf("[program]\n"
                     "name=Suite\n"
                     "\n"
                     "[clsid-keys]\n"
                     "Line1=a,b\n"
                     "\n"
                     "[clsid-section]\n"
                     "Line1={1}\n"
                     "\n"
                     "[objects]\n");
    // Sections take effect in the order they are written. When the keys are read the list of class
    // ids is still empty, so no area is made, and the later list does not make up for it.
    EXPECT_EQ(inf.Get<KoModule>("ROOT")->GetRegistryAreas().Count(), 0u);
    KoFolderItem* setup = inf.Get<KoFolderItem>("SETUP_FOLDERITEM");
    // An [objects] section without a single line still yields the folder item for setup, placed in
    // the root module.
    ASSERT_NE(setup, nullptr);
    KoFolder* unnamed = inf.Get<KoFolder>("");
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(setup->GetFolder(), unnamed);
    EXPECT_EQ(setup->GetModule(), inf.Get<KoModule>("ROOT"));
    // Without [files] there is no SETUP_ZIP to start.
    EXPECT_EQ(setup->GetFile(), nullptr);
}

TEST(InfConverter, ProfileSectionsAndTheStartUpGroup)
{
    // The section [App.Ini] is matched to the profile app.ini although the case differs. The file
    // is declared first, so the [progman] line can find tool.exe by its name.
    ConvertedInf inf(std::string(kModules) + "[files]\n"
                                             "file1=tool.exe,1,p,tool.zip,10,010197,1200\n"
                                             "\n"
                                             "[profiles]\n"
                                             "profile1=0,3,0,app.ini;x;nd,app.ini,progpath\n"
                                             "\n"
                                             "[progman]\n"
                                             "Line1=0,3,0,AutoStart,Tool,tool.exe\n"
                                             "\n"
                                             "[App.Ini]\n"
                                             "Line1=0,3,0,S,K1,V1\n"
                                             "Line2=0,9,0,S,K2,V2\n"
                                             "Line3=99,99,99,S,K3,V3\n");
    KoProfile* profile = inf.Get<KoProfile>("APPINI");
    // The identifier uses only the text before the first semicolon, upper case and without the
    // dot: app.ini;x;nd gives APPINI.
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->GetModule(), nullptr);
    // The entry without a module is skipped and takes no number.
    EXPECT_EQ(inf.Get<KoProfileItem>("APPINI1")->GetModule(), inf.Get<KoModule>("MODULE3"));
    // Line2 names module 9, which does not exist. A registry entry in that position is kept
    // without a module, but a profile item is dropped, so Line3 moves up to number 2.
    ASSERT_NE(inf.Get<KoProfileItem>("APPINI2"), nullptr);
    EXPECT_EQ(inf.Get<KoProfileItem>("APPINI2")->GetKey(), "K3");
    EXPECT_EQ(inf.Get<KoProfileItem>("APPINI2")->GetModule(), inf.Get<KoModule>("ROOT"));
    EXPECT_EQ(inf.script.Find(String("APPINI3")), nullptr);

    // The item's identifier is its folder's identifier followed by its title in upper case;
    // AutoStart is mapped to the predefined folder rather than to a new one.
    KoFolderItem* item = inf.Get<KoFolderItem>("PREDEFINED_AUTOSTARTTOOL");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetFolder(), inf.Get<KoFolder>("PREDEFINED_AUTOSTART"));
    EXPECT_EQ(item->GetFile(), inf.Get<KoFile>("FILE1"));
}

TEST(InfConverter, MissingRegInfIsNoErrorAndPassTwoSectionsOfItAreNotRead)
{
    ConvertedInf without("[program]\nname=Suite\n");
    // Passing no registry text leaves out reg.inf, and the conversion must still report success.
    EXPECT_TRUE(without.ok);
    EXPECT_NE(without.streamFile.find("setup.inf"), std::string::npos);

    const std::string registry = "[program]\nname=Other\n\n[fonts]\nfont1=99,99,99,F,1\n";
    ConvertedInf with("[program]\nname=Suite\n\n[files]\nfile1=a.fon,1,p,a.zip,1,010197,1200\n", &registry);
    EXPECT_TRUE(with.ok);
    // The name alone proves little, since a second [program] is refused as a duplicate even within
    // one file. The missing font style is the stronger check: had [fonts] of reg.inf been read,
    // FILE1 would carry it.
    EXPECT_EQ(with.Get<KoModule>("ROOT")->GetName(), "Suite");
    EXPECT_FALSE(with.Get<KoFile>("FILE1")->GetStyles().Has(KO_FILE_FONT));
}

TEST(InfConverter, ReadsThroughTheCharacterSetStreamOfTheInstaller)
{
    // "\xE4" is a small a with diaeresis in ANSI.
    const std::string registry = "[registration database]\nLine1=99,99,99,HKEY_LOCAL_MACHINE\\M\xE4rz,1\n";
    // The literal is split after \xE4 because a hexadecimal escape takes in all the hexadecimal
    // digits that follow, and the f of "fin" is one. In "M\xE4rz" the r ends the escape by itself.
    // The last argument selects the character-set stream.
    ConvertedInf inf("[program]\nname=Gr\xE4"
                     "fin\n",
                     &registry, true);
    String expected("Gr\xE4"
                    "fin");
    // The expected text goes through the same conversion from ANSI, so the comparison holds
    // whatever the system set is.
    expected.Convert(CHARSET_ANSI);
    EXPECT_EQ(inf.Get<KoModule>("ROOT")->GetName(), expected);
    String subkey("M\xE4rz");
    subkey.Convert(CHARSET_ANSI);
    ASSERT_NE(inf.Get<KoRegistryItem>("RI1"), nullptr);
    // This entry comes from reg.inf, so it shows that the second file is read with the character
    // set of the first.
    EXPECT_EQ(inf.Get<KoRegistryItem>("RI1")->GetSubkey(), subkey);
}

namespace
{
// The directory chain the converter makes of a path, each level's identifier and host name, as
// parsing every parent's printed path again gives it: the order a parse-once walk must keep.
struct ExpectedLevel
{
    // id is the normalized identifier; hostName is the last part of the path, or the whole text at
    // the top level. The work path stands for an empty path and has its hostName left blank.
    std::string id;
    std::string hostName;
};
std::vector<ExpectedLevel> ExpectedChain(const String& path)
{
    // Built from the deepest directory upwards, the direction in which GetParent is followed. Each
    // round prints the parent's path and parses it anew, which is slow but plain enough to serve
    // as the measure.
    std::vector<ExpectedLevel> chain;
    String text = path;
    for (;;)
    {
        String hostPath = text;
        const bool driveRoot = hostPath.Len() == 3 && hostPath[1] == ':' && hostPath[2] == '\\';
        if (hostPath.Len() != 0 && hostPath[hostPath.Len() - 1] == '\\')
            hostPath.Erase(hostPath.Len() - 1);
        // A path with nothing left, or only a dot or a colon, means the work path, which ends the
        // chain.
        if (hostPath.Len() == 0 || hostPath == "." || hostPath == ":")
        {
            chain.push_back({"WORKPATH", ""});
            return chain;
        }
        // Delimiters, colons and tildes become underscores before the name is normalized, so C:\A
        // gives C__A at this point.
        String id = hostPath;
        for (USHORT i = 0; i < id.Len(); ++i)
            if (id[i] == '\\' || id[i] == '~' || id[i] == '/' || id[i] == ':')
                id[i] = '_';
        // The identifier of a drive root is made without the backslash, C_, but its host name
        // needs it back: C:\.
        if (driveRoot)
            hostPath = text;
        const DirEntry entry{hostPath};
        chain.push_back(
            {Std(KoInfConverter::NormalizeName(id)), Std(entry.Level() < 2 ? hostPath : entry.GetName())});
        // With fewer than two levels there is no parent left to print, and the host name above was
        // the whole text.
        if (entry.Level() < 2)
            return chain;
        text = entry.GetPath().GetFull();
    }
}
} // namespace

TEST(InfConverter, DirectoryChainsOfEveryPathForm)
{
    // Covers drive, relative, rooted, server and drive-relative paths, dots, forward and doubled
    // delimiters, and characters that have to be replaced in identifiers.
    const char* const paths[] = {
        "C:\\A\\B\\C",       "C:\\A\\..\\B\\C",         "C:\\A\\.\\B\\",
        "C:/Fwd/Slash/x",    "C:\\Dbl\\\\Delim",        "rel\\sub\\deeper",
        "..\\up\\x",         "\\\\server\\share\\dir",  "\\rooted\\x",
        "D:drel\\x",         "C:\\My Dir\\Sub-Dir.x",   "E:\\",
        "C:\\A\\B\\C\\D\\E", "C:\\~tilde\\_under\\x.y",
    };
    std::string inf = "[files]\n";
    int n = 0;
    // Files are numbered in array order so the second loop can find them again. Paths that already
    // end in a backslash get a doubled one before leaf.dll.
    for (const char* path : paths)
        inf += "file" + std::to_string(++n) + "=" + path + "\\leaf.dll,1,p,a.zip,10,010197,1200\n";
    ConvertedInf converted(inf);
    n = 0;
    for (const char* path : paths)
    {
        SCOPED_TRACE(path);
        KoFile* file = converted.Get<KoFile>(("FILE" + std::to_string(++n)).c_str());
        ASSERT_NE(file, nullptr);
        const DirEntry dest{String(path) + "\\leaf.dll"};
        // The expected chain starts from the directory as DirEntry prints it after parsing the
        // whole destination, because that is the form in which dots and doubled delimiters have
        // been dealt with.
        const std::vector<ExpectedLevel> chain = ExpectedChain(dest.GetPath().GetFull());
        KoDirectory* dir = file->GetDir();
        for (const ExpectedLevel& level : chain)
        {
            ASSERT_NE(dir, nullptr) << level.id;
            EXPECT_EQ(Std(dir->GetId()), level.id);
            // ExpectedChain gives no host name for the work path, so there is nothing to compare.
            if (level.id != "WORKPATH")
            {
                EXPECT_EQ(Std(dir->GetHostName()), level.hostName);
            }
            dir = dir->GetParent();
        }
        // The chain must end where the expected one does; extra parents would be left over here.
        EXPECT_EQ(dir, nullptr);
    }
}

TEST(InfConverter, DeepPathIsParsedOnce)
{
    // 3,000 levels in one [files] line: parsing the path again for every parent took minutes.
    constexpr int kDepth = 3000;
    // Names repeat as d0 to d9, so levels with the same name differ only by the path above them.
    // The last index, 2999, makes the deepest directory d9.
    std::string path = "C:";
    for (int i = 0; i < kDepth; ++i)
        path += "\\d" + std::to_string(i % 10);
    ConvertedInf converted("[files]\nfile1=" + path + "\\leaf.dll,1,p,a.zip,10,010197,1200\n");
    KoFile* file = converted.Get<KoFile>("FILE1");
    ASSERT_NE(file, nullptr);
    int depth = 0;
    KoDirectory* dir = file->GetDir();
    EXPECT_EQ(Std(dir->GetHostName()), "d9");
    // Counts steps up to the drive root. The 3,000 directories lie below C:\, so there are as many
    // steps as directories, and dir ends on the root itself.
    for (; dir->GetParent() != nullptr; dir = dir->GetParent())
        ++depth;
    EXPECT_EQ(depth, kDepth);
    EXPECT_EQ(Std(dir->GetId()), "C_");
    EXPECT_EQ(Std(dir->GetHostName()), "C:\\");
}

TEST(InfConverter, LongClassIdListsAreNumberedWithoutProbingAgain)
{
    // 200 entries on 20 lines: each line's numbers overlap the areas of the lines before, and
    // every area takes the first free number from its own.
    constexpr int kEntries = 200, kLines = 20;
    std::string inf = "[program]\nname=Suite\n\n[clsid-section]\n";
    for (int i = 0; i < kEntries; ++i)
        inf += "Line" + std::to_string(i) + "={" + std::to_string(i) + "}\n";
    inf += "\n[clsid-keys]\n";
    for (int line = 1; line <= kLines; ++line)
        inf += "Line" + std::to_string(line) + "=from" + std::to_string(line) + ",to\n";
    ConvertedInf converted(inf);
    Container& areas = converted.Get<KoModule>("ROOT")->GetRegistryAreas();
    // No number may be lost to a clash: 200 entries on 20 lines make 4,000 areas.
    ASSERT_EQ(areas.Count(), ULONG(kEntries * kLines));
    std::set<long> taken;
    for (int line = 1; line <= kLines; ++line)
        for (int i = 0; i < kEntries; ++i)
        {
            long number = line * 10L + i;
            while (taken.count(number) != 0)
                ++number;
            taken.insert(number);
            // Areas are listed line by line and, within a line, in the order of the class ids,
            // which gives the index. Subkey and source key confirm that the number went to the
            // right pair.
            auto* area = static_cast<KoRegistryArea*>(areas.GetObject(ULONG((line - 1) * kEntries + i)));
            ASSERT_EQ(Std(area->GetId()), std::string("RA") + std::to_string(number));
            ASSERT_EQ(Std(area->GetSubkey()), std::string("{") + std::to_string(i) + "}");
            ASSERT_EQ(Std(area->GetFromKey()), std::string("from") + std::to_string(line));
        }
}
