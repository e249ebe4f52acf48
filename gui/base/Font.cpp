/*
 * Implements Font as a handle on a counted FontData record: copying a Font shares its attributes,
 * and a setter asks for a private record before it writes. Default Fonts point at one static
 * record, while the constructors that take attributes allocate their own. Loading from a resource
 * parses fixed words and then flagged extras into a fresh FontData, which replaces the current
 * record only when the whole parse succeeds. The getters and the comparison follow m_data without
 * a null check, so each constructor must set it.
 */
#include "gui/base/Font.h"

#include "gui/base/ResMgr.h"

#include "gui/base/ResourceData.h"
#include "gui/base/SharedRecord.h"

namespace
{
FontData* DefaultFont()
{
    // Built on first use; its two strings go when the library is unloaded.
    static FontData data = []
    {
        FontData d;
        // Heap records start with a count of 1. This one has static storage and must never be
        // deleted, so its count of 0 sets it apart from them.
        d.refCount = 0;
        return d;
    }();
    return &data;
}
} // namespace

// The count is not raised here, although the destructor later passes the same pointer to
// ReleaseRecord; the static record has to stay outside normal counting.
Font::Font() : m_data(DefaultFont()) {}

// Both Fonts refer to one record until a setter on either of them splits it.
Font::Font(const Font& other) : m_data(gfx::ShareRecord(other.m_data)) {}

// A new FontData already counts one holder, this Font, so its fields can be written directly,
// without the private copy the setters ask for.
Font::Font(const String& name, const Size& size) : m_data(new FontData)
{
    m_data->name = name;
    m_data->size = size;
}

Font::Font(const String& name, const String& styleName, const Size& size) : m_data(new FontData)
{
    m_data->name = name;
    m_data->styleName = styleName;
    m_data->size = size;
}

// Leaves both names empty and the remaining settings at FontData's defaults, such as black on
// white and WEIGHT_DONTKNOW.
Font::Font(FontFamily family, const Size& size) : m_data(new FontData)
{
    m_data->family = family;
    m_data->size = size;
}

Font::~Font()
{
    gfx::ReleaseRecord(m_data);
}

Font& Font::operator=(const Font& other)
{
    gfx::AssignRecord(m_data, other.m_data);
    return *this;
}

// Writing through m_data directly would change every Font that shares the record, so each setter
// writes through the pointer MakeRecordPrivate returns.
#define LU_FONT_SETTER(Name, Type, field)                                                                    \
    void Font::Name(Type value)                                                                              \
    {                                                                                                        \
        gfx::MakeRecordPrivate(m_data)->field = value;                                                       \
    }
// Values are stored as given: there is no range check, and setting a value the font already has
// still asks for a private record.
LU_FONT_SETTER(SetColor, const Color&, color)
LU_FONT_SETTER(SetFillColor, const Color&, fillColor)
LU_FONT_SETTER(SetFamily, FontFamily, family)
LU_FONT_SETTER(SetName, const String&, name)
LU_FONT_SETTER(SetStyleName, const String&, styleName)
LU_FONT_SETTER(SetSize, const Size&, size)
LU_FONT_SETTER(SetCharSet, ULONG, charSet)
LU_FONT_SETTER(SetPitch, FontPitch, pitch)
LU_FONT_SETTER(SetAlign, FontAlign, align)
LU_FONT_SETTER(SetLineOrientation, SHORT, lineOrientation)
LU_FONT_SETTER(SetCharOrientation, SHORT, charOrientation)
LU_FONT_SETTER(SetWeight, FontWeight, weight)
LU_FONT_SETTER(SetUnderline, FontUnderline, underline)
LU_FONT_SETTER(SetStrikeout, FontStrikeout, strikeout)
LU_FONT_SETTER(SetWordLineMode, BYTE, wordLine)
LU_FONT_SETTER(SetItalic, FontItalic, italic)
LU_FONT_SETTER(SetOutline, BYTE, outline)
LU_FONT_SETTER(SetShadow, BYTE, shadow)
LU_FONT_SETTER(SetKerning, BYTE, kerning)
LU_FONT_SETTER(SetTransparent, BYTE, transparent)
#undef LU_FONT_SETTER

