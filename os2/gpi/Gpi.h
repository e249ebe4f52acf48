// Presentation Manager graphics over the stand-in's software raster engine: device contexts
// (screen, memory, printer), presentation spaces, attributes, drawing, paths, regions, clipping,
// bitmaps and blits. Every surface holds 24-bit RGB pixels; PM coordinates throughout (origin
// bottom left). Colours are RGB once a PS has an RGB colour table.
#pragma once

#include "os2/gpi/GpiDefs.h"

// Device contexts. Printer contexts (OD_INFO, OD_QUEUED, OD_DIRECT) keep the DEVOPENSTRUC they
// were opened with (os2/testing/GpiTesting.h reads it back); queued and direct ones draw onto a
// page of their own.
HDC DevOpenDC(HAB hab, LONG lType, PCSZ pszToken, LONG lCount, const DEVOPENSTRUC* pdopData, HDC hdcComp);
// DEV_OK, or DEV_ERROR while a PS is still associated.
LONG DevCloseDC(HDC hdc);
// Printer contexts: the document escapes (DEVESC_STARTDOC with the job name, DEVESC_NEWFRAME,
// DEVESC_ENDDOC giving the 2-byte job id, DEVESC_ABORTDOC) on queued and direct contexts, whose
// pages become the job's output (os2/spl/PrintJob.h). The forms of the context's driver: with
// lForms 0 their number, else up to lForms of them from lStartForm.
LONG DevEscape(HDC hdc, LONG lCode, LONG lInCount, const BYTE* pbInData, PLONG plOutCount, PBYTE pbOutData);
LONG DevQueryHardcopyCaps(HDC hdc, LONG lStartForm, LONG lForms, HCINFO* phciHcInfo);
// The job properties of the stand-in's driver: with no driver data its size; DPDM_QUERYJOBPROP
// checks it; DPDM_POSTJOBPROP shows a dialog editing orientation and form (DEV_OK when it was
// confirmed, DPDM_NONE when cancelled). DPDM_ERROR for data of another driver.
LONG DevPostDeviceModes(HAB hab, PDRIVDATA pdrivDriverData, PCSZ pszDriverName, PCSZ pszDeviceName,
                        PCSZ pszName, ULONG flOptions);
BOOL DevQueryCaps(HDC hdc, LONG lStart, LONG lCount, PLONG alArray);

// Presentation spaces.
HPS GpiCreatePS(HAB hab, HDC hdc, const SIZEL* psizlSize, ULONG flOptions);
BOOL GpiDestroyPS(HPS hps);
BOOL GpiAssociate(HPS hps, HDC hdc);
HDC GpiQueryDevice(HPS hps);
LONG GpiSavePS(HPS hps);
BOOL GpiRestorePS(HPS hps, LONG lPSid);
// The desktop's PS draws on the whole screen, over every window. A window's PS has its origin
// at the window's lower left and draws only where the window shows (os2::pm::VisibleRectsLocked),
// clipped as its WS_CLIPCHILDREN and WS_CLIPSIBLINGS styles ask; both follow the window when it
// moves. Nothing shows while the window is hidden or its tree is locked by WinLockWindowUpdate.
HPS WinGetScreenPS(HWND hwndDesktop);
HPS WinGetPS(HWND hwnd);
// A window PS clipped by fl (PSF_CLIPSIBLINGS, PSF_CLIPCHILDREN, and PSF_LOCKWINDOWUPDATE to
// draw into a locked tree; the other PSF_ flags are refused, so hwndClip, which only they use,
// is ignored). Released with WinReleasePS.
HPS WinGetClipPS(HWND hwnd, HWND hwndClip, ULONG fl);
BOOL WinReleasePS(HPS hps);

// Takes the window's update region and validates it: the PS (hps 0: a new one as WinGetPS
// makes, released by WinEndPaint; else a PS of that window) draws only inside it until
// WinEndPaint; prclPaint receives its bounds (window coordinates, empty when nothing was
// invalid). No erasing: frames send WM_ERASEBACKGROUND to their clients.
HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint);
BOOL WinEndPaint(HPS hps);
// Fills the rectangle (right and top edges exclusive, PS coordinates) with a colour index, RGB
// value or system colour, whatever the area attributes.
BOOL WinFillRect(HPS hps, const RECTL* prcl, LONG lColor);

// Colours.
BOOL GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG lStart, LONG lCount,
                            const LONG* alTable);
LONG GpiQueryNearestColor(HPS hps, ULONG flOptions, LONG lRgbIn);
LONG GpiQueryRGBColor(HPS hps, ULONG flOptions, LONG lColorIndex);
LONG GpiQueryColorIndex(HPS hps, ULONG flOptions, LONG lRgbColor);
LONG WinQuerySysColor(HWND hwndDesktop, LONG clr, LONG lReserved);
BOOL WinSetSysColors(HWND hwndDesktop, ULONG flOptions, ULONG flFormat, LONG clrFirst, ULONG cclr,
                     const LONG* pclr);

