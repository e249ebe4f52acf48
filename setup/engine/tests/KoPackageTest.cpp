// A small package on two carriers, end to end on a fresh stand-in root: install, uninstall,
// install, reinstall, modify, damage and recover, each checked against the whole stand-in state
// and setup.log; then the disk-change answers.
#include "setup/engine/tests/PackageTestSupport.h"

#include "os2/pm/WinMessageBox.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace
{
// The message boxes shown so far: title, text and the button pressed.
std::vector<std::string> ShownBoxes()
{
    std::vector<std::string> out;
    for (const os2::MessageBoxRecord& box : os2::ShownMessageBoxes())
        out.push_back(box.caption + ": " + box.text + " -> " + std::to_string(box.answer));
    return out;
}

// The whole stand-in state and the log bodies, one per step.
const char kInstalled[] = R"(C:\INST\APP\
C:\INST\APP\DATA\
C:\INST\APP\DATA\app.ini 52 "[App]||Version=1.0||||[Paths]||Data=C:\INST\data||||"
C:\INST\APP\DATA\data.dat 5000 crc 1e072056 1997-02-03 12:00
C:\INST\APP\SHARED\
C:\INST\APP\SHARED\extra.txt 8 "extra..." 1997-02-07 16:01
C:\INST\APP\SHARED\shr.txt 6 "shared" 1997-02-07 16:00
C:\INST\APP\app.dll 7 "dll    " 1997-02-01 10:33
C:\INST\APP\app.ea 32 crc f351d1a9 1997-02-01 10:32
C:\INST\APP\app.exe 3000 crc b8edbb2e 1997-02-02 09:00 ea 85
C:\INST\APP\app.ico 9 "icon bits" 1997-02-01 10:31
C:\INST\APP\big.bin 10000 crc d62b45e3
C:\INST\APP\readme.txt 12 "read me now|" 1997-02-01 10:30
C:\INST\APP\t1.txt 8 "tool one" 1997-02-04 13:00
C:\INST\APP\t2.txt 8 "tool two" 1997-02-04 13:00
C:\psfonts\lusans.ofm 16 "font metrics 123" 1997-02-06 15:00
PM_Fonts LUSANS.OFM=\PSFONTS\LUSANS.OFM
class AppClass C:\INST\APP\app.dll
object <APP_EXE> WPProgram "App" in <APP_FOLDER> {EXENAME=C:\INST\APP\app.exe;OBJECTID=<APP_EXE>;ASSOCTYPE=App Document;ASSOCFILTER=*.app}
object <APP_FOLDER> WPFolder "App" in <WP_DESKTOP> {ICONNFILE=1,C:\INST\APP\app.ico;OBJECTID=<APP_FOLDER>}
object <APP_START> WPShadow "App" in <WP_START> {SHADOWID=<APP_EXE>;OBJECTID=<APP_START>}
object <WP_CONFIG> WPFolder "System Setup" in <WP_OS2SYS> {OBJECTID=<WP_CONFIG>}
object <WP_DESKTOP> WPDesktop "Desktop" in  {OBJECTID=<WP_DESKTOP>}
object <WP_OS2SYS> WPFolder "OS/2 System" in <WP_DESKTOP> {OBJECTID=<WP_OS2SYS>}
object <WP_PROMPTS> WPFolder "Command Prompts" in <WP_OS2SYS> {OBJECTID=<WP_PROMPTS>}
object <WP_START> WPFolder "Startup" in <WP_OS2SYS> {OBJECTID=<WP_START>}
object <WP_TEMPS> WPFolder "Templates" in <WP_DESKTOP> {OBJECTID=<WP_TEMPS>}
config.sys: LIBPATH=.;C:\OS2\DLL;C:\INST
SET PATH=C:\OS2;C:\INST
)";

