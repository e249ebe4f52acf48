/*
 * Holds a picture that may be a bitmap, an animation or a metafile, and draws it, copies it and
 * pastes it. Graphic is a counted handle on an IGraphic: copies of a still picture share one
 * object, and members that change it go through Private, which first splits off a copy if others
 * hold it. In IGraphic, m_type says which content counts; an animation has the type
 * GRAPHIC_BITMAP, and m_bitmap then holds a still image of it. Swap file and raw data are blocks
 * with counts of their own, shared even between separate IGraphic objects.
 */
#include "gui/dialogs/Graphic.h"

#include "gui/app/Clipboard.h"
#include "gui/app/DragServer.h"
#include "gui/app/Exchange.h"
#include "gui/base/Font.h"
#include "gui/base/FontInfo.h"
#include "gui/base/OutputDevice.h"
#include "gui/base/Pen.h"
#include "gui/base/SysMetaFile.h"
#include "gui/base/System.h"
#include "gui/base/VirtualDevice.h"
#include "gui/dialogs/Animation.h"
#include "tools/stream/LuMemoryStream.h"

#include <cstdio>
#include <new>

namespace
{
constexpr const char CLIPBOARD_FORMAT_NAME[] = "LUXB (Lumora Bitmap/Animation)";

ULONG MetaFileType(const GDIMetaFile& m)
{
    return m.IsSysMetaFile() ? GRAPHIC_SYSMETAFILE : GRAPHIC_GDIMETAFILE;
}
} // namespace

IGraphic::IGraphic() = default;

// The swap file and raw data are shared by raising their counts, while an animation is duplicated,
// so each object owns and deletes its own. The reference count and the reader belong to one object
// and are not taken over.
IGraphic::IGraphic(const IGraphic& o)
    : m_metaFile(o.m_metaFile), m_bitmap(o.m_bitmap), m_swapFile(o.m_swapFile), m_rawData(o.m_rawData),
      m_prefSize(o.m_prefSize), m_prefMapMode(o.m_prefMapMode), m_type(o.m_type),
      m_sourceFile(o.m_sourceFile), m_sourcePosition(o.m_sourcePosition), m_swappedOut(o.m_swappedOut)
{
    if (m_swapFile)
        ++m_swapFile->refCount;
    if (m_rawData)
        ++m_rawData->refCount;
    if (o.m_animation)
    {
        m_animation = new Animation(*o.m_animation);
        // Takes the still image from the new animation, as the constructor from an Animation does,
        // so the two belong together.
        m_bitmap = m_animation->GetBitmapEx();
    }
}

IGraphic::IGraphic(const Bitmap& bitmap) : m_bitmap(bitmap), m_type(GRAPHIC_BITMAP) {}

IGraphic::IGraphic(const Bitmap& bitmap, const Bitmap& mask) : m_bitmap(bitmap, mask), m_type(GRAPHIC_BITMAP)
{
}

IGraphic::IGraphic(const Bitmap& bitmap, const Color& transparent)
    : m_bitmap(bitmap, transparent), m_type(GRAPHIC_BITMAP)
{
}

IGraphic::IGraphic(const BitmapEx& bitmap) : m_bitmap(bitmap), m_type(GRAPHIC_BITMAP) {}

IGraphic::IGraphic(const GDIMetaFile& metaFile) : m_metaFile(metaFile), m_type(MetaFileType(metaFile)) {}

IGraphic::IGraphic(const Animation& animation) : m_animation(new Animation(animation)), m_type(GRAPHIC_BITMAP)
{
    m_bitmap = m_animation->GetBitmapEx();
}

IGraphic::~IGraphic()
{
    Clear();
    // 0 and 1 stand for no reader.
    if (reinterpret_cast<std::uintptr_t>(m_reader) > 1)
        delete m_reader;
}

