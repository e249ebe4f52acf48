/*
 * Follows what a query document sends to its targets and when. Two recorders stand in as the
 * targets Writer and Calc and turn each call into one line of text, so a test can compare a whole
 * message or show that none was sent. The fixture registers both, opens a document and makes sure
 * its statement has run, because sending and several slot states depend on a successful run. The
 * later tests count runs started from the SQL dialog and check the document's views and columns.
 */
#include "dqa/DqaQueryDocSh.h"
#include "dqa/tests/DqaTestSupport.h"
#include "tools/containers/MultiSelection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A target that keeps what reaches it: per execute the slot and the items' which=value texts.
class Recorder : public FwDispatcher
{
public:
    // A recorded line reads slot/call mode/flags and then the items, such as 12214/0/2 12213=Calc.
    BOOL Execute(USHORT slotId, USHORT callMode, USHORT flags, const FwItem* const* args) override
    {
        std::string line =
            std::to_string(slotId) + "/" + std::to_string(callMode) + "/" + std::to_string(flags);
        // The arguments are an array that ends with a null pointer. The array itself may also be
        // null, which leaves the line without items.
        for (; args && *args; ++args)
            line += " " + std::to_string((*args)->Which()) + "=" + (*args)->GetValueText().GetStr();
        lines.push_back(line);
        return TRUE;
    }
    std::vector<std::string> lines;
};

// Asks for the state of one slot and puts it into a word. Disabled wins over a value; a slot that
// is neither disabled nor given an item counts as enabled.
std::string State(DqaQueryDocSh& document, USHORT slot)
{
    FwSlotStateSet states;
    states.Ask(slot);
    DqaQueryDocSh::GetState(&document, states);
    const FwItem* item = states.GetItem(slot);
    return states.IsDisabled(slot) ? "disabled" : item ? item->GetValueText().GetStr() : "enabled";
}
} // namespace

class DqaTransferTest : public DqaTest
{
public:
    void SetUp() override
    {
        DqaTest::SetUp();
        StoreDbfSource("Files", "files");
        object = std::make_unique<DqaObject>();
        // Writer is registered before Calc, and the tests rely on that order for the target chosen
        // at the start.
        object->AddTarget(String("Writer"), &writer);
        object->AddTarget(String("Calc"), &calc);
        const String files("Files");
        // The folder of this source has no tables, so the statement reads none.
        const String sql("SELECT 1 AS one");
        ASSERT_TRUE(object->ShowDataSource(nullptr, 0, 3, FALSE, &files, &sql, 0));
        document = object->GetQueryDocument();
        ASSERT_NE(document, nullptr);
        ASSERT_TRUE(document->IsExecuted());
    }
    void TearDown() override
    {
        // The object has the addresses of both recorders, so it goes first, while they still
        // exist.
        object.reset();
        DqaTest::TearDown();
    }

    Recorder writer;
    Recorder calc;
    std::unique_ptr<DqaObject> object;
    // Borrowed from the object and not deleted here; it must not be used once the object is gone.
    DqaQueryDocSh* document = nullptr;
};

TEST_F(DqaTransferTest, TheFirstTargetIsTakenAndSelectingItAgainSendsNothing)
{
    EXPECT_STREQ(object->GetSelectedTarget().GetStr(), "Writer")
        << "without a target name the first registered";
    // FALSE means that the selection did not change, not that the target is unknown.
    EXPECT_FALSE(document->SelectTarget(String("Writer"), TRUE));
    EXPECT_TRUE(writer.lines.empty());
    EXPECT_TRUE(document->SelectTarget(String("Calc"), TRUE));
    // The newly selected target gets the notice, with its own name as the only item.
    EXPECT_EQ(calc.lines, std::vector<std::string>{"12214/0/2 12213=Calc"});
    EXPECT_TRUE(object->SelectTarget(String("Writer")));
    EXPECT_EQ(writer.lines.size(), 0u) << "the module object selects without notice";
    object->RemoveTarget(String("Writer"));
    EXPECT_STREQ(object->GetSelectedTarget().GetStr(), "Calc") << "a removed target gives way to the first";
}