bool Font::operator==(const Font& other) const
{
    // Copies that still share a record are equal without looking at a field.
    if (m_data == other.m_data)
        return true;
    const FontData& a = *m_data;
    const FontData& b = *other.m_data;
    // Compares every attribute but leaves out refCount, so two Fonts built separately from the
    // same values are equal however many holders each record has.
    return a.weight == b.weight && a.italic == b.italic && a.underline == b.underline &&
           a.wordLine == b.wordLine && a.family == b.family && a.pitch == b.pitch && a.charSet == b.charSet &&
           a.align == b.align && a.name == b.name && a.styleName == b.styleName && a.color == b.color &&
           a.fillColor == b.fillColor && a.size.Width() == b.size.Width() &&
           a.size.Height() == b.size.Height() && a.charOrientation == b.charOrientation &&
           a.lineOrientation == b.lineOrientation && a.strikeout == b.strikeout && a.outline == b.outline &&
           a.shadow == b.shadow && a.kerning == b.kerning && a.transparent == b.transparent;
}

// Returns FALSE and leaves this Font as it was when a part cannot be read. m_data must already
// hold a record, because success releases it.
BOOL Font::ReadResourceData(const BYTE* data, ULONG size)
{
    gfx::ResourceReader reader(data, size);
    SHORT fixed[8] = {};
    USHORT height = 0, width = 0, style = 0;
    SHORT charOrientation = 0, lineOrientation = 0;
    USHORT flags = 0;
    if (!reader.Word(flags))
        return FALSE;
    // family, weight, char set, pitch, align, underline, strikeout: signed, widened
    for (int i = 0; i < 7; ++i)
        if (!reader.Word(fixed[i]))
            return FALSE;
    // Height precedes width in the record, the reverse of Size's constructor. Both are unsigned,
    // so 40000 stays 40000, while the two orientations can be negative.
    if (!reader.Word(height) || !reader.Word(width) || !reader.Word(charOrientation) ||
        !reader.Word(lineOrientation) || !reader.Word(style))
        return FALSE;
    // Allocated only after the thirteen fixed words are in, so the returns above have nothing to
    // free.
    auto* fresh = new FontData;
    // Going through LONG keeps the sign: a stored -1 becomes the largest ULONG, not 65535.
    fresh->family = static_cast<ULONG>(static_cast<LONG>(fixed[0]));
    fresh->weight = static_cast<ULONG>(static_cast<LONG>(fixed[1]));
    fresh->charSet = static_cast<ULONG>(static_cast<LONG>(fixed[2]));
    fresh->pitch = static_cast<ULONG>(static_cast<LONG>(fixed[3]));
    fresh->align = static_cast<ULONG>(static_cast<LONG>(fixed[4]));
    fresh->underline = static_cast<ULONG>(static_cast<LONG>(fixed[5]));
    fresh->strikeout = static_cast<ULONG>(static_cast<LONG>(fixed[6]));
    fresh->size = Size(width, height);
    fresh->charOrientation = charOrientation;
    fresh->lineOrientation = lineOrientation;
    // The style word is a bit set: 0x0005, for example, turns on transparent and outline and
    // leaves shadow and kerning at 0.
    fresh->outline = (style & FONT_RES_OUTLINE) ? 1 : 0;
    fresh->shadow = (style & FONT_RES_SHADOW) ? 1 : 0;
    fresh->transparent = (style & FONT_RES_TRANSPARENT) ? 1 : 0;
    fresh->kerning = (style & FONT_RES_KERNING) ? 1 : 0;
    bool ok = true;
    USHORT word = 0;
    // Optional parts follow in the order of their flag bits and carry no tags, so the reads must
    // keep this order. A part whose bit is clear takes no space and keeps its FontData default;
    // the first failure skips the rest.
    if (flags & 0x0001)
    {
        ok = reader.Word(word);
        fresh->italic = word;
    }
    if (ok && (flags & 0x0002))
    {
        ok = reader.Word(word);
        // Just the low byte is kept: 0x0101 gives 1, 0x0100 gives 0.
        fresh->wordLine = static_cast<BYTE>(word & 0xFF);
    }
    if (ok && (flags & 0x0004))
        ok = reader.Text(fresh->name);
    if (ok && (flags & 0x0008))
        ok = reader.Text(fresh->styleName);
    if (ok && (flags & 0x0010))
        ok = reader.EmbeddedColor(fresh->color);
    if (ok && (flags & 0x0020))
        ok = reader.EmbeddedColor(fresh->fillColor);
    if (!ok)
    {
        delete fresh;
        return FALSE;
    }
    // The old record is let go only now, when nothing can fail any more.
    gfx::ReleaseRecord(m_data);
    m_data = fresh;
    return TRUE;
}

// Delegating to Font() first gives m_data the default record, which ReadResourceData needs to
// release and which remains if the resource is missing or cut short.
Font::Font(const ResId& id) : Font()
{
    ResRecordScope record(id, RSC_FONT);
    if (!record.IsOpen())
    {
        ReportResourceError(RSC_ERROR_MISSING);
        return;
    }
    ReadResourceData(record.Own(), record.OwnSize());
}
