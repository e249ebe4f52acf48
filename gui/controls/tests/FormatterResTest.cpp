// The formatted fields built from resource records: the formatter record behind the entry
// field's, then the field's own record, nested International, Date and Time records included.
#include "gui/controls/tests/ControlResBytes.h"
#include "gui/controls/tests/ControlTestSupport.h"

#include "gui/base/ResMgr.h"
#include "gui/controls/format/DateField.h"
#include "gui/controls/format/FormattedBox.h"
#include "gui/controls/format/FormatterContext.h"
#include "gui/controls/format/NumericField.h"
#include "os2/ModuleState.h"
#include "os2/testing/ModuleTesting.h"
#include "tools/text/StdString.h"

#include <string>

using namespace ctltest;

namespace
{
using namespace resbytes;

// Record bytes written as a chain.
struct B
{
    // The bytes so far. A chain ends with .b to hand them on.
    Bytes b;
    B& W(USHORT v)
    {
        Word(b, v);
        return *this;
    }
    B& L(LONG v)
    {
        Long(b, static_cast<ULONG>(v));
        return *this;
    }
    B& T(const char* s)
    {
        Text(b, s);
        return *this;
    }
    // Appends a finished record as it stands, which is how one record is nested in another.
    B& R(const Bytes& record)
    {
        b.insert(b.end(), record.begin(), record.end());
        return *this;
    }
};

// An International of language 0 with the number and currency digits given.
Bytes Intl(USHORT numDigits, USHORT currDigits)
{
    // Language, flag word, then the values: the two flag bits announce the two digit counts behind
    // them.
    return Record(0, RSC_INTERNATIONAL, B().W(0).W(0x0010 | 0x0080).W(numDigits).W(currDigits).b);
}
Bytes DateRec(USHORT year, USHORT month, USHORT day)
{
    // The flags 7 have one bit for each of the three fields that follow.
    return Record(0, RSC_DATE, B().W(7).W(year).W(month).W(day).b);
}
Bytes TimeRec(USHORT hour, USHORT minute)
{
    // The flags 0xF have one bit for each of the four fields that follow; the last two are zero.
    return Record(0, RSC_TIME, B().W(0xF).W(hour).W(minute).W(0).W(0).b);
}

// A field's record: the window part, the Edit's maximum length, then the records given.
Bytes FieldRecord(USHORT id, SHORT type, const Bytes& formatter, const Bytes& field)
{
    // The order of the parts has to be the order in which the constructors read them, as nothing
    // marks where one part ends and the next begins.
    Bytes own = Fields(WB_BORDER, 10, 10, 120, 22, 0, nullptr);
    Word(own, 0);
    own.insert(own.end(), formatter.begin(), formatter.end());
    own.insert(own.end(), field.begin(), field.end());
    return Record(id, static_cast<USHORT>(type), own);
}

// A box's record: the window part, the Edit's maximum length, the entries, then the formatter's.
Bytes BoxRecord(USHORT id, SHORT type, const std::vector<const char*>& entries, const Bytes& formatter)
{
    Bytes own = Fields(WB_BORDER, 10, 10, 120, 80, 0, nullptr);
    Word(own, 0);
    // The entry count comes before the texts, so the reader can tell where the entries end and the
    // formatter's part starts. An empty list still writes the count 0.
    Word(own, static_cast<USHORT>(entries.size()));
    for (const char* entry : entries)
        Text(own, entry);
    own.insert(own.end(), formatter.begin(), formatter.end());
    return Record(id, static_cast<USHORT>(type), own);
}

DateTime Fixed()
{
    return DateTime(Date(20, 6, 1996), Time(10, 30));
}

class FormatterResTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        // Keeps the previous clock for TearDown, as the formatter clock outlives a single test.
        m_clock = SetFormatterClock(&Fixed);
    }
    void TearDown() override
    {
        SetFormatterClock(m_clock);
        ControlTest::TearDown();
    }
    // Makes a bundle with this one record under id 1, which is why the tests load ResId(1). The
    // bytes are kept in the fixture because SetProgramBundle is given only a pointer and a size. A
    // failed ASSERT here leaves this helper, not the calling test.
    void Serve(SHORT type, const Bytes& record)
    {
        m_bundle = os2::testing::MakeBundle({{static_cast<USHORT>(type), 1, record}});
        ASSERT_TRUE(os2::SetProgramBundle(m_bundle.data(), static_cast<ULONG>(m_bundle.size())));
    }
    // Every record opened while reading, nested ones included, must be closed again: the resource
    // stack is back at depth 0 and no resource is left open.
    void ExpectStackClosed()
    {
        EXPECT_EQ(Resource::GetResManager()->GetDepth(), 0);
        EXPECT_EQ(os2::testing::OpenResourceCount(), 0u);
    }
    static std::string Text(const Window& w) { return tools::Std(w.GetText()); }

    FormatterClock m_clock = nullptr;
    Bytes m_bundle;
};
} // namespace

