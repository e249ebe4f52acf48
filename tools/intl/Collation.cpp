#include "tools/intl/Collation.h"

#include "tools/text/CharSetTables.h"

namespace
{
enum Accent : USHORT
{
    NONE = 3,
    ACUTE = 7,
    GRAVE = 11,
    CIRCUMFLEX = 15,
    DIAERESIS = 19,
    CEDILLA = 23, // also comma below
    RING = 27,
    TILDE = 31,
    MACRON = 35,
    BREVE = 39,
    DOT = 43, // dot above
    DOTLESS = 47,
    MIDDLE_DOT = 51,
    OGONEK = 55,
    CARON = 59,
    STROKE = 63,
    BAR = 67,
    APOSTROPHE = 71,
    DOUBLE_ACUTE = 75,
    LIGATURE = COLLATION_LIGATURE
};

constexpr USHORT LetterPrimary(char base)
{
    return static_cast<USHORT>(50 + 5 * ((base >= 'a' ? base - 'a' : base - 'A')));
}

// A letter weighs as its base letter; capitals carry the capital flag.
constexpr CollationElement Letter(char base, Accent accent)
{
    return {LetterPrimary(base),
            static_cast<USHORT>((base >= 'A' && base <= 'Z' ? COLLATION_CAPITAL : 0) | accent)};
}

constexpr CollationElement Other(USHORT primary, bool capital)
{
    return {primary, static_cast<USHORT>((capital ? COLLATION_CAPITAL : 0) | NONE)};
}

constexpr CollationElement Digit(int digit)
{
    return {static_cast<USHORT>(10 + digit), NONE};
}

// Indexed by GetCollationIndex.
constexpr CollationElement kWeights[271] = {
    Letter('A', NONE),
    Letter('B', NONE),
    Letter('C', NONE),
    Letter('D', NONE),
    Letter('E', NONE),
    Letter('F', NONE),
    Letter('G', NONE),
    Letter('H', NONE),
    Letter('I', NONE),
    Letter('J', NONE),
    Letter('K', NONE),
    Letter('L', NONE),
    Letter('M', NONE),
    Letter('N', NONE),
    Letter('O', NONE),
    Letter('P', NONE),
    Letter('Q', NONE),
    Letter('R', NONE),
    Letter('S', NONE),
    Letter('T', NONE),
    Letter('U', NONE),
    Letter('V', NONE),
    Letter('W', NONE),
    Letter('X', NONE),
    Letter('Y', NONE),
    Letter('Z', NONE),
    Letter('a', NONE),
    Letter('b', NONE),
    Letter('c', NONE),
    Letter('d', NONE),
    Letter('e', NONE),
    Letter('f', NONE),
    Letter('g', NONE),
    Letter('h', NONE),
    Letter('i', NONE),
    Letter('j', NONE),
    Letter('k', NONE),
    Letter('l', NONE),
    Letter('m', NONE),
    Letter('n', NONE),
    Letter('o', NONE),
    Letter('p', NONE),
    Letter('q', NONE),
    Letter('r', NONE),
    Letter('s', NONE),
    Letter('t', NONE),
    Letter('u', NONE),
    Letter('v', NONE),
    Letter('w', NONE),
    Letter('x', NONE),
    Letter('y', NONE),
    Letter('z', NONE),
    Letter('A', GRAVE),        // U+00C0 Latin Capital Letter A With Grave
    Letter('A', ACUTE),        // U+00C1 Latin Capital Letter A With Acute
    Letter('A', CIRCUMFLEX),   // U+00C2 Latin Capital Letter A With Circumflex
    Letter('A', TILDE),        // U+00C3 Latin Capital Letter A With Tilde
    Letter('A', DIAERESIS),    // U+00C4 Latin Capital Letter A With Diaeresis
    Letter('A', RING),         // U+00C5 Latin Capital Letter A With Ring Above
    Letter('A', LIGATURE),     // U+00C6 Latin Capital Letter Ae
    Letter('C', CEDILLA),      // U+00C7 Latin Capital Letter C With Cedilla
    Letter('E', GRAVE),        // U+00C8 Latin Capital Letter E With Grave
    Letter('E', ACUTE),        // U+00C9 Latin Capital Letter E With Acute
    Letter('E', CIRCUMFLEX),   // U+00CA Latin Capital Letter E With Circumflex
    Letter('E', DIAERESIS),    // U+00CB Latin Capital Letter E With Diaeresis
    Letter('I', GRAVE),        // U+00CC Latin Capital Letter I With Grave
    Letter('I', ACUTE),        // U+00CD Latin Capital Letter I With Acute
    Letter('I', CIRCUMFLEX),   // U+00CE Latin Capital Letter I With Circumflex
    Letter('I', DIAERESIS),    // U+00CF Latin Capital Letter I With Diaeresis
    Other(200, true),          // U+00D0 Latin Capital Letter Eth
    Letter('N', TILDE),        // U+00D1 Latin Capital Letter N With Tilde
    Letter('O', GRAVE),        // U+00D2 Latin Capital Letter O With Grave
    Letter('O', ACUTE),        // U+00D3 Latin Capital Letter O With Acute
    Letter('O', CIRCUMFLEX),   // U+00D4 Latin Capital Letter O With Circumflex
    Letter('O', TILDE),        // U+00D5 Latin Capital Letter O With Tilde
    Letter('O', DIAERESIS),    // U+00D6 Latin Capital Letter O With Diaeresis
    Letter('O', STROKE),       // U+00D8 Latin Capital Letter O With Stroke
    Letter('U', GRAVE),        // U+00D9 Latin Capital Letter U With Grave
    Letter('U', ACUTE),        // U+00DA Latin Capital Letter U With Acute
    Letter('U', CIRCUMFLEX),   // U+00DB Latin Capital Letter U With Circumflex
    Letter('U', DIAERESIS),    // U+00DC Latin Capital Letter U With Diaeresis
    Letter('Y', ACUTE),        // U+00DD Latin Capital Letter Y With Acute
    Other(205, true),          // U+00DE Latin Capital Letter Thorn
    Letter('s', LIGATURE),     // U+00DF Latin Small Letter Sharp S
    Letter('a', GRAVE),        // U+00E0 Latin Small Letter A With Grave
    Letter('a', ACUTE),        // U+00E1 Latin Small Letter A With Acute
    Letter('a', CIRCUMFLEX),   // U+00E2 Latin Small Letter A With Circumflex
    Letter('a', TILDE),        // U+00E3 Latin Small Letter A With Tilde
    Letter('a', DIAERESIS),    // U+00E4 Latin Small Letter A With Diaeresis
    Letter('a', RING),         // U+00E5 Latin Small Letter A With Ring Above
    Letter('a', LIGATURE),     // U+00E6 Latin Small Letter Ae
    Letter('c', CEDILLA),      // U+00E7 Latin Small Letter C With Cedilla
    Letter('e', GRAVE),        // U+00E8 Latin Small Letter E With Grave
    Letter('e', ACUTE),        // U+00E9 Latin Small Letter E With Acute
    Letter('e', CIRCUMFLEX),   // U+00EA Latin Small Letter E With Circumflex
    Letter('e', DIAERESIS),    // U+00EB Latin Small Letter E With Diaeresis
    Letter('i', GRAVE),        // U+00EC Latin Small Letter I With Grave
    Letter('i', ACUTE),        // U+00ED Latin Small Letter I With Acute
    Letter('i', CIRCUMFLEX),   // U+00EE Latin Small Letter I With Circumflex
    Letter('i', DIAERESIS),    // U+00EF Latin Small Letter I With Diaeresis
    Other(200, false),         // U+00F0 Latin Small Letter Eth
    Letter('n', TILDE),        // U+00F1 Latin Small Letter N With Tilde
    Letter('o', GRAVE),        // U+00F2 Latin Small Letter O With Grave
    Letter('o', ACUTE),        // U+00F3 Latin Small Letter O With Acute
    Letter('o', CIRCUMFLEX),   // U+00F4 Latin Small Letter O With Circumflex
    Letter('o', TILDE),        // U+00F5 Latin Small Letter O With Tilde
    Letter('o', DIAERESIS),    // U+00F6 Latin Small Letter O With Diaeresis
    Letter('o', STROKE),       // U+00F8 Latin Small Letter O With Stroke
    Letter('u', GRAVE),        // U+00F9 Latin Small Letter U With Grave
    Letter('u', ACUTE),        // U+00FA Latin Small Letter U With Acute
    Letter('u', CIRCUMFLEX),   // U+00FB Latin Small Letter U With Circumflex
    Letter('u', DIAERESIS),    // U+00FC Latin Small Letter U With Diaeresis
    Letter('y', ACUTE),        // U+00FD Latin Small Letter Y With Acute
    Other(205, false),         // U+00FE Latin Small Letter Thorn
    Letter('y', DIAERESIS),    // U+00FF Latin Small Letter Y With Diaeresis
    Letter('A', MACRON),       // U+0100 Latin Capital Letter A With Macron
    Letter('a', MACRON),       // U+0101 Latin Small Letter A With Macron
    Letter('A', BREVE),        // U+0102 Latin Capital Letter A With Breve
    Letter('a', BREVE),        // U+0103 Latin Small Letter A With Breve
    Letter('A', OGONEK),       // U+0104 Latin Capital Letter A With Ogonek
    Letter('a', OGONEK),       // U+0105 Latin Small Letter A With Ogonek
    Letter('C', ACUTE),        // U+0106 Latin Capital Letter C With Acute
    Letter('c', ACUTE),        // U+0107 Latin Small Letter C With Acute
    Letter('C', CIRCUMFLEX),   // U+0108 Latin Capital Letter C With Circumflex
    Letter('c', CIRCUMFLEX),   // U+0109 Latin Small Letter C With Circumflex
    Letter('C', DOT),          // U+010A Latin Capital Letter C With Dot Above
    Letter('c', DOT),          // U+010B Latin Small Letter C With Dot Above
    Letter('C', CARON),        // U+010C Latin Capital Letter C With Caron
    Letter('c', CARON),        // U+010D Latin Small Letter C With Caron
    Letter('D', CARON),        // U+010E Latin Capital Letter D With Caron
    Letter('d', CARON),        // U+010F Latin Small Letter D With Caron
    Letter('D', BAR),          // U+0110 Latin Capital Letter D With Stroke
    Letter('d', BAR),          // U+0111 Latin Small Letter D With Stroke
    Letter('E', MACRON),       // U+0112 Latin Capital Letter E With Macron
    Letter('e', MACRON),       // U+0113 Latin Small Letter E With Macron
    Letter('E', BREVE),        // U+0114 Latin Capital Letter E With Breve
    Letter('e', BREVE),        // U+0115 Latin Small Letter E With Breve
    Letter('E', DOT),          // U+0116 Latin Capital Letter E With Dot Above
    Letter('e', DOT),          // U+0117 Latin Small Letter E With Dot Above
    Letter('E', OGONEK),       // U+0118 Latin Capital Letter E With Ogonek
    Letter('e', OGONEK),       // U+0119 Latin Small Letter E With Ogonek
    Letter('E', CARON),        // U+011A Latin Capital Letter E With Caron
    Letter('e', CARON),        // U+011B Latin Small Letter E With Caron
    Letter('G', CIRCUMFLEX),   // U+011C Latin Capital Letter G With Circumflex
    Letter('g', CIRCUMFLEX),   // U+011D Latin Small Letter G With Circumflex
    Letter('G', BREVE),        // U+011E Latin Capital Letter G With Breve
    Letter('g', BREVE),        // U+011F Latin Small Letter G With Breve
    Letter('G', DOT),          // U+0120 Latin Capital Letter G With Dot Above
    Letter('g', DOT),          // U+0121 Latin Small Letter G With Dot Above
    Letter('G', CEDILLA),      // U+0122 Latin Capital Letter G With Cedilla
    Letter('g', CEDILLA),      // U+0123 Latin Small Letter G With Cedilla
    Letter('H', CIRCUMFLEX),   // U+0124 Latin Capital Letter H With Circumflex
    Letter('h', CIRCUMFLEX),   // U+0125 Latin Small Letter H With Circumflex
    Letter('H', BAR),          // U+0126 Latin Capital Letter H With Stroke
    Letter('h', BAR),          // U+0127 Latin Small Letter H With Stroke
    Letter('I', TILDE),        // U+0128 Latin Capital Letter I With Tilde
    Letter('i', TILDE),        // U+0129 Latin Small Letter I With Tilde
    Letter('I', MACRON),       // U+012A Latin Capital Letter I With Macron
    Letter('i', MACRON),       // U+012B Latin Small Letter I With Macron
    Letter('I', BREVE),        // U+012C Latin Capital Letter I With Breve
    Letter('i', BREVE),        // U+012D Latin Small Letter I With Breve
    Letter('I', OGONEK),       // U+012E Latin Capital Letter I With Ogonek
    Letter('i', OGONEK),       // U+012F Latin Small Letter I With Ogonek
    Letter('I', DOT),          // U+0130 Latin Capital Letter I With Dot Above
    Letter('i', DOTLESS),      // U+0131 Latin Small Letter Dotless I
    Letter('I', LIGATURE),     // U+0132 Latin Capital Ligature Ij
    Letter('i', LIGATURE),     // U+0133 Latin Small Ligature Ij
    Letter('J', CIRCUMFLEX),   // U+0134 Latin Capital Letter J With Circumflex
    Letter('j', CIRCUMFLEX),   // U+0135 Latin Small Letter J With Circumflex
    Letter('K', CEDILLA),      // U+0136 Latin Capital Letter K With Cedilla
    Letter('k', CEDILLA),      // U+0137 Latin Small Letter K With Cedilla
    Other(215, false),         // U+0138 Latin Small Letter Kra
    Letter('L', ACUTE),        // U+0139 Latin Capital Letter L With Acute
    Letter('l', ACUTE),        // U+013A Latin Small Letter L With Acute
    Letter('L', CEDILLA),      // U+013B Latin Capital Letter L With Cedilla
    Letter('l', CEDILLA),      // U+013C Latin Small Letter L With Cedilla
    Letter('L', CARON),        // U+013D Latin Capital Letter L With Caron
    Letter('l', CARON),        // U+013E Latin Small Letter L With Caron
    Letter('L', MIDDLE_DOT),   // U+013F Latin Capital Letter L With Middle Dot
    Letter('l', MIDDLE_DOT),   // U+0140 Latin Small Letter L With Middle Dot
    Letter('L', STROKE),       // U+0141 Latin Capital Letter L With Stroke
    Letter('l', STROKE),       // U+0142 Latin Small Letter L With Stroke
    Letter('N', ACUTE),        // U+0143 Latin Capital Letter N With Acute
    Letter('n', ACUTE),        // U+0144 Latin Small Letter N With Acute
    Letter('N', CEDILLA),      // U+0145 Latin Capital Letter N With Cedilla
    Letter('n', CEDILLA),      // U+0146 Latin Small Letter N With Cedilla
    Letter('N', CARON),        // U+0147 Latin Capital Letter N With Caron
    Letter('n', CARON),        // U+0148 Latin Small Letter N With Caron
    Letter('n', APOSTROPHE),   // U+0149 Latin Small Letter N Preceded By Apostrophe
    Other(210, true),          // U+014A Latin Capital Letter Eng
    Other(210, false),         // U+014B Latin Small Letter Eng
    Letter('O', MACRON),       // U+014C Latin Capital Letter O With Macron
    Letter('o', MACRON),       // U+014D Latin Small Letter O With Macron
    Letter('O', BREVE),        // U+014E Latin Capital Letter O With Breve
    Letter('o', BREVE),        // U+014F Latin Small Letter O With Breve
    Letter('O', DOUBLE_ACUTE), // U+0150 Latin Capital Letter O With Double Acute
    Letter('o', DOUBLE_ACUTE), // U+0151 Latin Small Letter O With Double Acute
    Letter('O', LIGATURE),     // U+0152 Latin Capital Ligature Oe
    Letter('o', LIGATURE),     // U+0153 Latin Small Ligature Oe
    Letter('R', ACUTE),        // U+0154 Latin Capital Letter R With Acute
    Letter('r', ACUTE),        // U+0155 Latin Small Letter R With Acute
    Letter('R', CEDILLA),      // U+0156 Latin Capital Letter R With Cedilla
    Letter('r', CEDILLA),      // U+0157 Latin Small Letter R With Cedilla
    Letter('R', CARON),        // U+0158 Latin Capital Letter R With Caron
    Letter('r', CARON),        // U+0159 Latin Small Letter R With Caron
    Letter('S', ACUTE),        // U+015A Latin Capital Letter S With Acute
    Letter('s', ACUTE),        // U+015B Latin Small Letter S With Acute
    Letter('S', CIRCUMFLEX),   // U+015C Latin Capital Letter S With Circumflex
    Letter('s', CIRCUMFLEX),   // U+015D Latin Small Letter S With Circumflex
    Letter('S', CEDILLA),      // U+015E Latin Capital Letter S With Cedilla
    Letter('s', CEDILLA),      // U+015F Latin Small Letter S With Cedilla
    Letter('S', CARON),        // U+0160 Latin Capital Letter S With Caron
    Letter('s', CARON),        // U+0161 Latin Small Letter S With Caron
    Letter('T', CEDILLA),      // U+0162 Latin Capital Letter T With Cedilla
    Letter('t', CEDILLA),      // U+0163 Latin Small Letter T With Cedilla
    Letter('T', CARON),        // U+0164 Latin Capital Letter T With Caron
    Letter('t', CARON),        // U+0165 Latin Small Letter T With Caron
    Letter('T', BAR),          // U+0166 Latin Capital Letter T With Stroke
    Letter('t', BAR),          // U+0167 Latin Small Letter T With Stroke
    Letter('U', TILDE),        // U+0168 Latin Capital Letter U With Tilde
    Letter('u', TILDE),        // U+0169 Latin Small Letter U With Tilde
    Letter('U', MACRON),       // U+016A Latin Capital Letter U With Macron
    Letter('u', MACRON),       // U+016B Latin Small Letter U With Macron
    Letter('U', BREVE),        // U+016C Latin Capital Letter U With Breve
    Letter('u', BREVE),        // U+016D Latin Small Letter U With Breve
    Letter('U', RING),         // U+016E Latin Capital Letter U With Ring Above
    Letter('u', RING),         // U+016F Latin Small Letter U With Ring Above
    Letter('U', DOUBLE_ACUTE), // U+0170 Latin Capital Letter U With Double Acute
    Letter('u', DOUBLE_ACUTE), // U+0171 Latin Small Letter U With Double Acute
    Letter('U', OGONEK),       // U+0172 Latin Capital Letter U With Ogonek
    Letter('u', OGONEK),       // U+0173 Latin Small Letter U With Ogonek
    Letter('W', CIRCUMFLEX),   // U+0174 Latin Capital Letter W With Circumflex
    Letter('w', CIRCUMFLEX),   // U+0175 Latin Small Letter W With Circumflex
    Letter('Y', CIRCUMFLEX),   // U+0176 Latin Capital Letter Y With Circumflex
    Letter('y', CIRCUMFLEX),   // U+0177 Latin Small Letter Y With Circumflex
    Letter('Y', DIAERESIS),    // U+0178 Latin Capital Letter Y With Diaeresis
    Letter('Z', ACUTE),        // U+0179 Latin Capital Letter Z With Acute
    Letter('z', ACUTE),        // U+017A Latin Small Letter Z With Acute
    Letter('Z', DOT),          // U+017B Latin Capital Letter Z With Dot Above
    Letter('z', DOT),          // U+017C Latin Small Letter Z With Dot Above
    Letter('Z', CARON),        // U+017D Latin Capital Letter Z With Caron
    Letter('z', CARON),        // U+017E Latin Small Letter Z With Caron
    Digit(0),
    Digit(1),
    Digit(2),
    Digit(3),
    Digit(4),
    Digit(5),
    Digit(6),
    Digit(7),
    Digit(8),
    Digit(9),
    // The library codes 0x1D0-0x1D9 and 0x1E0-0x1E9 weigh as the digits.
    Digit(0),
    Digit(1),
    Digit(2),
    Digit(3),
    Digit(4),
    Digit(5),
    Digit(6),
    Digit(7),
    Digit(8),
    Digit(9),
    Digit(0),
    Digit(1),
    Digit(2),
    Digit(3),
    Digit(4),
    Digit(5),
    Digit(6),
    Digit(7),
    Digit(8),
    Digit(9),
};

constexpr USHORT kIndexAE = 0xC6 - 140, kIndexAESmall = 0xE6 - 141, kIndexOE = 0x152 - 142,
                 kIndexOESmall = 0x153 - 142, kIndexIJ = 0x132 - 142, kIndexIJSmall = 0x133 - 142,
                 kIndexSharpS = 0xDF - 141, kIndexNTilde = 0xD1 - 140, kIndexNTildeSmall = 0xF1 - 141;
static_assert(kWeights[kIndexAE].secondary == (COLLATION_CAPITAL | LIGATURE));
static_assert(kWeights[kIndexSharpS].secondary == LIGATURE && kWeights[kIndexSharpS].primary == 140);
static_assert(kWeights[kIndexNTildeSmall].secondary == TILDE);
static_assert(kWeights[270].primary == 19);

// Outside the sets 1-8 a byte counts as the code of the same number.
WChar CodeAt(const String& text, USHORT pos, CharSet charSet)
{
    const char c = text.GetStr()[pos];
    return tools::detail::IsTableCharSet(charSet) ? tools::detail::WidenChar(c, charSet)
                                                  : static_cast<BYTE>(c);
}
} // namespace

