/*
 * Keeps bitmaps as counted records: copies share one record, and its last holder frees the cached
 * device-independent form and, if owned, the system bitmap. Pixels leave a system bitmap by
 * selecting it into a memory PS and querying rows into a buffer described by an info block;
 * GpiCreateBitmap turns such a buffer back into a bitmap. Reading a BMP stream yields a colour
 * table and a pixel block, from which a system bitmap is made. The blocks stay with the new
 * record, so later colour counts, palettes and writes use the file's data, not the converted
 * bitmap.
 */
#include "gui/base/Bitmap.h"

#include "gui/base/BmpData.h"
#include "gui/base/BmpFile.h"
#include "gui/base/DeviceMaps.h"
#include "gui/base/OutputDevice.h"
#include "gui/base/PSCache.h"
#include "gui/base/Palette.h"
#include "gui/base/ResMgr.h"
#include "gui/base/ResourceData.h"
#include "gui/base/System.h"
#include "os2/DosModules.h"
#include "os2/gpi/Gpi.h"
#include "tools/memory/Heap.h"
#include "tools/stream/LuStream.h"

#include <cstring>
#include <vector>

namespace
{
// In decimal these are the 525 and 2074 that Bitmap.h names.
constexpr ErrCode kBadFormat = 0x20D;
constexpr ErrCode kNoPixels = 0x81A;
constexpr ULONG kNoTable = 0x1000000;

// Frees what a dying record owns: the system bitmap when it is the record's, and the cached
// device-independent form with its two blocks.
void FreeBitmapRecord(BitmapData* data)
{
    if (data->owns && data->handle)
        GpiDeleteBitmap(data->handle);
    if (auto* dib = static_cast<BmpDataOS2*>(data->dib))
    {
        // The two blocks go first, because the structure holding their pointers is a separate
        // allocation made with new.
        bmp::FreeBmpData(*dib);
        delete dib;
    }
    delete data;
}

void Fail(LuStream& stream, ErrCode code)
{
    // The first error wins: a code already on the stream is kept, so callers see the original
    // cause.
    if (!stream.GetError())
        stream.SetError(code);
}

// An info block: a 64-byte header and room for `entries` table entries, zeroed.
std::vector<BYTE> InfoBlock(ULONG entries)
{
    // Room for one entry is kept even for 0, so InfoTable stays inside the block. With 16 entries
    // the block is 64 + 64 = 128 bytes.
    std::vector<BYTE> block(sizeof(BITMAPINFOHEADER2) + 4 * static_cast<std::size_t>(entries ? entries : 1),
                            0);
    reinterpret_cast<BITMAPINFO2*>(block.data())->cbFix = sizeof(BITMAPINFOHEADER2);
    return block;
}

BITMAPINFO2* Info(std::vector<BYTE>& block)
{
    return reinterpret_cast<BITMAPINFO2*>(block.data());
}

RGB2* InfoTable(std::vector<BYTE>& block)
{
    // The table starts right behind the full header, at byte 64, which matches the cbFix set by
    // InfoBlock. The pointer is valid only while the vector lives and is not resized.
    return reinterpret_cast<RGB2*>(block.data() + sizeof(BITMAPINFOHEADER2));
}

// A screen PS for making bitmaps, released with the object.
class ScreenPS
{
public:
    explicit ScreenPS(HPS given) : m_ps(given)
    {
        if (!m_ps)
        {
            // Only a PS fetched here is released in the destructor; one passed in stays the
            // caller's.
            m_ps = WinGetScreenPS(HWND_DESKTOP);
            m_own = true;
        }
    }
    ~ScreenPS()
    {
        if (m_own && m_ps)
            WinReleasePS(m_ps);
    }
    ScreenPS(const ScreenPS&) = delete;
    ScreenPS& operator=(const ScreenPS&) = delete;
    HPS Get() const { return m_ps; }

private:
    HPS m_ps;
    bool m_own = false;
};
} // namespace

