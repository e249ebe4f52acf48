// The standard dialogs' tests: an application on a fresh drive map with a small tree of files,
// and steps that act on the running system dialog as a user would.
#pragma once

#include "gui/app/tests/AppTestSupport.h"

#include "os2/pm/WinControls.h"
#include "os2/pm/WinFileDlg.h"
#include "os2/pm/WinMessageBox.h"
#include "os2/testing/FSysTestSupport.h"
#include "os2/testing/ListBoxTexts.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace dlgtest
{
class DialogsTest : public apptest::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        m_root = std::make_unique<fsystest::Root>();
        std::filesystem::create_directories(m_root->Host("c/DATA/SUB"));
        for (const char* f : {"c/DATA/A.TXT", "c/DATA/B.DOC", "c/DATA/C.DAT", "c/DATA/NOTE", "c/DATA/RO.TXT"})
            m_root->Write(f, "x");
        std::filesystem::permissions(m_root->Host("c/DATA/RO.TXT"), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
    }
    void TearDown() override
    {
        std::filesystem::permissions(m_root->Host("c/DATA/RO.TXT"), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
        m_root.reset();
        AppTest::TearDown();
    }
    // Steps done in order on the running system dialog while it waits for input.
    void Steps(std::vector<std::function<void(HWND)>> steps)
    {
        for (auto& step : steps)
            driver.AddStep([step] { step(os2::pm::RunningFileDialog()); });
    }
    static HWND Item(HWND dlg, USHORT id) { return WinWindowFromID(dlg, id); }
    static std::string Text(HWND hwnd)
    {
        char buf[300] = {};
        WinQueryWindowText(hwnd, sizeof buf, buf);
        return buf;
    }
    static std::vector<std::string> Items(HWND lb) { return os2::testing::ListBoxTexts(lb); }
    static void Select(HWND lb, const std::string& text)
    {
        const SHORT at = static_cast<SHORT>(SHORT1FROMMR(
            WinSendMsg(lb, LM_SEARCHSTRING, MPFROM2SHORT(LSS_CASESENSITIVE, static_cast<USHORT>(LIT_FIRST)),
                       const_cast<char*>(text.c_str()))));
        ASSERT_GE(at, 0) << text;
        WinSendMsg(lb, LM_SELECTITEM, MPFROMSHORT(static_cast<USHORT>(at)), MPFROMSHORT(TRUE));
    }
    // A button of the dialog clicked, as the user clicks it (the focus goes to it).
    void Command(HWND dlg, USHORT id) { ASSERT_TRUE(driver.PressButton(dlg, id)) << id; }
    void TypeAndOk(HWND dlg, const std::string& text)
    {
        WinSetWindowText(Item(dlg, DID_FILENAME_ED), text.c_str());
        Command(dlg, DID_OK);
    }
    static std::vector<std::string> BoxTexts()
    {
        std::vector<std::string> out;
        for (const auto& box : os2::ShownMessageBoxes())
            out.push_back(box.text);
        return out;
    }

    std::unique_ptr<fsystest::Root> m_root;
};
} // namespace dlgtest
