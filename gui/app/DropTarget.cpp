/*
 * Answers the direct-manipulation messages of library windows, on the target's side and on the
 * source's. HandleDragMessage sends over, drop and leave to DragOverDropLeave, which finds the
 * window under the pointer and calls its QueryDrop and Drop; the other cases serve a target that
 * wants data, a file, printing or discarding. lastAction and lastDefault in the DragStore carry
 * the operation from a drag-over to the drop, and dropResult reports the outcome to the waiting
 * ExecuteDrag. Paints posted meanwhile are counted, their rectangles held by window, and
 * FlushDragPaints delivers them after the target's handler returns.
 */
#include "gui/app/DropTarget.h"

#include "gui/app/Application.h"
#include "gui/app/DragServer.h"
#include "gui/app/DragStore.h"
#include "gui/app/Window.h"
#include "gui/app/WindowImpl.h"
#include "gui/base/Bitmap.h"
#include "gui/base/Brush.h"
#include "gui/base/GDIMetaFile.h"
#include "gui/base/PSCache.h"
#include "gui/base/Pen.h"
#include "os2/DosFileOps.h"
#include "os2/DosMemory.h"
#include "os2/DosPathInfo.h"
#include "os2/DosThreads.h"
#include "os2/FileInfo.h"
#include "os2/Os2Errors.h"
#include "os2/pm/WinDrag.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinWindows.h"
#include "os2/spl/Spooler.h"
#include "tools/stream/LuSharedMemoryStream.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Blocks are made giveable and gettable because a target in another process has to be able to
// reach them.
constexpr ULONG SHARED_FLAGS = PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE | OBJ_GETTABLE;

// Packs lo into the low word and hi into the high word: lo 1 and hi 2 give 0x00020001. The
// drag-over reply needs the drop indicator low and the operation high.
MRESULT MRFROM2SHORT(USHORT lo, USHORT hi)
{
    return MRFROMLONG(static_cast<ULONG>(lo) | static_cast<ULONG>(hi) << 16);
}

// The rectangles posted with WM_USER+161 that are not delivered yet, by window.
std::multimap<HWND, Rectangle*>& HeldPaints()
{
    static std::multimap<HWND, Rectangle*> held;
    return held;
}

// Posted WM_USER+161 not yet taken from the queue.
ULONG g_pendingPosts = 0;

// Looks for exactly this pair of window and pointer and takes it out. The pointer from the message
// is compared, not followed, so an unknown value does no harm; true means that the caller now owns
// the rectangle.
bool TakeHeld(HWND hwnd, Rectangle* rect)
{
    auto& held = HeldPaints();
    for (auto [it, end] = held.equal_range(hwnd); it != end; ++it)
        if (it->second == rect)
        {
            held.erase(it);
            return true;
        }
    return false;
}

void ReleaseWindowPSs()
{
    LUDATA& d = *GetLUData();
    if (d.psCache && d.psCache->HasWindowPSs())
        d.psCache->ReleaseWindowPSs();
}

bool SameProcess(HWND source)
{
    PID pid = 0;
    WinQueryWindowProcess(source, &pid, nullptr);
    return pid == os2::pm::ProcessOfThread(os2::CurrentThreadId());
}

// An action other than copy or link becomes a move, whereas Supports below refuses an action it
// does not know.
USHORT OperationOf(ULONG action)
{
    return action == DROP_COPY ? DO_COPY : action == DROP_LINK ? DO_LINK : DO_MOVE;
}

bool Supports(USHORT ops, ULONG action)
{
    return (action == DROP_MOVE && (ops & DO_MOVEABLE)) || (action == DROP_COPY && (ops & DO_COPYABLE)) ||
           (action == DROP_LINK && (ops & DO_LINKABLE));
}

// Reads at most max bytes of the string. The returned count sets the length, so the zero padding
// of the buffer does not end up in the result.
std::string QueryString(HSTR h, ULONG max = 1024)
{
    std::vector<char> buffer(max, '\0');
    const ULONG n = DrgQueryStrName(h, max, buffer.data());
    return std::string(buffer.data(), n);
}

