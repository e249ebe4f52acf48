// Dialogs from templates: reading them, the modal loop, results, WM_QUIT, the message filter,
// keyboard navigation, and what a dialog looks like.
#include "os2/gpi/Gpi.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinDialogs.h"
#include "os2/pm/WinFrame.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinHooks.h"
#include "os2/pm/WinKeys.h"
#include "os2/pm/tests/PmTestSupport.h"
#include "os2/testing/DialogTesting.h"
#include "os2/testing/GpiTesting.h"

#include <cstring>

namespace
{
using os2::testing::DlgTemplateBuilder;
using pmtest::PmTest;

// Builds one sample dialog in memory and runs it through template reading, the modal loop,
// keyboard navigation and drawing. Most tests create the dialog hidden, queue steps on the driver
// and then call WinProcessDlg, which blocks and runs those steps from inside its loop, so steps
// have to be queued before the call. A step ends the loop by dismissing the dialog, by a command
// or by WM_QUIT, and the test then checks the result and the state left behind. SampleProc and
// Filter record what they see in globals, which a test clears before it relies on them.
constexpr USHORT kName = 10, kEntry = 11, kRadio1 = 12, kRadio2 = 13, kRadio3 = 14, kCheck = 15;

using Item = DlgTemplateBuilder::Item;

// A name field with its label, three radio buttons, a check box, OK (default) and Cancel.
std::vector<BYTE> SampleDialog(ULONG dialogStyle = 0)
{
    // The order of the Add calls matters: the reader puts the dialog itself at index 0, so the
    // entry is item 2 and OK is item 7, and the tab and group walks follow the same order.
    DlgTemplateBuilder b;
    b.Dialog("Sample", dialogStyle | FS_DLGBORDER, FCF_TITLEBAR | FCF_DLGBORDER, 100, 100, 300, 220, 77);
    b.Add({"#5", "~Name", SS_TEXT | WS_VISIBLE | WS_GROUP, 10, 170, 60, 20, kName, 0, {}});
    b.Add({"#6", "text", ES_MARGIN | WS_VISIBLE | WS_TABSTOP, 80, 170, 150, 22, kEntry, 0, {}});
    // WS_GROUP opens the radio group here and the check box's WS_GROUP closes it. Only this first
    // button has WS_TABSTOP, so Tab enters the group once and the arrow keys reach the other two.
    b.Add({"#3",
           "~One",
           BS_AUTORADIOBUTTON | WS_VISIBLE | WS_GROUP | WS_TABSTOP,
           10,
           130,
           80,
           20,
           kRadio1,
           0,
           {}});
    b.Add({"#3", "T~wo", BS_AUTORADIOBUTTON | WS_VISIBLE, 10, 110, 80, 20, kRadio2, 0, {}});
    b.Add({"#3", "Th~ree", BS_AUTORADIOBUTTON | WS_VISIBLE, 10, 90, 80, 20, kRadio3, 0, {}});
    b.Add({"#3",
           "~Check",
           BS_AUTOCHECKBOX | WS_VISIBLE | WS_GROUP | WS_TABSTOP,
           10,
           60,
           120,
           20,
           kCheck,
           0,
           {}});
    b.Add({"#3",
           "~OK",
           BS_PUSHBUTTON | BS_DEFAULT | WS_VISIBLE | WS_GROUP | WS_TABSTOP,
           10,
           10,
           80,
           24,
           DID_OK,
           0,
           {}});
    b.Add({"#3", "Cancel", BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 100, 10, 80, 24, DID_CANCEL, 0, {}});
    return b.Bytes();
}

HWND Create(const std::vector<BYTE>& bytes, PFNWP proc = nullptr, HWND owner = 0)
{
    // WinCreateDlg takes a pointer to non-const data, so it gets a copy, which is gone once this
    // function returns.
    std::vector<BYTE> copy = bytes;
    return WinCreateDlg(HWND_DESKTOP, owner, proc, reinterpret_cast<PDLGTEMPLATE>(copy.data()), nullptr);
}

USHORT FocusId()
{
    return WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID);
}

class PmDialogTest : public PmTest
{
};

