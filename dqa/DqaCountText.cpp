/*
 * Turns a query into one that counts its rows by replacing everything before FROM: "select a from
 * t" has its FROM at offset 9 and becomes "SELECT COUNT(*) from t".
 */
#include "dqa/DqaCountText.h"

namespace
{
bool IsWordChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// The offset of the first whole word, any case, outside quotes; STRING_NOTFOUND when none.
USHORT FindWord(const String& sql, const char* word, USHORT from)
{
    // The search runs on a lower-case copy, so word must be passed in lower case; the offset found
    // is then used on the original text.
    const String lower = sql.Lower();
    const String wanted(word);
    char quote = 0;
    for (USHORT i = from; i < lower.Len(); ++i)
    {
        const char c = lower[i];
        if (quote)
        {
            if (c == quote)
                quote = 0; // a doubled quote closes and opens again
            continue;
        }
        if (c == '\'' || c == '"')
        {
            quote = c;
            continue;
        }
        // Looks back even at the first position searched, so a word that began before from is not
        // matched in its middle.
        if (i > 0 && IsWordChar(lower[i - 1]))
            continue;
        if (lower.Copy(i, wanted.Len()) == wanted &&
            (i + wanted.Len() >= lower.Len() || !IsWordChar(lower[static_cast<USHORT>(i + wanted.Len())])))
            return i;
    }
    return STRING_NOTFOUND;
}
} // namespace

String DqaCountText(const String& sql)
{
    const USHORT select = FindWord(sql, "select", 0);
    if (select == STRING_NOTFOUND)
        return String();
    const USHORT from = FindWord(sql, "from", static_cast<USHORT>(select + 6));
    if (from == STRING_NOTFOUND)
        return String();
    return String("SELECT COUNT(*) ") + sql.Copy(from);
}
