// Tool box items: the resource records of a box and of an item, inserting, moving, copying and
// removing items, radio groups, stripped texts and the answers for unknown ids.
#include "gui/controls/tests/ControlResBytes.h"
#include "gui/controls/tests/ToolBoxTestSupport.h"

#include "gui/app/Help.h"
#include "gui/base/ResMgr.h"
#include "os2/ModuleState.h"
#include "os2/testing/ModuleTesting.h"

using namespace tbtest;

namespace
{
using namespace resbytes;

// One toolbar item as the tests want it stored. The initializers are positional, so the order of
// the fields matters: flags, id, type, bits, help id, the two texts, then disabled, state and
// hidden.
struct ItemRec
{
    USHORT flags = 0;
    USHORT id = 0, type = 0, bits = 0;
    ULONG helpId = 0;
    const char* text = nullptr;
    const char* helpText = nullptr;
    USHORT disabled = 0, state = 0, hidden = 0;
};

// Builds the item's own part of a resource record. Each tested flag bit announces one field, and
// the fields follow in rising bit order; a field whose bit is clear is left out whatever its
// value. With flags 0x411 the bytes are the flags, the id, the text and the hidden word.
Bytes ItemOwn(const ItemRec& r)
{
    Bytes b;
    Word(b, r.flags);
    if (r.flags & 0x001)
        Word(b, r.id);
    if (r.flags & 0x002)
        Word(b, r.type);
    if (r.flags & 0x004)
        Word(b, r.bits);
    if (r.flags & 0x008)
        Long(b, r.helpId);
    if (r.flags & 0x010)
        Text(b, r.text);
    if (r.flags & 0x020)
        Text(b, r.helpText);
    if (r.flags & 0x100)
        Word(b, r.disabled);
    if (r.flags & 0x200)
        Word(b, r.state);
    if (r.flags & 0x400)
        Word(b, r.hidden);
    return b;
}

class ToolBoxItemsTest : public ToolBoxTest
{
protected:
    // Makes a bundle holding a single record and installs it as the program's, so a ResId built
    // afterwards with the same id finds it. MakeBundle takes the type before the id, Record the id
    // before the type.
    void Serve(USHORT type, USHORT id, const Bytes& own)
    {
        m_bundle = os2::testing::MakeBundle({{type, id, Record(id, type, own)}});
        ASSERT_TRUE(os2::SetProgramBundle(m_bundle.data(), static_cast<ULONG>(m_bundle.size())));
    }
    // A member because SetProgramBundle gets only a pointer and a length: the bytes outlive Serve
    // and stay until the next call replaces them.
    Bytes m_bundle;
};

// Answers with the id in decimal, so 77 gives "77", and counts the requests to show whether a text
// was fetched again.
class FixedHelp : public Help
{
public:
    String GetHelpText(ULONG id) override
    {
        ++asked;
        return String(std::to_string(id).c_str());
    }
    int asked = 0;
};
} // namespace