// Copies the picture and, in the normal case, also its source and swap state. While m_swappingIn
// is set, only the picture is replaced: clearing would release the swap file, and the object must
// keep its own source, swap file and flag.
IGraphic& IGraphic::operator=(const IGraphic& o)
{
    if (this == &o)
        return *this;
    if (!m_swappingIn)
        Clear();
    m_metaFile = o.m_metaFile;
    m_type = o.m_type;
    delete m_animation;
    m_animation = nullptr;
    if (o.m_animation)
    {
        m_animation = new Animation(*o.m_animation);
        m_bitmap = m_animation->GetBitmapEx();
    }
    else
        m_bitmap = o.m_bitmap;
    // Needed while swapping in, when Clear has not run and the old block is still held. A block
    // shared with o survives this, as o holds a count too.
    ReleaseRawData();
    m_rawData = o.m_rawData;
    if (m_rawData)
        ++m_rawData->refCount;
    m_prefSize = o.m_prefSize;
    m_prefMapMode = o.m_prefMapMode;
    if (!m_swappingIn)
    {
        m_sourceFile = o.m_sourceFile;
        m_sourcePosition = o.m_sourcePosition;
        m_swappedOut = o.m_swappedOut;
        ReleaseSwapFile();
        m_swapFile = o.m_swapFile;
        if (m_swapFile)
            ++m_swapFile->refCount;
    }
    return *this;
}

// Bitmaps without animation are compared by content, metafiles by identity: two separate objects
// with the same metafile are unequal. Types none and default are unequal even to themselves, so
// this is no test for an empty picture.
BOOL IGraphic::operator==(const IGraphic& o) const
{
    if (m_type != o.m_type || m_type == GRAPHIC_NONE || m_type == GRAPHIC_DEFAULT)
        return FALSE;
    if (m_type == GRAPHIC_BITMAP)
        return o.m_animation ? m_animation == o.m_animation : m_bitmap == o.m_bitmap;
    return this == &o;
}

// The last holder removes the file from the disk as well as freeing the block. The pointer is
// nulled in either case, so a second call does nothing.
void IGraphic::ReleaseSwapFile()
{
    if (!m_swapFile)
        return;
    if (--m_swapFile->refCount == 0)
    {
        std::remove(m_swapFile->path.c_str());
        delete m_swapFile;
    }
    m_swapFile = nullptr;
}

void IGraphic::ReleaseRawData()
{
    if (!m_rawData)
        return;
    if (--m_rawData->refCount == 0)
    {
        delete[] m_rawData->bytes;
        delete m_rawData;
    }
    m_rawData = nullptr;
}

// Frees the content but leaves m_type, the source and the swap file as they are, so the object
// still knows what it held. Clear resets those too.
void IGraphic::DropPicture()
{
    m_bitmap.Clear();
    m_metaFile.Clear();
    delete m_animation;
    m_animation = nullptr;
    ReleaseRawData();
    m_prefSize = Size(0, 0);
    m_prefMapMode = MapMode();
}

void IGraphic::Clear()
{
    ReleaseSwapFile();
    m_swappedOut = FALSE;
    m_sourcePosition = 0;
    m_sourceFile = String();
    DropPicture();
    m_type = GRAPHIC_NONE;
}

void IGraphic::SetDefaultType()
{
    Clear();
    // Has to follow Clear, which sets the type to none.
    m_type = GRAPHIC_DEFAULT;
}

BOOL IGraphic::IsSupportedGraphic() const
{
    return m_type == GRAPHIC_BITMAP || m_type == GRAPHIC_GDIMETAFILE || m_type == GRAPHIC_SYSMETAFILE ||
           m_type == GRAPHIC_DEFAULT;
}

void IGraphic::TakeBitmap(const BitmapEx& bitmap)
{
    m_metaFile.Clear();
    // An animation left here would hide the new bitmap, because Draw and GetPrefSize look at
    // m_animation first.
    delete m_animation;
    m_animation = nullptr;
    m_bitmap = bitmap;
    m_type = GRAPHIC_BITMAP;
}

void IGraphic::TakeMetaFile(const GDIMetaFile& metaFile)
{
    m_bitmap.Clear();
    // The calls for starting and stopping test m_animation and not the type, so an old animation
    // would go on playing for a metafile.
    delete m_animation;
    m_animation = nullptr;
    m_metaFile = metaFile;
    m_type = MetaFileType(metaFile);
}

