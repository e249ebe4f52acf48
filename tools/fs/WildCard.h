// A wildcard pattern: '*' any run of characters, '?' exactly one, a backslash before either of
// them that character itself. Bytes compare exactly; callers lower-case both sides when case
// must not matter. With a delimiter the pattern holds alternatives (";" for listing filters).
#pragma once

#include "tools/Types.h"
#include "tools/text/String.h"

class WildCard
{
public:
    WildCard() : m_pattern("*"), m_delimiter(0) {}
    explicit WildCard(const String& pattern, char delimiter = 0) : m_pattern(pattern), m_delimiter(delimiter)
    {
    }

    BOOL Matches(const String& name) const;
    const String& GetPattern() const { return m_pattern; }
    char GetDelimiter() const { return m_delimiter; }

private:
    String m_pattern;
    char m_delimiter;
};

// Every star retries later starting points, so "*aab" matches "aaab".
BOOL MatchWildCard(const char* pattern, const char* name);
