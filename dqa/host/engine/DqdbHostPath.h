// The host path of a data source path: host paths (starting with '/') as they are, OS/2 paths
// through the stand-in's drives; empty when the path cannot be resolved.
#pragma once

#include "tools/text/String.h"

#include <string>

std::string DqdbHostPathOf(const String& path);
