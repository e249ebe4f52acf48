// Test access to what the desktop, font and shutdown calls of the stand-in did: the desktop store
// as it lies on disk, the public font loads and the shutdown requests (both cleared by Reset).
#pragma once

#include "os2/desktop/DesktopStore.h"
#include "os2/desktop/PublicFonts.h"
#include "os2/desktop/WinShutdown.h"

#include <string>
#include <vector>

namespace os2::testing
{
// Read from the store file each time.
std::vector<os2::DesktopObject> DesktopObjects();
std::vector<os2::DesktopClass> DesktopClasses();
// The object of an id (any case); false when the store has none.
bool DesktopObjectById(const std::string& id, os2::DesktopObject& object);
std::vector<os2::FontLoadRecord> FontLoads();
std::vector<os2::ShutdownRecord> Shutdowns();
} // namespace os2::testing
