/*
 * Runs single setup actions against a test root and checks three things: what Execute returns, the
 * text in the log, and the effect on fonts, desktop objects, classes, EAs or profile entries. The
 * larger tables hold lambdas for the state made beforehand and for the action, because host paths
 * and the engine exist only once the loop has made them for that case. In recover mode an action
 * whose effect can be seen to be there already succeeds without a log line, and one whose effect
 * is missing runs as usual. Smaller tests cover the kinds of action, the network copy and the
 * expansion of macros.
 */
#include "setup/engine/KoItemActions.h"

#include "setup/engine/KoFileActions.h"

#include "os2/DosDisk.h"
#include "os2/DosPathInfo.h"
#include "os2/FileInfo.h"
#include "os2/Prf.h"
#include "os2/desktop/WinError.h"
#include "os2/desktop/Wps.h"
#include "os2/testing/DesktopTesting.h"
#include "setup/engine/tests/EngineTestSupport.h"
#include "setup/script/KoProfile.h"
#include "setup/services/Os2Services.h"

#include <functional>
#include <memory>
#include <string>

using namespace enginetest;

namespace
{
// Names a file by directory and name below a base that the engine picks. The tests below show the
// base to be D:\INST, except for a shared file in workstation mode, where it is the source path.
// An empty directory and name give an empty path, seen as nothing after the last comma of the
// "make folder" line.
KoSupportFile Support(bool shared, const char* dir, const char* name)
{
    KoSupportFile file;
    file.shared = shared ? TRUE : FALSE;
    file.dir = String(dir);
    file.name = String(name);
    return file;
}

// One FEA2LIST block behind its length: the EA "MY.EA" holding an ASCII "hi".
std::string EaFileBytes()
{
    const std::string name = "MY.EA";
    // Read low byte first, the prefix is the type 0xFFFD for ASCII and the length 2. The explicit
    // count of 4 is needed because the literal holds a zero byte, at which a plain conversion
    // would stop.
    const std::string value = std::string("\xFD\xFF\x02\x00", 4) + "hi";
    std::string fea;
    fea += std::string(4, '\0'); // oNextEntryOffset
    fea += '\0';                 // fEA
    // cbName leaves out the terminating zero, though that zero is written after the name: 5 is
    // stored for "MY.EA" and 6 bytes follow.
    fea += char(name.size());    // cbName
    fea += char(value.size() & 0xFF);
    fea += char(value.size() >> 8); // cbValue
    fea += name + '\0' + value;
    // Entries are padded to four bytes. This one has 8 bytes of header, 6 of name and 6 of value,
    // 20 in all, so no padding is added until the name or value changes.
    while (fea.size() % 4)
        fea += '\0';
    auto le32 = [](std::size_t v) {
        return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    };
    // The list's length counts its own four bytes: 20 + 4 = 24. The length put in front of the
    // block is then 24 as well, and the whole file has 28 bytes.
    const std::string list = le32(fea.size() + 4) + fea;
    return le32(list.size()) + list;
}

// Gives the size of the file's EA list, or 0 if the query fails. The size includes the list's own
// four-byte length, so callers compare with 4, not 0, to tell whether the file has EAs.
ULONG EaSize(const char* path)
{
    FILESTATUS4 status{};
    if (DosQueryPathInfo(path, FIL_QUERYEASIZE, &status, sizeof status) != 0)
        return 0;
    return status.cbList;
}

bool ClassRegistered(const char* name)
{
    for (const auto& c : os2::testing::DesktopClasses())
        if (c.name == name)
            return true;
    return false;
}

std::string ObjectTitle(const char* id)
{
    os2::DesktopObject o;
    return os2::testing::DesktopObjectById(id, o) ? o.title : std::string("<none>");
}

// Puts the sources the actions need on the root in use. The table loops call SetUp again after
// making a root of their own, so it must stay repeatable and must not rely on what an earlier call
// left on disk.
class ItemActionTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_EQ(DosSetDefaultDisk(3), 0u);
        WriteHost(Host("C:\\PSFONTS\\helv.fon"), "font");
        WriteHost(Host("D:\\INST\\BIN\\MYCLS.DLL"), "MZ");
        // The same DLL lies under D:\INST and S:\NET, so registration succeeds from either place
        // and only the path in the log tells which copy was used.
        WriteHost(Host("S:\\NET\\BIN\\MYCLS.DLL"), "MZ");
        WriteHost(Host("D:\\INST\\BIN\\app.exe"), "MZ");
        WriteHost(Host("D:\\INST\\EA\\app.ea"), EaFileBytes());
        // The profile is given a name but no directory; its entries end up in D:\INST\app.ini.
        m_profile = std::make_unique<KoProfile>(String("PRF"), nullptr);
        m_profile->SetString(String("Name"), String("app.ini"));
    }

    // Runs one action; gives the result and leaves the log body to look at.
    bool Run(KoAction* action, bool recover)
    {
        // Set on every call, because m_engine is shared by the whole test and would otherwise keep
        // the mode of an earlier run.
        m_engine.SetRecover(recover);
        Stage(action);
        return m_engine.Execute(m_env) != FALSE;
    }

    // Actions get this as a raw pointer, so it must stay in place until their Execute has
    // returned.
    std::unique_ptr<KoProfile> m_profile;
};
} // namespace

