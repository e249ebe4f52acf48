/*
 * Turns a program's font request into a catalogue face and works out where text goes, without
 * painting anything. ResolveLogicalFont picks an entry and notes the styles left to synthesise;
 * OpenLogicalFont turns that into a sized FontInstance, whose advances and metrics the remaining
 * functions use. LayoutDrawText handles one line per call, and its `consumed` tells the caller
 * where the next line starts. Nothing is kept here between calls; what is shared is the
 * FontCatalog singleton.
 */
#include "os2/fonts/FontText.h"

#include "os2/fonts/CodePages.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <strings.h>

namespace os2::fonts
{
// The entry is -1 when the catalogue lacks the face, and OpenLogicalFont answers that with
// nullptr.
LogicalFont DefaultLogicalFont()
{
    LogicalFont font;
    font.entry = FontCatalog::Instance().FindFace(DEFAULT_FACE);
    return font;
}

// Tries the match number, then the face name, then the default face, and only after that the
// style. `font` is assigned at the very end, so it keeps its old value on GPI_ERROR.
LONG ResolveLogicalFont(const FATTRS& attrs, LogicalFont& font)
{
    if (attrs.usRecordLength != sizeof(FATTRS))
        return GPI_ERROR;
    const USHORT codePage = attrs.usCodePage ? attrs.usCodePage : DEFAULT_CODE_PAGE;
    if (!CodePageTable(codePage))
        return GPI_ERROR;
    FontCatalog& catalog = FontCatalog::Instance();
    const auto& entries = catalog.Entries();
    // The name may fill its array without a terminating zero, so its length is bounded by the
    // array.
    const std::string face(attrs.szFacename, strnlen(attrs.szFacename, sizeof attrs.szFacename));

    LogicalFont result;
    result.codePage = codePage;
    result.underscore = attrs.fsSelection & FATTR_SEL_UNDERSCORE;
    result.strikeout = attrs.fsSelection & FATTR_SEL_STRIKEOUT;
    result.outlineEffect = attrs.fsSelection & FATTR_SEL_OUTLINE;
    result.kerning = attrs.fsType & FATTR_TYPE_KERNING;
    bool bold = attrs.fsSelection & FATTR_SEL_BOLD;
    bool italic = attrs.fsSelection & FATTR_SEL_ITALIC;

    // A match number counts only together with its face name; if they disagree, the search goes on
    // by name. Zero or negative numbers are skipped.
    int entry = -1;
    if (attrs.lMatch > 0)
        for (std::size_t i = 0; i < entries.size() && entry < 0; ++i)
            if (entries[i].lMatch == attrs.lMatch && strcasecmp(entries[i].face.c_str(), face.c_str()) == 0)
                entry = static_cast<int>(i);
    if (entry < 0 && !face.empty())
    {
        // FindFace gives one index, but a bitmap face can be listed once per size under the same
        // name, so its result serves only to tell the kind of face. With sizes of line height 13
        // and 20 listed, a request for 16 finds none and falls to the default face, while 0 takes
        // the first listed.
        const int named = catalog.FindFace(face);
        if (named >= 0 && !entries[static_cast<std::size_t>(named)].outline)
        {
            // A bitmap face is one size: the line height (and the width when asked) picks it.
            for (std::size_t i = 0; i < entries.size() && entry < 0; ++i)
            {
                if (strcasecmp(entries[i].face.c_str(), face.c_str()) != 0)
                    continue;
                FONTMETRICS m{};
                if (!catalog.ListedMetrics(i, m))
                    continue;
                if ((attrs.lMaxBaselineExt == 0 || attrs.lMaxBaselineExt == m.lMaxBaselineExt) &&
                    (attrs.lAveCharWidth == 0 || attrs.lAveCharWidth == m.lAveCharWidth))
                    entry = static_cast<int>(i);
            }
        }
        else
            entry = named;
    }
    LONG answer = FONT_MATCH;
    if (entry < 0)
    {
        entry = catalog.FindFace(DEFAULT_FACE);
        answer = FONT_DEFAULT;
    }
    if (entry < 0)
        return GPI_ERROR;
    const CatalogEntry& chosen = entries[static_cast<std::size_t>(entry)];
    // Bold or italic asked of an outline family takes its own face of that style.
    if (chosen.outline && ((bold && !chosen.bold) || (italic && !chosen.italic)))
    {
        // The style the chosen face already has is kept in the request: italic asked of a bold
        // face looks for bold italic, not plain italic. When the family has no such face, the
        // entry stays and the style is synthesised.
        const int styled = catalog.FindStyle(chosen.family, bold || chosen.bold, italic || chosen.italic);
        if (styled >= 0)
            entry = styled;
    }
    const CatalogEntry& picked = entries[static_cast<std::size_t>(entry)];
    result.entry = entry;
    // Compared with the final pick, so a face that is bold by itself is not emboldened a second
    // time.
    result.emboldened = bold && !picked.bold;
    result.slanted = italic && !picked.italic;
    font = result;
    return answer;
}

std::shared_ptr<const FontInstance> OpenLogicalFont(const LogicalFont& font, LONG boxWidth, LONG boxHeight)
{
    FontCatalog& catalog = FontCatalog::Instance();
    if (font.entry < 0 || static_cast<std::size_t>(font.entry) >= catalog.Entries().size())
        return nullptr;
    const CatalogEntry& e = catalog.Entries()[static_cast<std::size_t>(font.entry)];
    // A missing height falls back to the entry's nominal em, and a missing width to the height,
    // which gives a square em: a box of 0 x 24 opens at 24 x 24.
    const LONG height = boxHeight > 0 ? boxHeight : e.emPixels;
    const LONG width = boxWidth > 0 ? boxWidth : height;
    return catalog.Open(static_cast<std::size_t>(font.entry), width, height, font.codePage, font.emboldened,
                        font.slanted);
}

void CharPositions(const FontInstance& font, const BYTE* chars, std::size_t count, const LONG* increments,
                   bool kerning, LONG* x)
{
    x[0] = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        // Given increments replace the advances and switch kerning off as well. Otherwise the
        // kerning goes into the step of the pair's first code: advances 10 and 9 with kerning -1
        // give the offsets 0, 9, 18. The last code has no follower and gets none.
        LONG step = increments ? increments[i] : font.Advance(chars[i]);
        if (!increments && kerning && i + 1 < count)
            step += font.KerningAmount(chars[i], chars[i + 1]);
        // Increments near the ends of LONG wrap, as the positions PM gives back do.
        x[i + 1] = static_cast<LONG>(static_cast<ULONG>(x[i]) + static_cast<ULONG>(step));
    }
}

