/*
 * Checks message boxes from their style bits to the value Execute returns. Execute does not return
 * until the box is closed, so a test prepares everything beforehand: it queues an answer with
 * os2::AnswerMessageBoxes, adds a driver step that looks at the box while it runs, or starts a
 * timer that ends it. Afterwards it checks the result, what the step captured, or the records from
 * os2::ShownMessageBoxes. Two tests open no box: one converts style bits directly, the other
 * parses a resource record from memory.
 */
#include "gui/app/tests/AppTestSupport.h"

#include "gui/app/MessBox.h"
#include "gui/app/Timer.h"
#include "gui/app/WindowImpl.h"
#include "os2/gpi/Gpi.h"
#include "os2/gpi/SystemIcons.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinMessageBox.h"
#include "os2/pm/WinSysValues.h"

#include <functional>
#include <memory>

using namespace apptest;

namespace
{
// Conflicting bits are part of the table: WB_OK wins over WB_OK_CANCEL, and a default bit for the
// first button wins over one for a later button. So WB_YES_NO_CANCEL with WB_DEF_CANCEL gives
// MB_DEFBUTTON3, but adding WB_DEF_YES leaves no default flag at all.
struct StyleCase
{
    WinBits bits;
    ULONG pm;
};

// The buttons, default and system flags a box's style bits give.
const StyleCase kStyles[] = {
    {0, MB_OK | MB_MOVEABLE},
    {WB_OK | WB_OK_CANCEL, MB_OK | MB_MOVEABLE},
    {WB_OK_CANCEL, MB_OKCANCEL | MB_MOVEABLE},
    {WB_OK_CANCEL | WB_DEF_CANCEL, MB_OKCANCEL | MB_DEFBUTTON2 | MB_MOVEABLE},
    {WB_OK_CANCEL | WB_DEF_CANCEL | WB_DEF_OK, MB_OKCANCEL | MB_MOVEABLE},
    {WB_YES_NO | WB_DEF_NO, MB_YESNO | MB_DEFBUTTON2 | MB_MOVEABLE},
    {WB_YES_NO | WB_DEF_NO | WB_DEF_YES, MB_YESNO | MB_MOVEABLE},
    {WB_YES_NO_CANCEL, MB_YESNOCANCEL | MB_MOVEABLE},
    {WB_YES_NO_CANCEL | WB_DEF_NO, MB_YESNOCANCEL | MB_DEFBUTTON2 | MB_MOVEABLE},
    {WB_YES_NO_CANCEL | WB_DEF_CANCEL, MB_YESNOCANCEL | MB_DEFBUTTON3 | MB_MOVEABLE},
    {WB_YES_NO_CANCEL | WB_DEF_YES | WB_DEF_CANCEL, MB_YESNOCANCEL | MB_MOVEABLE},
    {WB_RETRY_CANCEL | WB_DEF_CANCEL, MB_RETRYCANCEL | MB_DEFBUTTON2 | MB_MOVEABLE},
    {WB_RETRY_CANCEL | WB_DEF_CANCEL | WB_DEF_RETRY, MB_RETRYCANCEL | MB_MOVEABLE},
    {WB_OK | WB_SYSTEMMODAL, MB_OK | MB_MOVEABLE | MB_SYSTEMMODAL},
};

class MessBoxTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        MakeAppWindow();
        // Boxes created without a title of their own take this text as their caption, which the
        // QueryBox test relies on.
        m_appWindow->SetText("Installer");
        m_appWindow->Show();
    }
    // The box now running, read by the driver.
    os2::testing::PmDriver::MessageBoxView Running()
    {
        os2::testing::PmDriver::MessageBoxView view;
        // EXPECT is used because ASSERT cannot return from a function with a result; if the read
        // fails, the caller gets whatever the view then holds.
        EXPECT_TRUE(os2::testing::PmDriver::ReadMessageBox(os2::RunningMessageBox(), view));
        return view;
    }
};
} // namespace

TEST(MessBoxStyle, StyleBitsGiveButtonsDefaultAndSystemFlags)
{
    for (const StyleCase& c : kStyles)
        EXPECT_EQ(MessBox::GetPMStyle(c.bits), c.pm) << std::hex << c.bits;
}

