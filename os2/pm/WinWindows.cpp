/*
 * Keeps the window table, the classes and the parent and child lists in the state behind Pm(), and
 * creates, destroys, queries and changes windows over them. Functions ending in Locked expect the
 * caller to hold Pm().mutex, and a Window pointer is good only while it is held. Messages and
 * window procedures run with the lock released, so after one the code looks the handle up again
 * before touching the window. Destruction hands slots to freeSlots, from which creation draws
 * first.
 */
#include "os2/pm/WinWindows.h"

#include "os2/DosThreads.h"
#include "os2/desktop/WinError.h"
#include "os2/pm/ControlSupport.h"
#include "os2/pm/PmControl.h"
#include "os2/pm/PmServices.h"
#include "os2/pm/PmState.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinDrag.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinQueue.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace os2::pm
{
namespace
{
WindowClass* FindClassLocked(PCSZ name)
{
    for (WindowClass& c : Pm().classes)
        if (c.name == name)
            return &c;
    return nullptr;
}

// Gives an index into Pm().windows for a new window, or 0 when the table is full. A reused entry
// still holds the Window of a destroyed one, whose generation WinCreateWindow reads before
// resetting it.
std::size_t AllocSlotLocked()
{
    State& s = Pm();
    if (s.windows.size() < 3)
        s.windows.resize(3); // 0 is no window, 1 and 2 are HWND_DESKTOP and HWND_OBJECT
    if (!s.freeSlots.empty())
    {
        const std::size_t slot = s.freeSlots.back();
        s.freeSlots.pop_back();
        return slot;
    }
    // A handle keeps its slot in the low 16 bits (WinDestroyWindow takes it back with h & 0xFFFF),
    // so 0xFFFF is the last usable index. At size 0xFFFF one more entry fits, at 0x10000 none
    // does.
    if (s.windows.size() > 0xFFFF)
        return 0;
    s.windows.push_back(std::make_unique<Window>());
    return s.windows.size() - 1;
}

// Appends hwnd and its descendants, each window before its own children: with A holding B and C,
// and B holding D, the order is A, B, D, C. An unknown handle adds nothing.
void CollectTreeLocked(HWND hwnd, std::vector<HWND>& out)
{
    Window* w = FindWindowLocked(hwnd);
    if (!w)
        return;
    out.push_back(hwnd);
    for (HWND child : w->children)
        CollectTreeLocked(child, out);
}

// Window words: a class slot for each 4 bytes, addressed by byte index.
std::uintptr_t* WordLocked(Window* w, LONG index)
{
    // Index 4 is slot 1, while 6 is refused as it falls inside a word. With 8 bytes of window data
    // there are two slots, so index 8 gives null.
    if (index < 0 || index % 4 != 0)
        return nullptr;
    const std::size_t slot = static_cast<std::size_t>(index) / 4;
    return slot < w->words.size() ? &w->words[slot] : nullptr;
}

// The restore position of a minimized or maximized window.
LONG* RestoreWordLocked(Window* w, LONG index)
{
    switch (index)
    {
    case QWS_XRESTORE:
        return &w->restoreX;
    case QWS_YRESTORE:
        return &w->restoreY;
    case QWS_CXRESTORE:
        return &w->restoreCx;
    case QWS_CYRESTORE:
        return &w->restoreCy;
    default:
        return nullptr;
    }
}

// A combo box's text is its entry's; a frame's is its title bar's, when it has one.
Window* TextHolderLocked(Window* w)
{
    // Only direct children are searched, and the child found is not resolved further. Without one
    // of the right id the window's own text counts. A null w passes through, so callers can hand
    // in a failed lookup and test once.
    if (w && (w->className == WC_COMBOBOX || w->className == "#1"))
    {
        const USHORT holder = w->className == WC_COMBOBOX ? CBID_EDIT : FID_TITLEBAR;
        for (HWND h : w->children)
            if (Window* c = FindWindowLocked(h); c && c->id == holder)
                return c;
    }
    return w;
}

void DumpLocked(std::string& out, HWND hwnd, int depth)
{
    Window* w = FindWindowLocked(hwnd);
    if (!w)
        return;
    char line[160];
    // The width argument with an empty string makes the indent, two blanks a level. The line is
    // cut to 159 characters, so the window text, of whatever length, is appended apart from it.
    std::snprintf(line, sizeof line, "%*s%08lx %s id=%u style=%08lx tid=%lu%s%s", depth * 2, "",
                  static_cast<unsigned long>(hwnd), w->className.c_str(), static_cast<unsigned>(w->id),
                  static_cast<unsigned long>(w->style),
                  static_cast<unsigned long>(w->queue ? w->queue->tid : 0),
                  (w->style & WS_VISIBLE) ? " visible" : "", (w->style & WS_DISABLED) ? " disabled" : "");
    out += line;
    if (!w->text.empty())
        out += " \"" + w->text + "\"";
    out += '\n';
    for (HWND child : w->children)
        DumpLocked(out, child, depth + 1);
}
} // namespace

// The two pseudo-windows keep their children in the state, having no Window of their own. Null
// means there is no such parent. The pointer leads into live state and must not outlive the lock.
std::vector<HWND>* ChildListLocked(HWND parent)
{
    State& s = Pm();
    if (parent == HWND_DESKTOP)
        return &s.desktopChildren;
    if (parent == HWND_OBJECT)
        return &s.objectChildren;
    Window* w = FindWindowLocked(parent);
    return w ? &w->children : nullptr;
}

std::string DumpWindowTreeLocked()
{
    State& s = Pm();
    std::string out = "HWND_DESKTOP\n";
    for (HWND h : s.desktopChildren)
        DumpLocked(out, h, 1);
    out += "HWND_OBJECT\n";
    for (HWND h : s.objectChildren)
        DumpLocked(out, h, 1);
    for (auto& q : s.queues)
    {
        char line[120];
        std::snprintf(line, sizeof line, "queue %08lx tid=%lu posted=%zu input=%zu timers=%zu\n",
                      static_cast<unsigned long>(q->hmq), static_cast<unsigned long>(q->tid),
                      q->posted.size(), q->input.size(), q->timers.size());
        out += line;
    }
    return out;
}

std::string DumpWindowTree()
{
    std::lock_guard lock(Pm().mutex);
    return DumpWindowTreeLocked();
}
} // namespace os2::pm

