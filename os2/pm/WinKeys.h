// Keyboard input: the virtual keys, the packing of WM_CHAR and the way a key travels.
//
// WM_CHAR: mp1 = key flags (KC_, low word), repeat count (third byte), scan code (high byte);
// mp2 = character (low word), virtual key (high word). A key is queued as input for the focus
// window as of the moment it is taken from the queue. When a queue hands out a WM_CHAR it first
// sends WM_TRANSLATEACCEL (mp1 the QMSG) to that window; the default procedure passes it on to
// the parent up to the frame, whose answer TRUE means the QMSG was rewritten (an accelerator
// turned it into a command) and that is what the caller gets. A WM_CHAR that a window leaves
// to the default procedure goes on to its owner.
#pragma once

#include "os2/pm/PmDefs.h"

inline constexpr USHORT KC_LONEKEY = 0x0100;
inline constexpr USHORT KC_DEADKEY = 0x0200;
inline constexpr USHORT KC_COMPOSITE = 0x0400;
inline constexpr USHORT KC_INVALIDCOMP = 0x0800;
inline constexpr USHORT KC_TOGGLE = 0x1000;
inline constexpr USHORT KC_INVALIDCHAR = 0x2000;

inline constexpr USHORT VK_BREAK = 0x04;
inline constexpr USHORT VK_ALTGRAF = 0x0C;
inline constexpr USHORT VK_PAUSE = 0x0D;
inline constexpr USHORT VK_PRINTSCRN = 0x19;
inline constexpr USHORT VK_SCRLLOCK = 0x1C;
inline constexpr USHORT VK_NUMLOCK = 0x1D;
inline constexpr USHORT VK_SYSRQ = 0x1F;
inline constexpr USHORT VK_F24 = 0x37;
inline constexpr USHORT VK_ENDDRAG = 0x38;

// Packs and unpacks WM_CHAR's parameters.
inline MPARAM CharMp1(USHORT fs, UCHAR repeat, UCHAR scan)
{
    return MPFROMLONG(static_cast<ULONG>(fs) | (static_cast<ULONG>(repeat) << 16) |
                      (static_cast<ULONG>(scan) << 24));
}
inline MPARAM CharMp2(USHORT ch, USHORT vk)
{
    return MPFROM2SHORT(ch, vk);
}
inline USHORT CharFlags(MPARAM mp1)
{
    return SHORT1FROMMP(mp1);
}
inline UCHAR CharRepeat(MPARAM mp1)
{
    return static_cast<UCHAR>(LONGFROMMP(mp1) >> 16);
}
inline UCHAR CharScan(MPARAM mp1)
{
    return static_cast<UCHAR>(LONGFROMMP(mp1) >> 24);
}
inline USHORT CharCode(MPARAM mp2)
{
    return SHORT1FROMMP(mp2);
}
inline USHORT CharVKey(MPARAM mp2)
{
    return SHORT2FROMMP(mp2);
}

namespace os2::pm
{
// The scan code of a virtual key or, with vk 0, of a character on a US keyboard (0 for none).
UCHAR ScanCodeOf(USHORT vk, char ch);
} // namespace os2::pm
