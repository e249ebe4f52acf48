// Hooks: HK_MSGFILTER (called by modal loops through WinCallMsgFilter) and HK_HELP (called by
// the help machinery). The most recently set hook is called first; the first TRUE stops.
#pragma once

#include "os2/pm/PmDefs.h"

inline constexpr LONG HK_MSGFILTER = 2;
inline constexpr LONG HK_HELP = 5;
inline constexpr HMQ HMQ_CURRENT = 1;

inline constexpr ULONG MSGF_DIALOGBOX = 1;
inline constexpr ULONG MSGF_MESSAGEBOX = 2;
inline constexpr ULONG MSGF_TRACK = 8;
inline constexpr ULONG MSGF_DRAG = 0x0010;

using PFNMSGFILTERHOOK = BOOL (*)(HAB hab, PQMSG pqmsg, ULONG msgf);
using PFNHELPHOOK = BOOL (*)(HAB hab, ULONG usMode, ULONG idTopic, ULONG idSubTopic, PRECTL prcPosition);

// hmq 0: for every queue of the process; HMQ_CURRENT: the calling thread's queue. pfnHook is
// the hook function of the type's signature.
BOOL WinSetHook(HAB hab, HMQ hmq, LONG iHook, PVOID pfnHook, HMODULE hmod);
BOOL WinReleaseHook(HAB hab, HMQ hmq, LONG iHook, PVOID pfnHook, HMODULE hmod);
BOOL WinCallMsgFilter(HAB hab, PQMSG pqmsg, ULONG msgf);

namespace os2
{
// What the help manager calls: the HK_HELP hooks of the calling thread's queue and the
// process-wide ones.
BOOL CallHelpHooks(HAB hab, ULONG usMode, ULONG idTopic, ULONG idSubTopic, PRECTL prcPosition);
} // namespace os2