using namespace os2::pm;

BOOL WinRegisterClass(HAB, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData)
{
    if (!pszClassName || !*pszClassName || cbWindowData > 0xFFFF)
        return FALSE;
    std::lock_guard lock(Pm().mutex);
    // A name registered again replaces the class's settings in place. Windows that exist already
    // keep the old ones, as WinCreateWindow copied the procedure and style into them.
    if (WindowClass* c = FindClassLocked(pszClassName))
    {
        c->proc = pfnWndProc;
        c->style = flStyle;
        c->cbWindowData = cbWindowData;
        return TRUE;
    }
    Pm().classes.push_back({pszClassName, pfnWndProc, flStyle, cbWindowData});
    return TRUE;
}

HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx,
                     LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData,
                     PVOID pPresParams)
{
    State& s = Pm();
    std::unique_lock lock(s.mutex);
    Queue* q = QueueOfThreadLocked(os2::CurrentThreadId());
    WindowClass* c = pszClass ? FindClassLocked(pszClass) : nullptr;
    std::vector<HWND>* siblings = ChildListLocked(hwndParent);
    // These checks come before a slot is taken, so a refusal leaves nothing to undo. The calling
    // thread must have a queue, since the window is tied to it.
    if (!q || !c || !siblings || (hwndOwner && !FindWindowLocked(hwndOwner)))
    {
        os2::SetLastWinError(!q ? PMERR_INVALID_HMQ : !c ? PMERR_INVALID_PARAMETERS : PMERR_INVALID_HWND);
        return 0;
    }
    const std::size_t slot = AllocSlotLocked();
    if (slot == 0)
        return 0;
    if (!s.windows[slot])
        s.windows[slot] = std::make_unique<Window>();
    Window* w = s.windows[slot].get();
    // Each reuse of a slot moves the generation on, so an old handle no longer matches. It keeps
    // to 15 bits and skips 0: after 5 comes 6, but 0x7FFF + 1 masks to 0 and 1 is taken instead.
    // It must be read before the reset below clears it.
    const USHORT generation =
        static_cast<USHORT>(((w->generation + 1) & 0x7FFF) ? (w->generation + 1) & 0x7FFF : 1);
    *w = Window{};
    w->generation = generation;
    w->used = true;
    w->self = MakeHwnd(slot, generation);
    w->parent = hwndParent;
    w->owner = hwndOwner;
    w->className = c->name;
    w->proc = c->proc;
    w->classStyle = c->style;
    w->style = flStyle |
               (c->style & (CS_CLIPCHILDREN | CS_CLIPSIBLINGS | CS_PARENTCLIP | CS_SAVEBITS | CS_SYNCPAINT));
    w->id = static_cast<USHORT>(id);
    w->text = pszName ? pszName : "";
    ++Pm().textEpoch;
    w->x = x;
    w->y = y;
    w->cx = cx;
    w->cy = cy;
    // Rounded up to whole words: 6 bytes give (6 + 3) / 4 = 2 slots, and 0 bytes give none.
    w->words.assign((c->cbWindowData + 3) / 4, 0);
    w->queue = q;
    siblings->push_back(w->self);
    if (hwndParent == HWND_DESKTOP && hwndOwner)
        KeepOwnedAboveLocked();
    TouchGeometryLocked();
    // Copied out while the lock is held: once it is released the window may be destroyed or
    // subclassed, and w is no longer to be used.
    const HWND hwnd = w->self;
    const PFNWP proc = w->proc;
    lock.unlock();

    CREATESTRUCT cs{pPresParams, pCtlData, id,      hwndInsertBehind, hwndOwner, cy,        cx,
                    y,           x,        flStyle, pszName,          pszClass,  hwndParent};
    // The window is already in the table and in its parent's list, so the procedure can use its
    // own handle and create children. A refusal goes through the full WinDestroyWindow, so
    // WM_DESTROY follows a refused WM_CREATE.
    if (CallWindowProc(hwnd, proc, WM_CREATE, pCtlData, &cs, true))
    {
        WinDestroyWindow(hwnd);
        return 0;
    }
    if (cx != 0 || cy != 0)
        WinSendMsg(hwnd, WM_SIZE, MPFROM2SHORT(0, 0),
                   MPFROM2SHORT(static_cast<USHORT>(cx), static_cast<USHORT>(cy)));
    // A window made visible has all of itself to paint.
    lock.lock();
    // The messages above may have destroyed the window or changed its style, so both are read
    // afresh.
    if (Window* made = FindWindowLocked(hwnd); made && (made->style & WS_VISIBLE))
        InvalidateLocked(made, nullptr, false);
    return hwnd;
}

