/*
 * Checks how dates, times, numbers, amounts and comparisons come out for a language, and where the
 * tables behind them come from. An International takes its texts and its formats by identifier and
 * falls back to a neutral language or to the system entry, which is built from the PM_National
 * keys of the profiles. The system language is cached, so new keys count only after an update
 * call. Registered tables stay in process-wide lists until DeInitTools, which is why counts are
 * compared with an earlier reading or a lower bound unless the lists have just been rebuilt.
 */
#include "tools/intl/International.h"
#include "tools/intl/Collation.h"
#include "tools/intl/IntlBuiltin.h"
#include "tools/intl/NationalSettings.h"
#include "tools/memory/AppData.h"

#include "os2/Prf.h"
#include "os2/testing/Os2Testing.h"
#include "tools/text/StdString.h"

#include <vector>

#include <gtest/gtest.h>

namespace
{
// Each test gets a fresh stand-in root, so the system entries start from an empty profile.
class Intl : public ::testing::Test
{
protected:
    // A failed ASSERT leaves only this helper; the calling test goes on with the key unset.
    void SetNational(const char* key, const char* value)
    {
        ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "PM_National", key, value));
    }
    // A key that is present with an empty text.
    void SetNationalEmpty(const char* key)
    {
        // One zero byte written as raw data makes the key exist with an empty text. For sThousand
        // this turns the separator off, whereas an absent key would change nothing.
        char zero = 0;
        ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "PM_National", key, &zero, 1));
    }

    // gtest builds a new fixture object for each test, so this root lasts for one test and no
    // profile key reaches the next.
    os2::testing::FreshRoot m_root;
};

using tools::Std;
} // namespace

TEST_F(Intl, DatesOfTheBuiltInCountries)
{
    // Both dates have a one-digit day and month, so every row shows whether its format pads with
    // zeros.
    const Date may1997(19970501), jan1998(19980105);
    const struct
    {
        USHORT format;
        const char* shortDate;
        const char* longDate; // 5 January 1998
    } cases[] = {
        {1033, "5/1/97", "Monday, January 05, 1998"},
        {2057, "01/05/97", "05 January 1998"},
        {3081, "1/05/97", "Monday, 5 January 1998"},
        {4105, "01/05/97", "January 5, 1998"},
        {1031, "01.05.97", "Montag, 5. Januar 1998"},
        {3079, "01.05.1997", "Montag, 05. Januar 1998"},
        {2055, "1.05.97", "Montag, 05. Januar 1998"},
        {1036, "01/05/1997", "lundi 5 janvier 1998"},
        {3084, "97-05-01", "5 janvier, 1998"},
        {1035, "1.5.1997", "5. tammikuuta 1998"},
        {1053, "1997-05-01", "5 januari 1998"}, // "den " follows a day of week, and none is shown
        {1034, "1/05/97", "lunes 5 de enero de 1998"},
        {2070, "01-05-1997", "segunda-feira, 5 de janeiro de 1998"},
        {1030, "01-05-97", "5. januar 1998"},
        {1043, "1-05-97", "maandag 5 januari 1998"},
        {1040, "01/05/97", "lunedi 05 gennaio 1998"},
        {20, "01.05.97", "05. januar 1998"},
    };
    for (const auto& c : cases)
    {
        // A single identifier selects the texts and the formats together; the two-argument
        // constructor used further down selects them apart.
        const International intl(c.format);
        EXPECT_EQ(Std(intl.GetDate(may1997)), c.shortDate) << c.format;
        EXPECT_EQ(Std(intl.GetLongDate(jan1998)), c.longDate) << c.format;
    }
    EXPECT_EQ(Std(International(1033).GetDate(Date(19971231))), "12/31/97");
}

