// Entries and their items: copies, lookups, check-button clicks, measuring into the view's
// records, and what the image items paint, probed on a virtual device.
#include "setup/ui/treelist/LboxEntry.h"
#include "gui/base/BmpData.h"
#include "gui/base/DeviceMaps.h"
#include "gui/base/LuData.h"
#include "gui/base/PSCache.h"
#include "gui/base/RealizedFont.h"
#include "gui/base/System.h"
#include "gui/base/VirtualDevice.h"
#include "os2/testing/GpiTesting.h"
#include "setup/ui/treelist/LboxButtonData.h"
#include "setup/ui/treelist/LboxItems.h"
#include "setup/ui/treelist/LboxModel.h"
#include "setup/ui/treelist/LboxView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// BACKDROP differs from each colour the tests paint, so a pixel that still shows it was not
// touched by an image.
constexpr ULONG RED = 0xFF0000, GREEN = 0x00FF00, BLUE = 0x0000FF, BACKDROP = 0x123456;

// Builds a w x h image of one colour given as 0xRRGGBB. Pixels take 24 bits and are stored blue
// first, so BACKDROP, 0x123456, lies in memory as 0x56, 0x34, 0x12.
Image Solid(LONG w, LONG h, ULONG c)
{
    auto* d = new BmpDataOS2;
    d->pixelBlock = bmp::NewPixelBlock(static_cast<ULONG>(w), static_cast<ULONG>(h), 24);
    for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x)
        {
            // Rows are stepped by the block's own row length, not by w * 3, because OS/2 bitmap
            // rows are padded to a multiple of four bytes: 3 pixels take 12 bytes, not 9.
            BYTE* p = bmp::Pixels(d->pixelBlock) +
                      static_cast<std::size_t>(y) * bmp::BytesPerRowOf(d->pixelBlock) +
                      static_cast<std::size_t>(x) * 3;
            p[0] = static_cast<BYTE>(c), p[1] = static_cast<BYTE>(c >> 8), p[2] = static_cast<BYTE>(c >> 16);
        }
    Bitmap b;
    Sysdepen::SetBmpDataOS2(b, d);
    return Image(b);
}

// The library record with a PS cache and a 64 x 32 device filled with the backdrop.
class LboxEntryTest : public ::testing::Test
{
protected:
    // The graphics state is reset first, so that nothing left by an earlier test is seen, and the
    // library record is registered before the device is made and drawn on.
    void SetUp() override
    {
        os2::testing::ResetGraphics();
        m_data = std::make_unique<LUDATA>();
        m_data->psCache.reset(new PSCache);
        SetLUData(m_data.get());
        m_dev = std::make_unique<VirtualDevice>();
        ASSERT_TRUE(m_dev->SetOutputSizePixel(Size(64, 32)));
        LuDrawImage(m_dev.get(), Point(0, 0), Solid(64, 32, BACKDROP), 0);
    }
    // Undoes SetUp backwards: the device goes while the record is still registered, then the fonts
    // and the PS cache, and the global pointer is cleared before m_data frees the record.
    void TearDown() override
    {
        m_dev.reset();
        DeleteGlobalRealizedFontList();
        m_data->fonts.deviceFonts.reset();
        m_data->psCache.reset();
        SetLUData(nullptr);
        os2::testing::ResetGraphics();
    }
    // Reads a pixel back as 0xRRGGBB. Color holds 16 bits per channel, so the shift by 8 keeps the
    // upper byte of each.
    ULONG At(LONG x, LONG y) const
    {
        const Color c = m_dev->GetPixel(Point(x, y));
        return static_cast<ULONG>(c.GetRed() >> 8) << 16 | static_cast<ULONG>(c.GetGreen() >> 8) << 8 |
               (c.GetBlue() >> 8);
    }

    std::unique_ptr<LUDATA> m_data;
    std::unique_ptr<VirtualDevice> m_dev;
};

// Tells in what order items go.
struct TracedItem : LboxStringItem
{
    // The item keeps a bare pointer to the list and writes to it when destroyed, so the list must
    // outlive the item.
    TracedItem(std::string name, std::vector<std::string>* gone) : m_name(std::move(name)), m_gone(gone) {}
    ~TracedItem() override { m_gone->push_back(m_name); }
    std::string m_name;
    std::vector<std::string>* m_gone;
};

