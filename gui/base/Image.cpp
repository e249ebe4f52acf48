/*
 * Keeps single images and lists of images of one size. An Image is a handle to a counted record
 * with a bitmap, a masked bitmap or a reference to one entry of a list. An ImageList is a handle
 * to a record whose entries map ids to slots of an ImageStrip. That record lives until both of its
 * counts are 0: listRefs for the lists and imageRefs for the images taken from it. Methods that
 * add, copy, merge or remove images first call MakeUnique, which can move entries, so indexes must
 * be looked up after it.
 */
#include "gui/base/Image.h"

#include "gui/base/ImageStrip.h"
#include "gui/base/OutputDevice.h"
#include "gui/base/ResMgr.h"
#include "gui/base/ResourceData.h"
#include "gui/base/System.h"
#include "tools/stream/LuStream.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// The fields an image record and an image-list record begin with: the flags, then the bitmap
// (flag 1), the mask (flag 2) and the mask colour (flag 4) each when flagged. FALSE without flags.
BOOL ReadMaskedParts(gfx::ResourceReader& reader, USHORT& flags, Bitmap& bitmap, Bitmap& mask, Color& color,
                     BOOL& hasColor)
{
    if (!reader.Word(flags))
        return FALSE;
    gfx::ResourceHeader header;
    const BYTE* own = nullptr;
    ULONG ownSize = 0;
    // The parts must be read in this order, as each read continues where the last one ended. A
    // part that cannot be read leaves its bitmap empty, and reading goes on.
    if ((flags & 0x0001) && reader.Embedded(header, own, ownSize))
        bitmap = Bitmap::FromResourceData(own, ownSize);
    if ((flags & 0x0002) && reader.Embedded(header, own, ownSize))
        mask = Bitmap::FromResourceData(own, ownSize);
    hasColor = (flags & 0x0004) && reader.EmbeddedColor(color);
    return TRUE;
}

// A capacity is a USHORT, so entry indexes stay below 0xFFFF and this value is free to mean not
// found.
constexpr USHORT kNone = 0xFFFF;
constexpr USHORT kStreamVersion = 100;
constexpr ErrCode kBadFormat = 0x20D;
constexpr USHORT kResourceGrow = 4;

void FreeListRecord(ImageListData* d)
{
    delete d->strip;
    delete[] d->entries;
    delete d;
}

// To be called after either count has dropped. Images can outlive the last list and lists can
// outlive their images, so neither count alone may free the record.
void MaybeFreeList(ImageListData* d)
{
    if (d->listRefs == 0 && d->imageRefs == 0)
        FreeListRecord(d);
}

// Undoes one GetImage. An entry's refs holds one for its id and one per image record, so it
// reaches 0 here only after RemoveImage has taken the id away. The list record may be gone when
// this returns.
void ReleaseEntry(ImageListData* d, USHORT index)
{
    ImageListEntry& e = d->entries[index];
    --d->imageRefs;
    if (--e.refs == 0)
    {
        d->strip->FreeSlot(e.slot);
        --d->usedEntries;
    }
    MaybeFreeList(d);
}

// A mask takes precedence over a mask colour if both are present.
Image MaskedImage(const Bitmap& bitmap, const Bitmap& mask, const Color& color, BOOL hasColor)
{
    if (!!mask)
        return Image(bitmap, mask);
    if (hasColor)
        return Image(bitmap, color);
    return Image(bitmap);
}
} // namespace

// --- Image ----------------------------------------------------------------------------------

Image::Image(const Bitmap& bitmap)
{
    // An empty bitmap gives an image without a record, and drawing such an image does nothing.
    if (!bitmap)
        return;
    m_data = new ImageData;
    m_data->bitmap = bitmap;
}

Image::Image(const Bitmap& bitmap, const Bitmap& mask)
{
    if (!bitmap)
        return;
    m_data = new ImageData;
    m_data->bitmap = bitmap;
    if (!!mask)
    {
        m_data->kind = IMAGE_KIND_MASKED;
        m_data->mask = mask;
    }
}

Image::Image(const Bitmap& bitmap, const Color& maskColor)
{
    if (!bitmap)
        return;
    m_data = new ImageData;
    m_data->kind = IMAGE_KIND_MASKED;
    m_data->bitmap = bitmap;
    m_data->maskColor = maskColor;
    m_data->hasMaskColor = 1;
}