// The window of the drop: none, or the library window under the pointer.
Window* FindTarget(Window* window, HWND hwnd, const POINTL& screen)
{
    LUDATA& d = *GetLUData();
    if (!window)
        return nullptr;
    // While a modal dialog runs the application window takes no drop. When it is hidden it stands
    // for itself, without a search among its children.
    if (window == d.appWindow)
    {
        if (Application::IsInModalMode())
            return nullptr;
        if (!window->IsVisible())
            return window;
    }
    if (const HWND frame = window->Impl().GetFrameHandle())
    {
        SWP swp{};
        if (WinQueryWindowPos(frame, &swp) && (swp.fl & SWP_MINIMIZE))
            return window;
    }
    // WinWindowFromPoint expects a point relative to hwnd, so the screen position is mapped first;
    // on a copy, because the caller's point is const.
    POINTL p = screen;
    WinMapWindowPoints(HWND_DESKTOP, hwnd, &p, 1);
    const HWND under = WinWindowFromPoint(hwnd, &p, TRUE);
    if (!under || under == hwnd || under == d.mdi.mdiClient)
        return window;
    // The window under the pointer need not belong to the library, so the result may be null,
    // which the caller treats as no target.
    return GetWindowOfHwnd(under);
}

// Calls QueryDrop or (for a drop) the leave notice and Drop; paints held meanwhile follow.
BOOL CallTarget(Window* target, DropEvent& event, bool drop, const POINTL& screen)
{
    LUDATA& d = *GetLUData();
    // Screen positions arrive counted from the bottom, while the library counts from the top. On a
    // screen 768 high, y 0 becomes 767 and y 767 becomes 0.
    const LONG cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    const Point pos = target->ScreenToOutputPixel(Point(screen.x, cy - screen.y - 1));
    // Action and default flag are kept and the position is filled in. The caller's own event is
    // overwritten, so it can read back an action that the target changes in QueryDrop.
    event = DropEvent(event.GetAction(), pos, FALSE, event.IsDefaultAction());
    // The old value is restored at the end instead of 0, because this call may run inside a drag
    // that has already set the flag.
    const BYTE running = d.drag.dragRunning;
    d.drag.dragRunning = 1;
    BOOL answer;
    if (drop)
    {
        DropEvent leave(event.GetAction(), pos, TRUE, FALSE);
        target->QueryDrop(leave);
        answer = target->Drop(event);
    }
    else
        answer = target->QueryDrop(event);
    // Paints go first, so that presentation spaces they leave in the cache are released as well.
    FlushDragPaints();
    ReleaseWindowPSs();
    d.drag.dragRunning = running;
    return answer;
}

// Tells the last accepting target that the drag has left it. dropTarget is cleared before the
// call, so a nested call from within QueryDrop finds nothing to notify again; the answer is
// ignored.
void LeaveTarget()
{
    LUDATA& d = *GetLUData();
    if (Window* old = d.drag.dropTarget)
    {
        d.drag.dropTarget = nullptr;
        DropEvent leave(DROP_MOVE, Point(), TRUE, FALSE);
        const BYTE running = d.drag.dragRunning;
        d.drag.dragRunning = 1;
        old->QueryDrop(leave);
        FlushDragPaints();
        d.drag.dragRunning = running;
    }
}

