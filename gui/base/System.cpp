/*
 * Holds the settings of the running system and hands them out, together with standard fonts, the
 * printer queue list, a scratch buffer, language texts and the tracking rectangle on the screen.
 * InitScreenMetrics and UpdateSystemSettings fill g_settings and the colour names from
 * Presentation Manager; the getters only read them, so both have to run first. Fonts, brushes and
 * printer queues live in LUDATA, built on demand or by UpdateSystemSettings, and are released by
 * FreeSystemObjects and FreePrinterQueueList. The static variables have no lock of their own.
 */
#include "gui/base/System.h"

#include "gui/base/Bitmap.h"
#include "gui/base/BmpData.h"
#include "gui/base/Brush.h"
#include "gui/base/DeviceMaps.h"
#include "gui/base/LanguageTexts.h"
#include "gui/base/LuData.h"
#include "gui/base/OutputDevice.h"
#include "gui/base/RealizedFont.h"
#include "os2/DosSystem.h"
#include "os2/Os2Errors.h"
#include "os2/Os2Extensions.h"
#include "os2/Prf.h"
#include "os2/gpi/Gpi.h"
#include "os2/pm/WinSysValues.h"
#include "os2/spl/Spooler.h"
#include "tools/intl/International.h"
#include "tools/intl/NationalSettings.h"
#include "tools/memory/Locks.h"
#include "tools/text/CharSet.h"

#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

namespace
{
SystemSettings g_settings;

constexpr ULONG SCRATCH_SIZE = 8192;
// One caller at a time may hold this buffer; g_scratchInUse says whether it is taken. The
// alignment allows structures to be laid over it, as ReadPrinterQueueList does.
alignas(16) BYTE g_scratch[SCRATCH_SIZE];
bool g_scratchInUse = false;
bool g_printerListRead = false;

// State of the one rectangle on the screen. count is the nesting of Begin and End calls, and ps is
// held from the first Begin to the last End. rect and style count only while shown is true: they
// are needed to draw the same figure again and thereby remove it.
struct Tracking
{
    USHORT count = 0;
    HPS ps = 0;
    bool shown = false;
    RECTL rect{};
    USHORT style = 0;
} g_tracking;

// Widens an 8-bit channel: 255 becomes 0xFFFF, others c x 256.
USHORT Widen(ULONG c)
{
    c &= 0xFF;
    return static_cast<USHORT>(c == 255 ? 0xFFFF : c * 256);
}

LONG FontResolutionY()
{
    const HPS ps = WinGetScreenPS(HWND_DESKTOP);
    LONG res = 96;
    if (ps)
    {
        DevQueryCaps(GpiQueryDevice(ps), CAPS_VERTICAL_FONT_RES, 1, &res);
        WinReleasePS(ps);
    }
    return res;
}

// Assigns into an existing font instead of replacing it, so pointers to a system font stay valid
// over a settings update.
void AssignFont(std::unique_ptr<Font>& slot, const Font& font)
{
    if (slot)
        *slot = font;
    else
        slot = std::make_unique<Font>(font);
}
} // namespace

USHORT System::GetCPUType()
{
    ULONG type = 0;
    if (ExtQueryProcessorType(&type) != NO_ERROR)
        return 0;
    return static_cast<USHORT>(type);
}

USHORT System::GetGUIVersion()
{
    return g_settings.guiVersion;
}

Size System::GetScreenSizePixel()
{
    return Size(g_settings.screenWidth, g_settings.screenHeight);
}

Rectangle System::GetDesktopRectPixel()
{
    return Rectangle(0, 0, g_settings.screenWidth - 1, g_settings.screenHeight - 1);
}

LONG System::GetMenuBarHeightPixel()
{
    return g_settings.menuBarHeight;
}

BOOL System::HasMouse()
{
    return g_settings.mouseButtons != 0;
}

USHORT System::GetMouseButtonCount()
{
    return g_settings.mouseButtons;
}

