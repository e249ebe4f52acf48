// Realised fonts: sharing between devices, generations, idle fonts, printer font ids and the
// matcher's choices on synthetic font lists; releasing under the lock matching takes.
#include "gui/base/RealizedFont.h"
#include "gui/base/DeviceMaps.h"
#include "gui/base/LuData.h"
#include "gui/base/OutputDevice.h"
#include "gui/base/PSCache.h"
#include "gui/base/VirtualDevice.h"
#include "os2/gpi/Gpi.h"
#include "os2/testing/GpiTesting.h"
#include "tools/memory/Locks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using os2::testing::AddPublicFont;
using os2::testing::MakeFontMetrics;

// Fixture that gives a test a fresh global record with a presentation-space cache, so fonts and
// counts from one test do not reach the next. Tests on the global list go through Realize; the
// others call FontMatcher::Match on a RealizedFontList of their own and release what they matched.
class Fonts : public ::testing::Test
{
protected:
    Fonts()
    {
        os2::testing::ResetGraphics();
        m_data = std::make_unique<LUDATA>();
        m_data->psCache.reset(new PSCache);
        SetLUData(m_data.get());
    }
    ~Fonts() override
    {
        // The list and the caches are dropped while the record is still installed. The record
        // itself is freed after this body, with m_data, so the global pointer is cleared before it
        // could dangle.
        DeleteGlobalRealizedFontList();
        m_data->fonts.deviceFonts.reset();
        m_data->psCache.reset();
        SetLUData(nullptr);
        os2::testing::ResetGraphics();
    }

    static Font Named(const char* name, LONG height, FontWeight weight = WEIGHT_DONTKNOW)
    {
        Font f(String(name), Size(0, height));
        f.SetWeight(weight);
        return f;
    }
    // The device's realised font for `font` (matched by measuring).
    static RealizedFont* Realize(OutputDevice& dev, const Font& font)
    {
        // Setting the font is not enough; measuring text makes the device match it. The pointer
        // returned is borrowed: the reference belongs to the device and goes when it takes another
        // font.
        dev.SetFont(font);
        dev.GetTextSize(String("x"));
        return dev.ImplGetRealizedFont();
    }
    static std::vector<RealizedFont*> InList(const RealizedFontList& list)
    {
        std::vector<RealizedFont*> all;
        for (RealizedFont* f = list.GetHead(); f; f = f->next)
            all.push_back(f);
        return all;
    }

    std::unique_ptr<LUDATA> m_data;
};

// Sets nothing but the device type, which steers the matcher to printer font ids.
class FakePrinter : public OutputDevice
{
public:
    FakePrinter() { m_outDevType = OUTDEV_PRINTER; }
};

TEST_F(Fonts, EqualFontsShareOneAndGenerationsRenewTheList)
{
    auto a = std::make_unique<VirtualDevice>();
    auto b = std::make_unique<VirtualDevice>();
    RealizedFont* shared = Realize(*a, Named("Helvetica", 16));
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(Realize(*b, Named("Helvetica", 16)), shared);
    EXPECT_EQ(shared->refCount, 2);

    // b moves on: its old font stays with a; a font of b's goes idle.
    Realize(*b, Named("Times New Roman", 20));
    RealizedFont* idle = b->ImplGetRealizedFont();
    Realize(*b, Named("Courier", 12));
    RealizedFontList& list = *GetGlobalRealizedFontList();
    // Taking Courier released Times New Roman, whose count fell to 0. It can still be read here
    // because an idle font stays in the list.
    EXPECT_EQ(idle->refCount, 0);
    EXPECT_EQ(list.GetIdleCount(), 1);

    RaiseSystemFontGeneration();
    auto c = std::make_unique<VirtualDevice>();
    RealizedFont* fresh = Realize(*c, Named("Helvetica", 16));
    // The idle font went, the used ones left the list and live on with their devices.
    EXPECT_NE(fresh, shared);
    EXPECT_EQ(InList(list), std::vector<RealizedFont*>{fresh});
    EXPECT_EQ(list.GetIdleCount(), 0);
    // Only a's reference is left, since b gave its own up when it moved to the second font.
    EXPECT_EQ(shared->refCount, 1);
    EXPECT_EQ(shared->widths[static_cast<BYTE>('x')], fresh->widths[static_cast<BYTE>('x')]);
    // a's old font dies at its release (the sanitizer build watches) and does not come back.
    RealizedFont* next = Realize(*a, Named("Helvetica", 18));
    // New fonts go in at the head, so next stands before fresh. The font a let go had already left
    // the list and so does not count as idle.
    EXPECT_EQ(InList(list), (std::vector<RealizedFont*>{next, fresh}));
    EXPECT_EQ(list.GetIdleCount(), 0);
}

