// The install engine's OS/2 system services: directories, free space, file stamps and attributes,
// fonts, profile strings, desktop objects and classes, extended attributes, the system check and
// restart. They report failure by their result and never show anything themselves, except the
// system check.
#pragma once

#include "tools/Types.h"
#include "tools/text/String.h"

class Window;

// The member pattern of an archive extraction that takes every member.
inline constexpr const char* kOs2AllMembers = "*.*";

// The boot drive's root ("C:\"); empty when the system cannot tell the boot drive.
String Os2GetBootDrive();
String Os2GetSystemDir();
// The boot drive's root followed by "psfonts".
String Os2GetFontDir();
// The directory of the GUI library's default configuration file, with its final backslash; the
// whole name when it holds no backslash after its first character.
String Os2GetOsDir();

// Free space in KB of drive `drive` (0 is A), 0 when it cannot be queried; the bytes are counted
// in 64 bits and the result held at its largest value.
ULONG Os2GetDriveFreeKB(USHORT drive);
// Free space of the drive of a path (made absolute first); on the boot drive 100 KB are kept back.
ULONG Os2GetFreeSpaceKB(const String& path);
ULONG Os2GetTotalMemoryKB();
// Gives the file's creation, access and write stamps the packed date (YYYYMMDD) and time
// (HHMMSShh, seconds dropped). Years outside 1980-2107 are held at the nearer end. Nothing
// happens when the file cannot be opened.
void Os2SetFileDateTime(const String& path, ULONG date, LONG time);
BOOL Os2ClearReadOnly(const String& path);

// Strings of the user profile. The query gives the whole value (empty when absent). The write
// deletes the key for an empty value and the whole application for an empty key.
String Os2QueryProfileString(const String& application, const String& key);
BOOL Os2WriteProfileString(const String& application, const String& key, const String& value);

// Fonts, as entries of "PM_Fonts" in the user profile keyed by the upper-cased file name; the
// font name is not used. Installing loads the font file from the font directory (without its
// drive) as a public font and gives that load's result.
BOOL Os2IsFontInstalled(const String& name, const String& fontName);
BOOL Os2InstallFont(const String& name, const String& fontName);
// Deletes the entry; the font stays loaded and its file stays.
BOOL Os2RemoveFont(const String& name, const String& fontName);

// Desktop objects, each named by its identifier without the angle brackets, and object classes.
// The class calls give 0 or the Presentation Manager's last error; the creations replace an
// object of the same identifier.
ULONG Os2RegisterClass(const String& className, const String& dllPath);
ULONG Os2DeregisterClass(const String& className);
BOOL Os2ObjectExists(const String& id);
BOOL Os2DestroyObject(const String& id);
ULONG Os2SetObjectIcon(const String& id, const String& iconFile);
// A WPFolder on the desktop; either icon may be empty.
BOOL Os2CreateFolder(const String& id, const String& title, const String& openIcon, const String& closedIcon);
BOOL Os2CreateProgramObject(const String& folderId, const String& id, const String& title,
                            const String& className, const String& type, const String& programPath,
                            const String& filters);
BOOL Os2CreateShadow(const String& folderId, const String& id, const String& title,
                     const String& referencedId);

// Extended attributes: .TYPE and then the icon from an icon file (the result is the icon's); the
// FEA2LIST blocks of an EA file, each behind its 32-bit length. FALSE when the EA file cannot be
// opened, a block is cut short or its list runs past the block, or a block cannot be set.
BOOL Os2SetTypeAndIcon(const String& path, const String& type, const String& iconFile);
BOOL Os2SetEAsFromFile(const String& path, const String& eaFile);

// Warns (texts 4011, 4012, 4013) of a processor other than types 2-4, a system before 2.0 and
// less than 7000 KB of memory; TRUE in every case.
BOOL CheckSystemRequirements(Window* parent);
// With AUTOSTART holding "programs" or "PROGRAMS" leaves the restart marker in the boot drive's
// root; then asks the system to shut down and gives its answer.
BOOL RebootSystem();
BOOL RebootMarkerExists();
BOOL DeleteRebootMarker();
