// Presentation Manager graphics: device contexts, presentation spaces, attribute bundles,
// bitmaps, regions, fonts and the spooler records, with their documented values.
#pragma once

#include "os2/pm/PmDefs.h"

using HRGN = LHANDLE;
using HPAL = LHANDLE;
using FIXED = LONG;
using PFIXED = FIXED*;

// Builds a 16.16 fixed-point number. MAKEFIXED(1, 0x8000) gives 0x00018000, which is 1.5. The
// fraction always counts upwards, so -1.5 is written as MAKEFIXED(-2, 0x8000), giving 0xFFFE8000.
inline constexpr FIXED MAKEFIXED(LONG whole, USHORT fraction)
{
    // The shift is done unsigned so that a negative whole part moves as a plain bit pattern. Whole
    // parts outside -32768..32767 lose their upper bits here without any error.
    return static_cast<FIXED>(static_cast<ULONG>(whole) << 16 | fraction);
}

struct SIZEL
{
    LONG cx;
    LONG cy;
};
using PSIZEL = SIZEL*;

// Maps the unit circle to an ellipse: x' = P*x + R*y and y' = S*x + Q*y. P = Q = 1 with R = S = 0
// leaves a circle, and P = 2 doubles its width.
struct ARCPARAMS
{
    LONG lP;
    LONG lQ;
    LONG lR;
    LONG lS;
};

// Holds a count and a bare pointer, so the points must stay alive and in place for as long as the
// polygon is in use.
struct POLYGON
{
    ULONG ulPoints;
    PPOINTL aPointl;
};

// The number formats are mixed: the four M11..M22 elements are 16.16 fixed, the rest are whole
// numbers. Identity therefore has 65536 in fxM11 and fxM22 but plain 1 in lM33. Points are row
// vectors, x' = x*M11 + y*M21 + M31, so with lM31 = 10 the point (5, 0) lands on (15, 0).
struct MATRIXLF
{
    FIXED fxM11;
    FIXED fxM12;
    LONG lM13;
    FIXED fxM21;
    FIXED fxM22;
    LONG lM23;
    LONG lM31;
    LONG lM32;
    LONG lM33;
};

// Both members are 16.16 fixed, unlike SIZEL. A width of 12 is stored as 12 * 65536 = 786432; a
// plain 12 would be a tiny fraction of one unit.
struct SIZEF
{
    FIXED cx;
    FIXED cy;
};

// A direction as a vector; only its direction counts.
struct GRADIENTL
{
    LONG x;
    LONG y;
};

// Device contexts.
inline constexpr LONG OD_QUEUED = 2;
inline constexpr LONG OD_DIRECT = 5;
inline constexpr LONG OD_INFO = 6;
inline constexpr LONG OD_METAFILE = 7;
// QueryDevOpenRecord returns false for this type and for OD_METAFILE; it answers for queued,
// direct and information contexts.
inline constexpr LONG OD_MEMORY = 8;

// Callers pass this as a PDEVOPENDATA, an array of pointers, with a count of how many leading
// members are filled in. The order and the pointer-only members are therefore part of the
// interface. A count of 4 covers the address, driver name, driver data and data type, and nothing
// after them may be read.
struct DEVOPENSTRUC
{
    PCSZ pszLogAddress;
    PCSZ pszDriverName;
    PVOID pdriv;
    PCSZ pszDataType;
    PCSZ pszComment;
    PCSZ pszQueueProcName;
    PCSZ pszQueueProcParams;
    PCSZ pszSpoolerParams;
    PCSZ pszNetworkParams;
};
using PDEVOPENDATA = const PCSZ*;

// A failed open is the zero handle here, whereas HBM_ERROR and HRGN_ERROR are all ones, so the
// tests for failure are not interchangeable.
inline constexpr HDC DEV_ERROR = 0;
inline constexpr LONG DEV_OK = 1;
inline constexpr LONG CAPS_FAMILY = 0;
inline constexpr LONG CAPS_TECHNOLOGY = 2;
inline constexpr LONG CAPS_HEIGHT = 4;
inline constexpr LONG CAPS_WIDTH = 5;
inline constexpr LONG CAPS_VERTICAL_RESOLUTION = 8;
inline constexpr LONG CAPS_HORIZONTAL_RESOLUTION = 9;
inline constexpr LONG CAPS_CHAR_HEIGHT = 10;
inline constexpr LONG CAPS_CHAR_WIDTH = 11;
inline constexpr LONG CAPS_COLORS = 14;
inline constexpr LONG CAPS_COLOR_PLANES = 15;
inline constexpr LONG CAPS_COLOR_BITCOUNT = 16;
inline constexpr LONG CAPS_COLOR_TABLE_SUPPORT = 17;
inline constexpr LONG CAPS_PHYS_COLORS = 33;
inline constexpr LONG CAPS_HORIZONTAL_FONT_RES = 37;
inline constexpr LONG CAPS_VERTICAL_FONT_RES = 38;
// One more than the highest item number, 38, so an array of this many LONGs has a slot for each
// item counted from 0.
inline constexpr LONG CAPS_ITEM_COUNT = 39;
// This and the next are values reported for CAPS_TECHNOLOGY, not item numbers, although 2 is also
// the number of that item.
inline constexpr LONG CAPS_TECH_RASTER_DISPLAY = 2;
inline constexpr LONG CAPS_TECH_RASTER_PRINTER = 3;