Image::Image(const ResId& id)
{
    ResRecordScope record(id, RSC_IMAGE);
    if (!record.IsOpen())
    {
        ReportResourceError(RSC_ERROR_MISSING);
        return;
    }
    *this = FromResourceData(record.Own(), record.OwnSize());
}

Image Image::FromResourceData(const BYTE* own, ULONG size)
{
    gfx::ResourceReader reader(own, size);
    USHORT flags = 0;
    Bitmap bitmap, mask;
    Color color;
    BOOL hasColor = FALSE;
    if (!ReadMaskedParts(reader, flags, bitmap, mask, color, hasColor))
        return Image();
    return MaskedImage(bitmap, mask, color, hasColor);
}

// The caller must already have raised the counts of the entry and the list, as GetImage does;
// Release lowers them again.
Image Image::ImplFromList(ImageListData* list, USHORT entry)
{
    Image image;
    image.m_data = new ImageData;
    image.m_data->kind = IMAGE_KIND_LIST;
    image.m_data->list = list;
    image.m_data->entry = entry;
    return image;
}

Image::Image(const Image& other) : m_data(other.m_data)
{
    if (m_data)
        ++m_data->refCount;
}

Image& Image::operator=(const Image& other)
{
    // Raised before the release, so that assigning an image to itself or to one of its copies
    // keeps the record alive.
    if (other.m_data)
        ++other.m_data->refCount;
    Release();
    m_data = other.m_data;
    return *this;
}

Image::~Image()
{
    Release();
}

void Image::Release()
{
    if (!m_data)
        return;
    if (m_data->refCount > 1)
    {
        --m_data->refCount;
        m_data = nullptr;
        return;
    }
    // Only the last holder gets here. The cached strip goes with the record, and a list image
    // gives back its entry, which may free the whole list record.
    delete m_data->cache;
    if (m_data->kind == IMAGE_KIND_LIST)
        ReleaseEntry(m_data->list, m_data->entry);
    delete m_data;
    m_data = nullptr;
}

Size Image::GetSizePixel() const
{
    if (!m_data)
        return Size();
    if (m_data->kind == IMAGE_KIND_LIST)
        return Size(m_data->list->width, m_data->list->height);
    return m_data->bitmap.GetSizePixel();
}

bool Image::operator==(const Image& other) const
{
    if (m_data == other.m_data)
        return true;
    // Images of different kinds are unequal even if they look the same, and list images are equal
    // only for the same entry of the same list record.
    if (!m_data || !other.m_data || m_data->kind != other.m_data->kind)
        return false;
    const ImageData& a = *m_data;
    const ImageData& b = *other.m_data;
    switch (a.kind)
    {
    case IMAGE_KIND_BITMAP:
        return a.bitmap == b.bitmap;
    case IMAGE_KIND_MASKED:
        return a.bitmap == b.bitmap && a.mask == b.mask && a.maskColor == b.maskColor &&
               a.hasMaskColor == b.hasMaskColor;
    default:
        return a.list == b.list && a.entry == b.entry;
    }
}

// --- ImageList ------------------------------------------------------------------------------

ImageList::ImageList(USHORT initialCount, USHORT growCount)
    : m_initialCount(initialCount), m_growCount(growCount)
{
}

// With n = 0 the list stays empty, and the first AddImage makes room for one image.
ImageList::ImageList(const Bitmap& bitmap, USHORT n, const USHORT* ids, USHORT growCount)
    : m_initialCount(n ? n : 1), m_growCount(growCount)
{
    Build(bitmap, Bitmap(), Color(), FALSE, n, ids);
}

ImageList::ImageList(const Bitmap& bitmap, const Bitmap& mask, USHORT n, const USHORT* ids, USHORT growCount)
    : m_initialCount(n ? n : 1), m_growCount(growCount)
{
    Build(bitmap, mask, Color(), FALSE, n, ids);
}

ImageList::ImageList(const Bitmap& bitmap, const Color& maskColor, USHORT n, const USHORT* ids,
                     USHORT growCount)
    : m_initialCount(n ? n : 1), m_growCount(growCount)
{
    Build(bitmap, Bitmap(), maskColor, TRUE, n, ids);
}

