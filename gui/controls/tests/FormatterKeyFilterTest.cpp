// The strict key filters of the numeric, date and time formatters.
#include <gtest/gtest.h>

#include "gui/app/KeyEvent.h"
#include "gui/controls/format/DateFormatter.h"
#include "gui/controls/format/NumericFormatter.h"
#include "gui/controls/format/TimeFormatter.h"
#include "gui/controls/tests/FormatTestSupport.h"

namespace
{
struct KeyCase
{
    USHORT code;
    char c;
    bool passes;
};

KeyEvent Key(const KeyCase& k)
{
    return KeyEvent(k.c, KeyCode(k.code));
}

TEST(FormatterKeyFilterTest, NumericStrictKeys)
{
    NumericFormatter f;
    f.SetInternational(CommaIntl());
    // Characters without a key code pass by what they are; keys of the function, cursor and
    // control groups (the point and comma keys among them) pass whatever they type.
    const KeyCase cases[] = {
        {0, '5', true},    {0, ',', true},           {0, '.', true}, // the thousands separator
        {0, '-', true},    {KEY_A, 'a', false},      {KEY_LEFT, 0, true},
        {KEY_F1, 0, true}, {KEY_BACKSPACE, 8, true}, {KEY_A | KEY_MOD1, 'c', false},
        {0, ';', false},   {KEY_POINT, ';', true},
    };
    EXPECT_TRUE(f.FilterNumericKey(Key({KEY_A, 'a', false}))); // strict off: everything passes
    f.SetStrictFormat(TRUE);
    for (const KeyCase& k : cases)
        EXPECT_EQ(f.FilterNumericKey(Key(k)), k.passes ? TRUE : FALSE) << k.code << " " << k.c;
    // Without grouping the thousands separator is no longer a number's key.
    International intl = CommaIntl();
    intl.EnableNumThousandSep(FALSE);
    f.SetInternational(intl);
    EXPECT_FALSE(f.FilterNumericKey(Key({0, '.', false})));
}

TEST(FormatterKeyFilterTest, DateAndTimeStrictKeys)
{
    International intl;
    intl.SetDateSep('.');
    intl.SetTimeSep(':');
    intl.SetTime100SecSep(',');
    DateFormatter date;
    date.SetInternational(intl);
    date.SetStrictFormat(TRUE);
    TimeFormatter time;
    time.SetInternational(intl);
    time.SetStrictFormat(TRUE);
    const struct
    {
        KeyCase key;
        bool date;
        bool time;
        bool time100; // hundredths form
        bool duration;
    } cases[] = {
        {{KEY_0 + 1, '1', true}, true, true, true, true}, {{0, '.', true}, true, false, false, false},
        {{0, ':', true}, false, true, true, true},        {{0, ',', true}, false, false, true, true},
        {{0, '-', true}, false, false, false, true},      {{KEY_A, 'a', true}, false, false, false, false},
        {{KEY_RIGHT, 0, true}, true, true, true, true},   {{KEY_A, 0, true}, false, false, false, false},
    };
    for (const auto& c : cases)
    {
        time.SetFormat(TIMEF_NONE);
        time.SetDuration(FALSE);
        EXPECT_EQ(date.FilterDateKey(Key(c.key)), c.date ? TRUE : FALSE) << c.key.c;
        EXPECT_EQ(time.FilterTimeKey(Key(c.key)), c.time ? TRUE : FALSE) << c.key.c;
        time.SetFormat(TIMEF_100TH_SEC);
        EXPECT_EQ(time.FilterTimeKey(Key(c.key)), c.time100 ? TRUE : FALSE) << c.key.c;
        time.SetDuration(TRUE);
        EXPECT_EQ(time.FilterTimeKey(Key(c.key)), c.duration ? TRUE : FALSE) << c.key.c;
    }
    // The long date form is not filtered: month names are typed there.
    date.SetLongFormat(TRUE);
    EXPECT_TRUE(date.FilterDateKey(Key({KEY_A, 'a', true})));
}
} // namespace