// Presentation spaces.
inline constexpr ULONG PU_PELS = 0x0008;
inline constexpr ULONG GPIT_MICRO = 0x1000;
// Zero, like GPIA_NOASSOC, so it cannot be found with a bit test; check that GPIT_MICRO or
// GPIA_ASSOC is absent instead.
inline constexpr ULONG GPIT_NORMAL = 0x0000;
inline constexpr ULONG GPIA_ASSOC = 0x4000;
inline constexpr ULONG GPIA_NOASSOC = 0x0000;
inline constexpr LONG GPI_ERROR = 0;
inline constexpr LONG GPI_OK = 1;
// Non-zero, so code that treats the result as a truth value would take this error for success.
// Compare with GPI_OK or test for both errors.
inline constexpr LONG GPI_ALTERROR = -1;

// The error ids a failing graphics call leaves for WinGetLastError; faulty arguments other than
// handles report PMERR_INVALID_PARAMETERS.
inline constexpr USHORT PMERR_INV_HBITMAP = 0x207B;
inline constexpr USHORT PMERR_INV_HDC = 0x207C;
inline constexpr USHORT PMERR_INV_HPS = 0x207F;
inline constexpr USHORT PMERR_INV_HRGN = 0x2080;

// Colours.
inline constexpr LONG CLR_ERROR = -255;
inline constexpr LONG CLR_DEFAULT = -3;
inline constexpr LONG CLR_WHITE = -2;
inline constexpr LONG CLR_BLACK = -1;
// From here to CLR_PALEGRAY the values 0 to 15 are positions in the default colour table, which
// GpiQueryColorIndex searches in ascending order when the PS's own table has no match. Renumbering
// one of them would make it name another table entry.
inline constexpr LONG CLR_BACKGROUND = 0;
inline constexpr LONG CLR_BLUE = 1;
inline constexpr LONG CLR_RED = 2;
inline constexpr LONG CLR_PINK = 3;
inline constexpr LONG CLR_GREEN = 4;
inline constexpr LONG CLR_CYAN = 5;
inline constexpr LONG CLR_YELLOW = 6;
inline constexpr LONG CLR_NEUTRAL = 7;
inline constexpr LONG CLR_DARKGRAY = 8;
inline constexpr LONG CLR_DARKBLUE = 9;
inline constexpr LONG CLR_DARKRED = 10;
inline constexpr LONG CLR_DARKPINK = 11;
inline constexpr LONG CLR_DARKGREEN = 12;
inline constexpr LONG CLR_DARKCYAN = 13;
inline constexpr LONG CLR_BROWN = 14;
inline constexpr LONG CLR_PALEGRAY = 15;
// GpiCreateLogColorTable acts on this before it looks at the format, so together with
// LCOLF_DEFAULT it simply empties the table and leaves RGB mode.
inline constexpr ULONG LCOL_RESET = 0x0001;
inline constexpr LONG LCOLF_DEFAULT = 0;
// The array holds index and colour in turn, and the count is of LONGs, not pairs: {5, 0xFF0000, 9,
// 0x00FF00} with count 4 sets entries 5 and 9. An odd count is refused.
inline constexpr LONG LCOLF_INDRGB = 1;
// Colours go to successive indexes from the start value: start 16 with three colours sets 16, 17
// and 18. It is also the one format WinSetSysColors accepts.
inline constexpr LONG LCOLF_CONSECRGB = 2;
// Switches the PS to direct RGB and drops its table; from then on GpiQueryColorIndex hands a
// colour back as its own index.
inline constexpr LONG LCOLF_RGB = 3;
// GpiCreateLogColorTable answers this format with PMERR_INVALID_PARAMETERS.
inline constexpr LONG LCOLF_PALETTE = 4;

