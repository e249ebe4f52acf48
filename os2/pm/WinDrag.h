// Direct manipulation: drag information records with their items, string handles, the drag loop
// and the transfer messages. A drag information record is shared by the programs that take part:
// each frees its use (the allocating program's use comes with the allocation, another one's with
// DrgAccessDraginfo), and the record goes with the last use.
#pragma once

#include "os2/gpi/GpiDefs.h"
#include "os2/pm/PmDefs.h"

using HSTR = LHANDLE;

struct DRAGITEM
{
    HWND hwndItem;
    ULONG ulItemID;
    HSTR hstrType;
    HSTR hstrRMF;
    HSTR hstrContainerName;
    HSTR hstrSourceName;
    HSTR hstrTargetName;
    SHORT cxOffset;
    SHORT cyOffset;
    USHORT fsControl;
    USHORT fsSupportedOps;
};
using PDRAGITEM = DRAGITEM*;

// The items follow the record.
struct DRAGINFO
{
    ULONG cbDraginfo;
    USHORT cbDragitem;
    USHORT usOperation;
    HWND hwndSource;
    SHORT xDrop;
    SHORT yDrop;
    USHORT cditem;
    USHORT usReserved;
};
using PDRAGINFO = DRAGINFO*;

struct DRAGIMAGE
{
    USHORT cb;
    USHORT cptl;
    LHANDLE hImage;
    SIZEL sizlStretch;
    ULONG fl;
    SHORT cxOffset;
    SHORT cyOffset;
};
using PDRAGIMAGE = DRAGIMAGE*;

struct DRAGTRANSFER
{
    ULONG cb;
    HWND hwndClient;
    PDRAGITEM pditem;
    HSTR hstrSelectedRMF;
    HSTR hstrRenderToName;
    ULONG ulTargetInfo;
    USHORT usOperation;
    USHORT fsReply;
};
using PDRAGTRANSFER = DRAGTRANSFER*;

inline constexpr ULONG DM_RENDERCOMPLETE = 0x0334;

// Operations (usOperation) and supported operations (fsSupportedOps).
inline constexpr USHORT DO_DEFAULT = 0xBFFE;
inline constexpr USHORT DO_UNKNOWN = 0xBFFF;
inline constexpr USHORT DO_COPY = 0x0010;
inline constexpr USHORT DO_MOVE = 0x0020;
inline constexpr USHORT DO_LINK = 0x0018;
inline constexpr USHORT DO_COPYABLE = 0x0001;
inline constexpr USHORT DO_MOVEABLE = 0x0002;
inline constexpr USHORT DO_LINKABLE = 0x0004;
// DM_DRAGOVER answers (low word; the operation in the high word).
inline constexpr USHORT DOR_NODROP = 0;
inline constexpr USHORT DOR_DROP = 1;
inline constexpr USHORT DOR_NODROPOP = 2;
inline constexpr USHORT DOR_NEVERDROP = 3;
// DM_ENDCONVERSATION and DM_RENDERCOMPLETE flags.
inline constexpr ULONG DMFL_TARGETSUCCESSFUL = 0x0001;
inline constexpr ULONG DMFL_TARGETFAIL = 0x0002;
inline constexpr USHORT DMFL_RENDEROK = 0x0004;
inline constexpr USHORT DMFL_RENDERRETRY = 0x0008;
inline constexpr USHORT DMFL_RENDERFAIL = 0x0010;
// fsControl.
inline constexpr USHORT DC_OPEN = 0x0001;
inline constexpr USHORT DC_REF = 0x0002;
inline constexpr USHORT DC_GROUP = 0x0004;
inline constexpr USHORT DC_CONTAINER = 0x0008;
inline constexpr USHORT DC_PREPARE = 0x0010;
inline constexpr USHORT DC_REMOVEABLEMEDIA = 0x0020;
// DRAGIMAGE fl.
inline constexpr ULONG DRG_ICON = 0x00000001;
inline constexpr ULONG DRG_BITMAP = 0x00000002;
inline constexpr LONG SPTR_FILE = 19;

// A record with room for cditem items (all zero); null for 0 items.
PDRAGINFO DrgAllocDraginfo(ULONG cditem);
// Gives the calling program its use of a record; FALSE for anything that is no live record.
BOOL DrgAccessDraginfo(PDRAGINFO pdinfo);
// Drops the calling program's use; FALSE when it has none.
BOOL DrgFreeDraginfo(PDRAGINFO pdinfo);
PDRAGITEM DrgQueryDragitemPtr(PDRAGINFO pdinfo, ULONG i);
ULONG DrgQueryDragitemCount(PDRAGINFO pdinfo);

// 0 for a null string.
HSTR DrgAddStrHandle(PCSZ psz);
BOOL DrgDeleteStrHandle(HSTR hstr);
// Deletes the type, mechanism, container, source and target strings of every item.
BOOL DrgDeleteDraginfoStrHandles(PDRAGINFO pdinfo);
// Copies at most cbBuffer - 1 characters and a NUL; the characters copied.
ULONG DrgQueryStrName(HSTR hstr, ULONG cbBuffer, PSZ pBuffer);
ULONG DrgQueryStrNameLen(HSTR hstr);

// The modal drag loop on the calling thread, with the pointer captured: every move sends
// DM_DRAGOVER (mp1 the record, mp2 the screen point) to the window under the pointer, whose
// answer is MRFROM2SHORT(DOR_, DO_); the window left gets DM_DRAGLEAVE. The operation comes from
// the keys of each move: Ctrl copy, Shift move, both link, none DO_DEFAULT. vkTerminate
// (VK_BUTTON1, VK_BUTTON2 or VK_ENDDRAG) ends it: the last window that answered DOR_DROP gets
// DM_DROP posted and is returned; otherwise it gets DM_DRAGLEAVE and 0 is returned. Escape
// cancels. Other messages are dispatched as usual.
HWND DrgDrag(HWND hwndSource, PDRAGINFO pinfo, PDRAGIMAGE pdimg, ULONG cdimg, LONG vkTerminate, PVOID pRsvd);
// TRUE while a drag loop runs in the process.
BOOL DrgQueryDragStatus();
// A PS for drawing target emphasis in a window while a drag runs. This screen shows no drag
// image to keep clear of, so it is the window's own PS; DrgReleasePS gives it back.
HPS DrgGetPS(HWND hwnd);
BOOL DrgReleasePS(HPS hps);

PDRAGTRANSFER DrgAllocDragtransfer(ULONG cdxfer);
BOOL DrgFreeDragtransfer(PDRAGTRANSFER pdxfer);
MRESULT DrgSendTransferMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL DrgPostTransferMsg(HWND hwnd, ULONG msg, PDRAGTRANSFER pdxfer, ULONG fl, ULONG ulReserved, BOOL fRetry);

namespace os2::pm
{
// The program a thread belongs to: the process itself unless os2/testing made the thread a
// program of its own.
PID ProcessOfThread(TID tid);
void SetThreadProcess(TID tid, PID pid);
void ResetDrag();
} // namespace os2::pm

// DM_PRINTOBJECT's second parameter: where the dropped object is to be printed.
struct PRINTDEST
{
    ULONG cb;
    LONG lType;
    PSZ pszToken;
    LONG lCount;
    PDEVOPENDATA pdopData;
    ULONG fl;
    PSZ pszPrinter;
};
using PPRINTDEST = PRINTDEST*;
