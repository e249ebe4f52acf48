// A font together with what a device says of it: kind, metrics and character range.
#pragma once

#include "gui/base/Font.h"

using FontType = ULONG;
inline constexpr FontType TYPE_RASTER = 1;
inline constexpr FontType TYPE_SCALABLE = 3;

struct FontInfoData
{
    USHORT refCount = 1;
    FontType type = 0;
    BYTE deviceFont = 0;
    LONG ascent = 0;
    LONG descent = 0;
    LONG leading = 0; // internal leading
    LONG slant = 0;   // horizontal offset of italic glyphs
    BYTE firstChar = 0;
    BYTE lastChar = 0;
};

class FontInfo
{
public:
    // A default font and a fresh record of zeros.
    FontInfo();
    FontInfo(const FontInfo& other);
    ~FontInfo();
    FontInfo& operator=(const FontInfo& other);

    const Font& GetFont() const { return m_font; }
    Font& GetFont() { return m_font; }
    FontType GetType() const { return m_info->type; }
    BYTE IsDeviceFont() const { return m_info->deviceFont; }
    LONG GetAscent() const { return m_info->ascent; }
    LONG GetDescent() const { return m_info->descent; }
    LONG GetLeading() const { return m_info->leading; }
    LONG GetSlant() const { return m_info->slant; }
    BYTE GetFirstChar() const { return m_info->firstChar; }
    BYTE GetLastChar() const { return m_info->lastChar; }

    bool operator==(const FontInfo& other) const;
    bool operator!=(const FontInfo& other) const { return !(*this == other); }

    // For the device that fills it in: the record made private first.
    FontInfoData* ImplGetInfoData();

protected:
    Font m_font;
    FontInfoData* m_info;
};

class FontMetric : public FontInfo
{
public:
    // First character <= c <= last character, as unsigned bytes.
    BOOL ExistChar(char c) const;
};
