// Images and image lists. An Image is a plain bitmap, a bitmap with a mask or a transparent
// colour, or an entry of an image list; an ImageList keeps many images of one size under u16
// ids in one image strip, shared between copies until one of them changes. An image taken
// from a list keeps its entry (and the list's record) alive.
#pragma once

#include "gui/base/Bitmap.h"
#include "gui/base/Color.h"

class ImageStrip;
class LuStream;
class OutputDevice;
class ResId;

// Resource types of the two classes.
inline constexpr USHORT RSC_IMAGE = 291;
inline constexpr USHORT RSC_IMAGELIST = 292;

inline constexpr ULONG IMAGE_KIND_BITMAP = 0;
inline constexpr ULONG IMAGE_KIND_MASKED = 1;
inline constexpr ULONG IMAGE_KIND_LIST = 2;

struct ImageListEntry
{
    USHORT id = 0;   // 0: no id (removed or free)
    USHORT refs = 0; // 1 for the list, 1 per image
    USHORT slot = 0; // in the strip
};

struct ImageListData
{
    USHORT listRefs = 1;
    USHORT imageRefs = 0;
    USHORT imageCount = 0;  // entries with an id
    USHORT usedEntries = 0; // entries with an id or still held by an image
    USHORT capacity = 0;
    ImageListEntry* entries = nullptr;
    LONG width = 0;
    LONG height = 0;
    ImageStrip* strip = nullptr;
};

struct ImageData
{
    USHORT refCount = 1;
    ULONG kind = IMAGE_KIND_BITMAP;
    Bitmap bitmap;               // kinds 0 and 1
    ImageStrip* cache = nullptr; // kind 1: built on the first draw
    Bitmap mask;                 // kind 1, empty with a colour
    Color maskColor;
    BYTE hasMaskColor = 0;
    ImageListData* list = nullptr; // kind 2
    USHORT entry = 0;
};

class Image
{
public:
    Image() = default;
    explicit Image(const Bitmap& bitmap);
    Image(const Bitmap& bitmap, const Bitmap& mask);
    Image(const Bitmap& bitmap, const Color& maskColor);
    // Resource type 291.
    explicit Image(const ResId& id);
    // The own part of an image record nested in another record.
    static Image FromResourceData(const BYTE* own, ULONG size);
    Image(const Image& other);
    Image& operator=(const Image& other);
    ~Image();

    BOOL operator!() const { return m_data == nullptr; }
    Size GetSizePixel() const;
    bool operator==(const Image& other) const;
    bool operator!=(const Image& other) const { return !(*this == other); }

    ImageData* ImplGetData() const { return m_data; }
    // An image of a list entry (its references already counted).
    static Image ImplFromList(ImageListData* list, USHORT entry);

private:
    void Release();

    ImageData* m_data = nullptr;
};

class ImageList
{
public:
    ImageList(USHORT initialCount, USHORT growCount);
    // Resource type 292.
    explicit ImageList(const ResId& id);
    // n images cut from one bitmap, each (width / n) wide; ids 1..n when `ids` is null.
    ImageList(const Bitmap& bitmap, USHORT n, const USHORT* ids, USHORT growCount);
    ImageList(const Bitmap& bitmap, const Bitmap& mask, USHORT n, const USHORT* ids, USHORT growCount);
    ImageList(const Bitmap& bitmap, const Color& maskColor, USHORT n, const USHORT* ids, USHORT growCount);
    ImageList(const ImageList& other);
    ImageList& operator=(const ImageList& other);
    ~ImageList();

    // A copy of the image's pixels under the id; an empty image, or a list that can take no
    // more, changes nothing.
    void AddImage(USHORT id, const Image& image);
    void CopyImage(USHORT newId, USHORT fromId);
    void ReplaceImage(USHORT id, const Image& image);
    void ReplaceImage(USHORT id, USHORT fromId);
    void MergeImage(USHORT id, USHORT fromId);
    void RemoveImage(USHORT id);
    Image GetImage(USHORT id) const;
    void Clear();

    USHORT GetImageCount() const { return m_data ? m_data->imageCount : 0; }
    // Id-carrying entries before the id's entry; 0xFFFF for id 0, an absent id or an empty list.
    USHORT GetImagePos(USHORT id) const;
    USHORT GetImageId(USHORT pos) const;
    Size GetImageSize() const;
    Bitmap GetBitmap() const;
    Bitmap GetMaskBitmap() const;
    BOOL HasMaskBitmap() const;
    // The list keeps no colour: colours become masks when images are added.
    BOOL HasMaskColor() const { return FALSE; }
    Color GetMaskColor() const { return Color(0, 0, 0); }
    bool operator==(const ImageList& other) const;
    bool operator!=(const ImageList& other) const { return !(*this == other); }

    USHORT GetInitialCount() const { return m_initialCount; }
    USHORT GetGrowCount() const { return m_growCount; }
    ImageListData* ImplGetData() const { return m_data; }

    friend LuStream& operator>>(LuStream& stream, ImageList& list);
    friend LuStream& operator<<(LuStream& stream, const ImageList& list);

private:
    void Build(const Bitmap& bitmap, const Bitmap& mask, const Color& color, BOOL hasColor, USHORT n,
               const USHORT* ids);
    void MakeUnique();
    // The index of the first entry with the id, or 0xFFFF.
    USHORT Find(USHORT id) const;
    // A free entry (growing the array when full), or 0xFFFF.
    USHORT TakeEntry();

    ImageListData* m_data = nullptr;
    USHORT m_initialCount;
    USHORT m_growCount;
};

// Style bit 0: disabled.
void LuDrawImage(OutputDevice* device, const Point& point, const Image& image, USHORT style);
