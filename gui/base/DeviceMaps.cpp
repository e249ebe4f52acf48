/*
 * Translates colours, brush styles and font metrics between the library and PM, and keeps a
 * device's fonts as a sorted list. Fill queries the fonts of a presentation space and hands each
 * to AddFont, which converts the metrics with the small mapping functions and inserts the entry in
 * order; FindByName relies on that order for its binary search. A global generation number ties
 * the lists to the installed fonts: raising it makes a filled list discard its entries at its next
 * Fill.
 */
#include "gui/base/DeviceMaps.h"

#include "os2/gpi/Gpi.h"

#include <cstring>
#include <vector>

Color RGBToColor(ULONG rgb)
{
    // The factor 257 repeats the byte, 0x80 becoming 0x8080 and 0xFF becoming 0xFFFF, so
    // ColorToRGB gets the original value back from the high bytes.
    return Color(static_cast<USHORT>(((rgb >> 16) & 0xFF) * 257),
                 static_cast<USHORT>(((rgb >> 8) & 0xFF) * 257), static_cast<USHORT>((rgb & 0xFF) * 257));
}

ULONG ColorToRGB(const Color& color)
{
    if (color.IsNamed())
        return ColorNameTableEntry(color.GetColorName()).packed;
    return static_cast<ULONG>(color.GetRed() >> 8) << 16 | static_cast<ULONG>(color.GetGreen() >> 8) << 8 |
           static_cast<ULONG>(color.GetBlue() >> 8);
}

USHORT BrushStyleToPattern(const Brush& brush)
{
    // The case numbers are the BRUSH_ constants. PM's dense patterns get lighter as their number
    // rises, so the 25 shade takes DENSE7 and the 75 shade DENSE2.
    switch (brush.GetStyle())
    {
    case 2:
        return PATSYM_HORIZ;
    case 3:
        return PATSYM_VERT;
    case 4:
        return PATSYM_HATCH;
    case 5:
        return PATSYM_DIAGHATCH;
    case 6:
        return PATSYM_DIAG1;
    case 7:
        return PATSYM_DIAG3;
    case 8:
        return PATSYM_DENSE7;
    case 9:
        return PATSYM_DENSE5;
    case 10:
        return PATSYM_DENSE2;
    default:
        return PATSYM_SOLID; // null, solid, bitmap (whose bitmap becomes set 13)
    }
}

void GetBrushRGB(const Brush& brush, ULONG& color, ULONG& fillColor)
{
    color = ColorToRGB(brush.GetColor());
    fillColor = ColorToRGB(brush.GetFillColor());
}

// Code pages not listed give 0.
ULONG CodePageToCharSet(USHORT codePage)
{
    switch (codePage)
    {
    case 437:
        return 3;
    case 850:
        return 4;
    case 860:
        return 5;
    case 861:
        return 6;
    case 863:
        return 7;
    case 865:
        return 8;
    case 65400:
        return 10;
    default:
        return 0;
    }
}

FontFamily PanoseToFamily(const FONTMETRICS& metrics)
{
    return metrics.panose.bFamilyType == 3 ? FAMILY_SCRIPT : FAMILY_DONTKNOW;
}

FontWeight WeightClassToWeight(USHORT weightClass)
{
    // Accepts classes 1 to 9 as well as thousands: 6000 becomes 6 and maps to weight 7, since the
    // map skips weight 6. Values from 10 to 999, and quotients above 9, give 0.
    if (weightClass >= 1000)
        weightClass = static_cast<USHORT>(weightClass / 1000);
    static const FontWeight map[10] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10};
    return weightClass <= 9 ? map[weightClass] : 0;
}

FontItalic SlopeToItalic(SHORT charSlope)
{
    // The direction of the slope does not matter.
    return charSlope != 0 ? 2 : 0;
}

String GetStyleName(const String& family, const String& face, USHORT familyLength)
{
    const USHORT n = familyLength ? familyLength : family.Len();
    // A face that does not begin with the family name is its own style name.
    if (face.Len() < n || face.Compare(family, n) != 0 || family.Len() < n)
        return face;
    // Skips one separator after the family and wants at least two characters behind it. "Helvetica
    // Bold" with "Helvetica" gives "Bold"; a face equal to its family gives an empty string.
    if (face.Len() < n + 1 + 2)
        return String();
    return face.Copy(static_cast<USHORT>(n + 1));
}

