// Resource forms of bitmaps, icons, images and image lists, compiled with the resource tool
// (module bitmaps from files beside the source).
#include "gui/base/Bitmap.h"
#include "gui/base/BmpFile.h"
#include "gui/base/Brush.h"
#include "gui/base/Icon.h"
#include "gui/base/Image.h"
#include "gui/base/ResMgr.h"
#include "gui/base/System.h"
#include "gui/base/tests/ResourceTestSupport.h"
#include "os2/DosModules.h"
#include "os2/Os2Errors.h"
#include "os2/gpi/GpiControl.h"
#include "os2/pm/WinSysValues.h"
#include "os2/testing/GpiTesting.h"
#include "tools/stream/LuMemoryStream.h"

#include <gtest/gtest.h>

using restest::ResRoot;

namespace
{
// A 24-bit bitmap file of w x 2 pixels: red left of `split`, blue from it.
std::vector<BYTE> BmpFileBytes(ULONG w, ULONG split)
{
    BmpDataOS2 d;
    d.pixelBlock = bmp::NewPixelBlock(w, 2, 24);
    for (ULONG y = 0; y < 2; ++y)
        for (ULONG x = 0; x < w; ++x)
        {
            // A pixel is stored as blue, green, red, so byte 2 makes it red and byte 0 blue. With
            // w = 4 and split = 1, column 0 is red and columns 1 to 3 are blue.
            BYTE* p = bmp::Pixels(d.pixelBlock) + y * bmp::BytesPerRowOf(d.pixelBlock) + x * 3;
            p[x < split ? 2 : 0] = 0xFF;
        }
    LuMemoryStream s(1024, 1024);
    bmp::WriteFile(s, d, BmpFileInfo(), FALSE);
    bmp::FreeBmpData(d);
    // The bytes are copied into the vector, since the stream's buffer ends with this function.
    const BYTE* p = reinterpret_cast<const BYTE*>(s.GetData());
    return std::vector<BYTE>(p, p + s.GetEndOfData());
}
} // namespace

TEST(ImageResources, FormsReadBackFromToolRecords)
{
    os2::testing::ResetGraphics();
    ResRoot r;
    // The files have to exist before the source is compiled, because its RawBitmap lines name
    // them. The strip is 8 pixels wide, red in its left half and blue in its right, which makes
    // two images of 4 x 2.
    os2::testing::WriteHostFile(r.Host("pic.bmp"), BmpFileBytes(4, 1));
    os2::testing::WriteHostFile(r.Host("strip.bmp"), BmpFileBytes(8, 4));
    r.Program(R"(
        RawBitmap 100 "pic.bmp"
        RawBitmap 101 "strip.bmp"
        Pointer 200 { hotspot 1 1 }
        Bitmap 1 { bitmap 100 name "picture" }
        Bitmap 2 { }
        Bitmap 3 { bitmap 999 }
        Icon 1 { style 2 }
        Icon 2 { pointer 200 }
        Image 1 { bitmap { bitmap 100 } color { red 0xFFFF green 0 blue 0 } }
        Image 2 { bitmap { bitmap 100 } mask { bitmap 100 } color { name 1 } }
        Image 3 { color { name 1 } }
        ImageList 1 { bitmap { bitmap 101 } ids 7 8 }
        ImageList 2 { bitmap { bitmap 101 } count 2 }
        ImageList 3 { bitmap { bitmap 101 } }
        Brush 1 { bitmap { bitmap 100 } }
    )");

    const Bitmap picture{ResId(1)};
    ASSERT_FALSE(!picture);
    EXPECT_EQ(picture.GetSizePixel(), Size(4, 2));
    // Column 0 is the only red one in pic.bmp; the second probe takes the opposite corner, which
    // is blue.
    EXPECT_EQ(os2::gpi::BitmapPixel(Sysdepen::GethBitmap(picture), 0, 0), 0xFF0000u);
    EXPECT_EQ(os2::gpi::BitmapPixel(Sysdepen::GethBitmap(picture), 3, 1), 0x0000FFu);
    EXPECT_TRUE(!Bitmap(ResId(2))) << "no bitmap id";
    // Bitmap 3 names id 999, which no RawBitmap has. Unlike Bitmap 2, it is not empty for
    // operator!, yet its handle is 0, so a test with operator! alone does not tell whether there
    // is something to draw.
    const Bitmap missing{ResId(3)};
    EXPECT_FALSE(!missing) << "an unloadable bitmap keeps a record";
    EXPECT_EQ(Sysdepen::GethBitmap(missing), 0u);

    // The number in the source is the icon style itself: 2 is the warning icon.
    EXPECT_TRUE(Icon(ResId(1)) == Icon(ICON_STYLE_WARNING));
    const Icon loaded{ResId(2)};
    EXPECT_NE(loaded.GetHandle(), 0u);
    // Differing from the default icon shows that the pointer resource was really used and not
    // replaced by the fallback style.
    EXPECT_NE(loaded.GetHandle(), Icon().GetHandle());

    const Image colour{ResId(1)};
    ASSERT_FALSE(!colour);
    // An image with only a colour is already of the masked kind; the flag says that the mask comes
    // from the colour.
    EXPECT_EQ(colour.ImplGetData()->kind, IMAGE_KIND_MASKED);
    EXPECT_TRUE(colour.ImplGetData()->hasMaskColor);
    const Image masked{ResId(2)};
    EXPECT_TRUE(!!masked.ImplGetData()->mask) << "a mask wins over a colour";
    EXPECT_FALSE(masked.ImplGetData()->hasMaskColor);
    EXPECT_TRUE(!Image(ResId(3))) << "no bitmap: empty";

    const ImageList withIds{ResId(1)};
    // Two ids split the 8 pixels of the strip into images 4 wide. Ids 7 and 8 take positions 0 and
    // 1 in the order written.
    EXPECT_EQ(withIds.GetImageCount(), 2);
    EXPECT_EQ(withIds.GetImageId(1), 8);
    EXPECT_EQ(withIds.GetImageSize(), Size(4, 2));
    // The source gives no grow count, so this is the default.
    EXPECT_EQ(withIds.GetGrowCount(), 4);
    const ImageList counted{ResId(2)};
    // With a count in place of ids, the images are numbered from 1.
    EXPECT_EQ(counted.GetImageId(0), 1);
    EXPECT_EQ(counted.GetImageId(1), 2);
    const ImageList bare{ResId(3)};
    // A bitmap with neither ids nor a count gives no images, because nothing says how to divide
    // it.
    EXPECT_EQ(bare.GetImageCount(), 0);
    EXPECT_EQ(bare.GetInitialCount(), 1);
    EXPECT_EQ(bare.GetGrowCount(), 4);

    const Brush brush{ResId(1)};
    EXPECT_EQ(brush.GetStyle(), BRUSH_BITMAP);
    // The brush takes over the bitmap of its nested form, seen here by its size.
    EXPECT_EQ(brush.GetBitmap().GetSizePixel(), Size(4, 2));

    // The library's own module has pointers but no bitmaps.
    EXPECT_EQ(LoadLibBitmap(10000), 0u);
    os2::testing::ResetGraphics();
}

