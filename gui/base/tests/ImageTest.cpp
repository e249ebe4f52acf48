// Icons, the image strip, images, image lists and transparent bitmaps, probed pixel by pixel on
// a virtual device.
#include "gui/base/Image.h"
#include "gui/base/Bitmap.h"
#include "gui/base/BitmapEx.h"
#include "gui/base/BmpData.h"
#include "gui/base/GDIAction.h"
#include "gui/base/GDIMetaFile.h"
#include "gui/base/Icon.h"
#include "gui/base/ImageStrip.h"
#include "gui/base/LuData.h"
#include "gui/base/PSCache.h"
#include "gui/base/System.h"
#include "gui/base/VirtualDevice.h"
#include "os2/gpi/Gpi.h"
#include "os2/gpi/GpiControl.h"
#include "os2/gpi/SystemIcons.h"
#include "os2/pm/WinSysValues.h"
#include "os2/testing/GpiTesting.h"
#include "tools/memory/Heap.h"
#include "tools/stream/LuMemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace
{
// Draws icons, images, image lists and transparent bitmaps on a 64 x 32 virtual device and reads
// single pixels back. Paint builds a test bitmap from a function of the coordinates, the fixture's
// device receives the draw, and At returns the pixel as 0xRRGGBB, so that it compares directly
// with the constants here. Each test gets its own library record and device, and Clear restores
// the backdrop between draws, which is how a transparent or untouched pixel is recognised. Other
// tests look at capacities, slots, ids and stream bytes, where drawing alone would not show the
// difference.
constexpr ULONG RED = 0xFF0000, GREEN = 0x00FF00, BLUE = 0x0000FF, WHITE = 0xFFFFFF, BLACK = 0x000000;
// No test picture uses this colour, so a pixel that still has it was left alone by the draw.
constexpr ULONG BACKDROP = 0x123456;

// A 24-bit bitmap of w x h, colour by (x, y) with y from the top.
Bitmap Paint(LONG w, LONG h, const std::function<ULONG(LONG, LONG)>& colour)
{
    auto* d = new BmpDataOS2;
    d->pixelBlock = bmp::NewPixelBlock(static_cast<ULONG>(w), static_cast<ULONG>(h), 24);
    for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x)
        {
            const ULONG c = colour(x, y);
            // The pixel block holds its rows from the bottom up, so y = 0 of a bitmap 8 high goes
            // into row 7. Within a pixel the order is blue, green, red.
            BYTE* p = bmp::Pixels(d->pixelBlock) +
                      static_cast<std::size_t>(h - 1 - y) * bmp::BytesPerRowOf(d->pixelBlock) +
                      static_cast<std::size_t>(x) * 3;
            p[0] = static_cast<BYTE>(c), p[1] = static_cast<BYTE>(c >> 8), p[2] = static_cast<BYTE>(c >> 16);
        }
    Bitmap b;
    Sysdepen::SetBmpDataOS2(b, d);
    return b;
}

Bitmap Solid(LONG w, LONG h, ULONG c)
{
    return Paint(w, h, [c](LONG, LONG) { return c; });
}

ULONG ToRgb(const Color& c)
{
    // Colour components have 16 bits and the high byte is kept: 0xC0C0 becomes 0xC0.
    return static_cast<ULONG>(c.GetRed() >> 8) << 16 | static_cast<ULONG>(c.GetGreen() >> 8) << 8 |
           (c.GetBlue() >> 8);
}

// The library record with a PS cache, and a 64 x 32 virtual device filled with the backdrop.
class Images : public ::testing::Test
{
protected:
    void SetUp() override
    {
        os2::testing::ResetGraphics();
        m_data = std::make_unique<LUDATA>();
        m_data->psCache.reset(new PSCache);
        // The record has to be in place before the device is made, as the drawing code finds the
        // PS cache through it.
        SetLUData(m_data.get());
        m_dev = std::make_unique<VirtualDevice>();
        // If the surface cannot be made, this fatal check keeps the test body from running on a
        // device without pixels.
        ASSERT_TRUE(m_dev->SetOutputSizePixel(Size(64, 32)));
        Clear();
    }
    void TearDown() override
    {
        // Undone in reverse: the device goes while the record is still set, then the cache, and
        // the graphics state is reset last, when neither holds anything of it any more.
        m_dev.reset();
        m_data->psCache.reset();
        SetLUData(nullptr);
        os2::testing::ResetGraphics();
    }
    // The bitmap is exactly as large as the device, so no pixel of an earlier draw remains.
    void Clear() { m_dev->DrawBitmap(Point(0, 0), Solid(64, 32, BACKDROP)); }
    ULONG At(LONG x, LONG y) const { return ToRgb(m_dev->GetPixel(Point(x, y))); }