ImageList::ImageList(const ResId& id) : m_initialCount(1), m_growCount(kResourceGrow)
{
    ResRecordScope record(id, RSC_IMAGELIST);
    if (!record.IsOpen())
    {
        ReportResourceError(RSC_ERROR_MISSING);
        return;
    }
    gfx::ResourceReader reader(record.Own(), record.OwnSize());
    USHORT flags = 0;
    Bitmap bitmap, mask;
    Color color;
    BOOL hasColor = FALSE;
    if (!ReadMaskedParts(reader, flags, bitmap, mask, color, hasColor))
        return;
    // Flag 8 brings a count and that many ids; flag 16 brings only a count, and Build then numbers
    // the images from 1. If an id cannot be read, the list stays empty.
    std::vector<USHORT> ids;
    USHORT n = 0;
    if (flags & 0x0008)
    {
        if (!reader.Word(n))
            return;
        ids.resize(n);
        for (USHORT& v : ids)
            if (!reader.Word(v))
                return;
    }
    else if (!(flags & 0x0010) || !reader.Word(n))
        return; // neither ids nor a count: an empty list
    if (!n || !bitmap)
        return;
    m_initialCount = n;
    Build(bitmap, mask, color, hasColor, n, ids.empty() ? nullptr : ids.data());
}

void ImageList::Build(const Bitmap& bitmap, const Bitmap& mask, const Color& color, BOOL hasColor, USHORT n,
                      const USHORT* ids)
{
    if (!n || !bitmap)
        return;
    const Size size = bitmap.GetSizePixel();
    auto* d = new ImageListData;
    d->capacity = n;
    d->entries = new ImageListEntry[n];
    // The images lie side by side, so 96 pixels with n = 6 give a width of 16. The division is
    // whole: 100 pixels also give 16.
    d->width = size.Width() / n;
    d->height = size.Height();
    d->strip = ImageStrip::Create(bitmap, mask, color, hasColor, d->width, d->height, n, m_growCount);
    for (USHORT i = 0; i < n; ++i)
    {
        // 0 stands for no id, so the numbering starts at 1.
        const USHORT id = ids ? ids[i] : static_cast<USHORT>(i + 1);
        if (id == 0)
        {
            d->strip->FreeSlot(i); // an entry without an id holds nothing
            continue;
        }
        d->entries[i] = {id, 1, i};
        ++d->imageCount;
        ++d->usedEntries;
    }
    m_data = d;
}

ImageList::ImageList(const ImageList& other)
    : m_data(other.m_data), m_initialCount(other.m_initialCount), m_growCount(other.m_growCount)
{
    if (m_data)
        ++m_data->listRefs;
}

ImageList& ImageList::operator=(const ImageList& other)
{
    // Taking the new hold first keeps the record alive when both lists share it.
    if (other.m_data)
        ++other.m_data->listRefs;
    Clear();
    m_data = other.m_data;
    m_initialCount = other.m_initialCount;
    m_growCount = other.m_growCount;
    return *this;
}

ImageList::~ImageList()
{
    Clear();
}

void ImageList::Clear()
{
    if (!m_data)
        return;
    ImageListData* d = m_data;
    m_data = nullptr;
    --d->listRefs;
    MaybeFreeList(d);
}

// Gives this list its own record when other lists share the present one. Images already taken stay
// with the old record. Entries without an id are skipped and the rest close up: ids 5, 0, 7 become
// 5, 7, so an index found before the call may be wrong after it.
void ImageList::MakeUnique()
{
    if (!m_data || m_data->listRefs <= 1)
        return;
    ImageListData* old = m_data;
    auto* d = new ImageListData;
    d->imageCount = old->imageCount;
    d->capacity = old->capacity;
    d->entries = new ImageListEntry[old->capacity];
    d->width = old->width;
    d->height = old->height;
    d->strip = new ImageStrip(d->width, d->height, d->capacity, m_growCount);
    USHORT at = 0;
    for (USHORT i = 0; i < old->capacity; ++i)
    {
        const ImageListEntry& e = old->entries[i];
        if (!e.id)
            continue;
        d->entries[at++] = {e.id, 1, d->strip->CopySlotFrom(*old->strip, e.slot)};
    }
    d->usedEntries = at;
    // Another list still holds the old record, so its count cannot reach 0 here.
    --old->listRefs;
    m_data = d;
}

USHORT ImageList::Find(USHORT id) const
{
    if (!m_data || !id)
        return kNone;
    for (USHORT i = 0; i < m_data->capacity; ++i)
        if (m_data->entries[i].id == id)
            return i;
    return kNone;
}

