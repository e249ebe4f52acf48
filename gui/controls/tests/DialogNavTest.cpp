/*
 * Drives dialogs by keyboard and button presses and checks where the focus lands, which click
 * handlers run and what ends a running dialog. The navigation table runs against one fixed dialog,
 * built anew for each row: focus is set, one key is sent, then focus and click counts are
 * compared. The other tests queue driver steps before Execute, since Execute returns only once the
 * dialog has ended. Their return values tell which route ended it.
 */
#include "gui/controls/tests/ControlTestSupport.h"

#include "gui/app/KeyEvent.h"
#include "gui/app/WindowImpl.h"
#include "gui/controls/Button.h"
#include "gui/controls/Edit.h"
#include "gui/controls/FixedCtrl.h"
#include "os2/pm/WinControls.h"

#include <string>

using namespace ctltest;

namespace
{
// A dialog with the library's navigation: an edit, a container holding an edit and a check
// box, a radio group, a labelled edit, two buttons sharing a mnemonic and a default button.
class NavDialog
{
public:
    // The members are built in the order of their declaration, and the navigation follows that
    // order. The dialog must come before its children, and box before e2 and c1, which it
    // contains. Moving a member changes the results the table expects.
    explicit NavDialog(Window* parent)
        : dialog(parent, WB_MOVEABLE | WB_CLOSEABLE | WB_DIALOGCONTROL), e1(&dialog),
          box(&dialog, WB_DIALOGCONTROL), e2(&box), c1(&box), r1(&dialog), r2(&dialog), r3(&dialog),
          label(&dialog), e3(&dialog), save(&dialog), send(&dialog), ok(&dialog, 0x0100)
    {
        dialog.SetPosSizePixel(Point(40, 40), Size(400, 320));
        LONG y = 4;
        for (Window* w :
             std::initializer_list<Window*>{&e1, &box, &r1, &r2, &r3, &label, &e3, &save, &send, &ok})
        {
            w->SetPosSizePixel(Point(10, y), Size(w == &box ? 300 : 120, w == &box ? 50 : 22));
            // Each control is put below the last with a gap: 22 high plus 2 makes 24, and the
            // container's 50 plus 4 makes 54.
            y += w == &box ? 54 : 24;
            w->Show();
        }
        e2.SetPosSizePixel(Point(2, 2), Size(100, 22));
        c1.SetPosSizePixel(Point(110, 2), Size(100, 22));
        e2.Show();
        c1.Show();
        // The tilde marks the letter that works with Alt. The label has no focus of its own to
        // take, so its letter leads to e3, the control after it. Save and Send share the S on
        // purpose.
        label.SetText("~Name");
        save.SetText("~Save");
        send.SetText("~Send");
        ok.SetText("~OK");
        save.SetClickHdl(saveClicks.Get());
        send.SetClickHdl(sendClicks.Get());
        ok.SetClickHdl(okClicks.Get());
        dialog.Show();
    }

