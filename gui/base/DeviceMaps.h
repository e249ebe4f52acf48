// Small services of the device code: colours between the library and PM RGB, brush styles as
// PM pattern symbols, PM font metrics as the library's font enumerations, the sorted list of the
// fonts a device offers, and face-name substitution.
#pragma once

#include "gui/base/Brush.h"
#include "gui/base/Font.h"
#include "os2/gpi/GpiDefs.h"
#include "tools/containers/Container.h"
#include "tools/text/String.h"

// Channels widened by x 257; no name.
Color RGBToColor(ULONG rgb);
// A named colour gives its table row's packed value, an explicit one its channels' high bytes.
ULONG ColorToRGB(const Color& color);
USHORT BrushStyleToPattern(const Brush& brush);
void GetBrushRGB(const Brush& brush, ULONG& color, ULONG& fillColor);

ULONG CodePageToCharSet(USHORT codePage);
FontFamily PanoseToFamily(const FONTMETRICS& metrics);
FontWeight WeightClassToWeight(USHORT weightClass);
FontItalic SlopeToItalic(SHORT charSlope);
// The face name without the family name (`familyLength` 0: the family's length).
String GetStyleName(const String& family, const String& face, USHORT familyLength);
String GetSubstituteFaceName(const Font& font);

struct DeviceFontEntry
{
    String familyName;
    String faceName;
    String styleName;
    LONG match = 0;
    ULONG codePage = 0;
    FontFamily family = FAMILY_DONTKNOW;
    FontWeight weight = WEIGHT_DONTKNOW;
    FontPitch pitch = PITCH_VARIABLE;
    FontItalic italic = ITALIC_NONE;
    LONG nominalSize = 0;
    LONG lineHeight = 0;
    LONG averageWidth = 0;
    LONG internalLeading = 0;
    LONG bitmapSize = 0;
    ULONG widthPenalty = 0;
    BYTE deviceFont = 0;
    BYTE outline = 0;
};

// The fonts of a device, sorted by family name (byte-wise), then by line height, width, weight,
// italic and face name; refilled when the system's font generation moves on.
class DeviceFontList
{
public:
    DeviceFontList();
    ~DeviceFontList();
    DeviceFontList(const DeviceFontList&) = delete;
    DeviceFontList& operator=(const DeviceFontList&) = delete;

    // Fills the list from the PS's public fonts unless it still holds entries of the current
    // generation. Printers drop generic fonts that are no outlines.
    void Fill(HPS hps, USHORT deviceKind);
    void AddFont(const FONTMETRICS& metrics);
    // -1, 0 or 1 for entries of one family.
    static int Compare(const DeviceFontEntry& a, const DeviceFontEntry& b);
    // Index of an entry of that family, or -1.
    LONG FindByName(const String& familyName) const;
    ULONG Count() const { return m_entries.Count(); }
    const DeviceFontEntry* Get(ULONG index) const
    {
        return static_cast<DeviceFontEntry*>(m_entries.GetObject(index));
    }
    USHORT GetGeneration() const { return m_generation; }
    void Clear();

private:
    Container m_entries;
    USHORT m_generation = 0;
};

// The system's font generation (1 at start, raised when the installed fonts change).
USHORT GetSystemFontGeneration();
void RaiseSystemFontGeneration();
