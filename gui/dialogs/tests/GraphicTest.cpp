// Graphics: sharing, the stream and embedded forms (byte for byte for data the library does not
// read), damaged embedded headers, swapping out and in, the clipboard's own format, and
// animations streamed and played on a window over the virtual clock.
#include "gui/dialogs/Graphic.h"
#include "gui/app/Clipboard.h"
#include "gui/app/DragServer.h"
#include "gui/app/tests/AppTestSupport.h"
#include "gui/base/GDIMetaFile.h"
#include "gui/base/VirtualDevice.h"
#include "gui/dialogs/Animation.h"
#include "os2/gpi/GpiControl.h"
#include "tools/stream/LuMemoryStream.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace
{
// Widens each 8-bit channel to 16 bits. Multiplying by 257 repeats the byte, so 0x33 becomes
// 0x3333 and 0xFF becomes 0xFFFF, the full range.
Color ColorOf(ULONG rgb)
{
    auto c = [](ULONG v) { return static_cast<USHORT>(v * 257); };
    return Color(c(rgb >> 16 & 0xFF), c(rgb >> 8 & 0xFF), c(rgb & 0xFF));
}

// A w x h bitmap of one colour with a second-colour pixel at its top left.
Bitmap Solid(LONG w, LONG h, ULONG rgb, ULONG corner = 0x000000)
{
    VirtualDevice device;
    device.SetOutputSizePixel(Size(w, h));
    // Without a pen the rectangle has no outline, and its edge pixels take the brush colour too.
    device.SetPen(Pen(PEN_NULL));
    device.SetFillInBrush(Brush(ColorOf(rgb)));
    // The rectangle includes its right and bottom edge, hence w - 1 and h - 1.
    device.DrawRect(Rectangle(0, 0, w - 1, h - 1));
    // Drawn after the fill, or the fill would cover it. The odd corner makes a flipped or mirrored
    // copy differ from the original.
    device.DrawPixel(Point(0, 0), ColorOf(corner));
    return device.GetBitmap(Point(0, 0), Size(w, h));
}

// Copies from the start of the buffer to the end of the data, wherever the stream's position
// stands.
std::vector<BYTE> Bytes(LuMemoryStream& s)
{
    const char* p = s.GetData();
    return std::vector<BYTE>(p, p + s.GetEndOfData());
}

// Bitmaps compare by their handles; the same picture is the same stream form.
bool Same(const BitmapEx& a, const BitmapEx& b)
{
    LuMemoryStream x(1024, 1024), y(1024, 1024);
    x << a;
    y << b;
    return Bytes(x) == Bytes(y);
}

class GraphicTest : public apptest::AppTest
{
};

// Copies of a still graphic compare equal until one of them changes: clearing b leaves the bitmap
// in a. The rest checks what each kind reports about itself, such as a bitmap's size in pixels or
// the zero size of the default type.
TEST_F(GraphicTest, HandlesShareUntilAChange)
{
    Graphic a(Solid(4, 4, 0xFF0000));
    Graphic b(a);
    EXPECT_TRUE(a == b);
    b.Clear();
    EXPECT_FALSE(a == b);
    EXPECT_EQ(a.GetType(), GRAPHIC_BITMAP);
    EXPECT_EQ(b.GetType(), GRAPHIC_NONE);
    EXPECT_EQ(a.GetPrefSize(), Size(4, 4));
    EXPECT_EQ(a.GetPrefMapMode().GetMapUnit(), MAP_PIXEL);

    Animation anim;
    AnimationBitmap f;
    f.bitmap = BitmapEx(Solid(4, 4, 0x00FF00));
    f.size = f.canvasSize = Size(4, 4);
    anim.InsertAnimationBitmap(f);
    Graphic animated(anim);
    Graphic copy(animated);
    EXPECT_FALSE(copy == animated); // a playing animation is never shared
    EXPECT_TRUE(copy.IsAnimated());

    GDIMetaFile meta;
    Graphic m(meta);
    EXPECT_EQ(m.GetType(), GRAPHIC_GDIMETAFILE);
    EXPECT_TRUE(m.IsTransparent());
    EXPECT_EQ(m.GetTransparentColor(), Color(COL_BLACK));
    Graphic def;
    def.SetDefaultType();
    EXPECT_EQ(def.GetType(), GRAPHIC_DEFAULT);
    EXPECT_EQ(def.GetPrefSize(), Size(0, 0));
    EXPECT_TRUE(Graphic::IsOf(&Graphic::CreateType));
    EXPECT_TRUE(Graphic::IsOf(&LuDataCopyStream::CreateType));
    // Registering the format name again must give the same format, since the clipboard and drag
    // tests rely on finding it by this value.
    EXPECT_EQ(Graphic::RegisterClipboardFormatName(), Graphic::RegisterClipboardFormatName());
}

// Writes a plain bitmap, one with a mask and one with a transparent colour, and reads each back.
// Then come a bare bitmap and a bare metafile, which the graphic's reader has to recognise without
// a header of its own.
TEST_F(GraphicTest, StreamFormRoundTrips)
{
    const Bitmap red = Solid(5, 3, 0xFF0000), mask = Solid(5, 3, 0xFFFFFF, 0x000000);
    const Graphic cases[] = {Graphic(red), Graphic(red, mask), Graphic(red, ColorOf(0x00FF00))};
    for (const Graphic& g : cases)
    {
        LuMemoryStream s(1024, 1024);
        s << g;
        s.Seek(0);
        Graphic back;
        s >> back;
        EXPECT_FALSE(s.GetError());
        EXPECT_EQ(back.GetType(), GRAPHIC_BITMAP);
        EXPECT_TRUE(Same(back.GetBitmapEx(), g.GetBitmapEx()));
        // The reader must take exactly what was written, so that data following a graphic in the
        // same stream can still be read.
        EXPECT_EQ(s.Tell(), s.GetEndOfData());
    }
    // A bitmap followed by other data is read as a plain bitmap and leaves the stream behind it.
    LuMemoryStream s(1024, 1024);
    s << red;
    const ULONG behind = s.Tell();
    // These eight bytes do not belong to the bitmap. If the reader looks at them to find out
    // whether more picture data follows, it has to return to the position saved in behind.
    s << ULONG(0x12345678) << ULONG(0);
    s.Seek(0);
    Graphic plain;
    s >> plain;
    EXPECT_FALSE(s.GetError());
    EXPECT_EQ(s.Tell(), behind);
    EXPECT_FALSE(plain.IsTransparent());

    // A library metafile is read as a metafile graphic.
    VirtualDevice device;
    device.SetOutputSizePixel(Size(10, 10));
    GDIMetaFile meta;
    meta.Record(&device);
    device.DrawLine(Point(0, 0), Point(9, 9));
    meta.Stop();
    LuMemoryStream m(1024, 1024);
    m << meta;
    m.Seek(0);
    Graphic g;
    m >> g;
    EXPECT_FALSE(m.GetError());
    EXPECT_EQ(g.GetType(), GRAPHIC_GDIMETAFILE);
    EXPECT_EQ(g.GetGDIMetaFile().GetActionCount(), meta.GetActionCount());
}

// An embedded form by hand: header then data.
std::vector<BYTE> Embedded(LONG type, const std::vector<BYTE>& data, bool bigEndian = false, LONG length = -1)
{
    // Eleven LONGs make the 44-byte header: type, data length, a preferred size of 30 by 20, the
    // map unit and six further values. A length of -1 stands for the real size of the data;
    // another value lets a test claim more than there is.
    LONG v[11] = {type, length < 0 ? static_cast<LONG>(data.size()) : length, 30, 20, MAP_MM, 1, 2, 3, 4, 5,
                  6};
    std::vector<BYTE> out(44);
    for (int i = 0; i < 11; ++i)
    {
        // Swaps the header's numbers one by one. The data behind them is the same in both byte
        // orders.
        const uint32_t x =
            bigEndian ? __builtin_bswap32(static_cast<uint32_t>(v[i])) : static_cast<uint32_t>(v[i]);
        std::memcpy(out.data() + 4 * i, &x, 4);
    }
    for (BYTE b : data)
        out.push_back(b);
    return out;
}

// Reads each type with its header in either byte order. Writing gives the unswapped header in both
// cases, with its six further values and the eight data bytes unchanged.
TEST_F(GraphicTest, EmbeddedDataOfOtherKindsComesBackByteForByte)
{
    const std::vector<BYTE> data = {1, 2, 3, 4, 5, 250, 0, 7};
    for (LONG type : {3, 4, 6})
        for (bool big : {false, true})
        {
            SCOPED_TRACE(type);
            std::vector<BYTE> in = Embedded(type, data, big);
            LuMemoryStream s(reinterpret_cast<char*>(in.data()), static_cast<ULONG>(in.size()), StreamRead);
            Graphic g;
            ASSERT_TRUE(g.ReadEmbedded(s));
            EXPECT_EQ(g.GetType(), static_cast<ULONG>(type));
            EXPECT_EQ(g.GetPrefSize(), Size(30, 20));
            EXPECT_EQ(g.GetPrefMapMode().GetMapUnit(), MAP_MM);
            LuMemoryStream out(256, 256);
            ASSERT_TRUE(g.WriteEmbedded(out));
            EXPECT_EQ(Bytes(out), Embedded(type, data));
        }
    Graphic def;
    def.SetDefaultType();
    LuMemoryStream none(256, 256);
    // A graphic of the default type has no embedded form: the call fails and must not leave half a
    // header in the stream.
    EXPECT_FALSE(def.WriteEmbedded(none));
    EXPECT_EQ(none.GetEndOfData(), 0u);
    // In the other direction a header of type 7 without data is accepted and gives the default
    // type.
    std::vector<BYTE> seven = Embedded(7, {});
    LuMemoryStream s7(reinterpret_cast<char*>(seven.data()), static_cast<ULONG>(seven.size()), StreamRead);
    Graphic g7;
    EXPECT_TRUE(g7.ReadEmbedded(s7));
    EXPECT_EQ(g7.GetType(), GRAPHIC_DEFAULT);
}

TEST_F(GraphicTest, EmbeddedBitmapHeaderCountsItsData)
{
    Graphic g(Solid(6, 6, 0x0000FF));
    LuMemoryStream s(1024, 1024);
    ASSERT_TRUE(g.WriteEmbedded(s));
    const std::vector<BYTE> bytes = Bytes(s);
    ULONG length = 0;
    // The length is the header's second LONG, at offset 4. It counts the data alone, so a stream
    // of 200 bytes would have to say 156.
    std::memcpy(&length, bytes.data() + 4, 4);
    EXPECT_EQ(length + 44, bytes.size());
    s.Seek(0);
    Graphic back;
    ASSERT_TRUE(back.ReadEmbedded(s));
    EXPECT_TRUE(Same(back.GetBitmapEx(), g.GetBitmapEx()));
}

// There are eight data bytes, so 9 is the smallest length that is too long. 0x7FFFFFFF is the
// largest LONG, and adding the 44 header bytes to it would overflow. Each is tried for reading at
// once and for reading into a swap file, and the graphic must stay empty and not count as swapped
// out.
TEST_F(GraphicTest, EmbeddedLengthsBeyondTheStreamAreRefused)
{
    for (bool swapLater : {false, true})
        for (LONG length : {9, 1000, 0x7FFFFFFF})
        {
            SCOPED_TRACE(length);
            std::vector<BYTE> in = Embedded(3, {1, 2, 3, 4, 5, 6, 7, 8}, false, length);
            LuMemoryStream s(reinterpret_cast<char*>(in.data()), static_cast<ULONG>(in.size()), StreamRead);
            Graphic g;
            EXPECT_FALSE(g.ReadEmbedded(s, swapLater));
            EXPECT_EQ(g.GetType(), GRAPHIC_NONE);
            EXPECT_FALSE(g.IsSwappedOut());
        }
}

// Follows a graphic through its swap file: out, in again, in after the file has vanished, and read
// from a stream directly into a swap file.
TEST_F(GraphicTest, SwapOutAndInGiveTheSamePictureAndDeleteTheFile)
{
    Graphic g(Solid(8, 8, 0x336699));
    const BitmapEx before = g.GetBitmapEx();
    ASSERT_TRUE(g.SwapOut());
    EXPECT_TRUE(g.IsSwappedOut());
    // A graphic that is already swapped out refuses to be swapped out again.
    EXPECT_FALSE(g.SwapOut());
    // The name is copied while the graphic is swapped out, because the check after SwapIn needs it
    // to see that the file is gone.
    const std::string path = *g.GetImpl().GetSwapFileName();
    struct stat st
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Only the owner may read or write the swap file, which holds the user's picture.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    LuMemoryStream refused(64, 64);
    refused << g;
    EXPECT_TRUE(refused.GetError()); // nothing to write while swapped out
    ASSERT_TRUE(g.SwapIn());
    EXPECT_FALSE(g.IsSwappedOut());
    EXPECT_TRUE(Same(g.GetBitmapEx(), before));
    EXPECT_FALSE(std::filesystem::exists(path));

    // A swap file gone behind the graphic's back: SwapIn fails and leaves an empty graphic.
    ASSERT_TRUE(g.SwapOut());
    std::filesystem::remove(*g.GetImpl().GetSwapFileName());
    EXPECT_FALSE(g.SwapIn());
    EXPECT_EQ(g.GetType(), GRAPHIC_NONE);
    EXPECT_FALSE(g.IsSwappedOut());

    // Read to be swapped later: straight into a swap file, and back.
    Graphic source(Solid(3, 3, 0xFF00FF));
    LuMemoryStream s(1024, 1024);
    ASSERT_TRUE(source.WriteEmbedded(s));
    s.Seek(0);
    Graphic later;
    ASSERT_TRUE(later.ReadEmbedded(s, TRUE));
    EXPECT_TRUE(later.IsSwappedOut());
    // Even when the data goes to a swap file, the stream must end up behind it, as after a direct
    // read.
    EXPECT_EQ(s.Tell(), s.GetEndOfData());
    ASSERT_TRUE(later.SwapIn());
    EXPECT_TRUE(Same(later.GetBitmapEx(), source.GetBitmapEx()));

    // Without a stream the data is dropped.
    Graphic dropped(Solid(2, 2, 0));
    // With a null stream nothing is written anywhere, yet the graphic counts as swapped out.
    EXPECT_TRUE(dropped.SwapOut(nullptr));
    EXPECT_TRUE(dropped.IsSwappedOut());
}

// Builds a red 8 x 8 frame shown for 10 hundredths of a second and a blue 2 x 2 block at (3, 3)
// shown for 20. The same record is used for both, so canvas size, loop count and disposal carry
// over from the first frame to the second. Drawn at (10, 10), the block covers the pixels 13 and
// 14 each way, which is why the playing tests look at (13, 13) and (11, 11).
Animation TwoFrames(ULONG loops, ULONG disposal)
{
    Animation a;
    AnimationBitmap f;
    f.canvasSize = Size(8, 8);
    f.bitmap = BitmapEx(Solid(8, 8, 0xFF0000, 0xFF0000));
    f.size = Size(8, 8);
    f.wait = 10;
    f.loopCount = loops;
    f.disposal = disposal;
    f.flag = 1;
    a.InsertAnimationBitmap(f);
    f.bitmap = BitmapEx(Solid(2, 2, 0x0000FF, 0x0000FF));
    f.position = Point(3, 3);
    f.size = Size(2, 2);
    f.wait = 20;
    f.flag = 0;
    a.InsertAnimationBitmap(f);
    return a;
}

// Every frame must keep its picture, place, wait, disposal and flag. The two frames differ in most
// of these, so a reader that repeated one frame would be noticed.
TEST_F(GraphicTest, AnimationStreamRoundTripAndClipboard)
{
    const Animation a = TwoFrames(3, DISPOSE_PREVIOUS);
    LuMemoryStream s(4096, 4096);
    s << a;
    s.Seek(0);
    Animation back;
    s >> back;
    ASSERT_FALSE(s.GetError());
    ASSERT_EQ(back.Count(), 2);
    for (USHORT i = 0; i < 2; ++i)
    {
        const AnimationBitmap &x = a.GetAnimationBitmap(i), &y = back.GetAnimationBitmap(i);
        EXPECT_TRUE(Same(x.bitmap, y.bitmap));
        EXPECT_EQ(x.position, y.position);
        EXPECT_EQ(x.size, y.size);
        EXPECT_EQ(x.wait, y.wait);
        EXPECT_EQ(x.disposal, y.disposal);
        EXPECT_EQ(x.flag, y.flag);
    }
    EXPECT_EQ(back.GetLoopCount(), 3u);
    EXPECT_EQ(back.GetDisplaySizePixel(), Size(8, 8));

    // Starting straight with the markers: no whole picture.
    const std::vector<BYTE> all = Bytes(s);
    const BYTE markers[8] = {0x4E, 0x41, 0x52, 0x56, 0x31, 0x49, 0x4D, 0x49};
    const auto at = std::search(all.begin(), all.end(), markers, markers + 8);
    // Has to hold before the iterator is dereferenced below.
    ASSERT_NE(at, all.end());
    LuMemoryStream bare(4096, 4096);
    // Copies everything from the markers to the end, leaving out what comes before them. Both
    // frames must still be found.
    bare.Write(&*at, static_cast<ULONG>(all.end() - at));
    bare.Seek(0);
    Animation noWhole;
    bare >> noWhole;
    EXPECT_FALSE(bare.GetError());
    EXPECT_EQ(noWhole.Count(), 2);

    // The graphic of an animation through the clipboard's own format.
    Graphic g(a);
    // Copy and Paste go through the clipboard, so the pasted graphic is built from the stored form
    // and must still have its two frames.
    ASSERT_TRUE(g.Copy());
    EXPECT_TRUE(Graphic::ClipboardHasFormat());
    Graphic pasted;
    ASSERT_TRUE(pasted.Paste());
    EXPECT_TRUE(pasted.IsAnimated());
    EXPECT_EQ(pasted.GetImpl().GetAnimation()->Count(), 2);
}

// Items are numbered in the order NewItem starts them. Text alone does not count as a graphic; a
// bitmap, a metafile or the own format does, even beside text. Index 4 was never created and must
// answer FALSE.
TEST_F(GraphicTest, DragItemsHoldAGraphicInTheirOwnOrALibraryFormat)
{
    const BYTE own[4] = {1, 2, 3, 4};
    // The drag server's items are shared by the whole program, so the test empties them before and
    // after.
    DragServer::Clear();
    DragServer::CopyString("text only");
    DragServer::NewItem();
    DragServer::CopyBitmap(Solid(2, 2, 0));
    DragServer::NewItem();
    DragServer::CopyGDIMetaFile(GDIMetaFile());
    DragServer::NewItem();
    DragServer::CopyString("and the own format");
    // The four bytes are no graphic at all: the question is whether the format is there, not
    // whether its contents can be read.
    DragServer::CopyData(own, sizeof own, Graphic::RegisterClipboardFormatName());
    struct Case
    {
        USHORT item;
        BOOL has;
    } cases[] = {{0, FALSE}, {1, TRUE}, {2, TRUE}, {3, TRUE}, {4, FALSE}};
    for (const Case& c : cases)
        EXPECT_EQ(Graphic::DragServerHasFormat(c.item), c.has) << "item " << c.item;
    DragServer::Clear();
    EXPECT_FALSE(Graphic::DragServerHasFormat(1));
}

// Cuts a valid stream of two frames at every seventh byte, starting with nothing at all. A short
// stream may give fewer frames, so there is just an upper limit.
TEST_F(GraphicTest, AnimationStreamsThatLieStopReading)
{
    const Animation a = TwoFrames(0, DISPOSE_NOT);
    LuMemoryStream s(4096, 4096);
    s << a;
    std::vector<BYTE> bytes = Bytes(s);
    // Cut anywhere: the reader stops without running on, whatever it got.
    for (std::size_t cut = 0; cut < bytes.size(); cut += 7)
    {
        LuMemoryStream in(reinterpret_cast<char*>(bytes.data()), static_cast<ULONG>(cut), StreamRead);
        Animation back;
        in >> back;
        EXPECT_LE(back.Count(), 2);
    }
}

// Counts the frame steps an animation announces.
struct StepCounter
{
    int n = 0;
    LONG Hit(Animation*)
    {
        ++n;
        return 0;
    }
    ::Link Link() { return ::Link::Create<&StepCounter::Hit>(this); }
};

// Gives the animation a visible window to draw on and reads the result back from the screen. Time
// moves only through Advance, so a test decides exactly when a frame's wait is over.
class AnimationPlay : public apptest::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        MakeAppWindow();
        m_appWindow->SetPosSizePixel(Point(0, 0), Size(200, 100));
        m_appWindow->Show();
        // Handles the messages that showing the window has queued, so that a late paint does not
        // wipe out what a test draws.
        Pump();
    }
    void Pump()
    {
        driver.Pump([](QMSG& q) { Application::DispatchQueueMessage(q); });
    }
    // Moves the virtual clock on and dispatches the messages that fall due, which is how the
    // animation gets to its next frame. Milliseconds are given here, while a frame's wait is in
    // hundredths of a second: a wait of 10 needs 100.
    void Advance(ULONG ms)
    {
        driver.Advance(ms, [](QMSG& q) { Application::DispatchQueueMessage(q); });
    }
    // A pixel of the window's output on the screen, top-down.
    ULONG At(LONG x, LONG y)
    {
        const Point s = m_appWindow->OutputToScreenPixel(Point(x, y));
        // The driver counts screen rows from the bottom, so the top row 0 becomes SCREEN_HEIGHT -
        // 1.
        return driver.Pixel(s.X(), os2::gpi::SCREEN_HEIGHT - s.Y() - 1);
    }
};