TEST_F(Intl, DefaultTablesAndOtherDateForms)
{
    const FormatTable defaults;
    // 1023 stands for an unknown language; GetSystemLanguage also returns it when no country is
    // set.
    EXPECT_EQ(defaults.m_language, 1023);
    EXPECT_FALSE(defaults == International(1033).GetFormatTable());
    // A registered default table formats 1 May 1997 as 01/05/97.
    FormatTable format;
    format.m_language = 0x1FF;
    EXPECT_TRUE(International::RegisterFormat(format) == format);
    // Texts come from 1033 and formats from 0x1FF, so the names are English while the layout
    // starts from the default table.
    International intl(1033, 0x1FF);
    EXPECT_EQ(Std(intl.GetDate(Date(19970501))), "01/05/97");
    // Day 01, month 5 and year 1997 run together because the default separators are empty.
    EXPECT_EQ(Std(intl.GetLongDate(Date(19970501))), "0151997"); // numbers and no texts
    intl.SetLongDateMonthFormat(MONTH_ZERO);
    intl.SetLongDateCentury(FALSE);
    intl.SetLongDateYearSep(String("!"));
    intl.SetLongDateDayOfWeekFormat(DAYOFWEEK_SHORT);
    intl.SetLongDateDayOfWeekSep(String(" "));
    intl.SetLongDateFormat(YMD);
    // The weekday and its separator come first, then 97 with its own "!", month 05 and day 01.
    EXPECT_EQ(Std(intl.GetLongDate(Date(19970501))), "Thu 97!0501");
    intl.SetLongDateMonthFormat(MONTH_SHORT);
    intl.SetLongDateDaySep(String("."));
    intl.SetLongDateFormat(MDY);
    // Each separator travels with its part when the order changes: "." still follows the day and
    // "!" the year, even at the end of the text.
    EXPECT_EQ(Std(intl.GetLongDate(Date(19970501))), "Thu May01.97!");
    // A month outside 1-12 has no name.
    intl.SetLongDateMonthFormat(MONTH_LONG);
    // The weekday still comes out, since month 13 counts as the whole year: day 1 of it is 1
    // January 1998, a Thursday.
    EXPECT_EQ(Std(intl.GetLongDate(Date(19971301))), "Thu 01.97!");
}

TEST_F(Intl, Times)
{
    International us(1033), de(1031), it(1040), sv(1053);
    // In 12-hour format hour 0 shows as 12 AM, hour 12 as 12 PM and hour 23 as 11 PM.
    EXPECT_EQ(Std(us.GetTime(Time(0, 5, 9), TRUE, FALSE)), "12:05:09 AM");
    EXPECT_EQ(Std(us.GetTime(Time(12, 0), FALSE, FALSE)), "12:00 PM");
    EXPECT_EQ(Std(us.GetTime(Time(23, 59, 59, 99), TRUE, TRUE)), "11:59:59.99 PM");
    EXPECT_EQ(Std(de.GetTime(Time(7, 5), TRUE, FALSE)), "07:05:00");
    EXPECT_EQ(Std(de.GetTime(Time(31, 5), FALSE, FALSE)), "07:05"); // hours modulo 24
    // The Italian table separates minutes and seconds with "." but hundredths with ":", so these
    // two separators are distinct settings.
    EXPECT_EQ(Std(it.GetTime(Time(7, 5, 3, 4), TRUE, TRUE)), "7.05.03:04");
    // The packed form holds hours, minutes, seconds and hundredths in two digits each: 7050304 is
    // 7:05:03.04.
    EXPECT_EQ(Std(sv.GetTime(Time(-7050304), TRUE, FALSE)), "07.05.03"); // the sign is ignored
    // In 24-hour format the after-noon text follows every time.
    de.SetTimePM(String(" Uhr"));
    EXPECT_EQ(Std(de.GetTime(Time(9, 30), FALSE, FALSE)), "09:30 Uhr");
    // Durations keep their hours and sign and take no text.
    EXPECT_EQ(Std(us.GetDuration(Time(30, 0), FALSE, FALSE)), "30:00");
    // -1020345 unpacks to 1 hour, 2 minutes, 3.45 seconds; unlike GetTime, GetDuration keeps the
    // minus sign.
    EXPECT_EQ(Std(us.GetDuration(Time(-1020345), TRUE, TRUE)), "-1:02:03.45");
}

