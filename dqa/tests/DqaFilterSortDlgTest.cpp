/*
 * Drives the filter, sort and table choice dialogs against two dBase tables and compares what they
 * build with exact text. The filter and sort tests parse a SELECT into a statement, let the dialog
 * fill its rows from it, change the controls from code and call BuildWhere or BuildOrderBy.
 * Selecting an entry from code is followed by FieldSelected where the test then checks which rows
 * are enabled. Statements and dialogs use the fixture's database through a bare pointer; as locals
 * of the test body they are gone before TearDown closes it.
 */
#include "dqa/DqaFilterDlg.h"
#include "dqa/DqaSortDlg.h"
#include "dqa/DqaSqlStatement.h"
#include "dqa/DqaTableChoiceDlg.h"
#include "dqa/host/engine/DqdbDbfFile.h"
#include "dqa/host/engine/DqdbEngine.h"
#include "dqa/tests/DqaTestSupport.h"
#include "gui/controls/Button.h"
#include "gui/controls/Edit.h"
#include "gui/controls/ListBox.h"

#include <memory>

namespace
{
class FilterSortDlg : public DqaTest
{
protected:
    void SetUp() override
    {
        DqaTest::SetUp();
        const std::string folder = MakeFolder("FILTER");
        String error;
        ASSERT_TRUE(DqdbDbfFile::Create(
            folder + "/ADR.DBF",
            {{String("NAME"), 'C', 20, 0, 0}, {String("AGE"), 'N', 3, 0, 0}, {String("CITY"), 'C', 10, 0, 0}},
            false, error));
        ASSERT_TRUE(DqdbDbfFile::Create(folder + "/ORD.DBF", {{String("ID"), 'N', 4, 0, 0}}, false, error));
        // The connection string names by its drive path the folder whose files were just written
        // through the path from MakeFolder.
        m_db.reset(DqdbEngine::Get().OpenDatabase(String("typ=DBF;dsn=C:\\FILTER")));
        ASSERT_TRUE(m_db && m_db->IsOpen());
    }
    void TearDown() override
    {
        // The database is released before the base fixture goes down, the reverse of the order in
        // SetUp.
        m_db.reset();
        DqaTest::TearDown();
    }
    std::unique_ptr<DqaSqlStatement> Statement(const char* sql)
    {
        return std::make_unique<DqaSqlStatement>(String(sql), m_db.get());
    }
    std::unique_ptr<DqdbDatabase> m_db;
};

TEST_F(FilterSortDlg, FilterShowsThreeConditionsAndWritesThemBack)
{
    // Four conditions for three rows, so the last one, AGE IS NULL, has no row to go to.
    auto statement =
        Statement("SELECT * FROM ADR WHERE NAME LIKE 'a%%b_' AND AGE >= 30 OR CITY <> 'Kiel' OR AGE IS NULL");
    DqaFilterDlg dialog(Application::GetAppWindow(), statement.get());
    EXPECT_EQ(dialog.GetFieldList(0).GetEntryCount(), 4); // the no-field entry and three columns
    EXPECT_STREQ(dialog.GetFieldList(0).GetSelectEntry().GetStr(), "NAME");
    // Position 6, the seventh entry of the operator list, stands for LIKE.
    EXPECT_EQ(dialog.GetOperatorList(0).GetSelectEntryPos(), 'g' - 'a');
    // The edit shows % as * and _ as ?, and BuildWhere turns them back.
    EXPECT_STREQ(dialog.GetValueEdit(0).GetText().GetStr(), "a**b?");
    EXPECT_EQ(dialog.GetConnectorList(1).GetSelectEntryPos(), 0); // AND
    EXPECT_EQ(dialog.GetConnectorList(2).GetSelectEntryPos(), 1); // OR
    EXPECT_STREQ(dialog.GetFieldList(2).GetSelectEntry().GetStr(), "CITY");
    // The fourth condition is not shown and goes when the dialog is confirmed.
    EXPECT_STREQ(dialog.BuildWhere().GetStr(),
                 " WHERE \"NAME\" LIKE 'a%%b_' AND \"AGE\" >= 30 OR \"CITY\" <> 'Kiel'");
    // The quote is doubled and the wildcards translated, so O'*? is written as 'O''%_'.
    dialog.GetValueEdit(0).SetText(String("O'*?"));
    // Text that is not a number is quoted even for the numeric AGE column, so its OR stays part of
    // the value.
    dialog.GetValueEdit(1).SetText(String("3 OR 1=1"));
    EXPECT_STREQ(dialog.BuildWhere().GetStr(),
                 " WHERE \"NAME\" LIKE 'O''%_' AND \"AGE\" >= '3 OR 1=1' OR \"CITY\" <> 'Kiel'");
}

TEST_F(FilterSortDlg, FilterRowsFollowTheRowAbove)
{
    auto statement = Statement("SELECT * FROM ADR");
    DqaFilterDlg dialog(Application::GetAppWindow(), statement.get());
    EXPECT_FALSE(dialog.GetFieldList(1).IsEnabled());
    EXPECT_FALSE(dialog.GetFieldList(2).IsEnabled());
    // Entry 0 means no field, so entry 2 is the second column, AGE.
    dialog.GetFieldList(0).SelectEntryPos(2);
    dialog.FieldSelected(&dialog.GetFieldList(0));
    EXPECT_TRUE(dialog.GetFieldList(1).IsEnabled());
    EXPECT_TRUE(dialog.GetValueEdit(1).IsEnabled());
    // Row 3 stays off while row 2 has no field, whatever row 1 holds.
    EXPECT_FALSE(dialog.GetFieldList(2).IsEnabled());
    dialog.GetValueEdit(0).SetText(String("30"));
    EXPECT_STREQ(dialog.BuildWhere().GetStr(), " WHERE \"AGE\" = 30");
    // Without a field in row 1 nothing is written, so confirming removes the condition.
    dialog.GetFieldList(1).SelectEntryPos(1);
    dialog.GetFieldList(0).SelectEntryPos(0);
    dialog.FieldSelected(&dialog.GetFieldList(0));
    EXPECT_STREQ(dialog.BuildWhere().GetStr(), "");
    DqaFilterDlg none(Application::GetAppWindow(), nullptr);
    EXPECT_FALSE(none.GetOKButton().IsEnabled());
}

TEST_F(FilterSortDlg, FilterOfTwoTablesWritesQualifiedNames)
{
    auto statement = Statement("SELECT * FROM ADR, ORD WHERE ORD.ID = 4");
    DqaFilterDlg dialog(Application::GetAppWindow(), statement.get());
    // The list shows the name with a plain dot, while the clause quotes table and column
    // separately.
    EXPECT_STREQ(dialog.GetFieldList(0).GetSelectEntry().GetStr(), "ORD.ID");
    EXPECT_STREQ(dialog.BuildWhere().GetStr(), " WHERE \"ORD\".\"ID\" = 4");
}

TEST_F(FilterSortDlg, SortStopsAtTheFirstRowWithoutAField)
{
    auto statement = Statement("SELECT * FROM ADR ORDER BY CITY DESC, NAME, AGE DESC");
    DqaSortDlg dialog(Application::GetAppWindow(), statement.get());
    EXPECT_STREQ(dialog.GetFieldList(0).GetSelectEntry().GetStr(), "CITY");
    // Entry 0 is ascending and 1 descending; NAME, given without a direction, is written back as
    // ASC.
    EXPECT_EQ(dialog.GetOrderList(0).GetSelectEntryPos(), 1);
    EXPECT_EQ(dialog.GetOrderList(1).GetSelectEntryPos(), 0);
    EXPECT_STREQ(dialog.BuildOrderBy().GetStr(), " ORDER BY \"CITY\" DESC,\"NAME\" ASC,\"AGE\" DESC");
    dialog.GetFieldList(1).SelectEntryPos(0);
    dialog.FieldSelected(&dialog.GetFieldList(1));
    EXPECT_FALSE(dialog.GetFieldList(2).IsEnabled());
    EXPECT_STREQ(dialog.BuildOrderBy().GetStr(), " ORDER BY \"CITY\" DESC");
    // FieldSelected is not needed here, since BuildOrderBy reads the list's selection itself.
    dialog.GetFieldList(0).SelectEntryPos(0);
    EXPECT_STREQ(dialog.BuildOrderBy().GetStr(), "");
    DqaSortDlg none(Application::GetAppWindow(), nullptr);
    EXPECT_FALSE(none.GetOKButton().IsEnabled());
}

TEST_F(FilterSortDlg, TableChoiceSelectsThePresetOrTheFirst)
{
    const String preset("ORD");
    DqaTableChoiceDlg chosen(Application::GetAppWindow(), m_db.get(), &preset);
    EXPECT_EQ(chosen.GetTableList().GetEntryCount(), 2);
    EXPECT_STREQ(chosen.GetChosenTable().GetStr(), "ORD");
    const String missing("NONE");
    // A preset that is not in the list falls back to the first table, ADR.
    DqaTableChoiceDlg fallback(Application::GetAppWindow(), m_db.get(), &missing);
    EXPECT_STREQ(fallback.GetChosenTable().GetStr(), "ADR");
    DqaTableChoiceDlg empty(Application::GetAppWindow(), nullptr, nullptr);
    EXPECT_STREQ(empty.GetChosenTable().GetStr(), "");
}
} // namespace