    std::unique_ptr<LUDATA> m_data;
    std::unique_ptr<VirtualDevice> m_dev;
};

TEST_F(Images, IconsAndTheirStyles)
{
    EXPECT_TRUE(Icon() == Icon(ICON_STYLE_APP));
    EXPECT_EQ(Icon().GetHandle(), WinQuerySysPointer(HWND_DESKTOP, SPTR_APPICON, FALSE));
    EXPECT_EQ(Icon(ICON_STYLE_WARNING).GetHandle(),
              WinQuerySysPointer(HWND_DESKTOP, SPTR_ICONWARNING, FALSE));
    EXPECT_EQ(Icon(ICON_STYLE_NONE).GetHandle(), 0u);
    EXPECT_TRUE(Icon(ICON_STYLE_NONE) == Icon(ICON_STYLE_NONE));
    // The data pointers themselves are compared: both icons share the same record, so a style out
    // of range does not create one of its own.
    EXPECT_EQ(Icon(9).ImplGetData(), Icon(ICON_STYLE_NONE).ImplGetData()) << "past 5 is the empty style";
    EXPECT_EQ(Icon(ICON_STYLE_ERROR).GetSizePixel(), Size(32, 32));

    // Drawn at the top left of the device: the error disc red above its white cross, a corner
    // untouched.
    m_dev->DrawIcon(Point(0, 0), Icon(ICON_STYLE_ERROR));
    EXPECT_EQ(At(16, 6), os2::gpi::kIconRed);
    EXPECT_EQ(At(16, 16), WHITE);
    EXPECT_EQ(At(0, 0), BACKDROP);
    m_dev->DrawIcon(Point(32, 0), Icon(ICON_STYLE_NONE));
    // (48, 16) is the middle of the area that a 32 x 32 icon at (32, 0) would cover.
    EXPECT_EQ(At(48, 16), BACKDROP);
}

// Each style draws its own kind of icon: a pel of its shape in its colour.
TEST_F(Images, EachIconStyleDrawsItsKind)
{
    using namespace os2::gpi;
    const struct
    {
        IconStyle style;
        LONG sptr;
        LONG x, y;
        ULONG rgb;
    } styles[] = {{ICON_STYLE_APP, SPTR_APPICON, 16, 16, WHITE},
                  {ICON_STYLE_INFORMATION, SPTR_ICONINFORMATION, 7, 16, kIconBlue},
                  {ICON_STYLE_WARNING, SPTR_ICONWARNING, 10, 26, kIconYellow},
                  {ICON_STYLE_ERROR, SPTR_ICONERROR, 16, 6, kIconRed},
                  {ICON_STYLE_QUERY, SPTR_ICONQUESTION, 6, 16, kIconGreen}};
    for (const auto& s : styles)
    {
        // Without this, the icon of the previous style could supply the expected pixel.
        Clear();
        const Icon icon(s.style);
        EXPECT_EQ(icon.GetHandle(), WinQuerySysPointer(HWND_DESKTOP, s.sptr, FALSE)) << s.style;
        m_dev->DrawIcon(Point(0, 0), icon);
        EXPECT_EQ(At(s.x, s.y), s.rgb) << s.style;
        // The bottom left corner lies outside all five shapes and shows that the icon's
        // transparent part is respected.
        EXPECT_EQ(At(0, 31), BACKDROP) << s.style;
    }
}

