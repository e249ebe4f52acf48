// Presentation Manager metafiles: a metafile device context records the drawing of its PS as
// an MO:DCA document with GOCA drawing orders; the document can be played on any PS, copied,
// queried and set as bytes. Also the draw controls, boundary data, page units and the default
// view matrix that playback uses, and window device contexts.
#pragma once

#include "os2/gpi/GpiDefs.h"

using HMF = LHANDLE;

// GpiPlayMetaFile option slots and their values.
inline constexpr LONG PMF_SEGBASE = 0;
inline constexpr LONG PMF_LOADTYPE = 1;
inline constexpr LONG PMF_RESOLVE = 2;
inline constexpr LONG PMF_LCIDS = 3;
inline constexpr LONG PMF_RESET = 4;
inline constexpr LONG PMF_SUPPRESS = 5;
inline constexpr LONG PMF_COLORTABLES = 6;
inline constexpr LONG PMF_COLORREALIZABLE = 7;
inline constexpr LONG PMF_DEFAULTS = 8;
inline constexpr LONG PMF_COUNT = 9;
inline constexpr LONG LT_DEFAULT = 0;
inline constexpr LONG LT_NOMODIFY = 1;
inline constexpr LONG LT_ORIGINALVIEW = 4;
inline constexpr LONG RS_DEFAULT = 0;
inline constexpr LONG RS_NODISCARD = 1;
inline constexpr LONG LC_DEFAULT = 0;
inline constexpr LONG LC_NOLOAD = 1;
inline constexpr LONG LC_LOADDISC = 3;
inline constexpr LONG RES_DEFAULT = 0;
inline constexpr LONG RES_NORESET = 1;
inline constexpr LONG RES_RESET = 2;
inline constexpr LONG SUP_DEFAULT = 0;
inline constexpr LONG SUP_NOSUPPRESS = 1;
inline constexpr LONG SUP_SUPPRESS = 2;
inline constexpr LONG CTAB_DEFAULT = 0;
inline constexpr LONG CTAB_NOMODIFY = 1;
inline constexpr LONG CTAB_REPLACE = 3;
inline constexpr LONG CREA_DEFAULT = 0;
inline constexpr LONG CREA_REALIZE = 1;
inline constexpr LONG CREA_NOREALIZE = 2;
inline constexpr LONG DDEF_DEFAULT = 0;
inline constexpr LONG DDEF_IGNORE = 1;
inline constexpr LONG DDEF_LOADDISC = 3;

// Draw controls.
inline constexpr LONG DCTL_ERASE = 1;
inline constexpr LONG DCTL_DISPLAY = 2;
inline constexpr LONG DCTL_BOUNDARY = 3;
inline constexpr LONG DCTL_DYNAMIC = 4;
inline constexpr LONG DCTL_CORRELATE = 5;
inline constexpr LONG DCTL_ERROR = -1;
inline constexpr LONG DCTL_OFF = 0;
inline constexpr LONG DCTL_ON = 1;

// Page units (GpiCreatePS options, GpiQueryPS flags AND PS_UNITS).
inline constexpr ULONG PS_UNITS = 0x001C;
inline constexpr ULONG PU_ARBITRARY = 0x0004;
inline constexpr ULONG PU_LOMETRIC = 0x000C;
inline constexpr ULONG PU_HIMETRIC = 0x0010;
inline constexpr ULONG PU_LOENGLISH = 0x0014;
inline constexpr ULONG PU_HIENGLISH = 0x0018;
inline constexpr ULONG PU_TWIPS = 0x001C;

// GpiQueryMetaFileLength on a bad handle.
inline constexpr LONG GPI_METAERROR = -1;

// Plays the document: RES_RESET gives the PS the metafile's page units and size, SUP_SUPPRESS
// draws nothing; everything goes through the default view matrix, the draw controls and the
// boundary accumulation of the PS. *plSegCount gets the number of graphics objects, pbDesc
// (lLength bytes) the document's name, zero padded. GPI_ERROR for a bad handle or options.
LONG GpiPlayMetaFile(HPS hps, HMF hmf, LONG lCount1, const LONG* alOptarray, PLONG plSegCount, LONG lLength,
                     PSZ pbDesc);
BOOL GpiDeleteMetaFile(HMF hmf);
HMF GpiCopyMetaFile(HMF hmf);
LONG GpiQueryMetaFileLength(HMF hmf);
// The bytes from lOffset; FALSE past the end.
BOOL GpiQueryMetaFileBits(HMF hmf, LONG lOffset, LONG lLength, PBYTE pbData);
// Replaces the bytes from lOffset (0 .. the present length) on; the result must be a whole
// document the player reads, or nothing changes and the result is FALSE.
BOOL GpiSetMetaFileBits(HMF hmf, LONG lOffset, LONG lLength, const BYTE* pbBuffer);

// The draw controls govern metafile playback: with display off nothing is drawn, with
// boundary on the extent of what is played is accumulated in model space.
BOOL GpiSetDrawControl(HPS hps, LONG lControl, LONG lValue);
LONG GpiQueryDrawControl(HPS hps, LONG lControl);
BOOL GpiResetBoundaryData(HPS hps);
// Inclusive; (0, 0, 0, 0) with nothing accumulated.
BOOL GpiQueryBoundaryData(HPS hps, PRECTL prclBoundary);

// The PS's creation options with its page units; *psizlSize its page size.
ULONG GpiQueryPS(HPS hps, PSIZEL psizlSize);

// The default view matrix: M11, M12, M21, M22 are 16.16 values. GpiScale and GpiTranslate build
// matrices; TRANSFORM_ADD applies the new one after the old.
BOOL GpiSetDefaultViewMatrix(HPS hps, LONG lCount, const MATRIXLF* pmatlfArray, LONG lOptions);
BOOL GpiQueryDefaultViewMatrix(HPS hps, LONG lCount, MATRIXLF* pmatlfArray);
BOOL GpiScale(HPS hps, MATRIXLF* pmfatlfArray, LONG lOptions, const FIXED* afxScale,
              const POINTL* pptlCenter);
BOOL GpiTranslate(HPS hps, MATRIXLF* pmatlfArray, LONG lOptions, const POINTL* pptlTranslation);

// A device context drawing on a window (HWND_DESKTOP: the screen): PSes created on it paint
// the window's area of the screen.
HDC WinOpenWindowDC(HWND hwnd);