USHORT GetCollationIndex(WChar code)
{
    if (code >= 65 && code <= 90)
        return static_cast<USHORT>(code - 65);
    if (code >= 97 && code <= 122)
        return static_cast<USHORT>(code - 71);
    if (code >= 192 && code <= 214)
        return static_cast<USHORT>(code - 140);
    if (code >= 216 && code <= 246)
        return static_cast<USHORT>(code - 141);
    if (code >= 248 && code <= 382)
        return static_cast<USHORT>(code - 142);
    if (code >= 48 && code <= 57)
        return static_cast<USHORT>(code + 193);
    if (code >= 0x1D0 && code <= 0x1D9)
        return static_cast<USHORT>(code - 213);
    if (code >= 0x1E0 && code <= 0x1E9)
        return static_cast<USHORT>(code - 219);
    return COLLATION_NO_INDEX;
}

USHORT GetCollationElements(USHORT index, const String&, USHORT, CharSet, CollationElement elements[2],
                            USHORT& used)
{
    used = 1;
    elements[0] = kWeights[index];
    if ((elements[0].secondary & 0x7F) != LIGATURE)
        return 1;
    // A ligature expands into its first letter and the letter after it.
    switch (index)
    {
    case kIndexAE:
    case kIndexOE:
        elements[1] = Letter('E', NONE);
        break;
    case kIndexAESmall:
    case kIndexOESmall:
        elements[1] = Letter('e', NONE);
        break;
    case kIndexIJ:
        elements[1] = Letter('J', NONE);
        break;
    case kIndexIJSmall:
        elements[1] = Letter('j', NONE);
        break;
    default: // sharp s
        elements[1] = Letter('s', NONE);
        break;
    }
    return 2;
}

