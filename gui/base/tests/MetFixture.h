// Byte-built OS/2 metafiles for the import and interpreter tests: structured fields, a plain
// document frame around graphics data, and the actions that come out.
#pragma once

#include "gui/base/GDIAction.h"
#include "gui/base/GDIMetaFile.h"

#include <initializer_list>
#include <vector>

namespace metfix
{
using Bytes = std::vector<BYTE>;

// Appends one structured field. The length is big-endian and counts the 8 header bytes, so 3 data
// bytes give 00 0B. lengthAdjust alters only the stated length, not the bytes written, which lets
// a test build a field whose length disagrees with its content. The length has 16 bits, so data
// beyond 65527 bytes would wrap it.
inline void Field(Bytes& out, ULONG id, const Bytes& data, int lengthAdjust = 0)
{
    const ULONG len = static_cast<ULONG>(data.size() + 8 + lengthAdjust);
    out.insert(out.end(), {static_cast<BYTE>(len >> 8), static_cast<BYTE>(len), static_cast<BYTE>(id >> 16),
                           static_cast<BYTE>(id >> 8), static_cast<BYTE>(id), 0, 0, 0});
    out.insert(out.end(), data.begin(), data.end());
}

// Low byte first, the reverse of the field lengths. Negative values come out in two's complement:
// -2 gives FE FF.
inline Bytes Le16(LONG v)
{
    return {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8)};
}

inline Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The window parameter (16-bit values) and the drawing order subset.
// Units: unit base 0 (ten inches) or 1 (ten centimetres) and units per unit base.
inline Bytes Descriptor(LONG left, LONG right, LONG bottom, LONG top, bool coords32 = false,
                        bool wide = false, BYTE unitBase = 0, LONG perBase = 960)
{
    // coords32 changes just the last byte of this parameter, while wide sets the size of the seven
    // window values below. The two are independent, so a test can mix them.
    Bytes d = {0xF7, 7, 0xB0, 0, 0, 2, 0, 1, static_cast<BYTE>(coords32 ? 5 : 4)};
    const LONG values[7] = {perBase, perBase, 0, left, right, bottom, top};
    Bytes w = {0, 0, static_cast<BYTE>(wide ? 5 : 4), unitBase};
    for (LONG v : values)
    {
        w.push_back(static_cast<BYTE>(v));
        w.push_back(static_cast<BYTE>(v >> 8));
        if (wide)
        {
            w.push_back(static_cast<BYTE>(v >> 16));
            w.push_back(static_cast<BYTE>(v >> 24));
        }
    }
    d.push_back(0xF6);
    // Taken from the finished buffer because it depends on wide: 4 + 7 * 2 is 18 bytes, or 4 + 7 *
    // 4 is 32.
    d.push_back(static_cast<BYTE>(w.size()));
    d.insert(d.end(), w.begin(), w.end());
    return d;
}

// A map coded font's data: the typeface name and the local id.
inline Bytes CodedFont(const char* face, BYTE lcid)
{
    Bytes d(2, 0);
    // The length counts itself: 3 leading bytes and 32 for the name make 35, so the loop below
    // must write exactly 32.
    d.push_back(35);
    d.push_back(0x02);
    d.push_back(0x08);
    // Short names are padded with zeros, as the pointer stops at the terminator. Longer names are
    // cut at 32 bytes, with no terminator.
    for (int i = 0; i < 32; ++i)
        d.push_back(static_cast<BYTE>(*face ? *face++ : 0));
    d.push_back(4);
    d.push_back(0x24);
    d.push_back(0x05);
    d.push_back(lcid);
    return d;
}

// The defaults give a complete frame with one unnamed font of id 1, a window from 0 to 199 by 0 to
// 99 and no drawing, so a test sets only what it is about.
struct Parts
{
    Bytes colourTable = {0, 0, 0};
    Bytes images; // whole image objects
    std::vector<Bytes> fonts = {CodedFont("", 1)};
    Bytes descriptor = Descriptor(0, 199, 0, 99);
    std::vector<Bytes> graphics; // the data of each graphics data field
    // Raw bytes placed after the closing field; no header is added, so a test must supply its own.
    Bytes trailing;
};