TEST_F(Intl, Numbers)
{
    International intl(0x7F0); // an unknown language: the base formats of the system entry (US)
    // The separators are set explicitly, so the expected texts below do not depend on the base
    // formats.
    intl.SetNumLeadingZero(TRUE);
    intl.SetNumThousandSep(',');
    intl.SetNumDecimalSep('.');
    const struct
    {
        // The value counts units of the last decimal place: 1234567 with 2 decimals is 12345.67.
        // More decimals than digits are filled with zeros, so 5 with 2 decimals is 0.05. INT32_MIN
        // has no positive LONG, so its digits have to be taken from an unsigned magnitude.
        LONG value;
        USHORT decimals;
        bool leadingZero, trailingZeros, thousands;
        const char* text;
    } cases[] = {
        {1234567, 2, true, true, true, "12,345.67"},
        {5, 2, true, true, true, "0.05"},
        {5, 2, false, true, true, ".05"},
        {100, 2, true, false, true, "1"},
        {0, 2, true, false, true, "0"},
        {0, 2, false, false, true, "0"},
        {-100, 2, false, false, true, "-1"},
        {-5, 3, true, false, true, "-0.005"},
        {150, 2, true, false, true, "1.50"},
        {1234567, 0, true, true, true, "1,234,567"},
        {1234567, 0, true, true, false, "1234567"},
        {-123456, 3, true, true, true, "-123.456"},
        {INT32_MIN, 0, true, true, true, "-2,147,483,648"},
        {INT32_MIN, 2, true, true, true, "-21,474,836.48"},
        {7, 40, true, true, true, "0.0000000000000000000000000000000000000007"},
        {-7, 40, false, false, true, "-.0000000000000000000000000000000000000007"},
        {0, 40, true, false, true, "0"},
    };
    for (const auto& c : cases)
    {
        // All three switches are set for each row because the same object is used throughout and
        // would otherwise carry over the settings of the row before.
        intl.SetNumLeadingZero(c.leadingZero);
        intl.SetNumTrailingZeros(c.trailingZeros);
        intl.EnableNumThousandSep(c.thousands);
        EXPECT_EQ(Std(intl.GetNum(c.value, c.decimals)), c.text) << c.value << " " << c.decimals;
    }
    // The full text would take 65537 characters, "0." and 65535 decimals.
    EXPECT_EQ(intl.GetNum(1, 65535).Len(), 65530); // cut to the String limit, no overflow
    EXPECT_EQ(Std(International(1031).GetNum(-1234567, 2)), "-12.345,67");
    EXPECT_EQ(Std(International(1035).GetNum(1234567, 2)), "12 345,67");
    EXPECT_EQ(Std(International(2055).GetNum(1234567, 2)), "12'345.67");
}

TEST_F(Intl, Currencies)
{
    International intl(1033);
    intl.SetCurrSymbol(String("$"));
    intl.SetCurrNegativeFormat(0);
    EXPECT_EQ(Std(intl.GetCurr(-150, 2)), "($1.50)");
    // The index is the format number. The forms vary the side of the symbol, the place of the sign
    // or brackets, and whether a space parts symbol and number.
    const char* negative[16] = {"($1.50)", "-$1.50",  "$-1.50",   "$1.50-",  "(1.50$)", "-1.50$",
                                "1.50-$",  "1.50$-",  "-1.50 $",  "-$ 1.50", "1.50 $-", "$ -1.50",
                                "$ 1.50-", "1.50- $", "($ 1.50)", "(1.50 $)"};
    for (USHORT format = 0; format < 16; ++format)
    {
        intl.SetCurrNegativeFormat(format);
        EXPECT_EQ(Std(intl.GetCurr(-150, 2)), negative[format]) << format;
    }
    // A negative format above 15 matches no form and gives the bare number, without sign or
    // symbol.
    intl.SetCurrNegativeFormat(16);
    EXPECT_EQ(Std(intl.GetCurr(-150, 2)), "1.50");
    // Formats 0 to 3 are the positive forms; 4 is the first number past them and again gives the
    // number alone.
    const char* positive[5] = {"$1.50", "1.50$", "$ 1.50", "1.50 $", "1.50"};
    for (USHORT format = 0; format < 5; ++format)
    {
        intl.SetCurrPositiveFormat(format);
        EXPECT_EQ(Std(intl.GetCurr(150, 2)), positive[format]) << format;
    }
    intl.SetCurrPositiveFormat(0);
    // The zero character replaces the decimals only when all of them are zero, so 12.00 becomes
    // 12.-- but 12.50 keeps its last 0.
    intl.SetCurrZeroChar('-');
    EXPECT_EQ(Std(intl.GetCurr(1200, 2)), "$12.--");
    EXPECT_EQ(Std(intl.GetCurr(1250, 2)), "$12.50");
    intl.SetCurrNegativeFormat(1);
    EXPECT_EQ(Std(intl.GetCurr(INT32_MIN, 0)), "-$2,147,483,648");
    EXPECT_EQ(Std(International(1031).GetCurr(-123456, 2)), "-1.234,56 DM");
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the 9
    // would become part of the code. \x9C is the pound sign in code page 850.
    EXPECT_EQ(Std(International(2057).GetCurr(995, 2)), "\x9C"
                                                        "9.95");
    EXPECT_EQ(Std(International(1040).GetCurr(1500, 0)), "L. 1.500");
}

