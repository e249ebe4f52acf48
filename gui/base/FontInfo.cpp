/*
 * Pairs a Font with a separate counted record of device metrics; copies share both, and
 * ImplGetInfoData hands the device a private record to fill in.
 */
#include "gui/base/FontInfo.h"

#include "gui/base/SharedRecord.h"

FontInfo::FontInfo() : m_info(new FontInfoData) {}

FontInfo::FontInfo(const FontInfo& other) : m_font(other.m_font), m_info(gfx::ShareRecord(other.m_info)) {}

FontInfo::~FontInfo()
{
    gfx::ReleaseRecord(m_info);
}

FontInfo& FontInfo::operator=(const FontInfo& other)
{
    m_font = other.m_font;
    gfx::AssignRecord(m_info, other.m_info);
    return *this;
}

FontInfoData* FontInfo::ImplGetInfoData()
{
    return gfx::MakeRecordPrivate(m_info);
}

bool FontInfo::operator==(const FontInfo& other) const
{
    if (!(m_font == other.m_font))
        return false;
    // A shared metrics record says nothing about m_font, so this shortcut must follow the font
    // comparison.
    if (m_info == other.m_info)
        return true;
    const FontInfoData& a = *m_info;
    const FontInfoData& b = *other.m_info;
    return a.type == b.type && a.deviceFont == b.deviceFont && a.ascent == b.ascent &&
           a.descent == b.descent && a.leading == b.leading && a.slant == b.slant &&
           a.firstChar == b.firstChar && a.lastChar == b.lastChar;
}

BOOL FontMetric::ExistChar(char c) const
{
    // Where char is signed, 0xE9 would compare as -23 and fall below any firstChar.
    const BYTE b = static_cast<BYTE>(c);
    return b >= m_info->firstChar && b <= m_info->lastChar;
}
