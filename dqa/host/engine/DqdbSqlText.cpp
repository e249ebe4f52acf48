/*
 * Writes names and literals in SQL quotes, and tests whether a zero-terminated text is a decimal
 * number from its first character to its last.
 */
#include "dqa/host/engine/DqdbSqlText.h"

#include <string>

namespace
{
String Enclosed(const String& text, char quote)
{
    std::string out(1, quote);
    for (USHORT i = 0; i < text.Len(); ++i)
    {
        // Doubling keeps an inner quote from ending the text early: O'Hara becomes 'O''Hara'.
        if (text[i] == quote)
            out += quote;
        out += text[i];
    }
    out += quote;
    return String(out.c_str(), static_cast<USHORT>(out.size() < STRING_MAXLEN ? out.size() : STRING_MAXLEN));
}
} // namespace

String DqdbQuoteName(const String& name)
{
    return Enclosed(name, '"');
}

String DqdbQuoteLiteral(const String& text)
{
    return Enclosed(text, '\'');
}

bool DqdbIsNumber(const char* p, bool exponent)
{
    if (*p == '-' || *p == '+')
        ++p;
    bool digits = false;
    while (*p >= '0' && *p <= '9')
        ++p, digits = true;
    if (*p == '.')
    {
        ++p;
        while (*p >= '0' && *p <= '9')
            ++p, digits = true;
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." and "-" do not.
    if (!digits)
        return false;
    if (exponent && (*p == 'e' || *p == 'E'))
    {
        ++p;
        if (*p == '-' || *p == '+')
            ++p;
        if (*p < '0' || *p > '9')
            return false;
        while (*p >= '0' && *p <= '9')
            ++p;
    }
    // Anything left over fails, such as a trailing blank, or the "e5" of "1e5" when exponents are
    // not allowed.
    return *p == 0;
}
