// Reading an OS/2 metafile: MO:DCA structured fields walked field by field, the colour table,
// images and fonts into the interpreter's lists, and the graphics data handed to the GOCA
// interpreter on a record-only device that the target metafile records.
#include "gui/base/SysMetaFile.h"

#include "gui/base/GocaInterpreter.h"
#include "gui/base/System.h"
#include "gui/base/VirtualDevice.h"
#include "os2/gpi/Gpi.h"
#include "os2/gpi/GpiMeta.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

namespace
{
constexpr ULONG BDT = 0xD3A8A8, EDT = 0xD3A9A8, BRG = 0xD3A8C6, ERG = 0xD3A9C6, BCA = 0xD3A877,
                ECA = 0xD3A977, CAT = 0xD3B077, BIM = 0xD3A8FB, EIM = 0xD3A9FB, IDD = 0xD3A6FB,
                IPD = 0xD3EEFB, BOG = 0xD3A8C7, EOG = 0xD3A9C7, MCA = 0xD3AB77, MCF = 0xD3AB8A,
                MDR = 0xD3ABC3, BGR = 0xD3A8BB, EGR = 0xD3A9BB, GDD = 0xD3A6BB, GAD = 0xD3EEBB;
// The largest image buffer taken.
constexpr std::uint64_t IMAGE_LIMIT = 256u << 20;

using Source = std::function<bool(ULONG offset, ULONG length, BYTE* out)>;

ULONG Be16(const BYTE* p)
{
    return static_cast<ULONG>(p[0]) << 8 | p[1];
}

// The bitmap code builds bitmaps from device-independent data; until then the system bitmap is
// made here from the same palette and rows.
Bitmap ImplMakeImageBitmap(LONG width, LONG height, USHORT bits, const std::vector<RGB2>& palette,
                           const std::vector<BYTE>& rows)
{
    Bitmap bitmap;
    std::vector<BYTE> info(sizeof(BITMAPINFO2) + sizeof(RGB2) * std::max<std::size_t>(palette.size(), 1));
    auto* bmi = reinterpret_cast<BITMAPINFO2*>(info.data());
    bmi->cbFix = sizeof(BITMAPINFOHEADER2);
    bmi->cx = static_cast<ULONG>(width);
    bmi->cy = static_cast<ULONG>(height);
    bmi->cPlanes = 1;
    bmi->cBitCount = bits;
    std::copy(palette.begin(), palette.end(), bmi->argbColor);
    BITMAPINFOHEADER2 header{};
    std::memcpy(&header, bmi, sizeof header);
    const HBITMAP hbm = GpiCreateBitmap(0, &header, CBM_INIT, rows.data(), bmi);
    // TRUE hands the new handle over to the bitmap record. When GpiCreateBitmap fails, the bitmap
    // goes back empty, which ImageObject detects before adding it.
    if (hbm)
        Sysdepen::SethBitmap(bitmap, hbm, TRUE);
    return bitmap;
}

// Parses by recursive descent, the methods following the nesting of the fields. Header, At and
// Peek look at m_pos without moving it; only Expect advances. The first error sticks and makes
// Header return false, so later At and Expect calls fail and the loops run out without a check
// after each step.
class MetReader
{
public:
    MetReader(Source source, ULONG total) : m_source(std::move(source)), m_total(total) {}

    // The interpreter lives on this stack frame, so m_goca is valid only while Document runs.
    // Recording is stopped and rewound after a failure too, which means that target may then hold
    // part of the picture beside the error code.
    USHORT Read(GDIMetaFile& target)
    {
        VirtualDevice device;
        device.SetRecordOnly(TRUE);
        GocaInterpreter interpreter(device);
        m_goca = &interpreter;
        target.Record(&device);
        Document();
        target.Stop();
        target.WindStart();
        m_goca = nullptr;
        return m_error;
    }

private:
    // length counts the 8-byte header and data does not, so after a successful Peek data holds
    // length - 8 bytes.
    struct Field
    {
        ULONG id = 0;
        ULONG length = 0; // the whole field
        std::vector<BYTE> data;
    };

    bool Ok() const { return m_error == MET_ERROR_NONE; }
    void Fail(USHORT error)
    {
        if (m_error == MET_ERROR_NONE)
            m_error = error;
    }

