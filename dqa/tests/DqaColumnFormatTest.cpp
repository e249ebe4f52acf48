// The browse view's column format dialog run from its slot over a real SQLite result: the pages
// the column's type chooses, a page changed and OK putting the change into the column's
// attributes and into the drawn text, Cancel changing nothing.
#include "dqa/DqaBrowseSelectShell.h"
#include "dqa/DqaColumnFormatDlg.h"
#include "dqa/host/fw/FwAttrPage.h"
#include "dqa/host/fw/FwAttrPages.h"
#include "dqa/host/fw/FwNumberFormatPage.h"
#include "dqa/host/fw/tests/FwPageInput.h"
#include "dqa/tests/DqaBrowseTestSupport.h"
#include "gui/app/MessBox.h"
#include "gui/controls/Button.h"
#include "os2/pm/WinSysValues.h"

#include <climits>
#include <string>
#include <utility>

using browsetest::BrowseTest;

namespace
{
class ColumnFormat : public BrowseTest
{
protected:
    // The running dialog, found from the window with the focus.
    static DqaColumnFormatDlg* Running()
    {
        for (Window* w = Application::GetFocusWindow(); w; w = w->GetParent())
            if (auto* dialog = dynamic_cast<DqaColumnFormatDlg*>(w))
                return dialog;
        return nullptr;
    }
    // The first and last x (from the cell's left) of the dark pixels drawn in a cell; {-1, -1}
    // for a cell without any.
    std::pair<LONG, LONG> Ink(int32_t row, uint16_t id)
    {
        Pump();
        const Rectangle cell = Win().GetFieldRectPixel(row, id);
        const Point origin = Win().OutputToScreenPixel(cell.TopLeft());
        const LONG screen = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
        std::pair<LONG, LONG> ink{-1, -1};
        for (LONG x = 0; x < cell.GetWidth(); ++x)
            for (LONG y = 0; y < cell.GetHeight(); ++y)
            {
                const ULONG rgb = driver.Pixel(origin.X() + x, screen - 1 - (origin.Y() + y));
                if (((rgb >> 16) & 0xFF) < 0x80 && ((rgb >> 8) & 0xFF) < 0x80 && (rgb & 0xFF) < 0x80)
                {
                    if (ink.first < 0)
                        ink.first = x;
                    ink.second = x;
                }
            }
        return ink;
    }
    // Three items in the view, the cursor in the data column at pos; its id. Its cells are
    // looked at in row 1, away from the cursor's frame, and must show some text.
    uint16_t OpenAtColumn(uint16_t pos)
    {
        MakeItems(3);
        OpenView("SELECT id, name, price FROM items");
        const uint16_t id = Win().GetColumnId(pos);
        EXPECT_TRUE(Win().GoToColumnId(id));
        EXPECT_GE(Ink(1, id).first, 0) << "the cell is drawn";
        return id;
    }
    // Goes to the data column at pos (1 for the first) and runs the format slot with the step.
    template <typename Step> void Format(uint16_t pos, Step step)
    {
        ASSERT_TRUE(Win().GoToColumnId(Win().GetColumnId(pos)));
        Pump();
        ASSERT_NE(Win().GetAttributeColumn(), 0);
        FwApp::Get().SetRunDialogs(TRUE);
        driver.AddStep(
            [&]
            {
                DqaColumnFormatDlg* dialog = Running();
                ASSERT_NE(dialog, nullptr);
                step(*dialog);
            });
        EXPECT_TRUE(Exec(12119));
        EXPECT_EQ(driver.PendingSteps(), 0u);
        FwApp::Get().SetRunDialogs(FALSE);
    }
    const FwItem* Attribute(USHORT which) const
    {
        const FwItemSet* set = m_document->GetColumn(Win().GetAttributeColumn());
        return set ? set->Get(which) : nullptr;
    }
    ULONG Justify() const
    {
        const auto* item = dynamic_cast<const FwUInt16Item*>(Attribute(DQA_WHICH_HJUSTIFY));
        return item ? item->GetValue() : ULONG_MAX;
    }
};

TEST_F(ColumnFormat, RightJustifiedAndLargerOnOkMovesTheDrawnTextAndCancelLeavesIt)
{
    const uint16_t name = OpenAtColumn(2);
    const auto before = Ink(1, name);
    const auto idBefore = Ink(1, Win().GetColumnId(1));
    const ULONG justify = Justify();
    ASSERT_NE(justify, 3u);
    for (const SHORT answer : {RET_CANCEL, RET_OK})
    {
        SCOPED_TRACE(answer);
        Format(2,
               [&](DqaColumnFormatDlg& dialog)
               {
                   EXPECT_TRUE(dialog.HasTabPage(FW_PAGE_CHARACTER));
                   EXPECT_TRUE(dialog.HasTabPage(FW_PAGE_JUSTIFY));
                   dialog.SetCurPageId(FW_PAGE_JUSTIFY);
                   auto* page = static_cast<FwAttrPage*>(dialog.GetTabPage(FW_PAGE_JUSTIFY));
                   ASSERT_NE(page, nullptr);
                   // Both justifications are offered.
                   EXPECT_TRUE(page->GetControl(FW_SLOT_VERJUSTIFY)->IsVisible());
                   fwtest::Choose(page->GetControl(FW_SLOT_HORJUSTIFY), "Right");
                   dialog.SetCurPageId(FW_PAGE_CHARACTER);
                   auto* chars = static_cast<FwAttrPage*>(dialog.GetTabPage(FW_PAGE_CHARACTER));
                   ASSERT_NE(chars, nullptr);
                   fwtest::Type(chars->GetControl(FW_SLOT_FONT), "Courier");
                   fwtest::Type(chars->GetControl(FW_SLOT_FONTHEIGHT), "20");
                   if (answer == RET_OK)
                   {
                       Pump();
                       Screenshot("column-format-dialog.png");
                       dialog.GetOKButton().Click();
                   }
                   else
                       dialog.GetCancelButton().Click();
               });
        const auto after = Ink(1, name);
        if (answer == RET_CANCEL)
        {
            EXPECT_EQ(Justify(), justify);
            EXPECT_EQ(after, before);
            continue;
        }
        EXPECT_EQ(Justify(), 3u);
        const auto* height = dynamic_cast<const FwTwoNumberItem*>(Attribute(DQA_WHICH_FONT_HEIGHT));
        ASSERT_NE(height, nullptr);
        EXPECT_EQ(height->GetFirst(), 20u);
        // Right-justified: the text now ends near the cell's right edge and begins further right;
        // larger: it is wider.
        const LONG width = Win().GetFieldRectPixel(1, name).GetWidth();
        EXPECT_GT(after.first, before.first);
        EXPECT_GE(after.second, width - 8);
        EXPECT_GT(after.second - after.first, before.second - before.first);
        Screenshot("column-format-applied.png");
        EXPECT_EQ(Ink(1, Win().GetColumnId(1)), idBefore) << "the other columns draw as before";
    }
}

TEST_F(ColumnFormat, TheNumberPageFormatsANumericColumnWithTheDocumentsFormatter)
{
    const uint16_t price = OpenAtColumn(3);
    const auto before = Ink(1, price);
    Format(3,
           [&](DqaColumnFormatDlg& dialog)
           {
               ASSERT_TRUE(dialog.HasTabPage(FW_PAGE_NUMBER));
               dialog.SetCurPageId(FW_PAGE_NUMBER);
               auto* page = static_cast<FwNumberFormatPage*>(dialog.GetTabPage(FW_PAGE_NUMBER));
               ASSERT_NE(page, nullptr);
               fwtest::Type(&page->GetDecimalsEdit(), "4");
               EXPECT_STRNE(page->GetPreview().GetStr(), "") << "the page has the formatter";
               dialog.GetOKButton().Click();
           });
    const auto* format = dynamic_cast<const FwUInt32Item*>(Attribute(DQA_WHICH_NUMBER_FORMAT));
    ASSERT_NE(format, nullptr);
    EXPECT_NE(format->GetValue(), 0u);
    // Row 2's price, 1, is drawn with four decimals now.
    const auto after = Ink(1, price);
    EXPECT_GT(after.second - after.first, before.second - before.first) << "more digits are drawn";
}
} // namespace