const char kInstallLog[] = R"(OK  mkdir C:\INST\APP OK
OK  mkdir C:\INST\APP\DATA OK
OK  mkdir C:\INST\APP\SHARED OK
OK  copy  S:\DISK1\readme.txt, C:\INST\APP\readme.txt, 2/1/97, 10:30:00 AM, FSysError = 0
OK  copy  S:\DISK1\app.ico, C:\INST\APP\app.ico, 2/1/97, 10:31:00 AM, FSysError = 0
OK  copy  S:\DISK1\app.ea, C:\INST\APP\app.ea, 2/1/97, 10:32:00 AM, FSysError = 0
OK  copy  S:\DISK1\app.dll, C:\INST\APP\app.dll, 2/1/97, 10:33:00 AM, FSysError = 0
OK  cd    C:\INST\APP\DATA
OK  unzip S:\DISK1\data.zi_, C:\INST\APP\DATA, 2/3/97, 12:00:00 PM
OK  copy  S:\DISK1\big.bin, C:\INST\APP\big.bin, 2/5/97, 2:00:00 PM, FSysError = 0
OK  copy  S:\DISK1\lusans.ofm, C:\psfonts\lusans.ofm, 2/6/97, 3:00:00 PM, FSysError = 0
change disk: 2
OK  copy  S:\DISK2\app.exe, C:\INST\APP\app.exe, 2/2/97, 9:00:00 AM, FSysError = 0
OK  cd    C:\INST\APP
OK  unzip S:\DISK2\tools.zip, C:\INST\APP reading subfilelist ()= OK, 2/4/97, 1:00:00 PM
OK  copy  S:\DISK2\big.1, C:\INST\APP\big.1, FSysError = 0
OK  copy  S:\DISK2\shr.txt, C:\INST\APP\SHARED\shr.txt, 2/7/97, 4:00:00 PM, FSysError = 0
OK  copy  S:\DISK2\extra.txt, C:\INST\APP\SHARED\extra.txt, 2/7/97, 4:01:00 PM, FSysError = 0
OK  append C:\INST\APP\big.1, C:\INST\APP\big.bin
OK  register os/2 class: AppClass, C:\INST\APP\app.dll
OK  make folder: <APP_FOLDER>, App, C:\INST\APP\app.ico, 
OK  set os/2 creator: C:\INST\APP\app.exe, App Document, C:\INST\APP\app.ico
OK  set os/2 ea: C:\INST\APP\app.exe, C:\INST\APP\app.ea
OK  delete C:\INST\APP\big.1
OK  install font Lu Sans, lusans.ofm
OK  make folder item: <APP_FOLDER>, <APP_EXE>, App, WPProgram, App Document, C:\INST\APP\app.exe, *.app
OK  make folder item (ref): WP_START, <APP_START>, App, <APP_EXE>
OK  set profile item: C:\INST\APP\DATA\app.ini, App, Version, 1.0
OK  set profile item: C:\INST\APP\DATA\app.ini, Paths, Data, C:\INST\data
)";

const char kUninstalled[] = R"(C:\psfonts\lusans.ofm 16 "font metrics 123" 1997-02-06 15:00
PM_Fonts LUSANS.OFM=
object <WP_CONFIG> WPFolder "System Setup" in <WP_OS2SYS> {OBJECTID=<WP_CONFIG>}
object <WP_DESKTOP> WPDesktop "Desktop" in  {OBJECTID=<WP_DESKTOP>}
object <WP_OS2SYS> WPFolder "OS/2 System" in <WP_DESKTOP> {OBJECTID=<WP_OS2SYS>}
object <WP_PROMPTS> WPFolder "Command Prompts" in <WP_OS2SYS> {OBJECTID=<WP_PROMPTS>}
object <WP_START> WPFolder "Startup" in <WP_OS2SYS> {OBJECTID=<WP_START>}
object <WP_TEMPS> WPFolder "Templates" in <WP_DESKTOP> {OBJECTID=<WP_TEMPS>}
config.sys: LIBPATH=.;C:\OS2\DLL
SET PATH=C:\OS2
)";

const char kUninstallLog[] = R"(OK  unregister os/2 class: AppClass
OK  Delete Folder Item: <APP_START>
OK  Delete Folder Item: <APP_EXE>
OK  Uninstall font: lusans.ofm, Lu Sans
OK  Delete Folder: <APP_FOLDER>
OK  delete C:\INST\APP\readme.txt
OK  delete C:\INST\APP\app.ico
OK  delete C:\INST\APP\app.ea
OK  delete C:\INST\APP\app.exe
OK  delete C:\INST\APP\app.dll
OK  delete C:\INST\APP\DATA\data.dat
OK  delete C:\INST\APP\t2.txt
OK  delete C:\INST\APP\t1.txt
OK  delete C:\INST\APP\big.bin
OK  delete C:\INST\APP\DATA\app.ini
OK  delete C:\INST\APP\SHARED\shr.txt
OK  delete C:\INST\APP\SHARED\extra.txt
ERR rmdir C:\INST\. FSysError = 3351
OK  rmdir C:\INST\APP\DATA
OK  rmdir C:\INST\APP\SHARED
OK  rmdir C:\INST\APP
ERR rmdir C:\INST\. FSysError = 3351
)";