// Fonts 0 and 1 depend on the screen resolution and are kept in LUDATA after the first call;
// without LUDATA they are built anew each time. Fonts 2 to 5 have a fixed size and are not cached,
// and any other number gives a default Font.
Font System::GetStandardFont(StandardFont which)
{
    LUDATA* d = GetLUData();
    if (which <= 1 && d && d->fonts.stdFontCache[which])
        return *d->fonts.stdFontCache[which];
    Font font;
    const ULONG sysCharSet = GetSystemCharSet();
    switch (which)
    {
    case 0:
    case 1:
    {
        const LONG res = FontResolutionY();
        if (which == 0)
        {
            font.SetName(d && d->fonts.proportionalFaceName ? *d->fonts.proportionalFaceName
                                                            : String("System Proportional"));
            // Turns 10 points into pixels: at 96 dots per inch, 96 * 10 / 72 gives 13.
            font.SetSize(Size(0, res * 10 / 72));
            font.SetFamily(FAMILY_SYSTEM);
        }
        else
        {
            font.SetName(String("Helv"));
            font.SetSize(Size(0, res * 8 / 72));
            font.SetFamily(FAMILY_SWISS);
        }
        font.SetPitch(PITCH_VARIABLE);
        font.SetCharSet(sysCharSet);
        font.SetWeight(WEIGHT_NORMAL);
        font.SetColor(Color(static_cast<ColorName>(20)));
        font.SetFillColor(Color(static_cast<ColorName>(21)));
        if (d)
            d->fonts.stdFontCache[which] = std::make_unique<Font>(font);
        return font;
    }
    case 2:
    case 3:
    case 4:
    case 5:
    {
        static const char* const names[] = {"Helvetica", "Times New Roman", "Courier", "Symbol"};
        static const FontFamily families[] = {FAMILY_SWISS, FAMILY_ROMAN, FAMILY_MODERN, FAMILY_DONTKNOW};
        font.SetName(String(names[which - 2]));
        font.SetSize(Size(0, 12));
        font.SetFamily(families[which - 2]);
        font.SetPitch(which == 4 ? PITCH_FIXED : PITCH_VARIABLE);
        font.SetCharSet(which == 5 ? 10 : sysCharSet);
        font.SetWeight(WEIGHT_NORMAL);
        return font;
    }
    default:
        return font;
    }
}

// The profile names a queue, possibly followed by a semicolon and more, while callers get display
// names. So the part before the semicolon is looked up in the queue list; an unknown queue gives
// an empty string.
String System::GetDefaultPrinterName()
{
    char buf[256] = {};
    if (!PrfQueryProfileString(0, "PM_SPOOLER", "QUEUE", nullptr, buf, sizeof buf) || !buf[0])
        return String();
    if (char* semi = std::strchr(buf, ';'))
        *semi = 0;
    ReadPrinterQueueList();
    for (const PrinterQueueEntry* e = GetPrinterQueueList(); e; e = e->next)
        if (e->queueName == String(buf))
            return e->displayName;
    return String();
}

USHORT System::GetPrinterCount()
{
    ReadPrinterQueueList();
    return GetLUData() ? GetLUData()->printerQueueCount : 0;
}

String System::GetPrinterName(USHORT index)
{
    ReadPrinterQueueList();
    USHORT i = 0;
    for (const PrinterQueueEntry* e = GetPrinterQueueList(); e; e = e->next, ++i)
        if (i == index)
            return e->displayName;
    return String();
}

String System::GetHostName()
{
    char name[256] = {};
    // The last byte is held back, so the name ends in zero even if gethostname cuts it off.
    if (gethostname(name, sizeof name - 1) != 0 || !name[0])
        return String("LOCALHOST");
    return String(name);
}

LONG System::GetLogoDisplayTime()
{
    return PrfQueryProfileInt(0, "PM_ControlPanel", "LogoDisplayTime", -1);
}

