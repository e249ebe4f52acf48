/*
 * Checks list boxes and combo boxes against the platform controls beneath them: selection by mouse
 * and key, selection queries, entries with images or program data, sorting and removal. Selection
 * is tested with scripts in a table, each step building on the one before and giving the selection
 * and the handler calls expected after it. Clicks and pixel checks use points worked out from a
 * window's rectangle and mapped to the desktop; y grows upwards there, so rows are counted down
 * from yTop. Image entries are drawn by the library, which the tests confirm by reading the screen
 * once Pump has let painting finish.
 */
#include "gui/controls/tests/ControlTestSupport.h"

#include "gui/app/ControlHooks.h"
#include "gui/app/WindowImpl.h"
#include "gui/base/LuData.h"
#include "gui/controls/ListBox.h"
#include "os2/gpi/Gpi.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinGeometry.h"

#include <memory>
#include <string>
#include <vector>

using namespace ctltest;

namespace
{
// The selected positions as text, e.g. "1 3".
std::string Selected(const ListBox& list)
{
    // Asks for the n-th selected entry, not for every position, so it also tests that query's
    // order. Positions come out ascending; no selection gives an empty string.
    std::string s;
    for (USHORT n = 0, count = list.GetSelectEntryCount(); n < count; ++n)
        s += (n ? " " : "") + std::to_string(list.GetSelectEntryPos(n));
    return s;
}

// selected and selects describe the state after the step, counted from the creation of the list.
// vk matters only for a key, while kc goes with clicks and keys alike.
struct Action
{
    const char* what;
    int row; // clicked row, or -1 for a key
    USHORT vk;
    USHORT kc;
    std::string selected;
    int selects; // Select calls so far
};

// type decides which class is built, ListBox or MultiListBox, and bits are its window style.
struct ModeCase
{
    const char* name;
    SHORT type;
    WinBits bits;
    std::vector<Action> actions;
};

// The order of the steps matters. In "multiple", clicking row 1 again deselects it but leaves the
// cursor there, so Down goes to row 2 and Space adds it: "2 3". In "extended", the click on row 0
// sets the start of the range, Shift+Down extends it to "0 1", and a plain Down then selects row 2
// alone. A step that moves only the cursor leaves the call count as it was.
const ModeCase kModes[] = {
    {"single",
     WINDOW_LISTBOX,
     WB_BORDER,
     {{"click 1", 1, 0, 0, "1", 1},
      {"click 3", 3, 0, 0, "3", 2},
      {"down", -1, VK_DOWN, 0, "4", 3},
      {"ctrl click 1", 1, 0, KC_CTRL, "1", 4}}},
    {"multiple",
     WINDOW_MULTILISTBOX,
     WB_BORDER,
     {{"click 1", 1, 0, 0, "1", 1},
      {"click 3", 3, 0, 0, "1 3", 2},
      {"click 1 again", 1, 0, 0, "3", 3},
      {"down moves the cursor only", -1, VK_DOWN, 0, "3", 3},
      {"space toggles", -1, VK_SPACE, 0, "2 3", 4}}},
    {"extended",
     WINDOW_MULTILISTBOX,
     WB_BORDER | 0x0200,
     {{"click 1", 1, 0, 0, "1", 1},
      {"shift click 4", 4, 0, KC_SHIFT, "1 2 3 4", 2},
      {"ctrl click 2", 2, 0, KC_CTRL, "1 3 4", 3},
      {"click 0", 0, 0, 0, "0", 4},
      {"shift down", -1, VK_DOWN, KC_SHIFT, "0 1", 5},
      {"down", -1, VK_DOWN, 0, "2", 6},
      {"ctrl down moves the cursor only", -1, VK_DOWN, KC_CTRL, "2", 6}}},
};
} // namespace