TEST_F(Images, IconsRecordAndPlayWhilePlainImagesStayUnrecorded)
{
    GDIMetaFile mf;
    mf.Record(m_dev.get());
    m_dev->DrawIcon(Point(0, 0), Icon(ICON_STYLE_INFORMATION));
    // Goes to the device while the recording runs. The pixel check below shows that it was drawn,
    // the action count that it was not recorded.
    LuDrawImage(m_dev.get(), Point(40, 0), Image(Solid(4, 4, RED)), 0);
    mf.Stop();
    ASSERT_EQ(mf.GetActionCount(), 1u) << "the plain image is drawn without recording";
    EXPECT_EQ(mf.GetAction(0)->GetType(), GDI_ICON_ACTION);
    EXPECT_EQ(At(41, 1), RED);
    // After this the blue pixel can only come from playing the metafile.
    Clear();
    // Play starts at the current action, so the metafile is first wound back to its beginning.
    mf.WindStart();
    mf.Play(m_dev.get());
    EXPECT_EQ(At(7, 16), os2::gpi::kIconBlue) << "the played icon is the recorded one";
}

TEST_F(Images, MaskedImagesDrawOnlyWhereOpaque)
{
    // Left half red, right half green; the mask makes the right half transparent.
    const Bitmap picture = Paint(8, 8, [](LONG x, LONG) { return x < 4 ? RED : GREEN; });
    // In a mask, black means opaque and white transparent.
    const Bitmap mask = Paint(8, 8, [](LONG x, LONG) { return x < 4 ? BLACK : WHITE; });
    LuDrawImage(m_dev.get(), Point(2, 2), Image(picture, mask), 0);
    // With the image at (2, 2), device column 3 is image column 1 and red, column 8 is image
    // column 6 and masked out, and column 10 is the first one past the 8 columns.
    EXPECT_EQ(At(3, 3), RED);
    EXPECT_EQ(At(8, 3), BACKDROP);
    EXPECT_EQ(At(10, 3), BACKDROP) << "nothing past the image";

    // A colour: light grey takes 0xCCCCCC too; another colour only itself.
    const Bitmap greys =
        Paint(3, 1, [](LONG x, LONG) { return x == 0   ? 0xC0C0C0
                                              : x == 1 ? 0xCCCCCC
                                                       : BLUE; });
    Clear();
    LuDrawImage(m_dev.get(), Point(0, 0), Image(greys, Color(0xC0C0, 0xC0C0, 0xC0C0)), 0);
    EXPECT_EQ(At(0, 0), BACKDROP);
    EXPECT_EQ(At(1, 0), BACKDROP);
    EXPECT_EQ(At(2, 0), BLUE);
    Clear();
    // The match does not work the other way round: the key 0xCCCCCC leaves the 0xC0C0C0 pixel
    // standing.
    LuDrawImage(m_dev.get(), Point(0, 0), Image(greys, Color(0xCCCC, 0xCCCC, 0xCCCC)), 0);
    EXPECT_EQ(At(0, 0), 0xC0C0C0u);
    EXPECT_EQ(At(1, 0), BACKDROP);

    // An empty mask counts as no mask, while a mask without a picture gives an empty image.
    EXPECT_TRUE(Image(picture, Bitmap()) == Image(picture));
    EXPECT_TRUE(!Image(Bitmap(), mask));
}

