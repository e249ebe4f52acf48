/*
 * Plays another PM program inside the test process, on a thread with its own queue, window and
 * process id. The clipboard and drag calls wrap their work in a lambda that Run sends to the
 * window, so it executes on that thread and leaves its result in captured variables. The loop in
 * Thread serves sent messages first and then dispatches posted ones to Proc, which records them,
 * offers them to the handler and answers render requests. m_mutex guards the start and stop flags,
 * the marks and the message record; the handler and the two render tables are read without it.
 */
#include "os2/testing/ForeignProgram.h"

#include "os2/DosMemory.h"
#include "os2/DosThreads.h"
#include "os2/Os2Errors.h"
#include "os2/pm/PmState.h"
#include "os2/pm/WinClipboard.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinWindows.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace os2::testing
{
namespace
{
constexpr ULONG WM_FOREIGN_RUN = WM_USER + 1;
constexpr ULONG WM_FOREIGN_MARK = WM_USER + 2;
constexpr ULONG WM_LU_RENDERDATA = WM_USER + 160;
constexpr ULONG WM_LU_FREEDATA = WM_USER + 162;
constexpr ULONG kShared = PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE | OBJ_GETTABLE;
// Proc is a plain callback without an object pointer, so it finds its object here. Being
// thread-local, it lets several programs exist at once.
thread_local ForeignProgram* t_program = nullptr;
PID g_nextPid = 0;

// Returns a block the caller must free or hand on, or null when the allocation fails. An empty
// string still asks for one byte, so that there is a block to give.
void* SharedCopy(const std::string& bytes)
{
    void* block = nullptr;
    if (DosAllocSharedMem(&block, nullptr, bytes.empty() ? 1 : static_cast<ULONG>(bytes.size()), kShared) !=
        NO_ERROR)
        return nullptr;
    std::memcpy(block, bytes.data(), bytes.size());
    return block;
}
} // namespace

ForeignProgram::ForeignProgram(const RECTL& place)
{
    // With a real process id of 7 the first program gets 108 and the second 109.
    m_pid = os2::CurrentProcessId() + 100 + ++g_nextPid;
    m_thread = std::thread([this, place] { Thread(place); });
    std::unique_lock lock(m_mutex);
    // Holds the caller until the window has been created, so m_hwnd and m_hab are set before
    // anything is sent. The predicate also covers a thread that was ready before the wait began.
    m_ready.wait(lock, [this] { return m_started; });
}

ForeignProgram::~ForeignProgram()
{
    // Has to come before m_stop is set: the send needs the loop to be still serving.
    Run([this] { Clear(); });
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    {
        // The thread may be asleep on its queue; waking it makes it look at m_stop at once and not
        // at the end of its wait.
        std::lock_guard lock(os2::pm::Pm().mutex);
        if (os2::pm::Queue* q = os2::pm::FindQueueLocked(m_hmq))
            q->wake.notify_all();
    }
    m_thread.join();
}

void ForeignProgram::Clear()
{
    // The string handles are found through the drag information, so they go before it does.
    // Clearing the pointer keeps a later Clear or Drop from using the freed record.
    if (m_info)
    {
        DrgDeleteDraginfoStrHandles(m_info);
        DrgFreeDraginfo(m_info);
        m_info = nullptr;
    }
    for (void* b : m_given)
        DosFreeMem(b);
    m_given.clear();
}

void ForeignProgram::Thread(RECTL place)
{
    t_program = this;
    m_hab = WinInitialize(0);
    m_hmq = WinCreateMsgQueue(m_hab, 0);
    // From here the thread counts as part of the invented process; the real id is put back before
    // the queue is destroyed.
    os2::pm::SetThreadProcess(os2::CurrentThreadId(), m_pid);
    WinRegisterClass(m_hab, "ForeignProgram", Proc, 0, 0);
    m_hwnd = WinCreateWindow(HWND_DESKTOP, "ForeignProgram", "Foreign", WS_VISIBLE, place.xLeft,
                             place.yBottom, place.xRight - place.xLeft, place.yTop - place.yBottom, 0,
                             HWND_TOP, 1, nullptr, nullptr);
    {
        std::lock_guard lock(m_mutex);
        m_started = true;
    }
    m_ready.notify_all();
    // Not WinGetMsg: under the driver an idle loop would run the test's steps here.
    os2::pm::State& s = os2::pm::Pm();
    for (;;)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_stop)
                break;
        }
        // The queue is looked up anew each round under the lock, and the loop ends if it has gone.
        os2::pm::Queue* q = nullptr;
        std::deque<QMSG> posted;
        {
            std::unique_lock lock(s.mutex);
            q = os2::pm::FindQueueLocked(m_hmq);
            if (!q)
                break;
            // Taking the whole list lets the messages be dispatched after the lock is released.
            // Whatever is posted meanwhile waits for the next round.
            posted.swap(q->posted);
            // Sleeps only when there is nothing to do, and for 5 ms at most, so m_stop is checked
            // again even without a wake-up.
            if (q->sent.empty() && posted.empty())
                q->wake.wait_for(lock, std::chrono::milliseconds(5));
        }
        os2::pm::ServeSentMessages(q);
        for (QMSG& m : posted)
            WinDispatchMsg(m_hab, &m);
    }
    WinDestroyWindow(m_hwnd);
    os2::pm::SetThreadProcess(os2::CurrentThreadId(), os2::CurrentProcessId());
    WinDestroyMsgQueue(m_hmq);
    WinTerminate(m_hab);
}