// Attributes.
BOOL GpiSetAttrs(HPS hps, LONG lPrimType, ULONG flAttrMask, ULONG flDefMask, const void* ppbunAttrs);
LONG GpiQueryAttrs(HPS hps, LONG lPrimType, ULONG flAttrMask, void* ppbunAttrs);
BOOL GpiSetColor(HPS hps, LONG lColor);
LONG GpiQueryColor(HPS hps);
BOOL GpiSetBackColor(HPS hps, LONG lColor);
LONG GpiQueryBackColor(HPS hps);
BOOL GpiSetMix(HPS hps, LONG lMixMode);
LONG GpiQueryMix(HPS hps);
BOOL GpiSetBackMix(HPS hps, LONG lMixMode);
LONG GpiQueryBackMix(HPS hps);
BOOL GpiSetLineType(HPS hps, LONG lLineType);
LONG GpiQueryLineType(HPS hps);
BOOL GpiSetLineWidthGeom(HPS hps, LONG lLineWidth);
BOOL GpiSetLineEnd(HPS hps, LONG lLineEnd);
BOOL GpiSetLineJoin(HPS hps, LONG lLineJoin);
BOOL GpiSetPattern(HPS hps, LONG lPatternSymbol);
LONG GpiQueryPattern(HPS hps);
BOOL GpiSetPatternSet(HPS hps, LONG lSet);
LONG GpiQueryPatternSet(HPS hps);
BOOL GpiSetPatternRefPoint(HPS hps, const POINTL* pptlRefPoint);
// A bitmap as pattern set `lLcid` (13 for the library's bitmap brushes).
BOOL GpiSetBitmapId(HPS hps, HBITMAP hbm, LONG lLcid);
BOOL GpiDeleteSetId(HPS hps, LONG lLcid);
// Only M11 and M22 of +1.0 or -1.0 with a translation: mirroring maps pixel x to -x - 1.
BOOL GpiSetModelTransformMatrix(HPS hps, LONG lCount, const MATRIXLF* pmatlfArray, LONG lOptions);

// Drawing. GpiLine draws its end point; connected lines and poly-lines draw every pixel once.
BOOL GpiMove(HPS hps, const POINTL* pptlPoint);
BOOL GpiQueryCurrentPosition(HPS hps, PPOINTL pptlPoint);
LONG GpiLine(HPS hps, const POINTL* pptlEndPoint);
LONG GpiPolyLine(HPS hps, LONG lCount, const POINTL* aptlPoints);
// Both corners inclusive; lHRound/lVRound are the full axes of the corner ellipses.
LONG GpiBox(HPS hps, LONG lControl, const POINTL* pptlPoint, LONG lHRound, LONG lVRound);
LONG GpiSetPel(HPS hps, const POINTL* pptlPoint);
LONG GpiQueryPel(HPS hps, const POINTL* pptlPoint);
BOOL GpiSetArcParams(HPS hps, const ARCPARAMS* parcpArcParams);
LONG GpiPartialArc(HPS hps, const POINTL* pptlCenter, FIXED fxMultiplier, FIXED fxStartAngle,
                   FIXED fxSweepAngle);
LONG GpiFullArc(HPS hps, LONG lControl, FIXED fxMultiplier);
LONG GpiPolygons(HPS hps, ULONG ulCount, const POLYGON* paplgn, ULONG flOptions, ULONG flModel);
BOOL WinInvertRect(HPS hps, const RECTL* prclToInvert);

// Paths (id 1).
BOOL GpiBeginPath(HPS hps, LONG lPath);
BOOL GpiEndPath(HPS hps);
LONG GpiFillPath(HPS hps, LONG lPath, LONG lOptions);
LONG GpiStrokePath(HPS hps, LONG lPath, ULONG flOptions);
LONG GpiOutlinePath(HPS hps, LONG lPath, LONG lOptions);
BOOL GpiSetClipPath(HPS hps, LONG lPath, LONG lOptions);

// Regions: rectangles with exclusive right and top edges.
HRGN GpiCreateRegion(HPS hps, LONG lCount, const RECTL* arclRectangles);
BOOL GpiDestroyRegion(HPS hps, HRGN hrgn);
LONG GpiSetClipRegion(HPS hps, HRGN hrgn, HRGN* phrgnOld);

// Bitmaps. A bitmap is selected into at most one memory PS (HBM_ERROR otherwise).
HBITMAP GpiCreateBitmap(HPS hps, const BITMAPINFOHEADER2* pbmpNew, ULONG flOptions, const BYTE* pbInitData,
                        const BITMAPINFO2* pbmiInfoTable);
