/*
 * Parses a text of key/value pairs into an ordered vector, answers lookups from it and writes it
 * back as text. Read and QuoteValue are two halves of one format, so a change to the quoting in
 * one needs the same change in the other. Lookups go through Find, which takes the first pair of a
 * key, so with duplicates the earlier one wins. A bare key is kept apart from a key with an empty
 * value, as the two differ when read as a flag.
 */
#include "dqa/host/engine/DqdbKeyList.h"

#include <cstdint>
#include <string>

namespace
{
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

String Trimmed(const char* begin, const char* end)
{
    while (begin < end && IsBlank(*begin))
        ++begin;
    while (end > begin && IsBlank(end[-1]))
        --end;
    return String(begin, static_cast<USHORT>(end - begin));
}

bool SameKey(const String& a, const String& b)
{
    return a.Len() == b.Len() && a.ICompare(b) == 0;
}
} // namespace

DqdbKeyList::DqdbKeyList(const String& text, char pairSeparator, char valueSeparator, USHORT quoting)
    : m_pairSeparator(pairSeparator), m_valueSeparator(valueSeparator), m_quoting(quoting)
{
    Read(text);
}

// Replaces the old pairs. With the default separators "a=1;b;c=x" gives a with "1", b as a bare
// key and c with "x"; a piece whose key is empty after trimming, as between two ';', is dropped.
void DqdbKeyList::Read(const String& text)
{
    m_pairs.clear();
    const char* p = text.GetStr();
    const char* end = p + text.Len();
    while (p < end)
    {
        const char* keyStart = p;
        while (p < end && *p != m_pairSeparator && *p != m_valueSeparator)
            ++p;
        Pair pair;
        pair.key = Trimmed(keyStart, p);
        if (p < end && *p == m_valueSeparator)
        {
            ++p;
            const char* valueStart = p;
            while (valueStart < end && IsBlank(*valueStart))
                ++valueStart;
            if (m_quoting && valueStart < end && *valueStart == '"')
            {
                // A quoted value runs to the next lone quote; what follows it up to the separator
                // is dropped, so a value can never spill into a pair of its own.
                std::string value;
                // With a doubled quote inside, "a;b""c" between its outer quotes reads as a;b"c.
                // If the closing quote is missing, the value runs to the end of the text.
                const char* q = valueStart + 1;
                while (q < end)
                {
                    if (*q == '"')
                    {
                        if (q + 1 < end && q[1] == '"')
                        {
                            value += '"';
                            q += 2;
                            continue;
                        }
                        ++q;
                        break;
                    }
                    value += *q++;
                }
                pair.value = String(value.c_str(), static_cast<USHORT>(value.size()));
                p = q;
                while (p < end && *p != m_pairSeparator)
                    ++p;
            }
            else
            {
                // Only the pair separator ends an unquoted value, so in "x=a=b" the value of x is
                // "a=b".
                while (p < end && *p != m_pairSeparator)
                    ++p;
                pair.value = Trimmed(valueStart, p);
            }
        }
        else
            pair.bare = true;
        if (p < end)
            ++p; // the pair separator
        if (pair.key.Len() != 0)
            m_pairs.push_back(std::move(pair));
    }
}

const DqdbKeyList::Pair* DqdbKeyList::Find(const String& key) const
{
    for (const Pair& pair : m_pairs)
        if (SameKey(pair.key, key))
            return &pair;
    return nullptr;
}

bool DqdbKeyList::HasKey(const String& key) const
{
    return Find(key) != nullptr;
}

String DqdbKeyList::GetText(const String& key) const
{
    const Pair* pair = Find(key);
    return pair ? pair->value : String();
}

bool DqdbKeyList::GetFlag(const String& key) const
{
    const Pair* pair = Find(key);
    if (!pair)
        return false;
    if (pair->bare)
        return true;
    const String& v = pair->value;
    if (v.Len() == 0)
        return false;
    // A leading digit makes the value a number, so "0" is false and "2" is true; other words than
    // the three below are false.
    if (v[0] >= '0' && v[0] <= '9')
        return GetNumber(key) != 0;
    return v.ICompare("true") == 0 || v.ICompare("yes") == 0 || v.ICompare("on") == 0;
}

