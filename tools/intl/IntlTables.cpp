/*
 * Copies language tables and compares both kinds of table member by member. The copy constructor
 * hands its work to the assignment operator, so one hand-written list serves both and has to grow
 * with the class. The comparisons are hand-written too and leave out the reserved word; a new
 * member counts towards equality only once it is added there. Format tables take their copying
 * from the defaults in the class.
 */
#include "tools/intl/IntlTables.h"

// The member initializers of the class run first, so the assignment starts from a complete default
// table. A member missing from the assignment would keep its default in the copy, for example 1023
// for the language.
LanguageTable::LanguageTable(const LanguageTable& other)
{
    *this = other;
}

LanguageTable& LanguageTable::operator=(const LanguageTable& other)
{
    // Assigning a table to itself keeps its reserved word; without this test the next step would
    // clear it.
    if (this == &other)
        return *this;
    m_reserved = 0;
    m_language = other.m_language;
    m_toUpper = other.m_toUpper;
    m_toLower = other.m_toLower;
    m_isUpper = other.m_isUpper;
    m_isLower = other.m_isLower;
    m_isAlpha = other.m_isAlpha;
    m_isNumeric = other.m_isNumeric;
    m_isAlphaNumeric = other.m_isAlphaNumeric;
    m_compare = other.m_compare;
    for (int i = 0; i < 7; ++i)
    {
        m_dayText[i] = other.m_dayText[i];
        m_abbrevDayText[i] = other.m_abbrevDayText[i];
    }
    for (int i = 0; i < 12; ++i)
    {
        m_monthText[i] = other.m_monthText[i];
        m_abbrevMonthText[i] = other.m_abbrevMonthText[i];
    }
    for (int i = 0; i < 4; ++i)
    {
        m_buttonText[i] = other.m_buttonText[i];
        m_buttonHelpText[i] = other.m_buttonHelpText[i];
    }
    return *this;
}

// Stops at the first difference, with the plain values tested before the texts. Rules are compared
// as pointers, so a null rule differs from a non-null one even if both give the same results.
bool LanguageTable::operator==(const LanguageTable& other) const
{
    if (m_language != other.m_language || m_toUpper != other.m_toUpper || m_toLower != other.m_toLower ||
        m_isUpper != other.m_isUpper || m_isLower != other.m_isLower || m_compare != other.m_compare)
        return false;
    for (int i = 0; i < 7; ++i)
        if (!(m_dayText[i] == other.m_dayText[i]) || !(m_abbrevDayText[i] == other.m_abbrevDayText[i]))
            return false;
    for (int i = 0; i < 12; ++i)
        if (!(m_monthText[i] == other.m_monthText[i]) ||
            !(m_abbrevMonthText[i] == other.m_abbrevMonthText[i]))
            return false;
    for (int i = 0; i < 4; ++i)
        if (!(m_buttonText[i] == other.m_buttonText[i]) ||
            !(m_buttonHelpText[i] == other.m_buttonHelpText[i]))
            return false;
    return true;
}

bool FormatTable::operator==(const FormatTable& o) const
{
    // Members count even when another one makes them idle: two tables with the thousands separator
    // switched off are still unequal when one holds ',' and the other '.'.
    return m_language == o.m_language && m_dateFormat == o.m_dateFormat && m_dateSep == o.m_dateSep &&
           m_dateDayLeadingZero == o.m_dateDayLeadingZero &&
           m_dateMonthLeadingZero == o.m_dateMonthLeadingZero && m_dateCentury == o.m_dateCentury &&
           m_longDateFormat == o.m_longDateFormat &&
           m_longDateDayOfWeekFormat == o.m_longDateDayOfWeekFormat &&
           m_longDateDayLeadingZero == o.m_longDateDayLeadingZero &&
           m_longDateDayOfWeekSep == o.m_longDateDayOfWeekSep && m_longDateDaySep == o.m_longDateDaySep &&
           m_longDateMonthSep == o.m_longDateMonthSep && m_longDateYearSep == o.m_longDateYearSep &&
           m_longDateMonthFormat == o.m_longDateMonthFormat && m_longDateCentury == o.m_longDateCentury &&
           m_timeFormat == o.m_timeFormat && m_timeSep == o.m_timeSep &&
           m_time100SecSep == o.m_time100SecSep && m_timeLeadingZero == o.m_timeLeadingZero &&
           m_timeAM == o.m_timeAM && m_timePM == o.m_timePM && m_numThousandSep == o.m_numThousandSep &&
           m_numThousandSepEnabled == o.m_numThousandSepEnabled && m_numDecimalSep == o.m_numDecimalSep &&
           m_numLeadingZero == o.m_numLeadingZero && m_numDigits == o.m_numDigits &&
           m_numTrailingZeros == o.m_numTrailingZeros && m_currPositiveFormat == o.m_currPositiveFormat &&
           m_currNegativeFormat == o.m_currNegativeFormat && m_currSymbol == o.m_currSymbol &&
           m_currBankSymbol == o.m_currBankSymbol && m_currDigits == o.m_currDigits &&
           m_currZeroChar == o.m_currZeroChar && m_listSep == o.m_listSep &&
           m_measurementSystem == o.m_measurementSystem;
}
