/*
 * Turns a Doc into the bytes of a metafile and reads such bytes back. Both directions work on a
 * flat run of length-prefixed fields: BuildDoc appends them through Out, while ParseDoc steps over
 * them with Walker and passes each group to a reader that fills in the Doc. The order of the
 * groups is fixed: name, colour table, images, then the graphics object with its fonts, page
 * descriptor and drawing orders. OrderFrame measures single drawing orders for both sides, so the
 * writer can cut fields between orders and the reader can tell whether the last order is complete.
 */
#include "os2/gpi/GpiMetaDoc.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace os2::gpi::meta
{
namespace
{
// The largest data of one structured field the writer makes.
constexpr std::size_t FIELD_DATA = 0x7FF0;

class Out
{
public:
    // The length in front is big-endian and counts the eight header bytes as well, so a field
    // without data starts 00 08. It has 16 bits, which limits data to 0xFFF7 bytes.
    void Field(ULONG id, const std::vector<BYTE>& data)
    {
        const std::size_t len = data.size() + 8;
        Byte(static_cast<BYTE>(len >> 8));
        Byte(static_cast<BYTE>(len));
        Byte(static_cast<BYTE>(id >> 16));
        Byte(static_cast<BYTE>(id >> 8));
        Byte(static_cast<BYTE>(id));
        Byte(0);
        Byte(0);
        Byte(0);
        m_bytes.insert(m_bytes.end(), data.begin(), data.end());
    }
    // Moves the buffer out, so this has to be the last call on the writer.
    std::vector<BYTE> Take() { return std::move(m_bytes); }

private:
    void Byte(BYTE b) { m_bytes.push_back(b); }
    std::vector<BYTE> m_bytes;
};

void Be16(std::vector<BYTE>& v, ULONG x)
{
    v.push_back(static_cast<BYTE>(x >> 8));
    v.push_back(static_cast<BYTE>(x));
}

// Numbers in the graphics descriptor are little-endian, while image sizes and colour indexes go
// through Be16; mixing the two up would swap their bytes.
void Le16(std::vector<BYTE>& v, ULONG x)
{
    v.push_back(static_cast<BYTE>(x));
    v.push_back(static_cast<BYTE>(x >> 8));
}

void Le32(std::vector<BYTE>& v, ULONG x)
{
    Le16(v, x & 0xFFFF);
    Le16(v, x >> 16);
}

ULONG GetBe16(const BYTE* p)
{
    return static_cast<ULONG>(p[0]) << 8 | p[1];
}

// Page units as unit base (0: ten inches, 1: ten centimetres, 2: arbitrary) and units per base.
struct UnitCode
{
    ULONG units;
    BYTE base;
    ULONG perBase;
};
// The writer finds a row by units, the reader by base and perBase; the arbitrary row matches on
// its base alone. Units 0x14, for example, are written as base 0 with 1000 per ten inches, a
// hundredth of an inch each.
constexpr UnitCode UNITS[] = {{0x0C, 1, 1000},  {0x10, 1, 10000}, {0x14, 0, 1000},
                              {0x18, 0, 10000}, {0x1C, 0, 14400}, {0x04, 2, 0}};

// Each entry carries its own length and the index of its first colour. 100 colours give two
// entries: index 0 with 80 colours (length 11 + 240 = 251) and index 80 with 20 (length 71).
std::vector<BYTE> ColourTable(const std::vector<ULONG>& colours)
{
    std::vector<BYTE> d = {0, 0, 0};
    // Entries of at most 80 colours (the entry length is one byte).
    for (std::size_t first = 0; first < colours.size(); first += 80)
    {
        const std::size_t n = std::min<std::size_t>(80, colours.size() - first);
        d.push_back(static_cast<BYTE>(11 + 3 * n));
        d.insert(d.end(), {0, 0, 0, 0});
        Be16(d, static_cast<ULONG>(first));
        d.insert(d.end(), {0, 0, 0});
        d.push_back(3);
        for (std::size_t i = 0; i < n; ++i)
        {
            const ULONG c = colours[first + i];
            d.insert(d.end(), {static_cast<BYTE>(c >> 16), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c)});
        }
    }
    return d;
}

void ColourTableGroup(Out& out, const std::vector<ULONG>& colours)
{
    out.Field(SF_BCA, {});
    out.Field(SF_CAT, ColourTable(colours));
    out.Field(SF_ECA, {});
}

// Eight characters, highest nibble first. Nibbles above 9 run on past '9' in the character set
// instead of becoming letters, so 0x1A gives "0000001:". ReadImage relies on this when it
// subtracts 48 from each character.
std::vector<BYTE> Name8(ULONG name)
{
    std::vector<BYTE> d;
    for (int shift = 28; shift >= 0; shift -= 4)
        d.push_back(static_cast<BYTE>('0' + ((name >> shift) & 0xF)));
    return d;
}
} // namespace