// One good template is read first to prove the layout, then each case spoils a single 16-bit field
// of it and expects a refusal.
TEST_F(PmDialogTest, ATemplateIsReadWholeAndAnyOffsetOutsideItIsRefused)
{
    const std::vector<BYTE> good = SampleDialog();
    os2::pm::DlgTemplate t;
    ASSERT_TRUE(os2::pm::ReadDlgTemplate(good.data(), good.size(), t));
    // Eight controls plus the dialog itself, which comes first and counts the eight as its
    // children.
    ASSERT_EQ(t.items.size(), 9u);
    EXPECT_EQ(t.items[0].className, "#1");
    EXPECT_EQ(t.items[0].children, 8);
    EXPECT_EQ(t.items[2].text, "text");
    EXPECT_EQ(t.items[7].id, DID_OK);
    // Template fields are little-endian, so the low byte goes first.
    auto put16 = [](std::vector<BYTE>& v, std::size_t at, USHORT x)
    {
        v[at] = static_cast<BYTE>(x);
        v[at + 1] = static_cast<BYTE>(x >> 8);
    };
    const USHORT size = static_cast<USHORT>(good.size());
    struct Case
    {
        const char* what;
        std::size_t at;
        USHORT value;
    };
    // Offsets are a 14-byte header plus 30 bytes for each item before the one meant. For example
    // 14 + 30 * 2 + 10 = 84 lies in the third item, the entry field, and 14 + 2 = 16 is the
    // dialog's own child count, raised from 8 to 9.
    const Case cases[] = {
        {"template longer than its bytes", 0, static_cast<USHORT>(size + 1)},
        {"template shorter than its header", 0, 13},
        {"first item past the end", 6, static_cast<USHORT>(size - 10)},
        {"text past the end", 14 + 30 * 2 + 10, static_cast<USHORT>(size - 2)},
        {"class name past the end", 14 + 30 * 2 + 4, size},
        {"control data past the end", 14 + 28, static_cast<USHORT>(size - 1)},
        {"more children than items", 14 + 2, 9},
        {"a class number of 0", 14 + 30 + 6, 0},
    };
    for (const Case& c : cases)
    {
        // A fresh copy for each case, so that a refusal can only come from the one field changed.
        std::vector<BYTE> bad = good;
        put16(bad, c.at, c.value);
        EXPECT_FALSE(os2::pm::ReadDlgTemplate(bad.data(), bad.size(), t)) << c.what;
        // WinCreateDlg has only the template's own size to go by.
        if (c.at != 0 || c.value < size)
        {
            // The condition leaves out just the first case: a template claiming size + 1 bytes
            // would have WinCreateDlg read beyond the vector, whereas ReadDlgTemplate is told the
            // real length.
            EXPECT_EQ(Create(bad), 0u) << c.what;
        }
    }
}

std::vector<ULONG> g_initDlg;
MRESULT SampleProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_INITDLG)
        g_initDlg.push_back(LONGFROMMP(mp2));
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// Runs the same dialog twice: first ended by WinDismissDlg, then by a command. This works because
// dismissing hides the window and sets a flag but does not destroy it.
TEST_F(PmDialogTest, ProcessDlgRunsUntilDismissedAndTheOwnerIsDisabledMeanwhile)
{
    const HWND owner =
        WinCreateWindow(HWND_DESKTOP, "REC", "", WS_VISIBLE, 0, 0, 50, 50, 0, HWND_TOP, 1, nullptr, nullptr);
    // Every test that uses SampleProc adds to this list, so entries from an earlier test must go
    // first.
    g_initDlg.clear();
    const HWND dlg = Create(SampleDialog(), &SampleProc, owner);
    ASSERT_NE(dlg, 0u);
    // WM_INITDLG has already arrived here, before WinProcessDlg is called, so it belongs to
    // creation and not to the loop.
    EXPECT_EQ(g_initDlg.size(), 1u);
    EXPECT_EQ(WinQueryWindowUShort(dlg, QWS_ID), 77);
    EXPECT_FALSE(WinIsWindowVisible(dlg));
    bool ownerDisabled = false;
    // The owner's state is read inside the loop because it is enabled again by the time
    // WinProcessDlg returns. The lambda captures locals by reference, which is sound as the loop
    // ends within this function.
    m_driver.AddStep(
        [&]
        {
            ownerDisabled = !WinIsWindowEnabled(owner);
            EXPECT_EQ(FocusId(), kEntry) << "the first tab item";
            WinDismissDlg(dlg, 1234);
        });
    EXPECT_EQ(WinProcessDlg(dlg), 1234u);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(WinIsWindowEnabled(owner));
    EXPECT_FALSE(WinIsWindowVisible(dlg));
    EXPECT_TRUE(WinQueryWindowUShort(dlg, QWS_FLAGS) & FF_DLGDISMISSED);
    // Run again once the flags are put back, as a program that runs a dialog twice does.
    WinSetWindowUShort(dlg, QWS_FLAGS, 0);
    // SampleProc leaves WM_COMMAND to WinDefDlgProc, which dismisses the dialog with the command's
    // id, so posting 7 makes the loop return 7 although no control has that id.
    m_driver.AddStep([&] { WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(7), MPFROM2SHORT(CMDSRC_OTHER, FALSE)); });
    EXPECT_EQ(WinProcessDlg(dlg), 7u);
}

