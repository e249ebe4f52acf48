/*
 * Decides which drives an installation may use, giving each the id of its image, and puts together
 * the message for a system drive that is too full.
 */
#include "setup/ui/DriveSpace.h"

#include "gui/base/ResReaders.h"
#include "tools/fs/DirEntry.h"
#include "tools/fs/FileStat.h"

namespace
{
inline constexpr USHORT SRID_BMP_FIXED = 2004;
inline constexpr USHORT SRID_BMP_REMOTE = 2005;
inline constexpr USHORT SRID_BMP_REMOVABLE = 2006;
inline constexpr USHORT SRID_SYSTEM_BEFORE = 2035;
inline constexpr USHORT SRID_SYSTEM_BETWEEN = 2036;
inline constexpr USHORT SRID_SYSTEM_AFTER = 2037;
} // namespace

USHORT OfferedDriveBitmap(const DirEntry& drive, BOOL removable)
{
    // Upper case lets one comparison per letter do for A: and B:.
    const String name = drive.GetFull().Copy(0, 2).Upper();
    if (name.Len() < 2 || name[0] == 'A' || name[0] == 'B')
        return 0;
    // The kind is a set of bits tested in this order, so a drive marked both fixed and removable
    // counts as fixed and is offered whatever the caller passed for removable.
    const ULONG kind = FileStat(drive).GetKind();
    if (kind & FSYS_KIND_FIXED)
        return SRID_BMP_FIXED;
    if (kind & FSYS_KIND_REMOTE)
        return SRID_BMP_REMOTE;
    if ((kind & FSYS_KIND_REMOVEABLE) && removable)
        return SRID_BMP_REMOVABLE;
    return 0;
}

String SystemSpaceText(const String& systemDir, ULONG kilobytes)
{
    return ResString(ResId(SRID_SYSTEM_BEFORE)) + systemDir.Copy(0, 2).Upper() +
           ResString(ResId(SRID_SYSTEM_BETWEEN)) + String(kilobytes) + ResString(ResId(SRID_SYSTEM_AFTER));
}
