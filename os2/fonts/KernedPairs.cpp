#include "os2/fonts/KernedPairs.h"

#include FT_TRUETYPE_TAGS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdint>

namespace os2::fonts
{
namespace
{
// Every pair of codes whose glyphs kern (unscaled), by asking each of the 65,536.
CodePairs ProbeKernedPairs(FT_Face face, const std::array<FT_UInt, 256>& glyphIndex)
{
    CodePairs found;
    for (int a = 0; a < 256; ++a)
    {
        if (!glyphIndex[a])
            continue;
        for (int b = 0; b < 256; ++b)
        {
            FT_Vector k{};
            if (glyphIndex[b] &&
                FT_Get_Kerning(face, glyphIndex[a], glyphIndex[b], FT_KERNING_UNSCALED, &k) == 0 && k.x != 0)
                found.emplace_back(static_cast<BYTE>(a), static_cast<BYTE>(b));
        }
    }
    return found;
}

std::uint16_t Be16(const FT_Byte* p)
{
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

// The same pairs from the face's own kerning table: its format 0 subtables list every glyph
// pair FreeType can kern, walked with FreeType's bounds (each subtable clamped to the table),
// so only those need asking. False when the table is not one that walk reads.
bool TableKernedPairs(FT_Face face, const std::array<FT_UInt, 256>& glyphIndex, CodePairs& found)
{
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face, TTAG_kern, 0, nullptr, &length) != 0 || length < 4)
        return false;
    HostVector<FT_Byte> table(length);
    if (FT_Load_Sfnt_Table(face, TTAG_kern, 0, table.data(), &length) != 0 || Be16(table.data()) != 0)
        return false;
    // The codes of each glyph of the code page (several codes may share one).
    HostVector<std::pair<FT_UInt, BYTE>> codes;
    for (int c = 0; c < 256; ++c)
        if (glyphIndex[c])
            codes.emplace_back(glyphIndex[c], static_cast<BYTE>(c));
    std::sort(codes.begin(), codes.end());
    const auto codesOf = [&codes](FT_UInt glyph)
    {
        return std::equal_range(codes.begin(), codes.end(), std::pair<FT_UInt, BYTE>(glyph, 0),
                                [](const auto& x, const auto& y) { return x.first < y.first; });
    };
    HostVector<std::uint16_t> candidates; // first * 256 + second
    const FT_Byte* const end = table.data() + length;
    const FT_Byte* p = table.data() + 4;
    for (std::uint16_t n = Be16(table.data() + 2); n > 0 && p + 6 <= end; --n)
    {
        const std::size_t size = Be16(p + 2);
        if (size <= 14)
            break;
        const FT_Byte* next = static_cast<std::size_t>(end - p) < size ? end : p + size;
        if (Be16(p + 4) >> 8 == 0 && p + 14 <= next)
        {
            const std::size_t pairs =
                std::min<std::size_t>(Be16(p + 6), static_cast<std::size_t>(end - p - 14) / 6);
            for (const FT_Byte* q = p + 14; q < p + 14 + pairs * 6; q += 6)
            {
                const auto [left, leftEnd] = codesOf(Be16(q));
                const auto [right, rightEnd] = codesOf(Be16(q + 2));
                for (auto a = left; a != leftEnd; ++a)
                    for (auto b = right; b != rightEnd; ++b)
                        candidates.push_back(static_cast<std::uint16_t>(a->second << 8 | b->second));
            }
        }
        p = next;
    }
    // In code order, each once (subtables may repeat a pair).
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (const std::uint16_t pair : candidates)
    {
        FT_Vector k{};
        const auto a = static_cast<BYTE>(pair >> 8);
        const auto b = static_cast<BYTE>(pair & 0xFF);
        if (FT_Get_Kerning(face, glyphIndex[a], glyphIndex[b], FT_KERNING_UNSCALED, &k) == 0 && k.x != 0)
            found.emplace_back(a, b);
    }
    return true;
}

} // namespace

CodePairs KernedPairs(FT_Face face, const std::array<FT_UInt, 256>& glyphIndex)
{
    CodePairs found;
    if (TableKernedPairs(face, glyphIndex, found))
        return found;
    return ProbeKernedPairs(face, glyphIndex);
}

} // namespace os2::fonts
