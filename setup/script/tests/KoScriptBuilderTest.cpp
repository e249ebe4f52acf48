// Scripts with faults: the exact reports with their lines, and what the model keeps.
#include "setup/script/KoDirectory.h"
#include "setup/script/KoFile.h"
#include "setup/script/KoFolder.h"
#include "setup/script/KoInstallation.h"
#include "setup/script/KoModule.h"
#include "setup/script/KoProfile.h"
#include "setup/script/KoRegistry.h"
#include "setup/script/tests/KoScriptTestSupport.h"

#include <gtest/gtest.h>

using kotest::Ids;
using kotest::Loaded;
using tools::Std;

namespace
{
// One faulty script together with the complete list of reports it has to produce. The strings in
// errors are compared whole and in order, so a reworded message, a shifted line or a second report
// for the same fault makes the case fail.
struct FaultCase
{
    // Doubles as the text that PrintTo shows for the case, so it describes the fault in words that
    // can be read in a failure message.
    const char* name;
    // The target system matters because some members exist on one system only: Os2CreatorID is
    // reported as no member of a file when the script is read for Windows, while the OS/2 cases
    // set it without that report.
    LONG os;
    // The script is read from top to bottom, and an identifier resolves only to an object that
    // stands above its use. An object also wins over a constant of the same name: after "Directory
    // YES", the line "Minimal = YES;" is taken as a link to that directory and no longer as the
    // constant.
    std::string text;
    // Each entry starts with the script line of the report. A bad value or reference is reported
    // on the line of its property, while anything that can be judged only for the whole object,
    // such as a missing property or a duplicate identifier, is reported on the line of its End.
    std::vector<std::string> errors;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of FaultCase. Without it a failing case would be printed as a dump of the bytes of the struct.
void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

// Objects that the cases refer to.
const std::string kBase = "DataCarrier C1\n"
                          "    Name = \"Disk 1\";\n"
                          "End\n"
                          "Directory D\n"
                          "    HostName = \"OFFICE\";\n"
                          "End\n"
                          "Module M\n"
                          "    Name = \"Office\";\n"
                          "End\n"; // 9 lines

const std::string kFile = "File F\n"
                          "    Name = \"a.exe\";\n"
                          "    Dir = D;\n"
                          "    Carrier = C1;\n";

// The fixture holds no state; it only binds the parameter type, and every case loads a script of
// its own.
class ScriptFaults : public ::testing::TestWithParam<FaultCase>
{
};

// Runs once for each FaultCase. Warnings are not looked at here, so a case may cause them freely.
TEST_P(ScriptFaults, ReportsExactly)
{
    const FaultCase& c = GetParam();
    // Loading happens in the constructor, so the result and the collected reports can be checked
    // right after it.
    Loaded s(c.text, c.os);
    EXPECT_FALSE(s.ok);
    // Comparing whole vectors also catches follow-up reports. When Dir and Carrier both name
    // objects of the wrong class, for example, the End of the file adds a report for Dir alone,
    // and one more for Carrier would fail the case.
    EXPECT_EQ(s.builder.errors, c.errors);
}

INSTANTIATE_TEST_SUITE_P(
    Builder, ScriptFaults,
    ::testing::Values(
        FaultCase{"reference_before_definition",
                  KO_OS_OS2,
                  kBase + "File F\n"
                          "    Name = \"a.exe\";\n"
                          "    Dir = LATER;\n"
                          "    Carrier = C1;\n"
                          "End\n"
                          "Directory LATER\n"
                          "    HostName = \"X\";\n"
                          "End\n",
                  {"12: error: unknown identifier LATER", "14: error: Object <F> is missing Dir"}},
        FaultCase{"PD_alone_names_nothing",
                  KO_OS_OS2,
                  kBase + "File F\n"
                          "    Name = \"a.exe\";\n"
                          "    Dir = PD_;\n"
                          "    NetDir = PD_OSDIR;\n"
                          "    Carrier = C1;\n"
                          "End\n",
                  {"12: error: unknown identifier PD_", "15: error: Object <F> is missing Dir"}},
        FaultCase{"duplicate_identifier",
                  KO_OS_OS2,
                  kBase + "Directory D\n"
                          "    HostName = \"OTHER\";\n"
                          "End\n",
                  {"12: error: duplicate identifier <D>"}},
        FaultCase{"second_installation",
                  KO_OS_OS2,
                  "Installation I1\nEnd\nInstallation I2\nEnd\n",
                  {"4: error: installation object already defined", "4: error: duplicate identifier <I2>"}},
        FaultCase{"second_root_module",
                  KO_OS_OS2,
                  kBase + "Module M2\n"
                          "    Name = \"Other\";\n"
                          "End\n",
                  {"12: error: root module already defined"}},
        FaultCase{"file_part_listed_by_a_module",
                  KO_OS_OS2,
                  kBase + kFile + "End\n" + kFile.substr(0, 6) + "2" + kFile.substr(6) +
                      "    Part = 2;\n"
                      "    PartOf = F;\n"
                      "End\n"
                      "Module M3\n"
                      "    ParentID = M;\n"
                      "    Name = \"Part\";\n"
                      "    Files = (F, F2);\n"
                      "End\n",
                  {"25: error: F2 is a filepart and must not be linked to a module"}},
        FaultCase{"references_of_the_wrong_class",
                  KO_OS_OS2,
                  kBase + "File F\n"
                          "    Name = \"a.exe\";\n"
                          "    Dir = C1;\n"
                          "    Carrier = D;\n"
                          "    PartOf = M;\n"
                          "    Os2CreatorID = D;\n"
                          "    Os2EAFile = D;\n"
                          "End\n"
                          "Module M4\n"
                          "    ParentID = D;\n"
                          "    Name = \"x\";\n"
                          "    Files = (M);\n"
                          "    Procedures = D;\n"
                          "End\n"
                          "Os2Class K\n"
                          "    Name = \"K\";\n"
                          "    ModuleID = D;\n"
                          "    DLL = D;\n"
                          "End\n"
                          "ProfileItem PI\n"
                          "    ProfileID = D;\n"
                          "End\n",
                  {"12: error: C1 is not a directory", "13: error: D is not a data carrier",
                   "14: error: M is not a file", "15: error: D is not an OS/2 creator ",
                   "16: error: D is not a file", "17: error: Object <F> is missing Dir",
                   "19: error: parent is not a module", "21: error: M is not a file",
                   "22: error: D is not a procedure",
                   // M4 has no parent, so it is a second root module.
                   "23: error: root module already defined", "26: error: D is not a module",
                   "27: error: D is not a KoFile", "30: error: D is not a file",
                   "31: error: Object <PI> is missing ProfileID"}},
        FaultCase{"illegal_values",
                  KO_OS_OS2,
                  kBase + kFile +
                      "    Styles = \"BOLD\";\n"
                      "    Date = \"3041997\";\n"
                      "    Time = \"930\";\n"
                      "End\n"
                      "Installation I\n"
                      "    Mode = \"FAST\";\n"
                      "    Styles = WIN_REQUIRES_SHARE;\n"
                      "    ForceOverwrite = \"yes\";\n"
                      "End\n"
                      "DataCarrier C2\n"
                      "    Type = \"TAPE\";\n"
                      "End\n"
                      "Directory D2\n"
                      "    HostName = \"X\";\n"
                      "    Styles = NETWORK;\n"
                      "End\n"
                      "RegistryItem R\n"
                      "    ParentID = PD_HKEY_USERS;\n"
                      "    Styles = \"FOO\";\n"
                      "End\n"
                      "Procedure P\n"
                      "    ProcName = \"p\";\n"
                      "    Code = \"x\";\n"
                      "    Styles = (INSTALL, \"FAST\");\n"
                      "End\n",
                  {"14: error: illegal value", "15: error: expected date i.e. \"30041997\"",
                   "16: error: expected time i.e. \"0400\"", "19: error: FAST is an illegal value",
                   "20: error: WIN_REQUIRES_SHARE is an illegal value", "21: error: expected YES or NO",
                   "24: error: unknown value TAPE", "28: error: unknown value NETWORK",
                   "32: error: FOOis an illegal value", "37: error: FAST is an illegal value",
                   "38: error: missing install mode"}},
        FaultCase{"missing_properties",
                  KO_OS_OS2,
                  kBase + kFile +
                      "    Part = 2;\n"
                      "End\n"
                      "Procedure P\n"
                      "    ProcName = \"p\";\n"
                      "End\n"
                      "Directory D3\n"
                      "End\n"
                      "Os2Creator CR\n"
                      "    Name = \"c\";\n"
                      "End\n"
                      "RegistryArea RA\n"
                      "    ModuleID = M;\n"
                      "    Subkey = \"S\";\n"
                      "End\n"
                      "FolderItem FI\n"
                      "    ModuleID = M;\n"
                      "    Name = \"n\";\n"
                      "    Os2ID = \"<I>\";\n"
                      "End\n"
                      "Folder FO\n"
                      "    Name = \"f\";\n"
                      "End\n"
                      "Installation I\n"
                      "    ForceOverwrite = YES;\n"
                      "End\n",
                  {"15: error: Object <F> is missing PartOf", "18: error: Object <P> is missing Code",
                   "18: error: missing install mode", "18: error: missing INSTALL or UNINSTALL",
                   "20: error: Object <D3> is missing Name", "23: error: Object <CR> is missing Icon",
                   "27: error: Object <RA> is missing FromKey", "32: error: Object <FI> is missing FileID",
                   "35: error: Object <FO> is missing Os2ID", "38: error: Object <I> is missing UpdateFor"}},
        FaultCase{"hex_values",
                  KO_OS_WINDOWS,
                  "RegistryItem R1\n"
                  "    ParentID = PD_HKEY_CURRENT_USER;\n"
                  "    Styles = HEX_VALUE;\n"
                  "    Name = \"n\";\n"
                  "    Value = \"1g2\";\n"
                  "End\n"
                  "RegistryItem R2\n"
                  "    ParentID = R1;\n"
                  "    Styles = HEX_VALUE;\n"
                  "    Name = \"n\";\n"
                  "    Value = \"12345\";\n"
                  "End\n"
                  "RegistryItem R3\n"
                  "    ParentID = R1;\n"
                  "    Styles = HEX_VALUE;\n"
                  "    Value = \"0fA9\";\n"
                  "End\n"
                  "RegistryItem R4\n"
                  "    Styles = HEX_VALUE;\n"
                  "End\n",
                  {"6: error: Value contains illegal digits, digits can be 0-9, a-f and A-F",
                   "12: error: A hex value cannot be longer than 4 digits",
                   "17: error: Object <R3> is missing Name", "20: error: Object <R4> is missing ParentID"}},
        FaultCase{"unknown_members",
                  KO_OS_OS2,
                  kBase + kFile +
                      "    Colour = \"red\";\n"
                      "    Width = 3;\n"
                      "    Owner = M;\n"
                      "    Name = NULL;\n"
                      "End\n",
                  {"14: error: Colour is not a (string-) member of F",
                   "15: error: Width is not a (integer-) member of F",
                   "16: error: Owner is not a (id-) member of F",
                   "17: error: Name is not a (id-) member of F"}},
        FaultCase{"an_object_hides_a_constant",
                  KO_OS_OS2,
                  "Directory YES\n"
                  "    HostName = \"Y\";\n"
                  "End\n"
                  "Module M\n"
                  "    Name = \"m\";\n"
                  "    Minimal = YES;\n"
                  "End\n",
                  {"6: error: Minimal is not a (id-) member of M"}},
        FaultCase{"members_of_other_systems",
                  KO_OS_WINDOWS,
                  kBase +
                      "Os2Creator CR\n"
                      "    Name = \"c\";\n"
                      "    Icon = \"c.ico\";\n"
                      "    IconDir = D;\n"
                      "End\n" +
                      kFile +
                      "    Os2CreatorID = CR;\n"
                      "    MacCreator = \"LUvrx\";\n"
                      "    UnixRights = 493;\n"
                      "    Styles = UNIX_SOFTLINK;\n"
                      "End\n",
                  {"19: error: Os2CreatorID is not a (id-) member of F"}},
        FaultCase{"mac_creator_length",
                  KO_OS_MACINTOSH,
                  kBase + kFile +
                      "    MacCreator = \"LUvrx\";\n"
                      "    MacCreator = \"LUvr\";\n"
                      "End\n",
                  {"14: error: MacCreator must be 4 characters long (i.e. LUvr)"}}));
} // namespace

// Covers three refusals: an identifier already in use (D and P) and a second item with
// INSTALL_INFO (I2). The objects P and I2 have linked themselves to M through ModuleID before
// their End is reached, so a refusal has to undo these links as well, or M would be left pointing
// to destroyed objects.
TEST(KoScriptBuilder, RefusedObjectsLeaveNoTrace)
{
    // Line numbers for the reports below: the second D ends on 12, the first P on 17, I1 on 24, I2
    // on 31 and the second P on 36.
    Loaded s(kBase + "Directory D\n"
                     "    HostName = \"OTHER\";\n"
                     "End\n"
                     "Profile P\n"
                     "    Name = \"p.ini\";\n"
                     "    Dir = D;\n"
                     "    ModuleID = M;\n"
                     "End\n"
                     "ProfileItem I1\n"
                     "    ModuleID = M;\n"
                     "    ProfileID = P;\n"
                     "    Section = \"S\";\n"
                     "    Key = \"K\";\n"
                     "    Styles = INSTALL_INFO;\n"
                     "End\n"
                     // Joins M, then is refused as a second INSTALL_INFO item.
                     "ProfileItem I2\n"
                     "    ModuleID = M;\n"
                     "    ProfileID = P;\n"
                     "    Section = \"S\";\n"
                     "    Key = \"L\";\n"
                     "    Styles = INSTALL_INFO;\n"
                     "End\n"
                     // Joins M, then is refused for its identifier.
                     "Profile P\n"
                     "    Name = \"q.ini\";\n"
                     "    Dir = D;\n"
                     "    ModuleID = M;\n"
                     "End\n");
    EXPECT_FALSE(s.ok);
    // I2 gets two reports on the same line: the specific one, then the one for its identifier,
    // although I2 occurs only once in the text. The duplicates of D and P get only the identifier
    // report.
    EXPECT_EQ(s.builder.errors, (std::vector<std::string>{"12: error: duplicate identifier <D>",
                                                          "31: error: INSTALL_INFO already used",
                                                          "31: error: duplicate identifier <I2>",
                                                          "36: error: duplicate identifier <P>"}));
    // The first of two objects with one identifier stays.
    EXPECT_EQ(Std(s.Get<KoDirectory>("D")->GetHostName()), "OFFICE");
    // A value of the second P showing up here, "q.ini", would mean that the later object had
    // replaced or overwritten the first.
    EXPECT_EQ(Std(s.Get<KoProfile>("P")->GetProfileName()), "p.ini");
    // The identifier of a refused object must not be found afterwards, even though no other object
    // uses it.
    EXPECT_EQ(s.script.Find(String("I2")), nullptr);
    // The script keeps one INSTALL_INFO item. The refusal of I2 must neither replace this link nor
    // clear it.
    EXPECT_EQ(s.script.GetInstallInfo(), s.Get<KoProfileItem>("I1"));
    // The refused objects were taken out of the module's lists before they were destroyed.
    KoModule* m = s.Get<KoModule>("M");
    // I2 had already been entered here by its ModuleID, so a second entry would be a pointer to an
    // object that no longer exists.
    EXPECT_EQ(Ids(m->GetProfileItems()), std::vector<std::string>{"I1"});
    // Ids compares by identifier, and both profiles are called P. A leftover of the refused one
    // would therefore show as a second "P" in the list.
    EXPECT_EQ(Ids(m->GetProfiles()), std::vector<std::string>{"P"});
}

// Adoption has to look at the links as they stand after the refusal. If F still counted the
// refused module as an owner, it would be passed over and end up in no module at all.
TEST(KoScriptBuilder, FilesOfARefusedModuleAreStillAdopted)
{
    // The refused second M listed F; once it is gone F belongs to no module and the root takes it.
    Loaded s(kBase + kFile +
             "End\n"
             "Module M\n"
             "    Name = \"Again\";\n"
             "    Files = F;\n"
             "End\n");
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.builder.errors, std::vector<std::string>{"18: error: duplicate identifier <M>"});
    // The surviving M has no Files property in the text, so F can have come into its list by
    // adoption only.
    EXPECT_EQ(Ids(s.Get<KoModule>("M")->GetFiles()), std::vector<std::string>{"F"});
    // One owner, not two: the count gained from the refused module has been given back before the
    // root took the file.
    EXPECT_EQ(s.Get<KoFile>("F")->GetOwnerCount(), 1u);
}