TEST_F(AnimationPlay, LoopsOverTheVirtualClockWithEachDisposal)
{
    // Frame 0 is a strip along the canvas's top; frame 1 a 2 x 2 block inside. The block is
    // shown in its turn whatever its disposal, and the loops run out on it.
    struct Case
    {
        ULONG disposal;
    } cases[] = {{DISPOSE_NOT}, {DISPOSE_BACK}, {DISPOSE_PREVIOUS}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.disposal);
        // The block of the case before is still on the window. Repainting the background first
        // makes the white pixel expected at the start meaningful.
        m_appWindow->SetBackgroundBrush(Brush(ColorOf(0xFFFFFF)));
        m_appWindow->Invalidate();
        Pump();
        Animation a = TwoFrames(2, DISPOSE_NOT);
        // These are copies: changing them does nothing to the animation until
        // ReplaceAnimationBitmap puts them back.
        AnimationBitmap f0 = a.GetAnimationBitmap(0), f1 = a.GetAnimationBitmap(1);
        f0.bitmap = BitmapEx(Solid(8, 1, 0x00FF00, 0x00FF00));
        f0.size = Size(8, 1);
        a.ReplaceAnimationBitmap(f0, 0);
        f1.disposal = c.disposal;
        a.ReplaceAnimationBitmap(f1, 1);
        StepCounter steps;
        a.SetNotifyHdl(steps.Link());
        ASSERT_TRUE(a.Start(m_appWindow.get(), Point(10, 10)));
        EXPECT_TRUE(a.IsPlaying());
        // Frames cannot be added while the animation is playing.
        EXPECT_FALSE(a.InsertAnimationBitmap(a.GetAnimationBitmap(0)));
        // The strip of frame 0 covers just row 10, so the block's place still shows the
        // background.
        EXPECT_EQ(At(13, 13), 0xFFFFFFu);
        Advance(100); // frame 0 waits 10 hundredths
        EXPECT_EQ(a.GetCurrentFrame(), 1u);
        EXPECT_EQ(At(13, 13), 0x0000FFu);
        Advance(200); // the second loop starts at frame 0
        EXPECT_EQ(a.GetCurrentFrame(), 0u);
        Advance(100);
        EXPECT_EQ(At(13, 13), 0x0000FFu);
        // Ends the second loop: twice 100 and 200 milliseconds, 600 in all. A block with a
        // disposal of its own is nevertheless left standing, as it is the last picture.
        Advance(200); // two loops played: the last frame stays
        EXPECT_TRUE(a.IsFinished());
        EXPECT_FALSE(a.IsPlaying());
        EXPECT_EQ(a.GetViewCount(), 0);
        // Two loops of two frames.
        EXPECT_EQ(steps.n, 4);
        EXPECT_EQ(At(13, 13), 0x0000FFu);
        Advance(500);
        // Time goes on without further steps, so no timer is left running.
        EXPECT_EQ(steps.n, 4);
        // Started again, a finished animation shows its last frame without playing.
        ASSERT_TRUE(a.Start(m_appWindow.get(), Point(10, 10)));
        EXPECT_FALSE(a.IsPlaying());
    }
}

