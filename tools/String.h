// String: counted, shared 8-bit text with copy on write.
#pragma once

#include "tools/CharSet.h"
#include "tools/Types.h"

#include <atomic>

enum LineEnd : USHORT
{
    LINEEND_CR = 0,
    LINEEND_LF = 1,
    LINEEND_CRLF = 2
};

// Index and count meaning "not found" or "up to the end".
inline constexpr USHORT STRING_NOTFOUND = 0xFFFF;
inline constexpr USHORT STRING_LEN = 0xFFFF;
// Longest result of the joining operations: a buffer of this length is 65535 bytes.
inline constexpr USHORT STRING_MAXLEN = 65530;

// Header of a String buffer; the text and its terminating 0 follow it directly.
struct StringData
{
    // Bits 0-14: number of further owners (0 = one owner); bit 15: the buffer has spare room.
    std::atomic<USHORT> m_share;
    USHORT m_len;

    char* Text() { return reinterpret_cast<char*>(this) + sizeof(StringData); }
    const char* Text() const { return reinterpret_cast<const char*>(this) + sizeof(StringData); }
};
static_assert(sizeof(StringData) == 4);

class String
{
public:
    String();
    String(const String& rStr);
    String(const String& rStr, USHORT nIndex, USHORT nCount);
    String(const char* pStr);
    String(const char* pStr, USHORT nLen);
    String(char c);
    String(unsigned char c);
    String(LONG n);
    String(SHORT n);
    String(ULONG n);
    String(USHORT n);
    ~String();

    // Sets up a String in raw storage from n bytes; no earlier buffer is released.
    void InitStringRes(const char* pStr, USHORT nLen);

    String& operator=(const String& rStr);
    String& operator=(const char* pStr);

    String& operator+=(const String& rStr);
    String& operator+=(const char* pStr);
    String& operator+=(char c);
    String& operator+=(LONG n);
    String& operator+=(SHORT n);
    String& operator+=(ULONG n);
    String& operator+=(USHORT n);

    USHORT Len() const { return m_pData->m_len; }
    const char* GetStr() const { return m_pData->Text(); }
    // Writable access: makes the buffer private first.
    char* GetCharStr();
    char& operator[](USHORT nIndex);
    char operator[](USHORT nIndex) const { return m_pData->Text()[nIndex]; }
    // Installs a new buffer of n characters (text not initialised) for the caller to fill.
    char* AllocStrBuf(USHORT nLen);

    String& Insert(const String& rStr, USHORT nPos = STRING_LEN);
    String& Insert(const String& rStr, USHORT nIndex, USHORT nCount, USHORT nPos);
    String& Insert(const char* pStr, USHORT nPos = STRING_LEN);
    String& Insert(char c, USHORT nPos = STRING_LEN);
    String& Replace(const String& rStr, USHORT nIndex);
    String& Erase(USHORT nIndex = 0, USHORT nCount = STRING_LEN);
    String Cut(USHORT nIndex = 0, USHORT nCount = STRING_LEN);
    String Copy(USHORT nIndex = 0, USHORT nCount = STRING_LEN) const;
    String& Fill(USHORT nCount, char c);
    String& Expand(USHORT nCount, char c);
    String& EraseLeadingChars(char c = ' ');
    String& EraseTrailingChars(char c = ' ');
    String& EraseAllChars(char c = ' ');
    String& Reverse();
    String& ConvertLineEnd(LineEnd eLineEnd = GetSystemLineEnd());
    USHORT SearchAndReplace(const String& rSearch, const String& rReplace, USHORT nIndex = 0);

    String& ToUpper();
    String& ToLower();
    String Upper() const;
    String Lower() const;
    String& SpaceToZero();
    String& ZeroToSpace();

    BOOL IsAlpha() const;
    BOOL IsNumeric() const;
    BOOL IsAlphaNumeric() const;
    BOOL IsUpper() const;
    BOOL IsLower() const;
    BOOL IsPrintable(CharSet eCharSet = CHARSET_SYSTEM) const;
    static BOOL IsPrintable(char c, CharSet eCharSet = CHARSET_SYSTEM);

    // Decimal values; signed forms skip leading white space and take a sign, unsigned forms
    // read digits from the first character. Both wrap in 32 bits.
    operator LONG() const;
    operator SHORT() const;
    operator ULONG() const;
    operator USHORT() const;

    USHORT Search(const String& rStr, USHORT nIndex = 0) const;
    USHORT Search(const char* pStr, USHORT nIndex = 0) const;
    USHORT Search(char c, USHORT nIndex = 0) const;
    USHORT Match(const String& rStr) const;
    USHORT Match(const char* pStr) const;
    USHORT GetTokenCount(char cSep) const;
    String GetToken(USHORT nToken, char cSep, USHORT& rIndex) const;

    // 0 equal, 1 this String sorts after the other, 2 it sorts before.
    USHORT Compare(const String& rStr, USHORT nCount = STRING_LEN) const;
    USHORT Compare(const char* pStr, USHORT nCount = STRING_LEN) const;
    USHORT ICompare(const String& rStr, USHORT nCount = STRING_LEN) const;
    USHORT ICompare(const char* pStr, USHORT nCount = STRING_LEN) const;

    String& Convert(CharSet eSource, CharSet eTarget = CHARSET_SYSTEM);
    static char Convert(char c, CharSet eSource, CharSet eTarget = CHARSET_SYSTEM);
    static LineEnd GetSystemLineEnd() { return LINEEND_CRLF; }

    friend bool operator==(const String& rStr1, const String& rStr2);
    friend bool operator<(const String& rStr1, const String& rStr2);
    friend bool operator>(const String& rStr1, const String& rStr2);

private:
    explicit String(StringData* pData) : m_pData(pData) {}

    void SetData(StringData* pData);
    char* MakeUniqueAt(char* pPos);
    String& InsertText(const char* pStr, USHORT nLen, USHORT nPos);
    String& AppendText(const char* pStr, USHORT nLen);

    StringData* m_pData;
};

String operator+(const String& rStr1, const String& rStr2);
String operator+(const String& rStr, const char* pStr);
String operator+(const char* pStr, const String& rStr);

bool operator==(const String& rStr, const char* pStr);
bool operator==(const char* pStr, const String& rStr);
bool operator<(const String& rStr, const char* pStr);
bool operator<(const char* pStr, const String& rStr);
bool operator>(const String& rStr, const char* pStr);
bool operator>(const char* pStr, const String& rStr);