namespace
{
// One is a prefix of the other (case-sensitive).
bool PrefixMatch(const String& name, const char* keyword)
{
    const std::size_t kl = std::strlen(keyword);
    // Comparing the shorter length lets "Helv" match "Helvetica", but also a name "A" match
    // "Arial". An empty name would match every keyword, so the caller handles it first.
    const std::size_t n = name.Len() < kl ? name.Len() : kl;
    return std::strncmp(name.GetStr(), keyword, n) == 0;
}
} // namespace

String GetSubstituteFaceName(const Font& font)
{
    // A known family decides alone; character set, name and pitch count only for the families not
    // listed here. Script fonts get an empty string, meaning no substitute name.
    switch (font.GetFamily())
    {
    case FAMILY_DECORATIVE:
        return String("Symbol Set");
    case FAMILY_MODERN:
        return String("Courier");
    case FAMILY_ROMAN:
        return String("Times New Roman");
    case FAMILY_SCRIPT:
        return String();
    case FAMILY_SWISS:
        return String("Helvetica");
    case FAMILY_SYSTEM:
        return String(font.GetPitch() == PITCH_FIXED ? "System Monospaced" : "System Proportional");
    default:
        break;
    }
    if (font.GetCharSet() == 10)
        return String("Symbol Set");
    const String& name = font.GetName();
    if (name.Len() == 0)
        return String(font.GetPitch() == PITCH_FIXED ? "System Monospaced" : "System Proportional");
    // Tested before the keywords, so a fixed-pitch font with a sans name still becomes Courier.
    if (font.GetPitch() == PITCH_FIXED)
        return String("Courier");
    static const char* const sans[] = {"Arial",  "Univers",  "Antique", "Avant",   "Futur", "Sans",
                                       "Nimbus", "CG Omega", "Geneva",  "Chicago", "Helv"};
    for (const char* k : sans)
        if (PrefixMatch(name, k))
            return String("Helvetica");
    return String("Times New Roman");
}

namespace
{
// Starts at 1, which leaves 0 in a list's m_generation to mean that it was never filled.
USHORT g_fontGeneration = 1;

// Sorting and searching must share this ordering, or the binary search in FindByName would miss
// entries.
int ByteCompare(const String& a, const String& b)
{
    const int r = std::strcmp(a.GetStr(), b.GetStr());
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}
} // namespace

USHORT GetSystemFontGeneration()
{
    return g_fontGeneration;
}

void RaiseSystemFontGeneration()
{
    ++g_fontGeneration;
}

DeviceFontList::DeviceFontList() : m_entries(1024, 128, 32) {}

DeviceFontList::~DeviceFontList()
{
    Clear();
}

void DeviceFontList::Clear()
{
    // The container holds untyped pointers and the list owns the entries, so each is deleted here.
    // Removing from the end keeps the remaining indexes valid.
    while (m_entries.Count())
        delete static_cast<DeviceFontEntry*>(m_entries.Remove(m_entries.Count() - 1));
}

// A result of 0 marks a duplicate to AddFont. Outline entries keep line height and average width
// at 0, so among themselves they differ by weight, italic and face name.
int DeviceFontList::Compare(const DeviceFontEntry& a, const DeviceFontEntry& b)
{
    auto cmp = [](auto x, auto y) { return x < y ? -1 : (x > y ? 1 : 0); };
    if (int r = cmp(a.lineHeight, b.lineHeight))
        return r;
    if (int r = cmp(a.averageWidth, b.averageWidth))
        return r;
    if (int r = cmp(a.weight, b.weight))
        return r;
    if (int r = cmp(a.italic, b.italic))
        return r;
    return ByteCompare(a.faceName, b.faceName);
}