TEST_F(ToolBoxItemsTest, TheBoxRecordSetsTheBoxAndReadsItsItems)
{
    Bytes own = Fields(WB_BORDER, 0, 0, 300, 40, 0, nullptr);
    Word(own, 0); // the docking window's part: nothing
    // Seven bits are set, and seven words follow before the first item: six settings and then the
    // item count. Adding a bit without its word would shift everything read after it.
    Word(own, 0x01 | 0x02 | 0x04 | 0x08 | 0x10 | 0x20 | 0x80);
    Word(own, BUTTON_TEXT);
    Word(own, BOXALIGN_BOTTOM);
    Word(own, 2);
    Word(own, 1);    // customizing
    Word(own, 0x01); // strip texts
    Word(own, 3);    // float lines
    const std::vector<ItemRec> items = {
        {0x010, 0, 0, 0, 0, "~Open..."},   // no id flag: id 1
        {0x003, 9, TOOLBOXITEM_SPACE},     // a space keeps no id
        {0x002, 0, TOOLBOXITEM_SEPARATOR}, // id 1 without the flag, then 0
        {0x33F, 7, 1, TIB_AUTOCHECK, 0x00010002, "Save", "Saves", 1, STATE_CHECK, 0},
        {0x411, 8, 0, 0, 0, "Hidden", nullptr, 0, 0, 1},
    };
    // The count is written ahead of the items, so the shortened copy below still announces five.
    Word(own, static_cast<USHORT>(items.size()));
    for (const ItemRec& r : items)
    {
        const Bytes rec = Record(0, RSC_TOOLBOXITEM, ItemOwn(r));
        own.insert(own.end(), rec.begin(), rec.end());
    }
    Serve(WINDOW_TOOLBOX, 1, own);
    LogBox box(m_appWindow.get(), ResId(1));
    EXPECT_EQ(box.GetType(), WINDOW_TOOLBOX);
    EXPECT_EQ(box.GetButtonType(), BUTTON_TEXT);
    EXPECT_EQ(box.GetAlign(), BOXALIGN_BOTTOM);
    EXPECT_EQ(box.GetLineCount(), 2);
    EXPECT_EQ(box.GetFloatingLines(), 3);
    EXPECT_TRUE(box.IsCustomize());
    EXPECT_TRUE(box.IsVisible());
    ASSERT_EQ(box.GetItemCount(), 5);
    // The first item gets 1 by default. The space has 9 in its record but reports 0, as the
    // separator does.
    const USHORT ids[] = {1, 0, 0, 7, 8};
    const USHORT types[] = {1, 2, 3, 1, 1};
    for (USHORT i = 0; i < 5; ++i)
    {
        EXPECT_EQ(box.GetItemId(i), ids[i]) << i;
        EXPECT_EQ(box.GetItemType(i), types[i]) << i;
    }
    // The box's strip setting applies to texts read from the record too: "~Open..." arrives as
    // "Open".
    EXPECT_EQ(box.GetItemText(1), String("Open"));
    // The two halves of the help id differ, so reading them in the wrong order would show.
    EXPECT_EQ(box.GetHelpId(7), 0x00010002u);
    EXPECT_EQ(box.GetHelpText(7), String("Saves"));
    EXPECT_EQ(box.GetItemBits(7), TIB_AUTOCHECK);
    EXPECT_EQ(box.GetItemState(7), STATE_CHECK);
    EXPECT_FALSE(box.IsItemEnabled(7));
    EXPECT_FALSE(box.IsItemVisible(8));
    EXPECT_TRUE(box.GetItemRect(8).IsEmpty());

    // A record cut short inside an item keeps the items before it.
    Bytes cut(own.begin(), own.end() - 6);
    // The fifth item's own part is longer than six bytes, so the cut falls within it and the four
    // before it are whole.
    Serve(WINDOW_TOOLBOX, 2, cut);
    LogBox shorter(m_appWindow.get(), ResId(2));
    EXPECT_EQ(shorter.GetItemCount(), 4);
}

TEST_F(ToolBoxItemsTest, AnItemRecordInsertsOneItem)
{
    // Flags 0x011 store only the id and the text; with no disabled word the item must come out
    // enabled.
    Serve(RSC_TOOLBOXITEM, 5, ItemOwn({0x011, 42, 0, 0, 0, "Print"}));
    LogBox& box = Make(WB_BORDER);
    Buttons(box, 2);
    box.InsertItem(ResId(5), 1);
    EXPECT_EQ(box.GetItemCount(), 3);
    EXPECT_EQ(box.GetItemId(1), 42);
    EXPECT_EQ(box.GetItemText(42), String("Print"));
    EXPECT_TRUE(box.IsItemEnabled(42));
    EXPECT_EQ(box.GetItemPos(42), 1);
}

TEST_F(ToolBoxItemsTest, MoveItemCountsTheTargetBeforeTheItemIsTakenOut)
{
    struct Case
    {
        USHORT id, pos;
        std::vector<USHORT> order;
    } cases[] = {
        {1, 3, {2, 3, 1, 4}},      // behind the item: one less
        {1, 1, {1, 2, 3, 4}},      // onto the place after itself: no change
        {1, 0, {1, 2, 3, 4}},      // its own place
        {4, 0, {4, 1, 2, 3}},      // before it: as given
        {2, 0xFFFF, {1, 3, 4, 2}}, // to the end
        {9, 0, {1, 2, 3, 4}},      // an id no item has
    };
    for (const Case& c : cases)
    {
        LogBox& box = Make(WB_BORDER);
        Buttons(box, 4);
        box.MoveItem(c.id, c.pos);
        std::vector<USHORT> order;
        for (USHORT i = 0; i < box.GetItemCount(); ++i)
            order.push_back(box.GetItemId(i));
        EXPECT_EQ(order, c.order) << c.id << " to " << c.pos;
    }
}