namespace gfx
{
BitmapSelection::BitmapSelection(HBITMAP hbm, USHORT slot) : m_hbm(hbm), m_slot(slot)
{
    if (!hbm)
        return;
    // With a cache the slot's PS is borrowed and m_own stays false, which tells the destructor to
    // deselect and not to destroy. The slot number has no effect on the other path.
    if (PSCache* cache = GetPSCache())
    {
        m_ps = cache->SelectBitmap(hbm, slot);
        return;
    }
    m_own = true;
    m_dc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, 0);
    if (!m_dc)
        return;
    SIZEL size{0, 0};
    m_ps = GpiCreatePS(0, m_dc, &size, GPIA_ASSOC | GPIT_MICRO | PU_PELS);
    if (!m_ps)
        return;
    // RGB mode must come before the image colours: without it GPI would take 0x000000 and 0xFFFFFF
    // as colour indices, not as black and white.
    GpiCreateLogColorTable(m_ps, 0, LCOLF_RGB, 0, 0, nullptr);
    IMAGEBUNDLE image{};
    image.lColor = 0x000000;
    image.lBackColor = 0xFFFFFF;
    GpiSetAttrs(m_ps, PRIM_IMAGE, IBB_COLOR | IBB_BACK_COLOR, 0, &image);
    // GPI refuses a bitmap that is already selected into another DC. The PS is dropped so that
    // GetPS() reports 0, while the DC is left for the destructor to close.
    if (GpiSetBitmap(m_ps, hbm) == HBM_ERROR)
    {
        GpiAssociate(m_ps, 0);
        GpiDestroyPS(m_ps);
        m_ps = 0;
    }
}

BitmapSelection::~BitmapSelection()
{
    if (!m_own)
    {
        if (m_ps)
            if (PSCache* cache = GetPSCache())
                cache->DeselectBitmap(m_hbm, m_slot);
        return;
    }
    if (m_ps)
    {
        // The order matters: the bitmap leaves the DC first, so that it can be selected elsewhere
        // or deleted, and the PS is detached before the DC closes, since a DC with a PS still
        // associated cannot be closed.
        GpiSetBitmap(m_ps, 0);
        GpiAssociate(m_ps, 0);
        GpiDestroyPS(m_ps);
    }
    if (m_dc)
        DevCloseDC(m_dc);
}

BOOL QueryHeader(HBITMAP hbm, BITMAPINFOHEADER2& header)
{
    header = BITMAPINFOHEADER2{};
    // GPI reads cbFix to learn how much of the header it may fill, so it is set before the query.
    // Handle 0 fails without a call, which is how records without a system bitmap come out as 0 x
    // 0.
    header.cbFix = sizeof header;
    return hbm && GpiQueryBitmapInfoHeader(hbm, &header);
}

void DisplayFormat(HPS hps, USHORT& planes, USHORT& bits)
{
    // Two values ask for one pair, the format that suits the device best. A failed query falls
    // back to 1 plane and 24 bits, and a zero in either value is replaced separately.
    LONG formats[2] = {1, 24};
    if (!hps || !GpiQueryDeviceBitmapFormats(hps, 2, formats))
        formats[0] = 1, formats[1] = 24;
    planes = static_cast<USHORT>(formats[0] ? formats[0] : 1);
    bits = static_cast<USHORT>(formats[1] ? formats[1] : 24);
}
} // namespace gfx

Bitmap::Bitmap(const ResId& id)
{
    // The scope keeps the record open while its own fields are parsed below.
    ResRecordScope record(id, RSC_BITMAP);
    if (!record.IsOpen())
    {
        ReportResourceError(RSC_ERROR_MISSING);
        return;
    }
    *this = FromResourceData(record.Own(), record.OwnSize());
}

Bitmap Bitmap::FromResourceData(const BYTE* own, ULONG size)
{
    Bitmap result;
    gfx::ResourceReader reader(own, size);
    USHORT unused = 0, bitmapId = 0xFFFF;
    if (!reader.Word(unused) || !reader.Word(bitmapId) || bitmapId == 0xFFFF)
        return result;
    // Without a manager the module handle is 0, which GPI takes as the program's own file. The two
    // zeros that end the load call keep the bitmap's own size.
    ResMgr* mgr = Resource::GetResManager();
    const HPS ps = WinGetScreenPS(HWND_DESKTOP);
    // An unloadable bitmap still gives a record, with handle 0.
    const HBITMAP hbm = GpiLoadBitmap(ps, mgr ? mgr->GetModuleHandle() : 0, bitmapId, 0, 0);
    if (ps)
        WinReleasePS(ps);
    Sysdepen::SethBitmap(result, hbm, TRUE);
    return result;
}

