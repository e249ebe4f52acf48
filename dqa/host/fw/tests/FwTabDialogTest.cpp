// The framework's tab dialog: pages made on demand (also when the user turns to them), reset
// from the input set, filling the output set only with what changed, and removed pages made
// anew with their own values.
#include "dqa/host/fw/FwTabDialog.h"

#include "dqa/host/fw/FwItemPool.h"
#include "gui/app/MessBox.h"
#include "gui/app/tests/AppTestSupport.h"
#include "gui/controls/Button.h"
#include "gui/controls/Edit.h"
#include "gui/controls/TabControl.h"
#include "os2/pm/WinControls.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
// Pages made, counted by id, and below it the order of Reset and FillItemSet calls. They are
// global because the dialog makes pages through plain functions, which carry no state of their
// own.
std::map<USHORT, int> g_made;
std::vector<std::string> g_log;

// One edit showing the string item of its own which-id (= the page id).
class EditPage : public FwTabPage
{
public:
    EditPage(Window* parent, const FwItemSet& set, USHORT which)
        : FwTabPage(parent, set), m_which(which), m_edit(this)
    {
        m_edit.SetPosSizePixel(Point(10, 10), Size(200, 22));
        // Hands the edit's change report to the base page. FillItemSet relies on it: a page that
        // counts as unmodified returns before it looks at the text.
        m_edit.SetModifyHdl(Link::Create<&FwTabPage::ControlChanged>(static_cast<FwTabPage*>(this)));
        m_edit.Show();
    }
    // Keeps the text it shows in m_shown, so that FillItemSet can tell a real change from a value
    // typed back. Get also supplies the pool's default, as for page 3, whose item is not in the
    // input set.
    void Reset(const FwItemSet& set) override
    {
        g_log.push_back("reset " + std::to_string(m_which));
        m_shown = static_cast<const FwStringItem*>(set.Get(m_which))->GetValue();
        m_edit.SetText(m_shown);
    }
    // Answers two things: the return value says whether the page was touched, the set receives an
    // item only if the text differs. Typing "three" over "three" returns TRUE and puts nothing.
    BOOL FillItemSet(FwItemSet& set) override
    {
        g_log.push_back("fill " + std::to_string(m_which));
        if (!IsModified())
            return FALSE;
        if (!(m_edit.GetText() == m_shown))
            set.Put(FwStringItem(m_which, m_edit.GetText()));
        return TRUE;
    }
    // What typing does: the text and the control's change report.
    void Type(const char* text)
    {
        m_edit.SetText(String(text));
        m_edit.Modify();
    }

private:
    USHORT m_which;
    Edit m_edit;
    String m_shown;
};

// The id is a template argument because AddTabPage takes a plain function, which could not be told
// otherwise which page it makes.
template <USHORT Which> FwTabPage* Create(Window* parent, const FwItemSet& set)
{
    ++g_made[Which];
    return new EditPage(parent, set, Which);
}

// One range from 2 to 2; the 0 ends the list.
const USHORT kRanges2[] = {2, 2, 0};
const USHORT* Ranges2()
{
    return kRanges2;
}

class FwTabDialogTest : public apptest::AppTest
{
protected:
    void SetUp() override
    {
        apptest::AppTest::SetUp();
        MakeAppWindow();
        g_made.clear();
        g_log.clear();
    }
    void TearDown() override
    {
        m_set.reset();
        apptest::AppTest::TearDown();
    }
    // Pages 1, 2 and 3 over a set holding "one" for 1 ("" and "three" are the pool's defaults).
    std::unique_ptr<FwTabDialog> Make()
    {
        // Replaces the set an earlier dialog was built on, so a test keeps only one dialog from
        // Make at a time.
        m_set = std::make_unique<FwItemSet>(m_pool);
        m_set->Put(FwStringItem(1, String("one")));
        auto dialog = std::make_unique<FwTabDialog>(m_appWindow.get(), *m_set, String("Pages"));
        dialog->AddTabPage(1, String("First"), &Create<1>);
        dialog->AddTabPage(2, String("Second"), &Create<2>, &Ranges2);
        dialog->AddTabPage(3, String("Third"), &Create<3>);
        return dialog;
    }
    // The page must have been made already, by turning to it or by running the dialog, as the
    // pointer is used unchecked. The cast holds because Create makes nothing but EditPage.
    static EditPage& Page(FwTabDialog& dialog, USHORT id)
    {
        return *static_cast<EditPage*>(dialog.GetTabPage(id));
    }

    // The order of these members matters: the list points to the defaults, the pool to the list,
    // and the set to the pool, so each is built after what it uses and destroyed before it.
    FwStringItem m_defaults[3] = {FwStringItem(1), FwStringItem(2), FwStringItem(3, String("three"))};
    FwItem* const m_defaultList[3] = {&m_defaults[0], &m_defaults[1], &m_defaults[2]};
    FwItemPool m_pool{String("pages"), 1, 3, m_defaultList, nullptr, 0};
    std::unique_ptr<FwItemSet> m_set;
};

// Writes the items found as "1=uno;2=two;". An id with no item in the output set adds nothing, so
// defaults do not show up.
std::string Output(const FwTabDialog& dialog)
{
    std::string text;
    for (USHORT which = 1; which <= 3; ++which)
        if (const FwItem* item = dialog.GetOutputItemSet().GetItem(which, FALSE))
            text += std::to_string(which) + "=" +
                    static_cast<const FwStringItem*>(item)->GetValue().GetStr() + ";";
    return text;
}

