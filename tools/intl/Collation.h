// Collation of 8-bit texts by a weight table of the Latin letters, with the German, French and
// Spanish variants. Every compare returns 0 when the texts are equal, 1 when the first sorts
// before the second and 2 when it sorts after. The CharSet is one of the sets 1-8; any other
// value takes bytes as Latin-1 codes.
#pragma once

#include "tools/Types.h"
#include "tools/text/CharSet.h"
#include "tools/text/String.h"

// A weight pair: the secondary holds the capital flag and, in its low 7 bits, the accent class.
struct CollationElement
{
    USHORT primary;
    USHORT secondary;
};

inline constexpr USHORT COLLATION_CAPITAL = 0x80;
inline constexpr USHORT COLLATION_LIGATURE = 79; // accent class of Æ, Œ, Ĳ, ß and their small forms
inline constexpr USHORT COLLATION_NO_INDEX = 0xFFFF;

// Index into the weight table of a library character code, COLLATION_NO_INDEX for a character
// that has no weight (it is skipped).
USHORT GetCollationIndex(WChar code);

// Elements of the character at text[pos]; the index is the character's. Gives 1 or 2 elements
// and the number of characters used (2 when a following letter was consumed).
using CollationElementFn = USHORT (*)(USHORT index, const String& text, USHORT pos, CharSet charSet,
                                      CollationElement elements[2], USHORT& used);

USHORT GetCollationElements(USHORT index, const String& text, USHORT pos, CharSet charSet,
                            CollationElement elements[2], USHORT& used);
USHORT GetGermanCollationElements(USHORT index, const String& text, USHORT pos, CharSet charSet,
                                  CollationElement elements[2], USHORT& used);
USHORT GetSpanishCollationElements(USHORT index, const String& text, USHORT pos, CharSet charSet,
                                   CollationElement elements[2], USHORT& used);

USHORT CompareByLanguage(const String& first, const String& second, CharSet charSet,
                         CollationElementFn elements, bool accentsFromEnd, bool identicalPrefix);

USHORT CompareGeneral(const String& first, const String& second, CharSet charSet, USHORT language);
USHORT CompareGerman(const String& first, const String& second, CharSet charSet, USHORT language);
USHORT CompareFrench(const String& first, const String& second, CharSet charSet, USHORT language);
USHORT CompareSpanish(const String& first, const String& second, CharSet charSet, USHORT language);