TEST_F(MessBoxTest, QueryBoxShowsYesNoWithNoAsDefaultAndAnswersNo)
{
    QueryBox box(nullptr, WB_YES_NO | WB_DEF_NO, "Overwrite the file?");
    os2::testing::PmDriver::MessageBoxView view;
    // The step has to be queued before Execute, and it fills the outer view by reference, because
    // the box is gone once Execute returns.
    driver.AddStep([&] { view = Running(); });
    os2::AnswerMessageBoxes({MBID_NO});
    EXPECT_EQ(box.Execute(), RET_NO);
    EXPECT_EQ(view.title, "Installer");
    EXPECT_EQ(view.text, "Overwrite the file?");
    ASSERT_EQ(view.buttons.size(), 2u);
    EXPECT_EQ(view.buttons[0].first, MBID_YES);
    EXPECT_EQ(view.buttons[1].first, MBID_NO);
    EXPECT_EQ(view.defaultId, MBID_NO);
    EXPECT_NE(view.iconPointer, 0);
    EXPECT_EQ(view.windowId, 0x7070);
    EXPECT_FALSE(box.IsInExecute());
    // The modal count must be back at zero, or the application would still count a box as open.
    EXPECT_EQ(d->modalCount, 0);
}

// Each box shows its kind's icon (a pel of the shape in its colour, from the icon's top left, y
// down), the plain box none; the icon's corner shows the box's background.
TEST_F(MessBoxTest, EachBoxShowsTheIconOfItsKind)
{
    using os2::gpi::kIconBlue, os2::gpi::kIconGreen, os2::gpi::kIconRed, os2::gpi::kIconYellow;
    const struct
    {
        const char* name;
        // A factory rather than a finished box, so that each box is created only when its turn
        // comes and is destroyed before the next one.
        std::function<std::unique_ptr<MessBox>()> make;
        LONG pointer;
        // Counted from the top left of the icon; both values are unused when pointer is 0.
        LONG x, y;
        ULONG rgb;
    } cases[] = {
        {"MessBox", [] { return std::make_unique<MessBox>(nullptr, WB_OK, "Title", "Text"); }, 0, 0, 0, 0},
        {"InfoBox", [] { return std::make_unique<InfoBox>(nullptr, "Done."); }, SPTR_ICONINFORMATION, 7, 16,
         kIconBlue},
        {"WarningBox", [] { return std::make_unique<WarningBox>(nullptr, WB_OK, "Careful."); },
         SPTR_ICONWARNING, 10, 26, kIconYellow},
        {"ErrorBox", [] { return std::make_unique<ErrorBox>(nullptr, WB_OK, "Failed."); }, SPTR_ICONERROR, 16,
         6, kIconRed},
        {"QueryBox",
         []
         { return std::make_unique<QueryBox>(nullptr, WB_YES_NO, "Change LIBPATH and PATH in CONFIG.SYS?"); },
         SPTR_ICONQUESTION, 6, 16, kIconGreen},
    };
    const ULONG back = static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_DIALOGBACKGROUND, 0));
    for (const auto& c : cases)
    {
        const std::unique_ptr<MessBox> box = c.make();
        os2::testing::PmDriver::MessageBoxView view;
        ULONG shape = 0, corner = 0;
        HWND icon = 0;
        // The pixels exist only while the box is on the screen, so the step samples them first and
        // presses the button last. No answer is queued in this test; that press is what lets
        // Execute return.
        driver.AddStep(
            [&]
            {
                view = Running();
                icon = WinWindowFromID(os2::RunningMessageBox(), os2::MB_ICON_ID);
                // PM counts y upwards from the bottom of the icon, so a row from the top is
                // subtracted from 31. The WarningBox pel at row 26 becomes y 5, and the top left
                // corner becomes (0, 31).
                POINTL at[2] = {{c.x, 31 - c.y}, {0, 31}};
                WinMapWindowPoints(icon, HWND_DESKTOP, at, 2);
                shape = driver.Pixel(at[0].x, at[0].y);
                corner = driver.Pixel(at[1].x, at[1].y);
                driver.PressButton(os2::RunningMessageBox(), view.buttons.at(0).first);
            });
        box->Execute();
        EXPECT_EQ(view.iconPointer, c.pointer) << c.name;
        // The icon window must exist exactly when the box has an icon pointer, so a plain box may
        // not keep an empty one.
        EXPECT_EQ(icon != 0, c.pointer != 0) << c.name;
        // Without an icon window the two sampled colours say nothing about an icon, so they are
        // not compared.
        if (!icon)
            continue;
        EXPECT_EQ(shape, c.rgb) << c.name;
        EXPECT_EQ(corner, back) << c.name;
    }
}

