// The help manager, the notices of system changes, the tip window's hit testing, and the
// multimedia module a test installs.
#include "os2/DosFileOps.h"
#include "os2/DosModules.h"
#include "os2/Mci.h"
#include "os2/gpi/GpiDefs.h"
#include "os2/gpi/GpiFontAction.h"
#include "os2/pm/WinHelpMgr.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/tests/PmTestSupport.h"
#include "os2/testing/HelpTesting.h"
#include "os2/testing/MultimediaTesting.h"
#include "os2/tests/FileTestSupport.h"

#include <cstring>

namespace
{
using os2::testing::HelpRequest;
using pmtest::PmTest;
using pmtest::Seen;
using pmtest::TakeSeen;

// Declares itself transparent to the mouse at every point. Other messages go to RecProc, so a
// mouse move that did reach the window would show up in the record.
MRESULT GlassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_HITTEST)
        return MRFROMLONG(static_cast<ULONG>(HT_TRANSPARENT));
    return pmtest::RecProc(hwnd, msg, mp1, mp2);
}

// Installs a device that knows a single sound, 500 milliseconds long; the playing test counts on
// that length.
void InstallDing()
{
    os2::testing::FakeMultimedia fake;
    fake.sounds["C:\\DING.WAV"] = 500;
    os2::testing::InstallFakeMultimedia(fake);
}

// Gives each test a C: drive with one help library on it and an empty record of help requests.
class PmHelpTest : public PmTest
{
protected:
    void SetUp() override
    {
        PmTest::SetUp();
        // The directory has to exist before the file can be made in it.
        ASSERT_EQ(DosCreateDir("C:\\APP", nullptr), NO_ERROR);
        ASSERT_EQ(filetest::MakeFile("C:\\APP\\SETUP.HLP", "HSP"), NO_ERROR);
        // The record is kept outside the fixture, so requests from an earlier test would otherwise
        // shift the indexes used below.
        os2::testing::ClearHelpRequests();
    }
    // Fills the whole structure anew, so a return code from an earlier attempt can't be taken for
    // this one's. The strings are passed by pointer and must outlive the call.
    HWND Create(const char* library, const char* title = "Title")
    {
        m_init = {};
        m_init.cb = sizeof m_init;
        m_init.pszHelpLibraryName = const_cast<PSZ>(library);
        m_init.pszHelpWindowTitle = const_cast<PSZ>(title);
        return WinCreateHelpInstance(m_hab, &m_init);
    }
    std::vector<ULONG> Kinds()
    {
        std::vector<ULONG> out;
        for (const HelpRequest& r : os2::testing::HelpRequests())
            out.push_back(r.kind);
        return out;
    }
    // As a member it is built before SetUp creates files and destroyed after TearDown.
    filetest::Root m_root;
    // Kept after Create returns so that a test can read ulReturnCode from it.
    HELPINIT m_init{};
};

TEST_F(PmHelpTest, AnInstanceNeedsAnExistingLibraryQuotedOrNot)
{
    struct Case
    {
        const char* library;
        bool made;
    };
    // Quotes around the path are accepted, but the name must be that of an existing file: a
    // directory or an empty name is refused.
    const Case cases[] = {{"\"C:\\APP\\SETUP.HLP\"", true},
                          {"C:\\APP\\SETUP.HLP", true},
                          {"\"C:\\APP\\OTHER.HLP\"", false},
                          {"\"C:\\APP\"", false},
                          {"", false}};
    for (const Case& c : cases)
    {
        const HWND h = Create(c.library);
        EXPECT_EQ(h != 0, c.made) << c.library;
        // The handle and the return code must agree: a refused creation gives 0 as the handle and
        // a nonzero code.
        EXPECT_EQ(m_init.ulReturnCode == 0, c.made) << c.library;
        if (h)
        {
            EXPECT_TRUE(WinDestroyHelpInstance(h));
        }
    }
    EXPECT_FALSE(WinDestroyHelpInstance(0));
    const auto requests = os2::testing::HelpRequests();
    // Destroying handle 0 fails and leaves no entry, or there would be eight.
    ASSERT_EQ(requests.size(), 7u); // five creations, two destructions
    // The name is recorded as given, quotes included. Index 1 is the destruction of that first
    // instance, and 4 the attempt with OTHER.HLP.
    EXPECT_EQ(requests[0].text, "\"C:\\APP\\SETUP.HLP\"");
    EXPECT_EQ(requests[1].kind, 1u);
    EXPECT_EQ(requests[4].instance, 0u);
    EXPECT_EQ(requests[4].answer, HMERR_OPEN_LIB_FILE);
}