std::vector<LONG> CharPositions(const FontInstance& font, const BYTE* chars, std::size_t count,
                                const LONG* increments, bool kerning)
{
    std::vector<LONG> x(count + 1);
    CharPositions(font, chars, count, increments, kerning, x.data());
    return x;
}

void TextBox(const FontInstance& font, const BYTE* chars, std::size_t count, bool kerning,
             POINTL box[TXTBOX_COUNT])
{
    const FONTMETRICS& m = font.Metrics();
    const LONG width = font.MeasureString(chars, count, kerning);
    // sCharSlope: degrees in bits 7-15, minutes in bits 0-6.
    const int slope = m.sCharSlope < 0 ? -m.sCharSlope : m.sCharSlope;
    // A slope of 1566 is 12 * 128 + 30, so 12 degrees and 30 minutes, or 12.5 degrees.
    const double degrees = (slope >> 7) + (slope & 0x7F) / 60.0;
    const LONG overhang =
        count && slope
            ? static_cast<LONG>(std::lround(m.lMaxAscender * std::tan(degrees * std::numbers::pi / 180.0)))
            : 0;
    box[TXTBOX_TOPLEFT] = {0, m.lMaxAscender};
    // PM's y grows upwards and the descender is a positive depth, hence the minus sign. The
    // overhang is added to the top right corner alone.
    box[TXTBOX_BOTTOMLEFT] = {0, -m.lMaxDescender};
    box[TXTBOX_TOPRIGHT] = {width + overhang, m.lMaxAscender};
    box[TXTBOX_BOTTOMRIGHT] = {width, -m.lMaxDescender};
    // Where a following string would start: the pen's advance, without the overhang.
    box[TXTBOX_CONCAT] = {width, 0};
}

LONG CopyKerningPairs(const FontInstance& font, LONG count, KERNINGPAIRS* pairs)
{
    // With 5 pairs, a count of 3 copies 3, and a count of 9, 0 or below copies all 5, so `pairs`
    // needs room for all of them in those cases.
    const auto& all = font.KerningPairs();
    const LONG n =
        count <= 0 || static_cast<std::size_t>(count) > all.size() ? static_cast<LONG>(all.size()) : count;
    for (LONG i = 0; i < n; ++i)
        pairs[i] = {all[static_cast<std::size_t>(i)].first, all[static_cast<std::size_t>(i)].second,
                    all[static_cast<std::size_t>(i)].amount};
    return n;
}