// A second root is treated differently from a duplicate identifier: it is reported as an error,
// yet the object stays in the script and can be found and referred to. M3 can therefore still name
// M2 as its parent without a further fault.
TEST(KoScriptBuilder, SecondRootModuleStaysOutsideTheTree)
{
    Loaded s(kBase + "Module M2\n"
                     "    Name = \"Other\";\n"
                     "End\n"
                     "Module M3\n"
                     "    ParentID = M2;\n"
                     "    Name = \"Child\";\n"
                     "End\n");
    EXPECT_FALSE(s.ok);
    // The first module without a parent stays the root; a later one does not displace it.
    EXPECT_EQ(s.script.GetRootModule(), s.Get<KoModule>("M"));
    // Neither M2 nor its child M3 may be hung below the real root as a makeshift.
    EXPECT_TRUE(s.script.GetRootModule()->GetSubmodules().Count() == 0);
    // An ASSERT rather than an EXPECT, because the next line uses the pointer.
    ASSERT_NE(s.Get<KoModule>("M2"), nullptr);
    EXPECT_EQ(Ids(s.Get<KoModule>("M2")->GetSubmodules()), std::vector<std::string>{"M3"});
}

// A syntax error differs from the faults above in that reading does not simply go on with the next
// property. The object being read is closed with what it has so far, and with the default settings
// nothing after it is read.
TEST(KoScriptBuilder, SyntaxErrorFinishesTheObjectAndStops)
{
    const std::string text = "Directory D1\n"
                             "    HostName = \"A\";\n"
                             "End\n"
                             "Directory D2\n"
                             "    HostName = \"B\";\n"
                             "End\n"
                             "Directory D3\n"
                             "    HostName = \"C\";\n"
                             "    Styles WORKSTATION;\n"
                             "    ParentID = D1;\n"
                             "End\n"
                             "Directory D4\n"
                             "    HostName = \"D\";\n"
                             "End\n";
    {
        Loaded s(text);
        EXPECT_FALSE(s.ok);
        // There is one report and no follow-up for D3, since its required HostName had been read
        // before the error.
        EXPECT_EQ(s.builder.errors,
                  std::vector<std::string>{"9: syntax error at token  'WORKSTATION' expected '='"});
        KoDirectory* d3 = s.Get<KoDirectory>("D3");
        // The object with the error is kept in the script, not thrown away.
        ASSERT_NE(d3, nullptr);
        EXPECT_EQ(Std(d3->GetHostName()), "C");
        // The faulty property itself has no effect, although the word WORKSTATION was seen.
        EXPECT_FALSE(d3->IsWorkstation());
        EXPECT_EQ(d3->GetParent(), nullptr);
        EXPECT_EQ(s.script.Find(String("D4")), nullptr);
    }
    {
        // A second recovery reads on after the object's End.
        Loaded s(text, KO_OS_OS2, 0, 2);
        EXPECT_FALSE(s.ok);
        // Only the presence of D4 is checked. The script still counts as failed, because
        // recovering from an error does not take it back.
        EXPECT_NE(s.Get<KoDirectory>("D4"), nullptr);
    }
}