BOOL WinDestroyWindow(HWND hwnd)
{
    State& s = Pm();
    std::unique_lock lock(s.mutex);
    Window* w = FindWindowLocked(hwnd);
    // Only the thread whose queue the window belongs to may destroy it. A window already being
    // destroyed is refused too, which stops a WM_DESTROY handler that calls this again from
    // starting a second round.
    if (!w || w->destroying || !w->queue || w->queue->tid != os2::CurrentThreadId())
    {
        os2::SetLastWinError(PMERR_INVALID_HWND);
        return FALSE;
    }
    // The losing side hears of the activation passing on while it still exists.
    lock.unlock();
    PassActivationOn(hwnd);
    lock.lock();
    // Other code may have run while the lock was off. If it destroyed the window, the job is done
    // and the call succeeds.
    w = FindWindowLocked(hwnd);
    if (!w || w->destroying)
        return TRUE;
    std::vector<HWND> tree;
    CollectTreeLocked(hwnd, tree);
    // The whole tree is marked before the first WM_DESTROY goes out, so a handler can't start
    // destroying a child that this pass will reach itself.
    for (HWND h : tree)
        FindWindowLocked(h)->destroying = true;
    lock.unlock();
    for (HWND h : tree)
    {
        lock.lock();
        Window* each = FindWindowLocked(h);
        PFNWP proc = each ? each->proc : nullptr;
        lock.unlock();
        if (!each)
            continue;
        RunWindowDestroyedHooks(h);
        CallWindowProc(h, proc, WM_DESTROY, nullptr, nullptr, true);
    }
    lock.lock();
    TouchGeometryLocked();
    // What the window covered shows again.
    if (Window* top = FindWindowLocked(hwnd); top && (top->style & WS_VISIBLE))
        ExposeInParentLocked(top->parent, hwnd, RECTL{top->x, top->y, top->x + top->cx, top->y + top->cy});
    // The entries are released only after the WM_DESTROY round is over, so during it handlers can
    // still query the window's words, parent and children.
    for (HWND h : tree)
    {
        Window* each = FindWindowLocked(h);
        if (!each)
            continue;
        if (std::vector<HWND>* siblings = ChildListLocked(each->parent))
            siblings->erase(std::remove(siblings->begin(), siblings->end(), h), siblings->end());
        DropWindowTimersLocked(h);
        if (s.focus == h)
            s.focus = 0;
        ForgetWindowInputLocked(h);
        each->used = false;
        each->children.clear();
        s.freeSlots.push_back(h & 0xFFFF);
    }
    lock.unlock();
    PaintDesktop();
    return TRUE;
}

PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp)
{
    std::lock_guard lock(Pm().mutex);
    Window* w = FindWindowLocked(hwnd);
    if (!w || !pfnwp)
    {
        os2::SetLastWinError(w ? PMERR_INVALID_PARAMETERS : PMERR_INVALID_HWND);
        return nullptr;
    }
    PFNWP old = w->proc;
    w->proc = pfnwp;
    return old;
}

// Gives 0 for messages it doesn't know. Where a message travels on, the next window is found under
// the lock and the message sent after its release, as the receiver's procedure may call back into
// these functions.
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    NoteDefaultProc(hwnd, msg);
    switch (msg)
    {
    case WM_CLOSE:
    {
        HMQ hmq = 0;
        {
            std::lock_guard lock(Pm().mutex);
            if (Window* w = FindWindowLocked(hwnd); w && w->queue)
                hmq = w->queue->hmq;
        }
        if (hmq)
            WinPostQueueMsg(hmq, WM_QUIT, nullptr, nullptr);
        return nullptr;
    }
    case WM_PAINT:
        // An unanswered paint must still empty the update region, or the window would go on asking
        // for WM_PAINT.
        WinValidateRect(hwnd, nullptr, FALSE);
        return nullptr;
    case WM_HITTEST:
        return MRFROMLONG(static_cast<ULONG>(WinIsWindowEnabled(hwnd) ? HT_NORMAL : HT_ERROR));
    case WM_CONTROLPOINTER:
        return mp2;
    case WM_FOCUSCHANGE:
    {
        // Up the parent chain, so that a frame inside another window hears of the focus entering
        // or leaving it; top-level windows are told of activation directly (WinFocusChange).
        HWND parent = 0;
        {
            std::lock_guard lock(Pm().mutex);
            // The message climbs only to a parent that isn't itself top-level. With frame F on the
            // desktop, C inside F and G inside C, a change at G goes on to C, but from C it stops.
            if (const Window* w = FindWindowLocked(hwnd); w && w->parent != HWND_DESKTOP)
                if (const Window* p = FindWindowLocked(w->parent); p && p->queue && p->parent != HWND_DESKTOP)
                    parent = p->self;
        }
        return parent ? WinSendMsg(parent, msg, mp1, mp2) : nullptr;
    }
    case WM_TRANSLATEACCEL:
    case WM_CHAR:
    {
        // Accelerators are asked up to the frame; an unused key goes on to the owner.
        HWND next = 0;
        {
            std::lock_guard lock(Pm().mutex);
            if (Window* w = FindWindowLocked(hwnd))
                next = msg == WM_CHAR ? w->owner : w->parent;
        }
        // An owner chain that loops back on itself ends somewhere all the same.
        static thread_local int depth = 0;
        // The count covers nested forwards on this thread: the first runs at 0, and the chain ends
        // at 65. Without the bound, two windows owning each other would pass a key round until the
        // stack ran out.
        if (next == HWND_DESKTOP || next == HWND_OBJECT || !next || depth > 64)
            return nullptr;
        ++depth;
        const MRESULT r = WinSendMsg(next, msg, mp1, mp2);
        --depth;
        return r;
    }
    default:
        return nullptr;
    }
}

