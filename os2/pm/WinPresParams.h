// Presentation parameters: a window's own font and colours, set by its owner or the program and
// honoured by the standard controls when they paint and measure. A window without one of its
// own takes its owner's (or, where it has no owner, its parent's) unless asked not to.
#pragma once

#include "os2/Os2Types.h"
#include "os2/pm/PmDefs.h"

#include <string>

// RGB colours (4 bytes, 0x00RRGGBB) and their colour-index forms (4 bytes, a CLR_ or SYSCLR_ index).
inline constexpr ULONG PP_FOREGROUNDCOLOR = 1;
inline constexpr ULONG PP_FOREGROUNDCOLORINDEX = 2;
inline constexpr ULONG PP_BACKGROUNDCOLOR = 3;
inline constexpr ULONG PP_BACKGROUNDCOLORINDEX = 4;
// "points.face", NUL included, e.g. "8.Helv".
inline constexpr ULONG PP_FONTNAMESIZE = 15;

// WinQueryPresParam: the window's own only; id1 or id2 wanted as a colour index.
inline constexpr ULONG QPF_NOINHERIT = 0x0001;
inline constexpr ULONG QPF_ID1COLORINDEX = 0x0002;
inline constexpr ULONG QPF_ID2COLORINDEX = 0x0004;

// Sent to a window (mp1: the id) whose parameter changed, and to the windows taking it from it.
inline constexpr ULONG WM_PRESPARAMCHANGED = 0x001E;

BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam);
// The first of id1 and id2 (0: none) the window has, or takes from its owner: copied into the
// buffer (cut to cbBuf), its id in *pulId; returns the bytes copied, 0 when none is found.
ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cbBuf, PVOID pbBuf, ULONG fs);
BOOL WinRemovePresParam(HWND hwnd, ULONG id);

namespace os2::pm
{
// What the controls ask: the colour (an index for the window's presentation space) to use in
// place of `normal`, foreground or background; `normal` when none is set.
LONG PresForeground(HWND hwnd, HPS hps, LONG normal);
LONG PresBackground(HWND hwnd, HPS hps, LONG normal);
// The font of PP_FONTNAMESIZE, "" when none is set.
std::string PresFontNameSize(HWND hwnd);
// Selects the font named "points.face" into the space as logical font `id`; false when the
// text names none the catalogue holds.
bool SelectPresFont(HPS hps, const std::string& nameSize, LONG id);
} // namespace os2::pm
