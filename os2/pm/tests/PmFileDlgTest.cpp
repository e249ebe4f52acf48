/*
 * Runs the file dialog over a scratch drive tree and checks what it lists, what it asks its
 * procedure and what it hands back in the FILEDLG. Run queues steps with the driver and then
 * blocks in WinFileDlg; the steps act on the dialog while it waits, and the last one has to close
 * it. Questions reach RecordingProc, which notes them in the fixture's Asked through g_asked and
 * answers as the test has set. Starts that must fail call WinFileDlg directly, and the data tests
 * feed bytes to the type parser and the name check without a window.
 */
#include "os2/pm/tests/PmTestSupport.h"

#include "os2/DosPathInfo.h"
#include "os2/ExtAttr.h"
#include "os2/Os2Errors.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinDialogs.h"
#include "os2/pm/WinFileDlg.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinMessageBox.h"
#include "os2/testing/FSysTestSupport.h"
#include "os2/testing/PmDriver.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace pmtest;

namespace
{
// What the dialog asked its procedure, and how the test answers.
struct Asked
{
    std::vector<std::string> filtered; // "name|type"
    std::vector<std::string> validated;
    std::vector<LONG> errors;
    std::function<bool(const std::string&)> validate = [](const std::string&) { return true; };
    std::function<bool(const std::string&)> filter = [](const std::string&) { return true; };
    ULONG errorAnswer = 0;
};
// A window procedure gets no test object, so it finds the record through this pointer. It is set
// only between SetUp and TearDown.
Asked* g_asked = nullptr;

// Answers the dialog's three questions itself and leaves everything else to WinDefFileDlgProc. For
// the filter and the validation a true result lets the name through; each question is noted before
// it is answered, so refused names are in the record too.
MRESULT RecordingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg)
    {
    case FDM_FILTER:
    {
        const std::string name = static_cast<const char*>(mp1);
        // mp2 is joined as a C string and must not be null. A file without a type gives an empty
        // one, so its entry ends in the bar.
        g_asked->filtered.push_back(name + "|" + static_cast<const char*>(mp2));
        return MRFROMLONG(g_asked->filter(name));
    }
    case FDM_VALIDATE:
        g_asked->validated.push_back(static_cast<const char*>(mp1));
        return MRFROMLONG(g_asked->validate(static_cast<const char*>(mp1)));
    case FDM_ERROR:
        g_asked->errors.push_back(SHORT1FROMMP(mp1));
        return MRFROMLONG(g_asked->errorAnswer);
    default:
        return WinDefFileDlgProc(hwnd, msg, mp1, mp2);
    }
}

std::string WindowText(HWND hwnd)
{
    char buf[300] = {};
    WinQueryWindowText(hwnd, sizeof buf, buf);
    return buf;
}

// Gives a file the .TYPE attribute, built by hand: a head with the number of types, then each type
// behind a head with its length. Both numbers are stored in a single byte, so neither may pass
// 255. "Plain Text" and "Letter" make 6 + 4 + 10 + 4 + 6 = 30 bytes.
void SetTypes(const std::string& path, const std::vector<std::string>& types)
{
    std::vector<BYTE> value = {0xDF, 0xFF, 0, 0, static_cast<BYTE>(types.size()), 0};
    for (const auto& t : types)
    {
        value.insert(value.end(), {0xFD, 0xFF, static_cast<BYTE>(t.size()), 0});
        value.insert(value.end(), t.begin(), t.end());
    }
    // The 64 bytes on top of the value hold the list's length, the entry's head and the name.
    std::vector<BYTE> buf(64 + value.size());
    auto* list = reinterpret_cast<FEA2LIST*>(buf.data());
    FEA2& e = list->list[0];
    e.oNextEntryOffset = 0;
    e.fEA = 0;
    // The name's length leaves out its ending zero, but the zero is stored, so the value starts at
    // szName + 6.
    e.cbName = 5;
    e.cbValue = static_cast<USHORT>(value.size());
    std::memcpy(e.szName, ".TYPE", 6);
    std::memcpy(e.szName + 6, value.data(), value.size());
    // Counts only the bytes filled, since the buffer is larger than the list.
    list->cbList = static_cast<ULONG>(offsetof(FEA2LIST, list) + offsetof(FEA2, szName) + 6 + value.size());
    EAOP2 eaop{nullptr, list, 0};
    // With DosSetPathInfo this level writes the attribute list, despite its name. A failed ASSERT
    // leaves only this helper, not the SetUp that calls it.
    ASSERT_EQ(DosSetPathInfo(path.c_str(), FIL_QUERYEASIZE, &eaop, sizeof eaop, 0), NO_ERROR);
}

