// The byte forms of characters, floating-point numbers and Strings, the stream copy, text lines
// and the text form of numbers.
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <vector>

#include "tools/stream/LuStream.h"

namespace
{
// Turns characters, floating-point values, Strings, text lines and printed numbers into stream
// bytes and back, on top of Read, Write, Seek and the inline raw transfers. The text readers fetch
// a whole block, find how many bytes belong to the item and then seek to just behind it, so they
// need a stream that can seek back. Number output runs in two stages: CreateFormatString stores a
// printf prefix and the kind of its arguments, and WriteNumber completes the prefix and formats.
// Character set conversion wraps the String and line forms, from target to stream set when writing
// and the other way when reading.
constexpr char CR = 0x0D;
constexpr char LF = 0x0A;
constexpr ULONG COPY_STEP = 256;
constexpr ULONG LINE_STEP = 256;
// A line longer than a String holds ends there; the rest follows as the next line.
constexpr ULONG LINE_LIMIT = 65530;
// ReadNumberText reserves one byte more than this for the terminating zero. Digits beyond the
// twentieth byte stay in the stream.
constexpr ULONG NUMBER_TEXT_MAX = 20;
constexpr size_t INTEGER_AREA = 268;
// Also the real size of the array in FormatAndWrite, so an area size passed there must not exceed
// it.
constexpr size_t FLOAT_AREA = 280;

// Number texts never depend on the host's locale: the decimal point is always '.'.
locale_t CLocale()
{
    // Created once, at the first use, and kept for the life of the process, since uselocale and
    // strtod_l need a live handle.
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

bool IsWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsValidRadix(int radix)
{
    // Radix 0 lets the conversion choose by prefix: "0x1F" gives 31 and "017" gives 15.
    return radix == 0 || (radix >= 2 && radix <= 36);
}

// Formats in the C locale into the area; a text that does not fit is formatted again into
// memory of its own size, so that the whole number is written and nothing beyond the area.
template <typename... Args>
void FormatAndWrite(LuStream& stream, size_t areaSize, const char* format, Args... args)
{
    char area[FLOAT_AREA];
    // uselocale changes the calling thread alone. The old locale is put back before each Write, so
    // device code runs under the caller's locale.
    locale_t old = uselocale(CLocale());
    int len = std::snprintf(area, areaSize, format, args...);
    // snprintf returns the full length without the terminating zero, so a length equal to the area
    // size is already cut off. The largest double printed with six decimals takes 316 characters
    // and goes this way, past the 280 of the float area.
    if (len >= 0 && size_t(len) >= areaSize)
    {
        std::vector<char> big(size_t(len) + 1);
        std::snprintf(big.data(), big.size(), format, args...);
        uselocale(old);
        stream.Write(big.data(), ULONG(len));
        return;
    }
    uselocale(old);
    if (len > 0)
        stream.Write(area, ULONG(len));
}
} // namespace

// Tests m_fastEnd and not m_readEnd, because the latter may be the buffer start when the I/O mode
// is not reading, and a put-back character would then be missed. Just the cursor moves here;
// Settle brings the buffer position up to it later.
LuStream& LuStream::operator>>(char& value)
{
    // A put-back character is taken from the inconsistent buffer directly.
    if ((m_ioMode == STREAM_IO_READ || !m_consistent) && m_cursor < m_fastEnd)
        value = static_cast<char>(*m_cursor++);
    else
        Read(&value, 1);
    return *this;
}

LuStream& LuStream::operator>>(unsigned char& value)
{
    // Starting from the caller's value means that a read which delivers nothing hands that value
    // back unchanged.
    char c = static_cast<char>(value);
    *this >> c;
    value = static_cast<unsigned char>(c);
    return *this;
}

LuStream& LuStream::operator>>(float& value)
{
    // Copies the bytes as they lie in memory; the number format, and so the byte swap, has no
    // effect here.
    ReadRaw(&value, sizeof(value));
    return *this;
}

LuStream& LuStream::operator>>(double& value)
{
    ReadRaw(&value, sizeof(value));
    return *this;
}

LuStream& LuStream::operator>>(String& value)
{
    // The length follows the stream's number format and counts bytes in the stream's character
    // set, before any conversion.
    USHORT len = 0;
    *this >> len;
    if (len == 0)
    {
        value = String();
        return *this;
    }
    char* text = value.AllocStrBuf(len);
    ULONG got = Read(text, len);
    // The stream ended early: with a length of 10 and 4 bytes delivered, the result has 4. The
    // bytes lie in value's own buffer, so they go through a separate String before value is
    // replaced.
    if (got < len)
    {
        String part(text, static_cast<USHORT>(got));
        value = part;
    }
    if (ConvertsText())
        value.Convert(m_streamCharSet, m_targetCharSet);
    return *this;
}

// Copies from the current position to the end, stopping at the first block that is not full. 600
// bytes move as 256, 256 and 88; exactly 512 need a third, empty read to find the end.
LuStream& LuStream::operator>>(LuStream& target)
{
    char step[COPY_STEP];
    ULONG n;
    do
    {
        n = Read(step, COPY_STEP);
        target.Write(step, n);
    } while (n == COPY_STEP);
    return *this;
}

LuStream& LuStream::operator<<(char value)
{
    WriteRaw(&value, 1);
    return *this;
}

LuStream& LuStream::operator<<(unsigned char value)
{
    WriteRaw(&value, 1);
    return *this;
}

LuStream& LuStream::operator<<(float value)
{
    WriteRaw(&value, sizeof(value));
    return *this;
}

LuStream& LuStream::operator<<(const double& value)
{
    WriteRaw(&value, sizeof(value));
    return *this;
}

// Writes neither a length nor a terminating zero, unlike the String form, so operator>> for a
// String cannot read it back. A null pointer writes nothing.
LuStream& LuStream::operator<<(const char* text)
{
    if (text)
        Write(text, static_cast<ULONG>(std::strlen(text)));
    return *this;
}

LuStream& LuStream::operator<<(const unsigned char* text)
{
    return *this << reinterpret_cast<const char*>(text);
}

LuStream& LuStream::operator<<(const String& value)
{
    if (ConvertsText())
    {
        // Converts a copy, since value belongs to the caller. The length written is taken after
        // the conversion, because it must match the bytes that follow.
        String converted(value);
        converted.Convert(m_targetCharSet, m_streamCharSet);
        *this << static_cast<USHORT>(converted.Len());
        Write(converted.GetStr(), converted.Len());
    }
    else
    {
        *this << static_cast<USHORT>(value.Len());
        Write(value.GetStr(), value.Len());
    }
    return *this;
}

LuStream& LuStream::operator<<(LuStream& source)
{
    char step[COPY_STEP];
    ULONG n;
    do
    {
        n = source.Read(step, COPY_STEP);
        Write(step, n);
    } while (n == COPY_STEP);
    return *this;
}

LuStream& endl(LuStream& stream)
{
    // A setting other than 0 or 1 falls to the CR LF pair.
    switch (static_cast<int>(stream.GetLineDelimiter()))
    {
    case 0:
        stream << CR;
        break;
    case 1:
        stream << LF;
        break;
    default:
        stream << CR << LF;
        break;
    }
    return stream;
}

// Writes nothing and leaves the stream as it is; it merely fits the manipulator form of
// operator<<.
LuStream& wendl(LuStream& stream)
{
    return stream;
}

BOOL LuStream::ReadLine(String& line)
{
    // The block reads below run past the line end, so the start position is kept to work out where
    // the next line begins.
    ULONG start = Tell();
    line = String();
    std::vector<char> text;
    bool found = false;
    char terminator = 0;
    ULONG got = 1;
    char step[LINE_STEP];
    while (!found && got != 0 && GetError() == 0)
    {
        got = Read(step, LINE_STEP);
        // No byte is left at all, so there is no line. Bytes already gathered are instead
        // delivered as a last line without a line end.
        if (got == 0 && text.empty())
        {
            m_eof = 1;
            return FALSE;
        }
        for (ULONG i = 0; i < got; ++i)
        {
            if (step[i] == CR || step[i] == LF)
            {
                found = true;
                terminator = step[i];
                break;
            }
            // The byte that no longer fits is not taken and terminator stays 0, so the seek below
            // makes it the first byte of the next line.
            if (text.size() == LINE_LIMIT)
            {
                found = true;
                break;
            }
            text.push_back(step[i]);
        }
    }
    if (!found && GetError() == 0 && !text.empty())
        found = true;

    // Counts raw stream bytes, which is why conversion waits until the end. For "ab", CR, LF at
    // position 10 this is 13; the look-ahead then takes the LF and leaves the stream at 14.
    ULONG behind = start + ULONG(text.size()) + (terminator ? 1 : 0);
    Seek(behind);
    if (terminator)
    {
        // CR LF and LF CR are one line end.
        char next = 0;
        // A repeated terminator, such as CR CR, is a second, empty line, so the stream goes back
        // in front of it, as it does for an ordinary character.
        if (Read(&next, 1) != 1 || next == terminator || (next != CR && next != LF))
            Seek(behind);
    }
    if (!text.empty())
        line = String(text.data(), static_cast<USHORT>(text.size()));
    if (ConvertsText())
        line.Convert(m_streamCharSet, m_targetCharSet);
    // The reads may have met the end while fetching this line. Clearing the flag lets a loop on
    // IsEof handle the last line; the next call finds no bytes and sets it again.
    if (found)
        m_eof = 0;
    return found ? TRUE : FALSE;
}

BOOL LuStream::WriteLine(const String& line)
{
    if (ConvertsText())
    {
        String converted(line);
        converted.Convert(m_targetCharSet, m_streamCharSet);
        Write(converted.GetStr(), converted.Len());
    }
    else
        Write(line.GetStr(), line.Len());
    endl(*this);
    // The error word keeps the first error, so one left from an earlier operation also gives FALSE
    // here, and so does a warning.
    return m_error == 0;
}

BOOL LuStream::WriteLines(const String& text)
{
    String converted(text);
    int lineEnd = static_cast<int>(m_lineEnd);
    // Settings other than 0 and 1 are taken as 2, in step with the default branch of endl, which
    // ends the text below.
    converted.ConvertLineEnd(static_cast<LineEnd>(lineEnd == 0 || lineEnd == 1 ? lineEnd : 2));
    Write(converted.GetStr(), converted.Len());
    endl(*this);
    return m_error == 0;
}

// Builds the prefix in the order printf demands: flags, width, precision. Width 8, filler '0' and
// precision 2 give "%0*.*" with kind 3. A width or precision of 0 is left out, so a double then
// prints with printf's six decimals. With left justification, printf ignores the zero flag.
void LuStream::CreateFormatString()
{
    String format("%");
    if (m_justifyLeft)
        format += "-";
    m_formatArgKind = 0;
    if (m_width)
    {
        // Only blank or not blank matters: any other filler asks for zero fill.
        if (m_filler != ' ')
            format += "0";
        format += "*";
        m_formatArgKind |= 1;
    }
    if (m_precision)
    {
        format += ".*";
        m_formatArgKind |= 2;
    }
    m_formatText = format;
}

namespace
{
// The conversion letters for an integer: the second letter becomes x or o for radix 16 or 8.
String IntegerFormat(const String& prefix, BYTE radix, bool isSigned)
{
    // The "l" requires the argument to be a long or unsigned long, so the callers widen their
    // 32-bit values. A radix other than 16 or 8 prints in decimal.
    String format(prefix);
    format += "l";
    if (radix == 16)
        format += "x";
    else if (radix == 8)
        format += "o";
    else
        format += isSigned ? "d" : "u";
    return format;
}

template <typename T>
void WriteFormatted(LuStream& stream, size_t area, const String& format, BYTE kind, BYTE width,
                    BYTE precision, T value)
{
    // The kind must match the stars in the format, each of which takes one int ahead of the value;
    // a mismatch would make snprintf read the wrong arguments.
    switch (kind)
    {
    case 1:
        FormatAndWrite(stream, area, format.GetStr(), int(width), value);
        break;
    case 2:
        FormatAndWrite(stream, area, format.GetStr(), int(precision), value);
        break;
    case 3:
        FormatAndWrite(stream, area, format.GetStr(), int(width), int(precision), value);
        break;
    default:
        FormatAndWrite(stream, area, format.GetStr(), value);
        break;
    }
}
} // namespace

// For hex and octal the value passes through the 32-bit type before it is widened: -1 prints as
// ffffffff, where widening directly to a 64-bit long would give sixteen digits.
LuStream& LuStream::WriteNumber(LONG value)
{
    String format = IntegerFormat(m_formatText, m_radix, true);
    // Hex and octal show the 32-bit pattern of a negative value, as on the original system.
    if (m_radix == 16 || m_radix == 8)
        WriteFormatted(*this, INTEGER_AREA, format, m_formatArgKind, m_width, m_precision,
                       static_cast<unsigned long>(static_cast<ULONG>(value)));
    else
        WriteFormatted(*this, INTEGER_AREA, format, m_formatArgKind, m_width, m_precision,
                       static_cast<long>(value));
    return *this;
}

LuStream& LuStream::WriteNumber(ULONG value)
{
    String format = IntegerFormat(m_formatText, m_radix, false);
    WriteFormatted(*this, INTEGER_AREA, format, m_formatArgKind, m_width, m_precision,
                   static_cast<unsigned long>(value));
    return *this;
}

LuStream& LuStream::WriteNumber(const double& value)
{
    String format(m_formatText);
    format += "lf";
    WriteFormatted(*this, FLOAT_AREA, format, m_formatArgKind, m_width, m_precision, value);
    return *this;
}

LuStream& LuStream::EatWhite()
{
    char c;
    while (Read(&c, 1) == 1)
    {
        if (!IsWhite(c))
        {
            // The byte read belongs to the next item, so it is given back. The offset works by
            // unsigned wraparound in SeekRel.
            SeekRel(-1);
            break;
        }
    }
    return *this;
}

namespace
{
// Reads the text of a number: up to 20 bytes from the logical position; the stream is then put
// behind the bytes the conversion took. Returns false when there was nothing to read.
template <typename Convert> bool ReadNumberText(LuStream& stream, Convert convert)
{
    // For " 42;x" at position 5, the blank is skipped, "42;x" is read from 6, the conversion takes
    // 2 bytes and the stream ends at 8. A conversion that takes nothing leaves the stream at the
    // first non-blank byte.
    stream.EatWhite();
    if (stream.IsEof() || stream.GetError() != 0)
    {
        // The conversion has not run, so the caller's value keeps its old content. SetError does
        // not replace an earlier error.
        stream.SetError(ERRCODE_GENERAL);
        return false;
    }
    ULONG start = stream.Tell();
    char area[NUMBER_TEXT_MAX + 1] = {};
    ULONG got = stream.Read(area, NUMBER_TEXT_MAX);
    if (got == 0 || stream.GetError() != 0)
    {
        stream.SetError(ERRCODE_GENERAL);
        return false;
    }
    size_t used = convert(area);
    stream.Seek(start + ULONG(used));
    return true;
}

// Digits after an optional sign, as strtoul takes them; nothing when a second sign or a blank
// follows the first sign.
bool StartsWithDigitsAfterSign(const char* text)
{
    // Only rules out a bad start; text such as "x" passes and the conversion itself then takes
    // nothing. Without this test "- 5" would be accepted by the unsigned reader, because strtoull
    // skips blanks after the sign removed there.
    const char* p = text;
    if (*p == '+' || *p == '-')
        ++p;
    return !(*p == '+' || *p == '-' || IsWhite(*p) || *p == 0);
}
} // namespace

LuStream& LuStream::ReadNumber(LONG& value)
{
    int radix = m_radix;
    if (ReadNumberText(*this,
                       [&](const char* area) -> size_t
                       {
                           value = 0;
                           if (!IsValidRadix(radix) || !StartsWithDigitsAfterSign(area))
                               return 0;
                           char* end = nullptr;
                           errno = 0;
                           // Converts in 64 bits so that the range can be tested afterwards:
                           // "9999999999" gives 2147483647, and all ten digits still count as
                           // taken.
                           long long v = std::strtoll(area, &end, radix);
                           // Saturate as a 32-bit strtol does.
                           if (v > INT32_MAX)
                               v = INT32_MAX;
                           else if (v < INT32_MIN)
                               v = INT32_MIN;
                           value = static_cast<LONG>(v);
                           return size_t(end - area);
                       }))
        m_eof = 0;
    return *this;
}

LuStream& LuStream::ReadNumber(ULONG& value)
{
    int radix = m_radix;
    if (ReadNumberText(*this,
                       [&](const char* area) -> size_t
                       {
                           value = 0;
                           if (!IsValidRadix(radix) || !StartsWithDigitsAfterSign(area))
                               return 0;
                           // The sign is taken off by hand so that the magnitude can be tested
                           // against 32 bits before negation: "-1" gives 4294967295, while
                           // "-5000000000" saturates to 0xFFFFFFFF.
                           const char* digits = area;
                           bool negative = false;
                           if (*digits == '+' || *digits == '-')
                           {
                               negative = *digits == '-';
                               ++digits;
                           }
                           char* end = nullptr;
                           errno = 0;
                           unsigned long long magnitude = std::strtoull(digits, &end, radix);
                           if (end == digits)
                               return 0;
                           // A 32-bit strtoul: saturate beyond 32 bits, negate modulo 2^32.
                           if (errno == ERANGE || magnitude > 0xFFFFFFFFull)
                               value = 0xFFFFFFFF;
                           else
                               value = negative ? ULONG(0u - ULONG(magnitude)) : ULONG(magnitude);
                           // Measured from area and not from digits, so that the sign is counted
                           // as taken.
                           return size_t(end - area);
                       }))
        m_eof = 0;
    return *this;
}

LuStream& LuStream::ReadNumber(double& value)
{
    if (ReadNumberText(*this,
                       [&](const char* area) -> size_t
                       {
                           char* end = nullptr;
                           // The radix setting plays no part here. The C locale accepts just '.'
                           // as decimal point, so "1,5" gives 1 and leaves the stream at the
                           // comma; text without a number gives 0 and takes nothing.
                           value = strtod_l(area, &end, CLocale());
                           return size_t(end - area);
                       }))
        m_eof = 0;
    return *this;
}
