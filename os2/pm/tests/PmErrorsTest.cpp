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

struct FailingCall
{
    const char* family;
    std::function<bool(HWND dead, HWND live)> fails; // true when the call reported failure
    USHORT error;
};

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
    WinGetLastError(m_hab);
    for (const FailingCall& c : kCalls)
    {
        SCOPED_TRACE(c.family);
        EXPECT_TRUE(c.fails(dead, live));
        EXPECT_EQ(WinGetLastError(m_hab), MAKEERRORID(SEVERITY_ERROR, c.error));
        EXPECT_EQ(WinGetLastError(m_hab), 0u) << "handed out once";
    }
    // A call that succeeds after a failure leaves the failure to be read.
    EXPECT_FALSE(WinSetWindowText(dead, "x"));
    EXPECT_TRUE(WinSetWindowText(live, "x"));
    EXPECT_EQ(WinGetLastError(m_hab), MAKEERRORID(SEVERITY_ERROR, PMERR_INVALID_HWND));
}