TEST_F(Intl, CopiesShareUntilASetterChangesOne)
{
    International original(1031);
    International copy = original;
    // Equal addresses prove sharing, which operator== could not, as it also holds for separate
    // records with equal contents.
    EXPECT_EQ(&copy.GetFormatTable(), &original.GetFormatTable());
    // The first setter on a shared record has to give this object a copy of its own before it
    // writes; otherwise original would change too.
    copy.SetDateSep('/');
    copy.SetDayText(MONDAY, String("Mo."));
    EXPECT_EQ(original.GetDateSep(), '.');
    EXPECT_EQ(Std(original.GetDayText(MONDAY)), "Montag");
    EXPECT_EQ(copy.GetDateSep(), '/');
    EXPECT_FALSE(copy == original);
    International third(1033);
    third = original;
    EXPECT_TRUE(third == original);
    // Self-assignment must not let go of the record before taking it again.
    third = third;
    EXPECT_TRUE(third == original);
    EXPECT_TRUE(International(1031) == original); // equal tables, separate records
    // Comparing two language tables changes neither.
    const LanguageTable a = original.GetLanguageTable(), b = International(1031).GetLanguageTable();
    EXPECT_TRUE(a == b);
    EXPECT_EQ(Std(a.m_dayText[0]), "Montag");
    // Month and day indices outside their range are ignored.
    copy.SetMonthText(13, String("x"));
    copy.SetMonthText(0, String("x"));
    // Months count from 1 here although the arrays start at 0. Reading month 13 gives an empty
    // text, and the unchanged December shows that the ignored writes did not reach the last entry.
    EXPECT_EQ(copy.GetMonthText(13).Len(), 0);
    EXPECT_EQ(Std(copy.GetMonthText(12)), "Dezember");
}

