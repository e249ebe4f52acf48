// The two tables an International is built from: a LanguageTable (texts and the language's
// character rules) and a FormatTable (date, time, number and currency formats of a country).
#pragma once

#include "tools/Types.h"
#include "tools/intl/Date.h"
#include "tools/text/CharSet.h"
#include "tools/text/String.h"

enum DateFormat : ULONG
{
    MDY = 0,
    DMY = 1,
    YMD = 2
};

enum DayOfWeekFormat : ULONG
{
    DAYOFWEEK_NONE = 0,
    DAYOFWEEK_SHORT = 1,
    DAYOFWEEK_LONG = 2
};

enum MonthFormat : ULONG
{
    MONTH_NORMAL = 0, // number
    MONTH_ZERO = 1,   // number with a leading zero
    MONTH_SHORT = 2,  // abbreviated name
    MONTH_LONG = 3    // full name
};

enum TimeFormat : ULONG
{
    HOUR_12 = 0,
    HOUR_24 = 1
};

enum MeasurementSystem : ULONG
{
    MEASURE_METRIC = 0,
    MEASURE_US = 1
};

enum ButtonText : USHORT
{
    BUTTON_OK = 0,
    BUTTON_CANCEL = 1,
    BUTTON_HELP = 2,
    BUTTON_MORE = 3
};

// Language identifiers: the primary language in the low 10 bits, the sublanguage above.
inline constexpr USHORT LANGUAGE_SYSTEM = 0;
inline constexpr USHORT LANGUAGE_DONTKNOW = 1023;

// Character rules of a language; a null rule means the built-in rule. The language passed is
// the table's own.
using IntlCaseFn = void (*)(String& text, CharSet charSet, USHORT language);
using IntlTestFn = BOOL (*)(const String& text, CharSet charSet, USHORT language);
// 0 equal, 1 when the first sorts before the second, 2 when it sorts after.
using IntlCompareFn = USHORT (*)(const String& first, const String& second, CharSet charSet, USHORT language);

class LanguageTable
{
public:
    LanguageTable() = default;
    // A copy's reserved word is 0.
    LanguageTable(const LanguageTable& other);
    LanguageTable& operator=(const LanguageTable& other);

    // Equal language, case and compare rules and texts (the three class tests do not count).
    bool operator==(const LanguageTable& other) const;

    USHORT m_reserved = 0;
    USHORT m_language = LANGUAGE_DONTKNOW;
    IntlCaseFn m_toUpper = nullptr;
    IntlCaseFn m_toLower = nullptr;
    IntlTestFn m_isUpper = nullptr;
    IntlTestFn m_isLower = nullptr;
    IntlTestFn m_isAlpha = nullptr;
    IntlTestFn m_isNumeric = nullptr;
    IntlTestFn m_isAlphaNumeric = nullptr;
    IntlCompareFn m_compare = nullptr;
    String m_dayText[7]; // Monday first
    String m_abbrevDayText[7];
    String m_monthText[12]; // January first
    String m_abbrevMonthText[12];
    String m_buttonText[4]; // in ButtonText order
    String m_buttonHelpText[4];
};

class FormatTable
{
public:
    FormatTable() = default;
    FormatTable(const FormatTable& other) = default;
    FormatTable& operator=(const FormatTable& other) = default;

    // Every field but the reserved word.
    bool operator==(const FormatTable& other) const;

    USHORT m_reserved = 0;
    USHORT m_language = LANGUAGE_DONTKNOW;
    DateFormat m_dateFormat = DMY;
    char m_dateSep = '/';
    bool m_dateDayLeadingZero = true;
    bool m_dateMonthLeadingZero = true;
    bool m_dateCentury = false;
    DateFormat m_longDateFormat = DMY;
    DayOfWeekFormat m_longDateDayOfWeekFormat = DAYOFWEEK_NONE;
    bool m_longDateDayLeadingZero = true;
    String m_longDateDayOfWeekSep;
    String m_longDateDaySep;
    String m_longDateMonthSep;
    String m_longDateYearSep;
    MonthFormat m_longDateMonthFormat = MONTH_NORMAL;
    bool m_longDateCentury = true;
    TimeFormat m_timeFormat = HOUR_24;
    char m_timeSep = ':';
    char m_time100SecSep = '.';
    bool m_timeLeadingZero = false;
    String m_timeAM;
    String m_timePM;
    char m_numThousandSep = ',';
    bool m_numThousandSepEnabled = true;
    char m_numDecimalSep = '.';
    bool m_numLeadingZero = true;
    USHORT m_numDigits = 2;
    bool m_numTrailingZeros = true;
    USHORT m_currPositiveFormat = 0;
    USHORT m_currNegativeFormat = 1;
    String m_currSymbol;
    String m_currBankSymbol;
    USHORT m_currDigits = 2;
    char m_currZeroChar = '0';
    char m_listSep = ';';
    MeasurementSystem m_measurementSystem = MEASURE_METRIC;
};