    // The header at the read position; false (and error 2 when asked) when there is none.
    bool Header(ULONG& id, ULONG& length)
    {
        if (!Ok() || static_cast<std::uint64_t>(m_pos) + 8 > m_total)
            return false;
        BYTE h[8];
        if (!m_source(m_pos, 8, h))
        {
            Fail(MET_ERROR_READ);
            return false;
        }
        // Bytes 0 and 1 hold the length, bytes 2 to 4 the id: 00 10 D3 A8 A8 is a BDT field of 16
        // bytes in all.
        id = static_cast<ULONG>(h[2]) << 16 | static_cast<ULONG>(h[3]) << 8 | h[4];
        length = Be16(h);
        return true;
    }
    // Tests the next field without consuming it. At the end of the data it is false and sets no
    // error, so it can steer loops and optional parts; only a failed read is recorded.
    bool At(ULONG id)
    {
        ULONG got, length;
        return Header(got, length) && got == id;
    }
    // The field at the read position with its data; it must lie inside the metafile.
    bool Peek(Field& f)
    {
        if (!Header(f.id, f.length))
        {
            Fail(MET_ERROR_STRUCTURE);
            return false;
        }
        // A length below the header would never advance, or point backwards.
        if (f.length < 8 || static_cast<std::uint64_t>(m_pos) + f.length > m_total)
        {
            Fail(MET_ERROR_STRUCTURE);
            return false;
        }
        f.data.resize(f.length - 8);
        if (!f.data.empty() && !m_source(m_pos + 8, f.length - 8, f.data.data()))
        {
            Fail(MET_ERROR_READ);
            return false;
        }
        return true;
    }
    // Consumes the next field, which must have this id; 0 accepts any. On failure m_pos and *out
    // stay as they were.
    bool Expect(ULONG id, Field* out = nullptr)
    {
        Field f;
        if (!Peek(f))
            return false;
        if (id != 0 && f.id != id)
        {
            Fail(MET_ERROR_STRUCTURE);
            return false;
        }
        m_pos += f.length;
        if (out)
            *out = std::move(f);
        return true;
    }

    void Document()
    {
        Expect(BDT);
        ResourceGroup();
        Expect(EDT);
        if (m_pos != m_total)
            Fail(MET_ERROR_STRUCTURE);
    }

    // The order matters: colours and images have to be in the interpreter's lists before
    // GraphicsObject runs the orders.
    void ResourceGroup()
    {
        Expect(BRG);
        ColourTable([this](ULONG i, const Color& c) { m_goca->SetTableColor(i, c); });
        while (Ok() && At(BIM))
            ImageObject();
        GraphicsObject();
        Expect(ERG);
    }

    template <class Set> void ColourTable(Set set)
    {
        Field f;
        Expect(BCA);
        if (!Expect(CAT, &f))
            return;
        ULONG at = 3;
        while (at < f.data.size())
        {
            // The first byte of an entry is its whole length, itself included. Fewer than 11 bytes
            // cannot hold the fixed part, and a length of 0 would keep the loop on the same entry.
            const ULONG len = f.data[at];
            if (len < 11 || at + len > f.data.size())
            {
                Fail(MET_ERROR_STRUCTURE);
                return;
            }
            const BYTE* e = f.data.data() + at;
            const ULONG first = Be16(e + 5);
            const ULONG per = e[10];
            // A colour size of 0 yields no colours instead of a division by zero. With len 35 and
            // 3 bytes per colour, n is (35 - 11) / 3 = 8, and the colours get the indices first to
            // first + 7.
            const ULONG n = per == 0 ? 0 : (len - 11) / per;
            for (ULONG i = 0; i < n; ++i)
            {
                const ULONG slot = 11 + i * per;
                const ULONG from = per == 4 && n == 1 ? 1 : 0;
                // Only the bytes inside the entry are read.
                if (slot + from + 3 > len)
                    break;
                // Multiplying by 257 spreads 8 bits over 16: 0xFF becomes 0xFFFF and 0x80 becomes
                // 0x8080.
                const BYTE* c = e + slot + from;
                set(first + i, Color(static_cast<USHORT>(c[0] * 257), static_cast<USHORT>(c[1] * 257),
                                     static_cast<USHORT>(c[2] * 257)));
            }
            at += len;
        }
        Expect(ECA);
    }