const char kModified[] = R"(C:\INST\APP\
C:\INST\APP\DATA\
C:\INST\APP\DATA\app.ini 52 "[App]||Version=1.0||||[Paths]||Data=C:\INST\data||||"
C:\INST\APP\DATA\data.dat 5000 crc 1e072056 1997-02-03 12:00
C:\INST\APP\SHARED\
C:\INST\APP\SHARED\new.txt 6 "newer!" 1997-02-07 16:02
C:\INST\APP\SHARED\shr.txt 6 "shared" 1997-02-07 16:00
C:\INST\APP\app.dll 7 "dll    " 1997-02-01 10:33
C:\INST\APP\app.ea 32 crc f351d1a9 1997-02-01 10:32
C:\INST\APP\app.exe 3000 crc b8edbb2e 1997-02-02 09:00 ea 85
C:\INST\APP\app.ico 9 "icon bits" 1997-02-01 10:31
C:\INST\APP\big.bin 10000 crc d62b45e3
C:\INST\APP\readme.txt 12 "read me now|" 1997-02-01 10:30
C:\INST\APP\t1.txt 8 "tool one" 1997-02-04 13:00
C:\INST\APP\t2.txt 8 "tool two" 1997-02-04 13:00
C:\psfonts\lusans.ofm 16 "font metrics 123" 1997-02-06 15:00
PM_Fonts LUSANS.OFM=\PSFONTS\LUSANS.OFM
class AppClass C:\INST\APP\app.dll
object <APP_EXE> WPProgram "App" in <APP_FOLDER> {EXENAME=C:\INST\APP\app.exe;OBJECTID=<APP_EXE>;ASSOCTYPE=App Document;ASSOCFILTER=*.app}
object <APP_FOLDER> WPFolder "App" in <WP_DESKTOP> {ICONNFILE=1,C:\INST\APP\app.ico;OBJECTID=<APP_FOLDER>}
object <APP_START> WPShadow "App" in <WP_START> {SHADOWID=<APP_EXE>;OBJECTID=<APP_START>}
object <WP_CONFIG> WPFolder "System Setup" in <WP_OS2SYS> {OBJECTID=<WP_CONFIG>}
object <WP_DESKTOP> WPDesktop "Desktop" in  {OBJECTID=<WP_DESKTOP>}
object <WP_OS2SYS> WPFolder "OS/2 System" in <WP_DESKTOP> {OBJECTID=<WP_OS2SYS>}
object <WP_PROMPTS> WPFolder "Command Prompts" in <WP_OS2SYS> {OBJECTID=<WP_PROMPTS>}
object <WP_START> WPFolder "Startup" in <WP_OS2SYS> {OBJECTID=<WP_START>}
object <WP_TEMPS> WPFolder "Templates" in <WP_DESKTOP> {OBJECTID=<WP_TEMPS>}
config.sys: LIBPATH=.;C:\OS2\DLL;C:\INST
SET PATH=C:\OS2;C:\INST
)";

const char kModifyLog[] = R"(OK  delete C:\INST\APP\SHARED\shr.txt
OK  delete C:\INST\APP\SHARED\extra.txt
OK  rmdir C:\INST\APP\SHARED
OK  mkdir C:\INST\APP\SHARED OK
OK  copy  S:\DISK2\shr.txt, C:\INST\APP\SHARED\shr.txt, 2/7/97, 4:00:00 PM, FSysError = 0
OK  copy  S:\DISK2\new.txt, C:\INST\APP\SHARED\new.txt, 2/7/97, 4:02:00 PM, FSysError = 0
)";

