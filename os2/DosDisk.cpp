/*
 * Answers questions about whole drives from the drive map; the host is asked directly for a
 * volume's size alone. Drive numbers become a DriveInfo through DriveOf(). Where a length is
 * passed by pointer, a short buffer gets the needed size back with ERROR_BUFFER_OVERFLOW, so a
 * caller can ask twice. The current disk and the directory of each drive are kept by the drive
 * map, not here.
 */
#include "os2/DosDisk.h"

#include "os2/Drives.h"
#include "os2/Os2Errors.h"
#include "os2/PathMap.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <sys/statvfs.h>

namespace
{
using namespace os2;

// 0 stands for the current disk and 3 gives 'C'. The letter made from a number above 26 is
// meaningless, but the range test comes before QueryDrive() and keeps it from being used.
bool DriveOf(ULONG disknum, DriveInfo& drive)
{
    const char letter = disknum == 0 ? CurrentDisk() : static_cast<char>('A' + disknum - 1);
    return disknum <= 26 && QueryDrive(letter, drive);
}
} // namespace

APIRET DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical)
{
    if (!pdisknum || !plogical)
        return ERROR_INVALID_PARAMETER;
    *pdisknum = static_cast<ULONG>(CurrentDisk() - 'A' + 1);
    *plogical = DriveBitmap();
    return NO_ERROR;
}

APIRET DosSetDefaultDisk(ULONG disknum)
{
    DriveInfo drive;
    if (disknum == 0 || !DriveOf(disknum, drive))
        return ERROR_INVALID_DRIVE;
    SetCurrentDisk(drive.letter);
    return NO_ERROR;
}

APIRET DosQueryCurrentDir(ULONG disknum, PBYTE pBuf, PULONG pcbBuf)
{
    if (!pcbBuf)
        return ERROR_INVALID_PARAMETER;
    DriveInfo drive;
    if (!DriveOf(disknum, drive))
        return ERROR_INVALID_DRIVE;
    std::string text;
    for (const std::string& c : CurrentDirOf(drive.letter))
    {
        if (!text.empty())
            text += '\\';
        text += c;
    }
    // Components OS2 and DLL make OS2\DLL, 7 characters, so 8 bytes are needed; the root needs 1.
    if (!pBuf || *pcbBuf < text.size() + 1)
    {
        *pcbBuf = static_cast<ULONG>(text.size() + 1);
        return ERROR_BUFFER_OVERFLOW;
    }
    std::memcpy(pBuf, text.c_str(), text.size() + 1);
    return NO_ERROR;
}

APIRET DosSetCurrentDir(PCSZ pszDir)
{
    ResolvedPath path;
    if (APIRET rc = ResolvePath(pszDir, PathUse::Lookup, path))
        return rc;
    // A path can resolve and still name nothing or a plain file, so both are tested.
    if (!path.exists || !path.st.IsDir())
        return ERROR_PATH_NOT_FOUND;
    SetCurrentDirOf(path.drive.letter, path.components);
    return NO_ERROR;
}

APIRET DosQueryFSInfo(ULONG disknum, ULONG infolevel, PVOID pBuf, ULONG cbBuf)
{
    if (!pBuf)
        return ERROR_INVALID_PARAMETER;
    DriveInfo drive;
    if (!DriveOf(disknum, drive))
        return ERROR_INVALID_DRIVE;
    if (drive.notReady)
        return ERROR_NOT_READY;
    if (infolevel == FSIL_ALLOC)
    {
        if (cbBuf < sizeof(FSALLOCATE))
            return ERROR_BUFFER_OVERFLOW;
        constexpr ULONG kSector = 512, kSectorsPerUnit = 8;
        constexpr std::uint64_t kUnit = kSector * kSectorsPerUnit;
        std::uint64_t total = 0;
        struct statvfs vfs;
        if (::statvfs(drive.hostRoot.c_str(), &vfs) == 0)
            total = static_cast<std::uint64_t>(vfs.f_blocks) * vfs.f_frsize;
        const std::uint64_t avail = DriveFreeBytes(drive.letter);
        // The total is raised to the drive's budget where the host volume is smaller than that.
        if (drive.freeLimit && total < *drive.freeLimit)
            total = *drive.freeLimit;
        FSALLOCATE a{};
        a.idFileSystem = 0;
        a.cSectorUnit = kSectorsPerUnit;
        a.cbSector = kSector;
        // Sizes are in units of 4096 bytes, 1 MiB being 256; the cap comes before the cast, which
        // would otherwise wrap counts past 32 bits.
        a.cUnit = static_cast<ULONG>(std::min<std::uint64_t>(total / kUnit, 0xFFFFFFFFu));
        a.cUnitAvail = static_cast<ULONG>(std::min<std::uint64_t>(avail / kUnit, 0xFFFFFFFFu));
        std::memcpy(pBuf, &a, sizeof a);
        return NO_ERROR;
    }
    if (infolevel == FSIL_VOLSER)
    {
        if (cbBuf < sizeof(FSINFO))
            return ERROR_BUFFER_OVERFLOW;
        FSINFO info{};
        info.ulVSN = drive.serial;
        // Eleven characters leave the last of the 12 bytes as the NUL that info{} put there.
        const size_t n = std::min<size_t>(drive.label.size(), 11);
        info.vol.cch = static_cast<BYTE>(n);
        std::memcpy(info.vol.szVolLabel, drive.label.data(), n);
        std::memcpy(pBuf, &info, sizeof info);
        return NO_ERROR;
    }
    return ERROR_INVALID_LEVEL;
}