DrawTextLine LayoutDrawText(const FontInstance& font, const CHAR* text, LONG length, const RECTL& rect,
                            ULONG flags)
{
    DrawTextLine line;
    if (!text)
        return line;
    const auto* bytes = reinterpret_cast<const BYTE*>(text);
    const std::size_t n = length < 0 ? std::strlen(text) : static_cast<std::size_t>(length);
    // Taken in 64 bits because the difference of two LONGs can leave LONG.
    const long long room = static_cast<long long>(rect.xRight) - rect.xLeft;
    // The line ends at a line end; with word breaks also after the last word that fits.
    std::size_t i = 0;
    // Zero also means that no break was seen yet. A blank at the very start is therefore no place
    // to break, and a first word wider than the rectangle runs on past its edge.
    std::size_t lastBreakInput = 0;
    std::size_t lastBreakChars = 0;
    LONG width = 0;
    LONG lastBreakWidth = 0;
    bool broke = false;
    // The line holds at most its input, which is mostly one short label.
    line.chars.reserve(n);
    for (; i < n; ++i)
    {
        BYTE c = bytes[i];
        if (c == '\r' || c == '\n')
            break;
        if ((flags & DT_MNEMONIC) && c == '~')
        {
            if (i + 1 < n && bytes[i + 1] == '~')
                ++i; // "~~" is a tilde
            else
            {
                // The first marker wins, and its index is that of the character about to be added:
                // "~File" gives 0. A marker at the very end of the input is dropped without naming
                // one.
                if (line.mnemonic < 0 && i + 1 < n)
                    line.mnemonic = static_cast<LONG>(line.chars.size());
                continue;
            }
            c = '~';
        }
        if ((flags & DT_WORDBREAK) && c == ' ')
        {
            // Noted before the blank is added, so both the character count and the width stop
            // short of it.
            lastBreakInput = i;
            lastBreakChars = line.chars.size();
            lastBreakWidth = width;
        }
        const LONG next = width + font.Advance(c);
        // A blank may pass the edge; only a visible character forces the break. With room 50 and
        // advances of 10, "ab cd ef" breaks at the "e": the line becomes "ab cd", 50 wide, with 6
        // characters consumed.
        if ((flags & DT_WORDBREAK) && next > room && c != ' ' && lastBreakInput > 0)
        {
            broke = true;
            break;
        }
        width = next;
        line.chars.push_back(c);
    }
    if (broke)
    {
        line.chars.resize(lastBreakChars);
        // The mnemonic lies behind the break; the next line starts before its marker and finds it
        // again.
        if (line.mnemonic >= static_cast<LONG>(lastBreakChars))
            line.mnemonic = -1;
        i = lastBreakInput + 1; // the blank goes with the line
    }
    else if (i < n)
    {
        // A line end is used up with the line, CR LF as one.
        if (bytes[i] == '\r' && i + 1 < n && bytes[i + 1] == '\n')
            ++i;
        ++i;
    }
    // Counts input characters, including the markers and line ends that are not in `chars`.
    line.consumed = static_cast<LONG>(i);
    // The advances summed as the line was taken, as measuring it would sum them again.
    line.width = broke ? lastBreakWidth : width;

    const FONTMETRICS& m = font.Metrics();
    const long long left = rect.xLeft, bottom = rect.yBottom, top = rect.yTop;
    // DT_RIGHT is tested before DT_CENTER and wins when both are set. Centring 40 in a room of 100
    // from 10 starts at 10 + 30 = 40; a line wider than the room gets a negative offset and sticks
    // out on both sides.
    if (flags & DT_RIGHT)
        line.x = rect.xRight - static_cast<long long>(line.width);
    else if (flags & DT_CENTER)
        line.x = left + (room - line.width) / 2;
    else
        line.x = left;
    const LONG leading = (flags & DT_EXTERNALLEADING) ? m.lExternalLeading : 0;
    const long long extent = static_cast<long long>(m.lMaxBaselineExt) + leading;
    // The baseline lies one descender above the bottom of the line. For a rectangle from 0 to 40,
    // an extent of 20 and a descender of 4, DT_VCENTER gives 0 + 10 + 4 = 14. External leading
    // lowers a line at the top, counts towards the centred extent and leaves DT_BOTTOM unchanged.
    if (flags & DT_BOTTOM)
        line.baseline = bottom + m.lMaxDescender;
    else if (flags & DT_VCENTER)
        line.baseline = bottom + (top - bottom - extent) / 2 + m.lMaxDescender;
    else
        line.baseline = top - m.lMaxAscender - leading;
    return line;
}
} // namespace os2::fonts
