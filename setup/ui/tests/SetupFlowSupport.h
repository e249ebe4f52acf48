// A small package on C:\PKG of the test's stand-in root, found and loaded as the program does
// it, and the page flow run over the main window with the steps a person would take.
#pragma once

#include "os2/pm/WinControls.h"
#include "os2/pm/WinFileDlg.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinMessageBox.h"
#include "os2/pm/WinWindows.h"
#include "os2/testing/DriveMap.h"
#include "setup/engine/KoEnvironment.h"
#include "setup/services/Os2Services.h"
#include "setup/ui/ModuleSelectPage.h"
#include "setup/ui/PathEntryDialog.h"
#include "setup/ui/SetupEngine.h"
#include "setup/ui/SetupMainWindow.h"
#include "setup/ui/SetupPages.h"
#include "setup/ui/tests/SetupTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace setuptest
{
namespace fs = std::filesystem;

inline const char kInstallation[] = R"(Installation INSTALLATION
    Mode = STANDALONE;
    DefaultDestPath = "C:\DEST";
    Styles = (OS2_MODIFY_PATH);
End
)";
inline const char kCarrier[] = R"(DataCarrier DISK1
    Name = "Disk 1";
    DiskNo = 1;
End
File F_A
    Name = "a.txt";
    Dir = PD_PROGDIR;
    Carrier = DISK1;
    Size = 3;
End
File F_B
    Name = "b.txt";
    Dir = PD_PROGDIR;
    Carrier = DISK1;
    Size = 3;
End
)";
// A root with two modules: A in every installation, B in the standard one.
inline const char kTwoModules[] = R"(Module M_ROOT
    Name = "Pkg";
End
Module M_A
    ParentID = M_ROOT;
    Name = "A";
    Minimal = YES;
    Default = YES;
    Files = (F_A);
End
Module M_B
    ParentID = M_ROOT;
    Name = "B";
    Default = YES;
    Files = (F_B);
End
)";
inline const char kRootOnly[] = R"(Module M_ROOT
    Name = "Pkg";
    Default = YES;
    Files = (F_A, F_B);
End
)";

class SetupFlowTest : public SetupTest
{
public:
    void SetUp() override
    {
        SetupTest::SetUp();
        m_root = fs::path(std::getenv("OS2_ROOT")) / "c";
        // One stand-in root serves every test of the program.
        for (const char* dir : {"PKG", "DEST", "config.set"})
            fs::remove_all(m_root / dir);
        fs::create_directories(m_root / "PKG");
        Write("PKG/a.txt", "aaa");
        Write("PKG/b.txt", "bbb");
        Write("CONFIG.SYS", "LIBPATH=.;C:\\OS2\\DLL;\r\nSET PATH=C:\\OS2;\r\n");
        app.GetEnvironment().SetSetupDir(String("C:\\PKG"));
    }
    void TearDown() override
    {
        app.ClosePage();
        SetupTest::TearDown();
    }
    void Write(const std::string& path, const std::string& text) const
    {
        fs::create_directories((m_root / path).parent_path());
        std::ofstream(m_root / path, std::ios::binary) << text;
    }
    bool Exists(const std::string& path) const { return fs::exists(m_root / path); }
    std::string ReadHost(const std::string& path) const
    {
        std::ifstream in(m_root / path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The package's script, found as the program finds it.
    bool Load(const std::string& script)
    {
        Write("PKG/package.scr", script);
        return app.FindScript() != FALSE;
    }

    // Steps, each taken when the loop polls or waits and its window is there (until then it is
    // tried again), in order.
    void Click(const std::string& text)
    {
        Then("click " + text,
             [this, text]
             {
                 const HWND h = driver.FindByText(text);
                 if (!h)
                     return false;
                 RECTL r{};
                 WinQueryWindowRect(h, &r);
                 driver.Click(h, (r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2);
                 return true;
             });
    }
    // The running message box's button.
    void Answer(ULONG id)
    {
        Then("answer " + std::to_string(id),
             [this, id]
             {
                 const HWND box = os2::RunningMessageBox();
                 return box && driver.PressButton(box, id);
             });
    }
    // A step on the current page once it is one of that class.
    template <class Page> void OnPage(std::function<void(Page&)> step)
    {
        Then("a page",
             [this, step]
             {
                 Page* page = CurrentPage<Page>();
                 if (!page)
                     return false;
                 step(*page);
                 return true;
             });
    }
    // Steps on the directory chooser once it runs: where it started is read into `start`, then
    // "select X" chooses X in its list and OK, "type X" enters X where it keeps its path and OK,
    // "ok" and "cancel" press those.
    void InChooser(const std::string& action, std::string* start)
    {
        const bool select = action.rfind("select ", 0) == 0;
        const bool type = action.rfind("type ", 0) == 0;
        OnChooser(
            [action, start, select, type](HWND dlg)
            {
                const HWND entry = WinWindowFromID(dlg, DID_FILENAME_ED);
                char buf[300] = {};
                WinQueryWindowText(entry, sizeof buf, buf);
                *start = buf;
                if (type)
                    WinSetWindowText(entry, action.substr(5).c_str());
                if (!select)
                    return;
                const HWND list = WinWindowFromID(dlg, DID_DIRECTORY_LB);
                const std::string name = action.substr(7);
                const SHORT at = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(
                    list, LM_SEARCHSTRING, MPFROM2SHORT(LSS_CASESENSITIVE, static_cast<USHORT>(LIT_FIRST)),
                    const_cast<char*>(name.c_str()))));
                ASSERT_GE(at, 0) << name;
                WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(static_cast<USHORT>(at)), MPFROMSHORT(TRUE));
            });
        // The press a step of its own: the chooser takes no click in the step that finds it.
        OnChooser(
            [this, action](HWND dlg)
            { EXPECT_TRUE(driver.PressButton(dlg, action == "cancel" ? DID_CANCEL : DID_OK)) << action; });
    }
    void OnChooser(std::function<void(HWND)> step)
    {
        Then("the directory chooser",
             [step]
             {
                 const HWND dlg = os2::pm::RunningFileDialog();
                 if (!dlg)
                     return false;
                 step(dlg);
                 return true;
             });
    }
    void Key(USHORT vk)
    {
        Then("a key", [this, vk] { return driver.Key(vk) != FALSE; });
    }
    void Then(std::string what, std::function<bool()> step)
    {
        m_steps.push_back({std::move(what), std::move(step)});
        if (m_steps.size() == 1)
            driver.AddStep([this] { TryStep(); });
    }