Size Bitmap::GetSizePixel() const
{
    BITMAPINFOHEADER2 h;
    if (!m_data || !gfx::QueryHeader(m_data->handle, h))
        return Size();
    return Size(static_cast<LONG>(h.cx), static_cast<LONG>(h.cy));
}

USHORT Bitmap::GetBitCount() const
{
    BITMAPINFOHEADER2 h;
    return m_data && gfx::QueryHeader(m_data->handle, h) ? h.cBitCount : 0;
}

ULONG Bitmap::GetColorCount() const
{
    if (!m_data)
        return 0;
    // The cached form answers first because the system bitmap may differ: 1-bit data with a
    // two-entry table counts 2 colours here, although BitmapFromBmpData makes a bitmap 4 bits deep
    // from it.
    if (const auto* dib = static_cast<const BmpDataOS2*>(m_data->dib))
        return dib->colorTable ? bmp::TableCount(dib->colorTable) : kNoTable;
    BITMAPINFOHEADER2 h;
    if (!gfx::QueryHeader(m_data->handle, h))
        return 0;
    if (h.cclrUsed)
        return h.cclrUsed;
    switch (h.cBitCount)
    {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return kNoTable;
    }
}

ULONG Bitmap::GetSizeBytes() const
{
    const Size s = GetSizePixel();
    // An estimate from area and colour count, without row padding: 100 x 50 pixels give 625 bytes
    // for 2 colours, 2500 for 16, 5000 for 256 and 20000 without a table.
    const ULONG area = static_cast<ULONG>(s.Width()) * static_cast<ULONG>(s.Height());
    switch (GetColorCount())
    {
    case 2:
        return area / 8;
    case 16:
        return area / 2;
    case 256:
        return area;
    default:
        return area * 4;
    }
}

Palette Bitmap::GetPalette() const
{
    if (!m_data)
        return Palette();
    if (const auto* dib = static_cast<const BmpDataOS2*>(m_data->dib))
    {
        if (!dib->colorTable)
            return Palette();
        const USHORT n = bmp::TableCount(dib->colorTable);
        Palette palette(n);
        for (USHORT i = 0; i < n; ++i)
        {
            const BYTE* e = bmp::TableEntry(dib->colorTable, i);
            // Entries are stored blue, green, red. Multiplying by 257 spreads 8 bits over 16, so
            // 0xFF becomes 0xFFFF and 0x80 becomes 0x8080.
            palette.SetColor(i, Color(static_cast<USHORT>(e[2] * 257), static_cast<USHORT>(e[1] * 257),
                                      static_cast<USHORT>(e[0] * 257)));
        }
        return palette;
    }
    const ULONG count = GetColorCount();
    BITMAPINFOHEADER2 h;
    if (count == 0 || count == kNoTable || !gfx::QueryHeader(m_data->handle, h) || h.cBitCount > 8)
        return Palette();
    // The block has room for every entry the depth allows, since GPI may fill them all even when
    // the header counts fewer colours in use.
    const ULONG full = 1UL << h.cBitCount;
    gfx::BitmapSelection selection(m_data->handle, 0);
    if (!selection.GetPS())
        return Palette();
    std::vector<BYTE> info = InfoBlock(full);
    Info(info)->cx = h.cx;
    Info(info)->cy = h.cy;
    Info(info)->cPlanes = 1;
    Info(info)->cBitCount = h.cBitCount;
    std::vector<BYTE> line(bmp::BytesPerRow(h.cx, h.cBitCount));
    // Querying one row is enough: GPI fills the colour table along with the pixels, and the row
    // itself is thrown away.
    if (QueryBitmapBits(selection.GetPS(), 0, 1, line.data(), Info(info)) != 1)
        return Palette();
    const USHORT n = static_cast<USHORT>(std::min<ULONG>(count, full));
    Palette palette(n);
    for (USHORT i = 0; i < n; ++i)
    {
        const RGB2& e = InfoTable(info)[i];
        palette.SetColor(i, Color(static_cast<USHORT>(e.bRed * 257), static_cast<USHORT>(e.bGreen * 257),
                                  static_cast<USHORT>(e.bBlue * 257)));
    }
    return palette;
}

Bitmap::Bitmap(const Bitmap& other)
    : m_data(other.m_data), m_prefMapMode(other.m_prefMapMode), m_prefSize(other.m_prefSize)
{
    if (m_data)
        ++m_data->refCount;
}