    void ImageObject()
    {
        Field f;
        if (!Peek(f))
            return;
        ULONG value = 0;
        for (std::size_t i = 0; i < 8 && i < f.data.size(); ++i)
            value = value * 16 + static_cast<ULONG>(f.data[i] - 48);
        // Reverses the four bytes, so 0x12345678 becomes 0x78563412. The bitmap is added under
        // this key at the end.
        const ULONG name = (value & 0xFF) << 24 | (value & 0xFF00) << 8 | (value >> 8 & 0xFF00) | value >> 24;
        Expect(BIM);
        std::vector<Color> table;
        if (At(BRG))
        {
            Expect(BRG);
            if (At(BCA))
                ColourTable(
                    [&table](ULONG i, const Color& c)
                    {
                        // Indices may start anywhere, so the table grows as needed and gaps are
                        // black.
                        if (i >= table.size())
                            table.resize(i + 1, Color(0, 0, 0));
                        table[i] = c;
                    });
            Expect(ERG);
        }
        if (At(BOG))
        {
            Expect(BOG);
            Expect(MCA);
            Expect(EOG);
        }
        Expect(IDD);
        LONG width = 0, height = 0;
        USHORT bits = 0;
        std::vector<BYTE> buffer;
        std::uint64_t received = 0;
        bool any = false;
        // The first pass runs whether or not an IPD follows, so that Expect reports an image
        // without any as a structure error. Size, depth and buffer live outside the loop: the data
        // may be spread over several fields, but each element must end within its own.
        while (Ok() && (At(IPD) || !any))
        {
            any = true;
            if (!Expect(IPD, &f))
                break;
            ULONG at = 0;
            const ULONG size = static_cast<ULONG>(f.data.size());
            while (at < size)
            {
                // An element is a code byte, a length byte and the value. Code 0xFE marks the long
                // form, with a second code byte and a two-byte length: FE 92 01 00 is code 0xFE92
                // with 256 bytes of value.
                ULONG code = f.data[at], head = 2, len;
                if (code == 0xFE)
                {
                    if (at + 4 > size)
                    {
                        Fail(MET_ERROR_STRUCTURE);
                        break;
                    }
                    code = 0xFE00 | f.data[at + 1];
                    len = Be16(f.data.data() + at + 2);
                    head = 4;
                }
                else
                {
                    if (at + 2 > size)
                    {
                        Fail(MET_ERROR_STRUCTURE);
                        break;
                    }
                    len = f.data[at + 1];
                }
                if (at + head + len > size)
                {
                    Fail(MET_ERROR_STRUCTURE);
                    break;
                }
                const BYTE* v = f.data.data() + at + head;
                if (code == 0x94 && len >= 9)
                {
                    height = static_cast<LONG>(Be16(v + 5));
                    width = static_cast<LONG>(Be16(v + 7));
                }
                else if (code == 0x96 && len >= 1)
                    bits = v[0];
                else if (code == 0xFE92 && len > 0)
                {
                    // Bytes per row, padded to a multiple of four: 10 pixels of 24 bits need 30
                    // bytes and take 32. The 64-bit arithmetic keeps the product with the height
                    // from overflowing.
                    const std::uint64_t row =
                        ((static_cast<std::uint64_t>(width) * bits + 7) / 8 + 3) / 4 * 4;
                    const std::uint64_t need = received + len;
                    // The first piece reserves the whole picture from the size and depth given so
                    // far; without these the capacity is 0 and the piece is passed over. Later
                    // pieces that go beyond the buffer enlarge it to what they need.
                    std::uint64_t capacity = buffer.size();
                    if (capacity == 0)
                        capacity = row * static_cast<std::uint64_t>(height);
                    if (need > capacity && buffer.size() != 0)
                        capacity = need;
                    if (capacity > IMAGE_LIMIT)
                        Fail(MET_ERROR_MEMORY);
                    else if (need <= capacity)
                    {
                        try
                        {
                            buffer.resize(static_cast<std::size_t>(capacity));
                            std::memcpy(buffer.data() + received, v, len);
                            received = need;
                        }
                        catch (const std::bad_alloc&)
                        {
                            Fail(MET_ERROR_MEMORY);
                        }
                    }
                }
                at += head + len;
            }
        }
        Expect(EIM);
        // An image without size or data, or with another depth, is left out without an error of
        // its own.
        if (width <= 0 || height <= 0 || received == 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24))
            return;
        // Colours missing from the table become black. Shifting by 8 takes the 16-bit channels
        // back to bytes, 0x8080 to 0x80, stored blue first as RGB2 has them.
        std::vector<RGB2> palette;
        if (bits <= 8)
            for (ULONG i = 0; i < (1u << bits); ++i)
            {
                const Color c = i < table.size() ? table[i] : Color(0, 0, 0);
                palette.push_back(RGB2{static_cast<BYTE>(c.GetBlue() >> 8),
                                       static_cast<BYTE>(c.GetGreen() >> 8),
                                       static_cast<BYTE>(c.GetRed() >> 8), 0});
            }
        const std::size_t rowBytes = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
        // The size may have been given again after the data, so the picture is checked here too.
        if (static_cast<std::uint64_t>(rowBytes) * static_cast<std::uint64_t>(height) > IMAGE_LIMIT)
        {
            Fail(MET_ERROR_MEMORY);
            return;
        }
        std::vector<BYTE> rows(rowBytes * static_cast<std::size_t>(height), 0);
        // Only the bytes received; the rest stays zero.
        std::memcpy(rows.data(), buffer.data(),
                    static_cast<std::size_t>(std::min<std::uint64_t>(received, rows.size())));
        // Only 24 bits are left here. The first and third byte of each pixel change places, since
        // PM bitmaps keep blue first. Each row starts from a multiple of rowBytes, which steps
        // over the padding.
        if (bits > 8)
            for (LONG y = 0; y < height; ++y)
            {
                BYTE* p = rows.data() + static_cast<std::size_t>(y) * rowBytes;
                for (LONG x = 0; x < width; ++x, p += 3)
                    std::swap(p[0], p[2]);
            }
        const Bitmap bitmap = ImplMakeImageBitmap(width, height, bits, palette, rows);
        if (!!bitmap)
            m_goca->Images().Add(name, bitmap);
    }