USHORT GetGermanCollationElements(USHORT index, const String& text, USHORT pos, CharSet charSet,
                                  CollationElement elements[2], USHORT& used)
{
    if (index != kIndexSharpS)
        return GetCollationElements(index, text, pos, charSet, elements, used);
    used = 1;
    elements[0] = {140, 2};
    elements[1] = Letter('s', NONE);
    return 2;
}

USHORT GetSpanishCollationElements(USHORT index, const String& text, USHORT pos, CharSet charSet,
                                   CollationElement elements[2], USHORT& used)
{
    used = 1;
    const USHORT next =
        pos + 1 < text.Len() ? GetCollationIndex(CodeAt(text, pos + 1, charSet)) : COLLATION_NO_INDEX;
    const bool ch = (index == 'C' - 65 || index == 'c' - 71) && (next == 'H' - 65 || next == 'h' - 71);
    const bool ll = (index == 'L' - 65 || index == 'l' - 71) && (next == 'L' - 65 || next == 'l' - 71);
    if (ch || ll)
    {
        // ch sorts after c and ll after l, as letters of their own.
        elements[0] = {static_cast<USHORT>(kWeights[index].primary + 1), kWeights[index].secondary};
        used = 2;
        return 1;
    }
    if (index == kIndexNTilde)
    {
        elements[0] = {116, COLLATION_CAPITAL | NONE};
        return 1;
    }
    if (index == kIndexNTildeSmall)
    {
        elements[0] = {116, NONE};
        return 1;
    }
    return GetCollationElements(index, text, pos, charSet, elements, used);
}