HPS Sysdepen::GethPS(const OutputDevice& device)
{
    return device.AcquirePS() ? device.GetPS() : 0;
}

HBITMAP Sysdepen::GethBitmap(const Bitmap& bitmap)
{
    return bitmap.ImplGetData() ? bitmap.ImplGetData()->handle : 0;
}

void Sysdepen::SethBitmap(Bitmap& bitmap, HBITMAP hbm, BOOL owns)
{
    auto* data = new BitmapData;
    data->handle = static_cast<ULONG>(hbm);
    data->owns = owns ? 1 : 0;
    bitmap.ImplSetData(data); // releases the old record
}

// Builds the device-independent form on the first call and keeps it in the bitmap's record, so the
// returned pointer belongs to the bitmap and must not be freed. Failures store nothing, and the
// next call tries again.
const BmpDataOS2* Sysdepen::GetBmpDataOS2(const Bitmap& bitmap)
{
    BitmapData* data = bitmap.ImplGetData();
    if (!data)
        return nullptr;
    if (!data->dib)
    {
        BmpDataOS2 built = BmpDataFromBitmap(bitmap);
        if (!built.pixelBlock)
        {
            bmp::FreeBmpData(built);
            return nullptr;
        }
        // On success the cached copy takes over the memory of built, which is why only the failure
        // paths free it.
        auto* cached = new (std::nothrow) BmpDataOS2(built);
        if (!cached)
        {
            bmp::FreeBmpData(built);
            return nullptr;
        }
        data->dib = cached;
    }
    return static_cast<const BmpDataOS2*>(data->dib);
}

// Takes over data, which must come from new. It is either attached to the new bitmap, so that
// GetBmpDataOS2 need not build it again, or freed here when the conversion fails. Failure and a
// null data both leave bitmap empty.
void Sysdepen::SetBmpDataOS2(Bitmap& bitmap, BmpDataOS2* data)
{
    Bitmap result;
    if (data && BitmapFromBmpData(data->colorTable, data->pixelBlock, result, 0))
        result.ImplGetData()->dib = data;
    else if (data)
    {
        bmp::FreeBmpData(*data);
        delete data;
    }
    bitmap = result;
}

void Sysdepen::SetPrintThreadPrio(LONG delta)
{
    g_settings.printThreadPrio = delta > 31 ? 31 : (delta < -31 ? -31 : delta);
}

LONG Sysdepen::GetPrintThreadPrio()
{
    return g_settings.printThreadPrio;
}

BOOL Sysdepen::IsMultiThreadEnabled()
{
    return ::IsMultiThreadEnabled();
}

void Sysdepen::EnableMultiThread(BOOL enable)
{
    ::EnableMultiThread(enable ? 1 : 0);
}

LuDragHandler Sysdepen::SetDragHdl(LuDragHandler handler)
{
    return GetLUData()->drag.sysMenuDragHandler = handler;
}

void Sysdepen::LockLU(int lock)
{
    if (lock)
        ::LockLU(1);
    else
        ::UnlockLU(1);
}

const PrinterQueueEntry* GetPrinterQueueList()
{
    return GetLUData() ? GetLUData()->printerQueueList.get() : nullptr;
}