TEST_F(FwTabDialogTest, PagesAreMadeWhenShownAndPutOnlyWhatChanged)
{
    const struct
    {
        const char* name;
        std::function<void(FwTabDialog&)> act;
        std::map<USHORT, int> made;
        const char* output;
        BOOL changed;
    } cases[] = {
        {"nothing shown", [](FwTabDialog&) {}, {}, "", FALSE},
        {"the first page shown and left alone",
         [](FwTabDialog& d) { d.SetCurPageId(1); },
         {{1, 1}},
         "",
         FALSE},
        {"a typed value",
         [](FwTabDialog& d)
         {
             d.SetCurPageId(1);
             Page(d, 1).Type("uno");
         },
         {{1, 1}},
         "1=uno;",
         TRUE},
        {"typed back to what was shown: modified, nothing put",
         [](FwTabDialog& d)
         {
             d.SetCurPageId(3);
             Page(d, 3).Type("three");
         },
         {{3, 1}},
         "",
         TRUE},
        {"turning back and forth makes each page once",
         [](FwTabDialog& d)
         {
             d.SetCurPageId(2);
             Page(d, 2).Type("two");
             d.SetCurPageId(1);
             d.SetCurPageId(2);
         },
         {{1, 1}, {2, 1}},
         "2=two;",
         TRUE},
        {"a removed page's change is dropped",
         [](FwTabDialog& d)
         {
             d.SetCurPageId(2);
             Page(d, 2).Type("two");
             // Removing the current page turns the dialog to one that is left. That is why page 1
             // is counted as made although this case never turns to it.
             d.RemoveTabPage(2);
         },
         {{1, 1}, {2, 1}},
         "",
         FALSE},
        {"a page added again is made anew from the input set",
         [](FwTabDialog& d)
         {
             d.SetCurPageId(1);
             Page(d, 1).Type("uno");
             // Here the dialog moves on to page 2, which is made for the first time. Page 1 is
             // then made a second time and shows "one" again, so the typed "uno" reaches no
             // output.
             d.RemoveTabPage(1);
             d.AddTabPage(1, String("First"), &Create<1>);
             d.SetCurPageId(1);
         },
         {{1, 2}, {2, 1}},
         "",
         FALSE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_made.clear();
        auto dialog = Make();
        c.act(*dialog);
        EXPECT_EQ(g_made, c.made);
        // Has to come before Output, which reads the set this call fills.
        EXPECT_EQ(dialog->FillOutputItemSet(), c.changed);
        EXPECT_EQ(Output(*dialog), c.output);
        // The input set is never written.
        EXPECT_EQ(m_set->Count(), 1);
    }
}

TEST_F(FwTabDialogTest, ARunShowsTheFirstPageTurnsByTheUserAndEndsWithTheChanges)
{
    auto dialog = Make();
    EXPECT_EQ(dialog->GetRanges(2), &Ranges2);
    EXPECT_EQ(dialog->GetRanges(1), nullptr);
    // The steps run while Execute is waiting for the user. An ASSERT that fails inside one leaves
    // only that step, so the next still presses OK and the run ends.
    driver.AddStep(
        [&]
        {
            ASSERT_EQ(g_made, (std::map<USHORT, int>{{1, 1}}));
            EXPECT_EQ(g_log, (std::vector<std::string>{"reset 1"}));
            // The notebook turned as a click on its tab turns it: the page is made on the way.
            const HWND notebook = dialog->GetTabControl().Impl().GetClientHandle();
            // The notebook has page ids of its own, which are not the dialog's 1 to 3, so they are
            // asked for: the first page, then the last one counted from it.
            const ULONG first =
                LONGFROMMR(WinSendMsg(notebook, BKM_QUERYPAGEID, nullptr, MPFROM2SHORT(BKA_FIRST, 0)));
            const ULONG third = LONGFROMMR(
                WinSendMsg(notebook, BKM_QUERYPAGEID, MPFROMLONG(first), MPFROM2SHORT(BKA_LAST, 0)));
            WinSendMsg(notebook, BKM_TURNTOPAGE, MPFROMLONG(third), nullptr);
            EXPECT_EQ(dialog->GetCurPageId(), 3);
            ASSERT_NE(dialog->GetTabPage(3), nullptr);
            EXPECT_TRUE(dialog->GetTabPage(3)->IsVisible());
            Page(*dialog, 3).Type("drei");
        });
    driver.AddStep([&] { dialog->GetOKButton().Click(); });
    EXPECT_EQ(dialog->Execute(), RET_OK);
    EXPECT_EQ(g_made, (std::map<USHORT, int>{{1, 1}, {3, 1}}));
    EXPECT_EQ(Output(*dialog), "3=drei;");
    // Page 2 was never turned to, so it is neither reset nor filled. Page 1 is asked although
    // nothing was typed there, and adds nothing.
    EXPECT_EQ(g_log, (std::vector<std::string>{"reset 1", "reset 3", "fill 1", "fill 3"}));
}

TEST_F(FwTabDialogTest, CancelFillsNothing)
{
    auto dialog = Make();
    driver.AddStep(
        [&]
        {
            // Page 1 is there without a turn to it, because running the dialog shows the first
            // page.
            Page(*dialog, 1).Type("uno");
            dialog->GetCancelButton().Click();
        });
    EXPECT_EQ(dialog->Execute(), RET_CANCEL);
    EXPECT_EQ(Output(*dialog), "");
    // No "fill 1" follows: Cancel ends the run without asking the page for its changes.
    EXPECT_EQ(g_log, (std::vector<std::string>{"reset 1"}));
}
} // namespace
