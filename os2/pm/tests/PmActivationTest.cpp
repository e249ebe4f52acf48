// Where activation and the focus go when the active window is hidden, destroyed or a dialog
// ends, in PM's order; and that an activation change leaves a client's painting intact.
#include "os2/gpi/Gpi.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinDialogs.h"
#include "os2/pm/WinFrame.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/tests/PmTestSupport.h"
#include "os2/testing/DialogTesting.h"

#include <map>
#include <string>

using namespace pmtest;

namespace
{
std::map<HWND, PFNWP> g_saved; // the procedure each recording subclass forwards to

// Records as a "REC" window does, then lets the window's own procedure act.
MRESULT RecordingSubclass(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    {
        std::lock_guard lock(g_seenMutex);
        g_seen.push_back({hwnd, msg, LONGFROMMP(mp1)});
    }
    const auto it = g_saved.find(hwnd);
    return it != g_saved.end() ? it->second(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void Record(HWND hwnd)
{
    g_saved[hwnd] = WinSubclassWindow(hwnd, &RecordingSubclass);
}

// Only the messages of the hand-over, in order.
std::vector<Seen> Handover(std::vector<Seen> seen)
{
    std::erase_if(seen, [](const Seen& s)
                  { return s.msg != WM_FOCUSCHANGE && s.msg != WM_ACTIVATE && s.msg != WM_SETFOCUS; });
    return seen;
}

std::string Show(const std::vector<Seen>& seen)
{
    std::string out;
    for (const Seen& s : seen)
        out += std::to_string(s.hwnd & 0xFFFF) + ":" + std::to_string(s.msg) + "(" +
               std::to_string(s.mp1 & 0xFFFF) + ") ";
    return out;
}

bool Same(const std::vector<Seen>& a, const std::vector<Seen>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].hwnd != b[i].hwnd || a[i].msg != b[i].msg || a[i].mp1 != b[i].mp1)
            return false;
    return true;
}

struct Frame
{
    HWND frame = 0;
    HWND client = 0;
};

class PmActivationTest : public PmTest
{
protected:
    void TearDown() override
    {
        PmTest::TearDown();
        g_saved.clear();
    }
    Frame MakeFrame(LONG x, HWND owner = 0)
    {
        ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER;
        Frame f;
        f.frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "REC", "frame", 0, 0, 0, &f.client);
        if (owner)
            WinSetOwner(f.frame, owner);
        Record(f.frame);
        WinSetWindowPos(f.frame, HWND_TOP, x, 100, 200, 150, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
        return f;
    }
};

enum class Going
{
    Hidden,
    Destroyed
};

// The active frame `a` goes; the owner (when it shows) is next, else the topmost other frame that
// shows and takes input.
struct SuccessorCase
{
    const char* name;
    Going how;
    bool owned;      // a is owned by o
    bool hideOwner;  // o hidden first
    bool disableTop; // t (the frame above o) disabled
    int expected;    // 0: o, 1: t, -1: nobody
};

const SuccessorCase kSuccessors[] = {
    {"hidden, owner shows", Going::Hidden, true, false, false, 0},
    {"destroyed, owner shows", Going::Destroyed, true, false, false, 0},
    {"hidden, no owner: topmost frame", Going::Hidden, false, false, false, 1},
    {"hidden, owner hidden: topmost frame", Going::Hidden, true, true, false, 1},
    {"destroyed, topmost disabled: the one beneath", Going::Destroyed, false, false, true, 0},
};
} // namespace

TEST_F(PmActivationTest, TheActiveFramePassesOnToItsOwnerElseTheNextFrameInZOrder)
{
    for (const SuccessorCase& c : kSuccessors)
    {
        SCOPED_TRACE(c.name);
        const Frame o = MakeFrame(0);
        const Frame t = MakeFrame(300);
        const Frame a = MakeFrame(600, c.owned ? o.frame : 0);
        // o had the focus last in its client; t is above o in the z-order.
        WinSetFocus(HWND_DESKTOP, o.client);
        WinSetFocus(HWND_DESKTOP, t.client);
        WinSetFocus(HWND_DESKTOP, a.client);
        if (c.hideOwner)
            WinShowWindow(o.frame, FALSE);
        if (c.disableTop)
            WinEnableWindow(t.frame, FALSE);
        ASSERT_EQ(WinQueryActiveWindow(HWND_DESKTOP), a.frame);
        TakeSeen();
        if (c.how == Going::Hidden)
            WinShowWindow(a.frame, FALSE);
        else
            WinDestroyWindow(a.frame);
        const Frame& next = c.expected == 0 ? o : t;
        const auto seen = Handover(TakeSeen());
        std::vector<Seen> expected = {{a.client, WM_FOCUSCHANGE, static_cast<ULONG>(next.client)},
                                      {a.frame, WM_ACTIVATE, FALSE},
                                      {a.client, WM_SETFOCUS, static_cast<ULONG>(next.client)},
                                      {next.client, WM_FOCUSCHANGE, static_cast<ULONG>(a.client)},
                                      {next.frame, WM_ACTIVATE, TRUE},
                                      {next.client, WM_SETFOCUS, static_cast<ULONG>(a.client)}};
        EXPECT_TRUE(Same(seen, expected)) << Show(seen);
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), next.frame);
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), next.client);
        for (HWND h : {o.frame, t.frame, a.frame})
            if (WinIsWindow(m_hab, h))
                WinDestroyWindow(h);
        g_saved.clear();
    }
}

