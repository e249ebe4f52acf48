#include "dqa/host/fw/FwNumberFormatter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// A number of at most 18 digits before the point with that many decimals, as printf's "%.*f"
// writes it (both round the exact binary value). A number that is the nearest one to an integer
// c over 10^decimals has c's digits: for c below 2^52 the number lies far nearer to it than to a
// halfway point. Others go to to_chars, which rounds exactly too but takes longer.
char* FixedDigits(double magnitude, USHORT decimals, char* out, std::size_t size)
{
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double c = std::nearbyint(magnitude * kPowers[decimals]);
    if (!(c < 4503599627370496.0 && c / kPowers[decimals] == magnitude))
        return std::to_chars(out, out + size, magnitude, std::chars_format::fixed, static_cast<int>(decimals))
            .ptr;
    const auto number = static_cast<std::uint64_t>(c);
    const auto unit = static_cast<std::uint64_t>(kPowers[decimals]);
    char* p = std::to_chars(out, out + size, number / unit).ptr;
    if (decimals == 0)
        return p;
    *p++ = '.';
    char fraction[20];
    const char* fractionEnd = std::to_chars(fraction, fraction + sizeof fraction, number % unit).ptr;
    const std::size_t shown = static_cast<std::size_t>(fractionEnd - fraction);
    std::memset(p, '0', decimals - shown);
    p += decimals - shown;
    std::memcpy(p, fraction, shown);
    return p + shown;
}
} // namespace

String FwNumberFormatter::GenerateFormatCode(ULONG, USHORT, BOOL thousands, BOOL negativeRed, USHORT decimals,
                                             USHORT leadingZeros) const
{
    if (decimals > 15)
        decimals = 15;
    if (leadingZeros > 15)
        leadingZeros = 15;
    std::string code = negativeRed ? "[RED]-" : "";
    std::string integer(leadingZeros ? leadingZeros : 1, leadingZeros ? '0' : '#');
    if (thousands)
    {
        while (integer.size() < 4)
            integer.insert(integer.begin(), '#');
        integer.insert(integer.size() - 3, ",");
    }
    code += integer;
    if (decimals)
        code += "." + std::string(decimals, '0');
    return String(code.c_str());
}

ULONG FwNumberFormatter::PutEntry(const String& code, USHORT language)
{
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].code == code && m_entries[i].language == language)
            return ULONG(i + 1);
    std::string text = code.GetStr();
    Entry entry{code, language, FALSE, FALSE, 0, 0};
    if (text.rfind("[RED]-", 0) == 0)
    {
        entry.negativeRed = TRUE;
        text.erase(0, 6);
    }
    const std::size_t point = text.find('.');
    const std::string integer = text.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
    if (integer.empty() || integer.find_first_not_of("#0,") != std::string::npos ||
        fraction.find_first_not_of('0') != std::string::npos || fraction.size() > 15)
        return 0;
    entry.thousands = integer.find(',') != std::string::npos;
    for (char c : integer)
        entry.leadingZeros = static_cast<USHORT>(entry.leadingZeros + (c == '0'));
    entry.decimals = static_cast<USHORT>(fraction.size());
    m_entries.push_back(entry);
    return ULONG(m_entries.size());
}

BOOL FwNumberFormatter::GetFormat(ULONG key, BOOL& thousands, BOOL& negativeRed, USHORT& decimals,
                                  USHORT& leadingZeros) const
{
    if (key == 0 || key > m_entries.size())
        return FALSE;
    const Entry& entry = m_entries[key - 1];
    thousands = entry.thousands;
    negativeRed = entry.negativeRed;
    decimals = entry.decimals;
    leadingZeros = entry.leadingZeros;
    return TRUE;
}

String FwNumberFormatter::Format(ULONG key, double value) const
{
    char buffer[64];
    const std::size_t len = Format(key, value, buffer, sizeof buffer);
    if (len < sizeof buffer)
        return String(buffer, static_cast<USHORT>(len));
    // Only a code with very many leading zeros gets here.
    std::vector<char> large(len + 1);
    Format(key, value, large.data(), large.size());
    return String(large.data(), static_cast<USHORT>(std::min<std::size_t>(len, STRING_MAXLEN)));
}

