#include "dqa/host/fw/FwNumberFormatter.h"

#include <cmath>
#include <cstdio>
#include <string>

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
    if (key == 0 || key > m_entries.size() || !std::isfinite(value) || std::fabs(value) >= 1e18)
    {
        std::snprintf(buffer, sizeof buffer, "%g", value);
        return String(buffer);
    }
    const Entry& entry = m_entries[key - 1];
    std::snprintf(buffer, sizeof buffer, "%.*f", int(entry.decimals), std::fabs(value));
    std::string text = buffer;
    std::size_t point = text.find('.');
    std::string integer = text.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : text.substr(point);
    if (integer == "0" && entry.leadingZeros == 0)
        integer.clear();
    while (integer.size() < entry.leadingZeros)
        integer.insert(integer.begin(), '0');
    if (entry.thousands)
        for (std::size_t i = integer.size(); i > 3; i -= 3)
            integer.insert(i - 3, ",");
    const bool negative = value < 0 && (integer + fraction).find_first_not_of("0.,") != std::string::npos;
    return String(((negative ? "-" : "") + integer + fraction).c_str());
}
