/*
 * Keeps one process-wide registry of drag records, transfer blocks, string handles and
 * thread-to-program assignments, and runs the modal drag loop. The query and free functions check
 * a pointer or handle against the registry before touching what it names. DrgDrag feeds pointer
 * positions and keys to DragOver, which remembers the current window and its last answer in an
 * Over; that answer decides between DM_DROP and DM_DRAGLEAVE at the end. The registry's mutex is
 * not recursive and ProcessOfThread takes it, so the calling program is looked up before locking,
 * and drag messages are sent with the mutex free.
 */
#include "os2/pm/WinDrag.h"
#include "os2/pm/PmServices.h"

#include "os2/DosThreads.h"
#include "os2/gpi/Gpi.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinKeys.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinWindows.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace
{
struct InfoRecord
{
    // A set, not a count: a program that asks for access twice is still one user, and one
    // DrgFreeDraginfo ends its use.
    std::set<PID> users;
};

struct DragState
{
    std::mutex mutex;
    std::map<PDRAGINFO, InfoRecord> infos;
    std::set<PDRAGTRANSFER> transfers;
    std::map<HSTR, std::string> strings;
    HSTR nextString = 1;
    // Holds only threads assigned to a program other than the process itself; a thread without an
    // entry belongs to the process.
    std::map<TID, PID> programs;
    // Atomic so that DrgQueryDragStatus can read it without the mutex. DrgDrag tests and raises it
    // under the mutex, so two threads cannot both start a loop.
    std::atomic<int> loops{0};
};

DragState& G()
{
    static DragState state;
    return state;
}

PID CurrentProgram()
{
    return os2::pm::ProcessOfThread(os2::CurrentThreadId());
}

// The caller must hold g.mutex. The pointer is only compared with the known records, so a stale
// one is refused without being read.
bool IsLiveLocked(DragState& g, PDRAGINFO p)
{
    return p && g.infos.count(p) != 0;
}

PDRAGITEM Items(PDRAGINFO p)
{
    return reinterpret_cast<PDRAGITEM>(reinterpret_cast<char*>(p) + sizeof(DRAGINFO));
}

// Both keys together must be tested first, or Ctrl+Shift would be taken for a plain copy.
USHORT OperationOfKeys(USHORT kc)
{
    const bool ctrl = (kc & KC_CTRL) != 0;
    const bool shift = (kc & KC_SHIFT) != 0;
    if (ctrl && shift)
        return DO_LINK;
    if (ctrl)
        return DO_COPY;
    if (shift)
        return DO_MOVE;
    return DO_DEFAULT;
}
} // namespace

PDRAGINFO DrgAllocDraginfo(ULONG cditem)
{
    // The count has to fit the USHORT cditem, hence the upper bound of 0xFFFF.
    if (cditem == 0 || cditem > 0xFFFF)
        return nullptr;
    // Record and items share one block, so Items() finds the first item right behind the DRAGINFO
    // and a single free releases everything.
    const std::size_t size = sizeof(DRAGINFO) + cditem * sizeof(DRAGITEM);
    auto* p = static_cast<PDRAGINFO>(std::calloc(1, size));
    if (!p)
        return nullptr;
    p->cbDraginfo = static_cast<ULONG>(size);
    p->cbDragitem = sizeof(DRAGITEM);
    p->usOperation = DO_DEFAULT;
    p->cditem = static_cast<USHORT>(cditem);
    const PID me = CurrentProgram();
    DragState& g = G();
    std::lock_guard lock(g.mutex);
    g.infos[p].users.insert(me);
    return p;
}

BOOL DrgAccessDraginfo(PDRAGINFO pdinfo)
{
    const PID me = CurrentProgram();
    DragState& g = G();
    std::lock_guard lock(g.mutex);
    if (!IsLiveLocked(g, pdinfo))
        return FALSE;
    g.infos[pdinfo].users.insert(me);
    return TRUE;
}