    void CodedFont(const Field& f)
    {
        String face;
        // -1 means that no id was given; such a font is dropped at the end without an error.
        int lcid = -1;
        ULONG at = 2;
        const ULONG size = static_cast<ULONG>(f.data.size());
        while (at < size)
        {
            const ULONG len = f.data[at];
            if (len < 2 || at + len > size)
            {
                Fail(MET_ERROR_STRUCTURE);
                return;
            }
            const BYTE type = f.data[at + 1];
            if ((type == 0x02 || type == 0x24) && len < 3)
            {
                Fail(MET_ERROR_STRUCTURE);
                return;
            }
            // Types 0x02 and 0x24 are told apart further by a third byte: 0x24 followed by 0x05
            // gives 0x2405. Their value therefore starts one byte later, at 3 instead of 2.
            const ULONG code =
                type == 0x02 || type == 0x24 ? static_cast<ULONG>(type) << 8 | f.data[at + 2] : type;
            const BYTE* v = f.data.data() + at + (code > 0xFF ? 3 : 2);
            const ULONG n = len - (code > 0xFF ? 3 : 2);
            if (code == 0x0208)
            {
                USHORT k = 0;
                while (k < std::min<ULONG>(n, 32) && v[k])
                    ++k;
                face = String(reinterpret_cast<const char*>(v), k);
            }
            else if (code == 0x2405 && n >= 1)
                lcid = v[0];
            at += len;
        }
        if (!Ok())
            return;
        Font font;
        font.SetName(face == String("Helv") ? String("Helvetica") : face);
        font.SetTransparent(TRUE);
        font.SetAlign(ALIGN_BASELINE);
        if (lcid >= 0)
            m_goca->Fonts().Add(static_cast<BYTE>(lcid), font);
    }

    // Unlike in CodedFont, the length byte of an element does not count the id and itself, so the
    // step is 2 + len. After a malformed element SetWindow is not called.
    void Descriptor(const Field& f)
    {
        LONG left = 0, right = 0, bottom = 0, top = 0;
        BOOL coords32 = FALSE;
        ULONG at = 0;
        const ULONG size = static_cast<ULONG>(f.data.size());
        while (at < size)
        {
            if (at + 2 > size)
            {
                Fail(MET_ERROR_SEGMENT);
                return;
            }
            const BYTE id = f.data[at];
            const ULONG len = f.data[at + 1];
            if (len == 0 || at + 2 + len > size)
            {
                Fail(MET_ERROR_SEGMENT);
                return;
            }
            const BYTE* v = f.data.data() + at + 2;
            if (id == 0xF6)
            {
                const bool wide = len > 2 && v[2] == 5;
                const ULONG w = wide ? 4 : 2;
                // Four bytes precede seven values of 2 or 4 bytes, so at least 18 or 32 bytes are
                // needed; only the last four values are used.
                if (len < 4 + 7 * w)
                {
                    Fail(MET_ERROR_SEGMENT);
                    return;
                }
                // These values have their low byte first, unlike the numbers that Be16 reads: 34
                // 12 is 0x1234.
                auto value = [&](ULONG i) -> LONG
                {
                    const BYTE* p = v + 4 + i * w;
                    return wide ? static_cast<LONG>(p[0] | p[1] << 8 | p[2] << 16 |
                                                    static_cast<ULONG>(p[3]) << 24)
                                : static_cast<LONG>(p[0] | p[1] << 8);
                };
                left = value(3);
                right = value(4);
                bottom = value(5);
                top = value(6);
            }
            else if (id == 0xF7)
                coords32 = len > 6 && v[6] == 5;
            at += 2 + len;
        }
        const std::int64_t width = static_cast<std::int64_t>(right) - left;
        const std::int64_t height = static_cast<std::int64_t>(top) - bottom;
        // Finds the smallest shift that brings an extent to 32767 or less: 100000 becomes 50000,
        // then 25000, so the shift is 2. The larger shift is passed for both axes, which keeps the
        // proportions.
        int shiftX = 0, shiftY = 0;
        while ((width >> shiftX) > 32767)
            ++shiftX;
        while ((height >> shiftY) > 32767)
            ++shiftY;
        m_goca->SetWindow(left, bottom, static_cast<LONG>(height), std::max(shiftX, shiftY), coords32);
    }

