/*
 * Runs the modal directory chooser with scripted user actions in place of a person. Execute
 * returns only when the dialog has ended, so every test queues its steps, or starts a timer,
 * before calling it; a step receives the window handle of the running dialog and works its
 * controls. Results are read afterwards from the return value, GetPath and the recorded message
 * boxes. Link handlers on small probe structs cover the two ways the application itself takes
 * part: judging an OK and ending the dialog.
 */
#include "gui/dialogs/tests/DialogsTestSupport.h"

#include "gui/app/Timer.h"
#include "gui/dialogs/PathDialog.h"

using namespace dlgtest;

namespace
{
class PathDialogTest : public DialogsTest
{
};

struct OkProbe
{
    // Must be set before the link is called: Ok reads the path through this pointer and not
    // through its argument.
    PathDialog* dialog = nullptr;
    std::vector<std::string> candidates;
    // Zero keeps the dialog open after OK; 1 lets it close with the candidate as its path.
    LONG answer = 1;
    LONG Ok(PathDialog*)
    {
        candidates.push_back(dialog->GetPath().GetStr());
        return answer;
    }
};
} // namespace

TEST_F(PathDialogTest, ChoosingADirectory)
{
    const struct
    {
        const char* start;
        std::vector<std::string>
            actions; // "type X": X typed and OK; "select X": X chosen in the list; "cancel"
        SHORT result;
        const char* path;
        // Texts of the message boxes this row alone should bring up, in order.
        std::vector<std::string> boxes;
    } cases[] = {
        {"C:\\DATA", {"ok"}, 1, "C:\\DATA", {}},
        {"C:\\DATA\\", {"ok"}, 1, "C:\\DATA", {}},
        {"C:\\", {"ok"}, 1, "C:\\", {}}, // a root keeps its "\"
        {"C:\\DATA", {"select SUB", "ok"}, 1, "C:\\DATA\\SUB", {}},
        {"C:\\DATA", {"select C:\\", "ok"}, 1, "C:\\", {}},
        {"C:\\DATA", {"type C:\\MISSING", "cancel"}, 0, "C:\\DATA", {"Directory does not exist"}},
        {"C:\\DATA", {"type C:\\DATA\\SUB\\"}, 1, "C:\\DATA\\SUB", {}},
        {"C:\\DATA", {"cancel"}, 0, "C:\\DATA", {}},
        {"C:\\NOWHERE", {"ok"}, 1, "C:\\", {}}, // started again at the system's own place
    };
    for (const auto& c : cases)
    {
        os2::AnswerMessageBoxes({MBID_OK});
        // The list of shown boxes carries over from row to row, so the count taken here marks
        // where this row's own boxes begin.
        const size_t before = os2::ShownMessageBoxes().size();
        PathDialog dialog(nullptr, 0);
        dialog.SetPath(String(c.start));
        std::vector<std::function<void(HWND)>> steps;
        // One step per action. A "type" step also presses OK, so the C:\MISSING row gets its
        // message box there and needs the separate "cancel" to close the dialog that stayed open.
        for (const std::string& a : c.actions)
            steps.push_back(
                [this, a](HWND dlg)
                {
                    if (a == "ok")
                        Command(dlg, DID_OK);
                    else if (a == "cancel")
                        Command(dlg, DID_CANCEL);
                    else if (a.rfind("type ", 0) == 0)
                    {
                        // Typed where the dialog keeps its path.
                        WinSetWindowText(Item(dlg, DID_FILENAME_ED), a.substr(5).c_str());
                        // For "type C:\DATA\SUB\" the text after the five characters of "type "
                        // goes into the field, and OK yields C:\DATA\SUB without the closing
                        // backslash.
                        Command(dlg, DID_OK);
                    }
                    else
                        Select(Item(dlg, DID_DIRECTORY_LB), a.substr(7));
                });
        Steps(steps);
        EXPECT_EQ(dialog.Execute(), c.result) << c.start << " " << c.actions.front();
        EXPECT_STREQ(dialog.GetPath().GetStr(), c.path) << c.start << " " << c.actions.front();
        std::vector<std::string> boxes = BoxTexts();
        boxes.erase(boxes.begin(), boxes.begin() + static_cast<long>(before));
        EXPECT_EQ(boxes, c.boxes) << c.start;
        // A step left over would mean the dialog closed early, and it would then act on the next
        // row's dialog.
        EXPECT_EQ(driver.PendingSteps(), 0u);
    }
}