// Raw data keeps every byte of its file, zeros and the last one included, under the type given.
TEST(ImageResources, RawDataIsTheFileAsItIs)
{
    ResRoot r;
    // Contains a zero in the middle, the DOS end-of-text mark 0x1A and a zero at the end: bytes
    // that a text-mode or string reader would cut off or change.
    const std::vector<BYTE> bytes = {0x03, 0x00, 0x1A, 0xFF, 0x00};
    os2::testing::WriteHostFile(r.Host("blob.bin"), bytes);
    r.Program("RawData 273 20000 \"blob.bin\"\nRawData 10 20000 \"blob.bin\"");
    for (const ULONG type : {273u, 10u})
    {
        ULONG size = 0;
        // Module handle 0 means the running program's own resources. The size is asked for
        // separately because DosGetResource returns only a pointer.
        ASSERT_EQ(DosQueryResourceSize(0, type, 20000, &size), NO_ERROR) << type;
        EXPECT_EQ(size, bytes.size());
        void* data = nullptr;
        ASSERT_EQ(DosGetResource(0, type, 20000, &data), NO_ERROR);
        EXPECT_EQ(std::vector<BYTE>(static_cast<BYTE*>(data), static_cast<BYTE*>(data) + size), bytes);
        DosFreeResource(data);
    }
}

TEST(ImageResources, TheToolRefusesWhatTheFormsCannotHold)
{
    ResRoot r;
    // Each source breaks a rule of its form, such as ids together with a count, id 0, ids on a
    // single image, an icon style past 5, a second bitmap, an absent file or a raw form nested in
    // a Resource.
    for (const char* source :
         {"ImageList 1 { ids 1 count 2 }", "ImageList 1 { ids 0 }", "Image 1 { ids 1 }", "Icon 1 { style 6 }",
          "RawBitmap 1 \"absent.bmp\"", "Image 1 { bitmap { bitmap 1 } bitmap { } }",
          "Resource 1 { RawBitmap 2 \"x.bmp\" }", "RawData 273 1 \"absent.bin\"",
          "Resource 1 { RawData 273 2 \"x.bin\" }"})
    {
        // A fresh string for each source, so that a message from an earlier one cannot satisfy the
        // check.
        std::string errors;
        EXPECT_EQ(r.Compile(source, "out.res", &errors), 1) << source;
        EXPECT_FALSE(errors.empty()) << source;
    }
}
