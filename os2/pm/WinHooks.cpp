/*
 * Keeps the hooks in one list in the order they were set and calls them newest first. WinSetHook
 * and WinReleaseHook change the list under the Pm() mutex; WinCallMsgFilter and CallHelpHooks walk
 * a copy taken by HooksFor with the mutex released, so a hook may itself set or release hooks.
 */
#include "os2/pm/WinHooks.h"

#include "os2/DosThreads.h"
#include "os2/pm/PmState.h"

#include <algorithm>

using namespace os2::pm;

namespace
{
HMQ ResolveHmqLocked(HMQ hmq)
{
    if (hmq != HMQ_CURRENT)
        return hmq;
    Queue* q = QueueOfThreadLocked(os2::CurrentThreadId());
    // -1 and not 0 for a thread without a queue, because 0 would mean process-wide.
    return q ? q->hmq : static_cast<HMQ>(-1);
}

// The hooks that apply to the calling thread, most recent first.
std::vector<void*> HooksFor(LONG type)
{
    std::lock_guard lock(Pm().mutex);
    Queue* q = QueueOfThreadLocked(os2::CurrentThreadId());
    // A copy, so a hook released while a round of calls is under way is still called in that
    // round.
    std::vector<void*> out;
    for (auto it = Pm().hooks.rbegin(); it != Pm().hooks.rend(); ++it)
        if (it->type == type && (it->hmq == 0 || (q && it->hmq == q->hmq)))
            out.push_back(it->raw);
    return out;
}
} // namespace

namespace os2::pm
{
void ResetHooksLocked()
{
    Pm().hooks.clear();
}
} // namespace os2::pm

BOOL WinSetHook(HAB hab, HMQ hmq, LONG iHook, PVOID pfnHook, HMODULE)
{
    if (!pfnHook || (iHook != HK_MSGFILTER && iHook != HK_HELP))
        return FALSE;
    std::lock_guard lock(Pm().mutex);
    const HMQ target = ResolveHmqLocked(hmq);
    if (target != 0 && !FindQueueLocked(target))
        return FALSE;
    Hook h;
    h.hab = hab;
    h.hmq = target;
    h.type = iHook;
    h.raw = pfnHook;
    Pm().hooks.push_back(h);
    return TRUE;
}

BOOL WinReleaseHook(HAB hab, HMQ hmq, LONG iHook, PVOID pfnHook, HMODULE)
{
    std::lock_guard lock(Pm().mutex);
    const HMQ target = ResolveHmqLocked(hmq);
    auto& hooks = Pm().hooks;
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
        if (it->hab == hab && it->hmq == target && it->type == iHook && it->raw == pfnHook)
        {
            // base() of a reverse iterator is one element further on, so the next one's base is
            // the match itself. With A, B, A in the list, releasing A removes the last A.
            hooks.erase(std::next(it).base());
            return TRUE;
        }
    return FALSE;
}

BOOL WinCallMsgFilter(HAB hab, PQMSG pqmsg, ULONG msgf)
{
    for (void* raw : HooksFor(HK_MSGFILTER))
        if (reinterpret_cast<PFNMSGFILTERHOOK>(raw)(hab, pqmsg, msgf))
            return TRUE;
    return FALSE;
}

namespace os2
{
BOOL CallHelpHooks(HAB hab, ULONG usMode, ULONG idTopic, ULONG idSubTopic, PRECTL prcPosition)
{
    for (void* raw : HooksFor(HK_HELP))
        if (reinterpret_cast<PFNHELPHOOK>(raw)(hab, usMode, idTopic, idSubTopic, prcPosition))
            return TRUE;
    return FALSE;
}
} // namespace os2