TEST_F(LboxEntryTest, ItemsAreFoundReplacedAndDeletedLastToFirst)
{
    // Declared outside the block, since the entry's destructor still adds names to it at the
    // closing brace.
    std::vector<std::string> gone;
    {
        LboxEntry entry;
        entry.AddItem(new TracedItem("first", &gone));
        entry.AddItem(new LboxNodeImageItem);
        entry.AddItem(new TracedItem("second", &gone));
        // Two string items are present, at 0 and 2; the lookup by type gives the first of them.
        EXPECT_EQ(entry.GetItem(LBOXITEM_STRING), entry.GetItemAt(0));
        EXPECT_EQ(entry.GetItem(LBOXITEM_NODEIMAGE), entry.GetItemAt(1));
        EXPECT_EQ(entry.GetItem(LBOXITEM_BUTTON), nullptr);
        EXPECT_EQ(entry.GetItemPos(entry.GetItemAt(2)), 2);
        // The replaced item is deleted at once, not when the entry goes: its name is in the list
        // right after the call.
        EXPECT_TRUE(entry.ReplaceItem(new TracedItem("third", &gone), 0));
        EXPECT_EQ(gone, std::vector<std::string>{"first"});
        // Position 3 equals the item count and is refused. The entry takes no ownership then, so
        // the caller still has to delete the item.
        auto* stray = new LboxStringItem;
        EXPECT_FALSE(entry.ReplaceItem(stray, 3));
        delete stray;
        EXPECT_EQ(entry.GetItemCount(), 3);
    }
    // "first" went when it was replaced. The destructor then deletes from the end: "second" at
    // position 2, the untraced node image at 1, "third" at 0.
    EXPECT_EQ(gone, (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(LboxEntryTest, ACopyHasItsOwnItemsAndAnUncheckedButton)
{
    LboxButtonData data;
    const Image red = Solid(4, 4, RED), green = Solid(4, 4, GREEN);
    LboxEntry source;
    auto* button = new LboxButtonItem(&data);
    // The checked flag and the image base are set to values other than those a new button has, so
    // that their absence from the copy can be seen.
    button->SetButtonFlags(LBOXBUTTON_CHECKED);
    button->SetImageBase(6);
    source.AddItem(button);
    source.AddItem(new LboxNodeImageItem(red, green, LBOXSTATE_EXPANDED));
    source.AddItem(new LboxStringItem(String("Module")));
    source.AddItem(new LboxBitmapItem(green));
    int owner = 0;
    source.SetUserData(&owner);
    source.SetFlags(LBOXENTRY_CHILDRENONDEMAND | LBOXENTRY_MARKED);

    LboxEntry copy;
    // An item already in the target must be dropped by CopyFrom; were it kept, the count below
    // would be 5.
    copy.AddItem(new LboxStringItem(String("replaced")));
    copy.CopyFrom(source);
    ASSERT_EQ(copy.GetItemCount(), 4);
    for (USHORT i = 0; i < 4; ++i)
    {
        EXPECT_NE(copy.GetItemAt(i), source.GetItemAt(i));
        EXPECT_EQ(copy.GetItemAt(i)->GetType(), source.GetItemAt(i)->GetType());
    }
    const auto* copiedButton = static_cast<const LboxButtonItem*>(copy.GetItemAt(0));
    EXPECT_EQ(copiedButton->GetButtonData(), &data);
    // The copied button shares the data object but starts in its initial state: neither the
    // checked flag nor the image base of 6 is taken over.
    EXPECT_EQ(copiedButton->GetButtonFlags(), LBOXBUTTON_UNCHECKED);
    EXPECT_EQ(copiedButton->GetImageBase(), 0);
    const auto* node = static_cast<const LboxNodeImageItem*>(copy.GetItemAt(1));
    EXPECT_TRUE(node->GetCollapsedImage() == red);
    EXPECT_TRUE(node->GetExpandedImage() == green);
    EXPECT_EQ(node->GetMask(), LBOXSTATE_EXPANDED);
    EXPECT_TRUE(static_cast<const LboxBitmapItem*>(copy.GetItemAt(3))->GetImage() == green);
    EXPECT_EQ(copy.GetUserData(), &owner);
    EXPECT_EQ(copy.GetFlags(), LBOXENTRY_CHILDRENONDEMAND | LBOXENTRY_MARKED);
    // Changing the source after the copy shows that the text is the copy's own.
    static_cast<LboxStringItem*>(source.GetItemAt(2))->SetText(String("changed"));
    EXPECT_TRUE(static_cast<const LboxStringItem*>(copy.GetItemAt(2))->GetText() == "Module");
}

TEST_F(LboxEntryTest, AClickFlipsTheButtonAndTellsTheData)
{
    struct Handler
    {
        int calls = 0;
        LboxButtonData* seen = nullptr;
        LONG Clicked(LboxButtonData* data)
        {
            ++calls;
            seen = data;
            return 0;
        }
    } handler;
    LboxButtonData data;
    data.SetClickHdl(Link::Create<&Handler::Clicked>(&handler));
    const struct
    {
        USHORT before;
        USHORT after;
        // The state index told to the data describes the button after the click: 1 for checked, 0
        // for unchecked.
        USHORT lastState;
    } cases[] = {
        {LBOXBUTTON_UNCHECKED, LBOXBUTTON_CHECKED, 1},
        {LBOXBUTTON_CHECKED, LBOXBUTTON_UNCHECKED, 0},
        {LBOXBUTTON_TRISTATE, LBOXBUTTON_CHECKED, 1},
        {LBOXBUTTON_PRESSED | LBOXBUTTON_TRISTATE, LBOXBUTTON_CHECKED, 1},
    };
    int calls = 0;
    for (const auto& c : cases)
    {
        LboxEntry entry;
        LboxButtonItem item(&data);
        item.SetButtonFlags(c.before);
        item.Click(&entry);
        // The whole flag word is compared, so the last case also requires the pressed bit to be
        // gone. A tristate button becomes checked, not unchecked.
        EXPECT_EQ(item.GetButtonFlags(), c.after) << c.before;
        EXPECT_EQ(data.GetLastEntry(), &entry);
        EXPECT_EQ(data.GetLastStateIndex(), c.lastState) << c.before;
        // The expected count grows by one per case, so a click that calls the handler twice or not
        // at all fails here.
        EXPECT_EQ(handler.calls, ++calls);
        EXPECT_EQ(handler.seen, &data);
    }
    // Without shared data a click still flips the button.
    LboxButtonItem alone;
    alone.Click(nullptr);
    EXPECT_EQ(alone.GetButtonFlags(), LBOXBUTTON_CHECKED);
}

// A view whose entry states hold one record per item, measured as they are made.
struct MeasuringView : LboxView
{
    explicit MeasuringView(OutputDevice& device) : m_device(device) {}
    LboxNodeState* CreateNodeState(LboxNode*) override { return new LboxEntryState; }
    // The records are created first, one per item, because measuring stores into them. A null size
    // makes each item look up its record through the view and the entry.
    void InitNodeState(LboxNodeState* state, LboxNode* node) override
    {
        auto* entry = static_cast<LboxEntry*>(node);
        static_cast<LboxEntryState*>(state)->InitSizes(entry->GetItemCount());
        for (USHORT i = 0; i < entry->GetItemCount(); ++i)
            entry->GetItemAt(i)->Measure(m_device, this, entry, nullptr);
    }
    // Held by reference, so the device must outlive the view.
    OutputDevice& m_device;
};

TEST_F(LboxEntryTest, ItemsMeasureIntoTheirRecordInTheView)
{
    LboxButtonData data;
    data.SetImage(0, Solid(11, 9, RED));
    LboxModel model;
    MeasuringView view(*m_dev);
    view.AttachModel(&model);
    auto* entry = new LboxEntry;
    entry->AddItem(new LboxButtonItem(&data));
    // The two images differ in size on purpose: the expected 7 x 5 is that of the collapsed one.
    entry->AddItem(new LboxNodeImageItem(Solid(7, 5, RED), Solid(20, 20, GREEN), LBOXSTATE_EXPANDED));
    entry->AddItem(new LboxStringItem(String("Module")));
    entry->AddItem(new LboxBitmapItem(Solid(3, 2, BLUE)));
    // The entry is inserted with its items complete, because InitNodeState sizes the records by
    // the item count it finds.
    model.Insert(entry, nullptr);
    auto* state = static_cast<LboxEntryState*>(view.GetState(entry));
    ASSERT_EQ(state->GetSizeCount(), 4);
    const Size text = m_dev->GetTextSize(String("Module"));
    // Guards the comparison below, which an empty text size on both sides would also satisfy.
    EXPECT_GT(text.Width(), 0);
    const LONG expected[4][2] = {{11, 9}, {7, 5}, {text.Width(), text.Height()}, {3, 2}};
    for (USHORT i = 0; i < 4; ++i)
    {
        EXPECT_EQ(state->GetSize(i)->m_width, expected[i][0]) << i;
        EXPECT_EQ(state->GetSize(i)->m_height, expected[i][1]) << i;
    }
    // The buttons' size is taken from image 0 once.
    data.SetImage(0, Solid(30, 30, RED));
    LboxItemSize size;
    // With a size passed in, the result goes there and no view is needed. The width is still 11,
    // though image 0 is now 30 wide.
    entry->GetItemAt(0)->Measure(*m_dev, nullptr, entry, &size);
    EXPECT_EQ(size.m_width, 11);
    // An entry this view does not know, or no record: nothing is stored, nothing breaks.
    LboxEntry stranger;
    stranger.AddItem(new LboxStringItem(String("x")));
    stranger.GetItemAt(0)->Measure(*m_dev, &view, &stranger, nullptr);
    stranger.GetItemAt(0)->Measure(*m_dev, nullptr, &stranger, nullptr);
}

TEST_F(LboxEntryTest, ImageItemsPaintTheImageOfTheirState)
{
    LboxButtonData data;
    // Slots 0 to 2 are unchecked, checked and tristate, and pressed adds 3: pressed and checked is
    // slot 4, 0x404040. The image base is added too, so checked with base 5 is slot 6, 0x00FFFF.
    const ULONG slots[] = {RED, GREEN, BLUE, 0x808080, 0x404040, 0xC0C0C0, 0x00FFFF};
    for (USHORT i = 0; i < 7; ++i)
        data.SetImage(i, Solid(4, 4, slots[i]));
    const struct
    {
        USHORT flags;
        USHORT base;
        ULONG colour;
    } buttons[] = {
        {LBOXBUTTON_UNCHECKED, 0, RED},    {LBOXBUTTON_CHECKED, 0, GREEN},
        {LBOXBUTTON_TRISTATE, 0, BLUE},    {LBOXBUTTON_PRESSED | LBOXBUTTON_CHECKED, 0, 0x404040},
        {LBOXBUTTON_CHECKED, 5, 0x00FFFF},
    };
    for (const auto& b : buttons)
    {
        LboxButtonItem item(&data);
        item.SetButtonFlags(b.flags);
        item.SetImageBase(b.base);
        item.Paint(Point(10, 10), *m_dev, 0, nullptr);
        // The 4 x 4 image at (10, 10) covers 10 to 13, so x = 11 is inside and x = 15 outside.
        // Each case paints over the last one in another colour, so a paint that did nothing would
        // show.
        EXPECT_EQ(At(11, 11), b.colour) << b.flags << " base " << b.base;
        EXPECT_EQ(At(15, 11), BACKDROP);
    }
    // The node image by the mask: expanded for the expanded flag, or for the cursor with mask 4.
    const struct
    {
        USHORT mask;
        USHORT state;
        ULONG colour;
    } nodes[] = {
        {LBOXSTATE_EXPANDED, 0, RED},
        {LBOXSTATE_EXPANDED, LBOXSTATE_EXPANDED | LBOXSTATE_SELECTED, GREEN},
        {LBOXSTATE_EXPANDED, LBOXSTATE_CURSOR, RED},
        {LBOXSTATE_CURSOR, LBOXSTATE_CURSOR, GREEN},
    };
    for (const auto& n : nodes)
    {
        LboxNodeImageItem item(Solid(4, 4, RED), Solid(4, 4, GREEN), n.mask);
        item.Paint(Point(30, 10), *m_dev, n.state, nullptr);
        // The expected colours alternate, so a pixel left from the previous case cannot pass. The
        // selected bit in the second case has no influence, as the mask does not hold it.
        EXPECT_EQ(At(31, 11), n.colour) << n.mask << " " << n.state;
    }
}

} // namespace
