/*
 * Holds the wording and formatting conventions of the built-in languages and countries as constant
 * tables and copies them into tables that the caller owns. FillLanguageTable picks a text set in a
 * switch, while FillFormatTable searches the rows of kFormatSets for the identifier; both then
 * hand over to an Assign overload that writes field by field. The two run independently, keep no
 * state and need no order between them. Their identifiers differ: 9 has texts but no format row,
 * and 6153, 1039 and 2068 have formats but no texts.
 */
#include "tools/intl/IntlBuiltin.h"

#include "tools/intl/Collation.h"

namespace
{
// One language's texts, copied by Assign index for index, so position carries the meaning: every
// set starts its days with Monday and its months with January. A list that is too short still
// compiles and leaves null pointers in the remaining places, so count the strings when adding a
// language.
struct TextSet
{
    const char* days[7];
    const char* abbrevDays[7];
    const char* months[12];
    const char* abbrevMonths[12];
    const char* buttons[4];
    const char* buttonHelp[4];
};

// Code page 850 bytes: non-ASCII characters are written as escapes, and a literal is split
// where a hex digit follows an escape.
// Danish
constexpr TextSet kDanish = {
    {"mandag", "tirsdag", "onsdag", "torsdag", "fredag", "l\x9Brdag", "s\x9Bndag"},
    {"ma", "ti", "on", "to", "fr", "l\x9B", "s\x9B"},
    {"januar", "februar", "marts", "april", "maj", "juni", "juli", "august", "september", "oktober",
     "november", "december"},
    {"jan", "feb", "mar", "apr", "maj", "juni", "juli", "aug", "sep", "okt", "nov", "dec"},
    {"OK", "Annuller", "~Hj\x91lp", "~Flere"},
    {"", "", "", ""},
};

// Dutch
constexpr TextSet kDutch = {
    {"maandag", "dinsdag", "woensdag", "donderdag", "vrijdag", "zaterdag", "zondag"},
    {"maa", "din", "woe", "don", "vri", "zat", "zon"},
    {"januari", "februari", "maart", "april", "mei", "juni", "juli", "augustus", "september", "oktober",
     "november", "december"},
    {"jan", "feb", "mrt", "apr", "mei", "jun", "jul", "aug", "sep", "okt", "nov", "dec"},
    {"OK", "Annuleren", "~Help", "~Overige"},
    {"", "", "", ""},
};

// English
constexpr TextSet kEnglish = {
    {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"},
    {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"},
    {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
     "November", "December"},
    {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
    {"OK", "Cancel", "~Help", "~More"},
    {"Closes this dialog box and save any changes you have made.",
     "Closes this dialog box without saving any changes you have made.", "Shows help for the current window.",
     "Shows more Options or hide these options again."},
};

// Finnish
constexpr TextSet kFinnish = {
    {"maanantai", "tiistai", "keskiviikko", "torstai", "perjantai", "lauantai", "sunnuntai"},
    {"ma", "ti", "ke", "to", "pe", "la", "su"},
    {"tammikuu", "helmikuu", "maaliskuu", "huhtikuu", "toukokuu", "kes\x84kuu", "hein\x84kuu", "elokuu",
     "syyskuu", "lokakuu", "marraskuu", "joulukuu"},
    {"tammi", "helmi", "maalis", "huhti", "touko", "kes\x84", "hein\x84", "elo", "syys", "loka", "marras",
     "joulu"},
    {"OK", "Peruuta", "~Ohje", "~Enemm\x84n"},
    {"", "", "", ""},
};

// French
constexpr TextSet kFrench = {
    {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"},
    {"lun", "mar", "mer", "jeu", "ven", "sam", "dim"},
    {"janvier", "f\x82vrier", "mars", "avril", "mai", "juin", "juillet", "ao\x96t", "septembre", "octobre",
     "novembre",
     "d\x82"
     "cembre"},
    {"jan", "f\x82v", "mar", "avr", "mai", "jun", "jul", "ao\x96", "sep", "oct", "nov",
     "d\x82"
     "c"},
    {"OK", "Annuler", "~Aide", "S~uite"},
    {"", "", "", ""},
};

// German
constexpr TextSet kGerman = {
    {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"},
    {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"},
    {"Januar", "Februar", "M\x84rz", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober",
     "November", "Dezember"},
    {"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"},
    {"OK", "Abbruch", "~Hilfe", "~Zus\x84tze"},
    {"Schlie\xE1t dieses Dialogfeld und speichert alle vorgenommenen \x8Enderungen.",
     "Schlie\xE1t dieses Dialogfeld, ohne Ihre \x8Enderungen zu speichern.",
     "Zeigt Hilfe zu diesem Fenster an.",
     "Zeigt weitere Einstellm\x94glichkeiten an oder versteckt diese wieder."},
};

// Italian
constexpr TextSet kItalian = {
    {"lunedi", "martedi", "mercoledi", "giovedi", "venerdi", "sabato", "domenica"},
    {"LUN", "MAR", "MER", "GIO", "VEN", "SAB", "DOM"},
    {"gennaio", "febbraio", "marzo", "aprile", "maggio", "giugno", "luglio", "agosto", "settembre", "ottobre",
     "novembre", "dicembre"},
    {"GEN", "FEB", "MAR", "APR", "MAG", "GIU", "LUG", "AGO", "SET", "OTT", "NOV", "DIC"},
    {"OK", "Annulla", "~?", "~Altro"},
    {"", "", "", ""},
};

// Portuguese
constexpr TextSet kPortuguese = {
    {"segunda-feira",
     "ter\x87"
     "a-feira",
     "quarta-feira", "quinta-feira", "sexta-feira",
     "s\xA0"
     "bado",
     "domingo"},
    {"seg.", "ter.", "qua.", "qui.", "sex.",
     "s\xA0"
     "b.",
     "dom."},
    {"janeiro", "fevereiro", "mar\x87o", "abril", "maio", "junho", "julho", "agosto", "setembro", "outubro",
     "novembro", "dezembro"},
    {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"},
    {"OK", "Cancelar", "Aj~uda", "~Mais"},
    {"", "", "", ""},
};

// Spanish
constexpr TextSet kSpanish = {
    {"lunes", "martes", "mi\x82rcoles", "jueves", "viernes",
     "s\xA0"
     "bado",
     "domingo"},
    {"LUN", "MAR", "MI\x90", "JUE", "VIE",
     "S\xB5"
     "B",
     "DOM"},
    {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto", "septiembre", "octubre",
     "noviembre", "diciembre"},
    {"ENE", "FEB", "MAR", "ABR", "MAY", "JUN", "JUL", "AGO", "SEP", "OCT", "NOV", "DIC"},
    {"Aceptar", "Cancelar", "Ay~uda", "~M\xA0s"},
    {"", "", "", ""},
};

// Swedish
constexpr TextSet kSwedish = {
    {"m\x86ndag", "tisdag", "onsdag", "torsdag", "fredag", "l\x94rdag", "s\x94ndag"},
    {"m\x86", "ti", "on", "to", "fr", "l\x94", "s\x94"},
    {"januari", "februari", "mars", "april", "maj", "juni", "juli", "augusti", "september", "oktober",
     "november", "december"},
    {"jan", "feb", "mar", "apr", "maj", "jun", "jul", "aug", "sep", "okt", "nov", "dec"},
    {"OK", "Avbryt", "~Hj\x84lp", "~Fler"},
    {"", "", "", ""},
};

// French (Canada): abbreviations
constexpr const char* kFrenchCanadaAbbrevDays[7] = {"lundi",  "mardi", "mercr.", "jeudi",
                                                    "vendr.", "sam.",  "dim."};
// The last entry writes its code page byte in octal: \202 is the same value as \x82. An octal
// escape ends after three digits, so the following c stays a letter and the literal needs no
// split, whereas \x82c would be read as one hexadecimal number.
constexpr const char* kFrenchCanadaAbbrevMonths[12] = {"janv.", "f\x82vr.", "mars",  "avr.",
                                                       "mai",   "juin",     "juil.", "ao\x96t",
                                                       "sept.", "oct.",     "nov.",  "d\202c."};

// French (Switzerland): the first two letters of the French day names
constexpr const char* kFrenchSwissAbbrevDays[7] = {"lu", "ma", "me", "je", "ve", "sa", "di"};

// Replaces all the texts of the table but not its m_compare or m_language, which are left to the
// callers. Since it also overwrites the abbreviations, regional variants have to be written after
// this call.
void Assign(LanguageTable& table, const TextSet& set)
{
    for (int i = 0; i < 7; ++i)
    {
        table.m_dayText[i] = set.days[i];
        table.m_abbrevDayText[i] = set.abbrevDays[i];
    }
    for (int i = 0; i < 12; ++i)
    {
        table.m_monthText[i] = set.months[i];
        table.m_abbrevMonthText[i] = set.abbrevMonths[i];
    }
    for (int i = 0; i < 4; ++i)
    {
        table.m_buttonText[i] = set.buttons[i];
        table.m_buttonHelpText[i] = set.buttonHelp[i];
    }
}

// A format set: every field that a row does not name keeps the default of FormatTable.
struct FormatSet
{
    // Up to three identifiers can share one row. A row that names fewer has zeros in the unused
    // places, as {2067, 2060} becomes {2067, 2060, 0}, and FillFormatTable must pass over those.
    USHORT ids[3];
    // GetDate puts dateSep between the parts in this order, so 5 March 1996 comes out as 05/03/96
    // with the defaults and as 3/5/96 in row 1033, which is MDY without leading zeros.
    DateFormat dateFormat = DMY;
    char dateSep = '/';
    bool dayLeadingZero = true;
    bool monthLeadingZero = true;
    bool century = false;
    // Orders the parts of the long date. Each part takes its own after-text along when it moves,
    // so the separators have to be chosen for the order: row 1033 is MDY with a month part of
    // "March " and a day part of "05, ", which gives "March 05, " before the year.
    DateFormat longDateFormat = DMY;
    DayOfWeekFormat dayOfWeek = DAYOFWEEK_NONE;
    const char* afterDayOfWeek = "";
    bool longDayLeadingZero = true;
    const char* afterDay = "";
    MonthFormat month = MONTH_NORMAL;
    // May also carry the ending that the language needs after a month name: in row 1035 the name
    // maaliskuu followed by "ta " reads maaliskuuta. In row 1034 the " de " after both day and
    // month gives "5 de marzo de " before the year.
    const char* afterMonth = "";
    TimeFormat timeFormat = HOUR_24;
    char timeSep = ':';
    // Stands before the hundredths only, while timeSep divides hours, minutes and seconds. Row
    // 1040 swaps the two default characters, so 9 hours, 5 minutes and 7.25 seconds read
    // 9.05.07:25.
    char time100SecSep = '.';
    bool hourLeadingZero = false;
    const char* am = "";
    // GetTime also appends this text to each time in the 24-hour format, so giving a HOUR_24 row a
    // value here puts it after every time of day, morning included.
    const char* pm = "";
    // Goes between groups of three integer digits when the table has grouping enabled, and
    // decimalSep goes before the fraction: 1234567 with two decimals is then 12,345.67 with the
    // defaults and 12.345,67 in row 1030.
    char thousandSep = ',';
    char decimalSep = '.';
    bool leadingZero = true;
    char listSep = ';';
    MeasurementSystem measurement = MEASURE_METRIC;
    const char* currSymbol = "";
    const char* bankSymbol = "";
    // A case number in the first switch of GetCurr, from 0 to 3. The default 0 puts the symbol
    // directly before the number, 2 adds a space between them, and 3 puts the number first, so
    // 1250 with two decimals in row 1031 is 12,50 DM.
    USHORT positiveFormat = 0;
    // A case number in the second switch of GetCurr, from 0 to 15, which also fixes the place of
    // the minus sign. For -1250 with two decimals the default 1 gives -$12.50 in row 1033, 8 gives
    // -12,50 DM in row 1031 and 11 gives kr -12,50 in row 1030. The numbering is unrelated to that
    // of positiveFormat, so the two are chosen separately.
    USHORT negativeFormat = 1;
    USHORT currDigits = 2;
};

// One row for each distinct set of conventions. The search stops at the first row that lists the
// identifier, so an identifier must stand in a single row, as all 27 do now. The fields named in a
// row have to follow the order in which FormatSet declares them, because C++ does not allow
// designated initializers out of order. A new identifier also needs a place in kBuiltinFormats,
// from which the process list is built.
const FormatSet kFormatSets[] = {
    {.ids = {1033},
     .dateFormat = MDY,
     .dayLeadingZero = false,
     .monthLeadingZero = false,
     .longDateFormat = MDY,
     .dayOfWeek = DAYOFWEEK_LONG,
     .afterDayOfWeek = ", ",
     .afterDay = ", ",
     .month = MONTH_LONG,
     .afterMonth = " ",
     .timeFormat = HOUR_12,
     .am = " AM",
     .pm = " PM",
     .leadingZero = false,
     .listSep = ',',
     .measurement = MEASURE_US,
     .currSymbol = "$",
     .bankSymbol = "USD"},
    {.ids = {2057},
     .afterDay = " ",
     .month = MONTH_LONG,
     .afterMonth = " ",
     .hourLeadingZero = true,
     .listSep = ',',
     .currSymbol = "\x9C",
     .bankSymbol = "GBP"},
    {.ids = {3081},
     .dayLeadingZero = false,
     .dayOfWeek = DAYOFWEEK_LONG,
     .afterDayOfWeek = ", ",
     .longDayLeadingZero = false,
     .afterDay = " ",
     .month = MONTH_LONG,
     .afterMonth = " ",
     .leadingZero = false,
     .listSep = ',',
     .currSymbol = "$",
     .bankSymbol = "AUD"},
    {.ids = {4105},
     .longDateFormat = MDY,
     .longDayLeadingZero = false,
     .afterDay = ", ",
     .month = MONTH_LONG,
     .afterMonth = " ",
     .timeFormat = HOUR_12,
     .hourLeadingZero = true,
     .am = " AM",
     .pm = " PM",
     .listSep = ',',
     .currSymbol = "$",
     .bankSymbol = "CAD"},
    {.ids = {5129},
     .dayLeadingZero = false,
     .dayOfWeek = DAYOFWEEK_LONG,
     .afterDayOfWeek = ", ",
     .longDayLeadingZero = false,
     .afterDay = " ",
     .month = MONTH_LONG,
     .afterMonth = " ",
     .hourLeadingZero = true,
     .listSep = ',',
     .currSymbol = "$",
     .bankSymbol = "NZD"},
    {.ids = {6153},
     .afterDay = " ",
     .month = MONTH_LONG,
     .afterMonth = " ",
     .hourLeadingZero = true,
     .listSep = ',',
     .currSymbol = "\x9C",
     .bankSymbol = "IEP"},
    {.ids = {1030},
     .dateSep = '-',
     .longDayLeadingZero = false,
     .afterDay = ". ",
     .month = MONTH_LONG,
     .afterMonth = " ",
     .hourLeadingZero = true,
     .thousandSep = '.',
     .decimalSep = ',',
     .currSymbol = "kr",
     .bankSymbol = "DKK",
     .positiveFormat = 2,
     .negativeFormat = 11},
    {.ids = {1043},
     .dateSep = '-',
     .dayLeadingZero = false,
     .dayOfWeek = DAYOFWEEK_LONG,
     .afterDayOfWeek = " ",
     .longDayLeadingZero = false,
     .afterDay = " ",
     .month = MONTH_LONG,
     .afterMonth = " ",
     .thousandSep = '.',
     .decimalSep = ',',
     .currSymbol = "F",
     .bankSymbol = "NLG",
     .positiveFormat = 2,
     .negativeFormat = 12},
    {.ids = {2067, 2060},
     .dayLeadingZero = false,
     .dayOfWeek = DAYOFWEEK_LONG,
     .afterDayOfWeek = " ",
     .longDayLeadingZero = false,
     .afterDay = " ",
     .month = MONTH_LONG,
     .afterMonth = " ",
     .thousandSep = '.',
     .decimalSep = ',',
     .currSymbol = "BF", // "FB" for 2060, see FillFormatTable
     .bankSymbol = "BEF",
     .positiveFormat = 3,
     .negativeFormat = 8},
    {.ids = {1035},
     .dateSep = '.',
     .dayLeadingZero = false,
     .monthLeadingZero = false,
     .century = true,
     .longDayLeadingZero = false,
     .afterDay = ". ",
     .month = MONTH_LONG,
     .afterMonth = "ta ",
     .thousandSep = ' ',
     .decimalSep = ',',
     .currSymbol = "mk",
     .bankSymbol = "FIM",
     .positiveFormat = 3,
     .negativeFormat = 12},
    {.ids = {1036},
     .century = true,
     .dayOfWeek = DAYOFWEEK_LONG,
     .afterDayOfWeek = " ",
     .longDayLeadingZero = false,
     .afterDay = " ",
     .month = MONTH_LONG,
     .afterMonth = " ",
     .hourLeadingZero = true,
     .thousandSep = ' ',
     .decimalSep = ',',
     .currSymbol = "F",
     .bankSymbol = "FRF",
     .positiveFormat = 3,
     .negativeFormat = 8},
    {.ids = {3084},
     .dateFormat = YMD,
     .dateSep = '-',
     .longDayLeadingZero = false,
     .afterDay = " ",
     .month = MONTH_LONG,
     .afterMonth = ", ",
     .hourLeadingZero = true,
     .thousandSep = ' ',
     .decimalSep = ',',
     .currSymbol = "$",
     .bankSymbol = "CAD",
     .positiveFormat = 3,
     .negativeFormat = 8},
    {.ids = {1031},
     .dateSep = '.',
     .dayOfWeek = DAYOFWEEK_LONG,
     .afterDayOfWeek = ", ",
     .longDayLeadingZero = false,
     .afterDay = ". ",
     .month = MONTH_LONG,
     .afterMonth = " ",
     .hourLeadingZero = true,
     .thousandSep = '.',
     .decimalSep = ',',
     .currSymbol = "DM",
     .bankSymbol = "DEM",
     .positiveFormat = 3,
     .negativeFormat = 8},
    {.ids = {3079},
     .dateSep = '.',
     .century = true,
     .dayOfWeek = DAYOFWEEK_LONG,
     .afterDayOfWeek = ", ",
     .afterDay = ". ",
     .month = MONTH_LONG,
     .afterMonth = " ",
     .hourLeadingZero = true,
     .thousandSep = '.',
     .decimalSep = ',',
     .currSymbol = "S",
     .bankSymbol = "ATS",
     .positiveFormat = 2,
     .negativeFormat = 9},
    {.ids = {2055, 2064, 4108},
     .dateSep = '.',
     .dayLeadingZero = false,
     .dayOfWeek = DAYOFWEEK_LONG,
     .afterDayOfWeek = ", ",
     .afterDay = ". ",
     .month = MONTH_LONG,
     .afterMonth = " ",
     .hourLeadingZero = true,
     .thousandSep = '\'',
     .currSymbol = "Fr.",
     .bankSymbol = "CHF",
     .positiveFormat = 2,
     .negativeFormat = 11},
    {.ids = {1039},
     .dateSep = '.',
     .dayLeadingZero = false,
     .century = true,
     .longDayLeadingZero = false,
     .afterDay = ". ",
     .month = MONTH_LONG,
     .afterMonth = ", ",
     .thousandSep = '.',
     .decimalSep = ',',
     .leadingZero = false,
     .currSymbol = "kr",
     .bankSymbol = "ISK",
     .positiveFormat = 3,
     .negativeFormat = 8},
    {.ids = {1040},
     .dayOfWeek = DAYOFWEEK_LONG,
     .afterDayOfWeek = " ",
     .afterDay = " ",
     .month = MONTH_LONG,
     .afterMonth = " ",
     .timeSep = '.',
     .time100SecSep = ':',
     .thousandSep = '.',
     .decimalSep = ',',
     .currSymbol = "L.",
     .bankSymbol = "ITL",
     .positiveFormat = 2,
     .negativeFormat = 9,
     .currDigits = 0},
    {.ids = {20, 1044, 2068},
     .dateSep = '.',
     .afterDay = ". ",
     .month = MONTH_LONG,
     .afterMonth = " ",
     .hourLeadingZero = true,
     .thousandSep = '.',
     .decimalSep = ',',
     .currSymbol = "kr",
     .bankSymbol = "NOK",
     .positiveFormat = 0,
     .negativeFormat = 3},
    {.ids = {1046},
     .dayOfWeek = DAYOFWEEK_LONG,
     .afterDayOfWeek = ", ",
     .longDayLeadingZero = false,
     .afterDay = " de ",
     .month = MONTH_LONG,
     .afterMonth = " de ",
     .hourLeadingZero = true,
     .thousandSep = '.',
     .decimalSep = ',',
     .currSymbol = "R$",
     .bankSymbol = "BRC",
     .positiveFormat = 2,
     .negativeFormat = 9},
    {.ids = {2070},
     .dateSep = '-',
     .century = true,
     .dayOfWeek = DAYOFWEEK_LONG,
     .afterDayOfWeek = ", ",
     .longDayLeadingZero = false,
     .afterDay = " de ",
     .month = MONTH_LONG,
     .afterMonth = " de ",
     .thousandSep = '.',
     .decimalSep = ',',
     .currSymbol = "Esc.",
     .bankSymbol = "PTE",
     .positiveFormat = 3,
     .negativeFormat = 8},
    {.ids = {1034},
     .dayLeadingZero = false,
     .dayOfWeek = DAYOFWEEK_LONG,
     .afterDayOfWeek = " ",
     .longDayLeadingZero = false,
     .afterDay = " de ",
     .month = MONTH_LONG,
     .afterMonth = " de ",
     .thousandSep = '.',
     .decimalSep = ',',
     .leadingZero = false,
     .currSymbol = "Pts",
     .bankSymbol = "ESP",
     .positiveFormat = 2,
     .negativeFormat = 9,
     .currDigits = 0},
    {.ids = {1053},
     .dateFormat = YMD,
     .dateSep = '-',
     .century = true,
     .afterDayOfWeek = "den ",
     .longDayLeadingZero = false,
     .afterDay = " ",
     .month = MONTH_LONG,
     .afterMonth = " ",
     .timeSep = '.',
     .time100SecSep = ':',
     .hourLeadingZero = true,
     .thousandSep = ' ',
     .decimalSep = ',',
     .currSymbol = "kr",
     .bankSymbol = "SEK",
     .positiveFormat = 3,
     .negativeFormat = 8},
};

// Writes every field of the set, so a default counts as much as a value named in the row and
// replaces what the table held. Fields that FormatSet lacks, such as m_longDateCentury,
// m_longDateYearSep, m_numThousandSepEnabled, m_numTrailingZeros and m_currZeroChar, keep their
// previous values. A field added to FormatSet has no effect until it is copied here too.
void Assign(FormatTable& t, const FormatSet& s)
{
    t.m_dateFormat = s.dateFormat;
    t.m_dateSep = s.dateSep;
    t.m_dateDayLeadingZero = s.dayLeadingZero;
    t.m_dateMonthLeadingZero = s.monthLeadingZero;
    t.m_dateCentury = s.century;
    t.m_longDateFormat = s.longDateFormat;
    t.m_longDateDayOfWeekFormat = s.dayOfWeek;
    t.m_longDateDayOfWeekSep = s.afterDayOfWeek;
    t.m_longDateDayLeadingZero = s.longDayLeadingZero;
    t.m_longDateDaySep = s.afterDay;
    t.m_longDateMonthFormat = s.month;
    t.m_longDateMonthSep = s.afterMonth;
    t.m_timeFormat = s.timeFormat;
    t.m_timeSep = s.timeSep;
    t.m_time100SecSep = s.time100SecSep;
    t.m_timeLeadingZero = s.hourLeadingZero;
    t.m_timeAM = s.am;
    t.m_timePM = s.pm;
    t.m_numThousandSep = s.thousandSep;
    t.m_numDecimalSep = s.decimalSep;
    t.m_numLeadingZero = s.leadingZero;
    t.m_listSep = s.listSep;
    t.m_measurementSystem = s.measurement;
    t.m_currSymbol = s.currSymbol;
    t.m_currBankSymbol = s.bankSymbol;
    t.m_currPositiveFormat = s.positiveFormat;
    t.m_currNegativeFormat = s.negativeFormat;
    t.m_currDigits = s.currDigits;
}
} // namespace

void FillLanguageTable(USHORT language, LanguageTable& table)
{
    switch (language)
    {
    case 9:
    case 1033:
    case 2057:
    case 3081:
    case 4105:
    case 5129:
        Assign(table, kEnglish);
        // Only the English, French, German and Spanish branches choose a comparison. The others
        // leave m_compare as the table had it, so refilling a table from 1034 to 1030 would keep
        // CompareSpanish.
        table.m_compare = &CompareGeneral;
        break;
    case 1030:
    case 20: // Norwegian uses the Danish texts
    case 1044:
        Assign(table, kDanish);
        break;
    case 1043:
    case 2067:
        Assign(table, kDutch);
        break;
    case 1035:
        Assign(table, kFinnish);
        break;
    // The grouping by text is independent of the grouping by format. 2060 takes the French texts
    // although it shares a format row with 2067, which takes the Dutch ones, and 2055, 2064 and
    // 4108 share a row but have German, Italian and French texts.
    case 1036:
    case 2060:
    case 3084:
    case 4108:
        Assign(table, kFrench);
        table.m_compare = &CompareFrench;
        // Both variants start from the French set and replace only the abbreviations, which is why
        // this follows Assign. Wednesday, index 2, changes from mer to mercr. for 3084 and to me
        // for 4108, while the months are the same for both, so July changes from jul to juil. in
        // either case.
        if (language == 3084 || language == 4108)
        {
            for (int i = 0; i < 7; ++i)
                table.m_abbrevDayText[i] =
                    language == 3084 ? kFrenchCanadaAbbrevDays[i] : kFrenchSwissAbbrevDays[i];
            for (int i = 0; i < 12; ++i)
                table.m_abbrevMonthText[i] = kFrenchCanadaAbbrevMonths[i];
        }
        break;
    case 1031:
    case 2055:
    case 3079:
        Assign(table, kGerman);
        table.m_compare = &CompareGerman;
        break;
    case 1040:
    case 2064:
        Assign(table, kItalian);
        break;
    case 1046:
    case 2070:
        Assign(table, kPortuguese);
        break;
    case 1034:
        Assign(table, kSpanish);
        table.m_compare = &CompareSpanish;
        break;
    case 1053:
        Assign(table, kSwedish);
        break;
    // Identifiers without texts end here, such as 6153, or one added later through
    // LanguageEntryOf. Find still hands out their table, with the values it was constructed with.
    default:
        break;
    }
}

void FillFormatTable(USHORT language, FormatTable& table)
{
    // The test against 0 is needed because the unused places of a row hold 0: without it, language
    // 0 would match the padding of the first row and receive its formats. An identifier with no
    // row runs through both loops and leaves the table as it was.
    for (const FormatSet& set : kFormatSets)
        for (USHORT id : set.ids)
            if (id == language && id != 0)
            {
                Assign(table, set);
                // 2067 and 2060 share a row and differ only in the symbol, so the change has to
                // come after Assign, which has just written BF.
                if (language == 2060)
                    table.m_currSymbol = "FB";
                return;
            }
}