const char kRecoverLog[] = R"(change disk: 1
OK  copy  S:\DISK1\readme.txt, C:\INST\APP\readme.txt, 2/1/97, 10:30:00 AM, FSysError = 0
OK  copy  S:\DISK1\big.bin, C:\INST\APP\big.bin, 2/5/97, 2:00:00 PM, FSysError = 0
change disk: 2
OK  cd    C:\INST\APP
OK  unzip S:\DISK2\tools.zip, C:\INST\APP reading subfilelist ()= OK, 2/4/97, 1:00:00 PM
OK  copy  S:\DISK2\big.1, C:\INST\APP\big.1, FSysError = 0
OK  append C:\INST\APP\big.1, C:\INST\APP\big.bin
OK  register os/2 class: AppClass, C:\INST\APP\app.dll
OK  delete C:\INST\APP\big.1
OK  install font Lu Sans, lusans.ofm
OK  make folder item: <APP_FOLDER>, <APP_EXE>, App, WPProgram, App Document, C:\INST\APP\app.exe, *.app
OK  set profile item: C:\INST\APP\DATA\app.ini, App, Version, 1.0
OK  set profile item: C:\INST\APP\DATA\app.ini, Paths, Data, C:\INST\data
)";

TEST_F(PackageTest, InstallUninstallReinstallModifyRecover)
{
    ParsedScript package(kPackage);
    ASSERT_TRUE(package.ok) << (package.builder.errors.empty() ? "" : package.builder.errors[0]);
    {
        ScriptedEngine engine;
        // The procedure cannot run here and counts as the one failure.
        EXPECT_FALSE(Install(package, engine));
    }
    EXPECT_EQ(State(), kInstalled);
    EXPECT_EQ(LogBody(), kInstallLog);
    EXPECT_EQ(LastErrors(), 1u);

    {
        ScriptedEngine engine;
        Uninstall(engine);
    }
    EXPECT_EQ(State(), kUninstalled);
    EXPECT_EQ(LogBody(), kUninstallLog);
    // The installation directory holds setup.log: its two removals fail.
    EXPECT_EQ(LastErrors(), 2u);

    {
        ParsedScript again(kPackage);
        m_env.SetSourcePath(String("S:\\DISK1"));
        ScriptedEngine engine;
        Install(again, engine);
    }
    EXPECT_EQ(State(), kInstalled);
    EXPECT_EQ(LogBody(), kInstallLog);

    {
        m_env.SetSourcePath(String("S:\\DISK1"));
        ScriptedEngine engine;
        Reinstall(engine);
    }
    EXPECT_EQ(State(), kInstalled);
    // The font still installed when the package was read is removed once more before its copy.
    EXPECT_EQ(LogBody(),
              std::string(kUninstallLog) + "OK  Uninstall font: lusans.ofm, Lu Sans\n" + kInstallLog);

    {
        ScriptedEngine engine;
        EXPECT_TRUE(Modify(engine, {"MOD_EXTRA", "MOD_NEW"}));
    }
    EXPECT_EQ(State(), kModified);
    EXPECT_EQ(LogBody(), kModifyLog);
    {
        ParsedScript saved(m_installed);
        EXPECT_FALSE(saved.Module("MOD_EXTRA")->IsInstalled());
        EXPECT_TRUE(saved.Module("MOD_NEW")->IsInstalled());
    }

    // A missing file, a joined file cut back to its first piece, a missing archive member, the
    // profile file, a program object, the class and the font's entry.
    std::filesystem::remove(HostAnyCase("C:\\INST\\APP\\readme.txt"));
    std::filesystem::resize_file(HostAnyCase("C:\\INST\\APP\\big.bin"), 6000);
    std::filesystem::remove(HostAnyCase("C:\\INST\\APP\\t2.txt"));
    std::filesystem::remove(HostAnyCase("C:\\INST\\APP\\DATA\\app.ini"));
    ASSERT_TRUE(Os2DestroyObject(String("APP_EXE")));
    ASSERT_EQ(Os2DeregisterClass(String("AppClass")), 0u);
    ASSERT_TRUE(Os2RemoveFont(String("lusans.ofm"), String("Lu Sans")));
    {
        ScriptedEngine engine;
        EXPECT_TRUE(Recover(engine));
    }
    EXPECT_EQ(State(), kModified);
    EXPECT_EQ(LogBody(), kRecoverLog);

    // Nothing left to repair: only the font, which is removed before it is installed whenever
    // it is there, is touched.
    {
        ScriptedEngine engine;
        EXPECT_TRUE(Recover(engine));
    }
    EXPECT_EQ(State(), kModified);
    EXPECT_EQ(LogBody(), "OK  Uninstall font: lusans.ofm, Lu Sans\nOK  install font Lu Sans, lusans.ofm\n");
}
TEST_F(PackageTest, DiskAnswers)
{
    // The second carrier is not where its number says; the hook points the source path at it.
    std::filesystem::rename(Host("S:\\DISK2"), Host("S:\\SECOND"));
    {
        ParsedScript package(kPackage);
        ScriptedEngine engine;
        engine.askTheUser = true;
        os2::AnswerMessageBoxes({MBID_YES, MBID_YES});
        int asked = 0;
        engine.onAsk = [&asked](KoEnvironment& env)
        {
            if (++asked == 2)
                env.SetSourcePath(String("S:\\SECOND"));
        };
        Install(package, engine);
        EXPECT_EQ(engine.askedNames, (std::vector<std::string>{"", "app.exe"}));
        EXPECT_EQ(engine.askedDisks, (std::vector<LONG>{2, 2}));
        EXPECT_EQ(engine.askedCarriers, (std::vector<std::string>{"App Disk 2", "App Disk 2"}));
        EXPECT_EQ(ShownBoxes(), std::vector<std::string>(2, "Change Disk: please insert:App Disk 2 -> 6"));
        EXPECT_EQ(LastErrors(), 1u) << Log();
    }
    EXPECT_EQ(State(), kInstalled);
    const std::string installLog = kInstallLog;
    const std::string expected =
        installLog.substr(0, installLog.find("OK  copy  S:\\DISK2\\app.exe")) +
        "OK  copy  S:\\SECOND\\app.exe, C:\\INST\\APP\\app.exe, 2/2/97, 9:00:00 AM, FSysError = 0\n";
    EXPECT_EQ(LogBody().substr(0, expected.size()), expected);
}