namespace
{
// Bytes compared as library codes; the shorter text sorts first.
USHORT CompareBytes(const String& first, const String& second, CharSet charSet)
{
    const USHORT length = first.Len() < second.Len() ? first.Len() : second.Len();
    for (USHORT i = 0; i < length; ++i)
    {
        const WChar a = CodeAt(first, i, charSet);
        const WChar b = CodeAt(second, i, charSet);
        if (a != b)
            return a < b ? 1 : 2;
    }
    if (first.Len() == second.Len())
        return 0;
    return first.Len() < second.Len() ? 1 : 2;
}

// One text in the element phase: the elements of its last read, and how many are compared.
struct CollationCursor
{
    const String& text;
    USHORT pos;
    CollationElement elements[2];
    USHORT count = 0;
    USHORT next = 0;
    WChar skipped = 0;     // first code skipped by the last read, 0 for none
    bool produced = false; // read at least one element
    bool lastRead = false; // the last read took a single element from the text's last character

    bool HasElement() const { return next < count; }

    // FALSE at the end of the text.
    bool Read(CharSet charSet, CollationElementFn elementFn)
    {
        count = next = 0;
        skipped = 0;
        bool haveSkipped = false;
        while (pos < text.Len())
        {
            const WChar code = CodeAt(text, pos, charSet);
            const USHORT index = GetCollationIndex(code);
            if (index == COLLATION_NO_INDEX)
            {
                if (!haveSkipped)
                {
                    skipped = code;
                    haveSkipped = true;
                }
                ++pos;
                continue;
            }
            USHORT used = 1;
            count = elementFn(index, text, pos, charSet, elements, used);
            pos = static_cast<USHORT>(pos + used);
            produced = true;
            lastRead = count == 1 && pos >= text.Len();
            return true;
        }
        return false;
    }
};

// 1: the first text sorts first, 2: the second; 0 until noted.
USHORT Side(bool firstSortsFirst)
{
    return firstSortsFirst ? 1 : 2;
}
} // namespace

