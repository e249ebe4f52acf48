// WString: counted, shared text of 16-bit library character codes, with copy on write, and the
// luwstr* helpers for zero-terminated texts of 16-bit characters.
#pragma once

#include "tools/text/String.h"

// Longest result of the joining and inserting operations and of the constructors from text.
inline constexpr USHORT WSTRING_MAXLEN = 32762;

// Header of a WString buffer; the 16-bit characters and their terminating 0 follow it.
struct WStringData
{
    // Number of further owners; bit 15 is always 0.
    std::atomic<USHORT> m_share;
    USHORT m_len;

    WChar* Text() { return reinterpret_cast<WChar*>(reinterpret_cast<char*>(this) + sizeof(WStringData)); }
    const WChar* Text() const
    {
        return reinterpret_cast<const WChar*>(reinterpret_cast<const char*>(this) + sizeof(WStringData));
    }
};
static_assert(sizeof(WStringData) == 4);

class WString
{
public:
    WString();
    WString(const WString& other);
    WString(const WString& other, USHORT index, USHORT count);
    WString(const WChar* str);
    WString(const WChar* str, USHORT len);
    WString(WChar c);
    // Widens 8-bit text of a set 1-9 up to its first NUL.
    WString(const String& other, CharSet charSet);
    WString(const char* str, CharSet charSet);
    WString(const String& other, USHORT index, USHORT count, CharSet charSet);
    ~WString();

    void InitStringRes(const WChar* str, USHORT len);

    WString& operator=(const WString& other);
    WString& operator=(const WChar* str);

    WString& operator+=(const WString& other);
    WString& operator+=(const WChar* str);
    WString& operator+=(WChar c);

    USHORT Len() const { return m_data->m_len; }
    const WChar* GetStr() const { return m_data->Text(); }
    WChar* GetCharStr();
    WChar& operator[](USHORT index);
    WChar operator[](USHORT index) const { return m_data->Text()[index]; }
    WChar* AllocStrBuf(USHORT len);

    WString& Insert(const WString& other, USHORT pos = STRING_LEN);
    WString& Insert(const WString& other, USHORT index, USHORT count, USHORT pos);
    WString& Insert(const WChar* str, USHORT pos = STRING_LEN);
    WString& Insert(WChar c, USHORT pos = STRING_LEN);
    WString& Replace(const WString& other, USHORT index);
    WString& Erase(USHORT index = 0, USHORT count = STRING_LEN);
    WString Cut(USHORT index = 0, USHORT count = STRING_LEN);
    WString Copy(USHORT index = 0, USHORT count = STRING_LEN) const;
    WString& Fill(USHORT count, WChar c);
    WString& Expand(USHORT count, WChar c);
    WString& EraseLeadingChars(WChar c = ' ');
    WString& EraseTrailingChars(WChar c = ' ');
    WString& EraseAllChars(WChar c = ' ');
    WString& Reverse();
    WString& ConvertLineEnd(LineEnd lineEnd = String::GetSystemLineEnd());
    USHORT SearchAndReplace(const WString& search, const WString& replacement, USHORT index = 0);

    BOOL IsPrintable(CharSet charSet = CHARSET_SYSTEM) const;
    static BOOL IsPrintable(WChar c, CharSet charSet = CHARSET_SYSTEM);

    USHORT Search(const WString& other, USHORT index = 0) const;
    USHORT Search(const WChar* str, USHORT index = 0) const;
    USHORT Search(WChar c, USHORT index = 0) const;
    USHORT Match(const WString& other) const;
    USHORT Match(const WChar* str) const;
    USHORT GetTokenCount(WChar sep) const;
    WString GetToken(USHORT token, WChar sep, USHORT& index) const;

    // 0 equal, 1 this WString sorts after the other, 2 it sorts before.
    USHORT Compare(const WString& other, USHORT count = STRING_LEN) const;
    USHORT Compare(const WChar* str, USHORT count = STRING_LEN) const;

    friend bool operator==(const WString& str1, const WString& str2);
    friend bool operator<(const WString& str1, const WString& str2);
    friend bool operator>(const WString& str1, const WString& str2);

private:
    WStringData* m_data;
};

WString operator+(const WString& str1, const WString& str2);
WString operator+(const WString& other, const WChar* str);
WString operator+(const WChar* str, const WString& other);

bool operator==(const WString& other, const WChar* str);
bool operator==(const WChar* str, const WString& other);
bool operator<(const WString& other, const WChar* str);
bool operator<(const WChar* str, const WString& other);
bool operator>(const WString& other, const WChar* str);
bool operator>(const WChar* str, const WString& other);

// Number of characters before the first 0.
ULONG luwstrlen(const WChar* str);
WChar* luwmemset(WChar* dest, WChar c, USHORT count);
// -1, 0 or 1, comparing the characters as signed 16-bit values up to the common terminator.
int luwstrcmp(const WChar* text1, const WChar* text2);
int luwstrncmp(const WChar* text1, const WChar* text2, USHORT count);
// Copies up to n characters, stops at the terminator and pads the rest of the n with 0.
WChar* luwstrncpy(WChar* dest, const WChar* src, int count);