// Mixes.
inline constexpr LONG FM_ERROR = -1;
inline constexpr LONG FM_DEFAULT = 0;
inline constexpr LONG FM_OR = 1;
inline constexpr LONG FM_OVERPAINT = 2;
inline constexpr LONG FM_XOR = 4;
inline constexpr LONG FM_LEAVEALONE = 5;
inline constexpr LONG FM_AND = 6;
// The order of the words tells which operand is inverted. With source 1100 and destination 1010,
// FM_SUBTRACT (not source, and destination) gives 0010, FM_MASKSRCNOT (source and not destination)
// 0100, FM_MERGESRCNOT 1101 and FM_MERGENOTSRC 1011.
inline constexpr LONG FM_SUBTRACT = 7;
inline constexpr LONG FM_MASKSRCNOT = 8;
inline constexpr LONG FM_ZERO = 9;
inline constexpr LONG FM_NOTMERGESRC = 10;
inline constexpr LONG FM_NOTXORSRC = 11;
inline constexpr LONG FM_INVERT = 12;
inline constexpr LONG FM_MERGESRCNOT = 13;
inline constexpr LONG FM_NOTCOPYSRC = 14;
inline constexpr LONG FM_MERGENOTSRC = 15;
inline constexpr LONG FM_NOTMASKSRC = 16;
inline constexpr LONG FM_ONE = 17;
// Each background mix listed here has the same number as the foreground mix of that name, so the
// two sets must stay in step.
inline constexpr LONG BM_DEFAULT = 0;
inline constexpr LONG BM_OR = 1;
inline constexpr LONG BM_OVERPAINT = 2;
inline constexpr LONG BM_XOR = 4;
inline constexpr LONG BM_LEAVEALONE = 5;
inline constexpr LONG BM_AND = 6;
inline constexpr LONG BM_INVERT = 12;

// Line attributes.
inline constexpr LONG LINETYPE_DEFAULT = 0;
inline constexpr LONG LINETYPE_DOT = 1;
inline constexpr LONG LINETYPE_SHORTDASH = 2;
inline constexpr LONG LINETYPE_DASHDOT = 3;
inline constexpr LONG LINETYPE_DOUBLEDOT = 4;
inline constexpr LONG LINETYPE_LONGDASH = 5;
inline constexpr LONG LINETYPE_DASHDOUBLEDOT = 6;
inline constexpr LONG LINETYPE_SOLID = 7;
inline constexpr LONG LINETYPE_INVISIBLE = 8;
inline constexpr LONG LINETYPE_ALTERNATE = 9;
inline constexpr LONG LINEEND_DEFAULT = 0;
inline constexpr LONG LINEEND_FLAT = 1;
inline constexpr LONG LINEEND_SQUARE = 2;
inline constexpr LONG LINEEND_ROUND = 3;
inline constexpr LONG LINEJOIN_DEFAULT = 0;
inline constexpr LONG LINEJOIN_BEVEL = 1;
inline constexpr LONG LINEJOIN_ROUND = 2;
inline constexpr LONG LINEJOIN_MITRE = 3;

// Pattern symbols.
inline constexpr LONG PATSYM_DEFAULT = 0;
inline constexpr LONG PATSYM_DENSE1 = 1;
inline constexpr LONG PATSYM_DENSE2 = 2;
inline constexpr LONG PATSYM_DENSE5 = 5;
inline constexpr LONG PATSYM_DENSE7 = 7;
inline constexpr LONG PATSYM_DENSE8 = 8;
inline constexpr LONG PATSYM_VERT = 9;
inline constexpr LONG PATSYM_HORIZ = 10;
inline constexpr LONG PATSYM_DIAG1 = 11;
inline constexpr LONG PATSYM_DIAG2 = 12;
inline constexpr LONG PATSYM_DIAG3 = 13;
inline constexpr LONG PATSYM_DIAG4 = 14;
inline constexpr LONG PATSYM_NOSHADE = 15;
inline constexpr LONG PATSYM_SOLID = 16;
inline constexpr LONG PATSYM_HALFTONE = 17;
inline constexpr LONG PATSYM_HATCH = 18;
inline constexpr LONG PATSYM_DIAGHATCH = 19;
inline constexpr LONG PATSYM_BLANK = 64;
inline constexpr LONG LCID_DEFAULT = 0;

// Attribute bundles.
inline constexpr LONG PRIM_LINE = 1;
// The primitive number decides which bundle struct an untyped attribute pointer is read as, so the
// number and the struct passed must match: PRIM_CHAR goes with CHARBUNDLE, PRIM_AREA with
// AREABUNDLE.
inline constexpr LONG PRIM_CHAR = 2;
inline constexpr LONG PRIM_MARKER = 3;
inline constexpr LONG PRIM_AREA = 4;
inline constexpr LONG PRIM_IMAGE = 5;
// The lowest four bits mean colour, back colour, mix and back mix in all four mask families. From
// 0x0010 upwards they part ways: that bit is the width for lines but the set for areas and
// characters, so a mask must come from the family of its primitive.
inline constexpr ULONG LBB_COLOR = 0x0001;
inline constexpr ULONG LBB_BACK_COLOR = 0x0002;
inline constexpr ULONG LBB_MIX_MODE = 0x0004;
inline constexpr ULONG LBB_BACK_MIX_MODE = 0x0008;
inline constexpr ULONG LBB_WIDTH = 0x0010;
inline constexpr ULONG LBB_GEOM_WIDTH = 0x0020;
inline constexpr ULONG LBB_TYPE = 0x0040;
inline constexpr ULONG LBB_END = 0x0080;
inline constexpr ULONG LBB_JOIN = 0x0100;
inline constexpr ULONG ABB_COLOR = 0x0001;
inline constexpr ULONG ABB_BACK_COLOR = 0x0002;
inline constexpr ULONG ABB_MIX_MODE = 0x0004;
inline constexpr ULONG ABB_BACK_MIX_MODE = 0x0008;
inline constexpr ULONG ABB_SET = 0x0010;
inline constexpr ULONG ABB_SYMBOL = 0x0020;
inline constexpr ULONG ABB_REF_POINT = 0x0040;
inline constexpr ULONG CBB_COLOR = 0x0001;
inline constexpr ULONG CBB_BACK_COLOR = 0x0002;
inline constexpr ULONG CBB_MIX_MODE = 0x0004;
inline constexpr ULONG CBB_BACK_MIX_MODE = 0x0008;
inline constexpr ULONG CBB_SET = 0x0010;
inline constexpr ULONG CBB_MODE = 0x0020;
inline constexpr ULONG CBB_BOX = 0x0040;
inline constexpr ULONG CBB_ANGLE = 0x0080;
inline constexpr ULONG IBB_COLOR = 0x0001;
inline constexpr ULONG IBB_BACK_COLOR = 0x0002;
inline constexpr ULONG IBB_MIX_MODE = 0x0004;
inline constexpr ULONG IBB_BACK_MIX_MODE = 0x0008;

