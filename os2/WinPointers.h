// Pointers loaded from resource modules: WinLoadPointer and WinDestroyPointer over OS/2 colour
// pointer records (a bitmap array of one or more "CP" images, each an AND/XOR mask of twice the
// height at 1 bit per pel followed by the colour image, 12-byte bitmap headers).
#pragma once

#include "os2/Os2Types.h"

#include <vector>

// The record of type RT_POINTER and the given id; 0 when the module or record is
// missing or the record is no sound colour pointer. The window argument is not looked at.
HPOINTER WinLoadPointer(HWND hwndDesktop, HMODULE hmod, ULONG idres);
BOOL WinDestroyPointer(HPOINTER hptr);

namespace os2
{
struct PointerShape
{
    SHORT hotX = 0; // from the lower left
    SHORT hotY = 0;
    USHORT width = 0;
    USHORT height = 0;
    USHORT bitCount = 0; // of the colour image
};
// Checks one pointer record; FALSE for one that is damaged (nothing read outside `size`).
BOOL ParseColorPointer(const BYTE* data, ULONG size, PointerShape& shape);
bool QueryLoadedPointer(HPOINTER hptr, PointerShape& shape);
// The record a pointer was loaded from (already checked by ParseColorPointer).
bool QueryLoadedPointerRecord(HPOINTER hptr, std::vector<BYTE>& record);
ULONG LoadedPointerCount();
} // namespace os2
