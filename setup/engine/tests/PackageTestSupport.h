// A small package on two carrier directories, installed on C:\INST as the installer does it, and
// the whole stand-in state that an installation touches, as text.
#pragma once

#include "os2/DosPathInfo.h"
#include "os2/Drives.h"
#include "os2/FileInfo.h"
#include "os2/PathMap.h"
#include "os2/Prf.h"
#include "os2/testing/DesktopTesting.h"
#include "os2/zip/testing/ZipTestSupport.h"
#include "setup/engine/KoEngine.h"
#include "setup/engine/KoEnvironment.h"
#include "setup/engine/tests/BuildTestSupport.h"
#include "setup/engine/tests/EngineTestSupport.h"
#include "setup/script/KoScriptWriter.h"
#include "setup/services/ConfigSys.h"
#include "setup/services/Os2Services.h"
#include "tools/stream/LuMemoryStream.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace enginetest
{
// Gives tests a small installation to work on: the script text, the carrier files that it names,
// and calls that install, change, recover and remove the package. SetUp writes the carriers.
// Install saves the script of what is now installed in m_installed, and Reinstall, Modify, Recover
// and Uninstall parse that text, so Install has to come before them. State turns the files, the
// font entry, the desktop and config.sys into sorted text, so that a test can compare the state at
// two moments.
inline const char kPackage[] = R"(Installation INSTALLATION
    Mode = STANDALONE;
End
DataCarrier DISK1
    Name = "App Disk 1";
    DiskNo = 1;
End
DataCarrier DISK2
    Name = "App Disk 2";
    DiskNo = 2;
End
Directory DIR_APP
    ParentID = PD_PROGDIR;
    HostName = "APP";
End
Directory DIR_DATA
    ParentID = DIR_APP;
    HostName = "DATA";
End
Directory DIR_SHARED
    ParentID = DIR_APP;
    HostName = "SHARED";
End
Os2Creator CR_APP
    Name = "App Document";
    Icon = "app.ico";
    IconDir = DIR_APP;
End
File F_README
    Name = "readme.txt";
    Dir = DIR_APP;
    Carrier = DISK1;
    Size = 12;
    Date = "01021997";
    Time = "1030";
End
File F_ICO
    Name = "app.ico";
    Dir = DIR_APP;
    Carrier = DISK1;
    Size = 9;
    Date = "01021997";
    Time = "1031";
End
File F_EA
    Name = "app.ea";
    Dir = DIR_APP;
    Carrier = DISK1;
    Size = 32;
    Date = "01021997";
    Time = "1032";
End
File F_EXE
    Name = "app.exe";
    Dir = DIR_APP;
    Carrier = DISK2;
    Size = 3000;
    Date = "02021997";
    Time = "0900";
    Os2CreatorID = CR_APP;
    Os2EAFile = F_EA;
End
File F_DLL
    Name = "app.dll";
    Dir = DIR_APP;
    Carrier = DISK1;
    Size = 7;
    Date = "01021997";
    Time = "1033";
End
File F_DATA
    Name = "data.dat";
    PackedName = "data.zi_";
    Dir = DIR_DATA;
    Carrier = DISK1;
    Size = 5000;
    Date = "03021997";
    Time = "1200";
    Styles = PACKED;
End
File F_TOOLS
    Name = "tools.zip";
    Dir = DIR_APP;
    Carrier = DISK2;
    Size = 200;
    Date = "04021997";
    Time = "1300";
    Styles = ARCHIVE;
End
File F_BIG
    Name = "big.bin";
    Dir = DIR_APP;
    Carrier = DISK1;
    Size = 6000;
    Date = "05021997";
    Time = "1400";
End
File F_BIG1
    Name = "big.1";
    Dir = DIR_APP;
    Carrier = DISK2;
    Size = 4000;
    Part = 1;
    PartOf = F_BIG;
End
File F_FONT
    Name = "lusans.ofm";
    FontName = "Lu Sans";
    Dir = PD_OSSYSTEMFONTDIR;
    Carrier = DISK1;
    Size = 16;
    Date = "06021997";
    Time = "1500";
    Styles = FONT;
End
File F_SHR
    Name = "shr.txt";
    Dir = DIR_SHARED;
    Carrier = DISK2;
    Size = 6;
    Date = "07021997";
    Time = "1600";
End
File F_EXTRA
    Name = "extra.txt";
    Dir = DIR_SHARED;
    Carrier = DISK2;
    Size = 8;
    Date = "07021997";
    Time = "1601";
End
File F_NEW
    Name = "new.txt";
    Dir = DIR_SHARED;
    Carrier = DISK2;
    Size = 6;
    Date = "07021997";
    Time = "1602";
End
Procedure P_SETUP
    ProcName = "SetUp";
    Code = ("run");
    Styles = (STANDALONE, INSTALL);
End
Module MOD_ROOT
    Name = "App";
    Default = YES;
    Files = (F_README, F_ICO, F_EA, F_EXE, F_DLL, F_DATA, F_TOOLS, F_BIG, F_FONT);
    Procedures = (P_SETUP);
End
Module MOD_EXTRA
    ParentID = MOD_ROOT;
    Name = "Extra";
    Default = YES;
    Files = (F_SHR, F_EXTRA);
End
Module MOD_NEW
    ParentID = MOD_ROOT;
    Name = "New";
    Default = NO;
    Files = (F_SHR, F_NEW);
End
Profile PRF
    ModuleID = MOD_ROOT;
    Name = "app.ini";
    Dir = DIR_DATA;
End
ProfileItem PI_PATH
    ModuleID = MOD_ROOT;
    ProfileID = PRF;
    Section = "Paths";
    Key = "Data";
    Value = "<workpath>\data";
    Order = 2;
End
ProfileItem PI_VERSION
    ModuleID = MOD_ROOT;
    ProfileID = PRF;
    Section = "App";
    Key = "Version";
    Value = "1.0";
    Order = 1;
End
Folder FLD
    Name = "App";
    Os2ID = "<APP_FOLDER>";
    Os2OpenIcon = F_ICO;
End
FolderItem FI_APP
    ModuleID = MOD_ROOT;
    Name = "App";
    FolderID = FLD;
    FileID = F_EXE;
    Os2ID = "<APP_EXE>";
    Os2ClassID = PD_OS2_PROGRAMCLASS;
    Os2CreatorID = CR_APP;
    Os2Filters = "*.app";
End
FolderItem FI_START
    ModuleID = MOD_ROOT;
    Name = "App";
    FolderID = PD_AUTOSTART;
    Os2ID = "<APP_START>";
    Os2ReferenceID = FI_APP;
End
Os2Class CLS
    ModuleID = MOD_ROOT;
    Name = "AppClass";
    DLL = F_DLL;
End
)";