// Finds an entry to fill but does not mark it as used; the caller does that once it also has a
// slot, so a failure leaves the counts as they were. usedEntries includes entries whose id is gone
// but which an image still holds.
USHORT ImageList::TakeEntry()
{
    ImageListData* d = m_data;
    if (d->usedEntries == d->capacity)
    {
        // An unchanged capacity means that the list cannot grow. Otherwise the first new entry is
        // free: a full record of 4 entries returns index 4.
        const USHORT capacity = GrownCapacity(d->capacity, m_growCount);
        if (capacity == d->capacity)
            return kNone;
        auto* entries = new ImageListEntry[capacity];
        std::copy(d->entries, d->entries + d->capacity, entries);
        delete[] d->entries;
        d->entries = entries;
        d->capacity = capacity;
        return d->usedEntries;
    }
    for (USHORT i = 0; i < d->capacity; ++i)
        if (d->entries[i].refs == 0)
            return i;
    return kNone;
}

void ImageList::AddImage(USHORT id, const Image& image)
{
    const ImageData* src = image.ImplGetData();
    if (!src)
        return;
    if (!m_data)
    {
        // The first image added fixes the width and height for the whole list.
        auto* d = new ImageListData;
        d->capacity = m_initialCount ? m_initialCount : 1;
        d->entries = new ImageListEntry[d->capacity];
        const Size size = image.GetSizePixel();
        d->width = size.Width();
        d->height = size.Height();
        d->strip = new ImageStrip(d->width, d->height, d->capacity, m_growCount);
        m_data = d;
    }
    else
        MakeUnique();
    const USHORT entry = TakeEntry();
    if (entry == kNone)
        return;
    ImageStrip& strip = *m_data->strip;
    USHORT slot = IMAGE_NO_SLOT;
    // The pixels are copied into this list's strip, so the list does not depend on the image
    // afterwards. A masked image that has been drawn already has a one-slot strip, and its slot 0
    // is copied instead of joining bitmap and mask again.
    switch (src->kind)
    {
    case IMAGE_KIND_BITMAP:
        slot = strip.AddBitmap(src->bitmap);
        break;
    case IMAGE_KIND_MASKED:
        if (src->cache)
            slot = strip.CopySlotFrom(*src->cache, 0);
        else if (src->hasMaskColor)
            slot = strip.AddBitmapWithColor(src->bitmap, src->maskColor);
        else
            slot = strip.AddBitmapWithMask(src->bitmap, src->mask);
        break;
    default:
        slot = strip.CopySlotFrom(*src->list->strip, src->list->entries[src->entry].slot);
        break;
    }
    if (slot == IMAGE_NO_SLOT)
        return;
    // The 1 is the hold that belongs to the id and that RemoveImage drops.
    m_data->entries[entry] = {id, 1, slot};
    ++m_data->imageCount;
    ++m_data->usedEntries;
}

void ImageList::CopyImage(USHORT newId, USHORT fromId)
{
    if (Find(fromId) == kNone)
        return;
    MakeUnique();
    // Looked up again because MakeUnique may have moved the entry. The index stays valid through
    // TakeEntry, which copies entries to the same places when it grows the array.
    const USHORT from = Find(fromId);
    const USHORT entry = TakeEntry();
    if (entry == kNone)
        return;
    const USHORT slot = m_data->strip->CopySlotFrom(*m_data->strip, m_data->entries[from].slot);
    if (slot == IMAGE_NO_SLOT)
        return;
    m_data->entries[entry] = {newId, 1, slot};
    ++m_data->imageCount;
    ++m_data->usedEntries;
}

void ImageList::ReplaceImage(USHORT id, const Image& image)
{
    // An unknown id is simply added, and an empty image only removes. An image taken from the very
    // entry being replaced still holds it, so its slot survives until AddImage has copied it.
    RemoveImage(id);
    AddImage(id, image);
}

void ImageList::ReplaceImage(USHORT id, USHORT fromId)
{
    if (Find(id) == kNone || Find(fromId) == kNone)
        return;
    MakeUnique();
    // Works on the existing slot, so images taken from this entry of the same record show the
    // change too.
    m_data->strip->CopySlot(m_data->entries[Find(id)].slot, m_data->entries[Find(fromId)].slot);
}

void ImageList::MergeImage(USHORT id, USHORT fromId)
{
    if (Find(id) == kNone || Find(fromId) == kNone)
        return;
    MakeUnique();
    m_data->strip->MergeSlot(m_data->entries[Find(id)].slot, m_data->entries[Find(fromId)].slot);
}

