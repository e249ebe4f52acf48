/*
 * Reads the country and the national formats from the system profile. The language follows from
 * the country code through a fixed list and is cached in two file-wide variables, while the format
 * settings are read again on each call and written over the table passed in. Calling either update
 * function without a table clears the cache, so the next language query goes back to the profile.
 */
#include "tools/intl/NationalSettings.h"

#include "os2/Prf.h"

namespace
{
constexpr const char* kApp = "PM_National";
constexpr LONG kAbsent = 0xFFFF; // matches no setting

// An unknown country is cached as well: the profile is read again only after a reset.
USHORT g_systemLanguage = LANGUAGE_DONTKNOW;
// Tells a cache not yet filled from an unknown country, since the language is 1023 in both cases.
bool g_systemLanguageRead = false;

void ForgetSystemLanguage()
{
    g_systemLanguage = LANGUAGE_DONTKNOW;
    g_systemLanguageRead = false;
}

// The first entry with the code wins, so 49 gives 1031. A code not listed gives 1023, as does the
// 0 that stands in for a missing iCountry.
USHORT LanguageOfCountry(LONG country)
{
    static const struct
    {
        LONG country;
        USHORT language;
    } kCountries[] = {
        {1, 1033},   {2, 3084},   {3, 1046},   {31, 1043},  {32, 2060}, {33, 1036}, {34, 1034},
        {36, 1038},  {39, 1040},  {41, 2055},  {44, 2057},  {45, 1030}, {46, 1053}, {47, 20},
        {48, 1045},  {49, 1031},  {61, 3081},  {82, 1042},  {88, 4},    {90, 1055}, {351, 2070},
        {354, 1039}, {358, 1035}, {785, 1025}, {972, 1037},
    };
    for (const auto& entry : kCountries)
        if (entry.country == country)
            return entry.language;
    return LANGUAGE_DONTKNOW;
}

// A missing key gives kAbsent, which fails the range tests of the callers; iDigits has no range
// test and is compared with kAbsent directly.
LONG QueryInt(const char* key)
{
    return PrfQueryProfileInt(HINI_PROFILE, kApp, key, kAbsent);
}

// FALSE when the key is absent; a key with an empty text is present.
bool QueryString(const char* key, String& value)
{
    char buffer[256];
    // The length returned counts the terminating null, so an empty value gives 1 and a missing key
    // 0.
    const ULONG length = PrfQueryProfileString(HINI_PROFILE, kApp, key, nullptr, buffer, sizeof buffer);
    if (length == 0)
        return false;
    value = String(buffer);
    return true;
}

// The text for times before or after noon, with a blank in front.
String NoonText(const String& text)
{
    // "AM" becomes " AM", while " AM" and an empty text stay as they are. The length is tested
    // first, so the first character is looked at only when there is one.
    if (text.Len() == 0 || text.GetStr()[0] == ' ')
        return text;
    return String(" ") + text;
}
} // namespace

USHORT GetSystemLanguage(USHORT which)
{
    if (which != 0xFFFF)
        return LANGUAGE_DONTKNOW;
    if (!g_systemLanguageRead)
    {
        g_systemLanguage = LanguageOfCountry(PrfQueryProfileInt(HINI_PROFILE, kApp, "iCountry", 0));
        g_systemLanguageRead = true;
    }
    return g_systemLanguage;
}

USHORT GetSystemFormatLanguage(USHORT which)
{
    return GetSystemLanguage(which);
}

USHORT GetSystemLanguageCount()
{
    return 0;
}

USHORT GetSystemFormatLanguageCount()
{
    return 0;
}

void UpdateSystemLanguageTable(USHORT, LanguageTable* table)
{
    if (!table)
        ForgetSystemLanguage();
}

// Each setting stands alone: where a key is missing or its number is out of range, the table keeps
// what the caller put there.
void ReadSystemFormatSettings(USHORT language, FormatTable* table)
{
    if (!table)
    {
        ForgetSystemLanguage();
        return;
    }
    if (language != 0)
        return;
    FormatTable& t = *table;
    String text;

    const LONG date = QueryInt("iDate");
    // One number sets the order of both the short and the long date; 2 gives YMD for both.
    if (date >= 0 && date <= 2)
        t.m_dateFormat = t.m_longDateFormat = static_cast<DateFormat>(date);
    if (QueryString("sDate", text) && text.Len())
        t.m_dateSep = text.GetStr()[0];

    // The noon texts are read only for the 12-hour clock and emptied for the 24-hour clock. When
    // iTime is neither 0 nor 1, the clock format and both texts stay unchanged.
    const LONG time = QueryInt("iTime");
    if (time == 0)
    {
        t.m_timeFormat = HOUR_12;
        if (QueryString("s1159", text))
            t.m_timeAM = NoonText(text);
        if (QueryString("s2359", text))
            t.m_timePM = NoonText(text);
    }
    else if (time == 1)
    {
        t.m_timeFormat = HOUR_24;
        t.m_timeAM = String();
        t.m_timePM = String();
    }
    if (QueryString("sTime", text) && text.Len())
        t.m_timeSep = text.GetStr()[0];

    const LONG digits = QueryInt("iDigits");
    if (digits != kAbsent)
        t.m_currDigits = static_cast<USHORT>(digits);
    if (QueryString("sDecimal", text) && text.Len())
        t.m_numDecimalSep = text.GetStr()[0];
    if (QueryString("sThousand", text))
    {
        // An empty text switches the separator off and keeps its character.
        t.m_numThousandSepEnabled = text.Len() != 0;
        if (text.Len())
            t.m_numThousandSep = text.GetStr()[0];
    }
    const LONG leadingZero = QueryInt("iLzero");
    if (leadingZero == 0 || leadingZero == 1)
        t.m_numLeadingZero = leadingZero == 1;

    // The row is the value of iCurrency, the columns are the positive and the negative format: 2
    // gives formats 2 and 11.
    static const USHORT kCurrencyFormats[4][2] = {{0, 2}, {1, 5}, {2, 11}, {3, 8}};
    const LONG currency = QueryInt("iCurrency");
    if (currency >= 0 && currency <= 3)
    {
        t.m_currPositiveFormat = kCurrencyFormats[currency][0];
        t.m_currNegativeFormat = kCurrencyFormats[currency][1];
    }
    // Unlike the one-character separators, an empty currency symbol is taken over.
    if (QueryString("sCurrency", text))
        t.m_currSymbol = text;
    if (QueryString("sList", text) && text.Len())
        t.m_listSep = text.GetStr()[0];
}