void ReadPrinterQueueList()
{
    LUDATA* d = GetLUData();
    // Built once, even when it came out empty, until FreePrinterQueueList.
    if (!d || g_printerListRead)
        return;
    g_printerListRead = true;
    ULONG returned = 0, total = 0, needed = 0;
    // This call has no buffer and only reports in needed how many bytes the second one wants.
    SplEnumQueue(nullptr, 3, nullptr, 0, &returned, &total, &needed, nullptr);
    if (needed == 0)
        return;
    void* buf = AllocScratchBuffer(needed);
    returned = 0;
    // A failed enumeration leaves the list empty: its counts say nothing then.
    if (SplEnumQueue(nullptr, 3, buf, needed, &returned, &total, &needed, nullptr) != NO_ERROR_SPL)
        returned = 0;
    auto* infos = static_cast<PRQINFO3*>(buf);
    PrinterQueueEntry* head = nullptr;
    PrinterQueueEntry** tail = &head;
    USHORT count = 0;
    for (ULONG i = 0; i < returned; ++i)
    {
        PRQINFO3& q = infos[i];
        // Only the first name of a list such as "A;B" is kept. The cut is made in the buffer, so
        // the device query and printerName below see the short name too.
        if (q.pszPrinters)
            if (char* semi = std::strchr(q.pszPrinters, ';'))
                *semi = 0;
        auto* e = new PrinterQueueEntry;
        ULONG size = 0;
        SplQueryDevice(nullptr, q.pszPrinters, 3, nullptr, 0, &size);
        // A smaller result cannot be read as a PRDINFO3, so the port then stays unset. The port
        // text is taken over before dev goes out of scope.
        if (size >= sizeof(PRDINFO3))
        {
            std::vector<BYTE> dev(size);
            reinterpret_cast<PRDINFO3*>(dev.data())->pszLogAddr = nullptr;
            if (SplQueryDevice(nullptr, q.pszPrinters, 3, dev.data(), size, &size) == NO_ERROR_SPL)
                if (const char* port = reinterpret_cast<PRDINFO3*>(dev.data())->pszLogAddr)
                    e->port = String(port);
        }
        const String driver(q.pszDriverName ? q.pszDriverName : "");
        // Splits at the first dot: "ABC.XYZ" gives driver ABC and device XYZ. Search returns
        // 0xFFFF when there is no dot.
        const USHORT dot = driver.Search('.');
        if (dot == 0xFFFF)
            e->driverName = driver;
        else
        {
            e->driverName = driver.Copy(0, dot);
            e->deviceName = driver.Copy(static_cast<USHORT>(dot + 1));
        }
        e->description = String(q.pszComment ? q.pszComment : "");
        e->displayName = e->description;
        e->printerName = String(q.pszPrinters ? q.pszPrinters : "");
        e->queueName = String(q.pszName ? q.pszName : "");
        // Equal descriptions of different queues are told apart by their queue names.
        for (PrinterQueueEntry* o = head; o; o = o->next)
            if (o->displayName == e->displayName)
            {
                // Both entries of the pair are renamed: queues Q1 and Q2, both described as
                // "Laser", become "Laser;Q1" and "Laser;Q2". A third one then finds no equal name
                // and stays "Laser".
                if (o->queueName != e->queueName)
                {
                    o->displayName += ";";
                    o->displayName += o->queueName;
                    e->displayName += ";";
                    e->displayName += e->queueName;
                }
                break;
            }
        *tail = e;
        tail = &e->next;
        ++count;
    }
    // Only now, because the strings in infos are read from this buffer throughout the loop.
    FreeScratchBuffer(buf);
    d->printerQueueList.reset(head);
    d->printerQueueCount = count;
}

// Clearing the flag makes the next reader ask the spooler again. Entries obtained from
// GetPrinterQueueList before this call are gone.
void FreePrinterQueueList()
{
    LUDATA* d = GetLUData();
    if (!d)
        return;
    d->printerQueueList.reset();
    d->printerQueueCount = 0;
    g_printerListRead = false;
}

// Standard fonts come back on demand in GetStandardFont and the system fonts with the next
// UpdateSystemSettings, but the brushes are made again only by a call with firstTime set.
void FreeSystemObjects()
{
    LUDATA* d = GetLUData();
    if (!d)
        return;
    for (auto& f : d->fonts.stdFontCache)
        f.reset();
    for (auto& f : d->fonts.sysFonts)
        f.reset();
    for (auto& b : d->fonts.sysBrushes)
        b.reset();
    DeleteGlobalRealizedFontList();
    d->fonts.deviceFonts.reset();
}

