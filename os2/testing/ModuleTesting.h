// Test support for resource modules and pointers: where the program lives, load counts, the
// records handed out, and the shape of a loaded pointer.
#pragma once

#include "os2/ModuleState.h"
#include "os2/WinPointers.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace os2::testing
{
using os2::LoadedModuleCount;
using os2::ModuleLoadCount;
using os2::OpenResourceCount;
using os2::PointerShape;
using os2::SetProgramPath;

// Hot spot and size of a pointer from WinLoadPointer; false for a handle that is not one.
inline bool QueryPointer(HPOINTER hptr, PointerShape& shape)
{
    return os2::QueryLoadedPointer(hptr, shape);
}

// The bytes of a bundle file holding the given records (type, name, bytes).
struct BundleRecord
{
    USHORT type;
    USHORT name;
    std::vector<BYTE> bytes;
};
std::vector<BYTE> MakeBundle(const std::vector<BundleRecord>& records);
void WriteHostFile(const std::string& path, const std::vector<BYTE>& bytes);
} // namespace os2::testing
