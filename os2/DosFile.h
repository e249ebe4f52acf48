// Files by handle: DosOpen and the calls on an open file, over host descriptors. Share modes are
// enforced between the opens of this process; byte-range locks are open-file-description locks,
// so two opens of one file conflict even within one process.
#pragma once

#include "os2/ExtAttr.h"
#include "os2/FileInfo.h"
#include "os2/Os2Types.h"

#include <cstdint>

// Open actions: the low nibble for an existing file, the high nibble for a missing one.
inline constexpr ULONG OPEN_ACTION_FAIL_IF_EXISTS = 0x0000;
inline constexpr ULONG OPEN_ACTION_OPEN_IF_EXISTS = 0x0001;
inline constexpr ULONG OPEN_ACTION_REPLACE_IF_EXISTS = 0x0002;
inline constexpr ULONG OPEN_ACTION_FAIL_IF_NEW = 0x0000;
inline constexpr ULONG OPEN_ACTION_CREATE_IF_NEW = 0x0010;

// What DosOpen did.
inline constexpr ULONG FILE_EXISTED = 1;
inline constexpr ULONG FILE_CREATED = 2;
inline constexpr ULONG FILE_TRUNCATED = 3;

inline constexpr ULONG OPEN_ACCESS_READONLY = 0x0000;
inline constexpr ULONG OPEN_ACCESS_WRITEONLY = 0x0001;
inline constexpr ULONG OPEN_ACCESS_READWRITE = 0x0002;
inline constexpr ULONG OPEN_SHARE_DENYREADWRITE = 0x0010;
inline constexpr ULONG OPEN_SHARE_DENYWRITE = 0x0020;
inline constexpr ULONG OPEN_SHARE_DENYREAD = 0x0030;
inline constexpr ULONG OPEN_SHARE_DENYNONE = 0x0040;
inline constexpr ULONG OPEN_FLAGS_NOINHERIT = 0x0080;
inline constexpr ULONG OPEN_FLAGS_SEQUENTIAL = 0x0100;
inline constexpr ULONG OPEN_FLAGS_RANDOM = 0x0200;
inline constexpr ULONG OPEN_FLAGS_RANDOMSEQUENTIAL = 0x0300;
inline constexpr ULONG OPEN_FLAGS_NO_CACHE = 0x1000;
inline constexpr ULONG OPEN_FLAGS_FAIL_ON_ERROR = 0x2000;
inline constexpr ULONG OPEN_FLAGS_WRITE_THROUGH = 0x4000;
inline constexpr ULONG OPEN_FLAGS_DASD = 0x8000;

inline constexpr ULONG FILE_BEGIN = 0;
inline constexpr ULONG FILE_CURRENT = 1;
inline constexpr ULONG FILE_END = 2;

struct FILELOCK
{
    LONG lOffset;
    LONG lRange;
};
using PFILELOCK = FILELOCK*;

// Categories and functions of DosDevIOCtl answered here.
inline constexpr ULONG IOCTL_DISK = 0x0008;
inline constexpr ULONG DSK_BLOCKREMOVABLE = 0x0020;

// pszFileName "x:" with OPEN_FLAGS_DASD opens the drive itself.
APIRET DosOpen(PCSZ pszFileName, PHFILE phf, PULONG pulAction, ULONG cbFile, ULONG ulAttribute,
               ULONG fsOpenFlags, ULONG fsOpenMode, PEAOP2 peaop2);
APIRET DosClose(HFILE hFile);
APIRET DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual);
// On a drive that runs out of space the write stores what fits and reports it in *pcbActual.
APIRET DosWrite(HFILE hFile, const void* pBuffer, ULONG cbWrite, PULONG pcbActual);
APIRET DosSetFilePtr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual);
APIRET DosSetFileSize(HFILE hFile, ULONG cbSize);
// Written data is handed to the host at once; this only checks the handle.
APIRET DosResetBuffer(HFILE hFile);
// Unlocks first (the range must be one the handle locked), then locks; flags bit 0 = shared.
// A conflicting lock is retried until the time-out (milliseconds) runs out.
APIRET DosSetFileLocks(HFILE hFile, const FILELOCK* pflUnlock, const FILELOCK* pflLock, ULONG timeout,
                       ULONG flags);
APIRET DosQueryFileInfo(HFILE hf, ULONG ulInfoLevel, PVOID pInfo, ULONG cbInfoBuf);
APIRET DosSetFileInfo(HFILE hf, ULONG ulInfoLevel, PVOID pInfoBuf, ULONG cbInfoBuf);
APIRET DosSetRelMaxFH(PLONG pcbReqCount, PULONG pcbCurMaxFH);
// Only IOCTL_DISK / DSK_BLOCKREMOVABLE on a drive handle: one data byte, 0 removable, 1 fixed.
APIRET DosDevIOCtl(HFILE hDevice, ULONG category, ULONG function, PVOID pParams, ULONG cbParmLenMax,
                   PULONG pcbParmLen, PVOID pData, ULONG cbDataLenMax, PULONG pcbDataLen);

namespace os2
{
// For os2/testing: once `bytes` more bytes have gone to files through DosWrite, the write that
// reaches the count stores only up to it and the process is killed (SIGKILL), as a power cut
// would end it. 0 turns it off.
void EndProcessAfterWrittenBytes(std::uint64_t bytes);
} // namespace os2