    ModalDialog dialog;
    Edit e1;
    Window box;
    Edit e2;
    CheckBox c1;
    RadioButton r1, r2, r3;
    FixedText label;
    Edit e3;
    PushButton save, send, ok;
    Counter saveClicks, sendClicks, okClicks;
};

// One key press and its outcome. The names in from and to are looked up by ByName, and the three
// counts are the clicks expected on each button.
struct NavCase
{
    const char* name;
    const char* from;
    USHORT vk; // a virtual key, or 0 for the character
    char ch;
    USHORT kc;
    const char* to;
    int saveClicks, sendClicks, okClicks;
};

// Tab from save goes to e1, not to send or ok, so the buttons in a row act as one stop; arrows go
// round inside the radio group. Letters match in either case, as 's' finds "~Save". A shared
// letter moves on to the next match with each press and clicks nothing. Enter in an entry also
// moves the focus to the button it clicks.
const NavCase kCases[] = {
    {"Tab into the nested container", "e1", VK_TAB, 0, 0, "e2", 0, 0, 0},
    {"Tab out of the container", "c1", VK_TAB, 0, 0, "r1", 0, 0, 0},
    {"Shift+Tab back out of it", "e2", VK_BACKTAB, 0, KC_SHIFT, "e1", 0, 0, 0},
    {"Tab from the last wraps to the first", "save", VK_TAB, 0, 0, "e1", 0, 0, 0},
    {"Up on the first radio button", "r1", VK_UP, 0, 0, "r3", 0, 0, 0},
    {"Down on the last radio button", "r3", VK_DOWN, 0, 0, "r1", 0, 0, 0},
    {"a label's mnemonic hands on", "e1", 0, 'n', KC_ALT, "e3", 0, 0, 0},
    {"a shared mnemonic moves without clicking", "e1", 0, 's', KC_ALT, "save", 0, 0, 0},
    {"the shared mnemonic again", "save", 0, 's', KC_ALT, "send", 0, 0, 0},
    {"a unique mnemonic clicks its button", "e1", 0, 'o', KC_ALT, "ok", 0, 0, 1},
    {"Enter clicks the default button once", "e3", VK_NEWLINE, 0, 0, "ok", 0, 0, 1},
};

// The names r2, box and label have no branch and give a null pointer, which the test would
// dereference. A row that uses a new name needs a branch here first.
Window* ByName(NavDialog& d, const std::string& n)
{
    if (n == "e1")
        return &d.e1;
    if (n == "e2")
        return &d.e2;
    if (n == "c1")
        return &d.c1;
    if (n == "r1")
        return &d.r1;
    if (n == "r3")
        return &d.r3;
    if (n == "e3")
        return &d.e3;
    if (n == "save")
        return &d.save;
    if (n == "send")
        return &d.send;
    if (n == "ok")
        return &d.ok;
    return nullptr;
}

class NavigationTest : public ControlTest, public ::testing::WithParamInterface<NavCase>
{
};
} // namespace