// The four bundles begin with the same colour and mix fields in the same order. A mask of LBB_
// bits says which fields count, so the others need not be filled in. The mixes are unsigned 16-bit
// here: FM_ERROR stored in one would turn into 65535.
struct LINEBUNDLE
{
    LONG lColor;
    LONG lBackColor;
    USHORT usMixMode;
    USHORT usBackMixMode;
    // A 16.16 multiplier of the normal line width, whereas lGeomWidth is a whole number of world
    // units; a normal cosmetic line has 65536 here.
    FIXED fxWidth;
    LONG lGeomWidth;
    USHORT usType;
    USHORT usEnd;
    USHORT usJoin;
    USHORT usReserved;
};

struct AREABUNDLE
{
    LONG lColor;
    LONG lBackColor;
    USHORT usMixMode;
    USHORT usBackMixMode;
    USHORT usSet;
    // A PATSYM_ value only while usSet is LCID_DEFAULT; with another set it is looked up in that
    // set.
    USHORT usSymbol;
    POINTL ptlRefPoint;
};

struct CHARBUNDLE
{
    LONG lColor;
    LONG lBackColor;
    USHORT usMixMode;
    USHORT usBackMixMode;
    USHORT usSet;
    USHORT usPrecision;
    SIZEF sizfxCell;
    // A direction vector, not an angle in degrees: (1, 1) and (10, 10) both slope the text upwards
    // at 45 degrees.
    POINTL ptlAngle;
    POINTL ptlShear;
    USHORT usDirection;
    USHORT usTextAlign;
    FIXED fxExtra;
    FIXED fxBreakExtra;
};

struct IMAGEBUNDLE
{
    LONG lColor;
    LONG lBackColor;
    USHORT usMixMode;
    USHORT usBackMixMode;
};

// Drawing.
inline constexpr LONG DRO_FILL = 1;
inline constexpr LONG DRO_OUTLINE = 2;
// The union of the two bits above, 1 | 2 = 3, so fill and outline can be tested separately.
inline constexpr LONG DRO_OUTLINEFILL = 3;
inline constexpr ULONG POLYGON_NOBOUNDARY = 0x0000;
inline constexpr ULONG POLYGON_BOUNDARY = 0x0001;
inline constexpr ULONG POLYGON_ALTERNATE = 0x0000;
inline constexpr ULONG POLYGON_WINDING = 0x0002;
inline constexpr ULONG POLYGON_INCL = 0x0000;
// The bit is set to exclude the boundary, while for paths the same value 8 (FPATH_INCL) includes
// it. Passing one family's flags to the other call reverses the meaning.
inline constexpr ULONG POLYGON_EXCL = 0x0008;
inline constexpr LONG FPATH_ALTERNATE = 0;
inline constexpr LONG FPATH_WINDING = 2;
inline constexpr LONG FPATH_EXCL = 0;
inline constexpr LONG FPATH_INCL = 8;
inline constexpr LONG SCP_ALTERNATE = 0;
inline constexpr LONG SCP_WINDING = 2;
inline constexpr LONG SCP_AND = 4;
inline constexpr LONG SCP_RESET = 0;
inline constexpr LONG TRANSFORM_REPLACE = 0;
inline constexpr LONG TRANSFORM_ADD = 1;
// The new matrix is applied before the existing one, while TRANSFORM_ADD applies it after. With an
// existing scale of 2 and a new shift of 10, x = 1 becomes (1 + 10) * 2 = 22 here, but 1 * 2 + 10
// = 12 with TRANSFORM_ADD.
inline constexpr LONG TRANSFORM_PREEMPT = 2;