// Fills the store with the items of another program; FALSE when some item offers nothing.
bool TakeForeignItems(PDRAGINFO info, bool drop)
{
    DragServer::Clear();
    // A drag without items stays true.
    bool allOffer = true;
    const ULONG count = DrgQueryDragitemCount(info);
    for (ULONG i = 0; i < count; ++i)
    {
        const DRAGITEM* item = DrgQueryDragitemPtr(info, i);
        // One new entry per dragged item, after the Clear, keeps the store's indices equal to
        // those of the DRAGINFO, which ImplSetItemSource relies on.
        DragServer::NewItem();
        DragServer::ImplSetItemSource(static_cast<USHORT>(i), item->hwndItem);
        const std::string rmf = QueryString(item->hstrRMF);
        bool offers = false;
        for (const RenderingEntry& e : ParseRenderingString(rmf.data(), rmf.size()))
        {
            // Three CF_ names map to built-in formats and other names are registered as they are,
            // cut to 255 characters. A format of 0, from a failed registration, does not count as
            // an offer.
            if (e.mechanism == "DRM_LUINTERN")
            {
                ULONG format = 0;
                if (e.format == "CF_TEXT")
                    format = FORMAT_STRING;
                else if (e.format == "CF_BITMAP")
                    format = FORMAT_BITMAP;
                else if (e.format == "CF_METAFILE")
                    format = FORMAT_GDIMETAFILE;
                else
                    format = Exchange::RegisterFormatName(String(
                        e.format.c_str(), static_cast<USHORT>(std::min<std::size_t>(e.format.size(), 255))));
                if (format)
                {
                    DragServer::CopyRequest(format);
                    offers = true;
                }
            }
            else if (e.mechanism == "DRM_OS2FILE")
            {
                offers = true;
                // While the drag is still moving it is enough to note that a file is on offer; its
                // path is put together at the drop.
                if (!drop)
                {
                    DragServer::CopyRequest(FORMAT_FILE);
                    continue;
                }
                std::string source = QueryString(item->hstrSourceName);
                if (!source.empty() && source[0] == '/')
                    source.erase(0, 1);
                const std::string path = QueryString(item->hstrContainerName) + source;
                DragServer::CopyFile(
                    String(path.c_str(), static_cast<USHORT>(std::min<std::size_t>(path.size(), 65530))));
            }
        }
        allOffer = allOffer && offers;
    }
    return allOffer;
}