// A colour key draws as the mask made from it by hand draws, plainly and disabled, for single
// images and for lists whose images fill the bitmap or leave columns over.
TEST_F(Images, AColourKeyDrawsAsTheMaskItMeans)
{
    // Scatters all three colours over neighbouring pixels: row 0 starts blue, red, grey. An error
    // of one column or row in the mask therefore shows.
    const auto stripes = [](LONG x, LONG y)
    { return (x + y) % 3 == 0 ? BLUE : (x % 4 == 1 ? RED : 0xC0C0C0); };
    // Puts both greys side by side: (0, 0) is 0xCCCCCC, (1, 1) is 0xC0C0C0 and (3, 1) is green.
    const auto greys = [](LONG x, LONG y)
    { return (x * y) % 5 == 0 ? 0xCCCCCC : (x < 3 ? 0xC0C0C0 : GREEN); };
    const struct
    {
        const char* name;
        LONG w, h;
        USHORT n; // 0: a single image
        ULONG key;
        std::function<ULONG(LONG, LONG)> colour;
    } cases[] = {
        {"a stripe key", 13, 9, 0, BLUE, stripes},
        {"light grey takes its neighbour", 11, 7, 0, 0xC0C0C0, greys},
        {"no pel of the key", 6, 5, 0, WHITE, stripes},
        {"every pel of the key", 5, 4, 0, GREEN, [](LONG, LONG) { return GREEN; }},
        {"a list filling its bitmap", 12, 6, 3, 0xC0C0C0, stripes},
        {"a list with columns over", 14, 6, 3, BLUE, stripes},
    };
    const auto key = [](ULONG rgb)
    {
        // Multiplying by 0x101 repeats the byte, 0xC0 becoming 0xC0C0, the form that ToRgb turns
        // back into the same value.
        return Color(USHORT((rgb >> 16 & 0xFF) * 0x101), USHORT((rgb >> 8 & 0xFF) * 0x101),
                     USHORT((rgb & 0xFF) * 0x101));
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Bitmap picture = Paint(c.w, c.h, c.colour);
        const Bitmap mask =
            Paint(c.w, c.h,
                  [&](LONG x, LONG y)
                  {
                      // The handmade mask has to follow the same rule as the colour key, including
                      // light grey taking 0xCCCCCC as well. Otherwise the two shots would differ
                      // by design.
                      const ULONG v = c.colour(x, y);
                      return v == c.key || (c.key == 0xC0C0C0 && v == 0xCCCCCC) ? WHITE : BLACK;
                  });
        const USHORT count = c.n ? c.n : 1;
        for (USHORT style : {0, 1})
        {
            std::vector<ULONG> byMask, byKey;
            for (const bool keyed : {false, true})
            {
                Clear();
                // Two alternating colours lie under the image, so a draw that mixes wrongly with
                // its background shows on at least one of them. A flat backdrop could hide it.
                m_dev->DrawBitmap(
                    Point(0, 0),
                    Paint(64, 32, [](LONG x, LONG y) { return (x ^ y) & 1 ? WHITE : 0x405060; }));
                if (c.n)
                {
                    // Without an id array the images are numbered from 1, which is why i + 1 is
                    // asked for below. A width of 12 gives three images of 4 columns; 14 also
                    // gives 4, with 2 columns left over.
                    const ImageList list = keyed ? ImageList(picture, key(c.key), c.n, nullptr, 1)
                                                 : ImageList(picture, mask, c.n, nullptr, 1);
                    for (USHORT i = 0; i < count; ++i)
                        LuDrawImage(m_dev.get(), Point(1 + i * 20, 2), list.GetImage(USHORT(i + 1)), style);
                }
                else
                    LuDrawImage(m_dev.get(), Point(1, 2),
                                keyed ? Image(picture, key(c.key)) : Image(picture, mask), style);
                // The whole device is captured, not just the image, so a draw that spills over its
                // edges counts too.
                std::vector<ULONG>& shot = keyed ? byKey : byMask;
                for (LONG y = 0; y < 32; ++y)
                    for (LONG x = 0; x < 64; ++x)
                        shot.push_back(At(x, y));
            }
            // Counting the differences gives one number on failure instead of two lists of 2048
            // pixels.
            std::size_t differ = 0;
            for (std::size_t i = 0; i < byMask.size(); ++i)
                differ += byMask[i] != byKey[i];
            EXPECT_EQ(differ, 0u) << "style " << style;
        }
        // A strip made for no image takes none of the bitmap, keyed or masked.
        std::vector<ULONG> shots[2];
        for (const bool keyed : {false, true})
        {
            Clear();
            // Both ways of making a strip are asked for 0 images, and slot 0 is drawn all the
            // same. The test asks only that keyed and masked strips leave the same pixels.
            const std::unique_ptr<ImageStrip> strip(
                keyed ? ImageStrip::Create(picture, Bitmap(), key(c.key), TRUE, c.w, c.h, 0, 1)
                      : ImageStrip::Create(picture, mask, Color(), FALSE, c.w, c.h, 0, 1));
            strip->DrawOnDevice(0, m_dev.get(), 1, 2, 0);
            for (LONG y = 0; y < 32; ++y)
                for (LONG x = 0; x < 64; ++x)
                    shots[keyed].push_back(At(x, y));
        }
        EXPECT_TRUE(shots[0] == shots[1]) << "a strip for no image";
    }
}