TEST_F(PmHelpTest, RequestsAreRecordedInOrderAndAMissingLibraryIsRefused)
{
    const HWND h = Create("\"C:\\APP\\SETUP.HLP\"");
    ASSERT_NE(h, 0u);
    // Drops the creation's entry, so that index 0 is the first message sent below.
    os2::testing::ClearHelpRequests();
    // The form in mp2 decides how mp1 is read: as a number that ends up in value for
    // HM_RESOURCEID, as a string that ends up in text for HM_PANELNAME.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(h, HM_DISPLAY_HELP, MPFROMLONG(42), MPFROMSHORT(HM_RESOURCEID))), 0u);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(h, HM_DISPLAY_HELP, MPFROMP("Intro"), MPFROMSHORT(HM_PANELNAME))), 0u);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(h, HM_HELP_INDEX, nullptr, nullptr)), 0u);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(h, HM_SET_HELP_WINDOW_TITLE, MPFROMP("New"), nullptr)), 0u);
    // A refused library is still recorded, with the error as its answer, so it takes up index 4.
    EXPECT_NE(LONGFROMMR(WinSendMsg(h, HM_SET_HELP_LIBRARY_NAME, MPFROMP("\"C:\\NONE.HLP\""), nullptr)), 0u);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(h, HM_SET_HELP_LIBRARY_NAME, MPFROMP("C:\\APP\\SETUP.HLP"), nullptr)),
              0u);
    WinSendMsg(h, WM_USER, nullptr, nullptr); // not a help message: not recorded
    EXPECT_EQ(Kinds(),
              (std::vector<ULONG>{HM_DISPLAY_HELP, HM_DISPLAY_HELP, HM_HELP_INDEX, HM_SET_HELP_WINDOW_TITLE,
                                  HM_SET_HELP_LIBRARY_NAME, HM_SET_HELP_LIBRARY_NAME}));
    const auto r = os2::testing::HelpRequests();
    EXPECT_EQ(r[0].value, 42u);
    EXPECT_EQ(r[0].form, HM_RESOURCEID);
    EXPECT_EQ(r[1].text, "Intro");
    EXPECT_EQ(r[1].form, HM_PANELNAME);
    EXPECT_EQ(r[3].text, "New");
    EXPECT_EQ(r[4].answer, HMERR_OPEN_LIB_FILE);
    WinDestroyHelpInstance(h);
}

TEST_F(PmHelpTest, ValueAndColourChangesReachTopLevelWindowsOnly)
{
    const HWND top1 = Make();
    const HWND top2 = Make();
    const HWND child = Make(top1);
    const HWND object = Make(HWND_OBJECT);
    // Clears what creating the windows left behind before any change is made.
    m_driver.Pump();
    TakeSeen();
    ASSERT_TRUE(os2::testing::InjectSysValueChange(SV_CXDBLCLK, 7));
    // The new value can be read before the messages are pumped, so a window handling the notice
    // already sees it.
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXDBLCLK), 7);
    ASSERT_TRUE(os2::testing::InjectSysColorChange(SYSCLR_WINDOW, 0x123456));
    EXPECT_FALSE(os2::testing::InjectSysColorChange(9999, 0));
    // SV_CSYSVALUES is the number of values and so one past the last valid index. The refused
    // changes must send no notice either, which the exact list below would show.
    EXPECT_FALSE(os2::testing::InjectSysValueChange(SV_CSYSVALUES, 0));
    m_driver.Pump();
    std::vector<std::pair<HWND, ULONG>> got;
    for (const Seen& s : TakeSeen())
        if (s.msg == WM_SYSVALUECHANGED || s.msg == WM_SYSCOLORCHANGE)
        {
            got.emplace_back(s.hwnd, s.msg);
            if (s.msg == WM_SYSVALUECHANGED)
            {
                EXPECT_EQ(s.mp1, static_cast<ULONG>(SV_CXDBLCLK));
            }
        }
    // Notices arrive in the order of the changes, and for each change in the order the windows
    // were made. Neither the child nor the object window gets one.
    const std::vector<std::pair<HWND, ULONG>> want = {{top1, WM_SYSVALUECHANGED},
                                                      {top2, WM_SYSVALUECHANGED},
                                                      {top1, WM_SYSCOLORCHANGE},
                                                      {top2, WM_SYSCOLORCHANGE}};
    EXPECT_EQ(got, want);
    (void)child;
    (void)object;
}