// A metafile is drawn into a virtual device at its preferred size in pixels and read back. The
// result is an empty Bitmap for the types none and default, for a size below one pixel, and when
// the device cannot take that size.
Bitmap IGraphic::GetBitmap() const
{
    if (m_type == GRAPHIC_BITMAP)
        return m_bitmap.GetBitmap();
    if (m_type != GRAPHIC_GDIMETAFILE && m_type != GRAPHIC_SYSMETAFILE)
        return Bitmap();
    VirtualDevice device;
    const Size px = device.LogicToPixel(m_metaFile.GetPrefSize(), m_metaFile.GetPrefMapMode());
    if (px.Width() < 1 || px.Height() < 1 || !device.SetOutputSizePixel(px))
        return Bitmap();
    Draw(&device, Point(0, 0), px);
    return device.GetBitmap(Point(0, 0), px);
}

Bitmap IGraphic::GetTransparentBitmap() const
{
    return m_type == GRAPHIC_BITMAP ? m_bitmap.GetMask() : Bitmap();
}

Color IGraphic::GetTransparentColor() const
{
    return m_type == GRAPHIC_BITMAP ? m_bitmap.GetTransparentColor() : Color(COL_BLACK);
}

// Anything but a bitmap counts as transparent, since a metafile need not cover its whole area.
BOOL IGraphic::IsTransparent() const
{
    return m_type == GRAPHIC_BITMAP ? m_bitmap.IsTransparent() : TRUE;
}

Size IGraphic::GetPrefSize() const
{
    switch (m_type)
    {
    case GRAPHIC_NONE:
    case GRAPHIC_DEFAULT:
        return Size(0, 0);
    case GRAPHIC_BITMAP:
    {
        if (m_animation)
            return m_animation->GetDisplaySizePixel();
        const Size pref = m_bitmap.GetBitmap().GetPrefSize();
        // A bitmap's own preferred size counts if neither side is 0; otherwise the size in pixels
        // is used. GetPrefMapMode makes the same test, so that for a still bitmap size and unit
        // match: change both together.
        return pref.Width() && pref.Height() ? pref : m_bitmap.GetSizePixel();
    }
    case GRAPHIC_GDIMETAFILE:
    case GRAPHIC_SYSMETAFILE:
        return m_metaFile.GetPrefSize();
    default:
        return m_prefSize;
    }
}

MapMode IGraphic::GetPrefMapMode() const
{
    switch (m_type)
    {
    case GRAPHIC_NONE:
    case GRAPHIC_DEFAULT:
        return MapMode();
    case GRAPHIC_BITMAP:
    {
        const Size pref = m_bitmap.GetBitmap().GetPrefSize();
        return pref.Width() && pref.Height() ? m_bitmap.GetBitmap().GetPrefMapMode() : MapMode();
    }
    case GRAPHIC_GDIMETAFILE:
    case GRAPHIC_SYSMETAFILE:
        return m_metaFile.GetPrefMapMode();
    default:
        return m_prefMapMode;
    }
}

// The bytes stay the property of the shared block and are deleted with its last holder, so the
// caller must not free them or keep the pointer beyond that. Without raw data the length is 0 and
// the result null.
const BYTE* IGraphic::GetRawData(ULONG& length) const
{
    length = m_rawData ? m_rawData->length : 0;
    return m_rawData ? m_rawData->bytes : nullptr;
}

// Draws at the preferred size. A picture of the default type has none and shows nothing here,
// while the overload with a size draws a frame for it. Pictures that are swapped out are skipped
// in both.
void IGraphic::Draw(OutputDevice* device, const Point& pos) const
{
    if (!device || !IsSupportedGraphic() || m_swappedOut)
        return;
    if (m_type == GRAPHIC_BITMAP)
    {
        if (m_animation)
            m_animation->Draw(device, pos);
        else
            m_bitmap.Draw(device, pos);
    }
    else if (m_type == GRAPHIC_GDIMETAFILE || m_type == GRAPHIC_SYSMETAFILE)
        Draw(device, pos,
             device->LogicToLogic(m_metaFile.GetPrefSize(), &m_metaFile.GetPrefMapMode(), nullptr));
}

