// Anchor blocks, message queues and messages. One queue per thread. WinSendMsg calls the window
// procedure directly on the window's own thread; from another thread it is queued to the owner
// while the sender waits and serves sends to its own windows. Retrieval order: sends from other
// threads (served, never returned), posted messages in order, input, WM_TIMER, WM_PAINT.
#pragma once

#include "os2/pm/PmDefs.h"

// One anchor block per thread (a second call gives the same one). WinTerminate destroys the
// thread's windows, queue, timers and hooks; with the last anchor of the process every window
// class, atom, system value and recorded effect returns to its start state.
HAB WinInitialize(ULONG flOptions);
BOOL WinTerminate(HAB hab);

// cmsg 0 gives room for 10 posted messages. 0 when the thread already has a queue.
HMQ WinCreateMsgQueue(HAB hab, LONG cmsg);
BOOL WinDestroyMsgQueue(HMQ hmq);

// FALSE for a stale or special handle and when the queue holds its size of posted messages.
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2);
// 0 for a stale handle or when the window's queue goes away while the sender waits.
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// TRUE while the calling thread is inside a message sent from another thread.
BOOL WinInSendMsg(HAB hab);

// hwndFilter restricts to that window and its descendants; msgFirst..msgLast to that range (both
// 0: all; first above last: everything outside last+1..first-1). WinGetMsg waits; it returns
// FALSE for WM_QUIT. An empty WinPeekMsg yields to other threads when another thread has a queue
// or the test driver runs.
BOOL WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFirst, ULONG msgLast);
BOOL WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFirst, ULONG msgLast, ULONG fl);
MRESULT WinDispatchMsg(HAB hab, PQMSG pqmsg);
ULONG WinQueryMsgTime(HAB hab);
BOOL WinQueryMsgPos(HAB hab, PPOINTL pptl);

// Refuses the system shutdown that posted the WM_QUIT just taken; fCancelAlways refuses every
// later one as well.
BOOL WinCancelShutdown(HMQ hmq, BOOL fCancelAlways);

namespace os2::pm
{
// What a loop that polls with WinPeekMsg does between empty peeks instead of spinning: blocks
// until the calling thread's queue may hold something new (input, a post, a send, a timer due,
// a driver step run). False when the test driver finds that nothing can arrive.
bool WaitForQueueWork(HAB hab);
// True while WinPeekMsg runs a driver step on this thread: its caller goes on working rather
// than blocking, so a step that waits for a window should not hold it up.
bool IsPeekStep();
} // namespace os2::pm