BOOL WinIsWindow(HAB, HWND hwnd)
{
    std::lock_guard lock(Pm().mutex);
    return FindWindowLocked(hwnd) ? TRUE : FALSE;
}

HAB WinQueryAnchorBlock(HWND hwnd)
{
    std::lock_guard lock(Pm().mutex);
    Window* w = FindWindowLocked(hwnd);
    return w && w->queue ? w->queue->hab : 0;
}

BOOL WinQueryWindowProcess(HWND hwnd, PID* ppid, TID* ptid)
{
    std::lock_guard lock(Pm().mutex);
    Window* w = FindWindowLocked(hwnd);
    if (!w)
        return FALSE;
    if (ppid)
        *ppid = ProcessOfThread(w->queue ? w->queue->tid : 0);
    if (ptid)
        *ptid = w->queue ? w->queue->tid : 0;
    return TRUE;
}

HWND WinQueryWindow(HWND hwnd, LONG cmd)
{
    std::lock_guard lock(Pm().mutex);
    // Handled before the lookup, as hwnd may be HWND_DESKTOP or HWND_OBJECT here, which have child
    // lists but no Window. The list runs from top to bottom, so its front is the topmost child.
    if (cmd == QW_TOP || cmd == QW_BOTTOM)
    {
        std::vector<HWND>* children = ChildListLocked(hwnd);
        if (!children || children->empty())
            return 0;
        return cmd == QW_TOP ? children->front() : children->back();
    }
    Window* w = FindWindowLocked(hwnd);
    if (!w)
        return 0;
    switch (cmd)
    {
    case QW_PARENT:
        return w->parent;
    case QW_OWNER:
        return w->owner;
    case QW_NEXT:
    case QW_PREV:
    {
        std::vector<HWND>* siblings = ChildListLocked(w->parent);
        auto it = std::find(siblings->begin(), siblings->end(), hwnd);
        if (cmd == QW_NEXT)
            return it + 1 < siblings->end() ? *(it + 1) : 0;
        return it != siblings->begin() ? *(it - 1) : 0;
    }
    default:
        return 0;
    }
}

HWND WinWindowFromID(HWND hwndParent, ULONG id)
{
    std::lock_guard lock(Pm().mutex);
    std::vector<HWND>* children = ChildListLocked(hwndParent);
    if (!children)
        return 0;
    // Looks at direct children only, from the top down, and the first match wins when ids repeat.
    // Ids are stored in 16 bits, so an id above 0xFFFF finds nothing.
    for (HWND h : *children)
        if (Window* w = FindWindowLocked(h); w && w->id == id)
            return h;
    return 0;
}

LONG WinQueryClassName(HWND hwnd, LONG cchMax, PCHAR pch)
{
    std::lock_guard lock(Pm().mutex);
    Window* w = FindWindowLocked(hwnd);
    if (!w || !pch || cchMax <= 0)
        return 0;
    // One byte is kept for the closing zero: a 10-character name with cchMax 4 gives 3 characters
    // and returns 3.
    const std::size_t n = std::min<std::size_t>(w->className.size(), static_cast<std::size_t>(cchMax - 1));
    std::memcpy(pch, w->className.data(), n);
    pch[n] = 0;
    return static_cast<LONG>(n);
}