// Bitmaps and blits.
inline constexpr HBITMAP HBM_ERROR = static_cast<HBITMAP>(-1);
// Each code is the truth table of its operation, found by applying it to pattern 0xF0, source 0xCC
// and destination 0xAA. Source and destination gives 0xCC & 0xAA = 0x88, ROP_SRCAND; not source,
// or destination gives 0x33 | 0xAA = 0xBB, ROP_MERGEPAINT.
inline constexpr LONG ROP_SRCCOPY = 0xCC;
inline constexpr LONG ROP_SRCPAINT = 0xEE;
inline constexpr LONG ROP_SRCAND = 0x88;
inline constexpr LONG ROP_SRCINVERT = 0x66;
inline constexpr LONG ROP_SRCERASE = 0x44;
inline constexpr LONG ROP_NOTSRCCOPY = 0x33;
inline constexpr LONG ROP_NOTSRCERASE = 0x11;
inline constexpr LONG ROP_MERGECOPY = 0xC0;
inline constexpr LONG ROP_MERGEPAINT = 0xBB;
inline constexpr LONG ROP_PATCOPY = 0xF0;
inline constexpr LONG ROP_PATPAINT = 0xFB;
inline constexpr LONG ROP_PATINVERT = 0x5A;
inline constexpr LONG ROP_DSTINVERT = 0x55;
inline constexpr LONG ROP_ZERO = 0x00;
inline constexpr LONG ROP_ONE = 0xFF;
inline constexpr ULONG BBO_OR = 0;
inline constexpr ULONG BBO_AND = 1;
inline constexpr ULONG BBO_IGNORE = 2;
inline constexpr LONG RGN_ERROR = 0;
// An empty region is a successful result; only zero, RGN_ERROR, is a failure.
inline constexpr LONG RGN_NULL = 1;
inline constexpr LONG RGN_RECT = 2;
inline constexpr LONG RGN_COMPLEX = 3;
inline constexpr HRGN HRGN_ERROR = static_cast<HRGN>(-1);
inline constexpr ULONG DBM_NORMAL = 0x0000;
inline constexpr ULONG DBM_INVERT = 0x0001;
inline constexpr ULONG DBM_HALFTONE = 0x0002;
inline constexpr ULONG DBM_STRETCH = 0x0004;
inline constexpr ULONG DBM_IMAGEATTRS = 0x0008;
inline constexpr ULONG CBM_INIT = 0x0004;
inline constexpr ULONG DP_NORMAL = 0x0000;
// Halftone and invert have swapped values against the DBM_ flags: halftone is 1 here but 2 there,
// so flags cannot be passed from one family to the other unchanged.
inline constexpr ULONG DP_HALFTONED = 0x0001;
inline constexpr ULONG DP_INVERTED = 0x0002;

// cbFix states how much of the struct is present, so a caller may stop early; the part up to and
// including cBitCount is 16 bytes. Pel rows described by it are padded to four bytes: 10 pels of
// 24 bits are 240 bits, which take 32 bytes instead of 30.
struct BITMAPINFOHEADER2
{
    ULONG cbFix;
    ULONG cx;
    ULONG cy;
    USHORT cPlanes;
    USHORT cBitCount;
    ULONG ulCompression;
    ULONG cbImage;
    ULONG cxResolution;
    ULONG cyResolution;
    ULONG cclrUsed;
    ULONG cclrImportant;
    USHORT usUnits;
    USHORT usReserved;
    USHORT usRecording;
    USHORT usRendering;
    ULONG cSize1;
    ULONG cSize2;
    ULONG ulColorEncoding;
    ULONG ulIdentifier;
};
static_assert(sizeof(BITMAPINFOHEADER2) == 64);

// Blue comes first, so on a little-endian machine the four bytes read as a ULONG are 0x00RRGGBB,
// the layout of the LONG colours. Pure red is {0, 0, 255, 0}, or 0x00FF0000.
struct RGB2
{
    BYTE bBlue;
    BYTE bGreen;
    BYTE bRed;
    BYTE fcOptions;
};

struct BITMAPINFO2
{
    ULONG cbFix;
    ULONG cx;
    ULONG cy;
    USHORT cPlanes;
    USHORT cBitCount;
    ULONG ulCompression;
    ULONG cbImage;
    ULONG cxResolution;
    ULONG cyResolution;
    ULONG cclrUsed;
    ULONG cclrImportant;
    USHORT usUnits;
    USHORT usReserved;
    USHORT usRecording;
    USHORT usRendering;
    ULONG cSize1;
    ULONG cSize2;
    ULONG ulColorEncoding;
    ULONG ulIdentifier;
    // Only the first entry of a table whose length depends on the bit count. A 16-colour bitmap
    // with the full 64-byte header needs 64 + 16 * 4 = 128 bytes, so sizeof, which is 68, is not
    // enough to allocate or copy one.
    RGB2 argbColor[1];
};