void IGraphic::Draw(OutputDevice* device, const Point& pos, const Size& size) const
{
    if (!device || !IsSupportedGraphic() || m_swappedOut)
        return;
    switch (m_type)
    {
    case GRAPHIC_BITMAP:
        if (m_animation)
            m_animation->Draw(device, pos, size);
        else
            m_bitmap.Draw(device, pos, size);
        break;
    case GRAPHIC_DEFAULT:
    {
        // Graphic::Draw takes the font by reference and may resize it, so it needs an object of
        // its own.
        Font none;
        Graphic::Draw(device, String(), none, Bitmap(), pos, size);
        break;
    }
    default:
    {
        // Playing moves the metafile's current position, hence the cast from const. Rewinding
        // before gives a full replay wherever the position stood, and rewinding after leaves it at
        // the start for the next user.
        auto& meta = const_cast<GDIMetaFile&>(m_metaFile);
        meta.WindStart();
        meta.Play(device, pos, size);
        meta.WindStart();
        break;
    }
    }
}

void IGraphic::StartAnimation(OutputDevice* device, const Point& pos, LONG id)
{
    if (IsSupportedGraphic() && !m_swappedOut && m_animation)
        m_animation->Start(device, pos, id);
}

void IGraphic::StartAnimation(OutputDevice* device, const Point& pos, const Size& size, LONG id)
{
    if (IsSupportedGraphic() && !m_swappedOut && m_animation)
        m_animation->Start(device, pos, size, id);
}

void IGraphic::StopAnimation(OutputDevice* device, LONG id)
{
    if (IsSupportedGraphic() && !m_swappedOut && m_animation)
        m_animation->Stop(device, id);
}

// An opaque still bitmap goes out as an ordinary bitmap that other programs can read. With
// transparency or an animation the whole object is streamed in the library's own format, as a
// plain bitmap would lose the mask or the frames. Empty, default and swapped-out pictures return
// FALSE.
BOOL IGraphic::Copy() const
{
    if (!IsSupportedGraphic() || m_swappedOut || m_type == GRAPHIC_DEFAULT)
        return FALSE;
    if (m_type == GRAPHIC_BITMAP)
    {
        if (!m_animation && !m_bitmap.IsTransparent())
            return Clipboard::CopyBitmap(m_bitmap.GetBitmap());
        LuMemoryStream s(65536, 65536);
        s << *this;
        if (s.GetError())
            return FALSE;
        // The length is the end of the written data, not the size of the buffer, which grows in
        // blocks of 65536.
        return Clipboard::CopyData(s.GetData(), s.GetEndOfData(), Graphic::RegisterClipboardFormatName());
    }
    return Clipboard::CopyGDIMetaFile(m_metaFile);
}

// Tries the formats from the richest to the plainest: the library's own, then metafile, then
// bitmap. If the own format is present but empty or unreadable, the result is FALSE and the others
// are not tried.
BOOL IGraphic::Paste()
{
    const ULONG own = Graphic::RegisterClipboardFormatName();
    if (Clipboard::HasFormat(own))
    {
        const ULONG length = Clipboard::GetDataLen(own);
        if (!length)
            return FALSE;
        // The nothrow form returns null on failure, which the next test relies on; a clipboard
        // entry may be large.
        char* buffer = new (std::nothrow) char[length];
        if (!buffer)
            return FALSE;
        BOOL ok = FALSE;
        if (Clipboard::PasteData(buffer, length, own))
        {
            // Reading stops at what the clipboard held.
            LuMemoryStream s(buffer, length, StreamRead);
            s >> *this;
            ok = !s.GetError();
        }
        delete[] buffer;
        return ok;
    }
    if (Clipboard::HasFormat(FORMAT_GDIMETAFILE))
    {
        GDIMetaFile meta;
        Clipboard::PasteGDIMetaFile(meta);
        TakeMetaFile(meta);
        return TRUE;
    }
    if (Clipboard::HasFormat(FORMAT_BITMAP))
    {
        TakeBitmap(BitmapEx(Clipboard::PasteBitmap()));
        return TRUE;
    }
    return FALSE;
}