TEST_F(Images, DisabledDrawsShowTheShapeInButtonColours)
{
    // A black cross on white, white transparent by colour.
    const Bitmap cross = Paint(8, 8, [](LONG x, LONG y) { return (x == 3 || y == 3) ? BLACK : WHITE; });
    // Style 1 is the disabled look; the image lands with its corner at (10, 10).
    LuDrawImage(m_dev.get(), Point(10, 10), Image(cross, Color(0xFFFF, 0xFFFF, 0xFFFF)), 1);
    const ULONG light = static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONLIGHT, 0));
    const ULONG dark = static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0));
    // Device (13, 11) is image (3, 1), on the cross. (14, 12) is image (4, 2), white itself but
    // one right and down from that black pixel, so it gets the shadow. (11, 11) is image (1, 1),
    // with nothing black to its upper left.
    EXPECT_EQ(At(13, 11), dark) << "the shape in the dark colour";
    EXPECT_EQ(At(14, 12), light) << "its shadow one pel right and down in the light colour";
    EXPECT_EQ(At(11, 11), BACKDROP) << "white and transparent pels stay";

    // An image without a mask draws as it is.
    Clear();
    // Without a mask there is no shape to derive, so style 1 leaves the colours as they are, for a
    // single image and for one from a list.
    LuDrawImage(m_dev.get(), Point(0, 0), Image(Solid(4, 4, BLUE)), 1);
    ImageList list(1, 1);
    list.AddImage(1, Image(Solid(4, 4, GREEN)));
    LuDrawImage(m_dev.get(), Point(10, 0), list.GetImage(1), 1);
    EXPECT_EQ(At(1, 1), BLUE);
    EXPECT_EQ(At(11, 1), GREEN);
}

TEST_F(Images, StripsGrowByTheirGrowCountAndKeepTheirImages)
{
    // Each slot gets a different colour, so that the check after growing also notices swapped
    // images.
    const ULONG colours[] = {RED, GREEN, BLUE, WHITE, BLACK, 0x808080};
    const struct
    {
        // A grow count of 0 still adds one slot, or a full strip could take nothing more: 2
        // becomes 3, while 4 with 4 becomes 8.
        USHORT capacity, grow, wantAfter;
    } cases[] = {{4, 4, 8}, {2, 0, 3}, {3, 1, 4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.grow);
        ImageStrip strip(4, 4, c.capacity, c.grow);
        for (USHORT i = 0; i < c.capacity; ++i)
            EXPECT_EQ(strip.AddBitmap(Solid(4, 4, colours[i])), i);
        // The strip is exactly full here, so this image forces the growth and takes the first new
        // slot.
        EXPECT_EQ(strip.AddBitmap(Solid(4, 4, colours[c.capacity])), c.capacity);
        EXPECT_EQ(strip.GetCapacity(), c.wantAfter);
        // Growing moves the images to a larger bitmap; all old slots and the new one are probed
        // one pixel inside their left edge.
        for (USHORT i = 0; i <= c.capacity; ++i)
            EXPECT_EQ(os2::gpi::BitmapPixel(strip.GetStrip(), i * 4 + 1, 1), colours[i]) << i;
    }
    const struct
    {
        // The sum is capped at 65535: 65534 + 4 would wrap around in 16 bits and make the capacity
        // tiny. At the cap there is no further growth.
        USHORT capacity, grow, grown;
    } rules[] = {{4, 4, 8}, {2, 0, 3}, {65534, 4, 65535}, {65535, 1, 65535}, {65535, 0, 65535}};
    for (const auto& r : rules)
        EXPECT_EQ(GrownCapacity(r.capacity, r.grow), r.grown) << r.capacity << " + " << r.grow;
}

namespace
{
// A global, because the handler is a plain function without arguments and has no other place for
// its count.
int g_handlerCalls = 0;
void CountingHandler()
{
    ++g_handlerCalls;
}
} // namespace

TEST_F(Images, FailingStripBitmapsCallTheNewHandlerEightTimes)
{
    g_handlerCalls = 0;
    // The handler frees nothing, so each retry fails again, and the creation gives up with 0 after
    // eight calls.
    const LuNewHandler previous = set_new_handler(CountingHandler);
    // Wider than any bitmap the system makes.
    EXPECT_EQ(CreateStripBitmap(40000, 4, FALSE), 0u);
    // Puts the earlier handler back. The second half counts on none having been installed before.
    set_new_handler(previous);
    EXPECT_EQ(g_handlerCalls, 8);
    g_handlerCalls = 0;
    EXPECT_EQ(CreateStripBitmap(40000, 4, FALSE), 0u);
    EXPECT_EQ(g_handlerCalls, 0) << "without a handler: no retries";
}

