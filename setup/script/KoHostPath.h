// The two path operations of the script model, joining a directory to its parent and reading a
// FAT-style name, kept together because both belong to DirEntry of the file-system library.
#pragma once

#include "tools/String.h"

// The child path below the parent, as host-style text without a trailing delimiter.
String KoHostPathJoin(const String& parent, const String& child);
// A path written in the FAT style, as host-style text without a trailing delimiter.
String KoFatPathToHost(const String& fatPath);
