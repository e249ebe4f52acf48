// The attribute pages chosen by flag: the items they find through the pool's slot ids, what
// they show and put back, the number format through the formatter the dialog hands over.
#include "dqa/host/fw/FwAttrPages.h"
#include "dqa/host/fw/FwAttrPage.h"
#include "dqa/host/fw/FwNumberFormatPage.h"
#include "dqa/host/fw/FwNumberFormatter.h"
#include "dqa/host/fw/FwTabDialog.h"

#include "dqa/host/fw/tests/FwPageInput.h"
#include "gui/app/tests/AppTestSupport.h"
#include "gui/controls/Button.h"
#include "gui/controls/Edit.h"
#include "gui/controls/ListBox.h"

#include <functional>
#include <string>

namespace
{
// A pool whose which-ids are not the slots' numbers: 1 font, 2 height, 3 weight, 4 posture,
// 5 colour, 6 number format, 7 and 8 the justifications.
class Pool
{
public:
    std::unique_ptr<FwItem> m_defaults[8] = {std::make_unique<FwStringItem>(1, String("Helv")),
                                             std::make_unique<FwTwoNumberItem>(2, 10, 100),
                                             std::make_unique<FwUInt16Item>(3, 5),
                                             std::make_unique<FwUInt16Item>(4, 0),
                                             std::make_unique<FwUInt32Item>(5, 0),
                                             std::make_unique<FwUInt32Item>(6, 0),
                                             std::make_unique<FwUInt16Item>(7, 0),
                                             std::make_unique<FwUInt16Item>(8, 0)};
    // Plain pointers into m_defaults, which keeps the ownership. Members are built in the order
    // they are declared, so m_defaults has to stay above this list, and both this list and m_slots
    // above m_pool.
    FwItem* m_list[8] = {m_defaults[0].get(), m_defaults[1].get(), m_defaults[2].get(), m_defaults[3].get(),
                         m_defaults[4].get(), m_defaults[5].get(), m_defaults[6].get(), m_defaults[7].get()};
    // Position decides the mapping: the slot at index i belongs to which-id i + 1, so
    // FW_SLOT_COLOR at index 4 stands for which-id 5. An entry moved here must move in m_defaults
    // too.
    const USHORT m_slots[8] = {FW_SLOT_FONT,  FW_SLOT_FONTHEIGHT,   FW_SLOT_WEIGHT,     FW_SLOT_POSTURE,
                               FW_SLOT_COLOR, FW_SLOT_NUMBERFORMAT, FW_SLOT_HORJUSTIFY, FW_SLOT_VERJUSTIFY};
    FwItemPool m_pool{String("attributes"), 1, 8, m_list, m_slots, 0};
};

// A column format dialog of the test: hands the formatter and the mode to their pages.
class FormatDialog : public FwTabDialog
{
public:
    FormatDialog(Window* parent, const FwItemSet& set, FwNumberFormatter* formatter, USHORT mode)
        : FwTabDialog(parent, set, String("Format")), m_formatter(formatter), m_mode(mode)
    {
    }
    // The casts rely on the test adding each page under the id that fits its creator; a page of
    // another class under one of these ids would be cast wrongly. Other pages pass through
    // untouched.
    void PageCreated(USHORT id, FwTabPage& page) override
    {
        if (id == FW_PAGE_NUMBER)
            static_cast<FwNumberFormatPage&>(page).SetFormatter(m_formatter);
        if (id == FW_PAGE_JUSTIFY)
            static_cast<FwJustifyPage&>(page).SetMode(m_mode);
    }

private:
    // Borrowed from the fixture, and null in the case that shows the number page without a
    // formatter.
    FwNumberFormatter* m_formatter;
    USHORT m_mode;
};

// Gives each case an application window as the dialog's parent, short names for the input helpers,
// and the pool and formatter the cases share.
class FwAttrPagesTest : public apptest::AppTest
{
protected:
    void SetUp() override
    {
        apptest::AppTest::SetUp();
        MakeAppWindow();
    }
    static void Type(Window* window, const char* text) { fwtest::Type(window, text); }
    static void Click(Window* window, BOOL check) { fwtest::Click(window, check); }
    static void Choose(Window* window, const char* entry) { fwtest::Choose(window, entry); }
    // "which=value;" of the output set, two numbers as "first/second".
    static std::string Output(const FwTabDialog& dialog)
    {
        std::string text;
        // FALSE limits the lookup to the output set itself. Pool defaults and inherited items stay
        // out, so a page that changed nothing gives an empty text.
        for (USHORT which = 1; which <= 8; ++which)
            if (const FwItem* item = dialog.GetOutputItemSet().GetItem(which, FALSE))
            {
                text += std::to_string(which) + "=";
                // Both numbers are printed, so the text shows whether an edit of the first kept
                // the second.
                if (item->IsOf(&FwTwoNumberItem::CreateType))
                {
                    const auto* two = static_cast<const FwTwoNumberItem*>(item);
                    text += std::to_string(two->GetFirst()) + "/" + std::to_string(two->GetSecond());
                }
                else
                    text += item->GetValueText().GetStr();
                text += ";";
            }
        return text;
    }
    Pool m_pool;
    FwNumberFormatter m_formatter{1031};
};

TEST_F(FwAttrPagesTest, EachFlagsPageEditsItsItemsThroughThePoolsSlots)
{
    // PutEntry hands back the format's key, which is what item 6 carries. The three-decimal format
    // is entered here too, so that its key is known before the page has to arrive at the same one.
    const ULONG twoDecimals = m_formatter.PutEntry(String("#,##0.00"), 1031);
    const std::string threeDecimals =
        "6=" + std::to_string(m_formatter.PutEntry(String("#,##0.000"), 1031)) + ";";
    // One row per case: the page's flag, the mode for the justify page, whether the dialog gets a
    // formatter, the input made on the live page, and the output text expected after it.
    const struct
    {
        const char* name;
        USHORT flag;
        USHORT mode;
        bool formatter;
        std::function<void(FwTabPage&)> act;
        std::string output;
    } cases[] = {
        {"characters untouched", FW_ATTRPAGE_CHARACTER, 3, true, [](FwTabPage&) {}, ""},
        {"font, size, bold and colour", FW_ATTRPAGE_CHARACTER, 3, true,
         [](FwTabPage& p)
         {
             auto& page = static_cast<FwAttrPage&>(p);
             // The set holds no item 1, so the font shown is the pool's default, while the height
             // 12 and the colour come from the items the loop puts into the set.
             EXPECT_STREQ(static_cast<Edit*>(page.GetControl(FW_SLOT_FONT))->GetText().GetStr(), "Helv");
             EXPECT_STREQ(static_cast<Edit*>(page.GetControl(FW_SLOT_FONTHEIGHT))->GetText().GetStr(), "12");
             EXPECT_STREQ(static_cast<ListBox*>(page.GetControl(FW_SLOT_COLOR))->GetSelectEntry().GetStr(),
                          "Blue");
             Type(page.GetControl(FW_SLOT_FONT), "Courier");
             // The page edits the first number alone: 12/80 becomes 14/80, not 14 with the
             // default's 100.
             Type(page.GetControl(FW_SLOT_FONTHEIGHT), "14");
             Click(page.GetControl(FW_SLOT_WEIGHT), TRUE);
             // Red is 0x800000, which the output shows in decimal as 8388608; the blue shown
             // before was 0x000080.
             Choose(page.GetControl(FW_SLOT_COLOR), "Red");
         },
         "1=Courier;2=14/80;3=8;5=8388608;"},
        {"a size that is no number keeps the size; italic off again", FW_ATTRPAGE_CHARACTER, 3, true,
         [](FwTabPage& p)
         {
             auto& page = static_cast<FwAttrPage&>(p);
             // Text that is no number counts as no change, so no item 2 appears in the output.
             Type(page.GetControl(FW_SLOT_FONTHEIGHT), "big");
             Click(page.GetControl(FW_SLOT_POSTURE), TRUE);
             // Back at the value it started with, the box puts nothing out. The comparison is with
             // the initial state, not with whether the box was touched.
             Click(page.GetControl(FW_SLOT_POSTURE), FALSE);
         },
         ""},
        {"three decimals make a new format", FW_ATTRPAGE_NUMBER, 3, true,
         [](FwTabPage& p)
         {
             auto& page = static_cast<FwNumberFormatPage&>(p);
             // Both controls are filled from the format "#,##0.00" behind item 6: two decimals,
             // and a thousands separator.
             EXPECT_STREQ(page.GetDecimalsEdit().GetText().GetStr(), "2");
             EXPECT_TRUE(page.GetThousandsBox().IsChecked());
             Type(&page.GetDecimalsEdit(), "3");
             // The preview follows the typing at once, before FillOutputItemSet has run.
             EXPECT_STREQ(page.GetPreview().GetStr(), "-1,234.568");
         },
         threeDecimals},
        {"decimals beyond the formatter's keep the format", FW_ATTRPAGE_NUMBER, 3, true,
         [](FwTabPage& p) { Type(&static_cast<FwNumberFormatPage&>(p).GetDecimalsEdit(), "99"); }, ""},
        {"without a formatter nothing is offered", FW_ATTRPAGE_NUMBER, 3, false,
         [](FwTabPage& p)
         {
             auto& page = static_cast<FwNumberFormatPage&>(p);
             // The text typed next must not bring out an item either, even though it is sent
             // straight to the disabled field.
             EXPECT_FALSE(page.GetDecimalsEdit().IsEnabled());
             Type(&page.GetDecimalsEdit(), "3");
         },
         ""},
        {"both justifications", FW_ATTRPAGE_JUSTIFY, 3, true,
         [](FwTabPage& p)
         {
             auto& page = static_cast<FwAttrPage&>(p);
             // Both choices come out as 3, but under separate which-ids: 7 for the horizontal, 8
             // for the vertical one.
             Choose(page.GetControl(FW_SLOT_HORJUSTIFY), "Right");
             Choose(page.GetControl(FW_SLOT_VERJUSTIFY), "Bottom");
         },
         "7=3;8=3;"},
        {"the horizontal one alone", FW_ATTRPAGE_JUSTIFY, 1, true,
         [](FwTabPage& p)
         {
             auto& page = static_cast<FwAttrPage&>(p);
             // Mode 1 hides the vertical list. The control still exists and can be given a choice,
             // yet that choice must not reach the output, which holds item 7 alone.
             EXPECT_FALSE(page.GetControl(FW_SLOT_VERJUSTIFY)->IsVisible());
             Choose(page.GetControl(FW_SLOT_HORJUSTIFY), "Centred");
             Choose(page.GetControl(FW_SLOT_VERJUSTIFY), "Top");
         },
         "7=2;"},
    };
    // Indexed by the page flag itself. The flags sit at 1, 2 and 4, and the zeros fill the places
    // between that no case uses.
    const USHORT pageIds[] = {0, FW_PAGE_CHARACTER, FW_PAGE_NUMBER, 0, FW_PAGE_JUSTIFY};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new set for each case, so no edit carries over. Height, colour and number format
        // differ from the pool's defaults; the other five items are left to the defaults.
        FwItemSet set(m_pool.m_pool);
        set.Put(FwTwoNumberItem(2, 12, 80));
        set.Put(FwUInt32Item(5, 0x000080));
        set.Put(FwUInt32Item(6, twoDecimals));
        FormatDialog dialog(m_appWindow.get(), set, c.formatter ? &m_formatter : nullptr, c.mode);
        FwTabPageCreate create = nullptr;
        FwTabPageRanges ranges = nullptr;
        ASSERT_TRUE(FwGetAttrPage(c.flag, create, ranges));
        const USHORT id = pageIds[c.flag];
        // The page must be added and made current before the case can work on it, and the input
        // must be finished before FillOutputItemSet collects what the controls hold.
        dialog.AddTabPage(id, String("Page"), create, ranges);
        dialog.SetCurPageId(id);
        c.act(*dialog.GetTabPage(id));
        dialog.FillOutputItemSet();
        EXPECT_EQ(Output(dialog), c.output);
    }
    // Both start out non-null, so the null found below shows that an unknown flag clears the
    // creator instead of leaving the caller's old value.
    FwTabPageCreate create = &FwCharAttrPage::Create;
    FwTabPageRanges ranges = &FwCharAttrPage::GetRanges;
    EXPECT_FALSE(FwGetAttrPage(8, create, ranges));
    EXPECT_EQ(create, nullptr);
    // The pages' slots: the character page's run from the font to the colour and the language.
    FwGetAttrPage(FW_ATTRPAGE_CHARACTER, create, ranges);
    // The slots come as pairs of first and last, ended by 0: r[0] and r[1] are the first run, r[2]
    // and r[3] the second, r[4] the end.
    const USHORT* r = ranges();
    EXPECT_EQ(r[0], FW_SLOT_FONT);
    EXPECT_EQ(r[1], FW_SLOT_COLOR);
    EXPECT_EQ(r[4], 0);
}
} // namespace
