// Text rules of the INF description (tokens, trimming, the forms of its lines) and the typed
// lookup that the converter's readers share.
#pragma once

#include "setup/script/KoObject.h"
#include "tools/text/String.h"

#include <cstring>

namespace koinf
{
// Token n of the text (from 0) separated by sep; empty when there is none.
inline String Token(const String& text, USHORT n, char sep)
{
    USHORT index = 0;
    return text.GetToken(n, sep, index);
}

inline String Trimmed(String text)
{
    text.EraseLeadingChars(' ');
    text.EraseTrailingChars(' ');
    return text;
}

inline String LeadingTrimmed(String text)
{
    text.EraseLeadingChars(' ');
    return text;
}

inline String Erased(String text)
{
    text.EraseAllChars(' ');
    return text;
}

// The text starts with the prefix and has at least one more character.
inline bool BeginsWith(const String& text, const char* prefix)
{
    return text.Match(prefix) == std::strlen(prefix);
}

// The value of key=value=...: the text between the first and the second "=".
inline String Value(const String& line)
{
    return Token(line, 1, '=');
}

// Everything after the first "=", leading blanks removed.
inline String WholeValue(const String& line)
{
    const USHORT pos = line.Search('=');
    return pos == STRING_NOTFOUND ? String() : LeadingTrimmed(line.Copy(pos + 1));
}

// The text before the first "=" exactly as written.
inline String Key(const String& line)
{
    const USHORT pos = line.Search('=');
    return pos == STRING_NOTFOUND ? line : line.Copy(0, pos);
}

// The text after the comma that ends field n (from 0); empty when the value has no such comma.
inline String AfterField(const String& value, USHORT n)
{
    USHORT pos = 0;
    for (USHORT i = 0; i <= n; ++i)
    {
        pos = value.Search(',', pos);
        if (pos == STRING_NOTFOUND)
            return String();
        ++pos;
    }
    return value.Copy(pos);
}

// The first and the last character removed, whatever they are.
inline String WithoutBrackets(const String& text)
{
    return text.Len() < 2 ? String() : text.Copy(1, text.Len() - 2);
}

// The text after the setting name up to the next ";"; empty when the value has no such setting.
inline String Setting(const String& value, const char* name, bool& present)
{
    const USHORT pos = value.Search(name);
    present = pos != STRING_NOTFOUND;
    if (!present)
        return String();
    return Token(value.Copy(pos + static_cast<USHORT>(std::strlen(name))), 0, ';');
}
// The text after the last "." in small letters; empty without one.
inline String Extension(const String& name)
{
    for (USHORT i = name.Len(); i-- > 0;)
        if (name[i] == '.')
            return name.Copy(i + 1).Lower();
    return String();
}

// The object when it is of the class, else none.
template <class T> T* As(KoObject* object)
{
    return object != nullptr && object->IsA(&T::CreateType) ? static_cast<T*>(object) : nullptr;
}
} // namespace koinf