// NULL is accepted both as a single link and inside a list. In a list it adds no entry, so the
// modules end up with real objects only and no empty places.
TEST(KoScriptBuilder, NullInAListNamesNothing)
{
    // ParentID is set three times, with NULL in between, to show that the last value counts and
    // that changing it is no error. F and P stand above M2 because its lists refer to them.
    Loaded s(kBase + kFile + "End\n" +
             "Procedure P\n"
             "    ProcName = \"p\";\n"
             "    Code = \"x\";\n"
             "    Styles = (STANDALONE, UNINSTALL);\n"
             "End\n"
             "Module M2\n"
             "    ParentID = M;\n"
             "    ParentID = NULL;\n"
             "    ParentID = M;\n"
             "    Name = \"m\";\n"
             "    Files = (NULL, F, NULL);\n"
             "    Procedures = (NULL, P);\n"
             "End\n");
    // The first error is added to the failure message; the test for an empty list keeps the access
    // to element 0 valid when loading succeeds.
    EXPECT_TRUE(s.ok) << (s.builder.errors.empty() ? "" : s.builder.errors[0]);
    KoModule* m2 = s.Get<KoModule>("M2");
    EXPECT_EQ(Ids(m2->GetFiles()), std::vector<std::string>{"F"});
    EXPECT_EQ(Ids(m2->GetProcedures()), std::vector<std::string>{"P"});
    // F is listed by M2, so the root must not adopt it too, and the NULL entries around it must
    // not change the count.
    EXPECT_EQ(s.Get<KoFile>("F")->GetOwnerCount(), 1u);
    // With a parent at its End, M2 is no second root module, which is why the script loads without
    // an error.
    EXPECT_EQ(m2->GetParent(), s.Get<KoModule>("M"));
}