void DeviceFontList::AddFont(const FONTMETRICS& m)
{
    auto* e = new DeviceFontEntry;
    // One byte more than the 32 copied, so a name filling its whole field is still terminated.
    char family[33] = {}, face[33] = {};
    std::memcpy(family, m.szFamilyname, 32);
    std::memcpy(face, m.szFacename, 32);
    e->familyName = String(family);
    e->faceName = String(face);
    e->styleName = GetStyleName(e->familyName, e->faceName, 0);
    e->match = m.lMatch;
    e->codePage = m.usCodePage;
    e->family = PanoseToFamily(m);
    e->weight = WeightClassToWeight(m.usWeightClass);
    e->pitch = (m.fsType & FM_TYPE_FIXED) ? PITCH_FIXED : PITCH_VARIABLE;
    e->italic = SlopeToItalic(m.sCharSlope);
    e->nominalSize = m.sNominalPointSize;
    e->outline = (m.fsDefn & FM_DEFN_OUTLINE) ? 1 : 0;
    e->deviceFont = (m.fsDefn & FM_DEFN_GENERIC) ? 0 : 1;
    if (!e->outline)
    {
        e->lineHeight = m.lMaxBaselineExt;
        e->averageWidth = m.lAveCharWidth;
        e->internalLeading = m.lInternalLeading;
        e->bitmapSize = m.sNominalPointSize;
    }
    else
    {
        // Width class 5 costs nothing. Narrower classes cost more than wider ones at the same
        // distance: 4 gives 6, while 6 gives 4.
        const USHORT b = m.usWidthClass;
        e->widthPenalty = b < 5 ? 10u - b : (b > 5 ? b - 2u : 0u);
    }
    // The first entry whose family is not smaller; an equal family lends its name.
    ULONG pos = 0;
    const ULONG n = m_entries.Count();
    while (pos < n && ByteCompare(Get(pos)->familyName, e->familyName) < 0)
        ++pos;
    if (pos < n && ByteCompare(Get(pos)->familyName, e->familyName) == 0)
        e->familyName = Get(pos)->familyName;
    // Walks through the entries of this family to the first one that does not sort before the new
    // entry.
    while (pos < n && ByteCompare(Get(pos)->familyName, e->familyName) == 0)
    {
        const int c = Compare(*e, *Get(pos));
        if (c > 0)
        {
            ++pos;
            continue;
        }
        if (c == 0)
        {
            // A duplicate: only a device font displaces a generic one.
            if (e->deviceFont && !Get(pos)->deviceFont)
                delete static_cast<DeviceFontEntry*>(m_entries.Replace(e, pos));
            else
                delete e;
            // Nothing is inserted for a duplicate; one of the two entries has been deleted and the
            // other is in the list.
            return;
        }
        break;
    }
    m_entries.Insert(e, pos);
}

LONG DeviceFontList::FindByName(const String& familyName) const
{
    // Signed bounds, so that an empty list starts with hi at -1 and skips the loop.
    LONG lo = 0, hi = static_cast<LONG>(m_entries.Count()) - 1;
    while (lo <= hi)
    {
        const LONG mid = lo + (hi - lo) / 2;
        const int c = ByteCompare(Get(static_cast<ULONG>(mid))->familyName, familyName);
        // With several entries of the family this may be any of them, not necessarily the first.
        if (c == 0)
            return mid;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

void DeviceFontList::Fill(HPS hps, USHORT deviceKind)
{
    if (m_generation && m_generation != GetSystemFontGeneration())
        Clear();
    // Entries added by AddFont before the first Fill also count and prevent the query. A list left
    // empty is queried again on each call.
    if (m_entries.Count())
        return;
    // The presentation space belongs to the caller, so its character box is saved here and put
    // back after the query.
    SIZEF savedBox{};
    GpiQueryCharBox(hps, &savedBox);
    SIZEL def{};
    if (GpiQueryDefCharBox(hps, &def))
    {
        // The default box comes in whole units, while GpiSetCharBox takes 16.16 fixed-point
        // values.
        const SIZEF box{MAKEFIXED(def.cx, 0), MAKEFIXED(def.cy, 0)};
        GpiSetCharBox(hps, &box);
    }
    LONG count = 0;
    // Asking for zero fonts returns how many there are, which sizes the buffer for the second
    // call.
    const LONG total = GpiQueryFonts(hps, QF_PUBLIC, nullptr, &count, sizeof(FONTMETRICS), nullptr);
    if (total > 0)
    {
        std::vector<FONTMETRICS> metrics(static_cast<std::size_t>(total));
        count = total;
        GpiQueryFonts(hps, QF_PUBLIC, nullptr, &count, sizeof(FONTMETRICS), metrics.data());
        // The second call sets count to the number delivered; total still bounds the index to the
        // buffer.
        for (LONG i = 0; i < count && i < total; ++i)
        {
            const FONTMETRICS& m = metrics[static_cast<std::size_t>(i)];
            if (deviceKind == 2 && (m.fsDefn & FM_DEFN_GENERIC) && !(m.fsDefn & FM_DEFN_OUTLINE))
                continue;
            AddFont(m);
        }
    }
    GpiSetCharBox(hps, &savedBox);
    m_generation = GetSystemFontGeneration();
}
