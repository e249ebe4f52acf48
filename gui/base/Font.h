// Text attributes: face and style names, size in the device's logical units, colours and the
// character-level settings, shared copy on write.
#pragma once

#include "gui/base/Color.h"
#include "tools/containers/Pair.h"
#include "tools/text/CharSet.h"
#include "tools/text/String.h"

class ResId;

using FontFamily = ULONG;
inline constexpr FontFamily FAMILY_DONTKNOW = 0;
inline constexpr FontFamily FAMILY_DECORATIVE = 1;
inline constexpr FontFamily FAMILY_MODERN = 2; // fixed, Courier
inline constexpr FontFamily FAMILY_ROMAN = 3;  // Times New Roman
inline constexpr FontFamily FAMILY_SCRIPT = 4;
inline constexpr FontFamily FAMILY_SWISS = 5; // sans serif, Helvetica
inline constexpr FontFamily FAMILY_SYSTEM = 6;

using FontPitch = ULONG;
inline constexpr FontPitch PITCH_DONTKNOW = 0;
inline constexpr FontPitch PITCH_FIXED = 1;
inline constexpr FontPitch PITCH_VARIABLE = 2;

using FontAlign = ULONG;
inline constexpr FontAlign ALIGN_TOP = 0;
inline constexpr FontAlign ALIGN_BASELINE = 1;
inline constexpr FontAlign ALIGN_BOTTOM = 2;

using FontWeight = ULONG;
inline constexpr FontWeight WEIGHT_DONTKNOW = 0;
inline constexpr FontWeight WEIGHT_NORMAL = 5;
inline constexpr FontWeight WEIGHT_BOLD = 8;

using FontUnderline = ULONG;
inline constexpr FontUnderline UNDERLINE_NONE = 0;
inline constexpr FontUnderline UNDERLINE_SINGLE = 1;
inline constexpr FontUnderline UNDERLINE_DOUBLE = 2;
inline constexpr FontUnderline UNDERLINE_DOTTED = 3;
using FontStrikeout = ULONG;
inline constexpr FontStrikeout STRIKEOUT_NONE = 0;
inline constexpr FontStrikeout STRIKEOUT_SINGLE = 1;
inline constexpr FontStrikeout STRIKEOUT_DOUBLE = 2;
using FontItalic = ULONG;
inline constexpr FontItalic ITALIC_NONE = 0;

// A symbol font's character set: its bytes are never converted.
inline constexpr CharSet CHARSET_SYMBOL_FONT = CHARSET_DONTCONVERT;

struct FontData
{
    USHORT refCount = 1;
    String name;
    String styleName;
    Size size;
    Color color = Color(COL_BLACK);
    Color fillColor = Color(COL_WHITE);
    ULONG charSet = 0;
    FontFamily family = FAMILY_DONTKNOW;
    FontPitch pitch = PITCH_DONTKNOW;
    FontAlign align = ALIGN_TOP;
    FontWeight weight = WEIGHT_DONTKNOW;
    FontUnderline underline = 0;
    FontStrikeout strikeout = 0;
    FontItalic italic = ITALIC_NONE;
    SHORT charOrientation = 0; // tenths of a degree
    SHORT lineOrientation = 0;
    BYTE wordLine = 0;
    BYTE outline = 0;
    BYTE shadow = 0;
    BYTE kerning = 0;
    BYTE transparent = 0;
};

class Font
{
public:
    // The static default: no names, size 0 x 0, black on white, every setting 0.
    Font();
    Font(const Font& other);
    // From its resource record; a missing one is reported (again) and leaves the default.
    explicit Font(const ResId& id);
    Font(const String& name, const Size& size);
    Font(const String& name, const String& styleName, const Size& size);
    Font(FontFamily family, const Size& size);
    ~Font();
    Font& operator=(const Font& other);

    void SetColor(const Color& color);
    void SetFillColor(const Color& color);
    void SetFamily(FontFamily family);
    void SetName(const String& name);
    void SetStyleName(const String& styleName);
    void SetSize(const Size& size);
    void SetCharSet(ULONG charSet);
    void SetPitch(FontPitch pitch);
    void SetAlign(FontAlign align);
    void SetLineOrientation(SHORT orientation);
    void SetCharOrientation(SHORT orientation);
    void SetWeight(FontWeight weight);
    void SetUnderline(FontUnderline underline);
    void SetStrikeout(FontStrikeout strikeout);
    void SetWordLineMode(BYTE wordLine);
    void SetItalic(FontItalic italic);
    void SetOutline(BYTE outline);
    void SetShadow(BYTE shadow);
    void SetKerning(BYTE kerning);
    void SetTransparent(BYTE transparent);

    const Color& GetColor() const { return m_data->color; }
    const Color& GetFillColor() const { return m_data->fillColor; }
    FontFamily GetFamily() const { return m_data->family; }
    const String& GetName() const { return m_data->name; }
    const String& GetStyleName() const { return m_data->styleName; }
    const Size& GetSize() const { return m_data->size; }
    ULONG GetCharSet() const { return m_data->charSet; }
    FontPitch GetPitch() const { return m_data->pitch; }
    FontAlign GetAlign() const { return m_data->align; }
    SHORT GetLineOrientation() const { return m_data->lineOrientation; }
    SHORT GetCharOrientation() const { return m_data->charOrientation; }
    FontWeight GetWeight() const { return m_data->weight; }
    FontUnderline GetUnderline() const { return m_data->underline; }
    FontStrikeout GetStrikeout() const { return m_data->strikeout; }
    BYTE IsWordLineMode() const { return m_data->wordLine; }
    FontItalic GetItalic() const { return m_data->italic; }
    BYTE IsOutline() const { return m_data->outline; }
    BYTE IsShadow() const { return m_data->shadow; }
    BYTE IsKerning() const { return m_data->kerning; }
    BYTE IsTransparent() const { return m_data->transparent; }

    bool operator==(const Font& other) const;
    bool operator!=(const Font& other) const { return !(*this == other); }

    // The font resource record's data after its header: thirteen words, then by flags italic,
    // word-line mode, face name, style name, text colour and fill colour records.
    BOOL ReadResourceData(const BYTE* data, ULONG size);

    const FontData* ImplGetData() const { return m_data; }

private:
    FontData* m_data;
};

// The style bits of a font resource record.
inline constexpr USHORT FONT_RES_TRANSPARENT = 0x0001;
inline constexpr USHORT FONT_RES_SHADOW = 0x0002;
inline constexpr USHORT FONT_RES_OUTLINE = 0x0004;
inline constexpr USHORT FONT_RES_KERNING = 0x0008;