TEST_F(FormatterResTest, NumericRecordFlagsGiveLimitsDigitsValueAndSteps)
{
    // The maximum of a field whose record gives none.
    constexpr LONG kMax = 0x7FFFFFFF;
    // One row holds the two parts of the record and then what the field must report after reading
    // them. A null text means that the shown text is not compared.
    struct Case
    {
        const char* what;
        Bytes formatter, field;
        LONG min, max;
        BOOL strict;
        USHORT digits;
        LONG value, first, last, step;
        const char* text;
    };
    // The formatter's flags are 1 minimum, 2 maximum, 4 strict, 8 International, 0x10 digits and
    // 0x20 value, and the values follow in that order. So 0x23 is followed by minimum, maximum and
    // value. The field's own part has 1 first, 2 last and 4 step.
    const Case cases[] = {
        {"nothing set", B().W(0).b, B().W(0).b, 0, kMax, FALSE, 0, 0, 0, kMax, 1, "0"},
        {"limits high word first, value clamped, field record", B().W(0x23).L(-100000).L(50).L(99).b,
         B().W(7).L(-10).L(10).L(5).b, -100000, 50, FALSE, 0, 50, -10, 10, 5, "50"},
        {"value below the minimum", B().W(0x21).L(7).L(3).b, B().W(2).L(9).b, 7, kMax, FALSE, 0, 7, 7, 9, 1,
         "7"},
        {"strict from the first byte", B().W(0x4).W(0x0001).b, B().W(0).b, 0, kMax, TRUE, 0, 0, 0, kMax, 1,
         nullptr},
        {"second byte is no strict flag", B().W(0x4).W(0x0100).b, B().W(0).b, 0, kMax, FALSE, 0, 0, 0, kMax,
         1, nullptr},
        {"nested International gives its number digits", B().W(0x28).R(Intl(2, 3)).L(1234).b, B().W(4).L(3).b,
         0, kMax, FALSE, 2, 1234, 0, kMax, 3, nullptr},
        {"digit field overrides the International", B().W(0x18).R(Intl(2, 3)).W(4).b, B().W(0).b, 0, kMax,
         FALSE, 4, 0, 0, kMax, 1, nullptr},
        {"record ends inside the maximum", B().W(0x3).L(5).W(1).b, B().b, 5, kMax, FALSE, 0, 5, 5, kMax, 1,
         "5"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Serve(WINDOW_NUMERICFIELD, FieldRecord(1, WINDOW_NUMERICFIELD, c.formatter, c.field));
        NumericField field(m_appWindow.get(), ResId(1));
        EXPECT_EQ(field.GetMin(), c.min);
        // In the row that ends early only one of the two words of the maximum is there, so the
        // default stays.
        EXPECT_EQ(field.GetMax(), c.max);
        // Only the first byte of the strict word counts: 0x0001 gives TRUE and 0x0100 gives FALSE.
        EXPECT_EQ(field.IsStrictFormat(), c.strict);
        EXPECT_EQ(field.GetDecimalDigits(), c.digits);
        // The value is held within the limits: 99 becomes the maximum 50, and 3 becomes the
        // minimum 7. Without a value a minimum of 5 gives 5.
        EXPECT_EQ(field.GetValue(), c.value);
        // A value that comes from the record does not count as a change.
        EXPECT_FALSE(field.IsValueModified());
        // First and last follow the limits unless the field's part sets them: a minimum of 7 gives
        // first 7, while the last value there is the 9 of the record.
        EXPECT_EQ(field.GetFirst(), c.first);
        EXPECT_EQ(field.GetLast(), c.last);
        EXPECT_EQ(field.GetSpinStep(), c.step);
        if (c.text)
        {
            EXPECT_EQ(Text(field), c.text);
        }
        EXPECT_TRUE(field.IsVisible());
        ExpectStackClosed();
    }
}

TEST_F(FormatterResTest, CurrencyDigitsComeFromTheInternationalNotTheDigitField)
{
    // Read from a field without a record, since the default depends on the application's settings.
    // The first case asks for two digits more, so a digit field that took effect would show.
    const USHORT appDigits = CurrencyField(m_appWindow.get()).GetDecimalDigits();
    const struct
    {
        Bytes formatter;
        USHORT digits;
    } cases[] = {
        {B().W(0x10).W(appDigits + 2).b, appDigits},
        {B().W(0x18).R(Intl(2, 3)).W(4).b, 3},
    };
    for (const auto& c : cases)
    {
        Serve(WINDOW_CURRENCYFIELD, FieldRecord(1, WINDOW_CURRENCYFIELD, c.formatter, B().W(1).L(-4).b));
        CurrencyField field(m_appWindow.get(), ResId(1));
        EXPECT_EQ(field.GetDecimalDigits(), c.digits);
        // The digit word has no effect but is still read: if it were left in the record, the
        // field's part would start at the wrong place and not give -4.
        EXPECT_EQ(field.GetFirst(), -4);
    }
}

TEST_F(FormatterResTest, MetricRecordFollowsTheNumericOne)
{
    // The numeric part ends after 900. The 3 then opens the metric part with its own flags, 1 for
    // the unit and 2 for the custom text.
    const Bytes formatter = B().W(0x2).L(900).W(3).W(13).T("pts").b;
    Serve(WINDOW_METRICFIELD, FieldRecord(1, WINDOW_METRICFIELD, formatter, B().W(1).L(250).b));
    MetricField field(m_appWindow.get(), ResId(1));
    EXPECT_EQ(field.GetMax(), 900);
    EXPECT_EQ(static_cast<LONG>(field.GetUnit()), 13);
    EXPECT_EQ(tools::Std(field.GetCustomUnitText()), "pts");
    EXPECT_EQ(field.GetFirst(), 250);
    // No last value is given, so it is the maximum.
    EXPECT_EQ(field.GetLast(), 900);

    // The metric flags 2 announce only the text, so the unit stays at FUNIT_NONE.
    Serve(WINDOW_METRICFIELD, FieldRecord(1, WINDOW_METRICFIELD, B().W(0).W(2).T("ell").b, B().W(0).b));
    MetricField custom(m_appWindow.get(), ResId(1));
    EXPECT_EQ(custom.GetUnit(), FUNIT_NONE);
    EXPECT_EQ(tools::Std(custom.GetCustomUnitText()), "ell");
    ExpectStackClosed();
}

TEST_F(FormatterResTest, LongCurrencyRecordGivesBigIntLimitsAndSteps)
{
    // Taken from a field without a record, to compare with one whose record sets no maximum.
    const BigInt defaultMax = LongCurrencyField(m_appWindow.get()).GetMax();
    // All six flags are set: minimum -5, maximum 1000000, strict, International, 4 digits and the
    // value 2000000, which is above the maximum and is cut to it.
    const Bytes formatter = B().W(0x3F).L(-5).L(1000000).W(1).R(Intl(2, 1)).W(4).L(2000000).b;
    Serve(WINDOW_LONGCURRENCYFIELD,
          FieldRecord(1, WINDOW_LONGCURRENCYFIELD, formatter, B().W(7).L(1).L(999).L(25).b));
    LongCurrencyField field(m_appWindow.get(), ResId(1));
    EXPECT_EQ(field.GetMin(), BigInt(static_cast<LONG>(-5)));
    EXPECT_EQ(field.GetMax(), BigInt(static_cast<LONG>(1000000)));
    EXPECT_TRUE(field.IsStrictFormat());
    // Here the digit field wins over the International's currency digits, unlike in CurrencyField.
    EXPECT_EQ(field.GetDecimalDigits(), 4);
    EXPECT_EQ(field.GetValue(), BigInt(static_cast<LONG>(1000000)));
    EXPECT_EQ(field.GetFirst(), BigInt(static_cast<LONG>(1)));
    EXPECT_EQ(field.GetLast(), BigInt(static_cast<LONG>(999)));
    EXPECT_EQ(field.GetSpinStep(), BigInt(static_cast<LONG>(25)));

    Serve(WINDOW_LONGCURRENCYFIELD,
          FieldRecord(1, WINDOW_LONGCURRENCYFIELD, B().W(0x8).R(Intl(2, 1)).b, B().W(0).b));
    LongCurrencyField intl(m_appWindow.get(), ResId(1));
    EXPECT_EQ(intl.GetDecimalDigits(), 1) << "the nested International's currency digits";
    EXPECT_EQ(intl.GetMax(), defaultMax);
    EXPECT_EQ(intl.GetLast(), defaultMax);

    // 40 digits are too many by either way, the digit field or the nested International, and both
    // end at the same upper limit.
    for (const Bytes& digits : {B().W(0x10).W(40).b, B().W(0x8).R(Intl(2, 40)).b})
    {
        Serve(WINDOW_LONGCURRENCYFIELD, FieldRecord(1, WINDOW_LONGCURRENCYFIELD, digits, B().W(0).b));
        LongCurrencyField many(m_appWindow.get(), ResId(1));
        EXPECT_EQ(many.GetDecimalDigits(), FORMAT_MAX_DIGITS) << "as many digits as SetDecimalDigits allows";
    }
    ExpectStackClosed();
}

TEST_F(FormatterResTest, PatternRecordFitsTheLiteralMaskAndShowsIt)
{
    // The flags are 1 strict, 2 edit mask and 4 literal mask. The literal mask is brought to the
    // length of the edit mask: "AB" gets two spaces for "LLLL", and with "NN" alone it is two
    // spaces.
    const struct
    {
        Bytes formatter;
        BOOL strict;
        const char* edit;
        const char* literal;
    } cases[] = {
        {B().W(7).W(1).T("LLLL").T("AB").b, TRUE, "LLLL", "AB  "},
        {B().W(2).T("NN").b, FALSE, "NN", "  "},
        {B().W(4).T("xy").b, FALSE, "", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.edit);
        Serve(WINDOW_PATTERNFIELD, FieldRecord(1, WINDOW_PATTERNFIELD, c.formatter, B().b));
        PatternField field(m_appWindow.get(), ResId(1));
        EXPECT_EQ(field.IsStrictFormat(), c.strict);
        EXPECT_EQ(tools::Std(field.GetEditMask()), c.edit);
        EXPECT_EQ(tools::Std(field.GetLiteralMask()), c.literal);
        // No value is set, so the field shows the bare literal mask.
        EXPECT_EQ(Text(field), c.literal);
    }
}

TEST_F(FormatterResTest, DateRecordGivesRangeFormatAndClampedValue)
{
    // After the two limits come the words for the long format, off, and for strict, on, then the
    // International and the value. 5 May 2010 lies after the maximum, so the field has to show 31
    // December 1999.
    const Bytes formatter = B().W(0x3F)
                                .R(DateRec(1990, 1, 1))
                                .R(DateRec(1999, 12, 31))
                                .W(0)
                                .W(1)
                                .R(Intl(2, 2))
                                .R(DateRec(2010, 5, 5))
                                .b;
    Serve(WINDOW_DATEFIELD, FieldRecord(1, WINDOW_DATEFIELD, formatter,
                                        B().W(3).R(DateRec(1995, 1, 1)).R(DateRec(1998, 1, 1)).b));
    DateField field(m_appWindow.get(), ResId(1));
    // GetDate gives the date as one number, year * 10000 + month * 100 + day.
    EXPECT_EQ(field.GetMin().GetDate(), 19900101u);
    EXPECT_EQ(field.GetMax().GetDate(), 19991231u);
    EXPECT_FALSE(field.IsLongFormat());
    EXPECT_TRUE(field.IsStrictFormat());
    EXPECT_EQ(field.GetDate().GetDate(), 19991231u);
    // The order and separators depend on the settings, so the expected text is made with the
    // field's own International.
    EXPECT_EQ(Text(field), tools::Std(field.GetInternational().GetDate(Date(31, 12, 1999))));
    EXPECT_EQ(field.GetFirst().GetDate(), 19950101u);
    EXPECT_EQ(field.GetLast().GetDate(), 19980101u);

    Serve(WINDOW_DATEFIELD, FieldRecord(1, WINDOW_DATEFIELD, B().W(0x4).W(1).b, B().W(0).b));
    DateField longForm(m_appWindow.get(), ResId(1));
    EXPECT_TRUE(longForm.IsLongFormat());
    EXPECT_EQ(Text(longForm), tools::Std(longForm.GetInternational().GetLongDate(longForm.GetDate())));
    // Without a maximum in the record the last date is 31 December 9999.
    EXPECT_EQ(longForm.GetLast().GetDate(), 99991231u);
    ExpectStackClosed();
}

TEST_F(FormatterResTest, TimeRecordGivesRangeFormatDurationAndClampedValue)
{
    // 0x5F leaves out the flag 0x20, so no International stands before the value. The words after
    // TIMEF_SEC are duration and strict, and 22:15 is cut to the maximum 20:00.
    const Bytes formatter =
        B().W(0x5F).R(TimeRec(1, 0)).R(TimeRec(20, 0)).W(TIMEF_SEC).W(1).W(1).R(TimeRec(22, 15)).b;
    Serve(WINDOW_TIMEFIELD,
          FieldRecord(1, WINDOW_TIMEFIELD, formatter, B().W(3).R(TimeRec(2, 0)).R(TimeRec(19, 30)).b));
    TimeField field(m_appWindow.get(), ResId(1));
    EXPECT_EQ(field.GetMin().GetTime(), Time(1, 0).GetTime());
    EXPECT_EQ(field.GetMax().GetTime(), Time(20, 0).GetTime());
    EXPECT_EQ(field.GetFormat(), TIMEF_SEC);
    EXPECT_TRUE(field.IsDuration());
    EXPECT_TRUE(field.IsStrictFormat());
    EXPECT_EQ(field.GetTime().GetTime(), Time(20, 0).GetTime()) << "a duration keeps its afternoon hours";
    EXPECT_EQ(field.GetFirst().GetTime(), Time(2, 0).GetTime());
    EXPECT_EQ(field.GetLast().GetTime(), Time(19, 30).GetTime());
    ExpectStackClosed();
}

TEST_F(FormatterResTest, FreeStandingFormatterReadsItsOwnRecord)
{
    // This ResId points straight at the record's bytes, so no bundle is served, and the bytes must
    // exist while the formatter reads them. 0x13 stands for minimum, maximum and digits.
    const Bytes record = Record(0, RSC_RESOURCE, B().W(0x13).L(-3).L(3).W(2).b);
    NumericFormatter formatter{ResId(record.data())};
    EXPECT_EQ(formatter.GetMin(), -3);
    EXPECT_EQ(formatter.GetMax(), 3);
    EXPECT_EQ(formatter.GetDecimalDigits(), 2);
    EXPECT_EQ(formatter.GetValue(), 0) << "without a field";
    ExpectStackClosed();
}

TEST_F(FormatterResTest, DialogRecordMakesItsFormattedFields)
{
    const Bytes number = FieldRecord(2, WINDOW_NUMERICFIELD, B().W(0x23).L(1).L(99).L(42).b, B().W(0).b);
    const Bytes date = FieldRecord(3, WINDOW_DATEFIELD, B().W(0x20).R(DateRec(1996, 6, 20)).b, B().W(0).b);
    // A box without entries: the entry count 0 is still read before the formatter's part.
    const Bytes days = BoxRecord(4, WINDOW_DATEBOX, {}, B().W(0x20).R(DateRec(1996, 6, 21)).b);
    // The 3 passed to Fields goes with the three child records; change both together.
    const Bytes dialog =
        Record(1, WINDOW_MODALDIALOG, Fields(WB_MOVEABLE | WB_CLOSEABLE, 0, 0, 240, 140, 3, "Pages"),
               {number, date, days});
    Serve(WINDOW_MODALDIALOG, dialog);
    ModalDialog dlg(m_appWindow.get(), ResId(1));
    ASSERT_EQ(dlg.GetChildCount(), 3);
    // The casts show that the type in each child record made the right class, in the order of the
    // records.
    auto* pages = dynamic_cast<NumericField*>(dlg.GetChild(0));
    auto* day = dynamic_cast<DateField*>(dlg.GetChild(1));
    ASSERT_TRUE(pages && day);
    EXPECT_EQ(pages->GetValue(), 42);
    EXPECT_EQ(Text(*pages), "42");
    // Not in the record, so taken from the maximum.
    EXPECT_EQ(pages->GetLast(), 99);
    EXPECT_EQ(day->GetDate().GetDate(), 19960620u);
    auto* dayBox = dynamic_cast<DateBox*>(dlg.GetChild(2));
    ASSERT_TRUE(dayBox);
    EXPECT_EQ(dayBox->GetDate().GetDate(), 19960621u);
    ExpectStackClosed();
}

TEST_F(FormatterResTest, BoxRecordsReadTheFormatterBehindTheEntries)
{
    Serve(WINDOW_NUMERICBOX, BoxRecord(1, WINDOW_NUMERICBOX, {"2", "40"}, B().W(0x23).L(1).L(30).L(3).b));
    NumericBox numbers(m_appWindow.get(), ResId(1));
    EXPECT_EQ(numbers.GetMax(), 30);
    // The box's own value, from the formatter's part. GetValue with an argument reads an entry
    // instead.
    EXPECT_EQ(numbers.GetValue(), 3);
    EXPECT_EQ(Text(numbers), "3");
    ASSERT_EQ(numbers.GetEntryCount(), 2);
    // 40 is above the maximum 30, but the limit applies to the box's value only.
    EXPECT_EQ(numbers.GetValue(1), 40) << "entries are not clamped";

    Serve(WINDOW_TIMEBOX,
          BoxRecord(1, WINDOW_TIMEBOX, {"1:00"}, B().W(0x4A).R(TimeRec(99, 0)).W(1).R(TimeRec(30, 5)).b));
    TimeBox times(m_appWindow.get(), ResId(1));
    EXPECT_TRUE(times.IsDuration());
    // 30:05 is more than a day. It is kept because the record turns duration on and sets the
    // maximum to 99:00.
    EXPECT_EQ(times.GetTime().GetTime(), Time(30, 5).GetTime());

    Serve(WINDOW_PATTERNBOX, BoxRecord(1, WINDOW_PATTERNBOX, {}, B().W(6).T("NNLNN").T("__-__").b));
    PatternBox pattern(m_appWindow.get(), ResId(1));
    EXPECT_EQ(Text(pattern), "__-__");

    // 0x11 stands for minimum and digits. With 0 digits the entry "5" has the value 5.
    Serve(WINDOW_LONGCURRENCYBOX, BoxRecord(1, WINDOW_LONGCURRENCYBOX, {"5"}, B().W(0x11).L(-9).W(0).b));
    LongCurrencyBox amounts(m_appWindow.get(), ResId(1));
    EXPECT_EQ(amounts.GetMin(), BigInt(static_cast<LONG>(-9)));
    EXPECT_EQ(amounts.GetDecimalDigits(), 0);
    EXPECT_EQ(amounts.GetValue(0), BigInt(static_cast<LONG>(5)));
    ExpectStackClosed();
}