// Fonts.
inline constexpr ULONG QF_PUBLIC = 0x0001;
inline constexpr ULONG QF_PRIVATE = 0x0002;
// Despite the shared prefix these are no mixes. This bit belongs to fsType and FM_DEFN_OUTLINE to
// fsDefn; both are 1, so testing the wrong field compiles and gives a wrong answer.
inline constexpr USHORT FM_TYPE_FIXED = 0x0001;
inline constexpr USHORT FM_DEFN_OUTLINE = 0x0001;
inline constexpr USHORT FM_DEFN_GENERIC = 0x8000;

struct PANOSE
{
    BYTE bFamilyType;
    BYTE bSerifStyle;
    BYTE bWeight;
    BYTE bProportion;
    BYTE bContrast;
    BYTE bStrokeVariation;
    BYTE bArmStyle;
    BYTE bLetterform;
    BYTE bMidline;
    BYTE bXHeight;
    BYTE fbPassedISO;
    BYTE fbFailedISO;
};

struct FONTMETRICS
{
    CHAR szFamilyname[32];
    CHAR szFacename[32];
    USHORT idRegistry;
    USHORT usCodePage;
    LONG lEmHeight;
    LONG lXHeight;
    LONG lMaxAscender;
    LONG lMaxDescender;
    LONG lLowerCaseAscent;
    LONG lLowerCaseDescent;
    LONG lInternalLeading;
    LONG lExternalLeading;
    LONG lAveCharWidth;
    LONG lMaxCharInc;
    LONG lEmInc;
    LONG lMaxBaselineExt;
    SHORT sCharSlope;
    SHORT sInlineDir;
    SHORT sCharRot;
    USHORT usWeightClass;
    USHORT usWidthClass;
    SHORT sXDeviceRes;
    SHORT sYDeviceRes;
    SHORT sFirstChar;
    SHORT sLastChar;
    SHORT sDefaultChar;
    SHORT sBreakChar;
    // Point sizes are in tenths of a point: a 12-point font has 120 here.
    SHORT sNominalPointSize;
    SHORT sMinimumPointSize;
    SHORT sMaximumPointSize;
    USHORT fsType;
    USHORT fsDefn;
    USHORT fsSelection;
    USHORT fsCapabilities;
    LONG lSubscriptXSize;
    LONG lSubscriptYSize;
    LONG lSubscriptXOffset;
    LONG lSubscriptYOffset;
    LONG lSuperscriptXSize;
    LONG lSuperscriptYSize;
    LONG lSuperscriptXOffset;
    LONG lSuperscriptYOffset;
    LONG lUnderscoreSize;
    LONG lUnderscorePosition;
    LONG lStrikeoutSize;
    LONG lStrikeoutPosition;
    SHORT sKerningPairs;
    SHORT sFamilyClass;
    LONG lMatch;
    LONG FamilyNameAtom;
    LONG FaceNameAtom;
    PANOSE panose;
};
// Guards the binary layout: 64 bytes of names, 27 LONGs, 22 shorts and 12 bytes of PANOSE make 64
// + 108 + 44 + 12 = 228 with no padding. A field added or widened breaks callers that step through
// arrays of metrics by this size.
static_assert(sizeof(FONTMETRICS) == 228);

// Logical fonts and text output.
inline constexpr USHORT FATTR_SEL_ITALIC = 0x0001;
inline constexpr USHORT FATTR_SEL_UNDERSCORE = 0x0002;
inline constexpr USHORT FATTR_SEL_OUTLINE = 0x0008;
inline constexpr USHORT FATTR_SEL_STRIKEOUT = 0x0010;
inline constexpr USHORT FATTR_SEL_BOLD = 0x0020;
inline constexpr USHORT FATTR_TYPE_KERNING = 0x0004;
inline constexpr USHORT FATTR_FONTUSE_NOMIX = 0x0002;
// Asks for a font built from outlines, which can be scaled; FATTR_SEL_OUTLINE instead asks for
// hollow letters. They go into different fields, fsFontUse and fsSelection.
inline constexpr USHORT FATTR_FONTUSE_OUTLINE = 0x0004;
inline constexpr USHORT FATTR_FONTUSE_TRANSFORMABLE = 0x0008;
inline constexpr LONG FONT_DEFAULT = 1;
// The requested font was found. FONT_DEFAULT is non-zero as well but means the default font took
// its place, so a check for failure alone does not notice the substitution.
inline constexpr LONG FONT_MATCH = 2;

struct FATTRS
{
    USHORT usRecordLength;
    USHORT fsSelection;
    // A non-zero value taken from FONTMETRICS names one particular font; zero leaves the choice to
    // the face name and sizes.
    LONG lMatch;
    CHAR szFacename[32];
    USHORT idRegistry;
    USHORT usCodePage;
    LONG lMaxBaselineExt;
    LONG lAveCharWidth;
    USHORT fsType;
    USHORT fsFontUse;
};
static_assert(sizeof(FATTRS) == 56);

