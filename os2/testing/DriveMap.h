// Test support for the drive map: a test gives its fresh root the drives it needs.
#pragma once

#include <string>

namespace os2::testing
{
// Writes `ini` as the root's drives.ini (the format the default file describes) and makes the
// stand-in start over on it: every area of the root is reset, so call it right after making the
// root. Drives with a relative path are made below the root.
void UseDriveMap(const std::string& ini);
} // namespace os2::testing