Bitmap& Bitmap::operator=(const Bitmap& other)
{
    // The new record is counted before the old one is released. On self-assignment a count of 1
    // goes to 2 and back to 1; the other order would free the record while it is still needed.
    if (other.m_data)
        ++other.m_data->refCount;
    Release();
    m_data = other.m_data;
    m_prefMapMode = other.m_prefMapMode;
    m_prefSize = other.m_prefSize;
    return *this;
}

Bitmap::~Bitmap()
{
    Release();
}

void Bitmap::Release()
{
    if (!m_data)
        return;
    if (m_data->refCount > 1)
        --m_data->refCount;
    else
        FreeBitmapRecord(m_data);
    m_data = nullptr;
}

void Bitmap::ImplSetData(BitmapData* data)
{
    // The count is not raised, as the caller's reference passes to this bitmap. The record must
    // not be the one already held, because Release drops that before the pointer is stored.
    Release();
    m_data = data;
}

bool Bitmap::operator==(const Bitmap& other) const
{
    if (m_data == other.m_data)
        return true;
    if (!m_data || !other.m_data)
        return false;
    // Two records that both hold handle 0 also compare equal.
    return m_data->handle == other.m_data->handle;
}

// --- the device-independent form ------------------------------------------------------------

BmpDataOS2 BmpDataFromBitmap(const Bitmap& bitmap)
{
    BmpDataOS2 result;
    const HBITMAP hbm = Sysdepen::GethBitmap(bitmap);
    BITMAPINFOHEADER2 h;
    if (!gfx::QueryHeader(hbm, h))
        return result;
    const ULONG n = h.cBitCount <= 8 ? (1UL << h.cBitCount) : 0;
    std::vector<BYTE> info = InfoBlock(n);
    // The header supplies the size; depth, planes and compression are then overridden, so that the
    // rows come back as plain single-plane data.
    std::memcpy(info.data(), &h, sizeof h);
    // 16- and 32-bit bitmaps are read as 24-bit data.
    if (n == 0 && h.cBitCount != 24)
        Info(info)->cBitCount = 24;
    Info(info)->cPlanes = 1;
    Info(info)->ulCompression = 0;
    BYTE* block = bmp::NewPixelBlock(h.cx, h.cy, Info(info)->cBitCount);
    if (!block)
        return result;
    // Starts as an error value, which is negative, so a failed selection fails the row test below
    // just as a short read does.
    LONG lines = GPI_ALTERROR;
    {
        gfx::BitmapSelection selection(hbm, 0);
        if (selection.GetPS())
            lines = QueryBitmapBits(selection.GetPS(), 0, static_cast<LONG>(h.cy), bmp::Pixels(block),
                                    Info(info));
    }
    if (lines < static_cast<LONG>(h.cy))
    {
        LuMemFree(block);
        return result;
    }
    if (n)
    {
        BYTE* table = bmp::NewColorTable(static_cast<USHORT>(n));
        if (!table)
        {
            LuMemFree(block);
            return result;
        }
        // GPI filled the info block's table during the row query, so it can be copied only now.
        // The fourth byte is cleared.
        for (ULONG i = 0; i < n; ++i)
        {
            const RGB2& e = InfoTable(info)[i];
            BYTE* t = bmp::TableEntry(table, static_cast<USHORT>(i));
            t[0] = e.bBlue, t[1] = e.bGreen, t[2] = e.bRed, t[3] = 0;
        }
        result.colorTable = table;
    }
    result.pixelBlock = block;
    return result;
}