void ImageList::RemoveImage(USHORT id)
{
    if (Find(id) == kNone)
        return;
    MakeUnique();
    ImageListEntry& e = m_data->entries[Find(id)];
    // Lookups stop finding the entry at once, but its slot stays while images hold it;
    // ReleaseEntry frees it with the last of them.
    e.id = 0;
    if (--e.refs == 0)
    {
        m_data->strip->FreeSlot(e.slot);
        --m_data->usedEntries;
    }
    --m_data->imageCount;
}

Image ImageList::GetImage(USHORT id) const
{
    const USHORT index = Find(id);
    // A count at 0xFFFF would wrap to 0 and lose track of its holders, so an empty image is
    // returned instead.
    if (index == kNone || m_data->imageRefs == 0xFFFF || m_data->entries[index].refs == 0xFFFF)
        return Image();
    ++m_data->entries[index].refs;
    ++m_data->imageRefs;
    return Image::ImplFromList(m_data, index);
}

// A position counts only entries with an id: with ids 5, 0, 7 the image 7 has index 2 but position
// 1.
USHORT ImageList::GetImagePos(USHORT id) const
{
    if (!m_data || !id)
        return kNone;
    USHORT pos = 0;
    for (USHORT i = 0; i < m_data->capacity; ++i)
    {
        if (m_data->entries[i].id == id)
            return pos;
        if (m_data->entries[i].id)
            ++pos;
    }
    return kNone;
}

USHORT ImageList::GetImageId(USHORT pos) const
{
    if (!m_data)
        return 0;
    // pos goes down only at entries with an id, because && skips its right side for the others.
    for (USHORT i = 0; i < m_data->capacity; ++i)
        if (m_data->entries[i].id && pos-- == 0)
            return m_data->entries[i].id;
    return 0;
}

Size ImageList::GetImageSize() const
{
    return m_data ? Size(m_data->width, m_data->height) : Size();
}

namespace
{
// The slots come in entry order, the order in which operator<< writes the ids, so the images in
// the strip bitmaps match the ids when read back.
std::vector<USHORT> IdSlots(const ImageListData* d)
{
    std::vector<USHORT> slots;
    for (USHORT i = 0; i < d->capacity; ++i)
        if (d->entries[i].id)
            slots.push_back(d->entries[i].slot);
    return slots;
}
} // namespace

Bitmap ImageList::GetBitmap() const
{
    if (!m_data)
        return Bitmap();
    const std::vector<USHORT> slots = IdSlots(m_data);
    return m_data->strip->GetStripBitmap(static_cast<USHORT>(slots.size()), slots.data());
}

Bitmap ImageList::GetMaskBitmap() const
{
    if (!m_data)
        return Bitmap();
    const std::vector<USHORT> slots = IdSlots(m_data);
    return m_data->strip->GetMaskStripBitmap(static_cast<USHORT>(slots.size()), slots.data());
}

BOOL ImageList::HasMaskBitmap() const
{
    return m_data && m_data->strip->HasMask();
}

bool ImageList::operator==(const ImageList& other) const
{
    if (m_data == other.m_data)
        return true;
    if (!m_data || !other.m_data)
        return false;
    // Different records count as equal when they hold the same number of images of the same size;
    // ids and pixels are not compared.
    return m_data->imageCount == other.m_data->imageCount && GetImageSize() == other.GetImageSize();
}

LuStream& operator<<(LuStream& stream, const ImageList& list)
{
    const ImageListData* d = list.m_data;
    const bool hasData = d && d->imageCount > 0;
    // The second field is the number of images or, for an empty list, the initial count.
    // operator>> tells them apart by the byte after the grow count.
    stream << kStreamVersion << static_cast<USHORT>(hasData ? d->imageCount : list.m_initialCount)
           << list.m_growCount << static_cast<BYTE>(hasData ? 1 : 0);
    if (!hasData)
        return stream;
    stream << static_cast<LONG>(d->width) << static_cast<LONG>(d->height);
    for (USHORT i = 0; i < d->capacity; ++i)
        if (d->entries[i].id)
            stream << d->entries[i].id;
    stream << list.GetBitmap();
    const Bitmap mask = list.GetMaskBitmap();
    stream << static_cast<BYTE>(!mask ? 0 : 1);
    if (!!mask)
        stream << mask;
    // Tells operator>> that no mask colour follows.
    stream << static_cast<BYTE>(0);
    return stream;
}