TEST_F(PmActivationTest, TheLastFrameGoingLeavesNobodyActiveAndTheLoserHearsOfIt)
{
    const Frame a = MakeFrame(0);
    const HWND plain = WinCreateWindow(HWND_DESKTOP, "REC", "", WS_VISIBLE, 500, 0, 20, 20, 0, HWND_TOP, 0,
                                       nullptr, nullptr);
    ASSERT_NE(plain, 0u);
    WinSetFocus(HWND_DESKTOP, a.client);
    TakeSeen();
    WinShowWindow(a.frame, FALSE);
    const auto seen = Handover(TakeSeen());
    const std::vector<Seen> expected = {
        {a.client, WM_FOCUSCHANGE, 0}, {a.frame, WM_ACTIVATE, FALSE}, {a.client, WM_SETFOCUS, 0}};
    EXPECT_TRUE(Same(seen, expected)) << Show(seen);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), 0u);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), 0u);
    // A window that is not active going changes nothing.
    const Frame b = MakeFrame(300);
    WinSetFocus(HWND_DESKTOP, b.client);
    TakeSeen();
    WinDestroyWindow(a.frame);
    EXPECT_TRUE(Handover(TakeSeen()).empty());
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), b.client);
}

namespace
{
std::vector<BYTE> SmallDialog()
{
    os2::testing::DlgTemplateBuilder b;
    b.Dialog("Ask", FS_DLGBORDER, FCF_TITLEBAR | FCF_DLGBORDER, 100, 100, 240, 120, 70);
    b.Add({"#6", "", ES_MARGIN | WS_VISIBLE | WS_TABSTOP | WS_GROUP, 10, 60, 150, 22, 11, 0, {}});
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
    return b.Bytes();
}
} // namespace

// Ended by Return: the owner is active again with the focus where it had it, and the next key
// goes there rather than to the hidden dialog.
TEST_F(PmActivationTest, ADismissedDialogGivesActivationBackToItsOwner)
{
    const Frame o = MakeFrame(0);
    WinSetFocus(HWND_DESKTOP, o.client);
    std::vector<BYTE> bytes = SmallDialog();
    const HWND dlg = WinCreateDlg(HWND_DESKTOP, o.frame, &WinDefDlgProc,
                                  reinterpret_cast<PDLGTEMPLATE>(bytes.data()), nullptr);
    ASSERT_NE(dlg, 0u);
    Record(dlg);
    const HWND entry = WinWindowFromID(dlg, 11);
    Record(entry);
    // Shown and given its focus before its loop runs, as a program may do.
    WinShowWindow(dlg, TRUE);
    WinSetFocus(HWND_DESKTOP, entry);
    m_driver.AddStep(
        [&]
        {
            ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), entry);
            TakeSeen();
            m_driver.Key(VK_NEWLINE);
        });
    EXPECT_EQ(WinProcessDlg(dlg), static_cast<ULONG>(DID_OK));
    const auto seen = Handover(TakeSeen());
    const ULONG e = static_cast<ULONG>(entry), c = static_cast<ULONG>(o.client);
    const std::vector<Seen> expected = {{entry, WM_FOCUSCHANGE, c},   {dlg, WM_ACTIVATE, FALSE},
                                        {entry, WM_SETFOCUS, c},      {o.client, WM_FOCUSCHANGE, e},
                                        {o.frame, WM_ACTIVATE, TRUE}, {o.client, WM_SETFOCUS, e}};
    EXPECT_TRUE(Same(seen, expected)) << Show(seen);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), o.frame);
    EXPECT_TRUE(WinIsWindowEnabled(o.frame));
    EXPECT_EQ(WinSendMsg(WinWindowFromID(o.frame, FID_TITLEBAR), TBM_QUERYHILITE, nullptr, nullptr),
              MRFROMLONG(TRUE));
    TakeSeen();
    m_driver.Char('x');
    m_driver.Pump();
    const auto keys = TakeSeen();
    EXPECT_TRUE(std::any_of(keys.begin(), keys.end(),
                            [&](const Seen& s) { return s.hwnd == o.client && s.msg == WM_CHAR; }));
}