// Measures the order at pos without interpreting it; header and length are meaningful only when
// the result is true. The opcode decides the form: 0x36 has two data bytes and no length byte,
// 0xF3 a 16-bit length after the code, 0xFE a second code byte and then a 16-bit length. An order
// such as C1 08 has header 2 and length 8, ten bytes in all. False means the order runs past size.
bool OrderFrame(const BYTE* run, std::size_t size, std::size_t pos, std::size_t& header, std::size_t& length)
{
    if (pos >= size)
        return false;
    const BYTE code = run[pos];
    header = 1;
    bool extended = false;
    if (code == 0xFE)
    {
        if (pos + 2 > size)
            return false;
        header = 2;
        extended = true;
    }
    if (extended || code == 0xF3)
    {
        if (pos + header + 2 > size)
            return false;
        length = GetBe16(run + pos + header);
        header += 2;
    }
    else if (code == 0x36 || code == 0x76)
        length = 2;
    else if (!(code & 0x80) && (code & 0x08))
        length = 1;
    else if (code == 0x00 || code == 0xFF)
        length = 0;
    else
    {
        if (pos + 2 > size)
            return false;
        length = run[pos + 1];
        header = 2;
    }
    return pos + header + length <= size;
}

// Emits the fields in the sequence ParseDoc asks for them. The parser does not search, so a field
// added or moved here needs the matching change there.
std::vector<BYTE> BuildDoc(const Doc& doc)
{
    Out out;
    std::vector<BYTE> name(doc.name.begin(), doc.name.end());
    // Pads or cuts to exactly eight characters; ParseDoc keeps the padding, so a shorter name
    // comes back with trailing spaces.
    name.resize(8, ' ');
    out.Field(SF_BDT, name);
    out.Field(SF_BRG, {});
    ColourTableGroup(out, doc.colours);
    for (const DocImage& im : doc.images)
    {
        out.Field(SF_BIM, Name8(im.name));
        // Without colours of its own the image gets no resource group at all, which ReadImage
        // accepts as an empty table.
        if (!im.table.empty())
        {
            out.Field(SF_BRG, {});
            ColourTableGroup(out, im.table);
            out.Field(SF_ERG, {});
        }
        std::vector<BYTE> idd = {0, 0};
        Be16(idd, 960);
        Be16(idd, 960);
        Be16(idd, static_cast<ULONG>(im.width));
        Be16(idd, static_cast<ULONG>(im.height));
        out.Field(SF_IDD, idd);
        // The 0x94 part holds height before width, the reverse of the IDD field above; ReadImage
        // picks them up at offsets 5 and 7 of its data.
        std::vector<BYTE> head = {0x70, 0x00, 0x91, 0x01, 0xFF, 0x94, 0x09, 0x00};
        Be16(head, 960);
        Be16(head, 960);
        Be16(head, static_cast<ULONG>(im.height));
        Be16(head, static_cast<ULONG>(im.width));
        head.insert(head.end(), {0x95, 0x02, 0x03, 0x01, 0x96, 0x01, static_cast<BYTE>(im.bits)});
        out.Field(SF_IPD, head);
        for (std::size_t at = 0; at < im.data.size(); at += FIELD_DATA)
        {
            // With its four-byte head a full piece makes a field of 0x7FFC bytes, still within the
            // 16-bit length. A cut may fall inside a pixel row, since the reader simply joins the
            // pieces.
            const std::size_t n = std::min(FIELD_DATA, im.data.size() - at);
            // The self-defining field's head (FE 92, length) and the data, in one buffer of its size.
            std::vector<BYTE> piece(4 + n);
            piece[0] = 0xFE;
            piece[1] = 0x92;
            piece[2] = static_cast<BYTE>(n >> 8);
            piece[3] = static_cast<BYTE>(n);
            std::copy_n(im.data.data() + at, n, piece.data() + 4);
            out.Field(SF_IPD, piece);
        }
        out.Field(SF_IPD, {0x93, 0x00, 0x71, 0x00});
        out.Field(SF_EIM, {});
    }
    out.Field(SF_BGR, {});
    out.Field(SF_BOG, {});
    out.Field(SF_MCA, {0x00, 0x00});
    std::map<BYTE, std::string> fonts = doc.fonts;
    // ReadGraphics rejects a font group without a single MCF field, so at least one font has to be
    // written.
    if (fonts.empty())
        fonts[0] = "System Proportional";
    for (const auto& [lcid, face] : fonts)
    {
        // 35 counts the length byte itself, the two type bytes and the 32 bytes of the face name.
        // ReadFont starts at offset 2, behind the two zero bytes.
        std::vector<BYTE> d = {0x00, 0x00, 35, 0x02, 0x08};
        std::string f = face.substr(0, 32);
        f.resize(32, '\0');
        d.insert(d.end(), f.begin(), f.end());
        d.insert(d.end(), {4, 0x24, 0x05, lcid});
        out.Field(SF_MCF, d);
    }
    out.Field(SF_EOG, {});
    std::vector<BYTE> gdd = {
        0xF7, 0x07, 0xB0, 0x00, 0x00, 0x02, 0x00, 0x01, static_cast<BYTE>(doc.coords32 ? 5 : 4)};
    const UnitCode* unit = nullptr;
    for (const UnitCode& u : UNITS)
        if (u.units == doc.units)
            unit = &u;
    // The reader takes 16-bit values as unsigned, so a negative left or bottom edge, or a right or
    // top edge above 65535, needs the 32-bit form.
    const bool wide32 = doc.left < 0 || doc.bottom < 0 || doc.right > 0xFFFF || doc.top > 0xFFFF;
    // The length is 4 bytes of flags plus seven values: 4 + 7 * 4 = 32 or 4 + 7 * 2 = 18.
    // ReadDescriptor tells the forms apart by the 5 or 4.
    gdd.insert(gdd.end(), {0xF6, static_cast<BYTE>(wide32 ? 32 : 18), 0x04, 0x00,
                           static_cast<BYTE>(wide32 ? 5 : 4), static_cast<BYTE>(unit ? unit->base : 0)});
    // Units without a row go out as base 0 with 960, which matches no row on reading and so comes
    // back as 0x0008.
    const ULONG perBase = unit ? unit->perBase : 960;
    const ULONG values[7] = {perBase,
                             perBase,
                             0,
                             static_cast<ULONG>(doc.left),
                             static_cast<ULONG>(doc.right),
                             static_cast<ULONG>(doc.bottom),
                             static_cast<ULONG>(doc.top)};
    for (ULONG v : values)
        wide32 ? Le32(gdd, v) : Le16(gdd, v);
    out.Field(SF_GDD, gdd);
    // Graphics data fields end at order boundaries; the first one opens with a segment header.
    std::vector<BYTE> gad = {0x70, 0x0E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::size_t pos = 0;
    while (pos < doc.orders.size())
    {
        std::size_t header = 0, length = 0;
        // Stops at the first order that cannot be measured, so what is written ends with the last
        // complete order.
        if (!OrderFrame(doc.orders.data(), doc.orders.size(), pos, header, length))
            break;
        // The pending field goes out before the order that would overfill it, which keeps that
        // order in one piece.
        if (gad.size() + header + length > FIELD_DATA && !gad.empty())
        {
            out.Field(SF_GAD, gad);
            gad.clear();
        }
        gad.insert(gad.end(), doc.orders.begin() + static_cast<std::ptrdiff_t>(pos),
                   doc.orders.begin() + static_cast<std::ptrdiff_t>(pos + header + length));
        pos += header + length;
    }
    // Runs even without orders; the field then holds the segment header alone.
    out.Field(SF_GAD, gad);
    out.Field(SF_EGR, {});
    out.Field(SF_ERG, {});
    out.Field(SF_EDT, {});
    return out.Take();
}

namespace
{
struct Field
{
    ULONG id = 0;
    const BYTE* data = nullptr;
    std::size_t size = 0;
};

// A cursor over the fields of a buffer it does not own. The Field values it hands out point into
// that buffer, which must outlive them.
class Walker
{
public:
    Walker(const BYTE* data, std::size_t size) : m_data(data), m_size(size) {}

    // Fails on a length below 8, which could not cover the header, and on one reaching past the
    // buffer, so f.data and f.size can be used without checking against the end again.
    bool Peek(Field& f) const
    {
        if (m_pos + 8 > m_size)
            return false;
        const BYTE* p = m_data + m_pos;
        const std::size_t len = GetBe16(p);
        if (len < 8 || m_pos + len > m_size)
            return false;
        f.id = static_cast<ULONG>(p[2]) << 16 | static_cast<ULONG>(p[3]) << 8 | p[4];
        f.data = p + 8;
        f.size = len - 8;
        return true;
    }
    // Moves on only when the next field has this id. On a mismatch the position stays put, which
    // lets callers probe for optional fields and loop over repeated ones.
    bool Next(ULONG id, Field* f = nullptr)
    {
        Field g;
        if (!Peek(g) || g.id != id)
            return false;
        m_pos += g.size + 8;
        if (f)
            *f = g;
        return true;
    }
    bool At(ULONG id) const
    {
        Field g;
        return Peek(g) && g.id == id;
    }
    bool AtEnd() const { return m_pos == m_size; }

private:
    const BYTE* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// Entries may come in any order and leave gaps: the table grows to the highest index seen, and
// indexes not set yet are 0. A table without entries is valid and leaves colours as it was.
bool ReadColourTable(Walker& w, std::vector<ULONG>& colours)
{
    Field f;
    if (!w.Next(SF_BCA) || !w.Next(SF_CAT, &f))
        return false;
    std::size_t at = 3;
    while (at < f.size)
    {
        const std::size_t len = f.data[at];
        if (len < 11 || at + len > f.size)
            return false;
        const ULONG first = GetBe16(f.data + at + 5);
        const std::size_t per = f.data[at + 10];
        if (per != 0)
        {
            const std::size_t n = (len - 11) / per;
            for (std::size_t i = 0; i < n; ++i)
            {
                const BYTE* c = f.data + at + 11 + i * per;
                if (per < 3)
                    return false;
                const std::size_t index = first + i;
                if (colours.size() <= index)
                    colours.resize(index + 1, 0);
                const BYTE* rgb = per == 4 && n == 1 ? c + 1 : c;
                colours[index] = static_cast<ULONG>(rgb[0]) << 16 | static_cast<ULONG>(rgb[1]) << 8 | rgb[2];
            }
        }
        at += len;
    }
    return w.Next(SF_ECA);
}

// Reads one image from BIM to EIM. The resource and object environment groups are optional, but at
// least one IPD field is required.
bool ReadImage(Walker& w, Doc& doc)
{
    Field f;
    if (!w.Next(SF_BIM, &f) || f.size < 8)
        return false;
    DocImage im;
    // Undoes Name8: ':' is 58, less 48 gives nibble 10.
    for (int i = 0; i < 8; ++i)
        im.name = im.name * 16 + static_cast<ULONG>(f.data[i] - 48);
    if (w.Next(SF_BRG))
    {
        if (w.At(SF_BCA) && !ReadColourTable(w, im.table))
            return false;
        if (!w.Next(SF_ERG))
            return false;
    }
    if (w.Next(SF_BOG) && !(w.Next(SF_MCA) && w.Next(SF_EOG)))
        return false;
    if (!w.Next(SF_IDD))
        return false;
    std::size_t expected = 0;
    bool any = false;
    while (w.Next(SF_IPD, &f))
    {
        any = true;
        std::size_t at = 0;
        // One field can hold several parts. A code takes one byte with a one-byte length, or FE
        // and a second byte with a 16-bit length.
        while (at < f.size)
        {
            ULONG code = f.data[at];
            std::size_t head = 2, len;
            if (code == 0xFE)
            {
                if (at + 4 > f.size)
                    return false;
                code = 0xFE00 | f.data[at + 1];
                len = GetBe16(f.data + at + 2);
                head = 4;
            }
            else
            {
                if (at + 2 > f.size)
                    return false;
                len = f.data[at + 1];
            }
            if (at + head + len > f.size)
                return false;
            const BYTE* v = f.data + at + head;
            if (code == 0x94)
            {
                if (len < 9)
                    return false;
                im.height = static_cast<LONG>(GetBe16(v + 5));
                im.width = static_cast<LONG>(GetBe16(v + 7));
            }
            else if (code == 0x96)
            {
                if (len < 1)
                    return false;
                im.bits = v[0];
                if (im.bits != 1 && im.bits != 4 && im.bits != 8 && im.bits != 24)
                    return false;
            }
            else if (code == 0xFE92)
            {
                if (expected == 0)
                {
                    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 15 bytes and
                    // take 16. The 64-bit arithmetic keeps the product from overflowing before the
                    // 64 MiB limit is tested. Size and depth are used as read so far, so they have
                    // to precede the data.
                    const std::uint64_t row =
                        ((static_cast<std::uint64_t>(im.width) * im.bits + 7) / 8 + 3) / 4 * 4;
                    const std::uint64_t total = row * static_cast<std::uint64_t>(im.height);
                    if (total == 0 || total > (64u << 20))
                        return false;
                    expected = static_cast<std::size_t>(total);
                }
                if (im.data.size() + len > expected)
                    return false;
                im.data.insert(im.data.end(), v, v + len);
            }
            at += head + len;
        }
    }
    if (!any || !w.Next(SF_EIM))
        return false;
    // An image without size or data is dropped, yet parsing goes on.
    if (im.width > 0 && im.height > 0 && !im.data.empty())
        doc.images.push_back(std::move(im));
    return true;
}

// Walks the length-prefixed parts for a face name and a font id, skipping the others. A font
// without an id is ignored; for a repeated id the later field wins.
bool ReadFont(const Field& f, Doc& doc)
{
    std::string face;
    int lcid = -1;
    std::size_t at = 2;
    while (at < f.size)
    {
        const std::size_t len = f.data[at];
        if (len < 2 || at + len > f.size)
            return false;
        const BYTE type = f.data[at + 1];
        if ((type == 0x02 || type == 0x24) && len >= 3)
        {
            const BYTE sub = f.data[at + 2];
            const BYTE* v = f.data + at + 3;
            const std::size_t n = len - 3;
            if (type == 0x02 && sub == 0x08)
                face.assign(reinterpret_cast<const char*>(v),
                            strnlen(reinterpret_cast<const char*>(v), std::min<std::size_t>(n, 32)));
            else if (type == 0x24 && sub == 0x05 && n >= 1)
                lcid = v[0];
        }
        at += len;
    }
    if (lcid >= 0)
        doc.fonts[static_cast<BYTE>(lcid)] = face;
    return true;
}

bool ReadDescriptor(const Field& f, Doc& doc)
{
    std::size_t at = 0;
    while (at < f.size)
    {
        if (at + 2 > f.size)
            return false;
        const BYTE id = f.data[at];
        const std::size_t len = f.data[at + 1];
        if (len == 0 || at + 2 + len > f.size)
            return false;
        const BYTE* v = f.data + at + 2;
        if (id == 0xF6)
        {
            if (len < 4)
                return false;
            const bool wide = v[2] == 5;
            const std::size_t need = 4 + 7 * (wide ? 4 : 2);
            if (len < need)
                return false;
            auto value = [&](int i) -> LONG
            {
                const BYTE* p = v + 4 + i * (wide ? 4 : 2);
                return wide
                           ? static_cast<LONG>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<ULONG>(p[3]) << 24)
                           : static_cast<LONG>(p[0] | p[1] << 8);
            };
            const ULONG perBase = static_cast<ULONG>(value(0));
            // Holds when no row of UNITS matches the base and count read.
            doc.units = 0x0008;
            for (const UnitCode& u : UNITS)
                if (u.base == v[3] && (u.base == 2 || u.perBase == perBase))
                    doc.units = u.units;
            doc.left = value(3);
            doc.right = value(4);
            doc.bottom = value(5);
            doc.top = value(6);
        }
        else if (id == 0xF7)
            doc.coords32 = len > 6 && v[6] == 5;
        at += 2 + len;
    }
    return true;
}

// The font group may be missing, but the descriptor has to come before the drawing orders.
bool ReadGraphics(Walker& w, Doc& doc)
{
    Field f;
    if (!w.Next(SF_BGR))
        return false;
    if (w.Next(SF_BOG))
    {
        if (!w.Next(SF_MCA) || !w.At(SF_MCF))
            return false;
        while (w.Next(SF_MCF, &f))
            if (!ReadFont(f, doc))
                return false;
        while (w.Next(SF_MDR))
        {
        }
        if (!w.Next(SF_EOG))
            return false;
    }
    if (!w.Next(SF_GDD, &f) || !ReadDescriptor(f, doc))
        return false;
    std::size_t walked = 0; // start of the first order not yet complete
    while (w.Next(SF_GAD, &f))
    {
        std::size_t skip = 0;
        // A segment header is dropped only where a new order could start. Inside an order that
        // continues from the previous field, 0x70 is ordinary data and must stay.
        if (walked == doc.orders.size() && f.size >= 16 && f.data[0] == 0x70)
            skip = 16;
        doc.orders.insert(doc.orders.end(), f.data + skip, f.data + f.size);
        // An order may continue in the next field.
        std::size_t header = 0, length = 0;
        while (walked < doc.orders.size() &&
               OrderFrame(doc.orders.data(), doc.orders.size(), walked, header, length))
            walked += header + length;
    }
    // Bytes left of an unfinished order make the whole document invalid.
    return walked == doc.orders.size() && w.Next(SF_EGR);
}
} // namespace

// Clears doc first and fills it while reading, so after a false result it may hold part of a
// document.
bool ParseDoc(const BYTE* data, std::size_t size, Doc& doc)
{
    doc = Doc{};
    doc.fonts.clear();
    Walker w(data, size);
    Field f;
    if (!w.Next(SF_BDT, &f))
        return false;
    doc.name.assign(reinterpret_cast<const char*>(f.data), std::min<std::size_t>(f.size, 8));
    if (!w.Next(SF_BRG) || !ReadColourTable(w, doc.colours))
        return false;
    while (w.At(SF_BIM))
        if (!ReadImage(w, doc))
            return false;
    if (!ReadGraphics(w, doc) || !w.Next(SF_ERG) || !w.Next(SF_EDT))
        return false;
    // Bytes after the EDT field also count as failure.
    return w.AtEnd();
}
} // namespace os2::gpi::meta