inline Bytes Document(const Parts& p)
{
    // Ids with A8 in the middle open a level and those with A9 close it, ending in the same last
    // byte, so the order of the calls is the nesting. Images must precede the graphics object that
    // starts with D3A8BB.
    Bytes out;
    Field(out, 0xD3A8A8, {'0', '0', '0', '0', '0', '0', '0', '1'});
    Field(out, 0xD3A8C6, {});
    Field(out, 0xD3A877, {});
    Field(out, 0xD3B077, p.colourTable);
    Field(out, 0xD3A977, {});
    out.insert(out.end(), p.images.begin(), p.images.end());
    Field(out, 0xD3A8BB, {});
    Field(out, 0xD3A8C7, {});
    Field(out, 0xD3AB77, {0, 0});
    for (const Bytes& f : p.fonts)
        Field(out, 0xD3AB8A, f);
    Field(out, 0xD3A9C7, {});
    Field(out, 0xD3A6BB, p.descriptor);
    // Each element gets a field of its own, so a test can split its graphics data at any byte.
    for (const Bytes& g : p.graphics)
        Field(out, 0xD3EEBB, g);
    Field(out, 0xD3A9BB, {});
    Field(out, 0xD3A9C6, {});
    Field(out, 0xD3A9A8, {});
    out.insert(out.end(), p.trailing.begin(), p.trailing.end());
    return out;
}

// An image object: name digits, optional own colour table entry, picture data pieces.
inline Bytes Image(const Bytes& digits, LONG width, LONG height, BYTE bits, const std::vector<Bytes>& pieces,
                   const Bytes& table = {})
{
    Bytes out;
    Field(out, 0xD3A8FB, digits);
    // An empty table leaves out the whole nested group, not just its data.
    if (!table.empty())
    {
        Field(out, 0xD3A8C6, {});
        Field(out, 0xD3A877, {});
        Field(out, 0xD3B077, table);
        Field(out, 0xD3A977, {});
        Field(out, 0xD3A9C6, {});
    }
    Field(out, 0xD3A6FB, {0, 0, 0, 0, 0, 0, 0, 0, 0});
    // Height comes before width, both high byte first. The 9 counts the bytes after it up to the
    // end of the width, and the 1 covers the bit count alone.
    Bytes head = {0x94,
                  9,
                  0,
                  0,
                  0,
                  0,
                  0,
                  static_cast<BYTE>(height >> 8),
                  static_cast<BYTE>(height),
                  static_cast<BYTE>(width >> 8),
                  static_cast<BYTE>(width),
                  0x96,
                  1,
                  bits};
    Field(out, 0xD3EEFB, head);
    for (const Bytes& piece : pieces)
    {
        // The length here is that of the piece without these four bytes, unlike a field's length,
        // which includes its header.
        Bytes d = {0xFE, 0x92, static_cast<BYTE>(piece.size() >> 8), static_cast<BYTE>(piece.size())};
        d.insert(d.end(), piece.begin(), piece.end());
        Field(out, 0xD3EEFB, d);
    }
    Field(out, 0xD3A9FB, {});
    return out;
}

// One colour attribute table entry of 3-byte colours.
inline Bytes ColourEntry(USHORT first, const std::vector<ULONG>& rgb)
{
    // The first byte is the entry's length including itself, 11 fixed bytes and 3 per colour: two
    // colours give 17. It must fit a byte, so 81 colours, giving 254, is the limit.
    Bytes e = {static_cast<BYTE>(11 + 3 * rgb.size()),
               0,
               0,
               0,
               0,
               static_cast<BYTE>(first >> 8),
               static_cast<BYTE>(first),
               0,
               0,
               0,
               3};
    for (ULONG c : rgb)
        e.insert(e.end(), {static_cast<BYTE>(c >> 16), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c)});
    return e;
}

inline std::vector<USHORT> Types(const GDIMetaFile& mtf)
{
    std::vector<USHORT> t;
    for (ULONG i = 0; i < mtf.GetActionCount(); ++i)
        t.push_back(mtf.GetAction(i)->GetType());
    return t;
}

// The actions after the three the import always starts with.
inline std::vector<USHORT> Drawn(const GDIMetaFile& mtf)
{
    std::vector<USHORT> t = Types(mtf);
    // With fewer than three actions the list is returned whole, which keeps begin() + 3 in range
    // and lets a failed comparison show what was there.
    return t.size() >= 3 ? std::vector<USHORT>(t.begin() + 3, t.end()) : t;
}

// Returns the nth action of a type, counted from 0, or null if there are too few. nth drops only
// on a match, as && skips it otherwise. The cast is unchecked, so Act must be the class that
// belongs to type. The action still belongs to the metafile and must not be deleted.
template <class Act> const Act* Find(const GDIMetaFile& mtf, USHORT type, int nth = 0)
{
    for (ULONG i = 0; i < mtf.GetActionCount(); ++i)
        if (mtf.GetAction(i)->GetType() == type && nth-- == 0)
            return static_cast<const Act*>(mtf.GetAction(i));
    return nullptr;
}
} // namespace metfix
