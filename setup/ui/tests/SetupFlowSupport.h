// A small package on C:\PKG of the test's stand-in root, found and loaded as the program does
// it, and the page flow run over the main window with the steps a person would take.
#pragma once

#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinMessageBox.h"
#include "setup/engine/KoEnvironment.h"
#include "setup/ui/PendingRun.h"
#include "setup/ui/SetupMainWindow.h"
#include "setup/ui/SetupPages.h"
#include "setup/ui/tests/SetupTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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
    // The package's script, found as the program finds it.
    bool Load(const std::string& script)
    {
        Write("PKG/package.scr", script);
        return app.FindScript() != FALSE;
    }

    // Steps, each run when the loop waits for the person.
    void Click(const std::string& text)
    {
        driver.AddStep(
            [this, text]
            {
                const HWND h = driver.FindByText(text);
                ASSERT_NE(h, 0u) << "no window " << text << "\n" << driver.DumpTree();
                RECTL r{};
                WinQueryWindowRect(h, &r);
                driver.Click(h, (r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2);
            });
    }
    // The running message box's button.
    void Answer(ULONG id)
    {
        driver.AddStep(
            [this, id]
            {
                const HWND box = os2::RunningMessageBox();
                ASSERT_NE(box, 0u) << "no message box for answer " << id << "\n" << driver.DumpTree();
                driver.PressButton(box, id);
            });
    }
    void Do(std::function<void()> step) { driver.AddStep(std::move(step)); }
    void Key(USHORT vk)
    {
        driver.AddStep([this, vk] { driver.Key(vk); });
    }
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
};
} // namespace setuptest