BOOL BitmapFromBmpData(const BYTE* colorTable, const BYTE* pixelBlock, Bitmap& target, HPS hps)
{
    if (!pixelBlock)
        return FALSE;
    ScreenPS ps(hps);
    const ULONG width = bmp::Width(pixelBlock), height = bmp::Height(pixelBlock),
                bits = bmp::Bits(pixelBlock);
    BITMAPINFOHEADER2 header{};
    header.cbFix = sizeof header;
    header.cx = width;
    header.cy = height;
    // These depths are created as they are. For others, such as 16 or 32, the bitmap gets the
    // display's format and GPI converts the pixels from the depth given in the info block.
    if (bits == 1 || bits == 4 || bits == 8 || bits == 24)
    {
        header.cPlanes = 1;
        header.cBitCount = static_cast<USHORT>(bits);
    }
    else
        gfx::DisplayFormat(ps.Get(), header.cPlanes, header.cBitCount);
    const USHORT tableCount = colorTable ? bmp::TableCount(colorTable) : 0;
    std::vector<BYTE> info;
    std::vector<BYTE> expanded;
    const BYTE* bitsData = bmp::Pixels(pixelBlock);
    if (bits == 1)
    {
        // Each byte becomes four, one per pair of pixels, so the bitmap is 4 bits deep with the
        // table's two colours at 0 and 1.
        static constexpr BYTE pairs[4] = {0x00, 0x01, 0x10, 0x11};
        const std::size_t srcRow = bmp::BytesPerRowOf(pixelBlock);
        // Four output bytes for each source byte also give the 4-byte row alignment GPI expects:
        // 10 pixels use 2 source bytes and an 8-byte output row, where 5 bytes hold pixels. The
        // source row may be longer than `used` because of its own padding.
        const std::size_t used = (width + 7) / 8;
        const std::size_t rowBytes = used * 4;
        // Multiplied in 64 bits, so that a huge size cannot wrap round and pass the limit.
        if (std::uint64_t(rowBytes) * height > BMP_MAX_BLOCK)
            return FALSE;
        expanded.assign(rowBytes * height, 0);
        for (ULONG y = 0; y < height; ++y)
        {
            const BYTE* in = bitsData + y * srcRow;
            BYTE* out = expanded.data() + y * rowBytes;
            // Bit pairs are taken from the high end. 0xB4 is 10 11 01 00 in binary and becomes the
            // bytes 0x10, 0x11, 0x01, 0x00, one nibble for each pixel.
            for (std::size_t i = 0; i < used; ++i)
                for (int k = 0; k < 4; ++k)
                    out[i * 4 + static_cast<std::size_t>(k)] = pairs[(in[i] >> (6 - 2 * k)) & 3];
        }
        // A 4-bit bitmap has 16 entries; those after the first two stay zero, and no expanded
        // pixel refers to them.
        info = InfoBlock(16);
        for (USHORT i = 0; i < 2 && i < tableCount; ++i)
        {
            const BYTE* e = bmp::TableEntry(colorTable, i);
            InfoTable(info)[i] = {e[0], e[1], e[2], 0};
        }
        header.cBitCount = 4;
        Info(info)->cBitCount = 4;
        Info(info)->cbImage = static_cast<ULONG>(expanded.size());
        bitsData = expanded.data();
    }
    else
    {
        const ULONG full = bits <= 8 ? (1UL << bits) : 0;
        // A short table is padded with zeros to the full count for its depth, because GPI reads
        // that many: 20 entries at 8 bits still get room for 256.
        info = InfoBlock(std::max<ULONG>(tableCount, full));
        for (USHORT i = 0; i < tableCount; ++i)
        {
            const BYTE* e = bmp::TableEntry(colorTable, i);
            InfoTable(info)[i] = {e[0], e[1], e[2], 0};
        }
        Info(info)->cBitCount = static_cast<USHORT>(bits);
        // Compression and byte size go along unchanged, since the pixels are handed over as they
        // are stored in the block.
        Info(info)->ulCompression = bmp::Compression(pixelBlock);
        Info(info)->cbImage = bmp::ByteSize(pixelBlock);
    }
    Info(info)->cx = width;
    Info(info)->cy = height;
    Info(info)->cPlanes = 1;
    const HBITMAP hbm = GpiCreateBitmap(ps.Get(), &header, CBM_INIT, bitsData, Info(info));
    if (!hbm)
        return FALSE;
    // The target is touched only after the system bitmap exists, which keeps it unchanged on each
    // FALSE above.
    Sysdepen::SethBitmap(target, hbm, TRUE);
    return TRUE;
}