PVOID WinQueryWindowPtr(HWND hwnd, LONG index)
{
    std::lock_guard lock(Pm().mutex);
    Window* w = FindWindowLocked(hwnd);
    if (!w)
        return nullptr;
    if (index == QWP_PFNWP)
        return reinterpret_cast<PVOID>(w->proc);
    std::uintptr_t* word = WordLocked(w, index);
    return word ? reinterpret_cast<PVOID>(*word) : nullptr;
}

BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p)
{
    std::lock_guard lock(Pm().mutex);
    Window* w = FindWindowLocked(hwnd);
    if (!w)
        return FALSE;
    if (index == QWP_PFNWP)
    {
        w->proc = reinterpret_cast<PFNWP>(p);
        return TRUE;
    }
    std::uintptr_t* word = WordLocked(w, index);
    if (!word)
        return FALSE;
    *word = reinterpret_cast<std::uintptr_t>(p);
    return TRUE;
}

ULONG WinQueryWindowULong(HWND hwnd, LONG index)
{
    std::lock_guard lock(Pm().mutex);
    Window* w = FindWindowLocked(hwnd);
    if (!w)
        return 0;
    switch (index)
    {
    case QWL_STYLE:
        return w->style;
    case QWS_ID:
        return w->id;
    case QWL_HMQ:
        return w->queue ? static_cast<ULONG>(w->queue->hmq) : 0;
    case QWS_FLAGS:
        return w->dlgFlags;
    case QWS_RESULT:
        return w->dlgResult;
    case QWL_DEFBUTTON:
        return static_cast<ULONG>(w->defButton);
    case QWS_XRESTORE:
        return static_cast<ULONG>(w->restoreX);
    case QWS_YRESTORE:
        return static_cast<ULONG>(w->restoreY);
    case QWS_CXRESTORE:
        return static_cast<ULONG>(w->restoreCx);
    case QWS_CYRESTORE:
        return static_cast<ULONG>(w->restoreCy);
    default:
    {
        std::uintptr_t* word = WordLocked(w, index);
        // Class words are pointer-sized and this gives only as much as a ULONG holds, so a stored
        // pointer is to be read with WinQueryWindowPtr.
        return word ? static_cast<ULONG>(*word) : 0;
    }
    }
}

BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul)
{
    std::lock_guard lock(Pm().mutex);
    Window* w = FindWindowLocked(hwnd);
    if (!w)
        return FALSE;
    if (index == QWL_STYLE)
    {
        // The whole style is replaced with no message and no repaint, unlike WinEnableWindow and
        // WinShowWindow.
        w->style = ul;
        TouchGeometryLocked();
        return TRUE;
    }
    if (index == QWL_DEFBUTTON)
    {
        w->defButton = ul;
        return TRUE;
    }
    if (index == QWS_FLAGS || index == QWS_RESULT)
    {
        (index == QWS_FLAGS ? w->dlgFlags : w->dlgResult) = static_cast<USHORT>(ul);
        return TRUE;
    }
    if (LONG* restore = RestoreWordLocked(w, index))
    {
        *restore = static_cast<LONG>(ul);
        return TRUE;
    }
    std::uintptr_t* word = WordLocked(w, index);
    if (!word)
        return FALSE;
    *word = ul;
    return TRUE;
}

USHORT WinQueryWindowUShort(HWND hwnd, LONG index)
{
    // Keeps the low 16 bits: a restore position of -10 reads as 0xFFF6, which WinSetWindowUShort
    // turns back into -10.
    return static_cast<USHORT>(WinQueryWindowULong(hwnd, index));
}

BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT us)
{
    std::lock_guard lock(Pm().mutex);
    Window* w = FindWindowLocked(hwnd);
    if (!w)
        return FALSE;
    if (index == QWS_ID)
    {
        w->id = us;
        return TRUE;
    }
    if (index == QWS_FLAGS || index == QWS_RESULT)
    {
        (index == QWS_FLAGS ? w->dlgFlags : w->dlgResult) = us;
        return TRUE;
    }
    if (LONG* restore = RestoreWordLocked(w, index))
    {
        // The words are signed 16-bit coordinates.
        *restore = static_cast<SHORT>(us);
        return TRUE;
    }
    std::uintptr_t* word = WordLocked(w, index);
    if (!word)
        return FALSE;
    *word = us;
    return TRUE;
}