TEST_F(DqaTransferTest, RowsGoInAscendingOrderAndTheSlotsFollowTheSelection)
{
    // These three slots need chosen rows, while 12155 needs only a statement that has run, as the
    // end of this test shows.
    for (USHORT slot : {USHORT(12151), USHORT(12152), USHORT(12153)})
        EXPECT_EQ(State(*document, slot), "disabled") << slot << ": no rows chosen";
    EXPECT_EQ(State(*document, 12155), "enabled");
    EXPECT_EQ(State(*document, 12138), "Writer");
    MultiSelection rows(Range(0, 9));
    // Chosen out of order on purpose. The selection counts rows from 0 but the message counts from
    // 1 and ascending, so 4, 0, 2 is sent as 1;3;5.
    rows.Select(4);
    rows.Select(0);
    rows.Select(2);
    document->SetRowSelection(&rows);
    EXPECT_EQ(State(*document, 12152), "enabled");
    object->SendDataToTarget(12202, nullptr);
    ASSERT_EQ(writer.lines.size(), 1u);
    EXPECT_EQ(writer.lines[0],
              "12202/0/2 12204=Files 12213=Writer 12203=SELECT 1 AS one 12205=FALSE 12206=1;3;5 "
              "12209= 12207=0");
    document->SetSqlText(String("SELECT 2"));
    EXPECT_EQ(document->GetRowSelection(), nullptr) << "a new statement drops the row selection";

    document->SetSqlAndExecute(String("SELECT FROM"));
    EXPECT_FALSE(document->IsExecuted());
    EXPECT_EQ(document->GetStatus().GetKind(), DQA_STATUS_ENGINE);
    EXPECT_EQ(FwApp::Get().GetShownDialogs().size(), 1u) << "the failure was shown";
    EXPECT_EQ(State(*document, 12155), "disabled");
    // The result 0 and the unchanged line count together show that the call stopped before it
    // reached the target.
    EXPECT_EQ(document->SendDataToTarget(12201, nullptr), 0) << "nothing goes after a failed run";
    EXPECT_EQ(writer.lines.size(), 1u);
}

TEST_F(DqaTransferTest, TheSqlDialogRunsOnlyAChangedStatement)
{
    int runs = 0;
    struct Counter
    {
        int* runs;
        LONG Ran(void*)
        {
            ++*runs;
            return 0;
        }
    } counter{&runs};
    // Set only now, after the fixture's own run, so the count starts at 0 with the statement
    // already executed.
    object->SetAfterRunLink(Link::Create<&Counter::Ran>(&counter));
    document->ApplySqlDialog(String("SELECT 1 AS one"), FALSE);
    EXPECT_EQ(runs, 0) << "nothing changed";
    // Text and native flag are compared together, and a difference in either starts a run. The
    // next call changes the text and keeps the flag.
    document->ApplySqlDialog(String("SELECT 1 AS one"), TRUE);
    EXPECT_EQ(runs, 1) << "the native flag alone changed";
    EXPECT_TRUE(document->IsNativeSql());
    document->ApplySqlDialog(String("SELECT 2 AS two"), TRUE);
    EXPECT_EQ(runs, 2);
    EXPECT_STREQ(document->GetSqlText().GetStr(), "SELECT 2 AS two");
    // The slot shows the dialog (answered with OK unchanged in a scripted run).
    const FwItem* none[] = {nullptr};
    ASSERT_NE(object->GetQueryFrame(), nullptr);
    // The empty argument list still needs its closing null. The dialog comes back with the same
    // text and flag, so the slot reports success while the run count stays at 2.
    EXPECT_TRUE(object->GetQueryFrame()->GetDispatcher().Execute(12148, 0, 0, none));
    EXPECT_EQ(FwApp::Get().GetShownDialogs().back(), "SQL statement");
    EXPECT_EQ(runs, 2);
}

TEST_F(DqaTransferTest, ColumnsAndViewsOfTheDocument)
{
    std::vector<std::pair<USHORT, String>> views;
    document->FillViewList(views);
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0].first, 121);
    EXPECT_STREQ(views[0].second.GetStr(), "Browse view");
    EXPECT_EQ(views[1].first, 120);
    // A view number the document does not have gives 0 as its interface.
    EXPECT_EQ(document->GetViewInterfaceId(7), 0);

    FwItemSet* added = document->AddColumn();
    ASSERT_NE(added, nullptr);
    EXPECT_NE(added->GetItem(235, FALSE), nullptr) << "the default font attributes";
    // AddColumn returns the document's own set, the one GetColumn finds, so the caller must not
    // delete it.
    EXPECT_EQ(document->GetColumn(1), added);
    EXPECT_EQ(document->GetColumn(0), nullptr) << "columns count from 1";
    EXPECT_EQ(document->GetColumn(2), nullptr);
    document->SetViewKind(DQA_VIEW_DESIGN);
    EXPECT_EQ(document->GetColumnCount(), 0u) << "only the browse view has columns";
    document->SetViewKind(DQA_VIEW_BROWSE);
    // Switching to the design view only hid the column; it is there again when the browse view
    // returns.
    EXPECT_EQ(document->GetColumnCount(), 1u);
    EXPECT_EQ(document->GetCursorRow(), 0u) << "no cursor open";
    EXPECT_STREQ(document->GetDataSourceNames().GetStr(), "Files");
}