MRESULT ForeignProgram::Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    ForeignProgram* self = t_program;
    if (!self)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    // This message and the mark below return before the recording step, so the tests' own traffic
    // does not show up in Messages. mp1 points at a function object in the sender's frame, which
    // stays alive because the send waits for the answer.
    if (msg == WM_FOREIGN_RUN)
    {
        (*static_cast<const std::function<void()>*>(PVOIDFROMMP(mp1)))();
        return nullptr;
    }
    if (msg == WM_FOREIGN_MARK)
    {
        {
            std::lock_guard lock(self->m_mutex);
            // Two threads may take marks 1 and 2 and post 2 first; keeping the larger stops the
            // late 1 from setting the count back.
            self->m_marksSeen = std::max(self->m_marksSeen, LONGFROMMP(mp1));
        }
        self->m_settled.notify_all();
        return nullptr;
    }
    {
        // The lock ends with this block, so a handler may call Messages without blocking on
        // m_mutex. A message is recorded even if the handler then takes it.
        std::lock_guard lock(self->m_mutex);
        self->m_messages.push_back(
            {msg, reinterpret_cast<std::uintptr_t>(mp1), reinterpret_cast<std::uintptr_t>(mp2)});
    }
    if (self->handler)
    {
        MRESULT r = nullptr;
        if (self->handler(hwnd, msg, mp1, mp2, r))
            return r;
    }
    switch (msg)
    {
    case WM_RENDERFMT:
    {
        auto it = self->renderTexts.find(LONGFROMMP(mp1));
        if (it == self->renderTexts.end())
            return nullptr;
        // The added terminator makes the block a complete string. The clipboard takes the block
        // over on success; after a failure it is still ours and is freed here.
        void* block = SharedCopy(it->second + '\0');
        if (block &&
            !WinSetClipbrdData(self->m_hab, reinterpret_cast<LHANDLE>(block), it->first, CFI_POINTER))
            DosFreeMem(block);
        return nullptr;
    }
    case WM_LU_RENDERDATA:
    {
        auto it = self->blocks.find({LONGFROMMP(mp1), LONGFROMMP(mp2)});
        if (it == self->blocks.end())
            return nullptr;
        void* block = SharedCopy(it->second);
        // Remembered because the receiver only reads the block: it is released at WM_LU_FREEDATA,
        // or by Clear if that message does not come.
        if (block)
            self->m_given.push_back(block);
        return MRFROMP(block);
    }
    case WM_LU_FREEDATA:
        // Frees all blocks handed out so far, whichever format or item they were for.
        for (void* b : self->m_given)
            DosFreeMem(b);
        self->m_given.clear();
        return nullptr;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

void ForeignProgram::Run(const std::function<void()>& fn)
{
    // Passing the address of fn, and capturing locals by reference in the callers, works because
    // WinSendMsg returns only after the function has run.
    WinSendMsg(m_hwnd, WM_FOREIGN_RUN, MPFROMP(&fn), nullptr);
}

BOOL ForeignProgram::PutText(const std::string& text)
{
    BOOL ok = FALSE;
    Run(
        [&]
        {
            if (!WinOpenClipbrd(m_hab))
                return;
            WinEmptyClipbrd(m_hab);
            void* block = SharedCopy(text + '\0');
            ok = block && WinSetClipbrdData(m_hab, reinterpret_cast<LHANDLE>(block), CF_TEXT, CFI_POINTER);
            // Only a block the clipboard did not accept is freed; an accepted one belongs to it.
            if (!ok && block)
                DosFreeMem(block);
            WinSetClipbrdOwner(m_hab, m_hwnd);
            WinCloseClipbrd(m_hab);
        });
    return ok;
}

BOOL ForeignProgram::Announce(const std::vector<std::pair<ULONG, ULONG>>& formatsAndKinds)
{
    BOOL ok = TRUE;
    Run(
        [&]
        {
            if (!WinOpenClipbrd(m_hab))
            {
                ok = FALSE;
                return;
            }
            WinEmptyClipbrd(m_hab);
            // The call stands left of && so that one failed format does not skip those after it.
            // Data of 0 promises the format, and the window is asked for it later by WM_RENDERFMT.
            for (const auto& [format, kind] : formatsAndKinds)
                ok = WinSetClipbrdData(m_hab, 0, format, kind) && ok;
            WinSetClipbrdOwner(m_hab, m_hwnd);
            WinCloseClipbrd(m_hab);
        });
    return ok;
}

std::string ForeignProgram::QueryText(ULONG format, bool* found)
{
    std::string text;
    bool got = false;
    Run(
        [&]
        {
            if (!WinOpenClipbrd(m_hab))
                return;
            if (const LHANDLE data = WinQueryClipbrdData(m_hab, format))
            {
                ULONG cb = 0, flags = 0;
                if (DosQueryMem(reinterpret_cast<void*>(data), &cb, &flags) == NO_ERROR)
                {
                    const char* p = reinterpret_cast<const char*>(data);
                    // The length is bounded by the block, in case it has no terminator. A
                    // 4096-byte block holding "abc" and a zero gives "abc"; an empty text still
                    // counts as found.
                    text.assign(p, strnlen(p, cb));
                    got = true;
                }
            }
            WinCloseClipbrd(m_hab);
        });
    if (found)
        *found = got;
    return text;
}

std::string ForeignProgram::QueryBytes(ULONG format, bool* found)
{
    std::string bytes;
    bool got = false;
    Run(
        [&]
        {
            if (!WinOpenClipbrd(m_hab))
                return;
            if (const LHANDLE data = WinQueryClipbrdData(m_hab, format))
            {
                ULONG cb = 0, flags = 0;
                if (DosQueryMem(reinterpret_cast<void*>(data), &cb, &flags) == NO_ERROR)
                {
                    // Takes the full reported size, zeros included, and copies before the
                    // clipboard is closed, while the data is still sure to be there.
                    bytes.assign(reinterpret_cast<const char*>(data), cb);
                    got = true;
                }
            }
            WinCloseClipbrd(m_hab);
        });
    if (found)
        *found = got;
    return bytes;
}

BOOL ForeignProgram::HasFormat(ULONG format)
{
    BOOL has = FALSE;
    Run(
        [&]
        {
            ULONG info = 0;
            // Asks without opening the clipboard and fetches no data, so a promised format is not
            // rendered by this.
            has = WinQueryClipbrdFmtInfo(m_hab, format, &info);
        });
    return has;
}

BOOL ForeignProgram::Empty()
{
    BOOL ok = FALSE;
    Run(
        [&]
        {
            if (!WinOpenClipbrd(m_hab))
                return;
            ok = WinEmptyClipbrd(m_hab);
            WinCloseClipbrd(m_hab);
        });
    return ok;
}

MRESULT ForeignProgram::DragOver(HWND target, const std::vector<Item>& items, USHORT operation, POINTL screen)
{
    MRESULT r = nullptr;
    Run(
        [&]
        {
            // Releases the previous drag, as m_info holds one at a time. The new record outlives
            // this call for Drop and goes at the next DragOver or in the destructor.
            Clear();
            m_info = DrgAllocDraginfo(static_cast<ULONG>(items.size()));
            if (!m_info)
                return;
            m_info->hwndSource = m_hwnd;
            m_info->usOperation = operation;
            m_info->xDrop = static_cast<SHORT>(screen.x);
            m_info->yDrop = static_cast<SHORT>(screen.y);
            for (std::size_t i = 0; i < items.size(); ++i)
            {
                DRAGITEM* d = DrgQueryDragitemPtr(m_info, static_cast<ULONG>(i));
                d->hwndItem = m_hwnd;
                d->ulItemID = static_cast<ULONG>(i);
                d->hstrType = DrgAddStrHandle(items[i].type.c_str());
                d->hstrRMF = DrgAddStrHandle(items[i].rmf.c_str());
                d->hstrContainerName = DrgAddStrHandle(items[i].container.c_str());
                d->hstrSourceName = DrgAddStrHandle(items[i].source.c_str());
                d->hstrTargetName = DrgAddStrHandle(items[i].source.c_str());
                d->fsSupportedOps = items[i].supportedOps;
            }
            // The second parameter carries x in the low half and y in the high half: (650, 450)
            // travels as 0x01C2028A.
            r = WinSendMsg(target, DM_DRAGOVER, MPFROMP(m_info),
                           MPFROM2SHORT(static_cast<USHORT>(screen.x), static_cast<USHORT>(screen.y)));
        });
    return r;
}

MRESULT ForeignProgram::Drop(HWND target)
{
    MRESULT r = nullptr;
    Run(
        [&]
        {
            // Without an earlier successful DragOver nothing is sent and the answer is null.
            if (m_info)
                r = WinSendMsg(target, DM_DROP, MPFROMP(m_info), nullptr);
        });
    return r;
}

MRESULT ForeignProgram::RequestRender(HWND source, const DRAGITEM& item, const std::string& renderTo,
                                      USHORT operation)
{
    MRESULT r = nullptr;
    Run(
        [&]
        {
            PDRAGTRANSFER t = DrgAllocDragtransfer(1);
            // The record wants a writable DRAGITEM while item is const, so it points at a copy.
            auto* copy = new DRAGITEM(item);
            t->hwndClient = m_hwnd;
            t->pditem = copy;
            t->hstrSelectedRMF = DrgAddStrHandle("<DRM_OS2FILE,DRF_UNKNOWN>");
            t->hstrRenderToName = DrgAddStrHandle(renderTo.c_str());
            t->usOperation = operation;
            r = DrgSendTransferMsg(source, DM_RENDER, MPFROMP(t), nullptr);
            DrgDeleteStrHandle(t->hstrSelectedRMF);
            DrgDeleteStrHandle(t->hstrRenderToName);
            delete copy;
            DrgFreeDragtransfer(t);
        });
    return r;
}

std::string ForeignProgram::FetchFromSource(HWND source, ULONG format, ULONG item, bool* got)
{
    std::string bytes;
    bool ok = false;
    Run(
        [&]
        {
            void* block =
                PVOIDFROMMP(WinSendMsg(source, WM_LU_RENDERDATA, MPFROMLONG(format), MPFROMLONG(item)));
            ULONG cb = 0, flags = 0;
            // Gains access to the source's block for this program; the DosFreeMem below gives up
            // that access again.
            if (block && DosGetSharedMem(block, PAG_READ) == NO_ERROR)
            {
                if (DosQueryMem(block, &cb, &flags) == NO_ERROR)
                {
                    bytes.assign(static_cast<const char*>(block), cb);
                    ok = true;
                }
                DosFreeMem(block);
            }
            // Sent even when no block came back. The bytes have been copied by now, so the source
            // may release its blocks.
            WinSendMsg(source, WM_LU_FREEDATA, nullptr, nullptr);
        });
    if (got)
        *got = ok;
    return bytes;
}

BOOL ForeignProgram::Settle()
{
    // The queue keeps its posting order, so a mark posted now is handled after all before it.
    ULONG mark = 0;
    {
        std::lock_guard lock(m_mutex);
        // Each call gets its own number. A caller with mark 2 waits until 2 or a higher mark has
        // been handled, and returns at once if that happened before the wait.
        mark = ++m_marksPosted;
    }
    if (!WinPostMsg(m_hwnd, WM_FOREIGN_MARK, MPFROMLONG(mark), nullptr))
        return FALSE;
    std::unique_lock lock(m_mutex);
    return m_settled.wait_for(lock, std::chrono::seconds(30), [&] { return m_marksSeen >= mark; }) ? TRUE
                                                                                                   : FALSE;
}

std::vector<ForeignProgram::Record> ForeignProgram::Messages() const
{
    std::lock_guard lock(m_mutex);
    return m_messages;
}

std::vector<ULONG> ForeignProgram::MessageNumbers() const
{
    std::lock_guard lock(m_mutex);
    std::vector<ULONG> out;
    for (const Record& r : m_messages)
        out.push_back(r.msg);
    return out;
}
} // namespace os2::testing