namespace
{
// A multi-line field's window text ends its lines with CR LF, as PM's does; it keeps a line feed
// alone within.
bool IsMle(const Window* w)
{
    return w && w->className == WC_MLE;
}

std::string Exported(const Window* w)
{
    return IsMle(w) ? os2::pm::ExportedLines(w->text) : w->text;
}

std::string Imported(const Window* w, std::string text)
{
    return IsMle(w) ? os2::pm::ImportedLines(text) : text;
}
} // namespace

LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCHAR pchBuffer)
{
    std::lock_guard lock(Pm().mutex);
    Window* w = TextHolderLocked(FindWindowLocked(hwnd));
    if (!w || !pchBuffer || cchBufferMax <= 0)
        return 0;
    const std::string text = Exported(w);
    // Counted after conversion: a, LF, b in a multi-line field is stored as 3 bytes but goes out
    // as 4, and so needs a buffer of 5 with the closing zero.
    const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(cchBufferMax - 1));
    std::memcpy(pchBuffer, text.data(), n);
    pchBuffer[n] = 0;
    return static_cast<LONG>(n);
}

LONG WinQueryWindowTextLength(HWND hwnd)
{
    std::lock_guard lock(Pm().mutex);
    Window* w = TextHolderLocked(FindWindowLocked(hwnd));
    return w ? static_cast<LONG>(IsMle(w) ? Exported(w).size() : w->text.size()) : 0;
}