std::size_t FwNumberFormatter::Format(ULONG key, double value, char* out, std::size_t size) const
{
    if (key == 0 || key > m_entries.size() || !std::isfinite(value) || std::fabs(value) >= 1e18)
    {
        char buffer[32];
        const int len = std::snprintf(buffer, sizeof buffer, "%g", value);
        if (static_cast<std::size_t>(len) < size)
            std::memcpy(out, buffer, static_cast<std::size_t>(len) + 1);
        return static_cast<std::size_t>(len);
    }
    const Entry& entry = m_entries[key - 1];
    // The digits as printf's "%.*f" gives them, made without its formatter: a browse window
    // shows thousands of these a page.
    char digits[40]; // below 1e18: at most 18 digits, the point and 15 decimals
    const char* const digitsEnd = FixedDigits(std::fabs(value), entry.decimals, digits, sizeof digits);
    const char* point = std::find(static_cast<const char*>(digits), digitsEnd, '.');
    std::size_t integerLen = static_cast<std::size_t>(point - digits);
    if (integerLen == 1 && digits[0] == '0' && entry.leadingZeros == 0)
        integerLen = 0;
    const std::size_t padding = entry.leadingZeros > integerLen ? entry.leadingZeros - integerLen : 0;
    const char* integer = point - integerLen;
    // Negative only when a digit shown is not 0.
    const bool negative = value < 0 && std::find_if(integer, digitsEnd,
                                                    [](char c) { return c >= '1' && c <= '9'; }) != digitsEnd;
    const std::size_t total = padding + integerLen;
    const std::size_t separators = entry.thousands && total != 0 ? (total - 1) / 3 : 0;
    const std::size_t fractionLen = static_cast<std::size_t>(digitsEnd - point);
    const std::size_t len = (negative ? 1 : 0) + total + separators + fractionLen;
    if (len >= size)
        return len;
    char* p = out;
    if (negative)
        *p++ = '-';
    for (std::size_t i = 0; i < total; ++i)
    {
        if (separators != 0 && i != 0 && (total - i) % 3 == 0)
            *p++ = ',';
        *p++ = i < padding ? '0' : integer[i - padding];
    }
    std::memcpy(p, point, fractionLen);
    p[fractionLen] = 0;
    return len;
}

BOOL FwNumberFormatter::ShowsAsWritten(ULONG key, double value, const char* text, std::size_t len) const
{
    if (key == 0 || key > m_entries.size() || len == 0)
        return FALSE;
    const Entry& entry = m_entries[key - 1];
    const auto digit = [&](std::size_t i) { return i < len && text[i] >= '0' && text[i] <= '9'; };
    const bool negative = text[0] == '-';
    std::size_t i = negative ? 1 : 0;
    const std::size_t integerStart = i;
    std::uint64_t mantissa = 0;
    for (; digit(i); ++i)
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(text[i] - '0');
    const std::size_t integerLen = i - integerStart;
    std::size_t decimals = 0;
    if (i < len && text[i] == '.')
        for (++i; digit(i); ++i, ++decimals)
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(text[i] - '0');
    if (i != len || integerLen == 0 || integerLen + decimals > 15 || decimals != entry.decimals ||
        (decimals == 0 && text[len - 1] == '.'))
        return FALSE;
    // The integer part as the code writes it: no separator, no zero put before it, a lone 0 kept
    // only with one leading zero asked for; a minus only before a digit that is not 0.
    const bool zero = text[integerStart] == '0';
    if ((zero && integerLen > 1) || (zero ? entry.leadingZeros != 1 : entry.leadingZeros > integerLen) ||
        (entry.thousands && integerLen > 3) || (negative && mantissa == 0))
        return FALSE;
    // Both integers exact, the one division correctly rounded: the value the text reads as. Its
    // digits at the code's decimals are the text's, as no more than 15 digits lie within half a
    // unit of the value's last place.
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double magnitude = static_cast<double>(mantissa) / kPowers[decimals];
    return (negative ? -magnitude : magnitude) == value ? TRUE : FALSE;
}