LONG DqdbKeyList::GetNumber(const String& key) const
{
    const Pair* pair = Find(key);
    if (!pair)
        return 0;
    const String& v = pair->value;
    USHORT i = 0;
    bool negative = false;
    if (i < v.Len() && (v[i] == '-' || v[i] == '+'))
        negative = v[i++] == '-';
    // The sum is wider than the result and is checked after each digit, so it cannot overflow
    // however long the digits run. "12ab" gives 12, "-5" gives -5, and "3000000000" is held at
    // 2147483647.
    std::int64_t n = 0;
    for (; i < v.Len() && v[i] >= '0' && v[i] <= '9'; ++i)
    {
        n = n * 10 + (v[i] - '0');
        if (n > 0x7FFFFFFF)
            return negative ? -0x7FFFFFFF - 1 : 0x7FFFFFFF;
    }
    return static_cast<LONG>(negative ? -n : n);
}

bool DqdbKeyList::SetValue(const String& key, const String& value)
{
    // Keys have no quoting of their own, so a key with one of these characters would be read back
    // as something else.
    if (key.Len() == 0 || key.Search(m_pairSeparator) != STRING_NOTFOUND ||
        key.Search(m_valueSeparator) != STRING_NOTFOUND || key.Search('"') != STRING_NOTFOUND)
        return false;
    for (Pair& pair : m_pairs)
        if (SameKey(pair.key, key))
        {
            pair.value = value;
            pair.bare = false;
            return true;
        }
    m_pairs.push_back({key, value, false});
    return true;
}

bool DqdbKeyList::SetFlag(const String& key, bool on)
{
    // Switching off stores the text "false" and keeps the pair. Switching on stores an empty value
    // first, and the loop below then marks the key bare, which is what makes GetFlag return true.
    if (!SetValue(key, on ? String() : String("false")))
        return false;
    for (Pair& pair : m_pairs)
        if (SameKey(pair.key, key))
            pair.bare = on;
    return true;
}

void DqdbKeyList::Remove(const String& key)
{
    for (auto it = m_pairs.begin(); it != m_pairs.end(); ++it)
        if (SameKey(it->key, key))
        {
            m_pairs.erase(it);
            return;
        }
}

String DqdbKeyList::QuoteValue(const String& value) const
{
    const USHORT len = value.Len();
    // Blanks at the ends would be trimmed by Read, and a leading quote would be taken for an
    // opening one. A quote further in, as in a"b, needs no quoting, nor does a value separator,
    // since Read gives neither a meaning there.
    bool quote = len != 0 && (IsBlank(value[0]) || IsBlank(value[len - 1]) || value[0] == '"');
    if (m_quoting)
        quote = quote || value.Search(m_pairSeparator) != STRING_NOTFOUND;
    if (!quote || !m_quoting)
        return value;
    std::string out = "\"";
    for (USHORT i = 0; i < len; ++i)
    {
        if (value[i] == '"')
            out += '"';
        out += value[i];
    }
    out += '"';
    return String(out.c_str(), static_cast<USHORT>(out.size() < STRING_MAXLEN ? out.size() : STRING_MAXLEN));
}

String DqdbKeyList::Write(const String& leaveOut) const
{
    String out;
    for (const Pair& pair : m_pairs)
    {
        bool skip = false;
        // The list of names is split at ';' whatever the pair separator is, and empty names in it
        // match nothing.
        const char* names = leaveOut.GetStr();
        while (*names && !skip)
        {
            const char* stop = names;
            while (*stop && *stop != ';')
                ++stop;
            const String name = Trimmed(names, stop);
            skip = name.Len() != 0 && SameKey(name, pair.key);
            names = *stop ? stop + 1 : stop;
        }
        if (skip)
            continue;
        out += pair.key;
        // A bare key goes out without the value separator: "b=" would come back as an empty value,
        // which GetFlag takes for false.
        if (!pair.bare)
        {
            out += m_valueSeparator;
            out += QuoteValue(pair.value);
        }
        out += m_pairSeparator;
    }
    return out;
}
