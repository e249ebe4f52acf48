/*
 * Holds the one clipboard of the process in a Board: who has it open, which window owns it and the
 * entries in the order placed. Most changes require the calling thread to have opened it; the
 * exception is an owner thread supplying the format it is being asked to render. An entry with
 * data 0 is a promise, which a query turns into data by sending the owner a message. The mutex is
 * released around sent messages and around freeing data, since a handler may call back into these
 * functions.
 */
#include "os2/pm/WinClipboard.h"
#include "os2/pm/PmServices.h"

#include "os2/DosMemory.h"
#include "os2/DosThreads.h"
#include "os2/Os2Errors.h"
#include "os2/gpi/Gpi.h"
#include "os2/gpi/GpiMeta.h"
#include "os2/pm/PmState.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinWindows.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace
{
using namespace os2::pm;

struct Entry
{
    ULONG format = 0;
    LHANDLE data = 0; // 0: still to be rendered
    ULONG info = 0;
};

struct Board
{
    std::mutex mutex;
    std::condition_variable freed;
    TID openBy = 0;
    HWND owner = 0;
    // Together with renderingFormat this lets that thread place that one format although another
    // thread has the clipboard open.
    TID renderingBy = 0; // the owner's thread while it renders `renderingFormat`
    ULONG renderingFormat = 0;
    std::vector<Entry> entries; // in the order placed
};

Board& B()
{
    static Board board;
    return board;
}

// Pointers go back to DosFreeMem, and bitmaps and metafiles to their Gpi calls. Handles of other
// formats are left alone, and an entry without data needs nothing.
void FreeData(const Entry& e)
{
    if (!e.data)
        return;
    if (e.info & CFI_POINTER)
        DosFreeMem(reinterpret_cast<void*>(e.data));
    else if (e.format == CF_BITMAP || e.format == CF_DSPBITMAP)
        GpiDeleteBitmap(static_cast<HBITMAP>(e.data));
    else if (e.format == CF_METAFILE || e.format == CF_DSPMETAFILE)
        GpiDeleteMetaFile(static_cast<HMF>(e.data));
}

// The caller holds the mutex. The pointer may dangle once the lock is released, because the vector
// can grow or be swapped out.
Entry* FindLocked(Board& b, ULONG fmt)
{
    for (Entry& e : b.entries)
        if (e.format == fmt)
            return &e;
    return nullptr;
}

bool OpenedByMe(const Board& b)
{
    return b.openBy != 0 && b.openBy == os2::CurrentThreadId();
}

Queue* MyQueue()
{
    std::lock_guard lock(Pm().mutex);
    return QueueOfThreadLocked(os2::CurrentThreadId());
}
} // namespace

BOOL WinOpenClipbrd(HAB hab)
{
    if (!hab)
        return FALSE;
    Board& b = B();
    const TID me = os2::CurrentThreadId();
    // Fetched before the board is locked, so that the Pm() mutex is not taken inside the board's.
    Queue* q = MyQueue();
    std::unique_lock lock(b.mutex);
    // A thread that already has it open passes straight through. Opens are not counted, so a
    // single close ends them all.
    while (b.openBy != 0 && b.openBy != me)
    {
        // The holder may be asking this thread's windows to render: serve them meanwhile.
        lock.unlock();
        if (q)
            ServeSentMessages(q);
        lock.lock();
        // Checked again because the holder may have closed while the lock was off. The wait is
        // short since a message sent to this thread does not signal `freed`; the loop must come
        // round to serve it.
        if (b.openBy != 0 && b.openBy != me)
            b.freed.wait_for(lock, std::chrono::milliseconds(5));
    }
    b.openBy = me;
    return TRUE;
}

BOOL WinCloseClipbrd(HAB hab)
{
    Board& b = B();
    std::lock_guard lock(b.mutex);
    if (!hab || !OpenedByMe(b))
        return FALSE;
    b.openBy = 0;
    b.freed.notify_all();
    return TRUE;
}

BOOL WinEmptyClipbrd(HAB hab)
{
    Board& b = B();
    std::unique_lock lock(b.mutex);
    if (!hab || !OpenedByMe(b))
        return FALSE;
    const HWND owner = b.owner;
    lock.unlock();
    if (owner && WinIsWindow(0, owner))
        WinSendMsg(owner, WM_DESTROYCLIPBOARD, nullptr, nullptr);
    lock.lock();
    // The entries are moved out under the lock and freed after it, so no other thread can find
    // data that is being deleted.
    std::vector<Entry> gone;
    gone.swap(b.entries);
    b.owner = 0;
    lock.unlock();
    for (const Entry& e : gone)
        FreeData(e);
    return TRUE;
}

BOOL WinSetClipbrdData(HAB hab, LHANDLE ulData, ULONG fmt, ULONG rgfFmtInfo)
{
    // Exactly one of CFI_POINTER and CFI_HANDLE must be given, and format 0 is refused because
    // WinEnumClipbrdFmts uses it for the start and the end.
    if (!hab || fmt == 0 || !(rgfFmtInfo & (CFI_POINTER | CFI_HANDLE)) ||
        (rgfFmtInfo & CFI_POINTER && rgfFmtInfo & CFI_HANDLE))
        return FALSE;
    if (ulData && (rgfFmtInfo & CFI_POINTER))
    {
        ULONG cb = 0, flags = 0;
        // The address must be the base of a block; one pointing inside it is refused.
        if (DosQueryMem(reinterpret_cast<void*>(ulData), &cb, &flags) != NO_ERROR || !(flags & PAG_BASE))
            return FALSE;
    }
    Board& b = B();
    std::unique_lock lock(b.mutex);
    const TID me = os2::CurrentThreadId();
    const bool rendering = b.renderingBy == me && b.renderingFormat == fmt;
    if (!OpenedByMe(b) && !rendering)
        return FALSE;
    Entry old;
    // An existing format is replaced in place and keeps its position in the enumeration.
    if (Entry* e = FindLocked(b, fmt))
    {
        old = *e;
        e->data = ulData;
        e->info = rgfFmtInfo;
    }
    else
        b.entries.push_back({fmt, ulData, rgfFmtInfo});
    lock.unlock();
    // Placing the same data again must not free it, as the entry still refers to it. For a new
    // format `old` is empty and FreeData does nothing.
    if (old.data != ulData)
        FreeData(old);
    return TRUE;
}