void* AllocScratchBuffer(ULONG size)
{
    // The static buffer is given out only if it is free, large enough and multithreading is off,
    // since the flag is not protected against two threads.
    if (!g_scratchInUse && size <= SCRATCH_SIZE && !::IsMultiThreadEnabled())
    {
        g_scratchInUse = true;
        return g_scratch;
    }
    return new BYTE[size ? size : 1];
}

// Goes by the address and not by the thread setting, so the right release is chosen even if
// multithreading was switched on in between.
void FreeScratchBuffer(void* buffer)
{
    if (buffer == g_scratch)
        g_scratchInUse = false;
    else
        delete[] static_cast<BYTE*>(buffer);
}

const SystemSettings& GetSystemSettings()
{
    return g_settings;
}

// Unpacks 0xRRGGBB: for 0xFF8000 the channels are 0xFFFF, 0x8000 and 0. packed is set afterwards
// to the exact system value, without the top byte.
void SysColorToColor(ColorName entry, LONG sysColor)
{
    const ULONG c = static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, sysColor, 0));
    SetColorNameTableEntry(entry, Widen(c >> 16), Widen(c >> 8), Widen(c));
    ColorNameTableEntry(entry).packed = c & 0xFFFFFF;
}

void InitScreenMetrics(BOOL firstTime)
{
    SystemSettings& s = g_settings;
    if (firstTime)
    {
        ULONG v[2] = {};
        // Reads two consecutive values, major and minor version; 20 and 40 combine to 20 * 10 + 40
        // = 240.
        DosQuerySysInfo(QSV_VERSION_MAJOR, QSV_VERSION_MAJOR + 1, v, sizeof v);
        s.guiVersion = static_cast<USHORT>(v[0] * 10 + v[1]);
        // Set only the first time, so that a later refresh does not undo SetPrintThreadPrio.
        s.printThreadPrio = 15;
    }
    auto sv = [](LONG i) { return WinQuerySysValue(HWND_DESKTOP, i); };
    s.doubleClickTime = sv(SV_DBLCLKTIME);
    s.doubleClickWidth = sv(SV_CXDBLCLK);
    s.doubleClickHeight = sv(SV_CYDBLCLK);
    s.menuBarHeight = sv(SV_CYMENU);
    s.screenWidth = sv(SV_CXSCREEN);
    s.screenHeight = sv(SV_CYSCREEN);
    s.dialogFrameWidth = sv(SV_CXDLGFRAME);
    s.dialogFrameHeight = sv(SV_CYDLGFRAME);
    s.titleBarHeight = sv(SV_CYTITLEBAR);
    const LONG frame[11] = {1, 1, 3, 3, 3, 3, 13, 12, 13, 3 + 13, 3 + 13};
    std::memcpy(s.floatFrame, frame, sizeof frame);
    s.mouseButtons = static_cast<USHORT>(sv(SV_MOUSEPRESENT) ? sv(SV_CMOUSEBUTTONS) : 0);
    // A menu bar height of 0 must not be divided by; with heights of 768 and 24 the result is 33.
    s.menuLineCount = static_cast<USHORT>((s.menuBarHeight ? s.screenHeight / s.menuBarHeight : 0) + 1);
    const ULONG words = static_cast<ULONG>(sv(SV_CONTEXTMENU));
    s.contextMenuWords[0] = static_cast<USHORT>(words >> 16);
    s.contextMenuWords[1] = static_cast<USHORT>(words);
    // The screen resolution from a desktop PS.
    const HPS ps = WinGetScreenPS(HWND_DESKTOP);
    if (ps)
    {
        OutputDevice::QueryDeviceResolution(ps, gfx::GetMapGlobals().screen);
        WinReleasePS(ps);
    }
}

