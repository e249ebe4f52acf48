/*
 * Checks the built-in language and format tables against texts and values spelled out here. A test
 * sets the identifier in an empty table, lets FillLanguageTable or FillFormatTable add what is
 * built in for it, and compares the result. An unknown identifier has to leave the table as it
 * was, which is what the fallback to other tables relies on.
 */
#include "tools/intl/IntlBuiltin.h"
#include "tools/intl/Collation.h"

#include <iconv.h>

#include <string>

#include <gtest/gtest.h>

// The expected texts are written here in UTF-8 and turned into code page 850 by the host's
// iconv, independently of the library's tables.
namespace
{
std::string Cp850(const std::string& utf8)
{
    // iconv_open takes the target encoding first and the source second.
    iconv_t cd = iconv_open("CP850", "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    // Code page 850 uses one byte per character, so the result never outgrows the UTF-8 input and
    // this buffer is always large enough.
    std::string in = utf8, out(utf8.size() * 2 + 1, '\0');
    char* inPtr = in.data();
    char* outPtr = out.data();
    size_t inLeft = in.size(), outLeft = out.size();
    // iconv moves both pointers and lowers both counts as it converts. It returns -1 when a
    // character has no place in the code page, which here would mean a mistake in the expected
    // text.
    EXPECT_NE(iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<size_t>(-1)) << utf8;
    iconv_close(cd);
    // outLeft counts the unused bytes: five bytes of UTF-8 for März give a buffer of 11, of which
    // 7 stay free, so 4 remain.
    out.resize(out.size() - outLeft);
    return out;
}

// Joining turns a whole set into one comparison whose failure message shows all its texts. An
// empty text still leaves its separator, so a gap cannot go unnoticed.
std::string Joined(const String* texts, int count)
{
    std::string joined;
    for (int i = 0; i < count; ++i)
    {
        if (i)
            joined += ", ";
        joined.append(texts[i].GetStr(), texts[i].Len());
    }
    return joined;
}

// One set of texts and the identifiers that share it. Days run from Monday, and the buttons are in
// the order OK, cancel, help, more.
struct TextSetCase
{
    std::vector<USHORT> ids;
    const char* days;
    const char* abbrevDays;
    const char* months;
    const char* abbrevMonths;
    const char* buttons;
    // Null where the set names no comparison of its own, in which case International falls back to
    // the general one.
    IntlCompareFn compare;
};

// All the French sets share these day and month names and differ only in their abbreviations, so
// the rows below repeat just what varies.
const char* const kFrenchDays = "lundi, mardi, mercredi, jeudi, vendredi, samedi, dimanche";
const char* const kFrenchMonths =
    "janvier, février, mars, avril, mai, juin, juillet, août, septembre, octobre, novembre, décembre";
const char* const kFrenchCanadaMonths =
    "janv., févr., mars, avr., mai, juin, juil., août, sept., oct., nov., déc.";
} // namespace

TEST(IntlBuiltin, TextSetsAreTheExactCodePage850Texts)
{
    const TextSetCase cases[] = {
        {{1030, 20, 1044},
         "mandag, tirsdag, onsdag, torsdag, fredag, lørdag, søndag",
         "ma, ti, on, to, fr, lø, sø",
         "januar, februar, marts, april, maj, juni, juli, august, september, oktober, november, december",
         "jan, feb, mar, apr, maj, juni, juli, aug, sep, okt, nov, dec",
         "OK, Annuller, ~Hjælp, ~Flere",
         nullptr},
        {{1043, 2067},
         "maandag, dinsdag, woensdag, donderdag, vrijdag, zaterdag, zondag",
         "maa, din, woe, don, vri, zat, zon",
         "januari, februari, maart, april, mei, juni, juli, augustus, september, oktober, november, december",
         "jan, feb, mrt, apr, mei, jun, jul, aug, sep, okt, nov, dec",
         "OK, Annuleren, ~Help, ~Overige",
         nullptr},
        {{9, 1033, 2057, 3081, 4105, 5129},
         "Monday, Tuesday, Wednesday, Thursday, Friday, Saturday, Sunday",
         "Mon, Tue, Wed, Thu, Fri, Sat, Sun",
         "January, February, March, April, May, June, July, August, September, October, November, December",
         "Jan, Feb, Mar, Apr, May, Jun, Jul, Aug, Sep, Oct, Nov, Dec",
         "OK, Cancel, ~Help, ~More",
         &CompareGeneral},
        {{1035},
         "maanantai, tiistai, keskiviikko, torstai, perjantai, lauantai, sunnuntai",
         "ma, ti, ke, to, pe, la, su",
         "tammikuu, helmikuu, maaliskuu, huhtikuu, toukokuu, kesäkuu, heinäkuu, elokuu, syyskuu, lokakuu, "
         "marraskuu, joulukuu",
         "tammi, helmi, maalis, huhti, touko, kesä, heinä, elo, syys, loka, marras, joulu",
         "OK, Peruuta, ~Ohje, ~Enemmän",
         nullptr},
        {{1036, 2060},
         kFrenchDays,
         "lun, mar, mer, jeu, ven, sam, dim",
         kFrenchMonths,
         "jan, fév, mar, avr, mai, jun, jul, aoû, sep, oct, nov, déc",
         "OK, Annuler, ~Aide, S~uite",
         &CompareFrench},
        {{3084},
         kFrenchDays,
         "lundi, mardi, mercr., jeudi, vendr., sam., dim.",
         kFrenchMonths,
         kFrenchCanadaMonths,
         "OK, Annuler, ~Aide, S~uite",
         &CompareFrench},
        {{4108},
         kFrenchDays,
         "lu, ma, me, je, ve, sa, di",
         kFrenchMonths,
         kFrenchCanadaMonths,
         "OK, Annuler, ~Aide, S~uite",
         &CompareFrench},
        {{1031, 2055, 3079},
         "Montag, Dienstag, Mittwoch, Donnerstag, Freitag, Samstag, Sonntag",
         "Mo, Di, Mi, Do, Fr, Sa, So",
         "Januar, Februar, März, April, Mai, Juni, Juli, August, September, Oktober, November, Dezember",
         "Jan, Feb, Mrz, Apr, Mai, Jun, Jul, Aug, Sep, Okt, Nov, Dez",
         "OK, Abbruch, ~Hilfe, ~Zusätze",
         &CompareGerman},
        {{1040, 2064},
         "lunedi, martedi, mercoledi, giovedi, venerdi, sabato, domenica",
         "LUN, MAR, MER, GIO, VEN, SAB, DOM",
         "gennaio, febbraio, marzo, aprile, maggio, giugno, luglio, agosto, settembre, ottobre, novembre, "
         "dicembre",
         "GEN, FEB, MAR, APR, MAG, GIU, LUG, AGO, SET, OTT, NOV, DIC",
         "OK, Annulla, ~?, ~Altro",
         nullptr},
        {{1046, 2070},
         "segunda-feira, terça-feira, quarta-feira, quinta-feira, sexta-feira, sábado, domingo",
         "seg., ter., qua., qui., sex., sáb., dom.",
         "janeiro, fevereiro, março, abril, maio, junho, julho, agosto, setembro, outubro, novembro, "
         "dezembro",
         "JAN, FEV, MAR, ABR, MAI, JUN, JUL, AGO, SET, OUT, NOV, DEZ",
         "OK, Cancelar, Aj~uda, ~Mais",
         nullptr},
        {{1034},
         "lunes, martes, miércoles, jueves, viernes, sábado, domingo",
         "LUN, MAR, MIÉ, JUE, VIE, SÁB, DOM",
         "enero, febrero, marzo, abril, mayo, junio, julio, agosto, septiembre, octubre, noviembre, "
         "diciembre",
         "ENE, FEB, MAR, ABR, MAY, JUN, JUL, AGO, SEP, OCT, NOV, DIC",
         "Aceptar, Cancelar, Ay~uda, ~Más",
         &CompareSpanish},
        {{1053},
         "måndag, tisdag, onsdag, torsdag, fredag, lördag, söndag",
         "må, ti, on, to, fr, lö, sö",
         "januari, februari, mars, april, maj, juni, juli, augusti, september, oktober, november, december",
         "jan, feb, mar, apr, maj, jun, jul, aug, sep, okt, nov, dec",
         "OK, Avbryt, ~Hjälp, ~Fler",
         nullptr},
    };
    int covered = 0;
    for (const TextSetCase& c : cases)
        for (USHORT id : c.ids)
        {
            // A new table for each identifier, so texts left from the one before cannot hide an
            // identifier that was not filled.
            LanguageTable table;
            table.m_language = id;
            FillLanguageTable(id, table);
            // Filling must not touch the identifier; setting it is up to the caller.
            EXPECT_EQ(table.m_language, id);
            EXPECT_EQ(Joined(table.m_dayText, 7), Cp850(c.days)) << id;
            EXPECT_EQ(Joined(table.m_abbrevDayText, 7), Cp850(c.abbrevDays)) << id;
            EXPECT_EQ(Joined(table.m_monthText, 12), Cp850(c.months)) << id;
            EXPECT_EQ(Joined(table.m_abbrevMonthText, 12), Cp850(c.abbrevMonths)) << id;
            EXPECT_EQ(Joined(table.m_buttonText, 4), Cp850(c.buttons)) << id;
            EXPECT_EQ(table.m_compare, c.compare) << id;
            // The built-in sets bring no case or letter functions, so these pointers keep their
            // null default.
            EXPECT_EQ(table.m_toUpper, nullptr);
            EXPECT_EQ(table.m_isAlpha, nullptr);
            // Only the English and German sets have help texts, and they are also the only ones
            // with these two comparison functions, so the function serves to tell them apart.
            const bool hasHelp = c.compare == &CompareGeneral || c.compare == &CompareGerman;
            EXPECT_EQ(table.m_buttonHelpText[0].Len() != 0, hasHelp) << id;
            ++covered;
        }
    // The identifier lists add up to 3 + 2 + 6 + 1 + 2 + 1 + 1 + 3 + 2 + 2 + 1 + 1 = 25. A new
    // built-in language needs a row above and a higher number here.
    EXPECT_EQ(covered, 25); // every built-in language
}

TEST(IntlBuiltin, ButtonHelpTextsOfEnglishAndGerman)
{
    LanguageTable en, de;
    // Regional identifiers are used on purpose: 2057 and 3079 have to get the help texts of their
    // whole group.
    FillLanguageTable(2057, en);
    FillLanguageTable(3079, de);
    const char* english[4] = {"Closes this dialog box and save any changes you have made.",
                              "Closes this dialog box without saving any changes you have made.",
                              "Shows help for the current window.",
                              "Shows more Options or hide these options again."};
    const char* german[4] = {"Schließt dieses Dialogfeld und speichert alle vorgenommenen Änderungen.",
                             "Schließt dieses Dialogfeld, ohne Ihre Änderungen zu speichern.",
                             "Zeigt Hilfe zu diesem Fenster an.",
                             "Zeigt weitere Einstellmöglichkeiten an oder versteckt diese wieder."};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(std::string(en.m_buttonHelpText[i].GetStr()), Cp850(english[i]));
        EXPECT_EQ(std::string(de.m_buttonHelpText[i].GetStr()), Cp850(german[i]));
    }
    // Index 6 follows the letters S, c, h, l, i, e. This checks the byte without iconv, and the
    // cast is needed because char may be signed, which would make 0xE1 negative.
    EXPECT_EQ(static_cast<BYTE>(de.m_buttonHelpText[0].GetStr()[6]), 0xE1); // ß
}

