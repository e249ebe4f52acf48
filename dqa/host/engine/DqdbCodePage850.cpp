/*
 * Converts texts between UTF-8 and code page 850 through one table of the page's upper half. That
 * table is indexed by byte on the way to UTF-8; the way back searches a copy sorted by code point,
 * built at first use and unchanged afterwards. Both directions copy runs of ASCII whole and work
 * character by character only on what lies between.
 */
#include "dqa/host/engine/DqdbCodePage850.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace
{
// Bytes 0x80-0xFF of the page.
constexpr std::uint16_t kUpper[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 0x88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, // 0x98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // 0xA0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // 0xA8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, // 0xB0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, // 0xB8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, // 0xC8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, // 0xD0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, // 0xD8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, // 0xE0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, // 0xE8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8, // 0xF0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0, // 0xF8
};

// The upper half sorted by code point, for the way back.
using Reverse = std::array<std::pair<std::uint16_t, unsigned char>, 128>;

// Pairs sort by their first member, the code point, and carry the byte along: the lowest code of
// the page, 0x00A0, comes first as {0x00A0, 0xFF}.
Reverse MakeReverse()
{
    Reverse reverse{};
    for (int i = 0; i < 128; ++i)
        reverse[static_cast<std::size_t>(i)] = {kUpper[i], static_cast<unsigned char>(0x80 + i)};
    std::sort(reverse.begin(), reverse.end());
    return reverse;
}

const Reverse& ReverseTable()
{
    static const Reverse reverse = MakeReverse();
    return reverse;
}

char ByteOf(std::uint32_t code)
{
    // The table holds the upper half only, so ASCII has to be answered before the search.
    if (code < 0x80)
        return static_cast<char>(code);
    const Reverse& reverse = ReverseTable();
    const auto it = std::lower_bound(reverse.begin(), reverse.end(), code,
                                     [](const auto& entry, std::uint32_t c) { return entry.first < c; });
    // The search gives the first entry not below the code, which may be a neighbour: 0x20AC lands
    // on 0x2500, so without the comparison it would become a box line instead of '?'.
    return it != reverse.end() && it->first == code ? static_cast<char>(it->second) : '?';
}

// The end of the run of bytes below 0x80 from start, eight at a time where it can.
std::size_t AsciiRun(const unsigned char* p, std::size_t start, std::size_t len)
{
    std::size_t i = start;
    for (; i + 8 <= len; i += 8)
    {
        // Copied rather than read through a cast pointer, since p + i need not be aligned for
        // eight bytes.
        std::uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        // The mask has the top bit of each byte, so the test holds in either byte order; it tells
        // only that some byte of the eight is not ASCII.
        if (word & 0x8080808080808080ULL)
            break;
    }
    // Finds the exact byte that stopped the loop above, or finishes a tail of fewer than eight.
    while (i < len && p[i] < 0x80)
        ++i;
    return i;
}

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}
} // namespace

std::uint32_t DqdbCodePointOf850(unsigned char byte)
{
    return byte < 0x80 ? byte : kUpper[byte - 0x80];
}

bool DqdbIsAscii(const char* text, std::size_t len)
{
    return AsciiRun(reinterpret_cast<const unsigned char*>(text), 0, len) == len;
}

std::string Dqdb850FromUtf8(const char* text, std::size_t len)
{
    std::string out;
    Dqdb850FromUtf8(text, len, out);
    return out;
}

void Dqdb850FromUtf8(const char* text, std::size_t len, std::string& out)
{
    // out is emptied before text is read, so text must not point into out.
    out.clear();
    // Each step writes no more bytes than it reads, so len is enough for the whole result.
    out.reserve(len);
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0;
    while (i < len)
    {
        // A run of ASCII is the same on the page: taken at once.
        const std::size_t run = AsciiRun(p, i, len);
        if (run != i)
        {
            out.append(text + i, run - i);
            i = run;
            continue;
        }
        const unsigned char lead = p[i];
        std::size_t extra = 0;
        std::uint32_t code = lead;
        std::uint32_t least = 0; // the smallest code of the length: shorter forms are broken
        if (lead < 0x80)
            extra = 0;
        else if (lead >= 0xC2 && lead <= 0xDF)
            extra = 1, code = lead & 0x1F, least = 0x80;
        else if (lead >= 0xE0 && lead <= 0xEF)
            extra = 2, code = lead & 0x0F, least = 0x800;
        else if (lead >= 0xF0 && lead <= 0xF4)
            extra = 3, code = lead & 0x07, least = 0x10000;
        else
        {
            // Reached by stray continuation bytes, by 0xC0 and 0xC1, which could start only
            // overlong forms, and by 0xF5 and up, which lead past 0x10FFFF.
            out += '?';
            ++i;
            continue;
        }
        // k counts the bytes taken, lead included, and stays at or below extra when the text ends
        // or a byte does not continue the sequence. C3 A9 goes from 0x03 to 0xE9, which ByteOf
        // turns into 0x82.
        std::size_t k = 1;
        for (; k <= extra && i + k < len && IsContinuation(p[i + k]); ++k)
            code = (code << 6) | (p[i + k] & 0x3F);
        // Refuses cut, overlong and out-of-range sequences and surrogates: E0 80 80 decodes to 0,
        // below 0x800, and ends as three '?', one for each byte.
        if (k <= extra || code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        {
            // The lead byte alone is taken; what follows is read again on its own.
            out += '?';
            ++i;
            continue;
        }
        out += ByteOf(code);
        i += k;
    }
}

std::string DqdbUtf8From850(const char* text, std::size_t len)
{
    std::string out;
    // A first guess only: an upper byte becomes two or three bytes, and the string grows if need
    // be.
    out.reserve(len + len / 2);
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    for (std::size_t i = 0; i < len; ++i)
    {
        const std::size_t run = AsciiRun(p, i, len);
        if (run != i)
        {
            out.append(text + i, run - i);
            i = run;
            // The run may have reached the end, where text[i] would lie past the text.
            if (i == len)
                break;
        }
        const std::uint32_t code = DqdbCodePointOf850(static_cast<unsigned char>(text[i]));
        if (code < 0x80)
            out += static_cast<char>(code);
        else if (code < 0x800)
        {
            // Two bytes: 0x82 is 0xE9 and gives C3 A9.
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
        else
        {
            // Three bytes: 0xB0 is 0x2591 and gives E2 96 91. The table's codes have 16 bits, so
            // no longer form is needed.
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}