// fontsOnly refreshes just the four derived system fonts. Otherwise the colours follow, and with
// firstTime also the brushes and the matching of colour names to the device.
void UpdateSystemSettings(BOOL firstTime, BOOL fontsOnly)
{
    LUDATA* d = GetLUData();
    if (d)
    {
        const Font base = d->appFont ? *d->appFont : Font();
        Font menu = base, window = base, label = base;
        menu.SetColor(Color(static_cast<ColorName>(24)));
        menu.SetFillColor(Color(static_cast<ColorName>(25)));
        window.SetColor(Color(static_cast<ColorName>(20)));
        window.SetFillColor(Color(static_cast<ColorName>(21)));
        label.SetColor(
            RGBToColor(static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_WINDOWSTATICTEXT, 0))));
        label.SetFillColor(Color(static_cast<ColorName>(21)));
        Font label2 = label;
        label2.SetFillColor(Color(static_cast<ColorName>(25)));
        AssignFont(d->fonts.sysFonts[0], menu);
        AssignFont(d->fonts.sysFonts[1], window);
        AssignFont(d->fonts.sysFonts[2], label);
        AssignFont(d->fonts.sysFonts[3], label2);
    }
    if (fontsOnly)
        return;
    // Entry i goes to colour name 16 + i. So name 20 is the window text, 21 the window, 24 and 25
    // the menu text and button middle used for the fonts above; changing the order would recolour
    // them.
    static const LONG entries[15] = {SYSCLR_MENU,
                                     SYSCLR_MENUTEXT,
                                     SYSCLR_MENU,
                                     SYSCLR_MENUTEXT,
                                     SYSCLR_WINDOWTEXT,
                                     SYSCLR_WINDOW,
                                     SYSCLR_HILITEBACKGROUND,
                                     SYSCLR_HILITEFOREGROUND,
                                     SYSCLR_MENUTEXT,
                                     SYSCLR_BUTTONMIDDLE,
                                     SYSCLR_BUTTONLIGHT,
                                     SYSCLR_BUTTONDARK,
                                     SYSCLR_SCROLLBAR,
                                     SYSCLR_ENTRYFIELD,
                                     SYSCLR_WINDOWTEXT};
    for (int i = 0; i < 15; ++i)
        SysColorToColor(static_cast<ColorName>(16 + i), entries[i]);
    static const LONG raw[14] = {
        SYSCLR_BUTTONLIGHT,     SYSCLR_BUTTONDARK,      SYSCLR_MENUTEXT,          SYSCLR_BUTTONMIDDLE,
        SYSCLR_SHADOW,          SYSCLR_WINDOWFRAME,     SYSCLR_BUTTONDEFAULT,     SYSCLR_ACTIVETITLE,
        SYSCLR_ACTIVETITLETEXT, SYSCLR_INACTIVETITLE,   SYSCLR_INACTIVETITLETEXT, SYSCLR_ACTIVEBORDER,
        SYSCLR_INACTIVEBORDER,  SYSCLR_DIALOGBACKGROUND};
    for (int i = 0; i < 14; ++i)
        g_settings.rawColors[i] = static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, raw[i], 0));
    // The 3D look needs a button middle that differs from both the light and the dark edge.
    // Indices 0, 1 and 3 refer to the order of raw.
    g_settings.look3D = g_settings.rawColors[3] != g_settings.rawColors[0] &&
                        g_settings.rawColors[3] != g_settings.rawColors[1];
    if (!firstTime)
        return;
    if (d)
    {
        // The loop over entries has just filled these names with the button middle, window and
        // entry field colours, so the brushes have to come after it.
        const ColorName brushColors[3] = {25, 21, 29};
        for (int i = 0; i < 3; ++i)
        {
            d->fonts.sysBrushes[i] =
                std::make_unique<Brush>(Color(brushColors[i]), Color(brushColors[i]), BRUSH_SOLID);
        }
    }
    const HPS ps = WinGetScreenPS(HWND_DESKTOP);
    if (!ps)
        return;
    LONG colors = 0;
    DevQueryCaps(GpiQueryDevice(ps), CAPS_COLORS, 1, &colors);
    if (colors >= 16)
    {
        // Switches the PS to RGB values. Names 1 to 14 are then moved to the nearest colour the
        // device has; exact matches keep their entry untouched.
        GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
        for (ColorName n = 1; n <= 14; ++n)
        {
            const ULONG packed = ColorNameTableEntry(n).packed;
            const ULONG nearest = static_cast<ULONG>(GpiQueryNearestColor(ps, 0, static_cast<LONG>(packed)));
            if (nearest != packed)
            {
                SetColorNameTableEntry(n, Widen(nearest >> 16), Widen(nearest >> 8), Widen(nearest));
                ColorNameTableEntry(n).packed = nearest;
            }
        }
    }
    WinReleasePS(ps);
}

