// Replacing a file of the stand-in's state whole, so that a reader sees the old file or the new
// one and never half of either, even when the writer is killed on the way.
#pragma once

#include <string>

namespace os2
{
// Writes `data` to a temporary file beside `path`, syncs it and renames it over `path`; then
// removes the temporaries of writers that ended before their rename. `step`, when given, runs
// after the sync and after the rename (tests end the process there). False when it could not
// (the temporary is removed and `path` is as it was).
bool WriteWholeFile(const std::string& path, const std::string& data, void (*step)() = nullptr);
} // namespace os2