TEST_F(Intl, CompareAndCaseGoThroughTheLanguage)
{
    const International en(1033), de(1031), fr(1036), es(1034), fi(1035);
    // In code page 850 \xE1 is sharp s, \x82 is e acute and \x93 is o circumflex.
    const String sharp("\xE1"), ss("ss"), cote("cot\x82"), cote2("c\x93te"), ch("ch"), cz("cz");
    // A result of 1 means that the first argument sorts first, and 2 that the second does. The
    // general rule puts ss before sharp s and German the reverse. French weighs accents from the
    // end of the word, so the accent on the last letter decides, and Spanish treats ch as a letter
    // after all of c, so cz precedes it.
    EXPECT_EQ(en.Compare(ss, sharp, CHARSET_IBMPC_850), 1);
    EXPECT_EQ(de.Compare(sharp, ss, CHARSET_IBMPC_850), 1);
    EXPECT_EQ(fr.Compare(cote2, cote, CHARSET_IBMPC_850), 1);
    EXPECT_EQ(fi.Compare(cote, cote2, CHARSET_IBMPC_850), 1); // no rule of its own: the general one
    EXPECT_EQ(es.Compare(cz, ch, CHARSET_IBMPC_850), 1);
    EXPECT_EQ(en.Compare(ch, cz, CHARSET_SYSTEM), 1); // the system set is code page 850
    // Sets 0 and 10 compare bytes, 1 when the first sorts before.
    EXPECT_EQ(en.Compare(String("a"), String("b"), CHARSET_DONTKNOW), 1);
    EXPECT_EQ(en.Compare(String("b"), String("a"), CHARSET_DONTCONVERT), 2);
    EXPECT_EQ(en.Compare(String("B"), String("a"), CHARSET_DONTKNOW), 1);
    EXPECT_EQ(en.Compare(String("a"), String("a"), CHARSET_DONTKNOW), 0);
    EXPECT_EQ(String("a").Compare(String("b")), 2); // String::Compare keeps its own sense
    EXPECT_EQ(en.Compare(String("B"), String("a"), static_cast<CharSet>(77)), 1); // names no set: bytes
    EXPECT_FALSE(en.IsAlpha(String("a"), static_cast<CharSet>(77)));

    // Sharp s has no capital in code page 850 and stays as it is, while \x84 becomes \x8E. The
    // literals are split because the following e or E would be read as a hex digit.
    EXPECT_EQ(Std(en.Upper(String("stra\xE1"
                                  "e \x84"),
                           CHARSET_IBMPC_850)),
              "STRA\xE1"
              "E \x8E");
    // Without a known code page the byte cannot be taken for a letter, so it keeps its case, and
    // in the next check even plain abc is not alphabetic.
    EXPECT_EQ(Std(en.Lower(String("\x8E"), CHARSET_DONTKNOW)), "\x8E");
    EXPECT_FALSE(en.IsAlpha(String("abc"), CHARSET_DONTCONVERT));
    EXPECT_TRUE(en.IsAlpha(String("ab\x84"), CHARSET_SYSTEM));
    EXPECT_TRUE(en.IsNumeric(String("12"), CHARSET_IBMPC_850));
    // \xB7 and \x85 are the capital and small a grave, so both checks depend on the code page
    // table and not on ASCII.
    EXPECT_TRUE(en.IsUpper(String("\xB7"), CHARSET_IBMPC_850));
    EXPECT_TRUE(en.IsLower(String("\x85"), CHARSET_IBMPC_850));
    EXPECT_TRUE(en.IsAlphaNumeric(String("a1"), CHARSET_IBMPC_850));
}

namespace
{
// Results are 0, 1 or 2, so 3 - r swaps the two orders and equality must be kept apart. The
// parameters have to match those of m_compare, through which this function is called.
USHORT ReverseCompare(const String& a, const String& b, CharSet set, USHORT language)
{
    const USHORT r = CompareGeneral(a, b, set, language);
    return r == 0 ? 0 : 3 - r;
}
} // namespace

TEST_F(Intl, RegisteredTablesReplaceTheBuiltInData)
{
    // The count is read first because the lists may already hold tables registered by other tests.
    const USHORT count = International::GetAvailableLanguageCount();
    LanguageTable table;
    table.m_language = 1031;
    table.m_dayText[0] = "Mo";
    table.m_compare = &ReverseCompare;
    EXPECT_EQ(Std(International::RegisterLanguage(table).m_dayText[0]), "Mo");
    // 1031 was already listed, so registering it replaced the entry and added none.
    EXPECT_EQ(International::GetAvailableLanguageCount(), count);
    const International de(1031);
    EXPECT_EQ(Std(de.GetDayText(MONDAY)), "Mo");
    // The general rule gives 1 for a before b; 2 shows that the registered function was called.
    EXPECT_EQ(de.Compare(String("a"), String("b"), CHARSET_IBMPC_850), 2);

    LanguageTable added;
    added.m_language = 1045;
    added.m_monthText[0] = "stycze\xE4";
    International::RegisterLanguage(added);
    EXPECT_TRUE(International::IsLanguageAvailable(1045));
    EXPECT_EQ(International::GetAvailableLanguageCount(), count + 1);
    // A new identifier goes to the end of the list, so its index is the former count.
    EXPECT_EQ(International::GetAvailableLanguage(count), 1045);
    EXPECT_EQ(Std(International(1045).GetMonthText(1)), "stycze\xE4");

    // Put the built-in German texts back for the rest of the process.
    LanguageTable german;
    german.m_language = 1031;
    FillLanguageTable(1031, german);
    // Registering replaces the whole table, so this removes the reversed comparison along with the
    // changed day text.
    International::RegisterLanguage(german);
}