TEST_F(AnimationPlay, AWaitOfZeroDoesNotSpin)
{
    Animation a = TwoFrames(0, DISPOSE_NOT);
    for (USHORT i = 0; i < 2; ++i)
    {
        AnimationBitmap f = a.GetAnimationBitmap(i);
        f.wait = 0;
        a.ReplaceAnimationBitmap(f, i);
    }
    StepCounter steps;
    a.SetNotifyHdl(steps.Link());
    ASSERT_TRUE(a.Start(m_appWindow.get(), Point(0, 0)));
    Advance(100);
    // Within 100 milliseconds between 5 and 10 steps are allowed, so a wait of zero has to act
    // like one of about 10 to 20 milliseconds. Without such a floor the animation would keep the
    // message loop busy.
    EXPECT_LE(steps.n, 10);
    EXPECT_GE(steps.n, 5);
    // With a loop count of 0 the animation keeps going round by itself. It is stopped while steps
    // still exists, because the notification points to that object and it is destroyed before the
    // animation.
    a.Stop();
}
TEST_F(AnimationPlay, FrameZeroShowsAndItsDisposalRestoresWhatItCovered)
{
    // Frame 0 fills the canvas; frame 1 is a block inside. Before frame 1 is drawn, frame 0's
    // area goes back to what the window showed at the start (1), to what lay under it (2), or
    // stays (0).
    m_appWindow->SetPosSizePixel(Point(37, 23), Size(150, 90));
    struct Case
    {
        ULONG disposal;
        ULONG outsideBlock; // at (11, 11) while frame 1 shows
    } cases[] = {{DISPOSE_NOT, 0xFF0000}, {DISPOSE_BACK, 0xFFFFFF}, {DISPOSE_PREVIOUS, 0x00FF00}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.disposal);
        m_appWindow->SetBackgroundBrush(Brush(ColorOf(0xFFFFFF)));
        m_appWindow->Invalidate();
        // The repaint must be finished before the green block is drawn, or it would cover it.
        Pump();
        // What lay under frame 0 differs from the background where the case needs it.
        if (c.disposal == DISPOSE_PREVIOUS)
            m_appWindow->DrawBitmap(Point(10, 10), Size(8, 8), Solid(8, 8, 0x00FF00, 0x00FF00));
        Animation a = TwoFrames(2, DISPOSE_NOT);
        AnimationBitmap f0 = a.GetAnimationBitmap(0);
        // Only frame 0 gets the disposal under test; frame 1 keeps DISPOSE_NOT.
        f0.disposal = c.disposal;
        a.ReplaceAnimationBitmap(f0, 0);
        ASSERT_TRUE(a.Start(m_appWindow.get(), Point(10, 10)));
        // The second loop must look like the first. Frame 0 covers the whole canvas again, so (11,
        // 11) is back to red before its disposal is applied once more.
        for (int loop = 0; loop < 2; ++loop)
        {
            SCOPED_TRACE(loop);
            EXPECT_EQ(a.GetCurrentFrame(), 0u);
            EXPECT_EQ(At(11, 11), 0xFF0000u);
            EXPECT_EQ(At(13, 13), 0xFF0000u);
            Advance(100);
            EXPECT_EQ(a.GetCurrentFrame(), 1u);
            EXPECT_EQ(At(13, 13), 0x0000FFu);
            // The point lies in frame 0 but outside the block, so it shows what the disposal left:
            // red if the frame stays, white for the window's background, green for what was drawn
            // under it.
            EXPECT_EQ(At(11, 11), c.outsideBlock);
            // Uses up frame 1's wait. After the first loop this leads back to frame 0, after the
            // second it finishes the animation.
            Advance(200);
        }
        EXPECT_TRUE(a.IsFinished());
    }
}
} // namespace