BOOL DrgFreeDraginfo(PDRAGINFO pdinfo)
{
    const PID me = CurrentProgram();
    DragState& g = G();
    std::lock_guard lock(g.mutex);
    if (!IsLiveLocked(g, pdinfo))
        return FALSE;
    auto& users = g.infos[pdinfo].users;
    // Example: A allocates, B gets access, A frees, and the record stays with B as its user; when
    // B frees too, the entry and the memory go. A second free by A finds no use to drop and
    // answers FALSE.
    if (!users.erase(me))
        return FALSE;
    if (users.empty())
    {
        g.infos.erase(pdinfo);
        std::free(pdinfo);
    }
    return TRUE;
}

PDRAGITEM DrgQueryDragitemPtr(PDRAGINFO pdinfo, ULONG i)
{
    DragState& g = G();
    std::lock_guard lock(g.mutex);
    if (!IsLiveLocked(g, pdinfo) || i >= pdinfo->cditem)
        return nullptr;
    // The pointer leads into the record itself and is good only as long as the record lives; the
    // mutex no longer guards it after the return.
    return Items(pdinfo) + i;
}

ULONG DrgQueryDragitemCount(PDRAGINFO pdinfo)
{
    DragState& g = G();
    std::lock_guard lock(g.mutex);
    return IsLiveLocked(g, pdinfo) ? pdinfo->cditem : 0;
}

HSTR DrgAddStrHandle(PCSZ psz)
{
    if (!psz)
        return 0;
    DragState& g = G();
    std::lock_guard lock(g.mutex);
    const HSTR h = g.nextString++;
    g.strings[h] = psz;
    return h;
}

BOOL DrgDeleteStrHandle(HSTR hstr)
{
    DragState& g = G();
    std::lock_guard lock(g.mutex);
    return g.strings.erase(hstr) ? TRUE : FALSE;
}

BOOL DrgDeleteDraginfoStrHandles(PDRAGINFO pdinfo)
{
    DragState& g = G();
    std::lock_guard lock(g.mutex);
    if (!IsLiveLocked(g, pdinfo))
        return FALSE;
    for (USHORT i = 0; i < pdinfo->cditem; ++i)
    {
        DRAGITEM& item = Items(pdinfo)[i];
        for (HSTR* h : {&item.hstrType, &item.hstrRMF, &item.hstrContainerName, &item.hstrSourceName,
                        &item.hstrTargetName})
        {
            // Handles start at 1, so erasing an unset handle of 0 does nothing, and a handle
            // shared by several items is simply not found the second time.
            g.strings.erase(*h);
            *h = 0;
        }
    }
    return TRUE;
}

ULONG DrgQueryStrName(HSTR hstr, ULONG cbBuffer, PSZ pBuffer)
{
    if (!pBuffer || cbBuffer == 0)
        return 0;
    DragState& g = G();
    std::lock_guard lock(g.mutex);
    auto it = g.strings.find(hstr);
    if (it == g.strings.end())
    {
        pBuffer[0] = '\0';
        return 0;
    }
    // One byte is kept for the NUL: "report.txt" with cbBuffer 5 copies min(10, 4) = 4 characters,
    // stores "repo" and returns 4.
    const std::size_t n = std::min<std::size_t>(it->second.size(), cbBuffer - 1);
    std::memcpy(pBuffer, it->second.data(), n);
    pBuffer[n] = '\0';
    return static_cast<ULONG>(n);
}

ULONG DrgQueryStrNameLen(HSTR hstr)
{
    DragState& g = G();
    std::lock_guard lock(g.mutex);
    auto it = g.strings.find(hstr);
    return it == g.strings.end() ? 0 : static_cast<ULONG>(it->second.size());
}

