/*
 * Shows a bitmap, an image or an icon as a passive control. The resource constructors let the base
 * read the window part, then open the record again to load the nested picture. The setters store a
 * new picture and invalidate the control, and Paint works out its placement from the current
 * output size each time.
 */
#include "gui/controls/FixedImage.h"

#include "gui/controls/CtlRes.h"
#include "os2/pm/WinSysValues.h"

namespace
{
// The one nested record of a fixed control: flags, and by 0x0001 the record.
BOOL NestedAfterFlags(ControlRecord& record, USHORT type, const BYTE*& own, ULONG& size)
{
    USHORT flags = 0;
    // The order is fixed: reading the flags word moves the reader to the nested record.
    return record.IsOpen() && record.Reader().Word(flags) && (flags & 0x0001) &&
           record.Nested(type, own, size);
}

Point Centred(const Size& area, const Size& item)
{
    // Half the spare space goes on each side: a 32 by 32 item in a 100 by 50 area starts at (34,
    // 9).
    return Point((area.Width() - item.Width()) / 2, (area.Height() - item.Height()) / 2);
}
} // namespace

FixedBitmap::FixedBitmap(Window* parent, WinBits winBits)
    : Control(WINDOW_FIXEDBITMAP, parent, winBits), m_stretch((winBits & WB_SCALE) ? 1 : 0)
{
}

// The scale bit comes from the style, which is known only once the base constructor has read the
// record.
FixedBitmap::FixedBitmap(Window* parent, const ResId& id)
    : Control(parent, ControlResId(id, WINDOW_FIXEDBITMAP)), m_stretch((GetStyle() & WB_SCALE) ? 1 : 0)
{
    const BYTE* own = nullptr;
    ULONG size = 0;
    ControlRecord record(id, WINDOW_FIXEDBITMAP);
    // If the record or its picture is missing, m_bitmap stays empty and Paint draws nothing.
    if (NestedAfterFlags(record, RSC_BITMAP, own, size))
        m_bitmap = Bitmap::FromResourceData(own, size);
}

FixedImage::FixedImage(Window* parent, const ResId& id) : Control(parent, ControlResId(id, WINDOW_FIXEDIMAGE))
{
    const BYTE* own = nullptr;
    ULONG size = 0;
    ControlRecord record(id, WINDOW_FIXEDIMAGE);
    if (NestedAfterFlags(record, RSC_IMAGE, own, size))
        m_image = Image::FromResourceData(own, size);
}

FixedIcon::FixedIcon(Window* parent, const ResId& id) : Control(parent, ControlResId(id, WINDOW_FIXEDICON))
{
    const BYTE* own = nullptr;
    ULONG size = 0;
    ControlRecord record(id, WINDOW_FIXEDICON);
    if (NestedAfterFlags(record, RSC_ICON, own, size))
        m_icon =
            Icon::FromResourceData(own, size, record.GetResMgr() ? record.GetResMgr()->GetModule() : nullptr);
}

FixedBitmap::~FixedBitmap() = default;

void FixedBitmap::SetBitmap(const Bitmap& bitmap)
{
    m_bitmap = bitmap;
    Invalidate();
}

void FixedBitmap::Paint(const Rectangle&)
{
    if (!m_bitmap)
        return;
    const Size out = GetOutputSizePixel();
    if (m_stretch)
        DrawBitmap(Point(0, 0), out, m_bitmap);
    else
        DrawBitmap(Centred(out, m_bitmap.GetSizePixel()), m_bitmap);
}

void FixedBitmap::Resize()
{
    // A new size moves or rescales the picture, so the old drawing cannot be kept.
    Invalidate();
}

FixedImage::~FixedImage() = default;

void FixedImage::SetImage(const Image& image)
{
    m_image = image;
    Invalidate();
}

void FixedImage::Paint(const Rectangle&)
{
    if (!m_image)
        return;
    // Two independent bits: 1 for disabled, 2 for the look, so a disabled image with the look on
    // gets 3.
    const USHORT style = static_cast<USHORT>((IsEnabled() ? 0 : 1) | (IsLULook() ? 2 : 0));
    LuDrawImage(this, Centred(GetOutputSizePixel(), m_image.GetSizePixel()), m_image, style);
}

void FixedImage::Resize()
{
    Invalidate();
}

FixedIcon::~FixedIcon() = default;

void FixedIcon::SetIcon(const Icon& icon)
{
    m_icon = icon;
    Invalidate();
}

void FixedIcon::Paint(const Rectangle&)
{
    // The system's icon size is used for centring, not a size taken from m_icon.
    const Size icon(WinQuerySysValue(HWND_DESKTOP, SV_CXICON), WinQuerySysValue(HWND_DESKTOP, SV_CYICON));
    DrawIcon(Centred(GetOutputSizePixel(), icon), m_icon);
}

void FixedIcon::Resize()
{
    Invalidate();
}
