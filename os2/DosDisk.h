// Drives as a whole: the current disk and directories, volume and space queries, the file
// system attached to a drive, and the device configuration.
#pragma once

#include "os2/Os2Types.h"

inline constexpr ULONG FSIL_ALLOC = 1;
inline constexpr ULONG FSIL_VOLSER = 2;

inline constexpr ULONG FSAIL_QUERYNAME = 1;
inline constexpr ULONG FSAIL_DEVNUMBER = 2;
inline constexpr ULONG FSAIL_DRVNUMBER = 3;

inline constexpr USHORT FSAT_CHARDEV = 1;
inline constexpr USHORT FSAT_PSEUDODEV = 2;
inline constexpr USHORT FSAT_LOCALDRV = 3;
inline constexpr USHORT FSAT_REMOTEDRV = 4;

inline constexpr ULONG DEVINFO_FLOPPY = 2;

struct FSALLOCATE
{
    ULONG idFileSystem;
    ULONG cSectorUnit; // sectors per allocation unit
    ULONG cUnit;
    ULONG cUnitAvail;
    USHORT cbSector;
};
using PFSALLOCATE = FSALLOCATE*;

struct VOLUMELABEL
{
    BYTE cch;
    CHAR szVolLabel[12];
};

struct FSINFO
{
    ULONG ulVSN; // volume serial number
    VOLUMELABEL vol;
};
using PFSINFO = FSINFO*;

// Followed in memory by the device name (cbName characters and a NUL), the file system name
// (cbFSDName and a NUL) and cbFSAData bytes of file system data.
struct FSQBUFFER2
{
    USHORT iType;
    USHORT cbName;
    USHORT cbFSDName;
    USHORT cbFSAData;
    UCHAR szName[1];
    UCHAR szFSDName[1];
    UCHAR rgFSAData[1];
};
using PFSQBUFFER2 = FSQBUFFER2*;

// Drive numbers count from 1 = A; 0 means the current disk where a call allows it.
APIRET DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical);
APIRET DosSetDefaultDisk(ULONG disknum);
// The directory without drive and leading backslash ("" at the root).
APIRET DosQueryCurrentDir(ULONG disknum, PBYTE pBuf, PULONG pcbBuf);
// Sets the current directory of the drive the path names, not the current disk.
APIRET DosSetCurrentDir(PCSZ pszDir);
APIRET DosQueryFSInfo(ULONG disknum, ULONG infolevel, PVOID pBuf, ULONG cbBuf);
// FSAIL_DRVNUMBER: ulOrdinal is the drive number; a missing drive gives ERROR_INVALID_DRIVE and a
// number past Z ERROR_NO_MORE_ITEMS. FSAIL_QUERYNAME: the device name "x:".
APIRET DosQueryFSAttach(PCSZ pszDeviceName, ULONG ulOrdinal, ULONG ulFSAInfoLevel, PFSQBUFFER2 pfsqb,
                        PULONG pcbBuffLength);
// DEVINFO_FLOPPY: one byte, the number of diskette drives (A: and B: of the drive map).
APIRET DosDevConfig(PVOID pDevInfo, ULONG ulDevType);
