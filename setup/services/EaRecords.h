// The records of the standard extended attributes: one FEA2LIST holding one FEA2, built exactly as
// the system lays them out, and the checked reading of the values the file system gives back.
#pragma once

#include "os2/ExtAttr.h"
#include "tools/text/String.h"

#include <vector>

namespace ea
{
// An FEA2LIST in 4-byte aligned storage, as the file calls want it.
class EaList
{
public:
    EaList() = default;
    explicit EaList(ULONG size) : m_words((size + 3) / 4, 0), m_size(size) {}

    ULONG Size() const { return m_size; }
    BYTE* Bytes() { return reinterpret_cast<BYTE*>(m_words.data()); }
    const BYTE* Bytes() const { return reinterpret_cast<const BYTE*>(m_words.data()); }
    FEA2LIST* List() { return reinterpret_cast<FEA2LIST*>(m_words.data()); }
    std::vector<BYTE> Copy() const { return std::vector<BYTE>(Bytes(), Bytes() + m_size); }
    bool Empty() const { return m_size == 0; }

private:
    std::vector<ULONG> m_words;
    ULONG m_size = 0;
};

// .LONGNAME and .TYPE: one ASCII value. Empty when the value would not fit its 16-bit length.
EaList TextRecord(const char* name, const String& text);
// .COMMENTS: a multi-value, multi-type value of one ASCII value per line; lines end at each
// carriage return, and the character after it (the line feed) is skipped.
EaList CommentsRecord(const String& text);
// .ICON: the icon data as one icon value; the record carries one zero byte of padding.
EaList IconRecord(const BYTE* data, ULONG length);

// Readings of a value as the file system returns it (type word first). Every length is checked
// against what the value holds; an inconsistent value reads as absent (false).
bool ReadAsciiValue(const BYTE* value, ULONG length, String& text);
// The first value of a multi-value attribute, or the value itself, when it is ASCII.
bool ReadTypeValue(const BYTE* value, ULONG length, String& text);
// A multi-value attribute's ASCII values joined by CR LF, up to the first of another type.
bool ReadCommentsValue(const BYTE* value, ULONG length, String& text);
} // namespace ea