struct KERNINGPAIRS
{
    SHORT sFirstChar;
    SHORT sSecondChar;
    LONG lKerningAmount;
};
static_assert(sizeof(KERNINGPAIRS) == 8);

inline constexpr ULONG CHS_OPAQUE = 0x0001;
inline constexpr ULONG CHS_VECTOR = 0x0002;
inline constexpr ULONG CHS_LEAVEPOS = 0x0008;
inline constexpr ULONG CHS_CLIP = 0x0010;
inline constexpr ULONG CHS_UNDERSCORE = 0x0200;
inline constexpr ULONG CHS_STRIKEOUT = 0x0400;

inline constexpr LONG TXTBOX_TOPLEFT = 0;
inline constexpr LONG TXTBOX_BOTTOMLEFT = 1;
inline constexpr LONG TXTBOX_TOPRIGHT = 2;
inline constexpr LONG TXTBOX_BOTTOMRIGHT = 3;
// The point where a following string would start, not a corner of the box. It is the fifth entry,
// so arrays need TXTBOX_COUNT points even if only the corners are of interest.
inline constexpr LONG TXTBOX_CONCAT = 4;
inline constexpr LONG TXTBOX_COUNT = 5;

// WinDrawText.
inline constexpr ULONG DT_LEFT = 0x0000;
// Measures without drawing: the rectangle passed in is changed to the extent of the text.
inline constexpr ULONG DT_QUERYEXTENT = 0x0002;
inline constexpr ULONG DT_UNDERSCORE = 0x0010;
inline constexpr ULONG DT_STRIKEOUT = 0x0020;
inline constexpr ULONG DT_TEXTATTRS = 0x0040;
inline constexpr ULONG DT_EXTERNALLEADING = 0x0080;
inline constexpr ULONG DT_CENTER = 0x0100;
inline constexpr ULONG DT_RIGHT = 0x0200;
// Zero, like DT_LEFT: top and left apply whenever no other alignment bit is set, and neither can
// be tested with &.
inline constexpr ULONG DT_TOP = 0x0000;
inline constexpr ULONG DT_VCENTER = 0x0400;
inline constexpr ULONG DT_BOTTOM = 0x0800;
inline constexpr ULONG DT_HALFTONE = 0x1000;
inline constexpr ULONG DT_MNEMONIC = 0x2000;
inline constexpr ULONG DT_WORDBREAK = 0x4000;
inline constexpr ULONG DT_ERASERECT = 0x8000;

// System colours (WinQuerySysColor indexes).
inline constexpr LONG SYSCLR_SHADOWHILITEBGND = -50;
inline constexpr LONG SYSCLR_SHADOWHILITEFGND = -49;
inline constexpr LONG SYSCLR_SHADOWTEXT = -48;
inline constexpr LONG SYSCLR_ENTRYFIELD = -47;
inline constexpr LONG SYSCLR_MENUDISABLEDTEXT = -46;
inline constexpr LONG SYSCLR_MENUHILITE = -45;
inline constexpr LONG SYSCLR_MENUHILITEBGND = -44;
inline constexpr LONG SYSCLR_PAGEBACKGROUND = -43;
inline constexpr LONG SYSCLR_FIELDBACKGROUND = -42;
inline constexpr LONG SYSCLR_BUTTONLIGHT = -41;
inline constexpr LONG SYSCLR_BUTTONMIDDLE = -40;
inline constexpr LONG SYSCLR_BUTTONDARK = -39;
inline constexpr LONG SYSCLR_BUTTONDEFAULT = -38;
inline constexpr LONG SYSCLR_TITLEBOTTOM = -37;
inline constexpr LONG SYSCLR_SHADOW = -36;
inline constexpr LONG SYSCLR_ICONTEXT = -35;
inline constexpr LONG SYSCLR_DIALOGBACKGROUND = -34;
inline constexpr LONG SYSCLR_HILITEFOREGROUND = -33;
inline constexpr LONG SYSCLR_HILITEBACKGROUND = -32;
inline constexpr LONG SYSCLR_INACTIVETITLETEXTBGND = -31;
inline constexpr LONG SYSCLR_ACTIVETITLETEXTBGND = -30;
inline constexpr LONG SYSCLR_INACTIVETITLETEXT = -29;
inline constexpr LONG SYSCLR_ACTIVETITLETEXT = -28;
inline constexpr LONG SYSCLR_OUTPUTTEXT = -27;
inline constexpr LONG SYSCLR_WINDOWSTATICTEXT = -26;
inline constexpr LONG SYSCLR_SCROLLBAR = -25;
inline constexpr LONG SYSCLR_BACKGROUND = -24;
inline constexpr LONG SYSCLR_ACTIVETITLE = -23;
inline constexpr LONG SYSCLR_INACTIVETITLE = -22;
inline constexpr LONG SYSCLR_MENU = -21;
inline constexpr LONG SYSCLR_WINDOW = -20;
inline constexpr LONG SYSCLR_WINDOWFRAME = -19;
inline constexpr LONG SYSCLR_MENUTEXT = -18;
inline constexpr LONG SYSCLR_WINDOWTEXT = -17;
inline constexpr LONG SYSCLR_TITLETEXT = -16;
inline constexpr LONG SYSCLR_ACTIVEBORDER = -15;
inline constexpr LONG SYSCLR_INACTIVEBORDER = -14;
inline constexpr LONG SYSCLR_APPWORKSPACE = -13;
inline constexpr LONG SYSCLR_HELPBACKGROUND = -12;
inline constexpr LONG SYSCLR_HELPTEXT = -11;
inline constexpr LONG SYSCLR_HELPHILITE = -10;
// Counts both ends: -10 - (-50) + 1 = 41. Colour arrays are indexed by the value minus
// SYSCLR_SHADOWHILITEBGND, so -50 is slot 0 and -10 slot 40; a new colour means changing the
// range, this count and the default table together.
inline constexpr LONG SYSCLR_CSYSCOLORS = 41;

