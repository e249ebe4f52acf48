// WString: counted, shared text of 16-bit library character codes, with copy on write, and the
// luwstr* helpers for zero-terminated texts of 16-bit characters.
#pragma once

#include "tools/String.h"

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
    WString(const WString& rStr);
    WString(const WString& rStr, USHORT nIndex, USHORT nCount);
    WString(const WChar* pStr);
    WString(const WChar* pStr, USHORT nLen);
    WString(WChar c);
    // Widens 8-bit text of a set 1-9 up to its first NUL.
    WString(const String& rStr, CharSet eCharSet);
    WString(const char* pStr, CharSet eCharSet);
    WString(const String& rStr, USHORT nIndex, USHORT nCount, CharSet eCharSet);
    ~WString();

    void InitStringRes(const WChar* pStr, USHORT nLen);

    WString& operator=(const WString& rStr);
    WString& operator=(const WChar* pStr);

    WString& operator+=(const WString& rStr);
    WString& operator+=(const WChar* pStr);
    WString& operator+=(WChar c);

    USHORT Len() const { return m_pData->m_len; }
    const WChar* GetStr() const { return m_pData->Text(); }
    WChar* GetCharStr();
    WChar& operator[](USHORT nIndex);
    WChar operator[](USHORT nIndex) const { return m_pData->Text()[nIndex]; }
    WChar* AllocStrBuf(USHORT nLen);

    WString& Insert(const WString& rStr, USHORT nPos = STRING_LEN);
    WString& Insert(const WString& rStr, USHORT nIndex, USHORT nCount, USHORT nPos);
    WString& Insert(const WChar* pStr, USHORT nPos = STRING_LEN);
    WString& Insert(WChar c, USHORT nPos = STRING_LEN);
    WString& Replace(const WString& rStr, USHORT nIndex);
    WString& Erase(USHORT nIndex = 0, USHORT nCount = STRING_LEN);
    WString Cut(USHORT nIndex = 0, USHORT nCount = STRING_LEN);
    WString Copy(USHORT nIndex = 0, USHORT nCount = STRING_LEN) const;
    WString& Fill(USHORT nCount, WChar c);
    WString& Expand(USHORT nCount, WChar c);
    WString& EraseLeadingChars(WChar c = ' ');
    WString& EraseTrailingChars(WChar c = ' ');
    WString& EraseAllChars(WChar c = ' ');
    WString& Reverse();
    WString& ConvertLineEnd(LineEnd eLineEnd = String::GetSystemLineEnd());
    USHORT SearchAndReplace(const WString& rSearch, const WString& rReplace, USHORT nIndex = 0);

    BOOL IsPrintable(CharSet eCharSet = CHARSET_SYSTEM) const;
    static BOOL IsPrintable(WChar c, CharSet eCharSet = CHARSET_SYSTEM);

    USHORT Search(const WString& rStr, USHORT nIndex = 0) const;
    USHORT Search(const WChar* pStr, USHORT nIndex = 0) const;
    USHORT Search(WChar c, USHORT nIndex = 0) const;
    USHORT Match(const WString& rStr) const;
    USHORT Match(const WChar* pStr) const;
    USHORT GetTokenCount(WChar cSep) const;
    WString GetToken(USHORT nToken, WChar cSep, USHORT& rIndex) const;

    // 0 equal, 1 this WString sorts after the other, 2 it sorts before.
    USHORT Compare(const WString& rStr, USHORT nCount = STRING_LEN) const;
    USHORT Compare(const WChar* pStr, USHORT nCount = STRING_LEN) const;

    friend bool operator==(const WString& rStr1, const WString& rStr2);
    friend bool operator<(const WString& rStr1, const WString& rStr2);
    friend bool operator>(const WString& rStr1, const WString& rStr2);

private:
    void SetData(WStringData* pData);
    WChar* MakeUniqueAt(WChar* pPos);
    WString& InsertText(const WChar* pStr, USHORT nLen, USHORT nPos);
    WString& AppendText(const WChar* pStr, USHORT nLen);

    WStringData* m_pData;
};

WString operator+(const WString& rStr1, const WString& rStr2);
WString operator+(const WString& rStr, const WChar* pStr);
WString operator+(const WChar* pStr, const WString& rStr);

bool operator==(const WString& rStr, const WChar* pStr);
bool operator==(const WChar* pStr, const WString& rStr);
bool operator<(const WString& rStr, const WChar* pStr);
bool operator<(const WChar* pStr, const WString& rStr);
bool operator>(const WString& rStr, const WChar* pStr);
bool operator>(const WChar* pStr, const WString& rStr);

// Number of characters before the first 0.
ULONG luwstrlen(const WChar* pStr);
WChar* luwmemset(WChar* pDest, WChar c, USHORT nCount);
// -1, 0 or 1, comparing the characters as signed 16-bit values up to the common terminator.
int luwstrcmp(const WChar* pStr1, const WChar* pStr2);
int luwstrncmp(const WChar* pStr1, const WChar* pStr2, USHORT nCount);
// Copies up to n characters, stops at the terminator and pads the rest of the n with 0.
WChar* luwstrncpy(WChar* pDest, const WChar* pSrc, int nCount);