class PmFileDlgTest : public PmTest
{
protected:
    void SetUp() override
    {
        PmTest::SetUp();
        m_root = std::make_unique<fsystest::Root>();
        // Below the root the directory c stands for drive C:, so C:\DATA\SUB exists for the
        // dialog.
        std::filesystem::create_directories(m_root->Host("c/DATA/SUB"));
        std::filesystem::create_directories(m_root->Host("c/OTHER"));
        for (const char* f :
             {"c/DATA/A.TXT", "c/DATA/B.DOC", "c/DATA/NOTE", "c/DATA/x:y", "c/DATA/caf\xC3\xA9"})
            m_root->Write(f, "x");
        // Two types are set so that a test can see which one the filter is told. The call goes by
        // the C: path and so needs the root made above.
        SetTypes("C:\\DATA\\B.DOC", {"Plain Text", "Letter"});
        g_asked = &m_asked;
        m_fd.cbSize = sizeof m_fd;
        m_fd.fl = FDS_CENTER | FDS_OPEN_DIALOG;
        m_fd.pfnDlgProc = &RecordingProc;
    }
    void TearDown() override
    {
        // The record is a member of the fixture, so the pointer must not outlive it.
        g_asked = nullptr;
        m_root.reset();
        PmTest::TearDown();
    }
    // Runs the dialog with the steps done, in order, while it waits.
    HWND Run(std::vector<std::function<void(HWND)>> steps)
    {
        // The dialog's handle is looked up when a step runs, because no dialog exists yet while
        // the steps are queued.
        for (auto& step : steps)
            m_driver.AddStep([step] { step(os2::pm::RunningFileDialog()); });
        return WinFileDlg(HWND_DESKTOP, 0, &m_fd);
    }
    // Fills the name field and presses OK as the button would. The dialog need not close: a
    // pattern or a directory only changes the lists, and a refused name leaves it open.
    static void TypeAndOk(HWND dlg, const char* text)
    {
        WinSetWindowText(WinWindowFromID(dlg, DID_FILENAME_ED), text);
        WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    }

    std::unique_ptr<fsystest::Root> m_root;
    Asked m_asked;
    FILEDLG m_fd{};
};
} // namespace