    // The end of a fresh installation: config.sys changed, the closing box, the readme, no restart.
    void FinishFresh()
    {
        Answer(MBID_YES);
        Answer(MBID_OK);
        Click("OK");
        Answer(MBID_NO);
    }
    SetupEngine* Engine() const { return dynamic_cast<SetupEngine*>(app.GetRunningEngine()); }

    template <class Page> Page* CurrentPage() const { return dynamic_cast<Page*>(app.GetCurrentPage()); }

    // The program from its start event to the end of its loop, over a 1024 x 768 main window.
    std::vector<ULONG> Run()
    {
        SetupMainWindow window(app.GetEnvironment().GetSetupDir());
        app.SetMainWindow(&window);
        window.SetPosSizePixel(Point(0, 0), Size(1024, 768));
        app.CreateExitControls();
        window.Show();
        Application::PostUserEvent(SETUP_EVENT_START);
        Application::Execute();
        app.ClosePage();
        app.DestroyExitControls();
        app.SetMainWindow(nullptr);
        return app.GetHandledEvents();
    }
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const os2::MessageBoxRecord& b : os2::ShownMessageBoxes())
            texts.push_back(b.text);
        return texts;
    }

    fs::path m_root;

private:
    struct Step
    {
        std::string what;
        std::function<bool()> take;
    };
    void TryStep()
    {
        if (m_steps.empty())
            return;
        if (m_steps.front().take())
        {
            m_steps.erase(m_steps.begin());
            m_tries = 0;
        }
        else if (++m_tries > 20000)
        {
            ADD_FAILURE() << "never came: " << m_steps.front().what << "\n" << driver.DumpTree();
            m_steps.clear();
            return;
        }
        if (!m_steps.empty())
            driver.AddStep([this] { TryStep(); });
    }
    std::vector<Step> m_steps;
    int m_tries = 0;
};

// The flow over drives of the test's own, the map every other test of the program uses put
// back afterwards.
class DriveMapFlowTest : public SetupFlowTest
{
public:
    explicit DriveMapFlowTest(const char* map) : m_map(map) {}
    void SetUp() override
    {
        // That map is written on its first use.
        const fs::path ini = fs::path(std::getenv("OS2_ROOT")) / "drives.ini";
        Os2GetDriveFreeKB(2);
        std::ifstream in(ini, std::ios::binary);
        m_previousMap.assign(std::istreambuf_iterator<char>(in), {});
        // Before the presentation starts: the drive map resets every area of the stand-in.
        os2::testing::UseDriveMap(m_map);
        SetupFlowTest::SetUp();
    }
    void TearDown() override
    {
        SetupFlowTest::TearDown();
        os2::testing::UseDriveMap(m_previousMap);
    }

private:
    const char* m_map;
    std::string m_previousMap;
};
} // namespace setuptest