TEST_F(MessBoxTest, ResultsMapThePressedButton)
{
    const struct
    {
        WinBits bits;
        ULONG pressed;
        SHORT result;
    } cases[] = {{WB_OK, MBID_OK, RET_OK},
                 {WB_OK_CANCEL, MBID_CANCEL, RET_CANCEL},
                 {WB_YES_NO, MBID_YES, RET_YES},
                 {WB_YES_NO_CANCEL, MBID_NO, RET_NO},
                 {WB_RETRY_CANCEL, MBID_RETRY, RET_RETRY}};
    for (const auto& c : cases)
    {
        MessBox box(nullptr, c.bits, "Title", "Text");
        os2::AnswerMessageBoxes({c.pressed});
        EXPECT_EQ(box.Execute(), c.result) << c.pressed;
    }
    const std::vector<os2::MessageBoxRecord> shown = os2::ShownMessageBoxes();
    // The check on back() below needs at least one record, hence ASSERT here. The title given to
    // the constructor must appear there, not the application window's "Installer".
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().caption, "Title");
    EXPECT_EQ(shown.back().id, 0x7070u);
}

TEST_F(MessBoxTest, EndDialogFromATimerClosesTheBoxEvenWithAnotherWindowActive)
{
    WorkWindow other(nullptr, WB_MOVEABLE | WB_SIZEABLE);
    other.Show();
    WarningBox box(nullptr, WB_YES_NO_CANCEL, "Stop now?");
    Timer timer;
    timer.SetTimeout(200);
    // The timer's Link needs an object with a member function, so this local type carries the box
    // and the other window into the handler.
    struct Ender
    {
        MessBox* box;
        WorkWindow* other;
        LONG End(Timer*)
        {
            // The other window is made active first, so that an EndDialog which closed whichever
            // window is active would close the wrong one. The checks after Execute would then
            // fail.
            WinSetActiveWindow(HWND_DESKTOP, other->Impl().GetFrameHandle());
            // No button is pressed; the value passed here is what Execute returns.
            box->EndDialog(RET_YES);
            return 0;
        }
    } ender{&box, &other};
    timer.SetTimeoutHdl(Link::Create<&Ender::End>(&ender));
    timer.Start();
    EXPECT_EQ(box.Execute(), RET_YES);
    EXPECT_TRUE(WinIsWindow(d->hab, other.Impl().GetFrameHandle())) << "the other window was not closed";
    EXPECT_TRUE(other.IsVisible());
}

TEST_F(MessBoxTest, BoxIsSystemModalWhileQueryExitRuns)
{
    SHORT result = -1;
    app.onQueryExit = [&]
    {
        // The box asks only for WB_OK. The MB_SYSTEMMODAL flag checked below therefore has to come
        // from running inside the exit query, not from the style bits.
        ErrorBox box(nullptr, WB_OK, "Setup is not complete.");
        os2::AnswerMessageBoxes({MBID_OK});
        result = box.Execute();
    };
    driver.InjectShutdown();
    Run();
    const std::vector<os2::MessageBoxRecord> shown = os2::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown.back().style & MB_SYSTEMMODAL);
    // The mask keeps only the icon group of the style, so the button and modality flags do not
    // disturb the comparison.
    EXPECT_EQ(shown.back().style & 0x00F0, MB_ERROR);
    EXPECT_EQ(result, RET_OK);
}

TEST_F(MessBoxTest, InfoBoxWithoutApplicationWindowHasNoTitle)
{
    // The window is destroyed and the application's pointer to it cleared, so the box finds no
    // window to take a title from. It must still open and return its result, with an empty
    // caption.
    m_appWindow.reset();
    d->appWindow = nullptr;
    InfoBox box(nullptr, "Done.");
    os2::AnswerMessageBoxes({MBID_OK});
    EXPECT_EQ(box.Execute(), RET_OK);
    EXPECT_EQ(os2::ShownMessageBoxes().back().caption, "");
    EXPECT_EQ(os2::ShownMessageBoxes().back().style & 0x000F, MB_OK);
}

TEST(MessBoxRecordTest, ReadsStyleHelpIdAndTexts)
{
    const BYTE data[] = {0x40, 0, 0x00, 0x20, 0x01, 0x00, 0x02, 0x00, 1, 0, 'T', 0, 'M', 's', 'g', 0, 0, 0};
    MessBoxRecord r;
    ASSERT_TRUE(ParseMessBoxRecord(data, sizeof data, r));
    EXPECT_EQ(r.style, WB_YES_NO | WB_DEF_NO | WB_SYSTEMMODAL);
    EXPECT_EQ(r.helpId, 0x00010002u);
    EXPECT_EQ(r.title, "T");
    EXPECT_EQ(r.text, "Msg");
    EXPECT_EQ(r.helpText, "");
    // Lengths 0 to 16 of the 18 bytes must be refused, whichever field the cut falls in. Length
    // 17, which lacks only the final zero byte, is not tried.
    for (ULONG cut = 0; cut < sizeof data - 1; ++cut)
        EXPECT_FALSE(ParseMessBoxRecord(data, cut, r)) << cut;
}
