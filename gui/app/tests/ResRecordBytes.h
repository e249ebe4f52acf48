// Resource records built byte by byte for the tests: little-endian words, longs as their high
// word first, texts padded to a word, and a record's header with its nested records.
#pragma once

#include "tools/Types.h"

#include <string>
#include <vector>

namespace resbytes
{
using Bytes = std::vector<BYTE>;

inline void Word(Bytes& b, USHORT v)
{
    b.push_back(static_cast<BYTE>(v & 0xFF));
    b.push_back(static_cast<BYTE>(v >> 8));
}
inline void Long(Bytes& b, ULONG v)
{
    Word(b, static_cast<USHORT>(v >> 16));
    Word(b, static_cast<USHORT>(v & 0xFFFF));
}
inline void Text(Bytes& b, const std::string& s)
{
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
    if (b.size() % 2)
        b.push_back(0);
}

// A record: header (id, type, total size, size of its own part), own fields, nested records.
inline Bytes Record(USHORT id, USHORT type, const Bytes& own, const std::vector<Bytes>& children = {})
{
    Bytes r;
    size_t total = 8 + own.size();
    for (const Bytes& c : children)
        total += c.size();
    Word(r, id);
    Word(r, type);
    Word(r, static_cast<USHORT>(total));
    Word(r, static_cast<USHORT>(8 + own.size()));
    r.insert(r.end(), own.begin(), own.end());
    for (const Bytes& c : children)
        r.insert(r.end(), c.begin(), c.end());
    return r;
}
} // namespace resbytes