TEST_F(PmHelpTest, FontActionReportsEachKindOnce)
{
    EXPECT_EQ(GpiQueryFontAction(m_hab, QFA_PUBLIC | QFA_PRIVATE), 0);
    os2::testing::InjectFontChange(QFA_PUBLIC);
    // Asking for one kind must not use up a pending change of another: the public change is still
    // there for the next query, which reports and clears it.
    EXPECT_EQ(GpiQueryFontAction(m_hab, QFA_PRIVATE), 0);
    EXPECT_EQ(GpiQueryFontAction(m_hab, QFA_PUBLIC | QFA_PRIVATE), static_cast<LONG>(QFA_PUBLIC));
    EXPECT_EQ(GpiQueryFontAction(m_hab, QFA_PUBLIC), 0);
    // Bits outside the two known kinds give an error, not an answer of no change.
    EXPECT_EQ(GpiQueryFontAction(m_hab, 4), QFA_ERROR);
}

TEST_F(PmHelpTest, ASavingBitsTipThatIsTransparentPassesTheMouseBelow)
{
    ASSERT_TRUE(WinRegisterClass(m_hab, "GLASS", &GlassProc, 0, 4));
    const HWND below = WinCreateWindow(HWND_DESKTOP, "REC", "", WS_VISIBLE, 0, 0, 300, 300, 0, HWND_TOP, 0,
                                       nullptr, nullptr);
    const HWND tip = WinCreateWindow(HWND_DESKTOP, "GLASS", "", WS_VISIBLE | WS_SAVEBITS, 10, 10, 100, 40, 0,
                                     HWND_TOP, 0, nullptr, nullptr);
    ASSERT_NE(tip, 0u);
    EXPECT_TRUE(WinQueryWindowULong(tip, QWL_STYLE) & WS_SAVEBITS);
    m_driver.Pump();
    TakeSeen();
    // The point lies within both windows, so the tip's answer to the hit test decides where the
    // move goes.
    ASSERT_TRUE(m_driver.InjectMouse(20, 20, WM_MOUSEMOVE));
    m_driver.Pump();
    bool reachedBelow = false;
    for (const Seen& s : TakeSeen())
    {
        // Checked for every message, since the move must miss the tip as well as reach the window
        // below.
        EXPECT_FALSE(s.hwnd == tip && s.msg == WM_MOUSEMOVE);
        reachedBelow |= s.hwnd == below && s.msg == WM_MOUSEMOVE;
    }
    EXPECT_TRUE(reachedBelow);
}

TEST_F(PmHelpTest, MultimediaModuleIsMissingUntilInstalled)
{
    HMODULE h = 0;
    char fail[16] = {};
    // The failing call writes the name of the module it couldn't find into the buffer.
    EXPECT_EQ(DosLoadModule(fail, sizeof fail, "MDM", &h), ERROR_MOD_NOT_FOUND);
    EXPECT_STREQ(fail, "MDM");
    InstallDing();
    ASSERT_EQ(DosLoadModule(nullptr, 0, "MDM", &h), NO_ERROR);
    PFN pfn = nullptr;
    // The module answers to the name mciSendCommand alone here: another name or an ordinal finds
    // nothing, and a foreign handle fails even with the right name.
    EXPECT_EQ(DosQueryProcAddr(h, 0, "mciPlay", &pfn), ERROR_PROC_NOT_FOUND);
    EXPECT_EQ(DosQueryProcAddr(h, 1, nullptr, &pfn), ERROR_PROC_NOT_FOUND);
    EXPECT_EQ(DosQueryProcAddr(0x7777, 0, "mciSendCommand", &pfn), ERROR_INVALID_HANDLE);
    ASSERT_EQ(DosQueryProcAddr(h, 0, "mciSendCommand", &pfn), NO_ERROR);
    EXPECT_EQ(DosFreeModule(h), NO_ERROR);
    os2::testing::RemoveFakeMultimedia();
    // Removing the device makes the module missing again, so a test that follows finds the state
    // it expects.
    EXPECT_EQ(DosLoadModule(nullptr, 0, "MDM", &h), ERROR_MOD_NOT_FOUND);
}