TEST_F(ToolBoxItemsTest, CheckingARadioItemUnchecksItsGroupOnly)
{
    LogBox& box = Make(WB_BORDER);
    const USHORT radio = TIB_AUTOCHECK | TIB_RADIOCHECK;
    box.InsertItem(1, Img(16, 16), radio); // beyond the plain item: not of the group
    box.InsertItem(2, Img(16, 16));
    for (USHORT id = 3; id <= 5; ++id)
        box.InsertItem(id, Img(16, 16), radio);
    box.InsertItem(6, Img(16, 16), radio);
    // Position 5 lies between items 5 and 6, which were neighbours until now. The radio runs are
    // then 1 alone, 3 to 5, and 6 alone, with the plain item 2 dividing the first two.
    box.InsertSeparator(5);
    box.SetItemState(1, STATE_CHECK);
    box.SetItemState(3, STATE_CHECK);
    box.SetItemState(6, STATE_CHECK);
    box.SetItemState(5, STATE_DONTKNOW);
    // Checking 4 must clear the checked item before it and the undecided one after it, while 1 and
    // 6 keep their checks.
    box.SetItemState(4, STATE_CHECK);
    const TriState expected[] = {STATE_CHECK, STATE_NOCHECK, STATE_NOCHECK,
                                 STATE_CHECK, STATE_NOCHECK, STATE_CHECK};
    for (USHORT id = 1; id <= 6; ++id)
        EXPECT_EQ(box.GetItemState(id), expected[id - 1]) << id;
}

TEST_F(ToolBoxItemsTest, StrippedTextsLoseTildesAndTrailingDots)
{
    struct Case
    {
        const char* given;
        bool strip;
        const char* stored;
    } cases[] = {
        {"Save ~as...", true, "Save as"},
        {"a.b.c", true, "a.b.c"},
        {"~File", true, "File"},
        {"Save ~as...", false, "Save ~as..."},
    };
    for (const Case& c : cases)
    {
        LogBox& box = Make(WB_BORDER);
        // Set before the insertion, since the text is expected to be stripped when it is stored.
        box.EnableStripTexts(c.strip);
        box.InsertItem(1, String(c.given));
        EXPECT_EQ(box.GetItemText(1), String(c.stored)) << c.given;
        // The same text goes in a second time, because inserting and setting must both strip it.
        box.SetItemText(1, String(c.given));
        EXPECT_EQ(box.GetItemText(1), String(c.stored)) << c.given;
    }
}

TEST_F(ToolBoxItemsTest, CopiesClearAndUnknownIds)
{
    LogBox& from = Make(WB_BORDER);
    Window& field = Child(&from, Size(40, 20));
    from.InsertItem(1, Img(16, 16), String("One"), TIB_AUTOCHECK);
    from.InsertWindow(2, &field);
    from.SetHelpText(1, String("first"));
    from.SetItemState(1, STATE_CHECK);
    from.EnableItem(1, FALSE);

    LogBox& to = Make(WB_BORDER);
    to.CopyItem(from, 1);
    to.CopyItem(from, 9); // nothing
    // Position 0 puts this copy in front of the one appended first, so the order becomes 2, 1.
    to.CopyItem(from, 2, 0);
    ASSERT_EQ(to.GetItemCount(), 2);
    EXPECT_EQ(to.GetItemId(0), 2);
    EXPECT_EQ(to.GetItemWindow(2), nullptr) << "a copy has no window";
    EXPECT_EQ(to.GetItemText(1), String("One"));
    EXPECT_EQ(to.GetHelpText(1), String("first"));
    EXPECT_EQ(to.GetItemState(1), STATE_CHECK);
    EXPECT_FALSE(to.IsItemEnabled(1));

    // Replaces what the box held: two items, not four, and item 1 is first again.
    to.CopyItems(from);
    EXPECT_EQ(to.GetItemCount(), 2);
    EXPECT_EQ(to.GetItemId(0), 1);
    to.Clear();
    EXPECT_EQ(to.GetItemCount(), 0);

    // The box is now empty. GetItemType and GetItemId take a position, the other queries an id,
    // and each has its own answer for a miss.
    EXPECT_EQ(to.GetItemPos(5), TOOLBOX_ITEM_NOTFOUND);
    EXPECT_EQ(to.GetItemType(3), 0);
    EXPECT_EQ(to.GetItemId(3), 0);
    EXPECT_TRUE(to.GetItemRect(5).IsEmpty());
    EXPECT_EQ(to.GetItemText(5), String());
    EXPECT_FALSE(to.IsItemEnabled(5));
    // Neither call has a result to check; on an empty box they only have to return.
    to.SetItemState(5, STATE_CHECK);
    to.RemoveItem(3);
}

TEST_F(ToolBoxItemsTest, HelpTextsComeFromTheHelpObjectOnce)
{
    FixedHelp help;
    Application::SetHelp(&help);
    LogBox& box = Make(WB_BORDER);
    Buttons(box, 2);
    box.SetHelpId(1, 77);
    EXPECT_EQ(box.GetHelpText(1), String("77"));
    EXPECT_EQ(box.GetHelpText(1), String("77"));
    // Two reads but one request: the box keeps the text after the first.
    EXPECT_EQ(help.asked, 1);
    EXPECT_EQ(box.GetHelpText(2), String()) << "no help id";
    // The help object is a local, so it must be unregistered before it goes out of scope. The
    // checks above are EXPECTs, which let a failing test still get here.
    Application::SetHelp(nullptr);
}