std::string os2::pm::ExportedLines(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 16);
    for (char c : text)
    {
        // Expects bare line feeds, as ImportedLines leaves them: a CR already standing before the
        // LF would be doubled.
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::string os2::pm::ImportedLines(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // Drops a CR only when an LF follows at once. A lone CR stays, also at the very end. CR CR LF
    // becomes CR LF, which ExportedLines turns back into the same three bytes.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    return out;
}

std::string os2::pm::RawTextOf(HWND hwnd)
{
    std::lock_guard lock(Pm().mutex);
    Window* w = TextHolderLocked(FindWindowLocked(hwnd));
    return w ? w->text : std::string();
}

BOOL WinSetOwner(HWND hwnd, HWND hwndNewOwner)
{
    std::lock_guard lock(Pm().mutex);
    Window* w = FindWindowLocked(hwnd);
    if (!w || (hwndNewOwner && !FindWindowLocked(hwndNewOwner)))
    {
        os2::SetLastWinError(PMERR_INVALID_HWND);
        return FALSE;
    }
    w->owner = hwndNewOwner;
    if (w->parent == HWND_DESKTOP)
        KeepOwnedAboveLocked();
    return TRUE;
}

BOOL WinSetWindowText(HWND hwnd, PCSZ pszText)
{
    std::string text;
    {
        std::lock_guard lock(Pm().mutex);
        Window* w = TextHolderLocked(FindWindowLocked(hwnd));
        if (!w)
        {
            os2::SetLastWinError(PMERR_INVALID_HWND);
            return FALSE;
        }
        text = Imported(w, pszText ? pszText : "");
        // The system's own classes show their text: they draw a new one anew.
        if (text != w->text)
        {
            ++Pm().textEpoch;
            // A name of # and more marks a system class, as with the frame's #1. The text holder
            // is invalidated, so a frame's new title repaints its title bar, not the frame.
            if (w->className.size() > 1 && w->className[0] == '#')
                InvalidateLocked(w, nullptr, false);
        }
        w->text = text;
    }
    // The window hears of its new text, as PM tells it: windows drawn by their own procedure
    // draw it anew.
    WNDPARAMS params{
        WPM_TEXT | WPM_CCHTEXT, static_cast<ULONG>(text.size()), text.data(), 0, nullptr, 0, nullptr};
    // Goes to the window named in the call, not to the text holder, and even when the text is the
    // same. text is a local copy, so the pointer in params stays good while the receiver runs
    // without the lock.
    WinSendMsg(hwnd, WM_SETWINDOWPARAMS, MPFROMP(&params), nullptr);
    return TRUE;
}

namespace
{
// Sets or clears a style bit and sends `msg` (mp1 = new state) when it changed.
BOOL ChangeStyle(HWND hwnd, ULONG bit, bool set, ULONG msg, BOOL state)
{
    {
        std::lock_guard lock(Pm().mutex);
        Window* w = FindWindowLocked(hwnd);
        if (!w)
            return FALSE;
        // Enabling an enabled window succeeds with no message. set speaks of the bit and state of
        // what the receiver is told; WinEnableWindow passes them opposite, as its bit is
        // WS_DISABLED.
        if (((w->style & bit) != 0) == set)
            return TRUE;
        w->style = set ? (w->style | bit) : (w->style & ~bit);
    }
    WinSendMsg(hwnd, msg, MPFROMLONG(state), nullptr);
    return TRUE;
}
} // namespace

BOOL WinEnableWindow(HWND hwnd, BOOL fEnable)
{
    return ChangeStyle(hwnd, WS_DISABLED, !fEnable, WM_ENABLE, fEnable ? TRUE : FALSE);
}

BOOL WinIsWindowEnabled(HWND hwnd)
{
    std::lock_guard lock(Pm().mutex);
    Window* w = FindWindowLocked(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL WinShowWindow(HWND hwnd, BOOL fShow)
{
    // As a place change: what shows is repainted, what hides exposes what lies beneath.
    return WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, (fShow ? SWP_SHOW : SWP_HIDE) | SWP_NOADJUST);
}

BOOL WinEnableWindowUpdate(HWND hwnd, BOOL fEnable)
{
    std::lock_guard lock(Pm().mutex);
    Window* w = FindWindowLocked(hwnd);
    if (!w)
        return FALSE;
    w->style = fEnable ? (w->style | WS_VISIBLE) : (w->style & ~WS_VISIBLE);
    TouchGeometryLocked();
    return TRUE;
}

BOOL WinIsWindowVisible(HWND hwnd)
{
    std::lock_guard lock(Pm().mutex);
    Window* w = FindWindowLocked(hwnd);
    if (!w)
        return FALSE;
    // Walks up to the desktop, and each window on the way must have WS_VISIBLE: a child with the
    // bit set inside a hidden frame isn't visible. Under HWND_OBJECT the answer is FALSE, as it is
    // for a broken parent link.
    for (;;)
    {
        if (!(w->style & WS_VISIBLE))
            return FALSE;
        if (w->parent == HWND_DESKTOP)
            return TRUE;
        if (w->parent == HWND_OBJECT)
            return FALSE;
        w = FindWindowLocked(w->parent);
        if (!w)
            return FALSE;
    }
}

BOOL WinSetFocus(HWND hwndDesktop, HWND hwndNewFocus)
{
    return WinFocusChange(hwndDesktop, hwndNewFocus, 0);
}

HWND WinQueryFocus(HWND)
{
    std::lock_guard lock(Pm().mutex);
    // The stored focus is checked against the table, so a handle gone stale reads as no focus.
    return FindWindowLocked(Pm().focus) ? Pm().focus : 0;
}

BOOL WinInvalidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren)
{
    std::lock_guard lock(Pm().mutex);
    Window* w = FindWindowLocked(hwnd);
    if (!w)
    {
        os2::SetLastWinError(PMERR_INVALID_HWND);
        return FALSE;
    }
    InvalidateLocked(w, prcl, fIncludeChildren != 0);
    return TRUE;
}

BOOL WinValidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren)
{
    std::lock_guard lock(Pm().mutex);
    Window* w = FindWindowLocked(hwnd);
    if (!w)
        return FALSE;
    ValidateLocked(w, prcl, fIncludeChildren != 0);
    return TRUE;
}