USHORT CompareByLanguage(const String& first, const String& second, CharSet charSet,
                         CollationElementFn elementFn, bool accentsFromEnd, bool identicalPrefix)
{
    USHORT start = 0;
    if (identicalPrefix)
    {
        if (first.Len() == 0 && second.Len() == 0)
            return 0;
        while (start < first.Len() && start < second.Len() && first.GetStr()[start] == second.GetStr()[start])
        {
            ++start;
            if (start == first.Len() || start == second.Len())
            {
                if (first.Len() == second.Len())
                    return 0;
                return Side(first.Len() < second.Len());
            }
        }
    }

    CollationCursor a{first, start, {}}, b{second, start, {}};
    USHORT skippedNote = 0, caseNote = 0, ligatureNote = 0, accentNote = 0;
    bool endedWithout = false; // the loop ended because a text had no further element
    for (;;)
    {
        bool aHas = a.HasElement() || a.Read(charSet, elementFn);
        bool bHas = b.HasElement() || b.Read(charSet, elementFn);
        if (!aHas || !bHas)
        {
            endedWithout = true;
            break;
        }
        const bool lastStep = (a.next == 0 && a.lastRead) || (b.next == 0 && b.lastRead);
        const CollationElement ea = a.elements[a.next++];
        const CollationElement eb = b.elements[b.next++];
        if (ea.primary != eb.primary)
            return Side(ea.primary < eb.primary);
        if (!skippedNote && a.skipped != b.skipped)
            skippedNote = Side(a.skipped < b.skipped);
        const bool aCapital = ea.secondary & COLLATION_CAPITAL, bCapital = eb.secondary & COLLATION_CAPITAL;
        if (!caseNote && aCapital != bCapital)
            caseNote = Side(!aCapital);
        const USHORT aAccent = ea.secondary & 0x7F, bAccent = eb.secondary & 0x7F;
        const bool aLigature = aAccent == LIGATURE, bLigature = bAccent == LIGATURE;
        if (aLigature != bLigature)
        {
            if (!ligatureNote)
                ligatureNote = Side(!aLigature);
        }
        else if (!aLigature && aAccent != bAccent && (!accentNote || accentsFromEnd))
            accentNote = Side(aAccent < bAccent);
        if (lastStep)
            break;
    }

    if (!a.produced && !b.produced)
        return CompareBytes(first, second, charSet);
    if (a.produced != b.produced)
        return Side(!a.produced);
    if (endedWithout)
    {
        const bool aHas = a.HasElement(), bHas = b.HasElement();
        if (aHas != bHas)
            return Side(!aHas);
    }
    if (b.pos < second.Len())
        return 1;
    if (a.pos < first.Len())
        return 2;
    if (accentNote)
        return accentNote;
    if (ligatureNote)
        return ligatureNote;
    if (caseNote)
        return caseNote;
    return skippedNote;
}

USHORT CompareGeneral(const String& first, const String& second, CharSet charSet, USHORT)
{
    return CompareByLanguage(first, second, charSet, &GetCollationElements, false, true);
}

USHORT CompareGerman(const String& first, const String& second, CharSet charSet, USHORT)
{
    return CompareByLanguage(first, second, charSet, &GetGermanCollationElements, false, true);
}

USHORT CompareFrench(const String& first, const String& second, CharSet charSet, USHORT)
{
    return CompareByLanguage(first, second, charSet, &GetCollationElements, true, true);
}

USHORT CompareSpanish(const String& first, const String& second, CharSet charSet, USHORT)
{
    return CompareByLanguage(first, second, charSet, &GetSpanishCollationElements, false, false);
}