TEST_F(ControlTest, ListSelectionByMouseAndKeysInEveryMode)
{
    for (const ModeCase& m : kModes)
    {
        // Keeps the first click of this mode from pairing with the last click of the mode before
        // as a double click.
        driver.Advance(1000);
        std::unique_ptr<ListBox> list = m.type == WINDOW_LISTBOX
                                            ? std::make_unique<ListBox>(m_appWindow.get(), m.bits)
                                            : std::make_unique<MultiListBox>(m_appWindow.get(), m.bits);
        list->SetPosSizePixel(Point(20, 20), Size(150, 200));
        for (const char* t : {"zero", "one", "two", "three", "four", "five"})
            list->InsertEntry(t);
        list->Show();
        Counter selects;
        list->SetSelectHdl(selects.Get());
        Pump();
        const HWND hwnd = list->Impl().GetClientHandle();
        RECTL r{};
        WinQueryWindowRect(hwnd, &r);
        // A fixed row height makes the click points independent of the font.
        const LONG line = 20;
        WinSendMsg(hwnd, LM_SETITEMHEIGHT, MPFROMSHORT(line), nullptr);
        for (const Action& a : m.actions)
        {
            if (a.row >= 0)
            {
                // The middle of the row, after 2 pixels of frame. Row 3 gives 2 + 60 + 10 = 72
                // pixels below the top.
                POINTL p{20, r.yTop - 2 - line * a.row - line / 2};
                WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
                driver.InjectMouse(p.x, p.y, WM_BUTTON1DOWN, a.kc);
                driver.InjectMouse(p.x, p.y, WM_BUTTON1UP, a.kc);
                Pump();
                driver.Advance(1000); // no double click
            }
            else
            {
                driver.Key(a.vk, a.kc);
                Pump();
            }
            EXPECT_EQ(Selected(*list), a.selected) << m.name << ": " << a.what;
            EXPECT_EQ(selects.calls, a.selects) << m.name << ": " << a.what;
        }
        // The program's own changes call no Select.
        const int before = selects.calls;
        list->SelectEntryPos(5);
        list->SetNoSelection();
        list->SelectEntryPos(0);
        EXPECT_EQ(selects.calls, before) << m.name;
    }
}

TEST_F(ControlTest, MultiListBoxSelectionQueries)
{
    MultiListBox list(m_appWindow.get());
    for (int i = 0; i < 8; ++i)
        list.InsertEntry(String(std::to_string(i).c_str()));
    // Selected in the order 5, 2 but reported by position, so index 0 is entry 2.
    list.SelectEntryPos(5);
    list.SelectEntryPos(2);
    EXPECT_EQ(list.GetSelectEntryCount(), 2);
    EXPECT_EQ(list.GetSelectEntryPos(0), 2);
    EXPECT_EQ(list.GetSelectEntryPos(1), 5);
    EXPECT_EQ(list.GetSelectEntryPos(2), LISTBOX_ENTRY_NOTFOUND);
    EXPECT_STREQ(list.GetSelectEntry(1).GetStr(), "5");
    // A change between queries is seen.
    list.SelectEntryPos(3);
    // The selection is now 2, 3, 5, so the new entry has taken index 1 from entry 5.
    EXPECT_EQ(list.GetSelectEntryPos(1), 3);
    list.SelectEntryPos(2, FALSE);
    EXPECT_EQ(list.GetSelectEntryPos(0), 3);
    // With entries 3 and 5 selected, removing entry 0 moves both up by one, and the selection
    // becomes 2 and 4.
    list.RemoveEntry(USHORT(0));
    EXPECT_EQ(list.GetSelectEntryPos(0), 2);
    EXPECT_TRUE(list.IsEntryPosSelected(4));
    EXPECT_FALSE(list.IsEntryPosSelected(3));

    ListBox single(m_appWindow.get());
    single.InsertEntry("a");
    single.InsertEntry("b");
    single.SelectEntryPos(1);
    EXPECT_EQ(single.GetSelectEntryCount(), 1);
    EXPECT_EQ(single.GetSelectEntryPos(0), 1);
    // A single-selection list answers the indexed query in the same way, including the not-found
    // value past its one entry.
    EXPECT_EQ(single.GetSelectEntryPos(1), LISTBOX_ENTRY_NOTFOUND);
}

namespace
{
Image MakeImage(LONG w, LONG h)
{
    return SolidImage(w, h, COL_RED);
}
} // namespace