MRESULT DragOverDropLeave(Window* window, HWND hwnd, ULONG msg, MPARAM mp1)
{
    LUDATA& d = *GetLUData();
    DragStore& store = GetDragStore();
    auto* info = static_cast<PDRAGINFO>(PVOIDFROMMP(mp1));
    const bool over = msg == DM_DRAGOVER;
    const MRESULT noDropOp = over ? MRFROM2SHORT(DOR_NODROPOP, 0) : nullptr;
    // The record belongs to the source's process, so access must be obtained before its fields are
    // read.
    if (!DrgAccessDraginfo(info))
        return noDropOp;
    ULONG action = DROP_MOVE;
    BOOL isDefault = FALSE;
    if (msg == DM_DROP)
    {
        // The drop uses the action agreed on in the last drag-over, which may be one that the
        // target picked, and does not work it out again from the record.
        action = store.lastAction ? store.lastAction : DROP_MOVE;
        isDefault = store.lastDefault;
    }
    else
    {
        USHORT op = info->usOperation;
        // A default drag is tried as a move and then fitted to what the first item supports. If
        // that allows copying alone, the op turns from DO_MOVE into DO_COPY and the action is
        // DROP_COPY, with isDefault still TRUE.
        if (op == DO_DEFAULT || op == DO_UNKNOWN)
        {
            isDefault = op == DO_DEFAULT;
            op = DO_MOVE;
        }
        const DRAGITEM* first = DrgQueryDragitemPtr(info, 0);
        const USHORT ops = first ? first->fsSupportedOps : 0;
        if (op == DO_MOVE && !(ops & DO_MOVEABLE))
            op = DO_COPY;
        else if (op == DO_COPY && !(ops & DO_COPYABLE))
            op = DO_MOVE;
        else if (op == DO_LINK && !(ops & DO_LINKABLE))
            op = DO_COPY;
        // For a default drag usOperation is left as it is, so that the next drag-over still
        // recognises it as default.
        if (!isDefault)
            info->usOperation = op;
        if ((op != DO_MOVE && op != DO_COPY && op != DO_LINK) ||
            !(ops & (DO_COPYABLE | DO_MOVEABLE | DO_LINKABLE)))
            return noDropOp;
        action = op == DO_COPY ? DROP_COPY : op == DO_LINK ? DROP_LINK : DROP_MOVE;
        store.lastAction = action;
        store.lastDefault = isDefault ? 1 : 0;
    }
    if (msg == DM_DRAGLEAVE)
    {
        LeaveTarget();
        return nullptr;
    }
    const POINTL screen{info->xDrop, info->yDrop};
    Window* target = FindTarget(window, hwnd, screen);
    if (!target || !target->IsDropEnabled())
    {
        if (over)
            LeaveTarget();
        return noDropOp;
    }
    const bool own = SameProcess(info->hwndSource);
    DropEvent event(action, Point(), FALSE, isDefault);
    if (msg == DM_DROP)
    {
        // For another program's data the store is refilled, this time with file paths, and the
        // fetcher's request handler is in place while Drop runs, so the target can ask for data
        // then.
        std::unique_ptr<DragServer> fetcher;
        if (!own)
        {
            TakeForeignItems(info, true);
            fetcher = std::make_unique<DragServer>();
            fetcher->SetRequestHdl(Link(nullptr, &DragServer::FetchRequestedData));
        }
        const BOOL accepted = CallTarget(target, event, true, screen);
        // In this program dropResult, 2 for accepted and 1 for refused, ends the wait in
        // ExecuteDrag, and dropAction gives it the action for its result.
        if (own)
        {
            d.drag.dropResult = accepted ? 2 : 1;
            store.dropAction = action;
        }
        else
        {
            // The conversations end after Drop has returned, because a source may discard its data
            // once it gets this message.
            const ULONG count = DrgQueryDragitemCount(info);
            for (ULONG i = 0; i < count; ++i)
                if (const DRAGITEM* item = DrgQueryDragitemPtr(info, i))
                    WinSendMsg(item->hwndItem, DM_ENDCONVERSATION, MPFROMLONG(item->ulItemID),
                               MPFROMLONG(accepted ? DMFL_TARGETSUCCESSFUL : DMFL_TARGETFAIL));
            fetcher.reset();
            DragServer::Clear();
        }
        d.drag.dropTarget = nullptr;
        store.lastAction = 0;
        store.lastDefault = 0;
        // For a drag within this program this is the release that ExecuteDrag leaves out.
        DrgDeleteDraginfoStrHandles(info);
        DrgFreeDraginfo(info);
        return nullptr;
    }
    // DOR_NEVERDROP stops further drag-over messages until the pointer leaves the window and comes
    // back, which fits here because the offered formats do not change during the drag.
    if (!own && !TakeForeignItems(info, false))
        return MRFROM2SHORT(DOR_NEVERDROP, 0);
    BOOL accepted = CallTarget(target, event, false, screen);
    // The target may have changed the action. If the first item supports the new one it is taken
    // over; otherwise the target is asked again with the old action and that answer counts. With a
    // source that allows copying alone and a target that sets DROP_LINK, the second question is
    // DROP_COPY.
    if (accepted && event.GetAction() != action)
    {
        const DRAGITEM* first = DrgQueryDragitemPtr(info, 0);
        if (first && Supports(first->fsSupportedOps, event.GetAction()))
            action = event.GetAction();
        else
        {
            DropEvent again(action, Point(), FALSE, isDefault);
            accepted = CallTarget(target, again, false, screen);
        }
    }
    POINTL at{};
    if (WinQueryPointerPos(HWND_DESKTOP, &at))
        WinSetPointerPos(HWND_DESKTOP, at.x, at.y);
    if (accepted)
    {
        // Remembered so that LeaveTarget can notify this window when a later drag-over is refused
        // or the pointer leaves.
        d.drag.dropTarget = target;
        store.lastAction = action;
        return MRFROM2SHORT(DOR_DROP, OperationOf(action));
    }
    LeaveTarget();
    return MRFROM2SHORT(DOR_NODROP, 0);
}

// The source's answer to WM_USER+160: the data of an item in a giveable block.
void* RenderBlock(USHORT item, ULONG format)
{
    void* block = nullptr;
    if (format == FORMAT_STRING)
    {
        // The extra byte is for the terminating zero, so an empty text still gives a block of one
        // byte. When allocation fails, block is still null.
        const String text = DragServer::PasteString(item);
        if (DosAllocSharedMem(&block, nullptr, text.Len() + 1u, SHARED_FLAGS) == NO_ERROR)
            std::memcpy(block, text.GetStr(), text.Len() + 1u);
        return block;
    }
    if (format == FORMAT_BITMAP || format == FORMAT_GDIMETAFILE)
    {
        LuSharedMemoryStream stream(4000, 4000);
        if (format == FORMAT_BITMAP)
            stream << DragServer::PasteBitmap(item);
        else
        {
            GDIMetaFile metaFile;
            DragServer::PasteGDIMetaFile(item, metaFile);
            stream << metaFile;
        }
        // Flushed before the error check, so that a failure in writing the last bytes is noticed
        // too.
        stream.Flush();
        return stream.GetError() ? nullptr : stream.SwitchBuffer(0, 0);
    }
    // Other formats carry their length in the first 4 bytes: data of 10 bytes takes a block of 14
    // and starts at offset 4.
    const ULONG len = DragServer::GetDataLen(item, format);
    if (DosAllocSharedMem(&block, nullptr, len + 4, SHARED_FLAGS) != NO_ERROR)
        return nullptr;
    std::memcpy(block, &len, 4);
    DragServer::PasteData(item, static_cast<char*>(block) + 4, len, format);
    return block;
}

