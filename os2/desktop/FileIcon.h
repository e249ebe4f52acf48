// File icons: WinSetFileIcon and WinLoadFileIcon keep a file's icon in its .ICON extended
// attribute, as the Workplace Shell does.
#pragma once

#include "os2/Os2Types.h"

#include <vector>

inline constexpr ULONG ICON_FILE = 1;     // pszFileName names an icon file
inline constexpr ULONG ICON_RESOURCE = 2; // hmod and resid name a pointer resource
inline constexpr ULONG ICON_DATA = 3;     // pIconData holds cbIconData bytes of icon data
inline constexpr ULONG ICON_CLEAR = 4;    // the file's own icon is removed

// cb is sizeof(ICONINFO) of this build (28 only where pointers have 32 bits).
struct ICONINFO
{
    ULONG cb;
    ULONG fFormat;
    PSZ pszFileName;
    HMODULE hmod;
    ULONG resid;
    ULONG cbIconData;
    PVOID pIconData;
};
using PICONINFO = ICONINFO*;

// FALSE, with the thread's error set, for a bad record, a missing file or icon file, icon data
// beyond the 16-bit length of an attribute value, or a format the stand-in cannot serve
// (ICON_RESOURCE: there are no resource modules yet).
BOOL WinSetFileIcon(PCSZ pszFileName, const ICONINFO* pIcnInfo);
// The icon of the file's .ICON attribute as a handle; 0 when the file has none (the stand-in has
// no default icons) or cannot be read.
HPOINTER WinLoadFileIcon(PCSZ pszFileName, BOOL fPrivate);
BOOL WinFreeFileIcon(HPOINTER hptr);

namespace os2
{
// The icon data behind a handle of WinLoadFileIcon.
bool FileIconData(HPOINTER icon, std::vector<BYTE>& data);
void ResetFileIcons();
} // namespace os2