TEST_F(ControlTest, ImageEntriesSetTheRowHeightAndAreDrawnByTheLibrary)
{
    ListBox list(m_appWindow.get());
    list.SetPosSizePixel(Point(20, 20), Size(150, 200));
    list.Show();
    list.InsertEntry("text");
    EXPECT_FALSE(list.IsOwnerDraw());
    const LONG text = list.GetTextSize(String()).Height();
    // One image taller than a text row and one lower, so that both ways of comparing heights are
    // tested. With a text height of 16 they are 22 and 12, and the rows become 24 high.
    const LONG big = text + 6, small = text - 4;
    EXPECT_EQ(list.InsertEntry("big", MakeImage(16, big)), 1);
    EXPECT_TRUE(list.IsOwnerDraw());
    EXPECT_EQ(list.GetEntryHeight(), big + 2);
    // Inserted at the front, so "text" moves to position 1 and "big" to position 2, the positions
    // used from here on.
    list.InsertEntry("small", MakeImage(8, small), 0);
    EXPECT_EQ(list.GetEntryHeight(), big + 2) << "a smaller image does not shrink the rows";
    const HWND hwnd = list.Impl().GetClientHandle();
    // Five rows plus 4 pixels of frame; rows of 24 give 124.
    EXPECT_EQ(list.CalcWindowSizePixel(5).Height(), (big + 2) * 5 + 4);
    EXPECT_STREQ(list.GetEntry(0).GetStr(), "small");
    // The pointer is set only while an entry is being inserted and must be null again afterwards.
    EXPECT_EQ(GetLUData()->windows.entryInInsertion, nullptr);
    // Measured by its record; entries without one are left to the platform.
    MRESULT r = nullptr;
    EXPECT_TRUE(list.ImplMeasureEntry(2, r));
    // The low word of the result is the row height and the high word the width: text, 16 for the
    // image and 2 more.
    EXPECT_EQ(SHORT1FROMMR(r), big + 2);
    EXPECT_EQ(static_cast<LONG>(LONGFROMMR(r) >> 16), list.GetTextSize("big").Width() + 16 + 2);
    EXPECT_FALSE(list.ImplMeasureEntry(1, r));
    Pump();
    // The selected image entry's row shows the selection colour left of its image.
    list.SelectEntryPos(2);
    list.Update();
    Pump();
    RECTL wr{};
    WinQueryWindowRect(hwnd, &wr);
    // The middle of row 2: two full rows and half of the third below the frame. x = 1 is left of
    // the image, and four pixels further on is inside it.
    POINTL p{1, wr.yTop - 2 - 2 * (big + 2) - (big + 2) / 2};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
    EXPECT_EQ(driver.Pixel(p.x, p.y),
              static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_HILITEBACKGROUND, 0)));
    EXPECT_EQ(driver.Pixel(p.x + 4, p.y), Color(COL_RED).GetPackedRGB())
        << "the image, one pixel into the row";
    list.Clear();
    EXPECT_EQ(list.GetEntryCount(), 0);
}

TEST_F(ControlTest, EntryDataFindsTheFirstMatchAndSurvivesRemoval)
{
    ListBox list(m_appWindow.get());
    // Only the addresses of a and b are used, as two distinct tags. The tag of b is set on two
    // entries, to show that the search returns the first.
    int a = 0, b = 0;
    for (const char* t : {"0", "1", "2", "3"})
        list.InsertEntry(t);
    list.SetEntryData(1, &a);
    list.SetEntryData(2, &b);
    list.SetEntryData(3, &b);
    EXPECT_EQ(list.GetEntryPos(static_cast<const void*>(&b)), 2);
    EXPECT_EQ(list.GetEntryData(0), nullptr);
    EXPECT_EQ(list.GetEntryData(9), nullptr);
    list.RemoveEntry(USHORT(1));
    // Former entry 2 has moved to position 1 and has brought its data along; the data of the
    // removed entry is no longer found.
    EXPECT_EQ(list.GetEntryData(1), &b);
    EXPECT_EQ(list.GetEntryPos(static_cast<const void*>(&a)), LISTBOX_ENTRY_NOTFOUND);
    list.SetTopEntry(2);
    EXPECT_EQ(list.GetTopEntry(), 2);
}

TEST_F(ControlTest, FailedImageInsertLeavesNoRecordAndNoAnnouncement)
{
    ListBox list(m_appWindow.get());
    // 0x7FFF entries fill the list, so the next insertion is refused.
    for (int i = 0; i < 0x7FFF; ++i)
        list.InsertEntry("x");
    const USHORT count = list.GetEntryCount();
    EXPECT_EQ(list.InsertEntry("full", MakeImage(8, 8)), LISTBOX_ENTRY_NOTFOUND);
    EXPECT_EQ(list.GetEntryCount(), count);
    EXPECT_EQ(GetLUData()->windows.entryInInsertion, nullptr);
    // The last entry must not have picked up the record prepared for the refused one.
    EXPECT_EQ(list.GetEntryData(count - 1), nullptr);
}