BOOL g_filterTakes = FALSE;
std::vector<ULONG> g_filtered;
// Records and may swallow only the test's own message. Returning FALSE for the rest lets the
// dialog loop handle them as usual; taking everything would also take what ends the loop.
BOOL Filter(HAB, PQMSG q, ULONG msgf)
{
    if (q->msg == WM_USER + 5)
    {
        g_filtered.push_back(msgf);
        return g_filterTakes;
    }
    return FALSE;
}

TEST_F(PmDialogTest, WmQuitDismissesAndIsPostedAgainAndTheFilterSeesEveryMessage)
{
    const HWND dlg = Create(SampleDialog(), &SampleProc);
    ASSERT_NE(dlg, 0u);
    ASSERT_TRUE(WinSetHook(m_hab, HMQ_CURRENT, HK_MSGFILTER, reinterpret_cast<PVOID>(&Filter), 0));
    g_filterTakes = TRUE;
    g_filtered.clear();
    // A hidden window of no size, there only to receive the message if the filter lets it through.
    const HWND rec =
        WinCreateWindow(HWND_DESKTOP, "REC", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
    // The private message is posted ahead of WM_QUIT so that the loop meets it before it ends.
    m_driver.AddStep(
        [&]
        {
            WinPostMsg(rec, WM_USER + 5, nullptr, nullptr);
            WinPostQueueMsg(m_hmq, WM_QUIT, nullptr, nullptr);
        });
    // Drops what was recorded while the windows were created, so the check after the loop sees
    // only messages from the loop.
    pmtest::TakeSeen();
    EXPECT_EQ(WinProcessDlg(dlg), 0u);
    EXPECT_EQ(g_filtered, std::vector<ULONG>{MSGF_DIALOGBOX});
    for (const auto& s : pmtest::TakeSeen())
        EXPECT_NE(s.msg, WM_USER + 5u) << "the filter took it";
    QMSG q{};
    // The dialog loop took WM_QUIT off the queue to end itself. It has to be back there, or the
    // program's outer loop would never learn that it should stop.
    ASSERT_TRUE(WinPeekMsg(m_hab, &q, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(q.msg, WM_QUIT);
    WinReleaseHook(m_hab, HMQ_CURRENT, HK_MSGFILTER, reinterpret_cast<PVOID>(&Filter), 0);
}

// Walks the focus round the dialog with one key per step, each starting where the one before left
// it, then ends the dialog with Return.
TEST_F(PmDialogTest, KeysMoveThroughTabItemsAndGroupsAndEndTheDialog)
{
    struct Step
    {
        const char* what;
        USHORT vk;
        USHORT kc;
        char ch;
        USHORT focus; // afterwards
    };
    // The first step relies on the focus starting in the entry. Tab skips Two and Three because
    // they are no tab stops, Up from One wraps to Three, and 'c' can only mean Check because
    // Cancel has no mnemonic. A row with a vk of 0 is sent as a character instead.
    const Step steps[] = {
        {"Tab from the entry", VK_TAB, 0, 0, kRadio1},
        {"Up on the first radio button", VK_UP, 0, 0, kRadio3},
        {"Down wraps to the first", VK_DOWN, 0, 0, kRadio1},
        {"Tab to the next group", VK_TAB, 0, 0, kCheck},
        {"Tab", VK_TAB, 0, 0, DID_OK},
        {"Tab", VK_TAB, 0, 0, DID_CANCEL},
        {"Tab wraps round", VK_TAB, 0, 0, kEntry},
        {"Shift+Tab goes back", VK_TAB, KC_SHIFT, 0, DID_CANCEL},
        {"Alt+N: the label hands on to its field", 0, KC_ALT, 'n', kEntry},
        {"Alt+W: a radio button", 0, KC_ALT, 'w', kRadio2},
        {"a mnemonic without Alt on a button", 0, 0, 'c', kCheck},
    };
    const HWND dlg = Create(SampleDialog(), &SampleProc);
    ASSERT_NE(dlg, 0u);
    HWND radio2 = WinWindowFromID(dlg, kRadio2), check = WinWindowFromID(dlg, kCheck);
    USHORT stepIndex = 0;
    // Each call checks the focus left by the step before, sends one key and queues itself again,
    // so the dialog loop handles the key between two calls. Checking straight after sending would
    // still see the old focus. The function refers to itself by reference and must outlive the
    // loop, which it does as a local of this test.
    std::function<void()> next = [&]
    {
        if (stepIndex == std::size(steps))
        {
            // Return from the check box clicks the default button: OK ends the dialog.
            m_driver.Key(VK_NEWLINE);
            return;
        }
        if (stepIndex > 0)
        {
            EXPECT_EQ(FocusId(), steps[stepIndex - 1].focus) << steps[stepIndex - 1].what;
        }
        const Step& s = steps[stepIndex++];
        if (s.vk)
            m_driver.Key(s.vk, s.kc);
        else
            m_driver.Char(s.ch, s.kc);
        m_driver.AddStep(next);
    };
    m_driver.AddStep(next);
    EXPECT_EQ(WinProcessDlg(dlg), DID_OK);
    // The buttons can still be asked after the loop because WinProcessDlg leaves the dialog's
    // windows in place.
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(radio2, BM_QUERYCHECK, nullptr, nullptr)), 1)
        << "clicked by its mnemonic";
    // Tab passed over the check box without changing it; the single click from 'c' took it from 0
    // to 1.
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(check, BM_QUERYCHECK, nullptr, nullptr)), 1);
}