TEST(IntlBuiltin, UnknownIdentifiersLeaveTheTablesUntouched)
{
    LanguageTable table;
    // 1039 has built-in formats but no built-in texts, so FillLanguageTable does not know it.
    table.m_language = 1039;
    FillLanguageTable(1039, table);
    LanguageTable empty;
    // The identifier takes part in the comparison, so it has to match before the tables can be
    // equal.
    empty.m_language = 1039;
    EXPECT_TRUE(table == empty);
    EXPECT_EQ(table.m_dayText[0].Len(), 0);
    EXPECT_EQ(table.m_compare, nullptr);
    FormatTable format;
    // The reverse case: 9 has built-in texts but no formats.
    format.m_language = 9;
    FillFormatTable(9, format);
    FormatTable expected;
    expected.m_language = 9;
    EXPECT_TRUE(format == expected);
    // 0 is the system entry, which is built from the profile and has no built-in formats.
    FillFormatTable(0, format);
    EXPECT_TRUE(format == expected);
}

TEST(IntlBuiltin, FormatSets)
{
    const auto fill = [](USHORT id)
    {
        // Starts from the defaults each time, so a field that a set leaves alone shows its default
        // value.
        FormatTable t;
        t.m_language = id;
        FillFormatTable(id, t);
        return t;
    };
    const FormatTable belgiumFr = fill(2060), belgiumNl = fill(2067);
    EXPECT_STREQ(belgiumFr.m_currSymbol.GetStr(), "FB");
    EXPECT_STREQ(belgiumNl.m_currSymbol.GetStr(), "BF");
    // Changing just the symbol and the identifier of a copy makes the comparison cover all the
    // other fields of the two Belgian sets.
    FormatTable same = belgiumFr;
    same.m_currSymbol = "BF";
    same.m_language = 2067;
    EXPECT_TRUE(same == belgiumNl); // otherwise identical
    EXPECT_STREQ(fill(2057).m_currSymbol.GetStr(), "\x9C");
    EXPECT_STREQ(fill(6153).m_currSymbol.GetStr(), "\x9C");
    // One byte, not the two that the pound sign takes in UTF-8.
    EXPECT_EQ(fill(2057).m_currSymbol.Len(), 1);

    const FormatTable us = fill(1033);
    EXPECT_EQ(us.m_dateFormat, MDY);
    EXPECT_EQ(us.m_measurementSystem, MEASURE_US);
    EXPECT_EQ(us.m_listSep, ',');
    EXPECT_STREQ(us.m_currBankSymbol.GetStr(), "USD");
    // Lira and peseta amounts are written without decimals.
    EXPECT_EQ(fill(1040).m_currDigits, 0);
    EXPECT_EQ(fill(1034).m_currDigits, 0);
    // Form 3 puts the minus sign after the number, as in $1.50-.
    EXPECT_EQ(fill(20).m_currNegativeFormat, 3);
    // The lambda runs at once and returns the table of 1044 under the other identifier, so the two
    // must agree in everything else.
    EXPECT_TRUE(fill(2068) ==
                [&]
                {
                    FormatTable t = fill(1044);
                    t.m_language = 2068;
                    return t;
                }());
    // What no built-in set changes.
    for (USHORT id : kBuiltinFormats)
    {
        const FormatTable t = fill(id);
        EXPECT_TRUE(t.m_longDateCentury) << id;
        EXPECT_EQ(t.m_longDateYearSep.Len(), 0) << id;
        EXPECT_TRUE(t.m_numThousandSepEnabled) << id;
        EXPECT_EQ(t.m_numDigits, 2) << id;
        EXPECT_TRUE(t.m_numTrailingZeros) << id;
        // With '0' as the zero character, amounts show ordinary zeros as decimals; another
        // character, such as '-', would turn 12.00 into 12.--.
        EXPECT_EQ(t.m_currZeroChar, '0') << id;
        EXPECT_FALSE(t == FormatTable()) << id;
    }
}