TEST_F(Intl, ProcessListsAndLanguageIdentifiers)
{
    // These are lower bounds, since tests that ran before may have registered more tables.
    EXPECT_GE(International::GetAvailableLanguageCount(), 26);
    EXPECT_GE(International::GetAvailableFormatCount(), 28);
    // Index 0 is the system entry; the built-in identifiers follow it, and an index past the end
    // gives 1023.
    EXPECT_EQ(International::GetAvailableLanguage(0), 0);
    EXPECT_EQ(International::GetAvailableLanguage(1), 1030);
    EXPECT_EQ(International::GetAvailableLanguage(25), 1053);
    EXPECT_EQ(International::GetAvailableFormat(1), 3081);
    EXPECT_EQ(International::GetAvailableFormat(27), 1033);
    EXPECT_EQ(International::GetAvailableLanguage(0xFFFE), 1023);
    // The two lists are independent: 9 has texts but no formats, and 6153 has formats but no
    // texts.
    EXPECT_TRUE(International::IsLanguageAvailable(9));
    EXPECT_FALSE(International::IsFormatAvailable(9));
    EXPECT_TRUE(International::IsFormatAvailable(6153));
    EXPECT_FALSE(International::IsLanguageAvailable(6153));

    // Regional identifiers map to a common one, such as 2055 to 1031 and 1044 to 20, where missing
    // texts can then be looked up. An identifier in no group, such as 0x2FF, comes back unchanged.
    const struct
    {
        USHORT id, neutral;
    } neutral[] = {{2055, 1031}, {2070, 2070}, {1046, 2070}, {9, 9},       {1033, 9},      {2057, 9},
                   {1044, 20},   {2068, 20},   {1028, 4},    {1031, 1031}, {0x2FF, 0x2FF}, {0, 0x400}};
    for (const auto& c : neutral)
        EXPECT_EQ(International::GetNeutralLanguage(c.id), c.neutral) << c.id;
    EXPECT_EQ(International::GetRealLanguage(1023), 1033);
    EXPECT_EQ(International::GetRealLanguage(0), 1033); // no country set: unknown, then English
    EXPECT_EQ(International::GetRealLanguage(1031), 1031);
}

TEST_F(Intl, LookupFallsBackThroughTheNeutralLanguageAndTheSystemEntry)
{
    // 2064 (Italian, Switzerland) has texts; 6153 (Ireland) has formats but no texts: its
    // neutral language 9 gives the English texts.
    const International ireland(6153, 6153);
    // The object keeps the identifier it was asked for, even where the texts come from another
    // entry.
    EXPECT_EQ(ireland.GetLanguage(), 6153);
    EXPECT_EQ(Std(ireland.GetDayText(MONDAY)), "Monday");
    EXPECT_EQ(Std(ireland.GetCurrSymbol()), "\x9C");
    // 1039 (Iceland): no texts, neutral 1039 again; the system entry's texts (English by base).
    const International iceland(1039);
    EXPECT_EQ(Std(iceland.GetDayText(SUNDAY)), "Sunday");
    // Only the texts fell back; the currency code still comes from the format table of 1039.
    EXPECT_EQ(Std(iceland.GetCurrBankSymbol()), "ISK");
    // 9 has no formats: the system entry's (the base country 1033 without a country set).
    const International english(9);
    EXPECT_EQ(english.GetFormatLanguage(), 9);
    EXPECT_EQ(english.GetDateFormat(), MDY);
    EXPECT_EQ(Std(english.GetButtonText(BUTTON_MORE)), "~More");
}

