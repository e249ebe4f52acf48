/*
 * Carries DDE conversations over window messages whose blocks lie in giveable shared memory.
 * MakeInit builds the block for both initiating and acknowledging: WinDdeInitiate sends it to one
 * desktop child after another and then frees it, while WinDdeRespond passes its use on to the
 * client. WinDdePostMsg gives the caller's own block away before posting and settles the remaining
 * uses by whether the post succeeded.
 */
#include "os2/pm/WinDde.h"

#include "os2/Clock.h"
#include "os2/DosMemory.h"
#include "os2/DosThreads.h"
#include "os2/Os2Errors.h"
#include "os2/pm/PmState.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinWindows.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace
{
// A DDEINIT block: the record, the two names and the context.
PDDEINIT MakeInit(PCSZ app, PCSZ topic, PCONVCONTEXT ctx)
{
    const std::size_t appLen = app ? std::strlen(app) : 0;
    const std::size_t topicLen = topic ? std::strlen(topic) : 0;
    // Rounded up to a multiple of 8 to align the context: with a 32-byte record and names of 3 and
    // 5 characters, 32 + 4 + 6 = 42 becomes 48.
    const std::size_t offCtx = (sizeof(DDEINIT) + appLen + 1 + topicLen + 1 + 7) & ~std::size_t{7};
    const std::size_t size = offCtx + sizeof(CONVCONTEXT);
    if (size > 0xFFFF)
        return nullptr;
    PVOID block = nullptr;
    if (DosAllocSharedMem(&block, nullptr, static_cast<ULONG>(size),
                          PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE))
        return nullptr;
    auto* init = static_cast<PDDEINIT>(block);
    char* base = static_cast<char*>(block);
    init->cb = sizeof(DDEINIT);
    init->pszAppName = base + sizeof(DDEINIT);
    init->pszTopic = init->pszAppName + appLen + 1;
    std::memcpy(init->pszAppName, app ? app : "", appLen + 1);
    std::memcpy(init->pszTopic, topic ? topic : "", topicLen + 1);
    init->offConvContext = static_cast<ULONG>(offCtx);
    CONVCONTEXT c{};
    if (ctx)
        c = *ctx;
    // Overrides whatever cb the caller had set, so the reader finds the size really copied.
    c.cb = sizeof(CONVCONTEXT);
    std::memcpy(base + offCtx, &c, sizeof c);
    return init;
}
} // namespace

BOOL WinDdeInitiate(HWND hwndClient, PCSZ pszAppName, PCSZ pszTopicName, PCONVCONTEXT pcctxt)
{
    if (!WinIsWindow(0, hwndClient))
        return FALSE;
    std::vector<HWND> targets;
    {
        // The list is copied so that the lock is not held during the sends, whose handlers may
        // create or destroy windows.
        std::lock_guard lock(os2::pm::Pm().mutex);
        targets = os2::pm::Pm().desktopChildren;
    }
    PDDEINIT init = MakeInit(pszAppName, pszTopicName, pcctxt);
    if (!init)
        return FALSE;
    for (HWND h : targets)
        WinSendMsg(h, WM_DDE_INITIATE, MPFROMHWND(hwndClient), MPFROMP(init));
    DosFreeMem(init);
    return TRUE;
}

MRESULT WinDdeRespond(HWND hwndClient, HWND hwndServer, PCSZ pszAppName, PCSZ pszTopicName,
                      PCONVCONTEXT pcctxt)
{
    if (!WinIsWindow(0, hwndClient))
        return nullptr;
    PDDEINIT init = MakeInit(pszAppName, pszTopicName, pcctxt);
    if (!init)
        return nullptr;
    // Giving must come before freeing: the other way round the last use would be gone and the
    // block with it.
    DosGiveSharedMem(init, os2::CurrentProcessId(), PAG_READ | PAG_WRITE);
    DosFreeMem(init); // the client now holds the only use
    return WinSendMsg(hwndClient, WM_DDE_INITIATEACK, MPFROMHWND(hwndServer), MPFROMP(init));
}

BOOL WinDdePostMsg(HWND hwndTo, HWND hwndFrom, ULONG wm, PDDESTRUCT pddest, ULONG flOptions)
{
    if (wm < WM_DDE_FIRST || wm > WM_DDE_LAST || !WinIsWindow(0, hwndTo))
        return FALSE;
    // The receiver's use has to exist before the post, since the receiver may read and free the
    // block as soon as it gets the message.
    if (pddest && DosGiveSharedMem(pddest, os2::CurrentProcessId(), PAG_READ | PAG_WRITE) != NO_ERROR)
        return FALSE;
    BOOL posted = WinPostMsg(hwndTo, wm, MPFROMHWND(hwndFrom), MPFROMP(pddest));
    // The target is checked before each try, so a window destroyed meanwhile ends the waiting.
    for (int tries = 0; !posted && (flOptions & DDEPM_RETRY) && tries < 10 && WinIsWindow(0, hwndTo); ++tries)
    {
        os2::ClockSleep(1000);
        posted = WinPostMsg(hwndTo, wm, MPFROMHWND(hwndFrom), MPFROMP(pddest));
    }
    if (pddest)
    {
        if (!posted)
            DosFreeMem(pddest); // take back the receiver's use
        if (!(flOptions & DDEPM_NOFREE))
            DosFreeMem(pddest);
    }
    return posted;
}