// A property may carry a language number in parentheses. The same text is loaded for different
// languages to show which of several assignments takes effect.
TEST(KoScriptBuilder, LanguagesAndConstants)
{
    // Description is given for language 49, then without a language, then for 49 again. The plain
    // line between the two shows that the order in the text does not let it override a matching
    // language. Installed is given for language 33 only, and as a string where Minimal uses the
    // constant; both forms are accepted.
    const std::string text = "Module M\n"
                             "    Name = \"Office\";\n"
                             "    Description(49) = \"Buero\";\n"
                             "    Description = \"Office\";\n"
                             "    Description(49) = \"Paket\";\n"
                             "    Minimal = YES;\n"
                             "    Default = YES_IF_LINUX_X86;\n"
                             "    Installed(33) = \"YES\";\n"
                             "End\n";
    {
        Loaded s(text);
        EXPECT_TRUE(s.ok);
        KoModule* m = s.Get<KoModule>("M");
        // No language was asked for, so the lines marked 49 are ignored, even the one that comes
        // last.
        EXPECT_EQ(Std(m->GetDescription()), "Office");
        EXPECT_TRUE(m->IsMinimal());
        // YES_IF_LINUX_X86 is a known constant, so it causes no error, but it does not count as
        // YES in this run.
        EXPECT_FALSE(m->IsDefault());
        // Installed has no plain line to fall back on, so it keeps its default outside language
        // 33.
        EXPECT_FALSE(m->IsInstalled());
    }
    {
        Loaded s(text, KO_OS_OS2, 49);
        // "Paket" and not "Buero": among lines of the same language the later one wins. The plain
        // "Office" between them does not count once a line for the language exists.
        EXPECT_EQ(Std(s.Get<KoModule>("M")->GetDescription()), "Paket");
    }
    {
        Loaded s(text, KO_OS_OS2, 33);
        EXPECT_TRUE(s.Get<KoModule>("M")->IsInstalled());
    }
}