BOOL LookAvailable3D()
{
    return g_settings.look3D;
}

Font* CreateStandardAppFont()
{
    return new Font(System::GetStandardFont(0));
}

// 0x3FF stands for the application language, and 0, also as the outcome of that, for the system
// language. Languages without a case below get the English texts.
const char* const* GetLanguageTexts(USHORT language)
{
    LUDATA* d = GetLUData();
    if (language == 0x3FF)
        language = d ? d->appLanguage : 0;
    if (language == 0)
        language = GetSystemLanguage(0xFFFF);
    // The cache holds the last language and its table number plus one, so that 0 can mean nothing
    // cached yet.
    if (d && d->languageTextCache[0] == language && d->languageTextCache[1] != 0)
        return LanguageTextTable(static_cast<USHORT>(d->languageTextCache[1] - 1));
    USHORT table = LANGUAGE_ENGLISH;
    switch (International::GetNeutralLanguage(language))
    {
    case 1030:
        table = LANGUAGE_DANISH;
        break;
    case 1031:
        table = LANGUAGE_GERMAN;
        break;
    case 1034:
        table = LANGUAGE_SPANISH;
        break;
    case 1035:
        table = LANGUAGE_FINNISH;
        break;
    case 1036:
        table = LANGUAGE_FRENCH;
        break;
    case 1040:
        table = LANGUAGE_ITALIAN;
        break;
    case 1043:
    case 2067:
        table = LANGUAGE_DUTCH;
        break;
    case 1046:
    case 2070:
        table = LANGUAGE_PORTUGUESE;
        break;
    case 20:
    case 1044:
        table = LANGUAGE_NORWEGIAN;
        break;
    case 1053:
        table = LANGUAGE_SWEDISH;
        break;
    default:
        break;
    }
    if (d)
    {
        d->languageTextCache[0] = language;
        d->languageTextCache[1] = static_cast<USHORT>(table + 1);
    }
    return LanguageTextTable(table);
}

// Inverting is its own undo: a second call with the same corners removes the box. The line type
// and mix of the PS are put back for the caller.
void DrawInvertBox(HPS ps, const POINTL& a, const POINTL& b)
{
    const LONG mix = GpiQueryMix(ps), type = GpiQueryLineType(ps);
    GpiSetLineType(ps, LINETYPE_ALTERNATE);
    GpiSetMix(ps, FM_INVERT);
    GpiMove(ps, &a);
    GpiBox(ps, DRO_OUTLINE, &b, 0, 0);
    GpiSetLineType(ps, type);
    GpiSetMix(ps, mix);
}