TEST_F(Images, ListImagesOutliveTheirEntriesAndTheList)
{
    // Declared outside the block, so that it outlives the list it comes from.
    Image kept;
    {
        ImageList list(2, 2);
        list.AddImage(7, Image(Solid(4, 4, RED)));
        list.AddImage(8, Image(Solid(4, 4, GREEN)));
        kept = list.GetImage(7);
        list.RemoveImage(7);
        EXPECT_EQ(list.GetImageCount(), 1);
        // 0xFFFF is the answer for an id that is not in the list.
        EXPECT_EQ(list.GetImagePos(7), 0xFFFF);
        // The slot stays taken while the image lives.
        list.AddImage(9, Image(Solid(4, 4, BLUE)));
        // Had image 9 been given the slot of the removed image 7, this draw would come out blue.
        LuDrawImage(m_dev.get(), Point(0, 0), kept, 0);
        EXPECT_EQ(At(1, 1), RED);
    }
    Clear();
    // The image still draws after the list is destroyed, so it must keep the strip's pixels alive
    // by itself.
    LuDrawImage(m_dev.get(), Point(0, 0), kept, 0);
    EXPECT_EQ(At(1, 1), RED) << "after the list died";
    EXPECT_EQ(kept.GetSizePixel(), Size(4, 4));
}

TEST_F(Images, ListsCopyOnWriteAndGrow)
{
    ImageList first(4, 4);
    for (USHORT id = 1; id <= 4; ++id)
        first.AddImage(id, Image(Solid(4, 4, id == 2 ? GREEN : RED)));
    // Taken before the copy and the changes, to show that an image handed out earlier is not
    // affected by them either.
    const Image fromFirst = first.GetImage(2);
    ImageList second = first;
    EXPECT_TRUE(second == first);
    // The lists share their data up to here. The change has to separate them first, or the blue
    // pixels would also appear in the first list and in the image taken from it.
    second.ReplaceImage(2, Image(Solid(4, 4, BLUE)));
    second.AddImage(5, Image(Solid(4, 4, BLUE)));
    EXPECT_EQ(first.GetImageCount(), 4);
    EXPECT_EQ(second.GetImageCount(), 5);
    LuDrawImage(m_dev.get(), Point(0, 0), first.GetImage(2), 0);
    LuDrawImage(m_dev.get(), Point(8, 0), fromFirst, 0);
    LuDrawImage(m_dev.get(), Point(16, 0), second.GetImage(2), 0);
    EXPECT_EQ(At(1, 1), GREEN);
    EXPECT_EQ(At(9, 1), GREEN);
    EXPECT_EQ(At(17, 1), BLUE);

    // The fifth image of a full list of 4 (grow 4) takes slot 4 of a strip of 8.
    first.AddImage(5, Image(Solid(4, 4, WHITE)));
    const ImageListData* d = first.ImplGetData();
    EXPECT_EQ(d->capacity, 8);
    EXPECT_EQ(d->entries[4].slot, 4);
    EXPECT_EQ(d->strip->GetCapacity(), 8);

    // A grow count of 0 grows by one entry and one slot.
    ImageList single(1, 0);
    single.AddImage(1, Image(Solid(4, 4, RED)));
    single.AddImage(2, Image(Solid(4, 4, BLUE)));
    EXPECT_EQ(single.GetImageCount(), 2);
    EXPECT_EQ(single.ImplGetData()->capacity, 2);
    Clear();
    LuDrawImage(m_dev.get(), Point(0, 0), single.GetImage(2), 0);
    EXPECT_EQ(At(1, 1), BLUE);

    // Positions after removing the first of three ids.
    ImageList three(3, 1);
    for (USHORT id : {10, 20, 30})
        three.AddImage(id, Image(Solid(4, 4, RED)));
    three.RemoveImage(10);
    EXPECT_EQ(three.GetImagePos(20), 0);
    EXPECT_EQ(three.GetImageId(0), 20);
    // Neither lookup fails hard: an unknown id gives position 0xFFFF, and position 2, past the two
    // remaining images, gives id 0.
    EXPECT_EQ(three.GetImagePos(0), 0xFFFF);
    EXPECT_EQ(three.GetImageId(2), 0);

    // Copy and merge by id; absent ids change nothing.
    three.CopyImage(40, 30);
    EXPECT_EQ(three.GetImagePos(40), 0) << "the freed first entry is taken again";
    // 99 is not in the list, so neither this nor the next call adds anything. The three images are
    // 40, 20 and 30.
    three.MergeImage(40, 99);
    three.CopyImage(50, 99);
    EXPECT_EQ(three.GetImageCount(), 3);
}