MRESULT Render(PDRAGTRANSFER transfer)
{
    if (!transfer || !transfer->pditem)
        return nullptr;
    const auto item = static_cast<USHORT>(transfer->pditem->ulItemID);
    const USHORT op = transfer->usOperation;
    if (!DragServer::HasFormat(item, FORMAT_FILE) || (op != DO_COPY && op != DO_MOVE))
        return nullptr;
    const String path = DragServer::PasteFile(item);
    FILESTATUS3 status{};
    if (!path.Len() || DosQueryPathInfo(path.GetStr(), FIL_STANDARD, &status, sizeof status) != NO_ERROR)
        return nullptr;
    const std::string to = QueryString(transfer->hstrRenderToName, 1024);
    // An existing file at the destination is replaced. For a move, the source is deleted after a
    // successful copy and not before, so a failed copy loses nothing.
    bool ok = DosCopy(path.GetStr(), to.c_str(), DCPY_EXISTING) == NO_ERROR;
    if (ok && op == DO_MOVE)
        DosDelete(path.GetStr());
    // Posted after a failure as well, so that the waiting target learns the outcome either way.
    DrgPostTransferMsg(transfer->hwndClient, DM_RENDERCOMPLETE, transfer,
                       ok ? DMFL_RENDEROK : DMFL_RENDERFAIL, 0, FALSE);
    return MRFROMLONG(ok ? 1 : 0);
}

// The description of the queue whose first printer is the destination's printer.
void TakePrintTarget(const PRINTDEST* dest)
{
    LUDATA& d = *GetLUData();
    // Created before the early returns, so the name exists, possibly empty, even when no queue
    // matches.
    if (!d.drag.printTargetName)
        d.drag.printTargetName.reset(new String);
    if (!dest || !dest->pszPrinter)
        return;
    ULONG returned = 0, total = 0, needed = 0;
    // The first call has no buffer and is made for the size in needed; the second fills a buffer
    // of that size.
    SplEnumQueue(nullptr, 3, nullptr, 0, &returned, &total, &needed, nullptr);
    if (!needed)
        return;
    std::vector<char> buffer(needed);
    if (SplEnumQueue(nullptr, 3, buffer.data(), needed, &returned, &total, &needed, nullptr) != NO_ERROR_SPL)
        return;
    const auto* queues = reinterpret_cast<const PRQINFO3*>(buffer.data());
    for (ULONG i = 0; i < returned; ++i)
    {
        const std::string printers = queues[i].pszPrinters ? queues[i].pszPrinters : "";
        // From PRN1,PRN2 this takes PRN1; without a separator the whole text is used.
        const std::string first = printers.substr(0, printers.find_first_of(";,"));
        if (first == dest->pszPrinter)
        {
            const char* comment = queues[i].pszComment ? queues[i].pszComment : "";
            *d.drag.printTargetName = String(comment);
            return;
        }
    }
}
} // namespace

BOOL IsDragMessage(ULONG msg)
{
    // The list must match the cases of HandleDragMessage, whose default answers null.
    return msg == DM_DISCARDOBJECT || msg == DM_PRINTOBJECT || msg == DM_RENDER ||
           msg == DM_ENDCONVERSATION || msg == DM_DRAGLEAVE || msg == DM_DRAGOVER || msg == DM_DROP ||
           msg == WM_LU_RENDERDATA || msg == WM_LU_DRAGPAINT || msg == WM_LU_FREEDATA;
}