TEST_F(Fonts, MatcherChoicesOnASyntheticList)
{
    AddPublicFont(MakeFontMetrics("Helvetica", "Helvetica", 16, 7, 5, 0, FM_DEFN_OUTLINE | FM_DEFN_GENERIC));
    AddPublicFont(MakeFontMetrics("Times New Roman", "Times New Roman", 16, 7, 5, 0,
                                  FM_DEFN_OUTLINE | FM_DEFN_GENERIC));
    AddPublicFont(MakeFontMetrics("Times New Roman", "Times New Roman Bold", 16, 7, 7, 0,
                                  FM_DEFN_OUTLINE | FM_DEFN_GENERIC));
    AddPublicFont(MakeFontMetrics("Tms Rmn", "Tms Rmn", 14, 6, 5, 0, FM_DEFN_GENERIC, 100));
    AddPublicFont(MakeFontMetrics("Tms Rmn", "Tms Rmn", 20, 9, 5, 0, FM_DEFN_GENERIC, 140));
    VirtualDevice dev;
    RealizedFontList list;
    struct Case
    {
        const char* name;
        LONG height;
        FontWeight weight;
        const char* face;
        USHORT selection;
        USHORT fontUse;
        LONG baselineExt;
    };
    // A request of 16 takes the 20-line bitmap by its character height, although 14 is nearer from
    // below. 19 matches no character height, so 14 is taken as the line height below it, and 40
    // gets 20 the same way.
    const Case cases[] = {
        {"Arial Narrow", 16, WEIGHT_DONTKNOW, "Helvetica", 0, FATTR_FONTUSE_OUTLINE, 16},
        // Only a regular face: PM emboldens it.
        {"Helvetica", 16, WEIGHT_BOLD, "Helvetica", FATTR_SEL_BOLD, FATTR_FONTUSE_OUTLINE, 16},
        {"Times New Roman", 16, WEIGHT_BOLD, "Times New Roman Bold", 0, FATTR_FONTUSE_OUTLINE, 16},
        {"Times New Roman", 16, 9, "Times New Roman Bold", 0, FATTR_FONTUSE_OUTLINE, 16},
        // Bitmap faces by their character height (line height less internal leading), else the
        // nearest line height below the request.
        {"Tms Rmn", 16, WEIGHT_DONTKNOW, "Tms Rmn", 0, 0, 20},
        {"Tms Rmn", 19, WEIGHT_DONTKNOW, "Tms Rmn", 0, 0, 14},
        {"Tms Rmn", 40, WEIGHT_DONTKNOW, "Tms Rmn", 0, 0, 20},
    };
    for (const Case& c : cases)
    {
        dev.SetFont(Named(c.name, c.height, c.weight));
        RealizedFont* f = FontMatcher::Match(list, dev);
        EXPECT_STREQ(f->attrs.szFacename, c.face) << c.name;
        EXPECT_EQ(f->attrs.fsSelection, c.selection) << c.name;
        EXPECT_EQ(f->attrs.fsFontUse, c.fontUse) << c.name;
        EXPECT_EQ(f->attrs.lMaxBaselineExt, c.baselineExt) << c.name << " " << c.height;
        list.Release(f);
    }
    // The bitmap entry gives its own size.
    dev.SetFont(Named("Tms Rmn", 16));
    RealizedFont* bitmap = FontMatcher::Match(list, dev);
    EXPECT_EQ(bitmap->attrs.lMaxBaselineExt, 20);
    EXPECT_EQ(bitmap->deviceHeight, 20);
    EXPECT_EQ(bitmap->deviceWidth, 9);
    list.Release(bitmap);
}