// The same registry script must load without an error on each system, so that one script can serve
// them all; only the warnings differ.
TEST(KoScriptBuilder, RegistryRootsOnEverySystem)
{
    for (LONG os : {KO_OS_WINDOWS, KO_OS_OS2, KO_OS_MACINTOSH, KO_OS_UNIX})
    {
        Loaded s("RegistryItem R\n"
                 "    ParentID = PD_HKEY_LOCAL_MACHINE;\n"
                 "    Subkey = \"Software\";\n"
                 "End\n"
                 "RegistryItem R2\n"
                 "    ParentID = R;\n"
                 "End\n",
                 os);
        // The system is added to the message because the loop would otherwise not show which pass
        // failed.
        EXPECT_TRUE(s.ok) << os;
        // R2 has neither a root key nor a Subkey of its own. Its name comes from its parent R,
        // which joins the predefined root and "Software".
        EXPECT_EQ(Std(s.Get<KoRegistryItem>("R2")->GetName()), "HKEY_LOCAL_MACHINE//Software");
        // Only Windows has registry objects of its own; elsewhere they are a silent warning.
        size_t wrongOs = 0;
        // Counts the warnings that contain the text; each match adds 1, since the comparison
        // yields a bool.
        for (const std::string& warning : s.builder.warnings)
            wrongOs += warning.find("wrong operating system for <RegistryItem>") != std::string::npos;
        // Two, because R and R2 each cause the warning once.
        EXPECT_EQ(wrongOs, os == KO_OS_WINDOWS ? 0u : 2u);
    }
}