LuStream& operator>>(LuStream& stream, ImageList& list)
{
    // The old contents go first, so a failed read leaves the list empty, not as it was.
    list.Clear();
    const ULONG start = stream.Tell();
    USHORT version = 0, n = 0, grow = 0;
    BYTE hasData = 0;
    stream >> version >> n >> grow >> hasData;
    if (stream.GetError())
        return stream;
    list.m_growCount = grow;
    if (!hasData)
    {
        list.m_initialCount = n;
        return stream;
    }
    LONG width = 0, height = 0;
    stream >> width >> height;
    std::vector<USHORT> ids(n);
    for (USHORT& id : ids)
        stream >> id;
    Bitmap bitmap, mask;
    Color color;
    BYTE hasMask = 0, hasColor = 0;
    if (!stream.GetError() && !stream.IsEof())
        stream >> bitmap;
    if (!stream.GetError())
        stream >> hasMask;
    if (hasMask && !stream.GetError())
        stream >> mask;
    if (!stream.GetError())
        stream >> hasColor;
    if (hasColor && !stream.GetError())
        stream >> color;
    // The images must fit the bitmaps: n of width x height side by side.
    const auto holds = [&](const Bitmap& b)
    {
        // The product is taken in 64 bits because width and n come from the stream and could
        // overflow a LONG. Six images of 16 pixels need a bitmap at least 96 wide.
        const Size s = b.GetSizePixel();
        return !!b && static_cast<long long>(s.Width()) >= static_cast<long long>(width) * n &&
               s.Height() >= height;
    };
    if (stream.GetError() || stream.IsEof() || n == 0 || width <= 0 || height <= 0 || !holds(bitmap) ||
        (hasMask && !holds(mask)))
    {
        // An error the stream already has is kept. Seeking back leaves the stream where the list
        // began.
        if (!stream.GetError())
            stream.SetError(kBadFormat);
        stream.Seek(start);
        return stream;
    }
    list.m_initialCount = n;
    auto* d = new ImageListData;
    d->capacity = n;
    d->entries = new ImageListEntry[n];
    d->width = width;
    d->height = height;
    d->strip = ImageStrip::Create(bitmap, mask, color, hasColor, width, height, n, grow);
    for (USHORT i = 0; i < n; ++i)
    {
        if (!ids[i])
        {
            d->strip->FreeSlot(i);
            continue;
        }
        d->entries[i] = {ids[i], 1, i};
        ++d->imageCount;
        ++d->usedEntries;
    }
    list.m_data = d;
    return stream;
}

// --- drawing --------------------------------------------------------------------------------

namespace
{
// Builds a one-slot strip on first use and keeps it in the shared record, so all copies of the
// image reuse it. Image::Release deletes it.
ImageStrip* CacheOf(ImageData& d)
{
    if (!d.cache)
    {
        const Size size = d.bitmap.GetSizePixel();
        d.cache = ImageStrip::Create(d.bitmap, d.mask, d.maskColor, d.hasMaskColor, size.Width(),
                                     size.Height(), 1, 1);
    }
    return d.cache;
}
} // namespace

void LuDrawImage(OutputDevice* device, const Point& point, const Image& image, USHORT style)
{
    ImageData* d = image.ImplGetData();
    if (!device || !d)
        return;
    if (d->kind == IMAGE_KIND_BITMAP)
    {
        // The metafile is off the device only during DrawBitmap and must be put back before
        // returning. DrawBitmap gets the point as passed in, while the strips below get pixels.
        GDIMetaFile* chain = device->ImplGetMetaFile();
        device->ImplSetMetaFile(nullptr);
        device->DrawBitmap(point, d->bitmap);
        device->ImplSetMetaFile(chain);
        return;
    }
    const Point p = device->LogicToPixel(point);
    if (d->kind == IMAGE_KIND_MASKED)
        CacheOf(*d)->DrawOnDevice(0, device, p.X(), p.Y(), style);
    else
        d->list->strip->DrawOnDevice(d->list->entries[d->entry].slot, device, p.X(), p.Y(), style);
}

// The coordinates are used as they come, without the conversion LuDrawImage makes, and a plain
// bitmap gets the style here too.
void DrawImageOnPS(HPS hps, LONG x, LONG y, const Image& image, USHORT style)
{
    ImageData* d = image.ImplGetData();
    if (!d)
        return;
    if (d->kind == IMAGE_KIND_BITMAP)
        DrawBitmapOnPS(hps, x, y, d->bitmap, style);
    else if (d->kind == IMAGE_KIND_MASKED)
        CacheOf(*d)->DrawImage(0, hps, x, y, style);
    else
        d->list->strip->DrawImage(d->list->entries[d->entry].slot, hps, x, y, style);
}