HBITMAP DuplicateSysBitmap(HBITMAP hbm)
{
    // Copied by its bits in its own format, so that an indexed bitmap keeps its table.
    BITMAPINFOHEADER2 h;
    if (!gfx::QueryHeader(hbm, h))
    {
        h = BITMAPINFOHEADER2{};
        h.cbFix = sizeof h;
        h.cPlanes = 1;
        h.cBitCount = 1;
        return GpiCreateBitmap(0, &h, 0, nullptr, nullptr);
    }
    const ULONG n = h.cBitCount <= 8 ? (1UL << h.cBitCount) : 0;
    std::vector<BYTE> info = InfoBlock(n);
    std::memcpy(info.data(), &h, sizeof h);
    Info(info)->cbFix = sizeof h;
    const std::uint64_t size = bmp::BytesPerRow(h.cx, h.cBitCount) * h.cy;
    if (size > BMP_MAX_BLOCK)
        return 0;
    std::vector<BYTE> bits(static_cast<std::size_t>(size));
    // The selection has to last until the return, because its PS also serves to create the copy.
    gfx::BitmapSelection selection(hbm, 0);
    if (!selection.GetPS() || QueryBitmapBits(selection.GetPS(), 0, static_cast<LONG>(h.cy), bits.data(),
                                              Info(info)) != static_cast<LONG>(h.cy))
        return 0;
    return GpiCreateBitmap(selection.GetPS(), &h, CBM_INIT, bits.data(), Info(info));
}

HBITMAP Bitmap::GetDeviceBitmap(HBITMAP hbm, HDC hdc)
{
    BITMAPINFOHEADER2 h;
    if (!gfx::QueryHeader(hbm, h))
        return 0;
    // Depths up to 8 keep their table; deeper bitmaps are read as 24-bit data without one.
    const USHORT readBits = h.cBitCount > 8 ? 24 : h.cBitCount;
    const ULONG n = readBits <= 8 ? (1UL << readBits) : 0;
    std::vector<BYTE> info = InfoBlock(n);
    Info(info)->cx = h.cx;
    Info(info)->cy = h.cy;
    Info(info)->cPlanes = 1;
    Info(info)->cBitCount = readBits;
    const std::uint64_t size = bmp::BytesPerRow(h.cx, readBits) * h.cy;
    if (size > BMP_MAX_BLOCK)
        return 0;
    std::vector<BYTE> bits(static_cast<std::size_t>(size));
    {
        // The inner scope deselects the source before the target device's DC and PS are opened.
        gfx::BitmapSelection selection(hbm, 0);
        if (!selection.GetPS() || QueryBitmapBits(selection.GetPS(), 0, static_cast<LONG>(h.cy), bits.data(),
                                                  Info(info)) != static_cast<LONG>(h.cy))
            return 0;
    }
    HBITMAP result = 0;
    // The memory DC is made compatible with `hdc`, so the format queried through its PS is that
    // device's, and GPI converts the pixels on creation.
    const HDC dc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, hdc);
    SIZEL sz{0, 0};
    const HPS ps = dc ? GpiCreatePS(0, dc, &sz, PU_PELS | GPIT_MICRO | GPIA_ASSOC) : 0;
    if (ps)
    {
        BITMAPINFOHEADER2 target{};
        // A short header of 16 bytes ends after cBitCount (4 + 4 + 4 + 2 + 2), so GPI uses
        // defaults for the rest.
        target.cbFix = 16;
        target.cx = h.cx;
        target.cy = h.cy;
        gfx::DisplayFormat(ps, target.cPlanes, target.cBitCount);
        result = GpiCreateBitmap(ps, &target, CBM_INIT, bits.data(), Info(info));
        GpiAssociate(ps, 0);
        GpiDestroyPS(ps);
    }
    if (dc)
        DevCloseDC(dc);
    return result;
}

LONG QueryBitmapBits(HPS hps, LONG firstLine, LONG lineCount, PBYTE bits, BITMAPINFO2* info)
{
    // Returns the number of rows read or an error value. The info block must already give the
    // wanted depth and have room for its colour table, which GPI writes there.
    return GpiQueryBitmapBits(hps, firstLine, lineCount, bits, info);
}

HBITMAP LoadLibBitmap(USHORT id)
{
    static HMODULE libModule = 0;
    // The query finds only a module that is already loaded. A found handle is kept for later
    // calls; a miss is looked up again next time.
    if (!libModule && DosQueryModuleHandle("LUGUI", &libModule) != 0)
        libModule = 0;
    if (!libModule)
        return 0;
    const HPS ps = WinGetScreenPS(HWND_DESKTOP);
    const HBITMAP hbm = GpiLoadBitmap(ps, libModule, id, 0, 0);
    if (ps)
        WinReleasePS(ps);
    return hbm;
}

// --- the BMP stream form --------------------------------------------------------------------