namespace
{
// One window under the pointer and what it last answered.
struct Over
{
    HWND window = 0;
    USHORT answer = DOR_NODROP;
    POINTL at{};
    USHORT kc = 0;
};

// Resetting the whole Over also sets the answer back to DOR_NODROP, so an earlier window's consent
// cannot carry over to the next one. The window may have been destroyed since it was asked, hence
// the test before sending.
void Leave(Over& over, PDRAGINFO info)
{
    if (over.window && WinIsWindow(0, over.window))
        WinSendMsg(over.window, DM_DRAGLEAVE, MPFROMP(info), nullptr);
    over = Over{};
}

void DragOver(Over& over, PDRAGINFO info, const POINTL& screen, USHORT kc)
{
    POINTL p = screen;
    const HWND under = WinWindowFromPoint(HWND_DESKTOP, &p, TRUE);
    // Only a change of place or keys asks again (setting the pointer to where it is moves nothing).
    if (under && under == over.window && screen.x == over.at.x && screen.y == over.at.y && kc == over.kc)
        return;
    // The old window hears DM_DRAGLEAVE before the new one gets its first DM_DRAGOVER. Over the
    // desktop or no window nothing is stored, so a release there drops nothing.
    if (under != over.window)
        Leave(over, info);
    if (!under || under == HWND_DESKTOP)
        return;
    over.at = screen;
    over.kc = kc;
    // The record is filled in before the message goes out, because the window reads the point and
    // the operation from it while answering.
    info->xDrop = static_cast<SHORT>(screen.x);
    info->yDrop = static_cast<SHORT>(screen.y);
    info->usOperation = OperationOfKeys(kc);
    over.window = under;
    const MRESULT r = WinSendMsg(under, DM_DRAGOVER, MPFROMP(info),
                                 MPFROM2SHORT(static_cast<USHORT>(screen.x), static_cast<USHORT>(screen.y)));
    over.answer = SHORT1FROMMR(r);
}
} // namespace

HWND DrgDrag(HWND hwndSource, PDRAGINFO pinfo, PDRAGIMAGE, ULONG, LONG vkTerminate, PVOID)
{
    {
        DragState& g = G();
        std::lock_guard lock(g.mutex);
        if (!IsLiveLocked(g, pinfo) || !WinIsWindow(0, hwndSource) || g.loops.load() != 0)
            return 0;
        g.loops.fetch_add(1);
    }
    pinfo->hwndSource = hwndSource;
    const HAB hab = WinQueryAnchorBlock(hwndSource);
    const HWND savedCapture = WinQueryCapture(HWND_DESKTOP);
    WinSetCapture(HWND_DESKTOP, hwndSource);
    // For any other vkTerminate endUp stays 0 and button releases do not end the loop; with
    // VK_ENDDRAG the key press does.
    const ULONG endUp = vkTerminate == VK_BUTTON2   ? WM_BUTTON2UP
                        : vkTerminate == VK_BUTTON1 ? WM_BUTTON1UP
                                                    : 0;
    Over over;
    HWND result = 0;
    bool ended = false, dropped = false, quit = false;
    QMSG q{};
    while (!ended)
    {
        if (!WinGetMsg(hab, &q, 0, 0, 0))
        {
            quit = true;
            break;
        }
        if (q.msg >= WM_MOUSEFIRST && q.msg <= WM_MOUSELAST)
        {
            const USHORT kc = SHORT2FROMMP(q.mp2);
            if (q.msg == WM_MOUSEMOVE)
                DragOver(over, pinfo, q.ptl, kc);
            else if (endUp && q.msg == endUp)
            {
                // Asks once more at the place of release, so the decision rests on where the
                // button went up. If neither place nor keys changed, DragOver returns early and
                // the last answer stands.
                DragOver(over, pinfo, q.ptl, kc);
                ended = dropped = true;
            }
            // Mouse messages, and key messages below, are swallowed: no window sees them as
            // ordinary input during the drag.
            continue;
        }
        if (q.msg == WM_CHAR)
        {
            const USHORT flags = SHORT1FROMMP(q.mp1);
            const USHORT vk = SHORT2FROMMP(q.mp2);
            if ((flags & KC_VIRTUALKEY) && !(flags & KC_KEYUP))
            {
                if (vk == VK_ESC)
                    ended = true;
                else if (vkTerminate == VK_ENDDRAG && vk == VK_ENDDRAG)
                {
                    POINTL at{};
                    // A key message goes by the pointer's present position, and its own flags
                    // serve as the key state that selects the operation.
                    WinQueryPointerPos(HWND_DESKTOP, &at);
                    DragOver(over, pinfo, at, flags);
                    ended = dropped = true;
                }
            }
            continue;
        }
        WinDispatchMsg(hab, &q);
    }
    if (dropped && over.window && over.answer == DOR_DROP && WinIsWindow(0, over.window))
    {
        result = over.window;
        // Posted, not sent: the target handles the drop after DrgDrag has returned, so the record
        // must still be live by then.
        WinPostMsg(result, DM_DROP, MPFROMP(pinfo), nullptr);
    }
    else
        Leave(over, pinfo);
    // Gives the capture back only if the source still holds it; a window that took it meanwhile
    // keeps it. An earlier holder that is gone is replaced by 0.
    if (WinQueryCapture(HWND_DESKTOP) == hwndSource)
        WinSetCapture(HWND_DESKTOP, savedCapture && WinIsWindow(0, savedCapture) ? savedCapture : 0);
    // The loop has consumed the WM_QUIT, so it is posted again for the message loop outside.
    if (quit)
        WinPostMsg(hwndSource, WM_QUIT, nullptr, nullptr);
    G().loops.fetch_sub(1);
    return result;
}

