// The frame's view switch (slot 5623) between the browse view and the graphic design of one
// query document over a real SQLite file: each direction replaces the frame's view by the other
// view factory's, and the view shown reads the document as the other left it.
#include "dqa/DqaJoinView.h"
#include "dqa/DqaQueryDesignWin.h"
#include "dqa/DqaQueryGraphicDesignViewSh.h"
#include "dqa/DqaTableWin.h"
#include "dqa/host/fw/FwItem.h"
#include "dqa/tests/DqaBrowseTestSupport.h"
#include "os2/pm/WinInput.h"

#include <string>
#include <vector>

using browsetest::BrowseTest;

namespace
{
class ViewSwitch : public BrowseTest
{
protected:
    DqaQueryGraphicDesignViewSh* Design() const
    {
        return dynamic_cast<DqaQueryGraphicDesignViewSh*>(m_frame->GetViewShell());
    }
    DqaQueryBrowseViewSh* Browse() const
    {
        return dynamic_cast<DqaQueryBrowseViewSh*>(m_frame->GetViewShell());
    }
};

TEST_F(ViewSwitch, BrowseToDesignShowsTheTablesAndBackShowsTheComposedRows)
{
    MakeItems(5);
    OpenView("SELECT id, name FROM items");
    ASSERT_EQ(m_frame->GetViewId(), 121);

    // Browse -> design by the slot, as the browse window's tab bar sends it.
    const FwUInt16Item design(5623, 120);
    EXPECT_TRUE(Exec(5623, &design));
    ASSERT_EQ(m_frame->GetViewId(), 120);
    ASSERT_NE(Design(), nullptr);
    EXPECT_FALSE(Win().IsVisible()) << "the browse window gives way";
    std::vector<std::string> aliases;
    for (const auto& window : Design()->GetWindow().GetJoinView().GetTableWindows())
        aliases.push_back(window->GetTable().alias.GetStr());
    EXPECT_EQ(aliases, std::vector<std::string>{"items"});
    EXPECT_GE(Design()->GetWindow().GetModel().GetFields().size(), 2u);
    Screenshot("view-switch-design.png");

    // A view the document has none of leaves the design shown.
    const FwUInt16Item none(5623, 119);
    Exec(5623, &none);
    EXPECT_EQ(m_frame->GetViewId(), 120);

    // Design -> browse by Alt+1, after a criterion: the browse view runs the composed statement.
    DqaQueryDesignWin& window = Design()->GetWindow();
    window.GetModel().GetFields()[0].criteria[0] = String("4");
    window.GetGrid().GrabFocus();
    Pump();
    driver.Char('1', KC_ALT);
    Pump();
    ASSERT_EQ(m_frame->GetViewId(), 121);
    ASSERT_NE(Browse(), nullptr);
    EXPECT_NE(Browse(), m_view.get()) << "a browse view of the frame's own";
    EXPECT_NE(std::string(m_document->GetSqlText().GetStr()).find("WHERE"), std::string::npos)
        << m_document->GetSqlText().GetStr();
    DqaBrowseWin& rows = *Browse()->GetBrowseWin();
    EXPECT_TRUE(rows.IsVisible());
    rows.RowCountKnown();
    EXPECT_EQ(rows.GetRowCount(), 1);
    ASSERT_TRUE(rows.GoToRow(0));
    ASSERT_TRUE(rows.GoToColumnId(rows.GetColumnId(2)));
    String name;
    String value;
    ASSERT_TRUE(rows.GetCurColumnValue(name, value));
    EXPECT_STREQ(value.GetStr(), "item 4");
    Screenshot("view-switch-browse.png");

    // And back to the design once more, replacing the frame's own browse view.
    EXPECT_TRUE(Exec(5623, &design));
    ASSERT_EQ(m_frame->GetViewId(), 120);
    EXPECT_FALSE(rows.IsVisible());
    // A view set from outside hides the frame's own one.
    DqaQueryDesignWin& shown = Design()->GetWindow();
    EXPECT_TRUE(shown.IsVisible());
    m_frame->SetViewShell(m_view.get());
    EXPECT_FALSE(shown.IsVisible());
    EXPECT_EQ(m_frame->GetViewId(), 121);
}
} // namespace