// Everything here is questionable but allowed: each fault gives a warning, the error list stays
// empty and loading succeeds. The expected list is compared whole, so an additional warning fails
// the test.
TEST(KoScriptBuilder, WarningsOfTheObjects)
{
    Loaded s(kBase +
             "Profile P\n"
             "    Name = \"p.ini\";\n"
             "    Dir = D;\n"
             "End\n"
             "ProfileItem I\n"
             "    ModuleID = M;\n"
             "    ProfileID = P;\n"
             "    Section = \"S\";\n"
             "    Key = \"K\";\n"
             "    Value = \"<workpath>;<WorkPath>\\x\";\n"
             "End\n" +
             kFile + "    UnixRights = 493;\n" + "End\n" +
             "FolderItem A\n"
             "    ModuleID = M;\n"
             "    Name = \"a\";\n"
             "    Os2ID = \"<A>\";\n"
             "    FileID = F;\n"
             "    Os2ClassID = PD_OS2_PROGRAMCLASS;\n"
             "End\n"
             "FolderItem B\n"
             "    ModuleID = M;\n"
             "    Name = \"b\";\n"
             "    Os2ID = \"<B>\";\n"
             "    Os2ReferenceID = A;\n"
             "    FileID = F;\n"
             "End\n"
             "Installation INST\n"
             "    UpdateFor = \"1.0\";\n"
             "    UpgradeFor = \"0.9\";\n"
             "End\n");
    EXPECT_TRUE(s.ok);
    EXPECT_EQ(s.builder.errors, std::vector<std::string>());
    EXPECT_EQ(
        s.builder.warnings,
        (std::vector<std::string>{"13: warning: local profile lays in net-directory",
                                  "20: warning: macros have to be lower case",
                                  "25: warning: UnixRights in Object <F> is illegal on this operating system",
                                  "40: warning: FileID is obsolete in Object <B>",
                                  "44: warning: UpdateFor is obsolete in Object <INST>"}));
}