TEST_F(Intl, SystemEntryFollowsTheNationalSettings)
{
    // Country 49 selects the German texts and formats as the base, and the keys that follow
    // replace single fields of it. Their values differ from the German ones, so a key that was not
    // read would show.
    SetNational("iCountry", "49");
    SetNational("iDate", "2");
    SetNational("sDate", "/x");
    SetNational("iTime", "0");
    SetNational("s1159", "vorm");
    SetNational("s2359", " nachm");
    SetNational("sTime", ".");
    SetNational("iDigits", "3");
    SetNational("sDecimal", ";");
    SetNationalEmpty("sThousand");
    SetNational("iLzero", "0");
    SetNational("iCurrency", "2");
    SetNational("sCurrency", "EUR");
    SetNational("sList", "|");
    // This has to follow the writes, because the system language and the tables built from the
    // keys are kept until this call.
    International::UpdateInternationalSystemTables();
    // Index 0xFFFF asks for the current system language instead of an entry of a list.
    EXPECT_EQ(GetSystemLanguage(0xFFFF), 1031);
    EXPECT_EQ(International::GetRealLanguage(0), 1031);

    const International system;
    EXPECT_EQ(system.GetLanguage(), 0);
    EXPECT_EQ(Std(system.GetDayText(MONDAY)), "Montag"); // the texts of the system language
    EXPECT_EQ(system.GetDateFormat(), YMD);
    EXPECT_EQ(system.GetLongDateFormat(), YMD);
    // Only the first character of sDate is used; the x is dropped.
    EXPECT_EQ(system.GetDateSep(), '/');
    EXPECT_EQ(system.GetTimeFormat(), HOUR_12);
    // A space is put before a text that lacks one, so "vorm" gains it and " nachm" is left alone.
    EXPECT_EQ(Std(system.GetTimeAM()), " vorm");
    EXPECT_EQ(Std(system.GetTimePM()), " nachm");
    EXPECT_EQ(system.GetTimeSep(), '.');
    EXPECT_EQ(system.GetCurrDigits(), 3);
    EXPECT_EQ(system.GetNumDecimalSep(), ';');
    EXPECT_FALSE(system.IsNumThousandSep());
    EXPECT_EQ(system.GetNumThousandSep(), '.'); // kept from the German table
    EXPECT_FALSE(system.IsNumLeadingZero());
    EXPECT_EQ(system.GetCurrPositiveFormat(), 2);
    // One key sets both formats: iCurrency 2 gives the positive form "$ 1.50" and form 11, "$
    // -1.50", for negative amounts.
    EXPECT_EQ(system.GetCurrNegativeFormat(), 11);
    EXPECT_EQ(Std(system.GetCurrSymbol()), "EUR");
    EXPECT_EQ(system.GetListSep(), '|');
    EXPECT_EQ(Std(system.GetDate(Date(19970501))), "97/05/01");
    EXPECT_EQ(Std(system.GetTime(Time(13, 5), FALSE, FALSE)), "01.05 nachm");

    // The cached language stays until the system tables are updated.
    SetNational("iCountry", "33");
    EXPECT_EQ(GetSystemLanguage(0xFFFF), 1031);
    International::UpdateInternationalSystemTables();
    EXPECT_EQ(GetSystemLanguage(0xFFFF), 1036);
    EXPECT_EQ(Std(International().GetDayText(MONDAY)), "lundi");
}

TEST_F(Intl, NationalSettingsKeyByKey)
{
    // Absent keys leave every field as it was.
    FormatTable unchanged;
    // Starting from filled German formats, and not from defaults, makes an unwanted reset of a
    // field visible.
    FillFormatTable(1031, unchanged);
    FormatTable table = unchanged;
    ReadSystemFormatSettings(0, &table);
    EXPECT_TRUE(table == unchanged);
    EXPECT_EQ(GetSystemLanguage(0xFFFF), 1023); // no country: unknown, and cached
    SetNational("iCountry", "1");
    EXPECT_EQ(GetSystemLanguage(0xFFFF), 1023);
    // This drops the cached language; the null table is accepted for language 0. The next query
    // then reads iCountry again.
    UpdateSystemLanguageTable(0, nullptr);
    EXPECT_EQ(GetSystemLanguage(0xFFFF), 1033);
    EXPECT_EQ(GetSystemLanguage(0), 1023);
    EXPECT_EQ(GetSystemFormatLanguage(0xFFFF), 1033);
    EXPECT_EQ(GetSystemLanguageCount(), 0);

    // iTime 0 with s1159 "AM" gives " AM"; without s2359 the after-noon text keeps its value.
    SetNational("iTime", "0");
    SetNational("s1159", "AM");
    // A marker value that shows whether a missing s2359 touches the field.
    table.m_timePM = "keep";
    ReadSystemFormatSettings(0, &table);
    EXPECT_EQ(Std(table.m_timeAM), " AM");
    EXPECT_EQ(Std(table.m_timePM), "keep");
    SetNational("iTime", "1");
    ReadSystemFormatSettings(0, &table);
    EXPECT_EQ(table.m_timeFormat, HOUR_24);
    // The 24-hour format clears both texts although s1159 is still set.
    EXPECT_EQ(table.m_timeAM.Len(), 0);
    EXPECT_EQ(table.m_timePM.Len(), 0);
    // Out-of-range values match no case.
    SetNational("iDate", "3");
    SetNational("iCurrency", "4");
    SetNational("iLzero", "2");
    const FormatTable before = table;
    ReadSystemFormatSettings(0, &table);
    EXPECT_TRUE(table == before);
    // Only language 0 reads the settings.
    SetNational("iDate", "0");
    ReadSystemFormatSettings(1031, &table);
    EXPECT_EQ(table.m_dateFormat, before.m_dateFormat);

    const struct
    {
        LONG country;
        USHORT language;
    } countries[] = {{1, 1033}, {2, 3084}, {41, 2055}, {47, 20}, {88, 4}, {972, 1037}, {7, 1023}};
    for (const auto& c : countries)
    {
        SetNational("iCountry", std::to_string(c.country).c_str());
        // Without this call each pass would get the language cached by the first one.
        UpdateSystemLanguageTable(0, nullptr);
        EXPECT_EQ(GetSystemLanguage(0xFFFF), c.language) << c.country;
    }
}