LHANDLE WinQueryClipbrdData(HAB hab, ULONG fmt)
{
    Board& b = B();
    std::unique_lock lock(b.mutex);
    if (!hab || !OpenedByMe(b))
        return 0;
    Entry* e = FindLocked(b, fmt);
    if (!e)
        return 0;
    if (!e->data && b.owner && WinIsWindow(0, b.owner))
    {
        const HWND owner = b.owner;
        TID ownerTid = 0;
        WinQueryWindowProcess(owner, nullptr, &ownerTid);
        // Saved because rendering can nest: a handler on the opening thread may query another
        // promised format, and the outer permission must be back in force afterwards.
        const TID savedBy = b.renderingBy;
        const ULONG savedFormat = b.renderingFormat;
        b.renderingBy = ownerTid;
        b.renderingFormat = fmt;
        lock.unlock();
        WinSendMsg(owner, WM_RENDERFMT, MPFROMLONG(fmt), nullptr);
        lock.lock();
        b.renderingBy = savedBy;
        b.renderingFormat = savedFormat;
        // Looked up again, as the owner's WinSetClipbrdData or another call may have changed the
        // vector meanwhile. If nothing was rendered, data is still 0 and so is the result.
        e = FindLocked(b, fmt);
    }
    return e ? e->data : 0;
}

// Reports the flags of a promised entry too, without asking the owner to render it.
BOOL WinQueryClipbrdFmtInfo(HAB hab, ULONG fmt, PULONG prgfFmtInfo)
{
    Board& b = B();
    std::lock_guard lock(b.mutex);
    const Entry* e = hab ? FindLocked(b, fmt) : nullptr;
    if (!e)
        return FALSE;
    if (prgfFmtInfo)
        *prgfFmtInfo = e->info;
    return TRUE;
}

ULONG WinEnumClipbrdFmts(HAB hab, ULONG fmt)
{
    Board& b = B();
    std::lock_guard lock(b.mutex);
    if (!hab || !OpenedByMe(b))
        return 0;
    auto it = b.entries.begin();
    // With formats 1 and 5 placed in that order, 0 gives 1, 1 gives 5 and 5 gives 0. A format that
    // is not present also gives 0.
    if (fmt)
    {
        it =
            std::find_if(b.entries.begin(), b.entries.end(), [&](const Entry& e) { return e.format == fmt; });
        if (it == b.entries.end())
            return 0;
        ++it;
    }
    return it == b.entries.end() ? 0 : it->format;
}

// A window handle of 0 leaves the clipboard without an owner.
BOOL WinSetClipbrdOwner(HAB hab, HWND hwnd)
{
    if (!hab || (hwnd && !WinIsWindow(0, hwnd)))
        return FALSE;
    Board& b = B();
    std::lock_guard lock(b.mutex);
    if (!OpenedByMe(b))
        return FALSE;
    b.owner = hwnd;
    return TRUE;
}

HWND WinQueryClipbrdOwner(HAB hab)
{
    Board& b = B();
    std::lock_guard lock(b.mutex);
    return hab ? b.owner : 0;
}

namespace os2::pm
{
void ClipboardWindowGoing(HWND hwnd)
{
    Board& b = B();
    std::unique_lock lock(b.mutex);
    if (!hwnd || b.owner != hwnd)
        return;
    const bool pending =
        std::any_of(b.entries.begin(), b.entries.end(), [](const Entry& e) { return e.data == 0; });
    lock.unlock();
    // No rendering permission is set here, unlike in WinQueryClipbrdData, so the handler must open
    // the clipboard before it places data.
    if (pending)
        WinSendMsg(hwnd, WM_RENDERALLFMTS, nullptr, nullptr);
    lock.lock();
    // Another window may have become owner while the lock was off, and it must not be cleared.
    if (b.owner == hwnd)
        b.owner = 0;
    // What the owner did not render can never be had now.
    std::erase_if(b.entries, [](const Entry& e) { return e.data == 0; });
}

void ResetClipboard()
{
    Board& b = B();
    std::unique_lock lock(b.mutex);
    std::vector<Entry> gone;
    gone.swap(b.entries);
    b.owner = 0;
    b.openBy = 0;
    b.renderingBy = 0;
    b.renderingFormat = 0;
    // Wakes threads waiting in WinOpenClipbrd, which now find openBy 0.
    b.freed.notify_all();
    lock.unlock();
    for (const Entry& e : gone)
        FreeData(e);
}
} // namespace os2::pm

namespace
{
// Started and reset with the window manager (os2/pm/PmServices.h).
const bool g_service = os2::pm::RegisterService(
    {os2::pm::RANK_CLIPBOARD, nullptr, &os2::pm::ResetClipboard, &os2::pm::ClipboardWindowGoing});
} // namespace