HPS DrgGetPS(HWND hwnd)
{
    return WinGetPS(hwnd);
}

BOOL DrgReleasePS(HPS hps)
{
    return WinReleasePS(hps);
}

BOOL DrgQueryDragStatus()
{
    return G().loops.load() != 0 ? TRUE : FALSE;
}

PDRAGTRANSFER DrgAllocDragtransfer(ULONG cdxfer)
{
    if (cdxfer == 0 || cdxfer > 0xFFFF)
        return nullptr;
    auto* p = static_cast<PDRAGTRANSFER>(std::calloc(cdxfer, sizeof(DRAGTRANSFER)));
    if (!p)
        return nullptr;
    for (ULONG i = 0; i < cdxfer; ++i)
        p[i].cb = sizeof(DRAGTRANSFER);
    DragState& g = G();
    std::lock_guard lock(g.mutex);
    // Only the start of the array is registered, so DrgFreeDragtransfer takes that pointer and
    // refuses one to a later element.
    g.transfers.insert(p);
    return p;
}

BOOL DrgFreeDragtransfer(PDRAGTRANSFER pdxfer)
{
    DragState& g = G();
    std::lock_guard lock(g.mutex);
    if (!g.transfers.erase(pdxfer))
        return FALSE;
    std::free(pdxfer);
    return TRUE;
}

MRESULT DrgSendTransferMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return WinSendMsg(hwnd, msg, mp1, mp2);
}

BOOL DrgPostTransferMsg(HWND hwnd, ULONG msg, PDRAGTRANSFER pdxfer, ULONG fl, ULONG, BOOL)
{
    return WinPostMsg(hwnd, msg, MPFROMP(pdxfer), MPFROMLONG(fl));
}

namespace os2::pm
{
PID ProcessOfThread(TID tid)
{
    DragState& g = G();
    std::lock_guard lock(g.mutex);
    auto it = g.programs.find(tid);
    return it == g.programs.end() ? os2::CurrentProcessId() : it->second;
}

void SetThreadProcess(TID tid, PID pid)
{
    DragState& g = G();
    std::lock_guard lock(g.mutex);
    // Assigning the process's own id removes the entry, which makes ProcessOfThread fall back to
    // the process.
    if (pid == os2::CurrentProcessId())
        g.programs.erase(tid);
    else
        g.programs[tid] = pid;
}

void ResetDrag()
{
    DragState& g = G();
    std::lock_guard lock(g.mutex);
    // Frees every record whatever users it still has, so no pointer or string handle may be used
    // across a reset. The loop count is left alone, since a running DrgDrag lowers it itself.
    for (auto& [p, record] : g.infos)
        std::free(p);
    g.infos.clear();
    for (PDRAGTRANSFER p : g.transfers)
        std::free(p);
    g.transfers.clear();
    g.strings.clear();
    g.nextString = 1;
    g.programs.clear();
}
} // namespace os2::pm

namespace
{
// Started and reset with the window manager (os2/pm/PmServices.h).
const bool g_service = os2::pm::RegisterService({os2::pm::RANK_DRAG, nullptr, &os2::pm::ResetDrag, nullptr});
} // namespace