TEST_F(PackageTest, DiskAnswersSkipAndCancel)
{
    std::filesystem::remove_all(Host("S:\\DISK2"));
    {
        // Skip: every file of the second carrier is missing, the run goes on.
        ParsedScript package(kPackage);
        ScriptedEngine engine;
        engine.askTheUser = true;
        os2::AnswerMessageBoxes(std::vector<ULONG>(5, MBID_CANCEL));
        Install(package, engine);
        EXPECT_EQ(ShownBoxes(), std::vector<std::string>(5, "Change Disk: please insert:App Disk 2 -> 2"));
        const std::string body = LogBody();
        for (const char* name : {"app.exe", "tools.zip", "big.1", "shr.txt", "extra.txt"})
            EXPECT_NE(body.find(std::string("missing: ") + name + "\n"), std::string::npos) << name;
        EXPECT_NE(body.find("OK  set profile item"), std::string::npos);
        // Five skipped files, the join, the type and the EAs of the missing program, the procedure.
        EXPECT_EQ(LastErrors(), 9u) << body;
        EXPECT_TRUE(std::filesystem::exists(HostAnyCase("C:\\INST\\APP\\readme.txt")));
        EXPECT_FALSE(std::filesystem::exists(HostAnyCase("C:\\INST\\APP\\app.exe")));
    }
    {
        // Cancel: the run ends at the first file of the second carrier.
        ParsedScript old(m_installed);
        ScriptedEngine remove;
        remove.PrepareUninstall(old.script);
        remove.Execute(m_env);
        ParsedScript package(kPackage);
        m_env.SetSourcePath(String("S:\\DISK1"));
        ScriptedEngine engine;
        engine.askTheUser = true;
        os2::AnswerMessageBoxes({MBID_NO});
        const std::size_t before = ShownBoxes().size();
        Install(package, engine);
        EXPECT_EQ(ShownBoxes().size(), before + 1);
        EXPECT_EQ(ShownBoxes().back(), "Change Disk: please insert:App Disk 2 -> 7");
        EXPECT_TRUE(engine.IsCancelled());
        const std::string body = LogBody();
        EXPECT_NE(body.find("change disk: 2\n*** canceled *** "), std::string::npos) << body;
        EXPECT_EQ(body.find("append"), std::string::npos) << body;
        EXPECT_EQ(LastErrors(), 1u);
        EXPECT_TRUE(std::filesystem::exists(HostAnyCase("C:\\psfonts\\lusans.ofm")));
        EXPECT_FALSE(std::filesystem::exists(HostAnyCase("C:\\INST\\APP\\app.exe")));
    }
}
} // namespace
