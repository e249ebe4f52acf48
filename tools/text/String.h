// String: counted, shared 8-bit text with copy on write.
#pragma once

#include "tools/Types.h"
#include "tools/text/CharSet.h"

#include <atomic>
#include <cstring>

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
    String(const String& other);
    // A moved-from String is the empty String.
    String(String&& other) noexcept;
    String(const String& other, USHORT index, USHORT count);
    String(const char* str);
    String(const char* str, USHORT len);
    String(char c);
    String(unsigned char c);
    String(LONG n);
    String(SHORT n);
    String(ULONG n);
    String(USHORT n);
    ~String();

    // Sets up a String in raw storage from n bytes; no earlier buffer is released.
    void InitStringRes(const char* str, USHORT len);

    String& operator=(const String& other);
    String& operator=(String&& other) noexcept;
    String& operator=(const char* str);

    String& operator+=(const String& other);
    // The two joins that build texts piece by piece write in place, inline, while the buffer has
    // one owner and its reserve holds the addition; every other case is the out-of-line join.
    String& operator+=(const char* str)
    {
        const USHORT n = str ? LengthOf(str) : 0;
        StringData* data = m_data;
        const USHORT len = data->m_len;
        if (n != 0 && len != 0 && n <= STRING_MAXLEN - len && IsSoleOwner(data) && RoomOf(data) >= len + n)
        {
            char* text = data->Text();
            std::memcpy(text + len, str, n);
            text[len + n] = 0;
            data->m_len = static_cast<USHORT>(len + n);
            // As a join in place leaves it: the share word of a new buffer.
            data->m_share.store(0, std::memory_order_relaxed);
            return *this;
        }
        return AppendCounted(str, n);
    }
    String& operator+=(char c)
    {
        StringData* data = m_data;
        const USHORT len = data->m_len;
        const USHORT share = data->m_share.load(std::memory_order_acquire);
        if (c != 0 && len < STRING_MAXLEN && (share & 0x7FFF) == 0 && RoomOf(data) > len)
        {
            char* text = data->Text();
            text[len] = c;
            text[len + 1] = 0;
            data->m_len = static_cast<USHORT>(len + 1);
            // The 16-step rule: a spare-room buffer fills its own step; any other append starts
            // a new step, spare below 65514 characters.
            const bool inStep = share == 0x8000 && len % 16 != 0;
            const USHORT next = inStep || len <= 65513 ? 0x8000 : 0;
            if (next != share) // mostly it stays as it was: no store to wait on
                data->m_share.store(next, std::memory_order_relaxed);
            return *this;
        }
        return AppendChar(c);
    }
    String& operator+=(LONG n);
    String& operator+=(SHORT n);
    String& operator+=(ULONG n);
    String& operator+=(USHORT n);

    USHORT Len() const { return m_data->m_len; }
    const char* GetStr() const { return m_data->Text(); }
    // Writable access: makes the buffer private first.
    char* GetCharStr();
    char& operator[](USHORT index);
    char operator[](USHORT index) const { return m_data->Text()[index]; }
    // Installs a new buffer of n characters (text not initialised) for the caller to fill.
    char* AllocStrBuf(USHORT len);

    String& Insert(const String& other, USHORT pos = STRING_LEN);
    String& Insert(const String& other, USHORT index, USHORT count, USHORT pos);
    String& Insert(const char* str, USHORT pos = STRING_LEN);
    String& Insert(char c, USHORT pos = STRING_LEN);
    String& Replace(const String& other, USHORT index);
    String& Erase(USHORT index = 0, USHORT count = STRING_LEN);
    String Cut(USHORT index = 0, USHORT count = STRING_LEN);
    String Copy(USHORT index = 0, USHORT count = STRING_LEN) const;
    String& Fill(USHORT count, char c);
    String& Expand(USHORT count, char c);
    String& EraseLeadingChars(char c = ' ');
    String& EraseTrailingChars(char c = ' ');
    String& EraseAllChars(char c = ' ');
    String& Reverse();
    String& ConvertLineEnd(LineEnd lineEnd = GetSystemLineEnd());
    USHORT SearchAndReplace(const String& search, const String& replacement, USHORT index = 0);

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
    BOOL IsPrintable(CharSet charSet = CHARSET_SYSTEM) const;
    static BOOL IsPrintable(char c, CharSet charSet = CHARSET_SYSTEM);

    // Decimal values; signed forms skip leading white space and take a sign, unsigned forms
    // read digits from the first character. Both wrap in 32 bits.
    operator LONG() const;
    operator SHORT() const;
    operator ULONG() const;
    operator USHORT() const;

    USHORT Search(const String& other, USHORT index = 0) const;
    USHORT Search(const char* str, USHORT index = 0) const;
    USHORT Search(char c, USHORT index = 0) const;
    USHORT Match(const String& other) const;
    USHORT Match(const char* str) const;
    USHORT GetTokenCount(char sep) const;
    String GetToken(USHORT token, char sep, USHORT& index) const;

    // 0 equal, 1 this String sorts after the other, 2 it sorts before.
    USHORT Compare(const String& other, USHORT count = STRING_LEN) const;
    USHORT Compare(const char* str, USHORT count = STRING_LEN) const;
    USHORT ICompare(const String& other, USHORT count = STRING_LEN) const;
    USHORT ICompare(const char* str, USHORT count = STRING_LEN) const;

    String& Convert(CharSet source, CharSet target = CHARSET_SYSTEM);
    static char Convert(char c, CharSet source, CharSet target = CHARSET_SYSTEM);
    static LineEnd GetSystemLineEnd() { return LINEEND_CRLF; }

    friend bool operator==(const String& str1, const String& str2);
    friend bool operator<(const String& str1, const String& str2);
    friend bool operator>(const String& str1, const String& str2);

private:
    // A literal's length is folded at compile time (GCC does not fold strnlen), so its copy is a
    // fixed-size move; any other text is measured up to the limit.
    static USHORT LengthOf(const char* str)
    {
        if (__builtin_constant_p(__builtin_strlen(str)))
        {
            const size_t n = __builtin_strlen(str);
            return static_cast<USHORT>(n < STRING_MAXLEN ? n : STRING_MAXLEN);
        }
        return static_cast<USHORT>(strnlen(str, STRING_MAXLEN));
    }
    // The characters a buffer holds without a new allocation, kept in front of its header.
    static USHORT RoomOf(const StringData* data)
    {
        USHORT room;
        std::memcpy(&room, reinterpret_cast<const char*>(data) - sizeof(room), sizeof(room));
        return room;
    }
    static bool IsSoleOwner(const StringData* data)
    {
        return (data->m_share.load(std::memory_order_acquire) & 0x7FFF) == 0;
    }
    // The joins of a measured text and of a character outside the inline cases.
    String& AppendCounted(const char* str, USHORT len);
    String& AppendChar(char c);

    StringData* m_data;
};

String operator+(const String& str1, const String& str2);
String operator+(const String& other, const char* str);
String operator+(const char* str, const String& other);

bool operator==(const String& other, const char* str);
bool operator==(const char* str, const String& other);
bool operator<(const String& other, const char* str);
bool operator<(const char* str, const String& other);
bool operator>(const String& other, const char* str);
bool operator>(const char* str, const String& other);