TEST_F(PmDialogTest, EscapeCancelsAndEnterInAFieldClicksTheDefaultButtonOnce)
{
    struct Case
    {
        USHORT vk;
        ULONG result;
    };
    std::vector<ULONG> commands;
    for (const Case c : {Case{VK_ESC, DID_CANCEL}, Case{VK_ENTER, DID_OK}})
    {
        const HWND dlg = Create(SampleDialog(), &SampleProc);
        // The spy must be in place before the loop starts, since the commands it counts arrive
        // during it.
        m_driver.Spy(dlg);
        m_driver.AddStep([&] { m_driver.Key(c.vk); });
        EXPECT_EQ(WinProcessDlg(dlg), c.result);
        const auto msgs = m_driver.Messages(dlg);
        // Exactly one: if the entry field and the dialog both acted on the key, the button would
        // be clicked twice.
        EXPECT_EQ(std::count_if(msgs.begin(), msgs.end(), [](auto& r) { return r.msg == WM_COMMAND; }), 1);
        for (const auto& r : msgs)
            if (r.msg == WM_COMMAND)
            {
                // Escape too is reported as coming from a push button, just like a click on
                // Cancel.
                EXPECT_EQ(SHORT1FROMMP(r.mp2), CMDSRC_PUSHBUTTON);
            }
        WinDestroyWindow(dlg);
    }
    // WM_CLOSE gives the cancel command.
    const HWND dlg = Create(SampleDialog(), &SampleProc);
    m_driver.AddStep([&] { WinPostMsg(dlg, WM_CLOSE, nullptr, nullptr); });
    EXPECT_EQ(WinProcessDlg(dlg), DID_CANCEL);
}

// The dialog itself is never shown here, yet its items are found, so being hidden is judged by the
// item's own state and not by its parent's.
TEST_F(PmDialogTest, EnumDlgItemWalksTabItemsAndGroupsSkippingHiddenAndDisabledOnes)
{
    const HWND dlg = Create(SampleDialog(), &SampleProc);
    auto id = [](HWND h) { return WinQueryWindowUShort(h, QWS_ID); };
    EXPECT_EQ(id(WinEnumDlgItem(dlg, 0, EDI_FIRSTTABITEM)), kEntry);
    EXPECT_EQ(id(WinEnumDlgItem(dlg, 0, EDI_LASTTABITEM)), DID_CANCEL);
    const HWND r2 = WinWindowFromID(dlg, kRadio2);
    EXPECT_EQ(id(WinEnumDlgItem(dlg, r2, EDI_FIRSTGROUPITEM)), kRadio1);
    EXPECT_EQ(id(WinEnumDlgItem(dlg, r2, EDI_LASTGROUPITEM)), kRadio3);
    WinEnableWindow(WinWindowFromID(dlg, kRadio3), FALSE);
    // With Three disabled, the next item after Two wraps past it to One.
    EXPECT_EQ(id(WinEnumDlgItem(dlg, r2, EDI_NEXTGROUPITEM)), kRadio1);
    WinShowWindow(WinWindowFromID(dlg, kCheck), FALSE);
    // After One the next tab stop would be Check; as that is hidden the walk goes on to OK.
    EXPECT_EQ(id(WinEnumDlgItem(dlg, WinWindowFromID(dlg, kRadio1), EDI_NEXTTABITEM)), DID_OK);
}

