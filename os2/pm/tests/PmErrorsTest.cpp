// Every failing call of the window manager leaves its error for WinGetLastError, which hands it
// out once; a call that succeeds leaves the state alone.
#include "os2/desktop/WinError.h"
#include "os2/pm/WinDialogs.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinTimers.h"
#include "os2/pm/tests/PmTestSupport.h"

#include <functional>

using namespace pmtest;

namespace
{
class PmErrorsTest : public PmTest
{
};

// One row of the table: a call meant to fail and the error it must leave. Each lambda turns the
// call's own sign of failure, be it a null procedure, FALSE, DID_ERROR or timer id 0, into true,
// so one loop can judge them alike.
struct FailingCall
{
    const char* family;
    std::function<bool(HWND dead, HWND live)> fails; // true when the call reported failure
    USHORT error;
};

// Rows about a bad handle pass the destroyed window; rows about a bad parameter pass the live
// window or the desktop, so the handle cannot be what the call objects to.
const FailingCall kCalls[] = {
    {"window: subclass", [](HWND d, HWND) { return WinSubclassWindow(d, &RecProc) == nullptr; },
     PMERR_INVALID_HWND},
    {"window: subclass without a procedure",
     [](HWND, HWND l) { return WinSubclassWindow(l, nullptr) == nullptr; }, PMERR_INVALID_PARAMETERS},
    {"window: owner", [](HWND d, HWND l) { return !WinSetOwner(l, d); }, PMERR_INVALID_HWND},
    {"window: text", [](HWND d, HWND) { return !WinSetWindowText(d, "x"); }, PMERR_INVALID_HWND},
    {"window: create of an unknown class",
     [](HWND, HWND) {
         return !WinCreateWindow(HWND_DESKTOP, "NOSUCH", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
     },
     PMERR_INVALID_PARAMETERS},
    {"window: create with a dead owner",
     [](HWND d, HWND)
     { return !WinCreateWindow(HWND_DESKTOP, "REC", "", 0, 0, 0, 0, 0, d, HWND_TOP, 0, nullptr, nullptr); },
     PMERR_INVALID_HWND},
    {"window: destroy", [](HWND d, HWND) { return !WinDestroyWindow(d); }, PMERR_INVALID_HWND},
    {"paint: invalidate", [](HWND d, HWND) { return !WinInvalidateRect(d, nullptr, FALSE); },
     PMERR_INVALID_HWND},
    {"geometry: position",
     [](HWND d, HWND)
     {
         // A real record is passed, so the dead window is the only reason to fail.
         SWP swp;
         return !WinQueryWindowPos(d, &swp);
     },
     PMERR_INVALID_HWND},
    {"geometry: position without a record", [](HWND, HWND l) { return !WinQueryWindowPos(l, nullptr); },
     PMERR_INVALID_PARAMETERS},
    {"geometry: rectangle",
     [](HWND d, HWND)
     {
         RECTL r;
         return !WinQueryWindowRect(d, &r);
     },
     PMERR_INVALID_HWND},
    {"geometry: set position", [](HWND d, HWND) { return !WinSetWindowPos(d, 0, 0, 0, 1, 1, SWP_SIZE); },
     PMERR_INVALID_HWND},
    {"input: capture", [](HWND d, HWND) { return !WinSetCapture(HWND_DESKTOP, d); }, PMERR_INVALID_HWND},
    {"input: focus", [](HWND d, HWND) { return !WinSetFocus(HWND_DESKTOP, d); }, PMERR_INVALID_HWND},
    {"input: activation", [](HWND d, HWND) { return !WinSetActiveWindow(HWND_DESKTOP, d); },
     PMERR_INVALID_HWND},
    {"dialog: process", [](HWND d, HWND) { return WinProcessDlg(d) == static_cast<ULONG>(DID_ERROR); },
     PMERR_INVALID_HWND},
    {"dialog: dismiss", [](HWND d, HWND) { return !WinDismissDlg(d, 1); }, PMERR_INVALID_HWND},
    {"timer: start", [](HWND d, HWND) { return WinStartTimer(0, d, 1, 10) == 0; }, PMERR_INVALID_HWND},
    {"timer: start with id 0", [](HWND, HWND l) { return WinStartTimer(0, l, 0, 10) == 0; },
     PMERR_INVALID_PARAMETERS},
    {"timer: stop", [](HWND d, HWND) { return !WinStopTimer(0, d, 1); }, PMERR_INVALID_HWND},
};
} // namespace

TEST_F(PmErrorsTest, EachFailingCallLeavesItsErrorOnce)
{
    const HWND live = Make();
    const HWND dead = Make();
    ASSERT_TRUE(WinDestroyWindow(dead));
    // Drops whatever error the setup left, so the first row reads its own.
    WinGetLastError(m_hab);
    for (const FailingCall& c : kCalls)
    {
        SCOPED_TRACE(c.family);
        EXPECT_TRUE(c.fails(dead, live));
        EXPECT_EQ(WinGetLastError(m_hab), MAKEERRORID(SEVERITY_ERROR, c.error));
        // The second read also leaves the state empty for the next row.
        EXPECT_EQ(WinGetLastError(m_hab), 0u) << "handed out once";
    }
    // A call that succeeds after a failure leaves the failure to be read.
    EXPECT_FALSE(WinSetWindowText(dead, "x"));
    EXPECT_TRUE(WinSetWindowText(live, "x"));
    EXPECT_EQ(WinGetLastError(m_hab), MAKEERRORID(SEVERITY_ERROR, PMERR_INVALID_HWND));
}

// A handle names one window: a destroyed window's handle stays dead when its slot is taken
// again, and neither the special handles nor made-up ones name a window.
TEST_F(PmErrorsTest, AHandleNamesOnlyItsOwnLiveWindow)
{
    // Id 7 marks the test's windows, so a read through a handle shows whether it reached one of
    // them.
    const HWND live = Make(HWND_DESKTOP, 7);
    const HWND dead = Make(HWND_DESKTOP, 7);
    ASSERT_TRUE(WinDestroyWindow(dead));
    const HWND again = Make(HWND_DESKTOP, 7); // takes the slot of `dead`
    // The low 16 bits are the slot. Unless it is really taken again, the destroyed row below would
    // not show that a stale handle is told from the new owner of its slot.
    ASSERT_EQ(again & 0xFFFF, dead & 0xFFFF);
    // The made-up handles start from a live one or a slot not in use: one loses the top bit of its
    // 32, another gains bit 40 and would pass as live if it were cut to 32 bits on the way.
    const struct
    {
        const char* what;
        HWND hwnd;
        bool window;
    } cases[] = {
        {"live", live, true},
        {"made after", again, true},
        {"destroyed", dead, false},
        {"no handle", 0, false},
        {"HWND_DESKTOP", HWND_DESKTOP, false},
        {"HWND_OBJECT", HWND_OBJECT, false},
        {"without the handle bit", live & 0x7FFFFFFF, false},
        {"slot never made", 0x8000FFF0, false},
        {"above 32 bits", static_cast<HWND>(live) | (HWND{1} << 40), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WinIsWindow(m_hab, c.hwnd) != FALSE, c.window);
        // The dead handle's slot again holds a window with id 7, so a lookup by slot alone would
        // read 7 here and fail the row.
        EXPECT_EQ(WinQueryWindowUShort(c.hwnd, QWS_ID) == 7, c.window);
    }
    // The slots are equal, so the difference lies in the bits above the low 16.
    EXPECT_NE(again, dead);
}
