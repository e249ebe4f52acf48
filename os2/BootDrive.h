// Where the boot drive C: lives on the host.
#pragma once

#include <string>

namespace os2
{
// Host path of the root directory of the boot drive C: (<root>/c); never ends in a slash.
// The one place that knows it until the drive table takes over.
std::string BootDriveHostRoot();
} // namespace os2
