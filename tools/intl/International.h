// Everything language- and country-dependent that the libraries show: day and month names,
// button texts, date, time, number and currency formats, and the language's rules for case,
// character classes and collation. An International shares its tables with its copies and
// copies them before a setter changes them.
#pragma once

#include "tools/Types.h"
#include "tools/intl/Date.h"
#include "tools/intl/IntlTables.h"
#include "tools/intl/Time.h"
#include "tools/text/CharSet.h"
#include "tools/text/String.h"

class International
{
public:
    // Language 0 is the system's language; the format identifier defaults to the language.
    International();
    explicit International(USHORT language);
    International(USHORT language, USHORT formatLanguage);
    International(const International& other);
    International& operator=(const International& other);
    ~International();

    // Replaces the tables with those of a language and a country (the record is not shared).
    void Init(USHORT language, USHORT formatLanguage);

    USHORT GetLanguage() const { return m_data->m_language.m_language; }
    USHORT GetFormatLanguage() const { return m_data->m_format.m_language; }
    const LanguageTable& GetLanguageTable() const { return m_data->m_language; }
    const FormatTable& GetFormatTable() const { return m_data->m_format; }

    // Texts.
    void SetDayText(DayOfWeek day, const String& text);
    void SetAbbrevDayText(DayOfWeek day, const String& text);
    // Months 1-12; other months are ignored, and read as empty.
    void SetMonthText(USHORT month, const String& text);
    void SetAbbrevMonthText(USHORT month, const String& text);
    void SetButtonText(ButtonText button, const String& text);
    void SetButtonHelpText(ButtonText button, const String& text);
    const String& GetDayText(DayOfWeek day) const;
    const String& GetAbbrevDayText(DayOfWeek day) const;
    const String& GetMonthText(USHORT month) const;
    const String& GetAbbrevMonthText(USHORT month) const;
    const String& GetButtonText(ButtonText button) const;
    const String& GetButtonHelpText(ButtonText button) const;

    // Formats.
    void SetDateFormat(DateFormat format);
    void SetDateSep(char sep);
    void SetDateDayLeadingZero(BOOL on);
    void SetDateMonthLeadingZero(BOOL on);
    void SetDateCentury(BOOL on);
    void SetLongDateFormat(DateFormat format);
    void SetLongDateDayOfWeekFormat(DayOfWeekFormat format);
    void SetLongDateDayLeadingZero(BOOL on);
    void SetLongDateDayOfWeekSep(const String& text);
    void SetLongDateDaySep(const String& text);
    void SetLongDateMonthSep(const String& text);
    void SetLongDateYearSep(const String& text);
    void SetLongDateMonthFormat(MonthFormat format);
    void SetLongDateCentury(BOOL on);
    void SetTimeFormat(TimeFormat format);
    void SetTimeSep(char sep);
    void SetTime100SecSep(char sep);
    void SetTimeLeadingZero(BOOL on);
    void SetTimeAM(const String& text);
    void SetTimePM(const String& text);
    void SetNumThousandSep(char sep);
    void EnableNumThousandSep(BOOL on);
    void SetNumDecimalSep(char sep);
    void SetNumLeadingZero(BOOL on);
    void SetNumDigits(USHORT digits);
    void SetNumTrailingZeros(BOOL on);
    void SetCurrPositiveFormat(USHORT format);
    void SetCurrNegativeFormat(USHORT format);
    void SetCurrSymbol(const String& text);
    void SetCurrBankSymbol(const String& text);
    void SetCurrDigits(USHORT digits);
    void SetCurrZeroChar(char c);
    void SetListSep(char sep);
    void SetMeasurementSystem(MeasurementSystem system);

