// The plug-in's tests run with the GUI library started as a program starts it, a framework of
// their own in scripted mode (boxes and dialogs are recorded and answered), and the stand-in's
// drives for their files.
#pragma once

#include "dqa/DqaObject.h"
#include "dqa/DqaQueryDocSh.h"
#include "dqa/DqaResMgr.h"
#include "dqa/host/fw/FwApp.h"
#include "dqa/host/fw/FwViewFrame.h"
#include "gui/app/Config.h"
#include "gui/app/tests/AppTestSupport.h"
#include "os2/Os2Root.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// A window laid out as a person sees it: its shown children lie inside it and none covers
// another; the shown children, in their order.
inline std::vector<Window*> ExpectChildrenApart(const Window& parent)
{
    const auto placed = [](const Window& w) { return Rectangle(w.GetPosPixel(), w.GetSizePixel()); };
    const Size out = parent.GetOutputSizePixel();
    std::vector<Window*> shown;
    for (USHORT i = 0; i < parent.GetChildCount(); ++i)
        if (parent.GetChild(i)->IsVisible())
            shown.push_back(parent.GetChild(i));
    for (std::size_t i = 0; i < shown.size(); ++i)
    {
        const Rectangle a = placed(*shown[i]);
        EXPECT_TRUE(a.Left() >= 0 && a.Top() >= 0 && a.Right() < out.Width() && a.Bottom() < out.Height())
            << "child " << i << " outside the window";
        for (std::size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(a.IsOver(placed(*shown[j]))) << "children " << i << " and " << j;
    }
    return shown;
}

class DqaTest : public apptest::AppTest
{
public:
    // Each test's own root: settings and files of one test never reach another.
    os2::testing::FreshRoot m_root;

    void SetUp() override
    {
        apptest::AppTest::SetUp();
        FwApp::Reset();
        FwApp::Get().SetScripted(TRUE);
    }
    void TearDown() override
    {
        FwApp::Reset();
        DeleteDqaResMgr();
        apptest::AppTest::TearDown();
    }
    // A screenshot into the test's root, also kept beside the build's other screenshots (the
    // folder screenshots next to the test program's bin); the path in the root.
    std::string Screenshot(const std::string& name)
    {
        namespace fs = std::filesystem;
        char self[4096] = {};
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        const fs::path kept =
            fs::path(std::string(self, n > 0 ? std::size_t(n) : 0)).parent_path().parent_path() /
            "screenshots";
        std::error_code ignored;
        fs::create_directories(kept, ignored);
        const std::string own = os2::RootDir() + "/" + name;
        EXPECT_TRUE(driver.Screenshot(own)) << own;
        fs::copy_file(own, kept / name, fs::copy_options::overwrite_existing, ignored);
        return own;
    }
    // A folder on drive C: (OS/2 name "C:\\name") and its host path.
    static std::string MakeFolder(const std::string& name)
    {
        const std::string c = os2::RootDir() + "/c";
        ::mkdir(c.c_str(), 0755);
        const std::string host = c + "/" + name;
        ::mkdir(host.c_str(), 0755);
        return host;
    }
    // Whether any file under the stand-in's root holds the text (the settings written first).
    static bool AnyFileHolds(const std::string& text)
    {
        FwApp::Get().GetSettings().Flush();
        for (const auto& entry : std::filesystem::recursive_directory_iterator(os2::RootDir()))
        {
            if (!entry.is_regular_file())
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream data;
            data << in.rdbuf();
            if (data.str().find(text) != std::string::npos)
                return true;
        }
        return false;
    }
    // A data source of dBase files in a folder of drive C:, stored under the name.
    static void StoreDbfSource(const std::string& name, const std::string& folder)
    {
        MakeFolder(folder);
        const std::string connect = "typ=DBF;dsn=C:\\" + folder;
        FwApp::Get()
            .GetSettings()
            .OpenGroup(String("Databases"))
            .WriteKey(String(name.c_str()), String(connect.c_str()));
    }
};