// One FEA2LIST block behind its length: the EA "APP.EA" holding an ASCII "hi".
inline std::string PackageEaFile()
{
    const std::string name = "APP.EA";
    // The explicit length 4 keeps the zero byte, at which a plain C string would end.
    const std::string value = std::string("\xFD\xFF\x02\x00", 4) + "hi";
    // The entry is 4 bytes for the offset of a next entry (0, as this is the last), a flag byte,
    // the name length, two bytes of value length, the name with its zero, and the value: 8 + 7 + 6
    // = 21 bytes, padded to 24.
    std::string fea(4, '\0');
    fea += '\0';
    fea += char(name.size());
    fea += char(value.size());
    fea += '\0';
    fea += name + '\0' + value;
    while (fea.size() % 4)
        fea += '\0';
    auto le32 = [](std::size_t v) {
        return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    };
    // The list's length counts its own 4 bytes: 24 + 4 = 28. The block in front of it holds that
    // 28 once more, so the file has 32 bytes, which is the Size of F_EA in the script. A longer
    // name or value changes both.
    const std::string list = le32(fea.size() + 4) + fea;
    return le32(list.size()) + list;
}

// Lets expected texts use a bare \n, whether the file was written with \r\n or \n.
inline std::string NoCr(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

inline std::string Text(const ziptest::Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Letters that the same size and seed give again on each run. For seed 1 the first three are n, u
// and b (13, 20 and 27 % 26 = 1). The term i / 17 keeps the text from repeating every 26 bytes:
// byte 26 is o, not n.
inline std::string Pattern(std::size_t size, unsigned seed)
{
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        data[i] = char('a' + (i * 7 + seed * 13 + i / 17) % 26);
    return data;
}

// C: boot drive holding the installation (C:\INST), the fonts and config.sys; S: the carriers
// S:\DISK1 and S:\DISK2.
class PackageTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        WritePackage();
    }

    // The drives and the package on the stand-in root now in use.
    void PreparePackageRoot()
    {
        // The map comes before the package: WritePackage looks up the host directories of C: and
        // S: as it writes.
        os2::testing::UseDriveMap("[C]\npath=c\nboot=1\n[D]\npath=d\n[S]\npath=s\n");
        WritePackage();
    }

    // The plain files have exactly the lengths that kPackage gives as their Size, such as 12 for
    // "read me now\n" and 7 for the padded "dll    ". Whoever changes a content here has to change
    // the script too.
    void WritePackage()
    {
        m_env.SetInstallDir(String("C:\\INST"));
        m_env.SetSourcePath(String("S:\\DISK1"));
        const std::string d1 = "S:\\DISK1\\", d2 = "S:\\DISK2\\";
        WriteHost(Host(d1 + "readme.txt"), "read me now\n");
        WriteHost(Host(d1 + "app.ico"), "icon bits");
        WriteHost(Host(d1 + "app.ea"), PackageEaFile());
        WriteHost(Host(d1 + "app.dll"), "dll    ");
        WriteHost(Host(d1 + "lusans.ofm"), "font metrics 123");
        m_data = Pattern(5000, 1);
        // The member is deflated (method 8) on the carrier, while the script's Size of 5000 is the
        // length of the unpacked data. m_data keeps the unpacked bytes for comparison.
        ziptest::WriteFile(Host(d1 + "data.zi_"),
                           ziptest::BuildArchive({ziptest::PackedMember(
                               "data.dat", 8, 0, ziptest::DeflateEncode(ziptest::ToBytes(m_data)),
                               ziptest::ToBytes(m_data))}));
        // One file of 10000 bytes split over both disks: bytes 0 to 5999 are big.bin on DISK1, the
        // other 4000 are big.1 on DISK2, as F_BIG and its part F_BIG1 say. m_big keeps the whole
        // for comparison with the joined file.
        m_big = Pattern(10000, 2);
        WriteHost(Host(d1 + "big.bin"), m_big.substr(0, 6000));
        WriteHost(Host(d2 + "big.1"), m_big.substr(6000));
        WriteHost(Host(d2 + "app.exe"), Pattern(3000, 3));
        ziptest::WriteFile(
            Host(d2 + "tools.zip"),
            ziptest::BuildArchive({ziptest::StoredMember("t1.txt", ziptest::ToBytes("tool one")),
                                   ziptest::StoredMember("t2.txt", ziptest::ToBytes("tool two"))}));
        WriteHost(Host(d2 + "shr.txt"), "shared");
        WriteHost(Host(d2 + "extra.txt"), "extra...");
        WriteHost(Host(d2 + "new.txt"), "newer!");
        // Written through HostAnyCase so that an existing file such as CONFIG.SYS is overwritten,
        // and no second one appears beside it that differs only in case.
        WriteHost(HostAnyCase("C:\\config.sys"), "LIBPATH=.;C:\\OS2\\DLL;\r\nSET PATH=C:\\OS2;\r\n");
    }

    // As the installer does it: the run, then the installed copy of the script and config.sys.
    bool Install(ParsedScript& s, KoEngine& engine)
    {
        // The default selection follows the Default entries of the modules, so MOD_NEW, with
        // Default = NO, is left for Modify to add.
        s.script.GetRootModule()->Select(KO_SELECT_DEFAULT);
        engine.PrepareInstall(s.script, KO_MODE_STANDALONE, FALSE);
        const bool ok = engine.Execute(m_env) != FALSE;
        // The script is saved and config.sys changed whatever the run returned; the result tells
        // only how Execute went.
        SaveInstalled(s, KO_MODE_STANDALONE);
        ModifyConfigSys(FALSE, m_env.GetInstallDir());
        return ok;
    }
    // In one run: the installed copy's removal, then the package's installation.
    bool Reinstall(KoEngine& engine)
    {
        // Both scripts are locals of this method because the engine works on them until Execute
        // returns. The removal is prepared before the installation. Afterwards m_installed
        // describes the fresh script, and config.sys gets no call of its own here, unlike in
        // Install.
        ParsedScript old(m_installed);
        ParsedScript fresh(kPackage);
        EXPECT_TRUE(old.ok && fresh.ok);
        engine.PrepareUninstall(old.script);
        fresh.script.GetRootModule()->Select(KO_SELECT_DEFAULT);
        engine.PrepareInstall(fresh.script, KO_MODE_STANDALONE, FALSE);
        const bool ok = engine.Execute(m_env) != FALSE;
        SaveInstalled(fresh, KO_MODE_STANDALONE);
        return ok;
    }
    // Removes the installed modules that are selected and installs the selected new ones.
    bool Modify(KoEngine& engine, std::initializer_list<const char*> selected)
    {
        // Starts from the saved script, which knows what is installed. After a default Install,
        // selecting MOD_EXTRA and MOD_NEW asks for the first to go and the second to come; both
        // list F_SHR, so this pair exercises a file that two modules share.
        ParsedScript s(m_installed);
        EXPECT_TRUE(s.ok);
        for (const char* id : selected)
            s.Module(id)->Select(KO_SELECT_ALL);
        engine.Prepare(s.script, KO_PREPARE_MODIFY);
        const bool ok = engine.Execute(m_env) != FALSE;
        SaveInstalled(s, KO_MODE_STANDALONE);
        return ok;
    }
    // Works from the saved script and leaves m_installed as it was, since a recovery changes no
    // selection here.
    bool Recover(KoEngine& engine)
    {
        ParsedScript s(m_installed);
        EXPECT_TRUE(s.ok);
        engine.PrepareRecover(s.script);
        return engine.Execute(m_env) != FALSE;
    }
    // The error count of the log's last footer.
    ULONG LastErrors() const
    {
        const std::string log = Log();
        const std::size_t at = log.rfind("Errors = ");
        // The number starts 9 characters after the match, the length of "Errors = ", and stoul
        // stops at the first character that is no digit. A log without a footer gives the largest
        // value, so that it can't pass for a run with 0 errors.
        return at == std::string::npos ? ~0u : ULONG(std::stoul(log.substr(at + 9)));
    }
    std::string LogBody() const { return NoCr(Body()); }

    bool Uninstall(KoEngine& engine)
    {
        ParsedScript installed(m_installed);
        EXPECT_TRUE(installed.ok);
        engine.PrepareUninstall(installed.script);
        const bool ok = engine.Execute(m_env) != FALSE;
        // Takes back what ModifyConfigSys did in Install, so it needs the same installation
        // directory. m_installed keeps its text.
        UndoConfigSys(m_env.GetInstallDir());
        return ok;
    }
    // Returns nothing because ASSERT_TRUE can only leave a void function. If the writing fails,
    // the test is marked as failed, the caller goes on, and m_installed keeps its former text.
    void SaveInstalled(ParsedScript& s, LONG mode)
    {
        LuMemoryStream out(4096, 4096);
        KoScriptWriter writer(out);
        ASSERT_TRUE(writer.WriteNew(s.script, mode, m_env.GetSourcePath(), false));
        // Brings buffered bytes into the stream's memory before they are copied from there.
        out.Flush();
        m_installed.assign(out.GetData(), out.GetEndOfData());
    }

    // Everything an installation touches, one line each, sorted within each part.
    std::string State() const
    {
        std::string state;
        for (const char* root : {"C:\\INST", "C:\\psfonts"})
            state += TreeState(root);
        char value[256] = {0};
        // The empty default makes a missing entry show as nothing after the equals sign, so the
        // line is there with and without the font.
        PrfQueryProfileString(HINI_USERPROFILE, "PM_Fonts", "LUSANS.OFM", "", value, sizeof value);
        state += std::string("PM_Fonts LUSANS.OFM=") + value + "\n";
        std::vector<std::string> lines;
        for (const os2::DesktopObject& o : os2::testing::DesktopObjects())
            lines.push_back("object " + o.id + " " + o.className + " \"" + o.title + "\" in " + o.location +
                            " {" + o.setup + "}");
        for (const os2::DesktopClass& c : os2::testing::DesktopClasses())
            if (c.name == "AppClass")
                lines.push_back("class " + c.name + " " + c.module);
        // Objects and classes are sorted together, so the order in which they were created doesn't
        // matter.
        std::sort(lines.begin(), lines.end());
        for (const std::string& line : lines)
            state += line + "\n";
        state += "config.sys: " + NoCr(ReadHost(HostAnyCase("C:\\config.sys")));
        return state;
    }

    // The host path of a stand-in path, its names matched in any case as the stand-in does.
    static std::string HostAnyCase(const std::string& path)
    {
        std::string host = os2::DriveHostRoot(path[0]);
        // Skips the drive, colon and backslash, so the path has to be a full one like C:\INST.
        std::string rest = path.substr(3);
        while (!rest.empty())
        {
            const std::size_t cut = rest.find('\\');
            const std::string name = rest.substr(0, cut);
            rest = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
            // A name without a match keeps its spelling, so the path of a file yet to be created
            // comes out too. With CONFIG.SYS in the root, C:\config.sys ends in /CONFIG.SYS.
            std::string found = name;
            if (std::filesystem::is_directory(host))
                for (const auto& e : std::filesystem::directory_iterator(host))
                {
                    const std::string candidate = e.path().filename().string();
                    // The sizes are compared first because std::equal takes the length from the
                    // candidate alone and would read past a shorter name.
                    if (candidate.size() == name.size() &&
                        std::equal(candidate.begin(), candidate.end(), name.begin(),
                                   [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
                        found = candidate;
                }
            host += (host.back() == '/' ? "" : "/") + found;
        }
        return host;
    }

    // A missing root gives a line of its own, so a removed directory differs from an empty one,
    // which gives no text.
    static std::string TreeState(const std::string& root)
    {
        const std::string host = HostAnyCase(root);
        std::vector<std::string> lines;
        if (!std::filesystem::exists(host))
            return root + " (none)\n";
        for (auto it = std::filesystem::recursive_directory_iterator(host); it != std::filesystem::end(it);
             ++it)
        {
            const std::string name = it->path().filename().string();
            if (name == os2::kEaSidecarDir)
            {
                it.disable_recursion_pending();
                continue;
            }
            std::string rel = std::filesystem::relative(it->path(), host).string();
            std::replace(rel.begin(), rel.end(), '/', '\\');
            const std::string path = root + "\\" + rel;
            if (it->is_directory())
            {
                lines.push_back(path + "\\");
                continue;
            }
            if (name == "setup.log")
                continue;
            const std::string bytes = ReadHost(it->path().string());
            std::string line = path + " " + std::to_string(bytes.size());
            const bool printable =
                std::all_of(bytes.begin(), bytes.end(),
                            [](char c) { return (c >= ' ' && c <= '~') || c == '\n' || c == '\r'; });
            // Short text is shown itself, so that a failed comparison can be read; a line end
            // becomes a bar to keep one line per file. The readme gives 12 "read me now|". Longer
            // or binary content is told apart by size and checksum.
            if (bytes.size() <= 80 && printable)
            {
                std::string shown = bytes;
                std::replace(shown.begin(), shown.end(), '\n', '|');
                std::replace(shown.begin(), shown.end(), '\r', '|');
                line += " \"" + shown + "\"";
            }
            else
            {
                char crc[16];
                std::snprintf(crc, sizeof crc, " crc %08x", ziptest::Crc32(ziptest::ToBytes(bytes)));
                line += crc;
            }
            // A profile file and a file joined from parts have no date of the package; they get
            // the time of the run.
            const bool dated = name != "app.ini" && name != "big.bin";
            FILESTATUS4 status{};
            if (dated && DosQueryPathInfo(path.c_str(), FIL_QUERYEASIZE, &status, sizeof status) == 0)
            {
                char stamp[64];
                std::snprintf(stamp, sizeof stamp, " %04u-%02u-%02u %02u:%02u",
                              status.fdateLastWrite.year + 1980u, unsigned(status.fdateLastWrite.month),
                              unsigned(status.fdateLastWrite.day), unsigned(status.ftimeLastWrite.hours),
                              unsigned(status.ftimeLastWrite.minutes));
                line += stamp;
                // The attribute list begins with its own 4-byte length, so only a size above 4
                // means that the file has attributes.
                if (status.cbList > 4)
                    line += " ea " + std::to_string(status.cbList);
            }
            lines.push_back(line);
        }
        // Directory iteration has no fixed order, so the lines are sorted to make two texts
        // comparable.
        std::sort(lines.begin(), lines.end());
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        return text;
    }

    std::string m_installed;
    std::string m_data;
    std::string m_big;
};
} // namespace enginetest
