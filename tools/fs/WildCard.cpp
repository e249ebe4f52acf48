#include "tools/fs/WildCard.h"

#include <cstring>

BOOL MatchWildCard(const char* pattern, const char* name)
{
    const char* p = pattern;
    const char* s = name;
    // The last star seen and where in the name its run would end next: on a mismatch the star
    // takes one character more. One remembered star is enough: a later star supersedes it.
    const char* starP = nullptr;
    const char* starS = nullptr;
    while (*s)
    {
        if (*p == '*')
        {
            while (*p == '*')
                ++p;
            if (!*p)
                return TRUE;
            starP = p;
            starS = s;
            continue;
        }
        bool literal = false;
        char want = *p;
        const char* after = p + 1;
        if (*p == '\\' && (p[1] == '?' || p[1] == '*'))
        {
            literal = true;
            want = p[1];
            after = p + 2;
        }
        if (*p && ((want == '?' && !literal) || want == *s))
        {
            p = after;
            ++s;
            continue;
        }
        if (!starP)
            return FALSE;
        p = starP;
        s = ++starS;
    }
    while (*p == '*')
        ++p;
    return *p ? FALSE : TRUE;
}

BOOL WildCard::Matches(const String& name) const
{
    if (!m_delimiter)
        return MatchWildCard(m_pattern.GetStr(), name.GetStr());
    const char* text = m_pattern.GetStr();
    for (;;)
    {
        const char* end = std::strchr(text, m_delimiter);
        const String alternative = end ? String(text, static_cast<USHORT>(end - text)) : String(text);
        if (MatchWildCard(alternative.GetStr(), name.GetStr()))
            return TRUE;
        if (!end)
            return FALSE;
        text = end + 1;
    }
}