TEST_F(Intl, SystemProfileCountsToo)
{
    ASSERT_TRUE(PrfWriteProfileString(HINI_SYSTEMPROFILE, "PM_National", "iCountry", "39"));
    International::UpdateInternationalSystemTables();
    // The user profile of the fresh root has no iCountry, so the value is found in the system
    // profile.
    EXPECT_EQ(GetSystemLanguage(0xFFFF), 1040);
    SetNational("iCountry", "46"); // the user profile comes first
    International::UpdateInternationalSystemTables();
    EXPECT_EQ(GetSystemLanguage(0xFFFF), 1053);
}

TEST_F(Intl, ARecordAtItsShareLimitIsCopiedInstead)
{
    International original(1033);
    // The address identifies the record, which lets the checks below tell sharing from an equal
    // copy.
    const FormatTable* shared = &original.GetFormatTable();
    {
        std::vector<International> owners(0xFFFF, original); // the count now reads 0xFFFF
        EXPECT_EQ(&owners.back().GetFormatTable(), shared);
        // Another share would push the count past 0xFFFF and wrap it to 0, so this copy gets its
        // own record with equal contents.
        const International extra = original;
        EXPECT_NE(&extra.GetFormatTable(), shared);
        EXPECT_TRUE(extra == original);
    }
    // Every other owner is gone again: a setter changes the record in place.
    original.SetDateSep('-');
    // Leaving the block destroyed the vector and gave back its shares. Had one been lost or
    // counted twice, the setter would have moved original to a new record.
    EXPECT_EQ(&original.GetFormatTable(), shared);
}

TEST_F(Intl, ShutdownFreesTheListsAndUseBuildsThemAgain)
{
    LanguageTable table;
    table.m_language = 0x1FE;
    International::RegisterLanguage(table);
    EXPECT_TRUE(International::IsLanguageAvailable(0x1FE));
    const International kept(1031); // an International keeps its own copies of the tables
    // The slot has to be filled at this point, or finding it null after the shutdown would prove
    // nothing.
    ASSERT_NE(*GetAppData(0), nullptr);
    DeInitTools();
    EXPECT_EQ(*GetAppData(0), nullptr);
    // This query builds the lists again from the built-in data, so the registered table is gone.
    EXPECT_FALSE(International::IsLanguageAvailable(0x1FE));
    // The count is exact here because the lists are new: the system entry and 25 built-in
    // languages.
    EXPECT_EQ(International::GetAvailableLanguageCount(), 26);
    EXPECT_EQ(International::GetAvailableFormatCount(), 28);
    EXPECT_EQ(Std(kept.GetDayText(MONDAY)), "Montag");
    EXPECT_EQ(Std(International(1031).GetMonthText(3)), "M\x84rz");
}