BOOL GpiDeleteBitmap(HBITMAP hbm);
HBITMAP GpiSetBitmap(HPS hps, HBITMAP hbm);
BOOL GpiQueryBitmapInfoHeader(HBITMAP hbm, BITMAPINFOHEADER2* pbmpData);
// Bitmaps keep 1, 4, 8 or 24 bits per pel (16- and 32-bit formats are taken as 24); indexed ones
// keep their indexes and colour table. Initial bits (CBM_INIT) are rows bottom up, 4-byte
// aligned, in the info's format (1, 4, 8, 16 as 5-5-5, 24, 32 as BGRx), uncompressed; the colour
// table follows the info's cbFix bytes. Without a table black is index 0 and white all ones.
// The lines of the bitmap selected into the PS, in its own format or 24 bits (the table of an
// indexed format written after cbFix); the number of lines, or GPI_ALTERROR.
LONG GpiQueryBitmapBits(HPS hps, LONG lScanStart, LONG lScans, PBYTE pbBuffer, BITMAPINFO2* pbmiInfoTable);
// Pairs of planes and bits per pel, the display's own format first.
BOOL GpiQueryDeviceBitmapFormats(HPS hps, LONG lCount, PLONG alArray);
// A bitmap record (RT_BITMAP, a bitmap file, or an array whose first file serves), stretched to
// width x height when they are non-zero; 0 when missing or unsound.
HBITMAP GpiLoadBitmap(HPS hps, HMODULE hModule, ULONG ulId, LONG lWidth, LONG lHeight);
// Draws bits in the info's format like GpiWCBitBlt (four points).
LONG GpiDrawBits(HPS hps, const void* pBits, const BITMAPINFO2* pbmiInfoTable, LONG lCount,
                 const POINTL* aptlPoints, LONG lRop, ULONG flOptions);
// Target corners: lower left inclusive, upper right exclusive; a fourth point names the source's
// upper right and stretches.
LONG GpiBitBlt(HPS hpsTarget, HPS hpsSource, LONG lCount, const POINTL* aptlPoints, LONG lRop,
               ULONG flOptions);
// Target corners both inclusive; source lower left inclusive, upper right exclusive.
LONG GpiWCBitBlt(HPS hpsTarget, HBITMAP hbmSource, LONG lCount, const POINTL* aptlPoints, LONG lRop,
                 ULONG flOptions);
// Blits on indexed targets work on indexes; a 1-bit source without a table takes the image
// foreground colour for 0 and the background colour for 1.
BOOL WinDrawBitmap(HPS hpsDst, HBITMAP hbm, const RECTL* pwrcSrc, const POINTL* pptlDst, LONG clrFore,
                   LONG clrBack, ULONG fl);
// A loaded pointer or one of the system icons (SPTR_APPICON .. SPTR_ICONWARNING) with its lower
// left corner at x, y; DP_HALFTONED keeps every other pel, DP_INVERTED inverts the shape.
BOOL WinDrawPointer(HPS hps, LONG x, LONG y, HPOINTER hptr, ULONG fs);

// Fonts: the public fonts are a table (os2/testing/GpiTesting.h fills it).
LONG GpiQueryFonts(HPS hps, ULONG flOptions, PCSZ pszFacename, PLONG plReqFonts, LONG lMetricsLength,
                   FONTMETRICS* afmMetrics);
BOOL GpiQueryDefCharBox(HPS hps, PSIZEL psizlSize);
BOOL GpiSetCharBox(HPS hps, const SIZEF* psizfxBox);
BOOL GpiQueryCharBox(HPS hps, SIZEF* psizfxSize);
// The baseline's direction (1, 0 upright; 0, 0 is refused): text is drawn and measured along it,
// the glyphs turned with it.
BOOL GpiSetCharAngle(HPS hps, const GRADIENTL* pgradlAngle);
BOOL GpiQueryCharAngle(HPS hps, GRADIENTL* pgradlAngle);

// Logical fonts and text (os2/fonts draws and measures).
LONG GpiCreateLogFont(HPS hps, PCSZ pName, LONG lLcid, const FATTRS* pfat);
BOOL GpiSetCharSet(HPS hps, LONG llcid);
LONG GpiQueryCharSet(HPS hps);
BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, FONTMETRICS* pfmMetrics);
LONG GpiCharStringPosAt(HPS hps, const POINTL* pptlStart, const RECTL* prclRect, ULONG flOptions, LONG lCount,
                        PCSZ pchString, const LONG* alAdx);
BOOL GpiQueryCharStringPosAt(HPS hps, const POINTL* pptlStart, ULONG flOptions, LONG lCount, PCSZ pchString,
                             const LONG* alXincrements, PPOINTL aptlPositions);
BOOL GpiQueryTextBox(HPS hps, LONG lCount1, PCSZ pchString, LONG lCount2, PPOINTL aptlPoints);
LONG GpiQueryKerningPairs(HPS hps, LONG lCount, KERNINGPAIRS* akrnprData);
LONG WinDrawText(HPS hps, LONG cchText, PCSZ lpchText, PRECTL prcl, LONG clrFore, LONG clrBack, ULONG flCmd);