TEST_F(Fonts, SixteenthIdleFontDropsTheFifteenthFromTheHead)
{
    RealizedFontList list;
    VirtualDevice dev;
    std::vector<RealizedFont*> made;
    // Sixteen heights, 10 to 25, make sixteen separate fonts, and none is released yet. made[0]
    // ends up at the tail because later fonts are put in before it.
    for (LONG i = 0; i < 16; ++i)
    {
        dev.SetFont(Named("Helvetica", 10 + i));
        made.push_back(FontMatcher::Match(list, dev));
    }
    for (LONG i = 0; i < 15; ++i)
        list.Release(made[static_cast<std::size_t>(i)]);
    EXPECT_EQ(list.GetIdleCount(), 15);
    EXPECT_EQ(InList(list).size(), 16u);
    // Heads first: 16, 15, ... 1; the count passes 14 at font 2.
    list.Release(made[15]);
    // Now all sixteen are idle. Counted from the head, made[15] is first and made[1] fifteenth, so
    // made[1] is dropped while the older made[0] behind it stays.
    const std::vector<RealizedFont*> left = InList(list);
    EXPECT_EQ(left.size(), 15u);
    // made[1] has been deleted by now, so its pointer may only be compared, not followed.
    EXPECT_EQ(std::count(left.begin(), left.end(), made[1]), 0);
    EXPECT_EQ(std::count(left.begin(), left.end(), made[0]), 1);
    EXPECT_EQ(list.GetIdleCount(), 15);
    // An idle font found again is in use once more.
    dev.SetFont(Named("Helvetica", 10));
    EXPECT_EQ(FontMatcher::Match(list, dev), made[0]);
    EXPECT_EQ(list.GetIdleCount(), 14);
    list.Release(made[0]);
}

TEST_F(Fonts, EleventhPrinterFontTakesLcidTwoAgain)
{
    RealizedFontList list;
    FakePrinter printer;
    std::vector<RealizedFont*> made;
    for (LONG i = 0; i < 11; ++i)
    {
        printer.SetFont(Named("Helvetica", 10 + i));
        made.push_back(FontMatcher::Match(list, printer));
    }
    // The fonts are all held until the end of the test. The first has id 0, the next nine have 3
    // to 11, as i + 2 gives, and the eleventh gets 2.
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ(made[i]->lcid, i == 0 ? 0 : i + 2) << i;
    EXPECT_EQ(made[10]->lcid, 2);
    for (RealizedFont* f : made)
        list.Release(f);
}

TEST_F(Fonts, ReleaseWaitsForTheMatchingLock)
{
    RealizedFontList list;
    VirtualDevice dev;
    dev.SetFont(Named("Helvetica", 12));
    RealizedFont* f = FontMatcher::Match(list, dev);
    EnableMultiThread(TRUE);
    // This thread holds the lock that Release needs, so printThread has to wait inside Release
    // until UnlockLU.
    LockLU(0);
    std::atomic<bool> released{false};
    std::thread printThread(
        [&]
        {
            list.Release(f);
            released = true;
        });
    // The pause gives the thread time to reach the lock. A thread that starts late cannot fail the
    // checks, as the font is then unreleased too.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(released.load());
    EXPECT_EQ(f->refCount, 1);
    // The unlock has to come before the join; the other way round both threads would wait for
    // ever.
    UnlockLU(0);
    printThread.join();
    EXPECT_TRUE(released.load());
    EXPECT_EQ(list.GetIdleCount(), 1);
    EnableMultiThread(FALSE);
}
} // namespace