// Each case: the state made beforehand ("present" or not), the action, recover or not; then the
// result, the log lines and the effect.
TEST_F(ItemActionTest, EffectsAndLogLines)
{
    struct Case
    {
        const char* what;
        bool recover;
        // Called only after the case's root exists and SetUp has filled it.
        std::function<void()> before;
        // Takes the engine as an argument because each case has its own and the action must belong
        // to the one that runs it.
        std::function<KoAction*(KoEngine*)> make;
        bool result;
        std::string body;
        std::function<bool()> effect;
    };
    // A failed ASSERT returns from the lambda only: the test is marked as failed, but the case
    // still goes on to run its action.
    auto installFont = [] { ASSERT_TRUE(Os2InstallFont(String("helv.fon"), String("Helvetica"))); };
    // The title "Old" differs from the one the folder action sets, so the effect check can tell a
    // replaced folder from one that was kept.
    auto makeApp = [] { ASSERT_TRUE(Os2CreateFolder(String("APP"), String("Old"), String(), String())); };
    auto makePrg = []
    {
        // The folder has to come first, since a program object cannot be made in a missing one; a
        // case below checks that very failure.
        ASSERT_TRUE(Os2CreateFolder(String("APP"), String("Old"), String(), String()));
        ASSERT_TRUE(Os2CreateProgramObject(String("APP"), String("PRG"), String("Old"), String("WPProgram"),
                                           String(), String("D:\\x.exe"), String()));
    };
    // Success is 0 here, whereas the helpers above return true. The DLL must already be on disk,
    // or the registration fails.
    auto registerClass = []
    { ASSERT_EQ(Os2RegisterClass(String("MyClass"), String("D:\\INST\\BIN\\MYCLS.DLL")), 0u); };
    auto font = [](KoEngine* e)
    { return new KoInstallFontAction(e, String("Helvetica"), String("helv.fon")); };
    auto folder = [](KoEngine* e)
    {
        return new KoMakeFolderAction(e, String("My App"), String("APP"), Support(false, "ICONS", "o.ico"),
                                      Support(false, "", ""));
    };
    auto program = [](KoEngine* e)
    {
        return new KoMakeFolderItemAction(e, String("APP"), String("Prog"), Support(false, "BIN", "app.exe"),
                                          String("PRG"), String("WPProgram"), String(), String("*.txt"),
                                          String());
    };
    auto klass = [](KoEngine* e)
    { return new KoRegisterOs2ClassAction(e, String("MyClass"), Support(true, "BIN", "MYCLS.DLL")); };
    // These fill two columns: in the second they switch recover on or off, after the factory they
    // give the expected result of Execute.
    const bool yes = true, no = false;
    // Outside recover an action does not stop at an existing object: the folder titled "Old"
    // becomes "My App". In recover the same folder keeps "Old" and the log stays empty. The empty
    // log is what proves the skip, since the font cases have the same effect either way.
    const Case cases[] = {
        {"install font", no, [] {}, font, yes, "OK  install font Helvetica, helv.fon\r\n",
         [] { return Os2IsFontInstalled(String("helv.fon"), String()) != FALSE; }},
        {"install font, recover, present", yes, installFont, font, yes, "",
         [] { return Os2IsFontInstalled(String("helv.fon"), String()) != FALSE; }},
        {"install font, recover, absent", yes, [] {}, font, yes, "OK  install font Helvetica, helv.fon\r\n",
         [] { return Os2IsFontInstalled(String("helv.fon"), String()) != FALSE; }},
        {"uninstall font", no, installFont,
         [](KoEngine* e) { return new KoUninstallFontAction(e, String("Helvetica"), String("helv.fon")); },
         yes, "OK  Uninstall font: helv.fon, Helvetica\r\n",
         [] { return !Os2IsFontInstalled(String("helv.fon"), String()); }},
        {"make folder", no, [] {}, folder, yes, "OK  make folder: APP, My App, D:\\INST\\ICONS\\o.ico, \r\n",
         [] { return ObjectTitle("<APP>") == "My App"; }},
        {"make folder, present, fresh install: replaced", no, makeApp, folder, yes,
         "OK  make folder: APP, My App, D:\\INST\\ICONS\\o.ico, \r\n",
         [] { return ObjectTitle("<APP>") == "My App"; }},
        {"make folder, recover, present", yes, makeApp, folder, yes, "",
         [] { return ObjectTitle("<APP>") == "Old"; }},
        {"make folder, recover, absent", yes, [] {}, folder, yes,
         "OK  make folder: APP, My App, D:\\INST\\ICONS\\o.ico, \r\n",
         [] { return ObjectTitle("<APP>") == "My App"; }},
        {"program object", no, makePrg, program, yes,
         "OK  make folder item: APP, PRG, Prog, WPProgram, , D:\\INST\\BIN\\app.exe, *.txt\r\n",
         [] { return ObjectTitle("<PRG>") == "Prog"; }},
        {"program object, recover, present", yes, makePrg, program, yes, "",
         [] { return ObjectTitle("<PRG>") == "Old"; }},
        {"program object in a missing folder", no, [] {}, program, no,
         "ERR make folder item: APP, PRG, Prog, WPProgram, , D:\\INST\\BIN\\app.exe, *.txt\r\n",
         [] { return ObjectTitle("<PRG>") == "<none>"; }},
        {"shadow", no, makePrg,
         [](KoEngine* e)
         {
             // The last argument names an existing object, which turns the item into a shadow: the
             // log line has the "(ref)" form and ends with PRG where a program item would list its
             // class and file.
             return new KoMakeFolderItemAction(e, String("APP"), String("Shadow"), Support(false, "", ""),
                                               String("SHD"), String(), String(), String(), String("PRG"));
         },
         yes, "OK  make folder item (ref): APP, SHD, Shadow, PRG\r\n",
         [] { return ObjectTitle("<SHD>") == "Shadow"; }},
        {"delete folder", no, makeApp,
         [](KoEngine* e) { return new KoDeleteFolderAction(e, String("My App"), String("APP")); }, yes,
         "OK  Delete Folder: APP\r\n", [] { return ObjectTitle("<APP>") == "<none>"; }},
        {"delete folder, absent", no, [] {},
         [](KoEngine* e) { return new KoDeleteFolderAction(e, String("My App"), String("APP")); }, no,
         "ERR Delete Folder: APP\r\n", [] { return true; }},
        {"delete folder item", no, makePrg,
         [](KoEngine* e)
         { return new KoDeleteFolderItemAction(e, String("My App"), String("Prog"), String("PRG")); },
         yes, "OK  Delete Folder Item: PRG\r\n",
         [] { return ObjectTitle("<PRG>") == "<none>" && ObjectTitle("<APP>") == "Old"; }},
        {"register class (shared DLL, mode 1: installation directory)", no, [] {}, klass, yes,
         "OK  register os/2 class: MyClass, D:\\INST\\BIN\\MYCLS.DLL\r\n",
         [] { return ClassRegistered("MyClass"); }},
        {"register class, recover, registered", yes, registerClass, klass, yes, "",
         [] { return ClassRegistered("MyClass"); }},
        // A run killed before the registration: recover registers the class.
        {"register class, recover, not registered", yes, [] {}, klass, yes,
         "OK  register os/2 class: MyClass, D:\\INST\\BIN\\MYCLS.DLL\r\n",
         [] { return ClassRegistered("MyClass"); }},
        {"register class, DLL missing", no, [] {},
         [](KoEngine* e)
         { return new KoRegisterOs2ClassAction(e, String("MyClass"), Support(false, "BIN", "NONE.DLL")); },
         no,
         "ERR register os/2 class: MyClass, D:\\INST\\BIN\\NONE.DLL Err = " +
             std::to_string(MAKEERRORID(SEVERITY_ERROR, WPERR_CLSLOADMOD_FAILED)) + "\r\n",
         [] { return !ClassRegistered("MyClass"); }},
        {"deregister class", no, registerClass,
         [](KoEngine* e) { return new KoUnregisterOs2ClassAction(e, String("MyClass")); }, yes,
         "OK  unregister os/2 class: MyClass\r\n", [] { return !ClassRegistered("MyClass"); }},
        // The icon cannot be checked, so recover sets it again.
        {"template icon, recover", yes, makeApp,
         [](KoEngine* e)
         { return new KoCreateOs2TemplateAction(e, String("APP"), Support(false, "ICONS", "t.ico")); },
         yes, "OK  create os/2 template: APP, D:\\INST\\ICONS\\t.ico\r\n",
         []
         {
             // The title says nothing about the icon, so the check reads the ICONFILE setting, and
             // only once the object has been found.
             os2::DesktopObject o;
             return os2::testing::DesktopObjectById("<APP>", o) &&
                    o.Setting("ICONFILE") == "D:\\INST\\ICONS\\t.ico";
         }},
        {"delete template", no, makeApp,
         [](KoEngine* e) { return new KoDeleteOs2TemplateAction(e, String("APP")); }, yes,
         "OK  delete os/2 template: APP\r\n", [] { return ObjectTitle("<APP>") == "<none>"; }},
        {"apply EA file", no, [] {},
         [](KoEngine* e) {
             // Two pairs of directory and name: first the file that receives the EAs, then the
             // file that holds them.
             return new KoSetOs2EaAction(e, String("BIN"), String("app.exe"), String("EA"), String("app.ea"));
         },
         yes, "OK  set os/2 ea: D:\\INST\\BIN\\app.exe, D:\\INST\\EA\\app.ea\r\n",
         [] { return EaSize("D:\\INST\\BIN\\app.exe") > 4; }},
        {"apply EA file, missing", no, [] {},
         [](KoEngine* e) {
             // The target exists and only the EA file is missing, so the action must fail and
             // leave the target without EAs.
             return new KoSetOs2EaAction(e, String("BIN"), String("app.exe"), String("EA"),
                                         String("none.ea"));
         },
         no, "ERR set os/2 ea: D:\\INST\\BIN\\app.exe, D:\\INST\\EA\\none.ea\r\n",
         [] { return EaSize("D:\\INST\\BIN\\app.exe") <= 4; }},
        {"type and icon", no, [] { WriteHost(Host("D:\\INST\\ICONS\\app.ico"), "icon"); },
         [](KoEngine* e)
         {
             // The type is the last argument but stands between the two paths in the log line. The
             // icon is written by the case itself because SetUp does not make one.
             return new KoSetOs2CreatorAction(e, String("BIN"), String("app.exe"), String("ICONS"),
                                              String("app.ico"), String("Executable"));
         },
         yes, "OK  set os/2 creator: D:\\INST\\BIN\\app.exe, Executable, D:\\INST\\ICONS\\app.ico\r\n",
         [] { return EaSize("D:\\INST\\BIN\\app.exe") > 4; }},
        {"registry item", no, [] {},
         [](KoEngine* e)
         {
             // The registry actions have no effect here: Execute logs a line starting with
             // "error:" instead of "ERR" and fails, which still counts as one error.
             return new RegistryItemAction(e, String("HKEY_LOCAL_MACHINE"), String("SOFTWARE\\X"),
                                           String("N"), String("V"), FALSE, KO_PROFILE_SET, FALSE);
         },
         no, "error: RegistryItemAction::Execute() called\r\n", [] { return true; }},
        {"registry area", no, [] {},
         [](KoEngine* e) { return new KoUnregisterAreaAction(e, String("S"), String("A"), String("B")); }, no,
         "error: KoUnregisterAreaAction::Execute() called\r\n", [] { return true; }},
        {"procedure", no, [] {},
         [](KoEngine* e) { return new KoProcedureAction(e, String("p"), String("x\n"), nullptr); }, no, "",
         [] { return true; }},
        {"procedure, recover", yes, [] {},
         [](KoEngine* e) { return new KoProcedureAction(e, String("p"), String("x\n"), nullptr); }, yes, "",
         [] { return true; }},
        {"Unix link", no, [] {},
         [](KoEngine* e) { return new KoUnixLinkAction(e, String("BIN"), String("a"), String("b")); }, yes,
         "", [] { return true; }},
        {"MacCreator removal", no, [] {},
         [](KoEngine* e)
         { return new KoRemoveMacCreatorAction(e, String("BIN"), String("a"), String("ABCD")); },
         yes, "", [] { return true; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The order of these locals matters: they are destroyed in reverse, so the engine is gone
        // before the root it worked on.
        os2::testing::ResetGuard reset;
        os2::testing::FreshRoot root;
        ScriptedEngine engine;
        // The framework has already called this once, but for the root that was in use then.
        // Without the second call the new root would lack the font, the DLLs and the EA file.
        SetUp();
        // Must follow SetUp, since registering the class, for one, needs the DLL that SetUp
        // writes.
        c.before();
        engine.SetMode(KO_MODE_STANDALONE);
        engine.SetRecover(c.recover);
        // The action is built for the local engine, not for m_engine, and is the only entry in its
        // run list, so the log and the error count are its own.
        engine.GetRunList().Insert(c.make(&engine), 0);
        EXPECT_EQ(engine.Execute(m_env) != FALSE, c.result);
        EXPECT_EQ(Body(), c.body);
        // A failure counts exactly once, even for a procedure, which fails without writing a log
        // line.
        EXPECT_EQ(engine.GetErrorCount(), c.result ? 0u : 1u);
        EXPECT_TRUE(c.effect());
    }
}

// Only the constructors matter here: the actions live on the stack, are never put in a run list
// and never execute.
TEST_F(ItemActionTest, KindsOfTheRemovingActions)
{
    KoUninstallFontAction font(&m_engine, String("F"), String("f.fon"));
    KoDeleteFolderAction folder(&m_engine, String("F"), String("F"));
    // One class reports two kinds, depending on its operation: KO_PROFILE_SET makes an install
    // item, KO_PROFILE_REMOVE an uninstall item.
    KoProfileItemAction set(&m_engine, m_profile.get(), String("S"), String("K"), String("V"), KO_PROFILE_SET,
                            0);
    KoProfileItemAction remove(&m_engine, m_profile.get(), String("S"), String("K"), String(),
                               KO_PROFILE_REMOVE, 0);
    KoProcedureAction procedure(&m_engine, String("p"), String(), nullptr);
    EXPECT_EQ(font.GetKind(), KO_ACTION_UNINSTALL_ITEM);
    EXPECT_EQ(folder.GetKind(), KO_ACTION_UNINSTALL_ITEM);
    EXPECT_EQ(set.GetKind(), KO_ACTION_INSTALL_ITEM);
    EXPECT_EQ(remove.GetKind(), KO_ACTION_UNINSTALL_ITEM);
    EXPECT_EQ(procedure.GetKind(), KO_ACTION_PROCEDURE);
}

TEST_F(ItemActionTest, RegisterClassFromTheNetworkCopyInModeThree)
{
    m_engine.SetMode(KO_MODE_WORKSTATION);
    // In workstation mode a shared file is looked up below the source path, so this has to be set
    // before the action runs. The standalone case above finds the same file under D:\INST.
    m_env.SetSourcePath(String("S:\\NET"));
    EXPECT_TRUE(
        Run(new KoRegisterOs2ClassAction(&m_engine, String("MyClass"), Support(true, "BIN", "MYCLS.DLL")),
            false));
    EXPECT_EQ(Body(), "OK  register os/2 class: MyClass, S:\\NET\\BIN\\MYCLS.DLL\r\n");
}

namespace
{
// "<loop>" expands to a text holding itself.
class LoopEngine : public ScriptedEngine
{
public:
    String ExpandPath(const String& text, KoEnvironment& env) override
    {
        // Matches only when the token arrives alone, brackets included; other texts go to the
        // normal expansion. The result contains the token again, so a caller that scanned its own
        // replacement would never finish.
        if (text == String("<loop>"))
            return String("x<loop>y");
        return ScriptedEngine::ExpandPath(text, env);
    }
};
} // namespace

TEST_F(ItemActionTest, ProfileValuesExpandEachTokenOnce)
{
    LoopEngine engine;
    struct Case
    {
        const char* value;
        const char* expanded;
    };
    // The search goes on behind the inserted text, so "<loop>-<loop>" has both tokens replaced
    // once and the inner ones left alone. Names match in either case, and an unknown token stays
    // as written. In "a<b <workpath>\x" the text from the first '<' to the '>' is no macro, so the
    // second '<' gets its turn.
    const Case cases[] = {
        {"<workpath>\\data", "D:\\INST\\data"},
        {"<WORKPATH>", "D:\\INST"},
        {"a<b", "a<b"},
        {"<", "<"},
        {"<unknown>\\x", "<unknown>\\x"},
        {"<loop>", "x<loop>y"},
        {"<loop>-<loop>", "x<loop>y-x<loop>y"},
        {"a>b<workpath>", "a>bD:\\INST"},
        // A lone '<' before a macro: the search goes on from the next '<'.
        {"<<workpath>", "<D:\\INST"},
        {"a<b <workpath>\\x", "a<b D:\\INST\\x"},
        {"<loop><workpath>", "x<loop>yD:\\INST"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(KoProfileItemAction::ExpandValue(engine, m_env, String(c.value)).GetStr()),
                  c.expanded)
            << c.value;
}

TEST_F(ItemActionTest, ProfileEntriesSetKeptAndRemoved)
{
    // Worked out once, before the loop, which is right only because these cases share one root; a
    // new root per case would make it stale.
    const std::string ini = Host("D:\\INST\\app.ini");
    struct Case
    {
        const char* what;
        bool recover;
        const char* before; // the file's text, null for no file
        LONG operation;
        bool result;
        const char* body;
        const char* after; // null for no file; Config ends each group with a blank line
    };
    // The value is expanded before it is written, and the log shows the expanded text. A rewritten
    // file gains a blank line at its end, so the kept case, whose text comes back without one,
    // shows that the file was not written at all. An operation that is neither set nor remove
    // fails without a log line and makes no file.
    const Case cases[] = {
        {"set", false, nullptr, KO_PROFILE_SET, true,
         "OK  set profile item: D:\\INST\\app.ini, Paths, Data, D:\\INST\\data\r\n",
         "[Paths]\r\nData=D:\\INST\\data\r\n\r\n"},
        {"set, present: replaced", false, "[Paths]\r\nData=old\r\n", KO_PROFILE_SET, true,
         "OK  set profile item: D:\\INST\\app.ini, Paths, Data, D:\\INST\\data\r\n",
         "[Paths]\r\nData=D:\\INST\\data\r\n\r\n"},
        {"set, recover, present: kept", true, "[Paths]\r\nData=old\r\n", KO_PROFILE_SET, true, "",
         "[Paths]\r\nData=old\r\n"},
        {"set, recover, absent", true, "[Paths]\r\nOther=1\r\n", KO_PROFILE_SET, true,
         "OK  set profile item: D:\\INST\\app.ini, Paths, Data, D:\\INST\\data\r\n",
         "[Paths]\r\nOther=1\r\nData=D:\\INST\\data\r\n\r\n"},
        {"remove", false, "[Paths]\r\nData=old\r\nOther=1\r\n", KO_PROFILE_REMOVE, true,
         "OK  remove profile item: D:\\INST\\app.ini, Paths, Data\r\n", "[Paths]\r\nOther=1\r\n\r\n"},
        {"remove, no file: none made", false, nullptr, KO_PROFILE_REMOVE, true,
         "OK  remove profile item: D:\\INST\\app.ini, Paths, Data\r\n", nullptr},
        {"another operation", false, nullptr, 2, false, "", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The cases share a root, so the profile and the log of the previous one must go first.
        // Removing a file that is not there is no error.
        std::filesystem::remove(ini);
        std::filesystem::remove(Host("D:\\INST\\setup.log"));
        if (c.before)
            WriteHost(ini, c.before);
        ScriptedEngine engine;
        engine.SetMode(KO_MODE_STANDALONE);
        engine.SetRecover(c.recover);
        engine.GetRunList().Insert(new KoProfileItemAction(&engine, m_profile.get(), String("Paths"),
                                                           String("Data"), String("<workpath>\\data"),
                                                           c.operation, 0),
                                   0);
        EXPECT_EQ(engine.Execute(m_env) != FALSE, c.result);
        EXPECT_EQ(Body(), c.body);
        // Where no file is expected, its absence is checked: removing an entry must not create an
        // empty profile.
        if (c.after)
            EXPECT_EQ(ReadHost(ini), c.after);
        else
            EXPECT_FALSE(std::filesystem::exists(ini));
    }
}

// Recover after a run killed between a copy and what is linked to it: the copy's target is there,
// so the chain counts as done; a linked action runs again unless its own effect is there too.
TEST_F(ItemActionTest, RecoverRepairsWhatIsLinkedToADoneCopy)
{
    // Host paths depend on the root of each case.
    auto writeIcon = [] { WriteHost(Host("D:\\INST\\ICONS\\app.ico"), "icon"); };
    struct Case
    {
        const char* what;
        std::function<void()> before;
        std::function<KoAction*(KoEngine*)> make;
        std::string body;
    };
    // Here the effect is that something is gone: the action counts as done when app.ex1 does not
    // exist, so a missing file is the finished state and not an error.
    auto deletePart = [](KoEngine* e) { return new KoDeleteAction(e, String("BIN"), String("app.ex1")); };
    auto eas = [](KoEngine* e)
    { return new KoSetOs2EaAction(e, String("BIN"), String("app.exe"), String("EA"), String("app.ea")); };
    auto creator = [](KoEngine* e)
    {
        return new KoSetOs2CreatorAction(e, String("BIN"), String("app.exe"), String("ICONS"),
                                         String("app.ico"), String("Executable"));
    };
    // Shared by two cases: a file with a type but no icon is repaired by the same full line as one
    // with neither.
    const std::string typeLine =
        "OK  set os/2 creator: D:\\INST\\BIN\\app.exe, Executable, D:\\INST\\ICONS\\app.ico\r\n";
    const Case cases[] = {
        {"part not deleted yet", [] { WriteHost(Host("D:\\INST\\BIN\\app.ex1"), "part"); }, deletePart,
         "OK  delete D:\\INST\\BIN\\app.ex1\r\n"},
        {"part deleted", [] {}, deletePart, ""},
        {"EAs not set yet", [] {}, eas, "OK  set os/2 ea: D:\\INST\\BIN\\app.exe, D:\\INST\\EA\\app.ea\r\n"},
        {"only the type and icon set, not the file's EAs",
         [&]
         {
             // Gives the file EAs, but not the "MY.EA" of app.ea. A check that only asked whether
             // the file has EAs would take the action as done and skip it.
             writeIcon();
             ASSERT_TRUE(Os2SetTypeAndIcon(String("D:\\INST\\BIN\\app.exe"), String("Executable"),
                                           String("D:\\INST\\ICONS\\app.ico")));
         },
         eas, "OK  set os/2 ea: D:\\INST\\BIN\\app.exe, D:\\INST\\EA\\app.ea\r\n"},
        {"EAs set",
         [] {
             // Applies the same EA file the action would, so its own EAs are found and nothing is
             // logged.
             ASSERT_TRUE(Os2SetEAsFromFile(String("D:\\INST\\BIN\\app.exe"), String("D:\\INST\\EA\\app.ea")));
         },
         eas, ""},
        {"type and icon not set yet", writeIcon, creator, typeLine},
        {".TYPE without .ICON",
         [&]
         {
             // The icon file does not exist, so this leaves the type without an icon. The result
             // is not asserted because the call is not expected to succeed fully.
             Os2SetTypeAndIcon(String("D:\\INST\\BIN\\app.exe"), String("Executable"),
                               String("D:\\INST\\none.ico"));
             // Only now is the icon written, so that the action under test can set both.
             writeIcon();
         },
         creator, typeLine},
        {"type and icon set",
         [&]
         {
             writeIcon();
             ASSERT_TRUE(Os2SetTypeAndIcon(String("D:\\INST\\BIN\\app.exe"), String("Executable"),
                                           String("D:\\INST\\ICONS\\app.ico")));
         },
         creator, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        os2::testing::ResetGuard reset;
        os2::testing::FreshRoot root;
        ScriptedEngine engine;
        SetUp();
        c.before();
        engine.SetMode(KO_MODE_STANDALONE);
        engine.SetRecover(TRUE);
        // SetUp has put D:\INST\BIN\app.exe in place, so recover takes the copy as done. The
        // expected texts hold no copy line, and one would make the case fail.
        auto* copy =
            new KoCopyAction(&engine, nullptr, String(), String("app.exe"), String("BIN"), String("app.exe"));
        KoAction* linked = c.make(&engine);
        // The link ties the action to a copy that is skipped; the case shows that skipping the
        // copy does not skip what hangs on it.
        linked->SetLink(copy);
        engine.GetRunList().Insert(copy, 0);
        // Placed behind the copy, the order in which an installation would need them.
        engine.GetRunList().Insert(linked, 1);
        // Succeeds in every case, whether the linked action had to run or was already done; only
        // the log tells the two apart.
        EXPECT_TRUE(engine.Execute(m_env));
        EXPECT_EQ(Body(), c.body);
    }
}