TEST_P(NavigationTest, KeyMovesTheFocusAndClicksAsTheTableSays)
{
    const NavCase& c = GetParam();
    NavDialog nav(m_appWindow.get());
    Window* from = ByName(nav, c.from);
    // The focus is set through the system and not the library, so the assertion below also checks
    // that the library has followed it before the key is sent.
    WinSetFocus(HWND_DESKTOP, from->Impl().GetClientHandle());
    Pump();
    ASSERT_EQ(Application::GetFocusWindow(), from) << c.name;
    if (c.vk)
        driver.Key(c.vk, c.kc);
    else
        driver.Char(c.ch, c.kc);
    Pump();
    EXPECT_EQ(Focus(), ByName(nav, c.to)->Impl().GetClientHandle()) << c.name;
    EXPECT_EQ(nav.saveClicks.calls, c.saveClicks) << c.name;
    EXPECT_EQ(nav.sendClicks.calls, c.sendClicks) << c.name;
    EXPECT_EQ(nav.okClicks.calls, c.okClicks) << c.name;
    // Picks the rows where an arrow key reaches a radio button. The row that tabs from c1 to r1 is
    // left out, as it makes no claim about the check state.
    if (std::string(c.to) == "r3" || (std::string(c.to) == "r1" && c.vk == VK_DOWN))
    {
        EXPECT_TRUE(static_cast<RadioButton*>(ByName(nav, c.to))->IsChecked())
            << "a radio button reached is clicked";
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, NavigationTest, ::testing::ValuesIn(kCases),
                         [](const auto& info)
                         {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "Shift+Tab back out of it" becomes
                             // "Shift_Tab_back_out_of_it". Two rows must not end up with the same
                             // name. The cast is needed because isalnum is undefined for negative
                             // values.
                             std::string n;
                             for (const char* p = info.param.name; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n;
                         });

TEST_F(ControlTest, EscapeWithoutButtonsEndsTheDialogThroughClose)
{
    ModalDialog dialog(m_appWindow.get(), WB_MOVEABLE | WB_CLOSEABLE | WB_DIALOGCONTROL);
    dialog.SetSizePixel(Size(200, 100));
    Edit edit(&dialog);
    edit.Show();
    HWND focused = 0;
    driver.AddStep(
        [&]
        {
            // The focus is noted before Escape is sent, because the dialog is gone when Execute
            // returns.
            focused = Focus();
            driver.Key(VK_ESC);
        });
    EXPECT_EQ(dialog.Execute(), 0);
    EXPECT_EQ(focused, edit.Impl().GetClientHandle()) << "the first tab stop has the focus";
}

TEST_F(ControlTest, ButtonInARunningDialogCallsClickAndLeavesItRunning)
{
    ModalDialog dialog(m_appWindow.get());
    dialog.SetSizePixel(Size(200, 100));
    PushButton apply(&dialog);
    apply.SetPosSizePixel(Point(10, 10), Size(80, 24));
    apply.Show();
    Counter clicks;
    apply.SetClickHdl(clicks.Get());
    bool running = false;
    driver.AddStep(
        [&]
        {
            driver.PressButton(dialog.Impl().GetFrameHandle(),
                               WinQueryWindowUShort(apply.Impl().GetClientHandle(), QWS_ID));
        });
    driver.AddStep(
        [&]
        {
            // The second step runs after the press. If the button had ended the dialog, Execute
            // would not return the 4 set here.
            running = dialog.IsInExecute();
            dialog.EndDialog(4);
        });
    EXPECT_EQ(dialog.Execute(), 4);
    EXPECT_TRUE(running) << "a button does not dismiss a library dialog";
    EXPECT_EQ(clicks.calls, 1);
}

// Presses each button in a fresh dialog with no click handler set. OK then ends the dialog with 1
// and Cancel with 0.
TEST_F(ControlTest, OKAndCancelWithoutHandlerEndTheDialog)
{
    for (const bool useOk : {true, false})
    {
        ModalDialog dialog(m_appWindow.get());
        dialog.SetSizePixel(Size(200, 100));
        OKButton ok(&dialog);
        CancelButton cancel(&dialog);
        ok.SetPosSizePixel(Point(10, 10), Size(80, 24));
        cancel.SetPosSizePixel(Point(100, 10), Size(80, 24));
        ok.Show();
        cancel.Show();
        EXPECT_EQ(dialog.ImplGetOKButton(), &ok);
        EXPECT_EQ(dialog.ImplGetCancelButton(), &cancel);
        Window& pressed = useOk ? static_cast<Window&>(ok) : cancel;
        driver.AddStep(
            [&]
            {
                driver.PressButton(dialog.Impl().GetFrameHandle(),
                                   WinQueryWindowUShort(pressed.Impl().GetClientHandle(), QWS_ID));
            });
        EXPECT_EQ(dialog.Execute(), useOk ? 1 : 0);
    }
}

TEST_F(ControlTest, EscapeClicksTheCancelButtonOnce)
{
    ModalDialog dialog(m_appWindow.get(), WB_MOVEABLE | WB_CLOSEABLE | WB_DIALOGCONTROL);
    dialog.SetSizePixel(Size(200, 100));
    Edit edit(&dialog);
    CancelButton cancel(&dialog);
    edit.Show();
    cancel.Show();
    Counter clicks;
    // With a handler set, Escape clicks the button but does not end the dialog. The next step does
    // that, and the 6 shows that the result came from there and not from Cancel's own 0.
    cancel.SetClickHdl(clicks.Get());
    driver.AddStep([&] { driver.Key(VK_ESC); });
    driver.AddStep([&] { dialog.EndDialog(6); });
    EXPECT_EQ(dialog.Execute(), 6);
    EXPECT_EQ(clicks.calls, 1);
}