// The expected list is worked out independently, by walking the object table and picking the files
// that should have been adopted. The order of that walk is the order the root's list must have.
TEST(KoScriptBuilder, OrphanFilesAreAdoptedInSlotOrder)
{
    // Files listed by a module, files that no module lists, and a part of another file; with all
    // listed the root's list stays as the modules made it.
    for (bool orphans : {true, false})
    {
        std::string text = kBase;
        // Identifiers in a scrambled order, so that slot order is not the order of the text.
        for (int i = 0; i < 60; ++i)
        {
            // 61 is a prime, so i * 37 % 61 gives a different number for each i from 0 to 59 and
            // no identifier occurs twice. The sequence starts 0, 37, 13, 50, which is far from
            // sorted.
            const std::string n = std::to_string(i * 37 % 61);
            text += "File F" + n + "\n    Name = \"f" + n + "\";\n    Dir = D;\n    Carrier = C1;\n";
            // File 7 becomes F15 (259 % 61) and is a part of F39 (222 % 61). The file with i = 6
            // is chosen because it has just been written, and a reference works only to an object
            // further up in the text.
            if (i == 7)
                text += "    Part = 1;\n    PartOf = F" + std::to_string(6 * 37 % 61) + ";\n";
            text += "End\n";
            // With orphans, each third file gets a module of its own; without, all files do. File
            // 7 is left out in both passes because linking a file part to a module is an error,
            // which would make the script fail.
            if ((!orphans || i % 3 == 0) && i != 7)
                text +=
                    "Module M" + n + "\n    ParentID = M;\n    Name = \"m\";\n    Files = F" + n + ";\nEnd\n";
        }
        Loaded s(text);
        ASSERT_TRUE(s.ok) << (s.builder.errors.empty() ? "" : s.builder.errors[0]);
        std::vector<std::string> expected;
        KoHashTableIterator it(s.script.GetObjects());
        // The table hands out untyped pointers, and it holds all objects of the script, so the
        // loop has to pick out the files itself.
        for (void* entry = it.First(); entry != nullptr; entry = it.Next())
        {
            const std::string id = Std(static_cast<KoObject*>(entry)->GetId());
            int i = 0;
            // Finds the position i at which the file was written by trying the formula again. An
            // identifier that does not begin with F stops at 0; one that begins with F but was not
            // written here would run to 60, a multiple of 3, and be left out below.
            while (id[0] == 'F' && i < 60 && "F" + std::to_string(i * 37 % 61) != id)
                ++i;
            // Keeps the files that no module lists, without the part. Of the 60 files 20 are
            // listed and one is the part, so 39 are expected. In the second pass the list stays
            // empty.
            if (orphans && id[0] == 'F' && i % 3 != 0 && i != 7)
                expected.push_back(id);
        }
        // Compared as a sequence, so adopting the right files in another order fails as well.
        EXPECT_EQ(Ids(s.script.GetRootModule()->GetFiles()), expected) << orphans;
        // F15 is listed by no module and is not adopted by the root either, yet it has one owner
        // in both passes.
        EXPECT_EQ(s.Get<KoFile>(("F" + std::to_string(7 * 37 % 61)).c_str())->GetOwnerCount(), 1u);
    }
}
