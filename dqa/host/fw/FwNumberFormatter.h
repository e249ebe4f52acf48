// The number formatter: format codes made for a language and a number of decimals, entered to
// obtain a 32-bit key, and numbers shown through a key.
#pragma once

#include "tools/Types.h"
#include "tools/text/String.h"

#include <cstddef>
#include <vector>

class FwNumberFormatter
{
public:
    explicit FwNumberFormatter(USHORT language) : m_language(language) {}

    USHORT GetLanguage() const { return m_language; }
    // A code such as "#,##0.00": thousands separators when asked, the decimals (at most 15),
    // negative numbers in red ("[RED]-") when asked, and leadingZeros digits before the point.
    String GenerateFormatCode(ULONG baseKey, USHORT language, BOOL thousands, BOOL negativeRed,
                              USHORT decimals, USHORT leadingZeros) const;
    // The key of a code for a language: the same code and language give the same key. 0 for a
    // code this formatter cannot read.
    ULONG PutEntry(const String& code, USHORT language);
    // What a key's code asks for; FALSE for an unknown key.
    BOOL GetFormat(ULONG key, BOOL& thousands, BOOL& negativeRed, USHORT& decimals,
                   USHORT& leadingZeros) const;
    // The number as the key's code shows it; the plain number for an unknown key.
    String Format(ULONG key, double value) const;
    // The same text's length, and the text with a zero after it in out when it is shorter than
    // size (out is left as it was otherwise).
    std::size_t Format(ULONG key, double value, char* out, std::size_t size) const;
    // TRUE when the key's code shows the value as exactly the text, which then needs no
    // formatting: a plain decimal of at most 15 digits with the code's decimals, read as the value.
    // FALSE says nothing.
    BOOL ShowsAsWritten(ULONG key, double value, const char* text, std::size_t len) const;

private:
    struct Entry
    {
        String code;
        USHORT language;
        BOOL thousands;
        BOOL negativeRed;
        USHORT decimals;
        USHORT leadingZeros;
    };

    USHORT m_language;
    std::vector<Entry> m_entries; // key = index + 1
};
