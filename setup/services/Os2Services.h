// The install engine's OS/2 system services: directories, free space, file stamps and attributes,
// fonts, profile strings, desktop objects and classes, extended attributes, the system check and
// restart. They report failure by their result and never show anything themselves, except the
// system check.
#pragma once

#include "tools/text/String.h"
#include "tools/Types.h"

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

// Extended attributes: .TYPE and then the icon from an icon file (the result is the icon's); the
// FEA2LIST blocks of an EA file, each behind its 32-bit length. FALSE when the EA file cannot be
// opened, a block is cut short or its list runs past the block, or a block cannot be set.
BOOL Os2SetTypeAndIcon(const String& path, const String& type, const String& iconFile);
BOOL Os2SetEAsFromFile(const String& path, const String& eaFile);
