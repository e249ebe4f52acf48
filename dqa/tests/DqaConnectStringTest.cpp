#include "dqa/DqaConnectString.h"
#include "dqa/host/engine/DqdbKeyList.h"
#include "dqa/host/fw/FwItem.h"
#include "dqa/host/fw/FwItemSet.h"

#include <gtest/gtest.h>

namespace
{
String Rebuilt(const char* connect)
{
    FwItemSet set(DqaConnectString::GetPool());
    DqaConnectString::ParseConnectString(String(connect), set);
    return DqaConnectString::BuildConnectString(set);
}

struct RoundTrip
{
    const char* stored;
    const char* written;
};

class ConnectStrings : public ::testing::TestWithParam<RoundTrip>
{
};

TEST_P(ConnectStrings, ParseThenBuild)
{
    EXPECT_STREQ(Rebuilt(GetParam().stored).GetStr(), GetParam().written) << GetParam().stored;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectStrings,
    ::testing::Values(
        // What a string leaves out reads as empty or false, never as the dialog's default.
        RoundTrip{"typ=DBF;dsn=C:\\DATA\\ADR.DBF",
                  "typ=DBF;dsn=C:\\DATA\\ADR.DBF;isdir=false;dbase4=false;deleted=false;"},
        RoundTrip{"dsn=x;typ=dbf;deleted;dbase4=false;table=ADR;charset=ANSI",
                  "typ=dbf;dsn=x;charset=ANSI;isdir=false;table=ADR;dbase4=false;deleted;"},
        // A ';' delimiter goes out as its number; "9" reads as the tab, a letter as itself.
        RoundTrip{"typ=TXT;dsn=a.txt;hdr;del=59;str=9;datesep=/;decdel=,;timedel=:",
                  "typ=TXT;dsn=a.txt;fix=false;hdr;del=59;str=9;datesep=47;datezero=false;datefour=false;"
                  "timedel=58;"
                  "decdel=44;isdir=false;"},
        // A character of 0 (an empty value) is not written at all.
        RoundTrip{"typ=TXT;dsn=a;del=;thodel=",
                  "typ=TXT;dsn=a;fix=false;hdr=false;datezero=false;datefour=false;isdir=false;"},
        // An ODBC password without the tick is stored as the placeholder; pairs that ODBC does not
        // allow ride in the options, at the options' place.
        RoundTrip{"typ=ODBC;dsn=Sales;uid=joe;pwd=secret;isdir=false;DRIVER=x.so",
                  "typ=ODBC;dsn=Sales;uid=joe;isdir=false;DRIVER=x.so;pwd=*;"},
        // Values holding ';' stay one value.
        RoundTrip{"typ=DBF;dsn=\"C:\\a;typ=ODBC\";table=\"T;x\"",
                  "typ=DBF;dsn=\"C:\\a;typ=ODBC\";isdir=false;table=\"T;x\";dbase4=false;deleted=false;"},
        RoundTrip{"typ=ODBC;dsn=S;pwd=*", "typ=ODBC;dsn=S;pwd=*;"}));

TEST(ConnectString, TheDialogDefaultsWriteTheBareTrueFlags)
{
    FwItemSet set(DqaConnectString::GetPool());
    set.Put(FwStringItem(DQA_KEY_DSN, String("C:\\DATA\\ADR.DBF")));
    EXPECT_STREQ(DqaConnectString::BuildConnectString(set).GetStr(),
                 "typ=DBF;dsn=C:\\DATA\\ADR.DBF;charset=IBMPC;isdir=false;dbase4=false;deleted;");
    set.Put(FwStringItem(DQA_KEY_TYP, String("TXT")));
    EXPECT_STREQ(
        DqaConnectString::BuildConnectString(set).GetStr(),
        "typ=TXT;dsn=C:\\DATA\\ADR.DBF;charset=IBMPC;fix=false;hdr;del=59;str=34;datedir=DMY;datesep=46;"
        "datezero=false;datefour=false;timedel=58;decdel=46;isdir=false;thodel=44;");
}

TEST(ConnectString, OptionsHoldThePairsTheDriverDoesNotTake)
{
    FwItemSet set(DqaConnectString::GetPool());
    DqaConnectString::ParseConnectString(String("typ=ODBC;dsn=S;isdir=false;Port=5432;pwdsave"), set);
    const auto* options = dynamic_cast<const FwStringItem*>(set.Get(DQA_KEY_OPTIONS));
    ASSERT_NE(options, nullptr);
    EXPECT_STREQ(options->GetValue().GetStr(), "isdir=false;Port=5432;pwdsave");
    // The tick is never read from a string.
    const auto* save = dynamic_cast<const FwBoolItem*>(set.Get(DQA_KEY_PWDSAVE));
    EXPECT_FALSE(save->GetValue());
    FwItemSet none(DqaConnectString::GetPool());
    DqaConnectString::ParseConnectString(String("typ=;a=1;b"), none);
    EXPECT_STREQ(dynamic_cast<const FwStringItem*>(none.Get(DQA_KEY_OPTIONS))->GetValue().GetStr(),
                 "typ=;a=1;b");
    // A type outside the list allows no key: nothing is built.
    none.Put(FwStringItem(DQA_KEY_TYP, String("XYZ")));
    EXPECT_STREQ(DqaConnectString::BuildConnectString(none).GetStr(), "");
}

TEST(ConnectString, ARememberedPasswordGoesAtThePlaceOfTheTick)
{
    FwItemSet set(DqaConnectString::GetPool());
    DqaConnectString::ParseConnectString(String("typ=ODBC;dsn=S;table=T"), set);
    set.Put(FwStringItem(DQA_KEY_PWD, String("p;w\"d")));
    set.Put(FwBoolItem(DQA_KEY_PWDSAVE, TRUE));
    const String written = DqaConnectString::BuildConnectString(set);
    EXPECT_STREQ(written.GetStr(), "typ=ODBC;dsn=S;table=T;pwd=\"p;w\"\"d\";");
    EXPECT_STREQ(DqdbKeyList(written).GetText(String("pwd")).GetStr(), "p;w\"d");
    // Editing it again starts without the tick: saving then keeps only the placeholder.
    EXPECT_STREQ(Rebuilt(written.GetStr()).GetStr(), "typ=ODBC;dsn=S;table=T;pwd=*;");
}

TEST(ConnectString, DriverTypesAndTheirKeys)
{
    struct Case
    {
        const char* type;
        USHORT index;
    } cases[] = {{"ODBC", 1}, {"dbf", 2}, {"Txt", 3}, {"DB2", 4},     {"WSQL", 5},
                 {"FMK", 6},  {"", 0},    {"DB", 0},  {"ODBC;DBF", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(DqaConnectString::GetDriverTypeIndex(String(c.type)), c.index) << c.type;
    EXPECT_TRUE(DqaConnectString::IsOptionForDriverType(1, DQA_KEY_PWDSAVE));
    EXPECT_FALSE(DqaConnectString::IsOptionForDriverType(2, DQA_KEY_PWD));
    EXPECT_TRUE(DqaConnectString::IsOptionForDriverType(3, DQA_KEY_THODEL));
    EXPECT_FALSE(DqaConnectString::IsOptionForDriverType(0, DQA_KEY_TYP));
    EXPECT_FALSE(DqaConnectString::IsOptionForDriverType(7, DQA_KEY_TYP));
}
} // namespace