namespace
{
// Makes the bitmap from what a file gave; FALSE (data freed) when no system bitmap can be made.
BOOL TakeFileData(LuStream& stream, Bitmap& bitmap, BmpDataOS2& data, const BmpFileInfo& info)
{
    // A file without pixels counts as a success and empties the bitmap.
    if (!data.pixelBlock)
    {
        bitmap = Bitmap();
        return TRUE;
    }
    Bitmap fresh;
    // The copy shares the block pointers with `data`, so on failure only the structure is deleted
    // and the blocks are freed once, through `data`.
    auto* cached = new (std::nothrow) BmpDataOS2(data);
    if (!cached || !BitmapFromBmpData(data.colorTable, data.pixelBlock, fresh, 0))
    {
        delete cached;
        bmp::FreeBmpData(data);
        Fail(stream, kBadFormat);
        return FALSE;
    }
    fresh.ImplGetData()->dib = cached;
    // The record now owns the blocks, so the local pointers are cleared.
    data = BmpDataOS2();
    // The old map mode and size carry over unless the file gives a resolution on both axes.
    fresh.SetPrefMapMode(bitmap.GetPrefMapMode());
    fresh.SetPrefSize(bitmap.GetPrefSize());
    if (info.pelsPerMetreX && info.pelsPerMetreY)
    {
        // Scales one logical unit to one pixel: at 2835 pixels per metre a unit is 1000/2835,
        // about 0.353 mm. The pixel size can therefore serve as the preferred size.
        fresh.SetPrefMapMode(MapMode(MAP_MM, Point(0, 0), Fraction(1000, info.pelsPerMetreX),
                                     Fraction(1000, info.pelsPerMetreY)));
        fresh.SetPrefSize(fresh.GetSizePixel());
    }
    // The assignment shares the record, and the end of `fresh` brings its count back to 1.
    bitmap = fresh;
    return TRUE;
}
} // namespace

void Bitmap::Read(LuStream& stream)
{
    BmpDataOS2 data;
    BmpFileInfo info;
    if (bmp::ReadFile(stream, data, info))
        TakeFileData(stream, *this, data, info);
}

void ReadBitmap(LuStream& stream, Bitmap& bitmap, USHORT height, ULONG pixelOffset)
{
    BmpDataOS2 data;
    BmpFileInfo info;
    if (bmp::ReadInfo(stream, data, info, height, pixelOffset, 0))
        TakeFileData(stream, bitmap, data, info);
}

void Bitmap::Write(LuStream& stream, BOOL compressed) const
{
    // A cached form is written directly, which keeps the file's own depth and table; otherwise one
    // is built from the system bitmap for this call.
    const BmpDataOS2* cached = m_data ? static_cast<const BmpDataOS2*>(m_data->dib) : nullptr;
    BmpDataOS2 built;
    if (m_data && !cached)
        built = BmpDataFromBitmap(*this);
    const BmpDataOS2& data = cached ? *cached : built;
    if (!data.pixelBlock)
    {
        bmp::FreeBmpData(built);
        Fail(stream, kNoPixels);
        return;
    }
    BmpFileInfo info;
    const Size tenths = OutputDevice::LogicToLogic(m_prefSize, m_prefMapMode, MapMode(MAP_10TH_MM));
    // A zero extent would divide by zero, so the resolution is then left unset. A metre has 10000
    // tenths of a millimetre: 100 pixels over 353 tenths give 1000000 / 353 = 2832 pixels per
    // metre.
    if (tenths.Width() && tenths.Height())
    {
        info.pelsPerMetreX =
            static_cast<LONG>(bmp::Width(data.pixelBlock) * 10000UL / static_cast<ULONG>(tenths.Width()));
        info.pelsPerMetreY =
            static_cast<LONG>(bmp::Height(data.pixelBlock) * 10000UL / static_cast<ULONG>(tenths.Height()));
    }
    bmp::WriteFile(stream, data, info, compressed);
    // Frees only what was built here; `built` is empty when the cached blocks, which belong to the
    // record, were written.
    bmp::FreeBmpData(built);
}

LuStream& operator>>(LuStream& stream, Bitmap& bitmap)
{
    bitmap.Read(stream);
    return stream;
}

LuStream& operator<<(LuStream& stream, const Bitmap& bitmap)
{
    // The operator writes without run-length encoding; callers who want it call Write themselves.
    bitmap.Write(stream, FALSE);
    return stream;
}