// Graphic: the handle.

Graphic::Graphic() : m_impl(new IGraphic) {}

Graphic::Graphic(const Graphic& other) : LuDataCopyStream(other)
{
    // A playing animation cannot be shared.
    if (other.m_impl->m_animation)
        m_impl = new IGraphic(*other.m_impl);
    else
    {
        m_impl = other.m_impl;
        ++m_impl->m_refCount;
    }
}

Graphic::Graphic(const Bitmap& bitmap) : m_impl(new IGraphic(bitmap)) {}
Graphic::Graphic(const Bitmap& bitmap, const Bitmap& mask) : m_impl(new IGraphic(bitmap, mask)) {}
Graphic::Graphic(const Bitmap& bitmap, const Color& transparent) : m_impl(new IGraphic(bitmap, transparent))
{
}
Graphic::Graphic(const BitmapEx& bitmap) : m_impl(new IGraphic(bitmap)) {}
Graphic::Graphic(const GDIMetaFile& metaFile) : m_impl(new IGraphic(metaFile)) {}
Graphic::Graphic(const Animation& animation) : m_impl(new IGraphic(animation)) {}

Graphic::~Graphic()
{
    Release();
}

// Gives up this handle's share, deleting the object with the last one, and leaves m_impl null. No
// other member checks for null, so a caller other than the destructor must set m_impl at once.
void Graphic::Release()
{
    if (m_impl->m_refCount > 1)
        --m_impl->m_refCount;
    else
        delete m_impl;
    m_impl = nullptr;
}

Graphic& Graphic::operator=(const Graphic& other)
{
    if (this == &other || m_impl == other.m_impl)
        return *this;
    if (other.m_impl->m_animation)
    {
        // The copy is made before the release, so this handle keeps its old picture if the
        // allocation throws.
        IGraphic* copy = new IGraphic(*other.m_impl);
        Release();
        m_impl = copy;
        return *this;
    }
    ++other.m_impl->m_refCount;
    Release();
    m_impl = other.m_impl;
    return *this;
}

// Gives the object for changing. If it is shared, this handle leaves it and continues with a copy:
// from a count of 3, two holders keep the old object unchanged. That object is still alive while
// it is copied, since at least one holder remains. Any new member that alters the picture must go
// through here.
IGraphic& Graphic::Private()
{
    if (m_impl->m_refCount > 1)
    {
        --m_impl->m_refCount;
        m_impl = new IGraphic(*m_impl);
    }
    return *m_impl;
}

void* Graphic::CreateType()
{
    return new Graphic;
}

TypeId Graphic::Type() const
{
    // The address of the creating function serves as the type's identity, so comparing types is
    // comparing pointers.
    return &Graphic::CreateType;
}

BOOL Graphic::IsOf(TypeId type)
{
    return type == &Graphic::CreateType || LuDataCopyStream::IsOf(type);
}

BOOL Graphic::IsA(TypeId type) const
{
    return IsOf(type);
}

void Graphic::Load(LuStream& stream)
{
    stream >> *this;
}

void Graphic::Save(LuStream& stream)
{
    stream << *this;
}

// The type is checked before the cast; an object of another type is ignored without notice and the
// picture stays.
void Graphic::Assign(const LuDataCopyStream& other)
{
    if (other.IsA(&Graphic::CreateType))
        *this = static_cast<const Graphic&>(other);
}

void Graphic::Clear()
{
    Private().Clear();
}

void Graphic::SetDefaultType()
{
    Private().SetDefaultType();
}

void Graphic::SetSource(const String& file, ULONG position)
{
    Private().SetSource(file, position);
}

