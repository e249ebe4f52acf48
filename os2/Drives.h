// The drive map: which letters exist, the host directory behind each and its attributes.
// Read from drives.ini in the stand-in's root (written with the defaults on first use):
// C: = <root>/c, the boot drive; Z: = the host's "/", so that every host path is reachable.
#pragma once

#include "os2/Os2Types.h"

#include <cstdint>
#include <optional>
#include <string>

namespace os2
{
struct DriveInfo
{
    char letter = 0;                 // 'A'..'Z'
    std::string hostRoot;            // host directory; no trailing slash except for "/"
    std::string fileSystem = "HPFS"; // "FAT" keeps 8.3 names and has no creation or access stamps
    bool removable = false;
    bool remote = false;
    bool notReady = false;
    bool eaSidecar = false; // extended attributes always go to the sidecar store
    std::string label;
    ULONG serial = 0;
    std::optional<std::uint64_t> freeLimit; // bytes the drive offers at most (disk-full tests)

    bool IsFat() const { return fileSystem == "FAT"; }
};

// Copy of a drive's entry (letter in either case); false when the letter names no drive.
bool QueryDrive(char letter, DriveInfo& info);
// Host path of a drive's root directory; empty when the letter names no drive.
std::string DriveHostRoot(char letter);
// The boot drive's letter and the host path of its root.
char BootDrive();
std::string BootDriveHostRoot();
// Bit n set: drive 'A' + n exists.
ULONG DriveBitmap();

// Free space of a drive in bytes: what remains of its limit, else what the host offers.
std::uint64_t DriveFreeBytes(char letter);
// Takes up to `want` bytes from a limited drive's budget and returns how many it got (all of
// them on a drive without a limit); ReleaseDriveSpace gives bytes back (files shrunk or deleted).
std::uint64_t ReserveDriveSpace(char letter, std::uint64_t want);
void ReleaseDriveSpace(char letter, std::uint64_t bytes);
} // namespace os2
