// Text on top of the catalogue, independent of any presentation space: logical fonts (FATTRS)
// resolved to a catalogue face, character positions, text boxes, kerning pairs in PM's records
// and the line layout of WinDrawText. The graphics calls keep the per-PS state and paint.
#pragma once

#include "os2/fonts/FontCatalog.h"

#include <memory>
#include <vector>

namespace os2::fonts
{
// The face a fresh presentation space draws with: fixed pitch.
inline constexpr const char* DEFAULT_FACE = "System Monospaced";
inline constexpr USHORT DEFAULT_CODE_PAGE = 850;

struct LogicalFont
{
    int entry = -1;
    USHORT codePage = DEFAULT_CODE_PAGE;
    bool emboldened = false;
    bool slanted = false;
    bool underscore = false;
    bool strikeout = false;
    bool outlineEffect = false;
    bool kerning = false;
};

LogicalFont DefaultLogicalFont();

// FONT_MATCH when the face (and a bitmap face's size) was found, FONT_DEFAULT when the default
// face stands in, GPI_ERROR for a record of the wrong length or an unknown code page.
LONG ResolveLogicalFont(const FATTRS& attrs, LogicalFont& font);

// The instance for a character box in pixels (0 = the face's nominal size); a bitmap face keeps
// its own size.
std::shared_ptr<const FontInstance> OpenLogicalFont(const LogicalFont& font, LONG boxWidth, LONG boxHeight);

// count + 1 pen offsets from the start: the increments when given, else the advances (with the
// kerning of adjacent pairs when asked).
std::vector<LONG> CharPositions(const FontInstance& font, const BYTE* chars, std::size_t count,
                                const LONG* increments, bool kerning);
// The same into `x`, which holds count + 1.
void CharPositions(const FontInstance& font, const BYTE* chars, std::size_t count, const LONG* increments,
                   bool kerning, LONG* x);

// The five TXTBOX points relative to the start of the baseline; an italic face's top right
// corner reaches over by its slant.
void TextBox(const FontInstance& font, const BYTE* chars, std::size_t count, bool kerning,
             POINTL box[TXTBOX_COUNT]);

// Copies up to `count` pairs (all when count is 0 or more than there are); returns how many.
LONG CopyKerningPairs(const FontInstance& font, LONG count, KERNINGPAIRS* pairs);

// One line of WinDrawText: the characters to draw (mnemonic markers taken out), where the
// baseline starts, the drawn width, the index of the mnemonic character among them (-1 none) and
// how many characters of the input the line used. The start is in 64 bits: a rectangle near the
// ends of LONG may put it beyond them.
struct DrawTextLine
{
    std::vector<BYTE> chars;
    long long x = 0;
    long long baseline = 0;
    LONG width = 0;
    LONG mnemonic = -1;
    LONG consumed = 0;
};

DrawTextLine LayoutDrawText(const FontInstance& font, const CHAR* text, LONG length, const RECTL& rect,
                            ULONG flags);
} // namespace os2::fonts
