// Bitmaps: a shared record around a system bitmap with its cached device-independent form, the
// preferred map mode and size a file gave, the resource form, palettes, the BMP stream form and
// the conversions between the device-independent form and system bitmaps. Empty bitmaps hold
// no record.
#pragma once

#include "gui/base/MapMode.h"
#include "os2/gpi/GpiDefs.h"
#include "tools/Types.h"
#include "tools/containers/Pair.h"

class LuStream;
class Palette;
class ResId;
struct BmpDataOS2;

struct BitmapData
{
    ULONG handle = 0;    // the system bitmap
    void* dib = nullptr; // the cached device-independent form (BmpDataOS2), null until built
    USHORT refCount = 1;
    BYTE owns = 0; // 1: the system bitmap dies with the record
};

class Bitmap
{
public:
    Bitmap() = default;
    // Resource type 275: a bitmap of the current resource module, or empty for id 0xFFFF.
    explicit Bitmap(const ResId& id);
    Bitmap(const Bitmap& other);
    Bitmap& operator=(const Bitmap& other);
    ~Bitmap();

    BOOL operator!() const { return m_data == nullptr; }
    // 0 x 0 when empty.
    Size GetSizePixel() const;
    USHORT GetBitCount() const;
    // Entries of the colour table (0x1000000 without one); 0 when empty.
    ULONG GetColorCount() const;
    ULONG GetSizeBytes() const;
    // The colour table as a palette; empty on every failure.
    Palette GetPalette() const;
    // Bitmaps keep the colours they were made with.
    void SetPalette(const Palette&) {}
    // The same record, or both non-empty on the same system bitmap.
    bool operator==(const Bitmap& other) const;
    bool operator!=(const Bitmap& other) const { return !(*this == other); }

    const MapMode& GetPrefMapMode() const { return m_prefMapMode; }
    void SetPrefMapMode(const MapMode& mapMode) { m_prefMapMode = mapMode; }
    const Size& GetPrefSize() const { return m_prefSize; }
    void SetPrefSize(const Size& size) { m_prefSize = size; }

    // A BMP file; with `compressed`, 4- and 8-bit bitmaps are run-length encoded. An empty
    // bitmap, or one whose pixels cannot be read, writes nothing and sets 2074.
    void Write(LuStream& stream, BOOL compressed) const;
    // One BMP file; on a wrong magic or a bitmap that cannot be made: 525, the bitmap unchanged.
    void Read(LuStream& stream);

    // A new system bitmap in the format of the device of `hdc`, or 0.
    static HBITMAP GetDeviceBitmap(HBITMAP hbm, HDC hdc);

    // A bitmap record's own fields (after the header) read from the current resource manager's
    // module: u16 not read, u16 id (0xFFFF none), an even-padded text.
    static Bitmap FromResourceData(const BYTE* own, ULONG size);

    // The record, for the graphics code; null when empty.
    BitmapData* ImplGetData() const { return m_data; }
    // Takes a record (count 1) that this bitmap now holds alone.
    void ImplSetData(BitmapData* data);

private:
    void Release();

    BitmapData* m_data = nullptr;
    MapMode m_prefMapMode;
    Size m_prefSize;
};

LuStream& operator>>(LuStream& stream, Bitmap& bitmap);
LuStream& operator<<(LuStream& stream, const Bitmap& bitmap);
// From the information header on: a non-zero height replaces the header's; a non-zero pixel
// offset is the stream position where the pixels begin when it lies ahead.
void ReadBitmap(LuStream& stream, Bitmap& bitmap, USHORT height, ULONG pixelOffset);

// The device-independent form of a bitmap, new blocks the caller owns: both null when the
// header cannot be read, the pixel block null when fewer rows come back than the height.
BmpDataOS2 BmpDataFromBitmap(const Bitmap& bitmap);
// A new system bitmap from a colour table (or null) and a pixel block, owned by `target`; FALSE
// leaves the target unchanged. 1-bit data becomes a 4-bit bitmap. hps 0: a screen PS.
BOOL BitmapFromBmpData(const BYTE* colorTable, const BYTE* pixelBlock, Bitmap& target, HPS hps);
// A new system bitmap holding a copy of the given one.
HBITMAP DuplicateSysBitmap(HBITMAP hbm);
LONG QueryBitmapBits(HPS hps, LONG firstLine, LONG lineCount, PBYTE bits, BITMAPINFO2* info);
// A bitmap of the library's own module "LUGUI", 0 when the module or bitmap is missing.
HBITMAP LoadLibBitmap(USHORT id);

namespace gfx
{
// A bitmap selected into a memory PS for one operation: a slot of the presentation-space cache
// when the library runs, else a memory PS of its own. GetPS() is 0 on failure.
class BitmapSelection
{
public:
    BitmapSelection(HBITMAP hbm, USHORT slot);
    ~BitmapSelection();
    BitmapSelection(const BitmapSelection&) = delete;
    BitmapSelection& operator=(const BitmapSelection&) = delete;
    HPS GetPS() const { return m_ps; }

private:
    HBITMAP m_hbm;
    USHORT m_slot;
    HPS m_ps = 0;
    HDC m_dc = 0;
    bool m_own = false;
};

// A system bitmap's header (64 bytes); FALSE for a bad handle.
BOOL QueryHeader(HBITMAP hbm, BITMAPINFOHEADER2& header);
// The display's bitmap format: planes and bits (24 when the device gives 0).
void DisplayFormat(HPS hps, USHORT& planes, USHORT& bits);
} // namespace gfx