// Copying a handle duplicates an animated object instead of sharing it, so Private normally
// returns the object in place, and StopAnimation reaches the same animation that was started here.
void Graphic::StartAnimation(OutputDevice* device, const Point& pos, LONG id)
{
    Private().StartAnimation(device, pos, id);
}

void Graphic::StartAnimation(OutputDevice* device, const Point& pos, const Size& size, LONG id)
{
    Private().StartAnimation(device, pos, size, id);
}

void Graphic::StopAnimation(OutputDevice* device, LONG id)
{
    Private().StopAnimation(device, id);
}

BOOL Graphic::Paste()
{
    return Private().Paste();
}

ULONG Graphic::RegisterClipboardFormatName()
{
    // Registered on the first call and kept for the later ones; 0 stands for not yet registered,
    // so the registration is tried again as long as it gives 0.
    static ULONG id = 0;
    if (!id)
        id = Exchange::RegisterFormatName(String(CLIPBOARD_FORMAT_NAME));
    return id;
}

BOOL Graphic::ClipboardHasFormat()
{
    // The same three formats that IGraphic::Paste accepts; a format added there has to be added
    // here and in DragServerHasFormat.
    return Clipboard::HasFormat(RegisterClipboardFormatName()) || Clipboard::HasFormat(FORMAT_GDIMETAFILE) ||
           Clipboard::HasFormat(FORMAT_BITMAP);
}

BOOL Graphic::DragServerHasFormat(USHORT item)
{
    return DragServer::HasFormat(item, RegisterClipboardFormatName()) ||
           DragServer::HasFormat(item, FORMAT_GDIMETAFILE) || DragServer::HasFormat(item, FORMAT_BITMAP);
}

BOOL Graphic::ReadEmbedded(LuStream& stream, BYTE swapLater)
{
    return Private().ReadEmbedded(stream, swapLater);
}

BOOL Graphic::SwapOut()
{
    return Private().SwapOut();
}

BOOL Graphic::SwapOut(LuStream* stream, BYTE convert)
{
    return Private().SwapOut(stream, convert);
}

BOOL Graphic::SwapIn()
{
    return Private().SwapIn();
}

BOOL Graphic::SwapIn(LuStream* stream)
{
    return Private().SwapIn(stream);
}

LuStream& operator<<(LuStream& stream, const Graphic& graphic)
{
    // Writing uses the shared object directly, while reading below goes through Private, so that
    // the other holders keep their picture.
    return stream << *graphic.m_impl;
}

LuStream& operator>>(LuStream& stream, Graphic& graphic)
{
    return stream >> graphic.Private();
}