TEST_F(PathDialogTest, TheSystemDialogBecomesADirectoryChooser)
{
    Application::SetAppInternational(International(1033));
    PathDialog dialog(nullptr, 0);
    dialog.SetPath(String("C:\\DATA"));
    std::string title;
    std::vector<std::string> files;
    // These start at the opposite of what is expected, so the test fails if the step never runs.
    // The values are gathered inside the step because the system dialog's windows are gone once
    // Execute returns.
    bool fileListShown = true, dirListFocused = false;
    ULONG registered = 0;
    Steps({[&](HWND dlg)
           {
               title = Text(WinWindowFromID(dlg, FID_TITLEBAR));
               files = Items(Item(dlg, DID_FILES_LB));
               fileListShown = WinIsWindowVisible(Item(dlg, DID_FILES_LB));
               dirListFocused = WinQueryFocus(HWND_DESKTOP) == Item(dlg, DID_DIRECTORY_LB);
               // The library dialog answers for the system dialog while it runs.
               registered = dialog.Impl().GetClientHandle() == dlg;
               Command(dlg, DID_CANCEL);
           }});
    EXPECT_EQ(dialog.Execute(), 0);
    EXPECT_EQ(title, "Select Directoy");
    EXPECT_TRUE(files.empty());
    EXPECT_FALSE(fileListShown);
    EXPECT_TRUE(dirListFocused);
    EXPECT_EQ(registered, 1u);
    EXPECT_NE(dialog.Impl().GetClientHandle(), 0u);
    EXPECT_EQ(d->windows.systemDialog, nullptr);
}

TEST_F(PathDialogTest, TheOKHandlerSeesTheCandidateAndCanKeepTheDialogOpen)
{
    PathDialog dialog(nullptr, 0);
    OkProbe probe;
    probe.dialog = &dialog;
    probe.answer = 0;
    dialog.SetOKHdl(Link::Create<&OkProbe::Ok>(&probe));
    dialog.SetPath(String("C:\\DATA"));
    // The first OK is refused with answer 0, which leaves the dialog up for the second step; that
    // one accepts C:\DATA\SUB, giving two candidates in all.
    Steps({[this](HWND dlg) { Command(dlg, DID_OK); },
           [&](HWND dlg)
           {
               probe.answer = 1;
               Select(Item(dlg, DID_DIRECTORY_LB), "SUB");
               Command(dlg, DID_OK);
           }});
    EXPECT_EQ(dialog.Execute(), 1);
    EXPECT_EQ(probe.candidates, (std::vector<std::string>{"C:\\DATA", "C:\\DATA\\SUB"}));
    EXPECT_STREQ(dialog.GetPath().GetStr(), "C:\\DATA\\SUB");
}

namespace
{
struct Ender
{
    ModalDialog* dialog = nullptr;
    LONG End(Timer*)
    {
        // 5 differs from the 0 of Cancel and the 1 of OK, so getting it back from Execute shows
        // that this call ended the dialog.
        dialog->EndDialog(5);
        return 0;
    }
};
} // namespace

TEST_F(PathDialogTest, EndDialogFromOutsideClosesTheSystemDialog)
{
    MakeAppWindow();
    m_appWindow->Show();
    PathDialog dialog(m_appWindow.get(), 0);
    dialog.SetPath(String("C:\\DATA"));
    Ender ender{&dialog};
    // Declared after the dialog and the ender, so it is destroyed before the objects its handler
    // uses.
    Timer timer;
    timer.SetTimeout(50);
    timer.SetTimeoutHdl(Link::Create<&Ender::End>(&ender));
    timer.Start();
    EXPECT_EQ(dialog.Execute(), 5);
    EXPECT_STREQ(dialog.GetPath().GetStr(), "C:\\DATA");
    EXPECT_EQ(os2::pm::RunningFileDialog(), 0u);
}
