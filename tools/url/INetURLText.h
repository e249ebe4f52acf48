// Text helpers shared by the two halves of the URL object.
#pragma once

#include "tools/text/StdString.h"
#include "tools/text/String.h"
#include "tools/url/INetURLObject.h"

#include <cctype>
#include <string>

namespace inet
{
using tools::Std;
using tools::Str;

inline char Lower(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

inline bool StartsNoCase(const std::string& s, const char* prefix)
{
    size_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= s.size() || Lower(s[i]) != Lower(prefix[i]))
            return false;
    return true;
}

inline std::string LowerCopy(std::string s)
{
    for (char& c : s)
        c = Lower(c);
    return s;
}

inline std::string Decoded(const std::string& s)
{
    String t = Str(s);
    INetURLObject::_UnEscapeStr(t);
    return Std(t);
}

inline void ReplaceAll(std::string& s, char from, char to)
{
    for (char& c : s)
        if (c == from)
            c = to;
}
} // namespace inet
