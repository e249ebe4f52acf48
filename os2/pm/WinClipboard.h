// The system clipboard: one table of formats for the whole system, opened by one thread at a
// time. Data is either a giveable shared memory block (CFI_POINTER; the clipboard takes it over
// and frees it) or a system handle (CFI_HANDLE; bitmaps and metafiles are deleted with it). An
// entry of data 0 is rendered on request: the owner gets WM_RENDERFMT on the first query and
// WM_RENDERALLFMTS when it goes. Formats other than the CF_ numbers are system atoms.
//
// On this host the data is pointer-wide (a block address does not fit 32 bits).
#pragma once

#include "os2/pm/PmDefs.h"

inline constexpr ULONG CF_TEXT = 1;
inline constexpr ULONG CF_BITMAP = 2;
inline constexpr ULONG CF_DSPTEXT = 3;
inline constexpr ULONG CF_DSPBITMAP = 4;
inline constexpr ULONG CF_METAFILE = 5;
inline constexpr ULONG CF_DSPMETAFILE = 6;
inline constexpr ULONG CF_PALETTE = 9;

inline constexpr ULONG CFI_OWNERFREE = 0x0001;
inline constexpr ULONG CFI_OWNERDISPLAY = 0x0002;
inline constexpr ULONG CFI_HANDLE = 0x0200;
inline constexpr ULONG CFI_POINTER = 0x0400;

// Waits (serving messages sent to the caller's windows) while another thread has it open.
BOOL WinOpenClipbrd(HAB hab);
BOOL WinCloseClipbrd(HAB hab);
// Sends WM_DESTROYCLIPBOARD to the owner, frees every entry and forgets the owner. Open only.
BOOL WinEmptyClipbrd(HAB hab);
// Open only, or by the owner while it renders that format. A pointer that is no shared memory
// block is refused; data that replaces an entry frees the old data.
BOOL WinSetClipbrdData(HAB hab, LHANDLE ulData, ULONG fmt, ULONG rgfFmtInfo);
// Open only. An entry still to be rendered is asked of its owner first; 0 when absent.
LHANDLE WinQueryClipbrdData(HAB hab, ULONG fmt);
// Needs no opening.
BOOL WinQueryClipbrdFmtInfo(HAB hab, ULONG fmt, PULONG prgfFmtInfo);
// Open only: the format placed after `fmt` (0: the first), 0 after the last.
ULONG WinEnumClipbrdFmts(HAB hab, ULONG fmt);
BOOL WinSetClipbrdOwner(HAB hab, HWND hwnd);
HWND WinQueryClipbrdOwner(HAB hab);

namespace os2::pm
{
// WinDestroyWindow: the owner renders everything before it goes (no lock held).
void ClipboardWindowGoing(HWND hwnd);
void ResetClipboard();
} // namespace os2::pm
