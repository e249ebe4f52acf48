// Where the GUI library's configuration files live when no file is named: beside the system's
// user profile. The configuration class and the install engine take their defaults from here.
#pragma once

#include "tools/text/String.h"

// The directory of the user profile's file name (of the system profile's when the user profile
// has none): the name before its last backslash, or before its last colon when that comes later.
// Empty when the profile names cannot be queried.
String ConfigDefDirectory();

// The file name of a configuration built without one: the program's path with its last three
// characters replaced by "INI", moved into ConfigDefDirectory().
String ConfigDefaultFileName(const String& programPath);