// The low four bits of style choose the figure: 3 a filled rectangle, 2 a frame three pixels
// thick, others a thin outline. Each inverts the screen, so drawing the same figure twice erases
// it, which the tracking functions depend on.
void DrawTrackRect(HPS ps, const RECTL& r, USHORT style)
{
    const USHORT kind = style & 0x0F;
    if (kind != 2 && kind != 3)
    {
        DrawInvertBox(ps, POINTL{r.xLeft, r.yBottom}, POINTL{r.xRight, r.yTop});
        return;
    }
    constexpr ULONG mask = 0x2F; // colour, back colour, mix, back mix, symbol
    AREABUNDLE saved{};
    GpiQueryAttrs(ps, PRIM_AREA, mask, &saved);
    // The back colour stays 0, which is black in the RGB mode set by BeginScreenTracking, and
    // ORing black leaves the gaps of the pattern unchanged.
    AREABUNDLE ab{};
    ab.usMixMode = FM_INVERT;
    ab.usBackMixMode = BM_OR;
    ab.usSymbol = PATSYM_DENSE5;
    GpiSetAttrs(ps, PRIM_AREA, mask, 0, &ab);
    auto box = [&](LONG x0, LONG y0, LONG x1, LONG y1)
    {
        POINTL a{x0, y0}, b{x1, y1};
        GpiMove(ps, &a);
        GpiBox(ps, DRO_FILL, &b, 0, 0);
    };
    const LONG x1 = r.xLeft, y1 = r.yBottom, x2 = r.xRight, y2 = r.yTop;
    if (kind == 3)
        box(x1, y1, x2, y2);
    else
    {
        // The bars should not overlap, because inverting a corner twice would leave it unmarked.
        // With y1 = 0 and y2 = 20 the horizontal ones cover 0 to 2 and 18 to 20, and the upright
        // ones 3 to 17.
        box(x1, y1, x2, y1 + 2);
        box(x1, y2, x2, y2 - 2);
        box(x1, y1 + 3, x1 + 2, y2 - 3);
        box(x2, y1 + 3, x2 - 2, y2 - 3);
    }
    GpiSetAttrs(ps, PRIM_AREA, mask, 0, &saved);
}

// Calls may nest and share one PS; each needs its own EndScreenTracking.
void BeginScreenTracking()
{
    if (g_tracking.count == 0)
    {
        g_tracking.ps = WinGetScreenPS(HWND_DESKTOP);
        GpiCreateLogColorTable(g_tracking.ps, 0, LCOLF_RGB, 0, 0, nullptr);
    }
    ++g_tracking.count;
}

void ShowScreenTrackRect(const Rectangle& rect, USHORT style)
{
    if (!g_tracking.ps)
        return;
    const LONG h = g_settings.screenHeight;
    // Turns top-down coordinates into those of PM, whose origin is at the bottom: with a height of
    // 768, top 10 and bottom 20 become yTop 757 and yBottom 747.
    const RECTL r{rect.Left(), h - rect.Bottom() - 1, rect.Right(), h - rect.Top() - 1};
    if (g_tracking.shown)
    {
        if (std::memcmp(&r, &g_tracking.rect, sizeof r) == 0 && style == g_tracking.style)
            return;
        // The old figure is removed with its own rectangle and style before the new one is drawn.
        DrawTrackRect(g_tracking.ps, g_tracking.rect, g_tracking.style);
    }
    DrawTrackRect(g_tracking.ps, r, style);
    g_tracking.rect = r;
    g_tracking.style = style;
    g_tracking.shown = true;
}

void EndScreenTracking()
{
    // An End without a Begin is ignored, which keeps count from wrapping below 0.
    if (g_tracking.count == 0)
        return;
    if (--g_tracking.count == 0)
    {
        // The figure has to be taken off the screen while the PS is still held.
        if (g_tracking.shown)
            DrawTrackRect(g_tracking.ps, g_tracking.rect, g_tracking.style);
        WinReleasePS(g_tracking.ps);
        g_tracking.ps = 0;
        g_tracking.shown = false;
    }
}

// Frees the chain from p on; next is read before its entry is deleted. The loop keeps the stack
// use constant for long lists.
void LuDeleter::operator()(PrinterQueueEntry* p) const
{
    while (p)
    {
        PrinterQueueEntry* next = p->next;
        delete p;
        p = next;
    }
}
