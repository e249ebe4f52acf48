// What the destination dialog and the module page share about drives and space: the drives
// offered for an installation, and the message about missing room on the system's drive.
#pragma once

#include "tools/Types.h"
#include "tools/text/String.h"

class DirEntry;

// The image of a drive offered for an installation: a fixed disk, a network drive, or (with
// removable) a removable one; 0 for a drive never offered, A: and B: among them.
USHORT OfferedDriveBitmap(const DirEntry& drive, BOOL removable);

// The system directory's drive lacks room: strings 2035, 2036 and 2037 around the drive and
// the kilobytes it needs.
String SystemSpaceText(const String& systemDir, ULONG kilobytes);
