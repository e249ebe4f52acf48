// Inspection and set-up of the graphics stand-in for test support (os2/testing/GpiTesting.h).
#pragma once

#include "os2/gpi/GpiDefs.h"

#include <string>
#include <vector>

namespace os2::gpi
{
inline constexpr LONG SCREEN_WIDTH = 1024;
inline constexpr LONG SCREEN_HEIGHT = 768;
// Printer pages: A4 at 96 dpi.
inline constexpr LONG PAGE_WIDTH = 794;
inline constexpr LONG PAGE_HEIGHT = 1123;

// What a printer context was opened with: the fields up to its count, strings copied.
struct DevOpenRecord
{
    LONG type = 0;
    LONG count = 0;
    std::string logAddress, driverName, dataType, comment, queueProcName, queueProcParams;
    bool hasDriverData = false;
    bool hasComment = false;
};

// False for a handle that is not a printer context.
bool QueryDevOpenRecord(HDC hdc, DevOpenRecord& record);

// The pixels behind a PS (the screen, the selected bitmap or a printer page), bottom row first;
// false without a surface.
bool ReadSurface(HPS hps, LONG& cx, LONG& cy, std::vector<ULONG>& pixels);
void ReadScreen(LONG& cx, LONG& cy, std::vector<ULONG>& pixels);
// One pixel of the screen, PM coordinates; 0xFFFFFFFF outside.
ULONG ScreenPixel(LONG x, LONG y);
void FillScreen(ULONG rgb);
// One pixel of a bitmap, PM coordinates; 0xFFFFFFFF outside or for a bad handle.
ULONG BitmapPixel(HBITMAP hbm, LONG x, LONG y);
bool SetBitmapPixel(HBITMAP hbm, LONG x, LONG y, ULONG rgb);
// The index of a pel of an indexed bitmap; -1 outside, for a bad handle or a 24-bit bitmap.
LONG BitmapIndex(HBITMAP hbm, LONG x, LONG y);

// The public font table of GpiQueryFonts: while it holds fonts they replace the installed ones.
void AddPublicFont(const FONTMETRICS& metrics);
void ClearPublicFonts();

// Everything back to start: handles closed, the screen cleared, system colours and fonts reset.
void Reset();
} // namespace os2::gpi