TEST_F(PmDialogTest, ADialogDrawsItsDefaultButtonItsEntryTextAndACheckMark)
{
    // Pixels are probed below, so this dialog has to be created visible, unlike those in the other
    // tests.
    const HWND dlg = Create(SampleDialog(WS_VISIBLE), &SampleProc);
    ASSERT_NE(dlg, 0u);
    WinSendMsg(WinWindowFromID(dlg, kCheck), BM_SETCHECK, MPFROMSHORT(1), nullptr);
    WinUpdateWindow(HWND_DESKTOP);
    m_driver.Pump();
    const ULONG defaultColour = static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDEFAULT, 0));
    const ULONG textColour = static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_WINDOWTEXT, 0));
    const ULONG darkColour = static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0));
    // Turns a point counted from a control's lower left corner into a screen point, so the probes
    // don't depend on where the dialog stands.
    auto at = [&](USHORT id, LONG x, LONG y)
    {
        POINTL p{x, y};
        WinMapWindowPoints(WinWindowFromID(dlg, id), HWND_DESKTOP, &p, 1);
        return os2::testing::ProbeScreen(p.x, p.y);
    };
    EXPECT_EQ(at(DID_OK, 1, 12), defaultColour) << "two pixels of default border";
    EXPECT_EQ(at(DID_CANCEL, 0, 12), darkColour);
    // Inside the outline the 3D edge: light at the left and top, dark at the right and bottom
    // (80 x 24 buttons), the face between them.
    const ULONG lightColour = static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONLIGHT, 0));
    const ULONG middleColour = static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0));
    struct EdgeProbe
    {
        USHORT id;
        LONG x, y;
        ULONG expected;
    };
    // The default border makes OK's outline one pixel thicker, which moves its edge inwards. In a
    // button 80 wide the columns run from 0 to 79: Cancel has its edge at 1 and 78, OK at 2 and
    // 77.
    const EdgeProbe edges[] = {
        {DID_CANCEL, 1, 12, lightColour}, {DID_CANCEL, 40, 22, lightColour}, {DID_CANCEL, 78, 12, darkColour},
        {DID_CANCEL, 40, 1, darkColour},  {DID_OK, 2, 12, lightColour},      {DID_OK, 77, 12, darkColour},
        {DID_CANCEL, 5, 5, middleColour},
    };
    for (const EdgeProbe& e : edges)
        EXPECT_EQ(at(e.id, e.x, e.y), e.expected) << "button " << e.id << " at " << e.x << "," << e.y;
    EXPECT_EQ(at(kCheck, 7, 10), textColour) << "the check mark";
    EXPECT_NE(at(kRadio2, 7, 10), textColour) << "no mark";
    // The entry's text: pixels of the text colour inside the field.
    LONG textPixels = 0;
    POINTL o{0, 0};
    WinMapWindowPoints(WinWindowFromID(dlg, kEntry), HWND_DESKTOP, &o, 1);
    for (LONG y = o.y + 3; y < o.y + 19; ++y)
        for (LONG x = o.x + 3; x < o.x + 60; ++x)
            textPixels += os2::testing::ProbeScreen(x, y) == textColour ? 1 : 0;
    EXPECT_GT(textPixels, 20);
    EXPECT_TRUE(os2::testing::SaveScreenshotPng(::testing::TempDir() + "pm-dialog.png"));
}
} // namespace

namespace
{
TEST_F(PmDialogTest, TheFocusReturnsWhereItWasAndAnOwnerLoopEnds)
{
    const HWND before =
        WinCreateWindow(HWND_DESKTOP, "REC", "", WS_VISIBLE, 0, 0, 9, 9, 0, HWND_TOP, 1, nullptr, nullptr);
    // Gives the dialog a focus to restore: it takes the focus while it runs and must hand it back
    // to this window.
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, before));
    const HWND dlg = Create(SampleDialog(), &SampleProc);
    m_driver.AddStep([&] { m_driver.Key(VK_ESC); });
    EXPECT_EQ(WinProcessDlg(dlg), DID_CANCEL);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), before);
    // Two windows owning each other pass an unused key round only so often.
    const HWND a = WinCreateWindow(HWND_DESKTOP, "REC", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 2, nullptr, nullptr);
    // The ring needs two steps, as b does not exist when a is created: b gets a as its owner here,
    // and WinSetOwner then closes the circle.
    const HWND b = WinCreateWindow(HWND_DESKTOP, "REC", "", 0, 0, 0, 0, 0, a, HWND_TOP, 3, nullptr, nullptr);
    ASSERT_TRUE(WinSetOwner(a, b));
    // That the call returns at all is the point; without a limit the key would go round between
    // the two for ever.
    EXPECT_EQ(WinSendMsg(a, WM_CHAR, nullptr, nullptr), nullptr);
}
} // namespace
