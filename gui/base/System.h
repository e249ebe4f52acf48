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
    // The processor generation: 2, 3 or 4 on the machines the system runs on.
    static USHORT GetCPUType();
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
class Icon;
class KeyCode;
class LuFileStream;
class Menu;
class OutputDevice;
class Palette;
class Pointer;
class ResMgr;
class Window;
class WorkWindow;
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
    static LuDragHandler SetDragHdl(LuDragHandler handler);
    static LuDragHandler GetDragHdl();

    // The native handles behind library objects (0 when there is none).
    static HWND GethWnd(const Window& window);
    static HWND GethWndFrame(const Window& window);
    static HWND GethMenu(const Menu& menu);
    static HPOINTER GethIcon(const Icon& icon);
    static HPOINTER GethPointer(const Pointer& pointer);
    static HAB GethAB();
    static HMQ GethMQ();
    static HWND GethMDIClient();
    // 0 for a stream that is not open.
    static HFILE GethFile(const LuFileStream& stream);
    static HMODULE GethModule(const ResMgr& resMgr);
    // A new native palette of the entries' colours, which the caller deletes; 0 for none.
    static HPAL GethPalette(const Palette& palette);
    // The window takes the native client (and frame; 0: the client is both). Without a frame
    // its control id moves to the new handle, which the library then subclasses; the old frame
    // is destroyed.
    static void SethWnd(Window& window, HWND client, HWND frame);
    // The object gets a new record around the pointer handle (destroyed with it when `owns`).
    static void SethIcon(Icon& icon, HPOINTER handle, BOOL owns);
    static void SethPointer(Pointer& pointer, HPOINTER handle, BOOL owns);

    // The window-procedure pre-hook and the hook that dispatches queue messages in place of
    // WinDispatchMsg; each setter stores and returns the hook.
    static LuWndProcHook SetHook(LuWndProcHook hook);
    static LuWndProcHook GetHook();
    static LuDispatchHook SetMsgHook(LuDispatchHook hook);
    static LuDispatchHook GetMsgHook();
    // A menu is open.
    static BOOL IsMenuActive();
    // The key code of a WM_CHAR queue message; FALSE for other messages and keys without code.
    static BOOL ConvertKeyCode(const QMSG& msg, KeyCode& key);

    // A library window around a native window made elsewhere: a Window (style 0) or a
    // WorkWindow without parent (style 0x1F0) that adopts the handle instead of creating one.
    static Window* CreateWindowExtern(Window* parent, HWND hwnd);
    static WorkWindow* CreateWorkWindowExtern(HWND hwnd);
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

// The start-up and system-change readers: screen metrics, and the system colours with the fonts
// and brushes derived from them.
void InitScreenMetrics(BOOL firstTime);
void UpdateSystemSettings(BOOL firstTime, BOOL fontsOnly);
// Whether the system colours allow the 3D look.
BOOL LookAvailable3D();
// The application font: a copy of the standard font 0.
Font* CreateStandardAppFont();
// The 49 built-in texts of a language (gui/base/LanguageTexts.h); 0 the system's language,
// 0x3FF the application's.
const char* const* GetLanguageTexts(USHORT language);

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