TEST_F(PmHelpTest, FakeDevicePlaysOnTheVirtualClockAndPostsItsNotice)
{
    InstallDing();
    HMODULE h = 0;
    ASSERT_EQ(DosLoadModule(nullptr, 0, "MDM", &h), NO_ERROR);
    PFN pfn = nullptr;
    ASSERT_EQ(DosQueryProcAddr(h, 0, "mciSendCommand", &pfn), NO_ERROR);
    auto send = reinterpret_cast<PFNMCISENDCOMMAND>(pfn);
    const HWND callback = Make(HWND_OBJECT);

    MCI_OPEN_PARMS open{};
    open.pszElementName = "C:\\NONE.WAV";
    // The fake opens just the sounds it was given, and this name isn't among them.
    EXPECT_EQ(send(0, MCI_OPEN, MCI_READONLY | MCI_OPEN_ELEMENT | MCI_WAIT, &open, 0), 5025u);
    open.pszElementName = "C:\\DING.WAV";
    ASSERT_EQ(send(0, MCI_OPEN, MCI_READONLY | MCI_OPEN_ELEMENT | MCI_WAIT, &open, 0), 0u);
    // The open call hands back the device number in the structure; the later commands are
    // addressed with it.
    const USHORT dev = open.usDeviceID;
    MCI_STATUS_PARMS status{};
    status.ulItem = MCI_STATUS_LENGTH;
    ASSERT_EQ(send(dev, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, &status, 0), 0u);
    EXPECT_EQ(status.ulReturn, 500u);
    // Runs from 0 to 600, past the sound's 500, so the play is refused and must send no notice.
    MCI_PLAY_PARMS play{callback, 0, 600};
    EXPECT_EQ(send(dev, MCI_PLAY, MCI_NOTIFY | MCI_TO, &play, 0), 5018u);
    play.ulTo = 0;
    // Without MCI_TO the sound plays to its end. The 9 is the caller's own value and comes back in
    // the high word of the notice's mp1.
    ASSERT_EQ(send(dev, MCI_PLAY, MCI_NOTIFY, &play, 9), 0u);
    m_driver.Pump();
    TakeSeen();
    // One millisecond short of the length, so nothing may have been posted; the single step after
    // it completes the 500.
    m_driver.Advance(499);
    for (const Seen& s : TakeSeen())
        EXPECT_NE(s.msg, MM_MCINOTIFY);
    m_driver.Advance(1);
    std::vector<ULONG> notices;
    for (const Seen& s : TakeSeen())
        if (s.msg == MM_MCINOTIFY && s.hwnd == callback)
            notices.push_back(s.mp1);
    EXPECT_EQ(notices, (std::vector<ULONG>{MCI_NOTIFY_SUCCESSFUL | (9u << 16)}));

    // A close during a play aborts it.
    ASSERT_EQ(send(dev, MCI_PLAY, MCI_NOTIFY | MCI_FROM, &play, 0), 0u);
    MCI_GENERIC_PARMS generic{callback};
    EXPECT_EQ(send(dev, MCI_CLOSE, MCI_WAIT, &generic, 0), 0u);
    // Goes well past the end of the sound, to show that no notice of success follows the one for
    // the abort.
    m_driver.Advance(1000);
    notices.clear();
    for (const Seen& s : TakeSeen())
        if (s.msg == MM_MCINOTIFY)
            notices.push_back(SHORT1FROMMP(MPFROMLONG(s.mp1)));
    EXPECT_EQ(notices, (std::vector<ULONG>{MCI_NOTIFY_ABORTED}));
    EXPECT_EQ(os2::testing::OpenMciDevices(), 0u);
    // Refused commands count too: two opens, one status, three plays and one close.
    EXPECT_EQ(os2::testing::MciCalls().size(), 7u);
    DosFreeModule(h);
}
} // namespace
