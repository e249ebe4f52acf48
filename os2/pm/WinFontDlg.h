// The standard font dialog: WinFontDlg builds a dialog of real controls over the stand-in's font
// catalogue (a family combo box, a style box, a size box that takes any size in points, the
// outline, underscore and strikeout boxes, a preview drawn in the chosen font, OK, Cancel and
// Help) and runs it modally under the caller's procedure, which hands what it does not handle
// to WinDefFontDlgProc. It starts from the record's family, size, weight, type and style
// flags, and on OK writes the choice back: the family name bounded by usFamilyBufLen and
// always ended, the size, the weight (5 normal, 7 bold), the italic type flag and the style
// flags. FNTS_FIXEDWIDTHONLY offers fixed-width families only.
#pragma once

#include "os2/gpi/GpiDefs.h"
#include "os2/pm/PmDefs.h"

#include <string>
#include <vector>

inline constexpr ULONG FNTS_HELPBUTTON = 0x00000001;
inline constexpr ULONG FNTS_APPLYBUTTON = 0x00000002;
inline constexpr ULONG FNTS_RESETBUTTON = 0x00000004;
inline constexpr ULONG FNTS_MODELESS = 0x00000008;
inline constexpr ULONG FNTS_INITFROMFATTRS = 0x00000010;
inline constexpr ULONG FNTS_BITMAPONLY = 0x00000020;
inline constexpr ULONG FNTS_VECTORONLY = 0x00000040;
inline constexpr ULONG FNTS_FIXEDWIDTHONLY = 0x00000080;
inline constexpr ULONG FNTS_PROPORTIONALONLY = 0x00000100;
inline constexpr ULONG FNTS_NOSYNTHESIZEDFONTS = 0x00000200;
inline constexpr ULONG FNTS_CENTER = 0x00000400;

inline constexpr ULONG FTYPE_ITALIC = 0x00000001;
inline constexpr ULONG FTYPE_ITALIC_DONT_CARE = 0x00000002;
inline constexpr ULONG FTYPE_OBLIQUE = 0x00000004;
inline constexpr ULONG FTYPE_OBLIQUE_DONT_CARE = 0x00000008;

inline constexpr USHORT DID_FONT_DIALOG = 300;
inline constexpr USHORT DID_NAME = 301;
inline constexpr USHORT DID_STYLE = 302;
inline constexpr USHORT DID_SIZE = 305;
inline constexpr USHORT DID_SAMPLE = 306;
inline constexpr USHORT DID_OUTLINE = 307;
inline constexpr USHORT DID_UNDERSCORE = 308;
inline constexpr USHORT DID_STRIKEOUT = 309;
inline constexpr USHORT DID_HELP_BUTTON = 310;
inline constexpr USHORT DID_NAME_PREFIX = 313;
inline constexpr USHORT DID_STYLE_PREFIX = 314;
inline constexpr USHORT DID_SIZE_PREFIX = 315;
inline constexpr USHORT DID_OK_BUTTON = DID_OK;
inline constexpr USHORT DID_CANCEL_BUTTON = DID_CANCEL;

struct FONTDLG
{
    ULONG cbSize; // sizeof(FONTDLG)
    HPS hpsScreen;
    HPS hpsPrinter;
    PSZ pszTitle;
    PSZ pszPreview;
    PSZ pszPtSizeList;
    PFNWP pfnDlgProc;
    PSZ pszFamilyname; // a buffer of usFamilyBufLen bytes
    FIXED fxPointSize; // 16.16
    ULONG fl;          // FNTS_ flags
    ULONG flFlags;
    ULONG flType; // FTYPE_ flags
    ULONG flTypeMask;
    ULONG flStyle; // FATTR_SEL_ flags
    ULONG flStyleMask;
    LONG clrFore;
    LONG clrBack;
    ULONG ulUser;
    LONG lReturn; // DID_OK or DID_CANCEL
    LONG lSRC;
    LONG lEmHeight;
    LONG lXHeight;
    LONG lExternalLeading;
    HMODULE hMod;
    FATTRS fAttrs;
    SHORT sNominalPointSize;
    USHORT usWeight; // 1 to 9
    USHORT usWidth;
    SHORT x;
    SHORT y;
    USHORT usDlgId;
    USHORT usFamilyBufLen;
    USHORT usReserved;
};
using PFONTDLG = FONTDLG*;

inline constexpr LONG FNTS_SUCCESSFUL = 0;
inline constexpr LONG FNTS_ERR_INVALID_DIALOG = 3;
inline constexpr LONG FNTS_ERR_INVALID_PARM = 8;

// Runs the dialog; its (no longer valid) handle when it ran, 0 for a record of another size or
// without a family buffer.
HWND WinFontDlg(HWND hwndParent, HWND hwndOwner, PFONTDLG pfntd);
MRESULT WinDefFontDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

namespace os2::pm
{
// The families the dialog offers, sorted; fixed-width ones only when asked.
std::vector<std::string> FontDialogFamilies(bool fixedOnly);
// The font dialog running on this thread, or 0.
HWND RunningFontDialog();
} // namespace os2::pm