TEST_F(PmFileDlgTest, ListsWhatTheProcedureLetsThroughAndLeavesOutUnusableNames)
{
    std::strcpy(m_fd.szFullFile, "C:\\DATA\\");
    // Asks for the extended attributes, from which the filter gets the type of B.DOC.
    m_fd.fl |= FDS_INCLUDE_EAS;
    m_asked.filter = [](const std::string& name) { return name != "C:\\DATA\\NOTE"; };
    std::vector<std::string> files, dirs, drives;
    char during[CCHMAXPATH] = {};
    const HWND dlg =
        Run({[&](HWND d)
             {
                 files = ListItems(WinWindowFromID(d, DID_FILES_LB));
                 dirs = ListItems(WinWindowFromID(d, DID_DIRECTORY_LB));
                 drives = ListItems(WinWindowFromID(d, DID_DRIVE_CB));
                 // Copied while the dialog is up, to show that the caller's field is not changed
                 // before the end.
                 std::strcpy(during, m_fd.szFullFile);
                 WinSendMsg(d, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
             }});
    EXPECT_NE(dlg, 0u);
    EXPECT_EQ(m_fd.lReturn, DID_CANCEL);
    // Cancelling is a normal end: the status is success, and only lReturn tells it from OK.
    EXPECT_EQ(m_fd.lSRC, FDS_SUCCESSFUL);
    EXPECT_EQ(files, (std::vector<std::string>{"A.TXT", "B.DOC"}));
    // NOTE is asked about and then dropped, while the names with a colon or UTF-8 bytes are left
    // out before the procedure hears of them. Of B.DOC's two types the first is passed.
    EXPECT_EQ(m_asked.filtered, (std::vector<std::string>{"C:\\DATA\\A.TXT|", "C:\\DATA\\B.DOC|Plain Text",
                                                          "C:\\DATA\\NOTE|"}));
    // The path from the root down to the open directory comes first, then its subdirectories.
    EXPECT_EQ(dirs, (std::vector<std::string>{"C:\\", "DATA", "SUB"}));
    EXPECT_EQ(drives, (std::vector<std::string>{"C:", "D:", "E:", "N:"}));
    EXPECT_STREQ(during, "C:\\DATA\\");
}

TEST_F(PmFileDlgTest, TypedNamesPatternsAndDirectories)
{
    std::strcpy(m_fd.szFullFile, "C:\\DATA\\*.TXT");
    // The procedure is given the full, resolved path: "..\NO.TXT" typed in C:\DATA\SUB arrives as
    // C:\DATA\NO.TXT.
    m_asked.validate = [](const std::string& name) { return name != "C:\\DATA\\NO.TXT"; };
    std::vector<std::vector<std::string>> seen;
    std::string field;
    Run({[&](HWND d)
         {
             seen.push_back(ListItems(WinWindowFromID(d, DID_FILES_LB)));
             field = WindowText(WinWindowFromID(d, DID_FILENAME_ED));
             TypeAndOk(d, "*.DOC");
         },
         [&](HWND d)
         {
             seen.push_back(ListItems(WinWindowFromID(d, DID_FILES_LB)));
             TypeAndOk(d, "SUB"); // a directory typed opens it
         },
         [&](HWND d)
         {
             seen.push_back(ListItems(WinWindowFromID(d, DID_DIRECTORY_LB)));
             TypeAndOk(d, "..\\NO.TXT"); // refused by the procedure: the dialog stays
         },
         [&](HWND d) { TypeAndOk(d, "..\\a.txt"); }});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(field, "*.TXT");
    EXPECT_EQ(seen[0], (std::vector<std::string>{"A.TXT"}));
    EXPECT_EQ(seen[1], (std::vector<std::string>{"B.DOC"}));
    EXPECT_EQ(seen[2], (std::vector<std::string>{"C:\\", "DATA", "SUB"}));
    // The pattern and the directory typed earlier are missing here, as only file names are put to
    // the procedure.
    EXPECT_EQ(m_asked.validated, (std::vector<std::string>{"C:\\DATA\\NO.TXT", "C:\\DATA\\A.TXT"}));
    EXPECT_EQ(m_fd.lReturn, DID_OK);
    EXPECT_STREQ(m_fd.szFullFile, "C:\\DATA\\A.TXT"); // the stored case
}

// A root has no "." of its own, yet is a directory to start in and to type.
TEST_F(PmFileDlgTest, ARootIsADirectory)
{
    std::strcpy(m_fd.szFullFile, "C:\\");
    std::vector<std::vector<std::string>> dirs;
    Run({[&](HWND d)
         {
             dirs.push_back(ListItems(WinWindowFromID(d, DID_DIRECTORY_LB)));
             TypeAndOk(d, "DATA");
         },
         [&](HWND d)
         {
             dirs.push_back(ListItems(WinWindowFromID(d, DID_DIRECTORY_LB)));
             TypeAndOk(d, "C:\\");
         },
         [&](HWND d)
         {
             dirs.push_back(ListItems(WinWindowFromID(d, DID_DIRECTORY_LB)));
             WinSendMsg(d, WM_COMMAND, MPFROMSHORT(DID_CANCEL), nullptr);
         }});
    ASSERT_EQ(dirs.size(), 3u);
    EXPECT_EQ(m_fd.lSRC, FDS_SUCCESSFUL);
    // Entry 0 is the start in the root and entry 2 the return by typing it; entry 1, checked
    // below, shows that the dialog had left in between.
    for (const std::size_t i : {0u, 2u})
    {
        ASSERT_FALSE(dirs[i].empty());
        EXPECT_EQ(dirs[i].front(), "C:\\");
        EXPECT_NE(std::find(dirs[i].begin(), dirs[i].end(), "OTHER"), dirs[i].end());
    }
    EXPECT_EQ(dirs[1], (std::vector<std::string>{"C:\\", "DATA", "SUB"}));
}

TEST_F(PmFileDlgTest, ANameTooLongForTheFieldIsRefusedWithTheDialogsMessage)
{
    std::strcpy(m_fd.szFullFile, "C:\\DATA\\");
    // The answer must be waiting before the run, as the box comes up inside it.
    os2::AnswerMessageBoxes({MBID_OK});
    m_asked.errorAnswer = 0;                                           // the dialog shows its own message
    Run({[&](HWND d) { TypeAndOk(d, std::string(255, 'M').c_str()); }, // joined, past the field
         [&](HWND d) { WinSendMsg(d, WM_COMMAND, MPFROMSHORT(DID_CANCEL), nullptr); }});
    EXPECT_EQ(m_asked.errors, (std::vector<LONG>{FDS_ERR_PATH_TOO_LONG}));
    // The length is checked before the procedure is asked about the name.
    EXPECT_TRUE(m_asked.validated.empty());
    const auto boxes = os2::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The path and file name are too long.");
    EXPECT_EQ(m_fd.lReturn, DID_CANCEL);
    // The length is below the size only if the field still has its ending zero.
    EXPECT_LT(std::strlen(m_fd.szFullFile), CCHMAXPATH);
}

TEST_F(PmFileDlgTest, StartsThatCannotBeMade)
{
    const struct
    {
        ULONG size;
        const char* full;
        const char* drive;
        LONG error;
    } cases[] = {
        {sizeof(FILEDLG) - 4, "", nullptr, FDS_ERR_INVALID_DIALOG},
        {sizeof(FILEDLG), "C:\\MISSING\\*.TXT", nullptr, FDS_ERR_INVALID_PATHFILE},
        {sizeof(FILEDLG), "C:\\DATA\\A.TXT\\*.TXT", nullptr,
         FDS_ERR_INVALID_PATHFILE}, // a file, no directory
        {sizeof(FILEDLG), "", "Q:", FDS_ERR_INVALID_DRIVE},
    };
    for (const auto& c : cases)
    {
        // The fields that differ are set anew for each case, so none inherits the fault of the one
        // before.
        m_fd.cbSize = c.size;
        std::strcpy(m_fd.szFullFile, c.full);
        m_fd.pszIDrive = const_cast<PSZ>(c.drive);
        // Zero tells a dialog that never started from a cancelled one, which returns its handle.
        // No steps are queued, since nothing should wait for them.
        EXPECT_EQ(WinFileDlg(HWND_DESKTOP, 0, &m_fd), 0u) << c.full;
        EXPECT_EQ(m_fd.lSRC, c.error) << c.full;
    }
    // A field without its end is never read past.
    m_fd.cbSize = sizeof m_fd;
    m_fd.pszIDrive = nullptr;
    // Fills the whole array, leaving no zero to stop at.
    std::memset(m_fd.szFullFile, 'A', sizeof m_fd.szFullFile);
    EXPECT_EQ(WinFileDlg(HWND_DESKTOP, 0, &m_fd), 0u);
    EXPECT_EQ(m_fd.lSRC, FDS_ERR_PATH_TOO_LONG);
}

TEST(FileDlgData, TypeValues)
{
    using Bytes = std::vector<BYTE>;
    const struct
    {
        Bytes data;
        bool ok;
        // Checked for bad values too: one that breaks off after a good entry must leave the list
        // empty, not half filled. A list of no types is good, but a value of no bytes is not.
        std::vector<std::string> types;
    } cases[] = {
        {{0xDF, 0xFF, 0, 0, 2, 0, 0xFD, 0xFF, 1, 0, 'A', 0xFD, 0xFF, 2, 0, 'B', 'C'}, true, {"A", "BC"}},
        {{0xFD, 0xFF, 3, 0, 'D', 'o', 'c'}, true, {"Doc"}},
        {{0xDF, 0xFF, 0, 0, 0, 0}, true, {}},
        {{0xDF, 0xFF, 0, 0, 2, 0, 0xFD, 0xFF, 1, 0, 'A'}, false, {}}, // one entry short
        {{0xDF, 0xFF, 0, 0, 1, 0, 0xFD, 0xFF, 9, 0, 'A'}, false, {}}, // length past the end
        {{0xDF, 0xFF, 0, 0, 1, 0, 0xFE, 0xFF, 1, 0, 'A'}, false, {}}, // not text
        {{0xFD, 0xFF, 3}, false, {}},
        {{}, false, {}},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> types;
        EXPECT_EQ(os2::pm::ParseTypeEa(c.data.data(), c.data.size(), types), c.ok) << c.data.size();
        EXPECT_EQ(types, c.types);
    }
}

TEST(FileDlgData, ListableNames)
{
    // A high byte passes when it stands alone, as in the second name, but a whole UTF-8 sequence
    // such as C3 A9 does not.
    const std::pair<const char*, bool> cases[] = {
        {"READ.ME", true},      {"M\x81LLER.TXT", true}, // code page bytes of our own files
        {"caf\xC3\xA9", false}, {"a\\b", false},         {"c:d", false}, {"tab\tname", false}, {"", false},
        {"\xC3", true}, // a lone byte stays a byte
    };
    for (auto [name, ok] : cases)
        EXPECT_EQ(os2::pm::IsListableName(name, std::strlen(name)), ok) << name;
}

// A drop-down combo box's hidden list leaves the dialog showing, not what the screen held.
TEST_F(PmFileDlgTest, TheDropDownsHiddenListShowsTheDialog)
{
    std::strcpy(m_fd.szFullFile, "C:\\DATA\\");
    ULONG below = 0, beside = 0;
    Run({[&](HWND d)
         {
             // Lets the dialog paint before its pixels are read.
             m_driver.Pump();
             SWP combo{};
             WinQueryWindowPos(WinWindowFromID(d, DID_DRIVE_CB), &combo);
             // Inside the combo box, between its entry and the label below it.
             POINTL at{combo.x + 20, combo.y + 92};
             // The point was worked out in the dialog's coordinates, while Pixel is asked in those
             // of the desktop.
             WinMapWindowPoints(d, HWND_DESKTOP, &at, 1);
             below = m_driver.Pixel(at.x, at.y);
             beside = m_driver.Pixel(at.x - 30, at.y); // the gap between the two columns
             WinSendMsg(d, WM_COMMAND, MPFROMSHORT(DID_CANCEL), nullptr);
         }});
    EXPECT_EQ(below, beside);
    // Two pixels that were both left at zero would pass the comparison above.
    EXPECT_NE(below, 0u);
}
