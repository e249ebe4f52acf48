/*
 * Simulates a multimedia driver behind mciSendCommand: no sound is heard, and a play is only a
 * span of milliseconds on the library's clock. FakeSendCommand takes the lock, answers with a
 * forced error or runs the command, and records the call. A device gets an object window on its
 * first timed play; the window's timer ends the play and posts the notice, so messages must be
 * dispatched for a play to finish. All state sits in one Fake, shared by the entry point, the
 * timer procedure and the test functions.
 */
#include "os2/testing/MultimediaTesting.h"

#include "os2/Clock.h"
#include "os2/ModuleState.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinTimers.h"
#include "os2/pm/WinWindows.h"

#include <mutex>

namespace os2::testing
{
namespace
{
constexpr const char* kTimerClass = "FakeMciTimer";

struct Device
{
    std::string element;
    ULONG length = 0;
    // The resting position, out of date while a play runs; Position works out the current one from
    // playFrom and playStart.
    ULONG pos = 0;
    bool playing = false;
    ULONG playTo = 0;
    ULONG playStart = 0; // clock when the play began
    ULONG playFrom = 0;
    bool notify = false;
    HWND callback = 0;
    USHORT user = 0;
    HWND timer = 0; // object window whose timer ends the play
};

struct Fake
{
    // Recursive, so that a window procedure entered from a Win call made under the lock can lock
    // again on the same thread.
    std::recursive_mutex mutex;
    bool installed = false;
    FakeMultimedia settings;
    std::map<USHORT, Device> devices;
    // Installing and removing leave this alone, so the numbering carries on from one fake to the
    // next.
    USHORT next = 1;
    std::vector<MciCall> calls;
};

Fake& F()
{
    static Fake fake;
    return fake;
}

ULONG Now()
{
    return os2::ReadClock().msCount;
}

void PostNotice(HWND callback, USHORT code, USHORT user, USHORT device, USHORT message)
{
    if (callback)
        WinPostMsg(callback, MM_MCINOTIFY, MPFROM2SHORT(code, user), MPFROM2SHORT(device, message));
}

// Where a running play is now.
ULONG Position(const Device& d)
{
    if (!d.playing)
        return d.pos;
    // A play from 200 to 1000 begun at clock 5000 stands at 500 when the clock reads 5300; at 6000
    // the sum is 1200 and is held at 1000.
    const ULONG p = d.playFrom + (Now() - d.playStart);
    return p > d.playTo ? d.playTo : p;
}

// Ends a running play: its notice (if it asked for one) with the code.
void EndPlay(USHORT id, Device& d, USHORT code)
{
    if (!d.playing)
        return;
    // Must come before playing is cleared, since Position would then return the old pos.
    d.pos = Position(d);
    d.playing = false;
    if (d.timer)
        WinStopTimer(WinQueryAnchorBlock(d.timer), d.timer, 1);
    if (d.notify)
        PostNotice(d.callback, code, d.user, id, MCI_PLAY);
}

// Ends the play whose window got the WM_TIMER, setting the position to exactly playTo and using
// the configured endCode. A tick left over from a play already stopped or a device already gone
// matches nothing and is dropped.
MRESULT TimerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg != WM_TIMER)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    std::lock_guard lock(F().mutex);
    for (auto& [id, d] : F().devices)
        if (d.timer == hwnd && d.playing)
        {
            d.pos = d.playTo;
            const USHORT code = F().settings.endCode;
            d.playing = false;
            WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, 1);
            if (d.notify)
                PostNotice(d.callback, code, d.user, id, MCI_PLAY);
            break;
        }
    return nullptr;
}

// A missing parameter block, a missing name and an unknown sound all give openError and create no
// device. On success the new number goes into both the caller's block and the call record.
ULONG Open(MCI_OPEN_PARMS* p, MciCall& call)
{
    if (!p || !p->pszElementName)
        return F().settings.openError;
    call.element = p->pszElementName;
    const auto it = F().settings.sounds.find(call.element);
    if (it == F().settings.sounds.end())
        return F().settings.openError;
    const USHORT id = F().next++;
    Device& d = F().devices[id];
    d.element = call.element;
    d.length = it->second;
    p->usDeviceID = id;
    call.device = id;
    return 0;
}

ULONG Play(USHORT id, Device& d, ULONG flags, MCI_PLAY_PARMS* p, USHORT user)
{
    // Without MCI_FROM the play goes on from the current position, without MCI_TO it runs to the
    // end: a sound of 1000 ms stopped at 400 plays from 400 to 1000.
    const ULONG from = (flags & MCI_FROM) && p ? p->ulFrom : (d.playing ? Position(d) : d.pos);
    const ULONG to = (flags & MCI_TO) && p ? p->ulTo : d.length;
    if (from > d.length || to > d.length || from > to)
        return F().settings.rangeError;
    // Comes after the range check, so a refused play leaves the running one alone.
    EndPlay(id, d, MCI_NOTIFY_SUPERSEDED);
    // MCI_WAIT does not wait on the clock: the play counts as finished at once, as does an empty
    // range, and a requested notice is posted straight away.
    if (flags & MCI_WAIT || from == to)
    {
        d.pos = to;
        if (flags & MCI_NOTIFY)
            PostNotice(p ? p->hwndCallback : 0, F().settings.endCode, user, id, MCI_PLAY);
        return 0;
    }
    // Made on the first timed play and kept for later ones until MCI_CLOSE destroys it.
    if (!d.timer)
    {
        WinRegisterClass(0, kTimerClass, &TimerProc, 0, 0);
        d.timer =
            WinCreateWindow(HWND_OBJECT, kTimerClass, "", 0, 0, 0, 0, 0, 0, HWND_BOTTOM, 0, nullptr, nullptr);
        if (!d.timer)
            return 5006;
    }
    d.playing = true;
    d.playFrom = from;
    d.playTo = to;
    d.playStart = Now();
    d.notify = (flags & MCI_NOTIFY) != 0;
    d.callback = p ? p->hwndCallback : 0;
    d.user = user;
    WinStartTimer(WinQueryAnchorBlock(d.timer), d.timer, 1, to - from);
    return 0;
}