MRESULT HandleDragMessage(Window* window, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    LUDATA& d = *GetLUData();
    DragStore& store = GetDragStore();
    switch (msg)
    {
    case DM_DRAGOVER:
    case DM_DROP:
    case DM_DRAGLEAVE:
        return DragOverDropLeave(window, hwnd, msg, mp1);
    case WM_LU_RENDERDATA:
        // One block is kept at a time, so a new request frees the previous one even if no
        // WM_LU_FREEDATA came in between.
        if (store.givenBlock)
            DosFreeMem(store.givenBlock);
        store.givenBlock = RenderBlock(static_cast<USHORT>(LONGFROMMP(mp2)), LONGFROMMP(mp1));
        return MRFROMP(store.givenBlock);
    case WM_LU_FREEDATA:
        if (store.givenBlock)
            DosFreeMem(store.givenBlock);
        store.givenBlock = nullptr;
        return nullptr;
    case WM_LU_DRAGPAINT:
    {
        auto* rect = static_cast<Rectangle*>(PVOIDFROMMP(mp2));
        // FlushDragPaints may have reset the count to 0 while a message was on its way, and the
        // unsigned count must not wrap.
        if (g_pendingPosts)
            --g_pendingPosts;
        const bool held = rect && TakeHeld(hwnd, rect);
        // A null rectangle means the whole window. A pointer that is not among the held ones is
        // neither read nor painted.
        if (window && (!rect || held))
        {
            const Rectangle area =
                rect ? window->PixelToLogic(*rect)
                     : window->PixelToLogic(Rectangle(Point(0, 0), window->GetOutputSizePixel()));
            if (window->IsBackgroundSet())
            {
                window->SetPen(Pen(PEN_NULL));
                window->SetFillInBrush(window->GetBackgroundBrush());
                window->DrawRect(area);
            }
            window->Paint(area);
        }
        // Only a rectangle this library posted is its to free.
        if (held)
            delete rect;
        return nullptr;
    }
    case DM_RENDER:
        return Render(static_cast<PDRAGTRANSFER>(PVOIDFROMMP(mp1)));
    case DM_DISCARDOBJECT:
        d.drag.dropEnd = 2;
        return MRFROMLONG(1);
    case DM_PRINTOBJECT:
        d.drag.dropEnd = 1;
        TakePrintTarget(static_cast<const PRINTDEST*>(PVOIDFROMMP(mp2)));
        return MRFROMLONG(1);
    case DM_ENDCONVERSATION:
        d.drag.dropResult = (LONGFROMMP(mp2) & DMFL_TARGETSUCCESSFUL) ? 2 : 1;
        return nullptr;
    default:
        return nullptr;
    }
}

void PostDragPaint(Window* window, const Rectangle* pixelRect)
{
    const HWND hwnd = window->Impl().GetClientHandle();
    Rectangle* rect = pixelRect ? new Rectangle(*pixelRect) : nullptr;
    // The message outlives the caller's rectangle, so it carries a copy. If posting fails the copy
    // is deleted here, and the count and the held list stay untouched.
    if (!WinPostMsg(hwnd, WM_LU_DRAGPAINT, nullptr, MPFROMP(rect)))
    {
        delete rect;
        return;
    }
    ++g_pendingPosts;
    if (rect)
        HeldPaints().emplace(hwnd, rect);
}

void FlushDragPaints()
{
    LUDATA& d = *GetLUData();
    QMSG q{};
    // Counted, so that no empty peek is made (it would hand the turn to other work).
    while (g_pendingPosts && WinPeekMsg(d.hab, &q, 0, WM_LU_DRAGPAINT, WM_LU_DRAGPAINT, PM_REMOVE))
    {
        // A dispatched message lowers the count and frees its rectangle in the WM_LU_DRAGPAINT
        // case; for a window that is gone, the same has to be done here.
        if (WinIsWindow(d.hab, q.hwnd))
            WinDispatchMsg(d.hab, &q);
        else
        {
            --g_pendingPosts;
            if (auto* rect = static_cast<Rectangle*>(PVOIDFROMMP(q.mp2)); rect && TakeHeld(q.hwnd, rect))
                delete rect;
        }
    }
    g_pendingPosts = 0;
    // A window that died before delivery took its messages along: their rectangles go here.
    auto& held = HeldPaints();
    for (auto it = held.begin(); it != held.end();)
        if (!WinIsWindow(d.hab, it->first))
        {
            delete it->second;
            it = held.erase(it);
        }
        else
            ++it;
}

ULONG GetHeldDragPaintCount()
{
    return static_cast<ULONG>(HeldPaints().size());
}