TEST_F(Images, ListsFromOneBitmapWithMaskColour)
{
    // Three images of 4 x 4 side by side: red, white and blue, with white as the mask colour.
    const Bitmap strip = Paint(12, 4, [](LONG x, LONG) { return x < 4 ? RED : x < 8 ? WHITE : BLUE; });
    const USHORT ids[3] = {5, 6, 7};
    ImageList list(strip, Color(0xFFFF, 0xFFFF, 0xFFFF), 3, ids, 2);
    EXPECT_EQ(list.GetImageCount(), 3);
    EXPECT_EQ(list.GetImageSize(), Size(4, 4));
    // The list turns the colour into a mask bitmap when it is made, so afterwards it reports a
    // mask and no longer a colour.
    EXPECT_TRUE(list.HasMaskBitmap());
    EXPECT_FALSE(list.HasMaskColor());
    LuDrawImage(m_dev.get(), Point(0, 0), list.GetImage(6), 0);
    // Image 6 is white throughout and therefore wholly transparent.
    EXPECT_EQ(At(1, 1), BACKDROP);
    LuDrawImage(m_dev.get(), Point(0, 0), list.GetImage(7), 0);
    EXPECT_EQ(At(1, 1), BLUE);
    // Ids that the list does not have give an empty image.
    EXPECT_TRUE(!list.GetImage(0));
    EXPECT_TRUE(!list.GetImage(8));
}

TEST_F(Images, ListStreamRoundTripAndRefusals)
{
    const Bitmap mask = Paint(4, 4, [](LONG x, LONG) { return x < 2 ? BLACK : WHITE; });
    ImageList list(3, 3);
    list.AddImage(11, Image(Solid(4, 4, RED)));
    list.AddImage(12, Image(Solid(4, 4, GREEN), mask));
    list.AddImage(13, Image(Solid(4, 4, BLUE)));
    // Leaves a gap at the front, so that the written list is not simply a copy of the entries in
    // memory.
    list.RemoveImage(11);
    LuMemoryStream s(4096, 4096);
    s << list;
    ASSERT_EQ(s.GetError(), 0u);
    // The end position has to be taken before seeking back; it is the length of the written list,
    // used for the damaged copies below.
    const ULONG size = s.Tell();
    s.Seek(0);
    ImageList back(1, 1);
    s >> back;
    ASSERT_EQ(s.GetError(), 0u);
    EXPECT_EQ(back.GetImageCount(), 2);
    EXPECT_EQ(back.GetImageId(0), 12);
    EXPECT_EQ(back.GetImageId(1), 13);
    EXPECT_EQ(back.GetImageSize(), Size(4, 4));
    // Image 13 was the third one added. The stream holds only the two remaining images, so it
    // reads back into slot 1.
    EXPECT_EQ(back.ImplGetData()->entries[1].slot, 1);
    LuDrawImage(m_dev.get(), Point(0, 0), back.GetImage(12), 0);
    LuDrawImage(m_dev.get(), Point(8, 0), back.GetImage(13), 0);
    EXPECT_EQ(At(0, 0), GREEN);
    EXPECT_EQ(At(3, 0), BACKDROP) << "the mask came along";
    EXPECT_EQ(At(9, 0), BLUE);

    // An empty list keeps its initial count.
    LuMemoryStream e(64, 64);
    e << ImageList(6, 2);
    e.Seek(0);
    // back still holds two images from before; reading the empty list has to replace them.
    e >> back;
    EXPECT_EQ(back.GetImageCount(), 0);
    EXPECT_EQ(back.GetInitialCount(), 6);

    // Counts the bitmap cannot hold, sizes of 0 and cut streams: 525 and an empty list.
    std::vector<BYTE> bytes(reinterpret_cast<const BYTE*>(s.GetData()),
                            reinterpret_cast<const BYTE*>(s.GetData()) + size);
    const struct
    {
        std::size_t at;
        BYTE value;
        // 0 keeps the full length. The rows that cut do not change a byte, those that change a
        // byte do not cut.
        std::size_t cut;
    } bad[] = {{2, 3, 0}, {7, 0, 0}, {8, 0x40, 0}, {0, 0, size - 10}, {0, 0, 12}};
    {
        // The undamaged bytes are read from a buffer of exactly their length first. This shows
        // that the errors below come from the damage and not from reaching the end of the stream.
        std::vector<BYTE> exact = bytes;
        LuMemoryStream in(reinterpret_cast<char*>(exact.data()), static_cast<ULONG>(exact.size()),
                          StreamRead);
        ImageList out(1, 1);
        in >> out;
        EXPECT_EQ(in.GetError(), 0u);
        EXPECT_EQ(out.GetImageCount(), 2) << "a stream that ends with the list";
    }
    for (const auto& b : bad)
    {
        std::vector<BYTE> copy = bytes;
        // Offset 0 stands for no change, so byte 0 is written back as it was.
        copy[b.at] = b.at ? b.value : copy[0];
        if (b.cut)
            copy.resize(b.cut);
        LuMemoryStream in(reinterpret_cast<char*>(copy.data()), static_cast<ULONG>(copy.size()), StreamRead);
        ImageList out(1, 1);
        // The target starts with an image, so a count of 0 afterwards proves that the failed read
        // emptied it.
        out.AddImage(1, Image(Solid(4, 4, RED)));
        in >> out;
        EXPECT_NE(in.GetError(), 0u) << b.at << " " << b.cut;
        EXPECT_EQ(out.GetImageCount(), 0) << b.at << " " << b.cut;
    }
}