ULONG Command(USHORT device, USHORT message, ULONG flags, PVOID params, USHORT user, MciCall& call)
{
    // Handled before the lookup, since an open has no existing device to find.
    if (message == MCI_OPEN)
        return Open(static_cast<MCI_OPEN_PARMS*>(params), call);
    auto it = F().devices.find(device);
    if (it == F().devices.end())
        return 5002; // no such device
    Device& d = it->second;
    switch (message)
    {
    case MCI_CLOSE:
        // The order matters: EndPlay needs the window to stop its timer, and the erase ends the
        // life of d, so the closing notice uses only the arguments.
        EndPlay(device, d, MCI_NOTIFY_ABORTED);
        if (d.timer)
            WinDestroyWindow(d.timer);
        F().devices.erase(it);
        if (flags & MCI_NOTIFY && params)
            PostNotice(static_cast<MCI_GENERIC_PARMS*>(params)->hwndCallback, MCI_NOTIFY_SUCCESSFUL, user,
                       device, MCI_CLOSE);
        return 0;
    case MCI_SET:
    {
        auto* p = static_cast<MCI_SET_PARMS*>(params);
        if (!p || !(flags & MCI_SET_TIME_FORMAT))
            return 5004;
        call.item = p->ulTimeFormat;
        return p->ulTimeFormat == MCI_FORMAT_MILLISECONDS ? 0 : 5004;
    }
    case MCI_SEEK:
    {
        auto* p = static_cast<MCI_SEEK_PARMS*>(params);
        if (!p || !(flags & MCI_TO))
            return 5004;
        call.to = p->ulTo;
        if (p->ulTo > d.length)
            return F().settings.rangeError;
        // A seek past the end has returned by now with the play still running; a valid one aborts
        // the play and leaves the device stopped at the target.
        EndPlay(device, d, MCI_NOTIFY_ABORTED);
        d.pos = p->ulTo;
        return 0;
    }
    case MCI_PLAY:
    {
        auto* p = static_cast<MCI_PLAY_PARMS*>(params);
        if (p)
        {
            call.callback = p->hwndCallback;
            call.from = p->ulFrom;
            call.to = p->ulTo;
        }
        return Play(device, d, flags, p, user);
    }
    case MCI_PAUSE:
        // No paused state is kept: the play ends with its position saved, and a later MCI_PLAY
        // without MCI_FROM goes on from there.
        EndPlay(device, d, MCI_NOTIFY_SUPERSEDED);
        if (flags & MCI_NOTIFY && params)
            PostNotice(static_cast<MCI_GENERIC_PARMS*>(params)->hwndCallback, MCI_NOTIFY_SUCCESSFUL, user,
                       device, MCI_PAUSE);
        return 0;
    case MCI_STATUS:
    {
        auto* p = static_cast<MCI_STATUS_PARMS*>(params);
        if (!p || !(flags & MCI_STATUS_ITEM))
            return 5004;
        call.item = p->ulItem;
        if (p->ulItem != MCI_STATUS_LENGTH)
            return 5004;
        p->ulReturn = d.length;
        return 0;
    }
    default:
        return 5004;
    }
}

ULONG FakeSendCommand(USHORT device, USHORT message, ULONG flags, PVOID params, USHORT user)
{
    std::lock_guard lock(F().mutex);
    MciCall call{device, message, flags, 0, 0, 0, {}, 0, user, 0};
    if (params && message != MCI_OPEN)
        call.callback = static_cast<MCI_GENERIC_PARMS*>(params)->hwndCallback;
    // A forced error replaces the command altogether: no device opens, closes or moves, but the
    // call is still recorded.
    const auto forced = F().settings.errors.find(message);
    call.answer = forced != F().settings.errors.end() ? forced->second
                                                      : Command(device, message, flags, params, user, call);
    // Added last, because Command fills in fields such as the element, the item and the positions.
    F().calls.push_back(call);
    return call.answer;
}
} // namespace

void InstallFakeMultimedia(const FakeMultimedia& settings)
{
    {
        std::lock_guard lock(F().mutex);
        F().installed = true;
        F().settings = settings;
        F().devices.clear();
        F().calls.clear();
    }
    std::map<std::string, PFN> procs;
    if (settings.exportEntry)
        procs["mciSendCommand"] = reinterpret_cast<PFN>(&FakeSendCommand);
    os2::InstallCodeModule("MDM", procs);
}

void RemoveFakeMultimedia()
{
    os2::RemoveCodeModule("MDM");
    std::lock_guard lock(F().mutex);
    F().installed = false;
    // The recorded calls stay readable after removal, until ClearMciCalls or the next install
    // drops them.
    F().devices.clear();
}

std::vector<MciCall> MciCalls()
{
    std::lock_guard lock(F().mutex);
    return F().calls;
}

void ClearMciCalls()
{
    std::lock_guard lock(F().mutex);
    F().calls.clear();
}

ULONG OpenMciDevices()
{
    std::lock_guard lock(F().mutex);
    return static_cast<ULONG>(F().devices.size());
}
} // namespace os2::testing
