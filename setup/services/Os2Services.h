// The install engine's OS/2 system services: the system directories that the script model gives
// to its predefined directory objects.
#pragma once

#include "tools/text/String.h"

// The boot drive's root ("C:\"); empty when the system cannot tell the boot drive.
String Os2GetBootDrive();
String Os2GetSystemDir();
// The boot drive's root followed by "psfonts".
String Os2GetFontDir();
// The directory of the GUI library's default configuration file, with its final backslash; the
// whole name when it holds no backslash after its first character.
String Os2GetOsDir();