TEST_F(Images, BitmapExStreamAndDraws)
{
    const Bitmap picture = Paint(4, 2, [](LONG x, LONG) { return x == 0 ? RED : GREEN; });
    LuMemoryStream s(1024, 1024);
    s << BitmapEx(picture);
    const BYTE* data = reinterpret_cast<const BYTE*>(s.GetData());
    const BYTE tail[9] = {0x62, 0x19, 0x09, 0x25, 0x01, 0x02, 0xB2, 0xAC, 0x00};
    // The comparison looks 9 bytes back from the end, so it must first be certain that many were
    // written. The bitmap's own length in front of them does not matter.
    ASSERT_GE(s.Tell(), 9u);
    EXPECT_EQ(std::memcmp(data + s.Tell() - 9, tail, 9), 0);
    EXPECT_FALSE(BitmapEx(picture).IsTransparent());
    EXPECT_TRUE(BitmapEx(picture, Bitmap()) == BitmapEx(picture));

    // A negative width mirrors into the rectangle left of the point.
    BitmapEx(picture).Draw(m_dev.get(), Point(20, 0), Size(-4, 2));
    EXPECT_EQ(At(19, 0), RED);
    EXPECT_EQ(At(16, 0), GREEN);
    EXPECT_EQ(At(20, 0), BACKDROP);

    // Through a mask (black where the mask is white): transparent on the right half.
    const Bitmap mask = Paint(4, 2, [](LONG x, LONG) { return x < 2 ? BLACK : WHITE; });
    const Bitmap masked = Paint(4, 2, [](LONG x, LONG) { return x < 2 ? RED : BLACK; });
    BitmapEx(masked, mask).Draw(m_dev.get(), Point(30, 0));
    EXPECT_EQ(At(30, 0), RED);
    EXPECT_EQ(At(33, 0), BACKDROP);
    // The mask has to be mirrored together with the picture: the opaque red column 0 lands at 43
    // and the transparent column 3 at 40.
    BitmapEx(masked, mask).Draw(m_dev.get(), Point(44, 0), Size(-4, 2));
    EXPECT_EQ(At(43, 0), RED);
    EXPECT_EQ(At(40, 0), BACKDROP);
    EXPECT_EQ(At(44, 0), BACKDROP);
    // And by colour.
    BitmapEx(picture, Color(0, 0xFFFF, 0)).Draw(m_dev.get(), Point(50, 4));
    EXPECT_EQ(At(50, 4), RED);
    EXPECT_EQ(At(51, 4), BACKDROP);
}
} // namespace