    DateFormat GetDateFormat() const { return Format().m_dateFormat; }
    char GetDateSep() const { return Format().m_dateSep; }
    BOOL IsDateDayLeadingZero() const { return Format().m_dateDayLeadingZero; }
    BOOL IsDateMonthLeadingZero() const { return Format().m_dateMonthLeadingZero; }
    BOOL IsDateCentury() const { return Format().m_dateCentury; }
    DateFormat GetLongDateFormat() const { return Format().m_longDateFormat; }
    DayOfWeekFormat GetLongDateDayOfWeekFormat() const { return Format().m_longDateDayOfWeekFormat; }
    BOOL IsLongDateDayLeadingZero() const { return Format().m_longDateDayLeadingZero; }
    const String& GetLongDateDayOfWeekSep() const { return Format().m_longDateDayOfWeekSep; }
    const String& GetLongDateDaySep() const { return Format().m_longDateDaySep; }
    const String& GetLongDateMonthSep() const { return Format().m_longDateMonthSep; }
    const String& GetLongDateYearSep() const { return Format().m_longDateYearSep; }
    MonthFormat GetLongDateMonthFormat() const { return Format().m_longDateMonthFormat; }
    BOOL IsLongDateCentury() const { return Format().m_longDateCentury; }
    TimeFormat GetTimeFormat() const { return Format().m_timeFormat; }
    char GetTimeSep() const { return Format().m_timeSep; }
    char GetTime100SecSep() const { return Format().m_time100SecSep; }
    BOOL IsTimeLeadingZero() const { return Format().m_timeLeadingZero; }
    const String& GetTimeAM() const { return Format().m_timeAM; }
    const String& GetTimePM() const { return Format().m_timePM; }
    char GetNumThousandSep() const { return Format().m_numThousandSep; }
    BOOL IsNumThousandSep() const { return Format().m_numThousandSepEnabled; }
    char GetNumDecimalSep() const { return Format().m_numDecimalSep; }
    BOOL IsNumLeadingZero() const { return Format().m_numLeadingZero; }
    USHORT GetNumDigits() const { return Format().m_numDigits; }
    BOOL IsNumTrailingZeros() const { return Format().m_numTrailingZeros; }
    USHORT GetCurrPositiveFormat() const { return Format().m_currPositiveFormat; }
    USHORT GetCurrNegativeFormat() const { return Format().m_currNegativeFormat; }
    const String& GetCurrSymbol() const { return Format().m_currSymbol; }
    const String& GetCurrBankSymbol() const { return Format().m_currBankSymbol; }
    USHORT GetCurrDigits() const { return Format().m_currDigits; }
    char GetCurrZeroChar() const { return Format().m_currZeroChar; }
    char GetListSep() const { return Format().m_listSep; }
    MeasurementSystem GetMeasurementSystem() const { return Format().m_measurementSystem; }

    // Character rules. CharSet 0 and 10 (and values that name no set) leave texts unchanged,
    // the tests give FALSE and Compare is by byte order; CharSet 9 is the system's set.
    String Upper(const String& text, CharSet charSet = CHARSET_SYSTEM) const;
    String Lower(const String& text, CharSet charSet = CHARSET_SYSTEM) const;
    void ToUpper(String& text, CharSet charSet = CHARSET_SYSTEM) const;
    void ToLower(String& text, CharSet charSet = CHARSET_SYSTEM) const;
    BOOL IsUpper(const String& text, CharSet charSet = CHARSET_SYSTEM) const;
    BOOL IsLower(const String& text, CharSet charSet = CHARSET_SYSTEM) const;
    BOOL IsAlpha(const String& text, CharSet charSet = CHARSET_SYSTEM) const;
    BOOL IsNumeric(const String& text, CharSet charSet = CHARSET_SYSTEM) const;
    BOOL IsAlphaNumeric(const String& text, CharSet charSet = CHARSET_SYSTEM) const;
    // 0 equal, 1 when the first sorts before the second, 2 when it sorts after.
    USHORT Compare(const String& first, const String& second, CharSet charSet = CHARSET_SYSTEM) const;

    // Texts of dates, times, durations, numbers and amounts.
    String GetDate(const Date& date) const;
    String GetLongDate(const Date& date) const;
    String GetTime(const Time& time, BOOL seconds = TRUE, BOOL hundredths = FALSE) const;
    String GetDuration(const Time& time, BOOL seconds = TRUE, BOOL hundredths = FALSE) const;
    // The value holds decimals digits after the decimal separator.
    String GetNum(LONG value, USHORT decimals) const;
    String GetCurr(LONG value, USHORT decimals) const;

    bool operator==(const International& other) const;
    bool operator!=(const International& other) const { return !(*this == other); }

    static USHORT GetNeutralLanguage(USHORT language);
    static USHORT GetRealLanguage(USHORT language);

    // The process lists of languages and formats: the system entry (identifier 0) first, then
    // the built-in identifiers and the registered ones.
    static const LanguageTable& RegisterLanguage(const LanguageTable& table);
    static const FormatTable& RegisterFormat(const FormatTable& table);
    static BOOL IsLanguageAvailable(USHORT language);
    static BOOL IsFormatAvailable(USHORT language);
    static USHORT GetAvailableLanguageCount();
    static USHORT GetAvailableFormatCount();
    // 1023 past the end.
    static USHORT GetAvailableLanguage(USHORT index);
    static USHORT GetAvailableFormat(USHORT index);
    // The system entries are built again, from the system's current settings, on next use.
    static void UpdateInternationalSystemTables();

private:
    struct Data
    {
        LanguageTable m_language;
        FormatTable m_format;
        USHORT m_refCount = 0; // owners beyond the first
    };

    const FormatTable& Format() const { return m_data->m_format; }
    FormatTable& MutableFormat();
    LanguageTable& MutableLanguage();
    void MakeUnique();
    void Release();
    static Data* Share(Data* data);
    CharSet ResolveCharSet(CharSet charSet) const;
    BOOL Test(IntlTestFn own, IntlTestFn builtIn, const String& text, CharSet charSet) const;
    String FormatNumber(ULONG magnitude, bool negative, USHORT decimals) const;

    Data* m_data;
};
