// Realised fonts: a logical Font matched to a font the device can render (its PM FATTRS, metrics
// and width table), kept in a list that lets devices with equal fonts share one and keeps up to
// 15 idle ones for reuse. One list belongs to each printer, one global list to the screen.
#pragma once

#include "os2/gpi/GpiDefs.h"
#include "tools/text/String.h"

class OutputDevice;

// The kerning table of a realised font: per first character the first and last index of its
// pairs in the PM pair array.
struct KerningTable
{
    USHORT first[256];
    USHORT last[256];
    LONG count = 0;
    KERNINGPAIRS* pairs = nullptr;
    ~KerningTable() { delete[] pairs; }
};

struct RealizedFont
{
    RealizedFont() = default;
    ~RealizedFont();
    RealizedFont(const RealizedFont&) = delete;
    RealizedFont& operator=(const RealizedFont&) = delete;

    RealizedFont* next = nullptr;
    String name;
    String styleName;
    LONG width = 0;
    LONG height = 0;
    ULONG charSet = 0;
    ULONG family = 0;
    ULONG pitch = 0;
    ULONG weight = 0;
    ULONG italic = 0;
    SHORT orientation = 0; // tenths of a degree, 0..3599
    BYTE outline = 0;
    BYTE underline = 0; // PM draws a single underline
    BYTE strikeout = 0; // PM draws a single strikeout
    USHORT refCount = 0;
    USHORT generation = 0;
    BYTE createdInPS = 0;
    FATTRS attrs{};
    LONG deviceWidth = 0;
    LONG deviceHeight = 0;
    LONG angleX = 1;
    LONG angleY = 0;
    FONTMETRICS metrics{};
    LONG widths[256] = {}; // 1/18 pixel
    KerningTable* kerning = nullptr;
    USHORT lcid = 0;
    LONG lineHeight = 0;
    SHORT bitmapRotation = 0;
    BYTE deviceOutline = 0;
    BYTE fixedPitch = 0;
    BYTE decoration = 0; // the library draws underline and strikeout
};

class RealizedFontList
{
public:
    RealizedFontList() = default;
    // Deletes every font of the list, used or not.
    ~RealizedFontList();
    RealizedFontList(const RealizedFontList&) = delete;
    RealizedFontList& operator=(const RealizedFontList&) = delete;

    // Gives one reference back; idle fonts beyond 15 and fonts of an older generation go. Takes
    // lock 0 itself, as matching does: the print thread releases while the GUI thread matches.
    void Release(RealizedFont* font);

    RealizedFont* GetHead() const { return m_head; }
    USHORT GetGeneration() const { return m_generation; }
    USHORT GetIdleCount() const { return m_idleCount; }

private:
    friend class FontMatcher;
    // Deletes the idle fonts, forgets the used ones (they die at their release) and takes the
    // generation.
    void NewGeneration(USHORT generation);
    void Unlink(RealizedFont* font);

    RealizedFont* m_head = nullptr;
    USHORT m_generation = 0;
    USHORT m_idleCount = 0;
    USHORT m_lcidCounter = 0;
};

class FontMatcher
{
public:
    // The realised font for the device's current font, with one reference taken. Called under
    // lock 0.
    static RealizedFont* Match(RealizedFontList& list, OutputDevice& device);
};

// The screen devices' list in the library's global record (created on first use) and its end.
RealizedFontList* GetGlobalRealizedFontList();
void DeleteGlobalRealizedFontList();
