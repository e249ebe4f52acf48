// The system layer: static queries of the machine, screen, mouse, standard fonts, printers and
// profile values; the start-up and system-change readers of metrics and colours; the scratch
// buffer; and the XOR tracking rectangles.
#pragma once

#include "gui/base/Font.h"
#include "gui/base/LuData.h"
#include "os2/gpi/GpiDefs.h"
#include "tools/containers/Rectangle.h"
#include "tools/text/String.h"

using StandardFont = USHORT;

class System
{
public:
    static USHORT GetSystemType() { return 1; }
    static USHORT GetGUIType() { return 2; }
    static USHORT GetGUIVersion();
    // Every processor this runs on has the byte-swap and the later instructions.
    static USHORT GetCPUType() { return 4; }
    static Size GetScreenSizePixel();
    static Rectangle GetDesktopRectPixel();
    static LONG GetMenuBarHeightPixel();
    static BOOL HasMouse();
    static USHORT GetMouseButtonCount();
    static Font GetStandardFont(StandardFont font);
    static String GetDefaultPrinterName();
    static USHORT GetPrinterCount();
    static String GetPrinterName(USHORT index);
    static String GetUserName() { return String(); }
    // The machine's name.
    static String GetHostName();
    static ULONG GetFreeMemory() { return 0; }
    static LONG GetLogoDisplayTime();
};

class Bitmap;
class GDIMetaFile;
class OutputDevice;
struct BmpDataOS2;

class Sysdepen
{
public:
    // The device's presentation space, acquired on demand; 0 when none can be had.
    static HPS GethPS(const OutputDevice& device);
    // The system bitmap, or 0 for an empty bitmap.
    static HBITMAP GethBitmap(const Bitmap& bitmap);
    // Gives the bitmap a new record around the system bitmap (owned when `owns`).
    static void SethBitmap(Bitmap& bitmap, HBITMAP hbm, BOOL owns);
    // The device-independent data, built once from the system bitmap and cached; null for an
    // empty bitmap or when it cannot be read.
    static const BmpDataOS2* GetBmpDataOS2(const Bitmap& bitmap);
    // The bitmap becomes one made from the data, which it then keeps (ownership passes; data
    // that gives no bitmap is freed). Null gives an empty bitmap.
    static void SetBmpDataOS2(Bitmap& bitmap, BmpDataOS2* data);
    // Clamped to -31..31.
    static void SetPrintThreadPrio(LONG delta);
    static LONG GetPrintThreadPrio();
    static BOOL IsMultiThreadEnabled();
    static void EnableMultiThread(BOOL enable);
    static void LockLU(int lock);
    // The carried OS/2 metafile handle, or 0.
    static ULONG GethMetaFile(const GDIMetaFile& metaFile);
    // Clears the metafile and makes it carry the handle.
    static void SethMetaFile(GDIMetaFile& metaFile, ULONG handle);
    static BOOL IsSysMetaFile(const GDIMetaFile& metaFile);
    // Own actions into a carried OS/2 metafile, and back.
    static void ConvertToSysMetaFile(GDIMetaFile& metaFile);
    static void ConvertToLUMetaFile(GDIMetaFile& metaFile);
    // The handler of the right-button document drag on frame system menus (null: none).
    static void SetDragHdl(LuDragHandler handler);
};

// One entry of the printer list (in queue enumeration order).
struct PrinterQueueEntry
{
    String displayName;
    String description;
    String deviceName;
    String driverName;
    String port;
    String printerName;
    String queueName;
    PrinterQueueEntry* next = nullptr;
};

void ReadPrinterQueueList();
void FreePrinterQueueList();
// Frees what the system layer made in the library's global record: the standard fonts, the
// derived fonts and brushes and the shared device font list (library end).
void FreeSystemObjects();
const PrinterQueueEntry* GetPrinterQueueList();

// Up to 8192 bytes from the shared static buffer while it is free and thread safety is off,
// otherwise from the heap; FreeScratchBuffer gives either back.
void* AllocScratchBuffer(ULONG size);
void FreeScratchBuffer(void* buffer);

// The cached settings read by the window and control code.
struct SystemSettings
{
    USHORT guiVersion = 0;
    USHORT contextMenuWords[2] = {0, 0};
    LONG doubleClickTime = 0;
    LONG doubleClickWidth = 0, doubleClickHeight = 0;
    LONG menuBarHeight = 0;
    LONG screenWidth = 0, screenHeight = 0;
    LONG dialogFrameWidth = 0, dialogFrameHeight = 0;
    LONG titleBarHeight = 0;
    LONG floatFrame[11] = {};
    USHORT mouseButtons = 0;
    USHORT menuLineCount = 0;
    LONG printThreadPrio = 15;
    ULONG rawColors[14] = {};
    BOOL look3D = FALSE;
};
const SystemSettings& GetSystemSettings();
void SysColorToColor(ColorName entry, LONG sysColor);

// XOR tracking, PM coordinates in the presentation space given.
void DrawInvertBox(HPS ps, const POINTL& a, const POINTL& b);
void DrawTrackRect(HPS ps, const RECTL& rect, USHORT style);
// Screen tracking: rectangles in library screen coordinates (y downwards).
void BeginScreenTracking();
void ShowScreenTrackRect(const Rectangle& rect, USHORT style);
void EndScreenTracking();
