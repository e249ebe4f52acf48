// Dynamic data exchange between windows of the process. Every block travels in giveable shared
// memory; the receiver frees what it is given. DDESTRUCT offsets are not checked here: readers
// check them against the block's size (DosQueryMem).
#pragma once

#include "os2/pm/PmDefs.h"

struct CONVCONTEXT
{
    ULONG cb;
    ULONG fsContext;
    ULONG idCountry;
    ULONG usCodepage;
    ULONG usLangID;
    ULONG usSubLangID;
};
using PCONVCONTEXT = CONVCONTEXT*;

// The application and topic names and the conversation context follow the record in its block.
struct DDEINIT
{
    ULONG cb;
    PSZ pszAppName;
    PSZ pszTopic;
    ULONG offConvContext;
};
using PDDEINIT = DDEINIT*;

// The item name lies at offszItemName, the data (cbData bytes) at offabData, both counted from
// the start of the record.
struct DDESTRUCT
{
    ULONG cbData;
    USHORT fsStatus;
    USHORT usFormat;
    USHORT offszItemName;
    USHORT offabData;
};
using PDDESTRUCT = DDESTRUCT*;
static_assert(sizeof(DDESTRUCT) == 12);

inline constexpr USHORT DDE_FACK = 0x0001;
inline constexpr USHORT DDE_FBUSY = 0x0002;
inline constexpr USHORT DDE_FNODATA = 0x0004;
inline constexpr USHORT DDE_FACKREQ = 0x0008;
inline constexpr USHORT DDE_FRESPONSE = 0x0010;
inline constexpr USHORT DDE_NOTPROCESSED = 0x0020;
inline constexpr USHORT DDEFMT_TEXT = 0x0001;
inline constexpr ULONG DDECTXT_CASESENSITIVE = 0x0001;
inline constexpr ULONG DDEPM_RETRY = 0x0001;
inline constexpr ULONG DDEPM_NOFREE = 0x0002;

// Sends WM_DDE_INITIATE (mp1 the client, mp2 a DDEINIT freed after the call) to every window
// below HWND_DESKTOP.
BOOL WinDdeInitiate(HWND hwndClient, PCSZ pszAppName, PCSZ pszTopicName, PCONVCONTEXT pcctxt);
// Sends WM_DDE_INITIATEACK (mp1 the server, mp2 a DDEINIT in shared memory that the client
// frees) to the client.
MRESULT WinDdeRespond(HWND hwndClient, HWND hwndServer, PCSZ pszAppName, PCSZ pszTopicName,
                      PCONVCONTEXT pcctxt);
// Posts (mp1 hwndFrom, mp2 the block) after giving the block to the receiver; the sender's use
// is freed unless DDEPM_NOFREE. DDEPM_RETRY tries again each second while the queue is full,
// at most ten times.
BOOL WinDdePostMsg(HWND hwndTo, HWND hwndFrom, ULONG wm, PDDESTRUCT pddest, ULONG flOptions);