namespace
{
constexpr LONG kPainted = 0x00336699;

// A client that fills itself with one colour on WM_PAINT and counts its paints. It has the frame
// erase its background, or (window word 0 set) erases it itself in white, as a library window
// does.
int g_paints = 0;
MRESULT PaintedProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_PAINT)
    {
        ++g_paints;
        RECTL r{};
        const HPS hps = WinBeginPaint(hwnd, 0, &r);
        WinQueryWindowRect(hwnd, &r);
        GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
        WinFillRect(hps, &r, kPainted);
        WinEndPaint(hps);
        return nullptr;
    }
    if (msg == WM_ERASEBACKGROUND)
    {
        if (!WinQueryWindowULong(hwnd, 0))
            return MRFROMLONG(TRUE);
        const HPS hps = static_cast<HPS>(LONGFROMMP(mp1));
        GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
        WinFillRect(hps, static_cast<const RECTL*>(PVOIDFROMMP(mp2)), 0xFFFFFF);
        return MRFROMLONG(FALSE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
} // namespace

// Activation redraws the frame's border and title bar; the client's pixels stay, and whatever
// of the client is erased when the frame repaints, the client is asked to paint again.
TEST_F(PmActivationTest, ActivationChangesLeaveTheClientsPaintingIntact)
{
    ASSERT_TRUE(WinRegisterClass(m_hab, "PAINTED", &PaintedProc, 0, 4));
    for (const bool selfErasing : {false, true})
    {
        SCOPED_TRACE(selfErasing ? "the client erases itself" : "the frame erases the client");
        ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER | FCF_SYSMENU;
        HWND client = 0;
        const HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "PAINTED", "paint", 0, 0, 0, &client);
        WinSetWindowULong(client, 0, selfErasing ? 1 : 0);
        WinSetWindowPos(frame, HWND_TOP, 50, 50, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
        const Frame other = MakeFrame(500);
        WinSetFocus(HWND_DESKTOP, client);
        m_driver.Pump();
        POINTL mid{150, 100};
        WinMapWindowPoints(client, HWND_DESKTOP, &mid, 1);
        ASSERT_EQ(m_driver.Pixel(mid.x, mid.y), static_cast<ULONG>(kPainted));
        for (HWND to : {other.client, client, other.client})
        {
            WinSetFocus(HWND_DESKTOP, to);
            m_driver.Pump();
            EXPECT_EQ(m_driver.Pixel(mid.x, mid.y), static_cast<ULONG>(kPainted));
        }
        // The frame wiping the client's part on its own repaint: the client paints over it again.
        g_paints = 0;
        WinInvalidateRect(frame, nullptr, FALSE);
        m_driver.Pump();
        EXPECT_EQ(g_paints, 1);
        EXPECT_EQ(m_driver.Pixel(mid.x, mid.y), static_cast<ULONG>(kPainted));
        WinDestroyWindow(other.frame);
        WinDestroyWindow(frame);
    }
}

// The rows of a sequence say how each message came (sent, or posted and dispatched) and
// whether the window handed it to a default procedure.
TEST_F(PmActivationTest, SequenceRowsTellSentFromPostedAndWhatReachedTheDefault)
{
    const Frame o = MakeFrame(0);
    const Frame a = MakeFrame(300, o.frame);
    WinSetFocus(HWND_DESKTOP, o.client);
    WinSetFocus(HWND_DESKTOP, a.client);
    m_driver.Pump();
    m_driver.Spy(o.client);
    m_driver.Spy(o.frame);
    WinShowWindow(a.frame, FALSE);
    m_driver.Char('x');
    WinPostMsg(o.client, WM_USER, MPFROMLONG(3), nullptr);
    m_driver.Pump();
    struct Row
    {
        HWND hwnd;
        ULONG msg;
        bool sent, defaulted;
    };
    // The client: the hand-over sent, then the posted message before the key's press and
    // release (posted before input), which its default procedure hands up to the frame.
    const Row expected[] = {
        {o.client, WM_FOCUSCHANGE, true, true}, {o.client, WM_SETFOCUS, true, true},
        {o.client, WM_USER, false, false}, // "REC" answers WM_USER itself
        {o.client, WM_CHAR, false, true},       {o.client, WM_CHAR, false, true},
        {o.frame, WM_ACTIVATE, true, true},     {o.frame, WM_CHAR, true, true},
        {o.frame, WM_CHAR, true, true},
    };
    std::vector<Row> seen;
    for (const HWND h : {o.client, o.frame})
        for (const auto& r : m_driver.Messages(h))
            if (r.msg == WM_FOCUSCHANGE || r.msg == WM_ACTIVATE || r.msg == WM_SETFOCUS || r.msg == WM_CHAR ||
                r.msg == WM_USER)
                seen.push_back({h, r.msg, r.sent, r.defaulted});
    ASSERT_EQ(seen.size(), std::size(expected));
    for (std::size_t i = 0; i < seen.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].hwnd, expected[i].hwnd);
        EXPECT_EQ(seen[i].msg, expected[i].msg);
        EXPECT_EQ(seen[i].sent, expected[i].sent);
        EXPECT_EQ(seen[i].defaulted, expected[i].defaulted);
    }
}