void Graphic::Draw(OutputDevice* device, const String& text, Font& font, const Bitmap& icon, const Point& pos,
                   const Size& size)
{
    if (!device)
        return;
    const Pen savedPen = device->GetPen();
    const Brush savedBrush = device->GetFillInBrush();
    // One pixel in the device's logical units, at least 1, so that the frame and the gaps keep a
    // width where a unit is larger than a pixel. The distances below are multiples of it.
    const LONG p = std::max<LONG>(1, device->PixelToLogic(Size(1, 1)).Width());
    Rectangle frame(Point(pos.X() + p, pos.Y() + p), Size(size.Width() - 2 * p, size.Height() - 2 * p));
    device->SetFillInBrush(Brush(BRUSH_NULL));
    if (device->GetOutDevType() == OUTDEV_PRINTER)
    {
        device->SetPen(Pen(Color(COL_BLACK)));
        device->DrawRect(frame);
    }
    else
    {
        // Etched: light lines moved in at the left and top, dark ones at the right and bottom.
        Rectangle light = frame, dark = frame;
        light.Left() += p;
        light.Top() += p;
        dark.Right() -= p;
        dark.Bottom() -= p;
        device->SetPen(Pen(Color(static_cast<ColorName>(26))));
        device->DrawRect(light);
        device->SetPen(Pen(Color(static_cast<ColorName>(27))));
        device->DrawRect(dark);
    }
    // Three pixels in from each edge, which clears the frame: a width of 100 with p 1 leaves 94.
    Rectangle content(Point(pos.X() + 3 * p, pos.Y() + 3 * p),
                      Size(size.Width() - 6 * p, size.Height() - 6 * p));
    if (!content.IsEmpty() && !!icon)
    {
        const Size iconSize = device->PixelToLogic(icon.GetSizePixel());
        // An icon that is not smaller than the space in both directions is left out, and the text
        // gets the full width. Otherwise the text moves right by the icon and two pixels, 34 for
        // an icon 32 wide with p 1.
        if (iconSize.Width() < content.GetWidth() && iconSize.Height() < content.GetHeight())
        {
            device->DrawBitmap(content.TopLeft(), icon);
            content.Left() += iconSize.Width() + 2 * p;
        }
    }
    if (!content.IsEmpty() && text.Len())
    {
        const Font savedFont = device->GetFont();
        const MapMode points(MAP_POINT);
        const LONG h0 = device->LogicToLogic(Size(0, 12), &points, nullptr).Height();
        // Text starts at the height of 12 points and may shrink to about half of it in three
        // steps. With h0 16 the step is 2 and the heights tried are 16, 14, 12, 10 and 8.
        LONG step = h0 / 2 / 3;
        // Below 6 the division gives 0 and the loop could not shrink at all; a single step down to
        // half is taken instead, from 4 to 2 for example.
        if (step == 0)
            step = h0 - h0 / 2;
        LONG h = h0;
        LONG lineHeight = 1;
        LONG lines = 0;
        for (;;)
        {
            font.SetSize(Size(0, h));
            device->SetFont(font);
            // At least 1, as the height is a divisor in the next line and the line advance further
            // down.
            lineHeight = std::max<LONG>(1, device->GetTextSize(text).Height());
            lines = content.GetHeight() / lineHeight;
            // An estimate: the width of the text on one line against the width of all lines
            // together. Space lost at line ends is not counted, so wrapped text can still need
            // more lines than there are, and the remainder is then not drawn.
            if (lines * content.GetWidth() < device->GetTextSize(text).Width() && h > h0 / 2 && step > 0)
                h -= step;
            else
                break;
        }
        USHORT at = 0;
        LONG y = content.Top();
        for (LONG line = 0; line < lines && at < text.Len(); ++line, y += lineHeight)
        {
            // Blanks at the start of a line are dropped. The search below therefore starts on a
            // letter, and lastFit stays equal to at just when not even the first word fits.
            while (at < text.Len() && text[at] == ' ')
                ++at;
            if (at >= text.Len())
                break;
            // Whole words that fit; a single word too long is cut where it stops fitting.
            USHORT end = at, lastFit = at;
            // Extends the line word by word, measuring from its start each time. For "ab cd" the
            // first pass ends at 2 and fits, the second ends at 5; if that is too wide, lastFit
            // stays 2 and "ab" is drawn, and the next line begins with "cd".
            while (end <= text.Len())
            {
                USHORT wordEnd = end;
                while (wordEnd < text.Len() && text[wordEnd] != ' ')
                    ++wordEnd;
                if (device->GetTextSize(text, at, wordEnd - at).Width() > content.GetWidth())
                    break;
                lastFit = wordEnd;
                if (wordEnd >= text.Len())
                    break;
                end = wordEnd + 1;
            }
            if (lastFit == at)
            {
                USHORT cut = device->GetTextBreak(text, content.GetWidth(), at);
                // At least one character is taken even when none fits or no break is found, so
                // that each line makes progress.
                if (cut == 0xFFFF || cut <= at)
                    cut = static_cast<USHORT>(at + 1);
                device->DrawText(Point(content.Left(), y), text, at, cut - at);
                at = cut;
                // The remainder of a cut word is skipped, not continued on the next line.
                while (at < text.Len() && text[at] != ' ')
                    ++at;
            }
            else
            {
                device->DrawText(Point(content.Left(), y), text, at, lastFit - at);
                at = lastFit;
            }
        }
        device->SetFont(savedFont);
    }
    device->SetPen(savedPen);
    device->SetFillInBrush(savedBrush);
}