TEST_F(ControlTest, ComboBoxEntriesSortSearchAndRemove)
{
    ComboBox sorted(m_appWindow.get(), WB_BORDER | WB_SORT);
    for (const char* t : {"pear", "Apple", "fig"})
        sorted.InsertEntry(t, 0);
    EXPECT_STREQ(sorted.GetEntry(0).GetStr(), "Apple");
    EXPECT_STREQ(sorted.GetEntry(2).GetStr(), "pear") << "a sorted box ignores the position";
    EXPECT_EQ(sorted.GetEntryPos("fig"), 1);
    EXPECT_EQ(sorted.GetEntryPos("apple"), LISTBOX_ENTRY_NOTFOUND) << "case-sensitive";
    sorted.RemoveEntry(String("fig"));
    EXPECT_EQ(sorted.GetEntryCount(), 2);
    const LONG line = sorted.GetTextSize(String()).Height();
    // Five list rows, then the entry field of one line and 8 pixels, then 4 pixels of frame. A
    // line height of 16 gives 80 + 24 + 4 = 108.
    EXPECT_EQ(sorted.CalcWindowSizePixel(5).Height(), line * 5 + line + 8 + 4);

    ComboBox drop(m_appWindow.get(), WB_BORDER | WB_DROPDOWN);
    for (const char* t : {"one", "two"})
        drop.InsertEntry(t);
    Counter modified;
    drop.SetModifyHdl(modified.Get());
    drop.SelectEntryPos(1);
    drop.SetText("two");
    // Removes "one", so the selected "two" moves to position 0. The second removal at 0 therefore
    // takes the selected entry, and the field is emptied.
    drop.RemoveEntry(USHORT(0));
    EXPECT_STREQ(drop.GetText().GetStr(), "two") << "not the selected entry";
    drop.RemoveEntry(USHORT(0));
    EXPECT_STREQ(drop.GetText().GetStr(), "");
    // Lets any posted notification arrive before the count is read; changes made by the program
    // must not call Modify.
    Pump();
    EXPECT_EQ(modified.calls, 0);
}

TEST_F(ControlTest, DropDownListImageEntriesShowInTheListAndTheField)
{
    ListBox box(m_appWindow.get(), WB_BORDER | WB_DROPDOWN);
    box.SetPosSizePixel(Point(20, 20), Size(150, 120));
    box.Show();
    box.InsertEntry("plain");
    const LONG text = box.GetTextSize(String()).Height();
    EXPECT_EQ(box.InsertEntry("picture", MakeImage(12, text + 2)), 1);
    EXPECT_TRUE(box.IsOwnerDraw()) << "the drop-down list window draws its entries";
    // The drop-down list is a window of its own, so it is looked up and its owner-draw style
    // checked separately.
    const HWND list = FindDropDownList(box.Impl().GetClientHandle());
    ASSERT_NE(list, NULLHANDLE);
    EXPECT_TRUE(WinQueryWindowULong(list, QWL_STYLE) & LS_OWNERDRAW);
    const HWND field = WinWindowFromID(box.Impl().GetClientHandle(), CBID_EDIT);
    ASSERT_NE(field, NULLHANDLE);
    // Reads the screen at column x halfway up the field. The point is in the field's coordinates
    // and has to be mapped to the desktop first.
    auto fieldPixel = [&](LONG x)
    {
        RECTL r{};
        WinQueryWindowRect(field, &r);
        POINTL p{x, (r.yBottom + r.yTop) / 2};
        WinMapWindowPoints(field, HWND_DESKTOP, &p, 1);
        return driver.Pixel(p.x, p.y);
    };
    const ULONG red = Color(COL_RED).GetPackedRGB();
    // Cases: the selected entry in the field, image first; a text entry as text only.
    box.SelectEntryPos(1);
    Pump();
    EXPECT_EQ(fieldPixel(4), red) << "the selected image entry is drawn in the field";
    box.SelectEntryPos(0);
    Pump();
    // The field must be redrawn for the text entry, with nothing left of the image.
    EXPECT_NE(fieldPixel(4), red);
    // Opened, the list draws the image entry's image at its left.
    WinSendMsg(box.Impl().GetClientHandle(), CBM_SHOWLIST, MPFROMLONG(TRUE), nullptr);
    Pump();
    RECTL lr{};
    WinQueryWindowRect(list, &lr);
    bool found = false;
    // Searches the whole of column 4 from the bottom up and stops at the first red pixel, so the
    // test does not depend on row heights.
    for (LONG y = lr.yBottom; y < lr.yTop && !found; ++y)
    {
        POINTL p{4, y};
        WinMapWindowPoints(list, HWND_DESKTOP, &p, 1);
        found = driver.Pixel(p.x, p.y) == red;
    }
    EXPECT_TRUE(found) << "the list shows the image";
}