    void GraphicsObject()
    {
        Field f;
        Expect(BGR);
        if (Ok() && At(BOG))
        {
            Expect(BOG);
            Expect(MCA);
            bool any = false;
            while (Ok() && (At(MCF) || !any))
            {
                any = true;
                if (Expect(MCF, &f))
                    CodedFont(f);
            }
            while (Ok() && At(MDR))
                Expect(MDR);
            Expect(EOG);
        }
        if (Expect(GDD, &f))
            Descriptor(f);
        // The orders of all graphics data fields form one run: an order may continue in the next.
        std::vector<BYTE> run;
        while (Ok() && At(GAD))
        {
            if (!Expect(GAD, &f))
                break;
            std::size_t skip = 0;
            // Sixteen leading bytes are skipped only when nothing is pending. With a remainder in
            // run the field starts in the middle of an order, and a 0x70 there would be part of
            // that order.
            if (run.empty() && f.data.size() >= 16 && f.data[0] == 0x70)
                skip = 16;
            try
            {
                run.insert(run.end(), f.data.begin() + static_cast<std::ptrdiff_t>(skip), f.data.end());
            }
            catch (const std::bad_alloc&)
            {
                Fail(MET_ERROR_SEGMENT);
                break;
            }
            // ExecuteRun returns how many bytes it has used; the rest, an order cut off by the end
            // of the field, stays in front for the next one. What is left after the last field is
            // dropped without an error.
            const ULONG used = m_goca->ExecuteRun(run.data(), static_cast<ULONG>(run.size()));
            run.erase(run.begin(), run.begin() + used);
        }
        Expect(EGR);
    }

    Source m_source;
    ULONG m_total;
    ULONG m_pos = 0;
    USHORT m_error = MET_ERROR_NONE;
    GocaInterpreter* m_goca = nullptr;
};

USHORT Convert(Source source, ULONG total, GDIMetaFile& target)
{
    for (MetaAction* a : {static_cast<MetaAction*>(new (std::nothrow) GDIPenAct(Pen())),
                          static_cast<MetaAction*>(new (std::nothrow) GDIFillBrAct(Brush())),
                          static_cast<MetaAction*>(new (std::nothrow) GDIRasterOpAct(0))})
        if (a)
            target.AddAction(a);
    MetReader reader(std::move(source), total);
    return reader.Read(target);
}
} // namespace

// A FALSE result may come with actions already in target, because Convert adds to it before the
// first field is read. A negative length ends the call before that.
BOOL ConvertSysMetaFileToGDI(ULONG handle, GDIMetaFile& target)
{
    const LONG length = GpiQueryMetaFileLength(handle);
    if (length < 0)
        return FALSE;
    auto source = [handle](ULONG offset, ULONG n, BYTE* out)
    { return GpiQueryMetaFileBits(handle, static_cast<LONG>(offset), static_cast<LONG>(n), out) != FALSE; };
    return Convert(source, static_cast<ULONG>(length), target) == MET_ERROR_NONE;
}

// Returns the error code itself, not a BOOL as above, so success is MET_ERROR_NONE. data is
// borrowed and has to stay valid only for this call.
USHORT ConvertSysMetaFileBytesToGDI(const BYTE* data, ULONG size, GDIMetaFile& target)
{
    auto source = [data, size](ULONG offset, ULONG n, BYTE* out)
    {
        if (static_cast<std::uint64_t>(offset) + n > size)
            return false;
        std::memcpy(out, data + offset, n);
        return true;
    };
    return Convert(source, size, target);
}