APIRET DosQueryFSAttach(PCSZ pszDeviceName, ULONG ulOrdinal, ULONG ulFSAInfoLevel, PFSQBUFFER2 pfsqb,
                        PULONG pcbBuffLength)
{
    if (!pfsqb || !pcbBuffLength)
        return ERROR_INVALID_PARAMETER;
    DriveInfo drive;
    if (ulFSAInfoLevel == FSAIL_DRVNUMBER)
    {
        if (ulOrdinal == 0)
            return ERROR_INVALID_PARAMETER;
        if (ulOrdinal > 26)
            return ERROR_NO_MORE_ITEMS;
        if (!DriveOf(ulOrdinal, drive))
            return ERROR_INVALID_DRIVE;
    }
    else if (ulFSAInfoLevel == FSAIL_QUERYNAME)
    {
        if (!pszDeviceName || std::strlen(pszDeviceName) != 2 || pszDeviceName[1] != ':' ||
            !QueryDrive(pszDeviceName[0], drive))
            return ERROR_INVALID_DRIVE;
    }
    else if (ulFSAInfoLevel == FSAIL_DEVNUMBER)
        return ERROR_NO_MORE_ITEMS;
    else
        return ERROR_INVALID_LEVEL;
    const char name[3] = {drive.letter, ':', 0};
    const std::string& fsd = drive.fileSystem;
    // Four 2-byte fields, then the device name and the file system name, each with its NUL: HPFS
    // needs 8 + 3 + 5 = 16 bytes.
    const ULONG need = static_cast<ULONG>(offsetof(FSQBUFFER2, szName) + 3 + fsd.size() + 1);
    if (*pcbBuffLength < need)
    {
        *pcbBuffLength = need;
        return ERROR_BUFFER_OVERFLOW;
    }
    pfsqb->iType = drive.remote ? FSAT_REMOTEDRV : FSAT_LOCALDRV;
    pfsqb->cbName = 2;
    pfsqb->cbFSDName = static_cast<USHORT>(fsd.size());
    pfsqb->cbFSAData = 0;
    UCHAR* p = pfsqb->szName;
    std::memcpy(p, name, 3);
    // The name goes right after the device name's NUL, beyond the one-byte szName; readers must
    // step over cbName + 1 bytes, as the szFSDName member does not lie there.
    std::memcpy(p + 3, fsd.c_str(), fsd.size() + 1);
    *pcbBuffLength = need;
    return NO_ERROR;
}

APIRET DosDevConfig(PVOID pDevInfo, ULONG ulDevType)
{
    if (!pDevInfo)
        return ERROR_INVALID_PARAMETER;
    if (ulDevType != DEVINFO_FLOPPY)
        return ERROR_INVALID_PARAMETER;
    // Bit 0 is A: and bit 1 is B:, so bits 101 in binary count one diskette drive.
    const ULONG bits = DriveBitmap();
    *static_cast<BYTE*>(pDevInfo) = static_cast<BYTE>((bits & 1) + ((bits >> 1) & 1));
    return NO_ERROR;
}
