// FILESTATUS3 from and to a host file: kinds, sizes, the packed stamps, and the attribute bits
// (read-only = no owner write bit; hidden, system and archived from the attribute store).
// Internal to the stand-in's file calls.
#pragma once

#include "os2/Drives.h"
#include "os2/ExtAttr.h"
#include "os2/FileInfo.h"
#include "os2/PathMap.h"

#include <string>

namespace os2
{
// The attribute bits of an entry that its status does not give: hidden, system, archived (which a
// directory does not report) and the directory bit.
ULONG StoredAttributes(bool dir, const FileExtraInfo& extra);
void FillFileStatus(const HostStat& st, const DriveInfo& drive, const FileExtraInfo& extra, FILESTATUS3& out);
// Stamps that are all zero stay as they are. fd < 0: through the host path.
APIRET ApplyFileStatus(const std::string& host, int fd, const DriveInfo& drive, const EaTarget& target,
                       const FILESTATUS3& status);
} // namespace os2