// Spooler.
using SPLERR = ULONG;
// Spooler calls report success as zero, the reverse of the graphics calls, where zero is usually
// the error.
inline constexpr SPLERR NO_ERROR_SPL = 0;
inline constexpr SPLERR ERROR_MORE_DATA_SPL = 234;
inline constexpr SPLERR NERR_BufTooSmall = 2123;
inline constexpr SPLERR NERR_QNotFound = 2150;
inline constexpr SPLERR NERR_DestNotFound = 2152;
inline constexpr SPLERR ERROR_INVALID_LEVEL_SPL = 124;

// The strings are pointers, so copying the struct does not copy them; the buffer they point into
// must outlive each copy. The start and until times are minutes after midnight: 8:30 is 510.
struct PRQINFO3
{
    PSZ pszName;
    USHORT uPriority;
    USHORT uStartTime;
    USHORT uUntilTime;
    USHORT fsType;
    PSZ pszSepFile;
    PSZ pszPrProc;
    PSZ pszParms;
    PSZ pszComment;
    USHORT fsStatus;
    USHORT cJobs;
    PSZ pszPrinters;
    PSZ pszDriverName;
    PVOID pDriverData;
};

struct PRDINFO3
{
    PSZ pszPrinterName;
    PSZ pszUserName;
    PSZ pszLogAddr;
    USHORT uJobId;
    USHORT fsStatus;
    PSZ pszStatus;
    PSZ pszComment;
    PSZ pszDrivers;
    USHORT time;
    USHORT usTimeOut;
};

// Printer driver data: its own length first, then the driver's version, device name and
// private part (for the stand-in's driver: os2/spl/DriverData.h).
struct DRIVDATA
{
    LONG cb;
    LONG lVersion;
    CHAR szDeviceName[32];
    // The start of the private part, which runs on to the length in cb. It begins at offset 4 + 4
    // + 32 = 40, so 100 private bytes make cb 140. Work from this offset, not from sizeof, which
    // alignment rounds up to 44.
    CHAR abGeneralData[1];
};
using PDRIVDATA = DRIVDATA*;

// Device escapes.
inline constexpr LONG DEVESC_ERROR = -1;
// Neither success nor error: the driver does not know the escape. Results above zero are
// successes.
inline constexpr LONG DEVESC_NOTIMPLEMENTED = 0;
inline constexpr LONG DEVESC_STARTDOC = 8150;
inline constexpr LONG DEVESC_ENDDOC = 8151;
inline constexpr LONG DEVESC_ABORTDOC = 8153;
inline constexpr LONG DEVESC_NEWFRAME = 16300;

// Forms of a printer: sizes and clip limits in millimetres (clip limits from the bottom left),
// the printable area in pels.
struct HCINFO
{
    CHAR szFormname[32];
    LONG cx;
    LONG cy;
    LONG xLeftClip;
    LONG yBottomClip;
    LONG xRightClip;
    LONG yTopClip;
    // Pels, while the fields above are millimetres, so the resolution links them: at 96 dpi, 210
    // mm is 210 / 25.4 * 96 = 793.7 pels, rounded to the 794 of PAGE_WIDTH.
    LONG xPels;
    LONG yPels;
    LONG flAttributes;
};
// Bits of flAttributes: the current form is normally selectable as well, giving 3, so test with &
// instead of comparing.
inline constexpr LONG HCAPS_CURRENT = 1;
inline constexpr LONG HCAPS_SELECTABLE = 2;
inline constexpr LONG DQHC_ERROR = -1;

// DevPostDeviceModes.
inline constexpr ULONG DPDM_POSTJOBPROP = 0;
inline constexpr ULONG DPDM_CHANGEPROP = 1;
inline constexpr ULONG DPDM_QUERYJOBPROP = 2;
inline constexpr LONG DPDM_ERROR = -1;
// No settings to offer, as opposed to an error. A size query has given a usable buffer length only
// when the result is above zero.
inline constexpr LONG DPDM_NONE = 0;
