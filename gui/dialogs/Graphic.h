// A picture of any kind the library shows: a bitmap (perhaps transparent or animated), a
// metafile of the library's own actions or of the operating system, a default placeholder, or
// embedded data of another kind kept to be written back unchanged. Graphic is a handle to a
// shared IGraphic, made private before every change. The stream form, the embedded form (a
// 44-byte header before the data) and swapping are in GraphicStream.cpp.
#pragma once

#include "gui/base/BitmapEx.h"
#include "gui/base/GDIMetaFile.h"
#include "gui/base/MapMode.h"
#include "tools/stream/LuDataCopyStream.h"
#include "tools/text/String.h"

#include <string>

class Animation;
class Font;
class OutputDevice;

// These numbers are written as the first value of the embedded header, so changing one makes
// graphics that are already stored unreadable.
inline constexpr ULONG GRAPHIC_NONE = 0;
inline constexpr ULONG GRAPHIC_BITMAP = 1;
inline constexpr ULONG GRAPHIC_GDIMETAFILE = 2;
inline constexpr ULONG GRAPHIC_SYSMETAFILE = 5;
inline constexpr ULONG GRAPHIC_DEFAULT = 7;
// Eleven header values of 4 bytes each. The length stored in the header does not count them, so
// the next object in a stream begins at start + 44 + length.
inline constexpr ULONG GRAPHIC_EMBEDDED_HEADER = 44;

// Fills a graphic later; IGraphic deletes the one it holds.
class GraphicReader
{
public:
    virtual ~GraphicReader() = default;
    String m_name;
};

// Names the temporary file that holds a swapped-out picture in embedded form, header included, so
// that ReadEmbedded can read it back.
struct GraphicSwapFile
{
    // Starts at one for the IGraphic that creates the object and keeps the pointer without raising
    // the count.
    USHORT refCount = 1;
    std::string path; // host path of the temporary file
};

// Holds embedded data that is not interpreted. ReadEmbedded allocates bytes with new[], so it has
// to be freed with delete[].
struct GraphicRawData
{
    USHORT refCount = 1;
    ULONG length = 0;
    BYTE* bytes = nullptr;
};

// The picture sits in m_bitmap, m_animation, m_metaFile or m_rawData, and m_type tells which kind
// it is. While m_swappedOut is set those are not filled, and the data has to come back from
// m_swapFile, from the source file or from a stream the caller supplies.
class IGraphic
{
public:
    IGraphic();
    IGraphic(const IGraphic& other);
    explicit IGraphic(const Bitmap& bitmap);
    IGraphic(const Bitmap& bitmap, const Bitmap& mask);
    IGraphic(const Bitmap& bitmap, const Color& transparent);
    explicit IGraphic(const BitmapEx& bitmap);
    explicit IGraphic(const GDIMetaFile& metaFile);
    explicit IGraphic(const Animation& animation);
    virtual ~IGraphic();
    IGraphic& operator=(const IGraphic& other);
    BOOL operator==(const IGraphic& other) const;

    void Clear();
    void SetDefaultType();
    ULONG GetType() const { return m_type; }
    // WriteEmbedded relies on this to choose between streaming the picture and copying the raw
    // bytes.
    BOOL IsSupportedGraphic() const;
    BOOL IsSwappedOut() const { return m_swappedOut; }
    BOOL IsAnimated() const { return m_animation != nullptr; }
    const Animation* GetAnimation() const { return m_animation; }
    const GDIMetaFile& GetGDIMetaFile() const { return m_metaFile; }
    const BitmapEx& GetBitmapEx() const { return m_bitmap; }
    Bitmap GetBitmap() const;
    Bitmap GetTransparentBitmap() const;
    Color GetTransparentColor() const;
    BOOL IsTransparent() const;
    Size GetPrefSize() const;
    MapMode GetPrefMapMode() const;
    // Embedded data of a kind the library does not interpret (types 3, 4, 6), or null.
    const BYTE* GetRawData(ULONG& length) const;
    // Null does not mean that the picture is in memory: a graphic swapped out to its source file,
    // or to a caller's stream, has no temporary file either.
    const std::string* GetSwapFileName() const { return m_swapFile ? &m_swapFile->path : nullptr; }
    // Once a file name is set, SwapOut() writes nothing and just drops the picture, and SwapIn()
    // reads it again from this position. The position must therefore be that of the embedded
    // header, not of the data after it.
    void SetSource(const String& file, ULONG position)
    {
        m_sourceFile = file;
        m_sourcePosition = position;
    }

    void Draw(OutputDevice* device, const Point& pos) const;
    void Draw(OutputDevice* device, const Point& pos, const Size& size) const;
    void StartAnimation(OutputDevice* device, const Point& pos, LONG id);
    void StartAnimation(OutputDevice* device, const Point& pos, const Size& size, LONG id);
    void StopAnimation(OutputDevice* device, LONG id);

    BOOL Copy() const;
    BOOL Paste();

    // Gives FALSE without writing for a graphic that is swapped out, empty or the default
    // placeholder.
    BOOL WriteEmbedded(LuStream& stream, BYTE convert) const;
    // With swapLater the picture is not built: the graphic takes type and size from the header and
    // is marked as swapped out.
    BOOL ReadEmbedded(LuStream& stream, BYTE swapLater);
    BOOL SwapOut();
    // A null stream writes nothing and still drops the picture, so the caller must be able to
    // supply the data again through SwapIn(LuStream*).
    BOOL SwapOut(LuStream* stream, BYTE convert);
    BOOL SwapIn();
    BOOL SwapIn(LuStream* stream);

    // The stream operators carry the bare picture without type or length. WriteEmbedded and
    // ReadEmbedded put the header around it.
    friend LuStream& operator<<(LuStream& stream, const IGraphic& graphic);
    friend LuStream& operator>>(LuStream& stream, IGraphic& graphic);

private:
    friend class Graphic;
    void DropPicture();
    void ReleaseSwapFile();
    void ReleaseRawData();
    void TakeBitmap(const BitmapEx& bitmap);
    void TakeMetaFile(const GDIMetaFile& metaFile);

    GDIMetaFile m_metaFile;
    BitmapEx m_bitmap;
    GraphicReader* m_reader = nullptr;
    Animation* m_animation = nullptr;
    // Set only while the picture lies in a temporary file. SwapIn() tests this pointer first and
    // turns to m_sourceFile when it is null.
    GraphicSwapFile* m_swapFile = nullptr;
    GraphicRawData* m_rawData = nullptr;
    // Size and map mode are filled from the header when loading is postponed or the data is kept
    // raw, so they are known without the picture.
    Size m_prefSize;
    MapMode m_prefMapMode;
    ULONG m_type = GRAPHIC_NONE;
    // A non-empty name takes precedence over a temporary file, both in SwapOut() and in a
    // postponed ReadEmbedded.
    String m_sourceFile;
    ULONG m_sourcePosition = 0;
    USHORT m_refCount = 1;
    BYTE m_swappedOut = FALSE;
    // While set, operator>> and ReadEmbedded skip their initial Clear(). SwapIn(LuStream*) sets
    // it, and ReadEmbedded sets it around its inner read.
    BYTE m_swappingIn = FALSE;
};

class Graphic : public LuDataCopyStream
{
public:
    Graphic();
    Graphic(const Graphic& other);
    explicit Graphic(const Bitmap& bitmap);
    Graphic(const Bitmap& bitmap, const Bitmap& mask);
    Graphic(const Bitmap& bitmap, const Color& transparent);
    explicit Graphic(const BitmapEx& bitmap);
    explicit Graphic(const GDIMetaFile& metaFile);
    explicit Graphic(const Animation& animation);
    ~Graphic() override;
    Graphic& operator=(const Graphic& other);
    // Compares identity, not content: two handles are equal only while they share one IGraphic, so
    // the same picture loaded twice compares unequal.
    BOOL operator==(const Graphic& other) const { return m_impl == other.m_impl; }
    BOOL operator!=(const Graphic& other) const { return m_impl != other.m_impl; }

    TypeId Type() const override;
    BOOL IsA(TypeId type) const override;
    static void* CreateType();
    static BOOL IsOf(TypeId type);
    void Load(LuStream& stream) override;
    void Save(LuStream& stream) override;
    void Assign(const LuDataCopyStream& other) override;

    void Clear();
    void SetDefaultType();
    // This and the other forwarding calls use m_impl unchecked, so a Graphic must hold an IGraphic
    // at all times, even when it is empty.
    ULONG GetType() const { return m_impl->GetType(); }
    BOOL IsSupportedGraphic() const { return m_impl->IsSupportedGraphic(); }
    BOOL IsSwappedOut() const { return m_impl->IsSwappedOut(); }
    BOOL IsAnimated() const { return m_impl->IsAnimated(); }
    const IGraphic& GetImpl() const { return *m_impl; }
    const GDIMetaFile& GetGDIMetaFile() const { return m_impl->GetGDIMetaFile(); }
    const BitmapEx& GetBitmapEx() const { return m_impl->GetBitmapEx(); }
    Bitmap GetBitmap() const { return m_impl->GetBitmap(); }
    Bitmap GetTransparentBitmap() const { return m_impl->GetTransparentBitmap(); }
    Color GetTransparentColor() const { return m_impl->GetTransparentColor(); }
    BOOL IsTransparent() const { return m_impl->IsTransparent(); }
    Size GetPrefSize() const { return m_impl->GetPrefSize(); }
    MapMode GetPrefMapMode() const { return m_impl->GetPrefMapMode(); }
    void SetSource(const String& file, ULONG position);

    void Draw(OutputDevice* device, const Point& pos) const { m_impl->Draw(device, pos); }
    void Draw(OutputDevice* device, const Point& pos, const Size& size) const
    {
        m_impl->Draw(device, pos, size);
    }
    // The placeholder frame with an icon and a text fitted into it.
    static void Draw(OutputDevice* device, const String& text, Font& font, const Bitmap& icon,
                     const Point& pos, const Size& size);
    void StartAnimation(OutputDevice* device, const Point& pos, LONG id = 0);
    void StartAnimation(OutputDevice* device, const Point& pos, const Size& size, LONG id = 0);
    void StopAnimation(OutputDevice* device = nullptr, LONG id = 0);

    BOOL Copy() const { return m_impl->Copy(); }
    BOOL Paste();
    static ULONG RegisterClipboardFormatName();
    static BOOL ClipboardHasFormat();
    static BOOL DragServerHasFormat(USHORT item);

    // Only reads the shared object, so it needs no private copy, unlike ReadEmbedded and the
    // swapping calls.
    BOOL WriteEmbedded(LuStream& stream, BYTE convert = FALSE) const
    {
        return m_impl->WriteEmbedded(stream, convert);
    }
    BOOL ReadEmbedded(LuStream& stream, BYTE swapLater = FALSE);
    BOOL SwapOut();
    BOOL SwapOut(LuStream* stream, BYTE convert = FALSE);
    BOOL SwapIn();
    BOOL SwapIn(LuStream* stream);

    friend LuStream& operator<<(LuStream& stream, const Graphic& graphic);
    friend LuStream& operator>>(LuStream& stream, Graphic& graphic);

private:
    // Before a change: a shared IGraphic is left to the others.
    IGraphic& Private();
    void Release();

    // Shared between handles and counted in IGraphic::m_refCount; no single handle may delete it
    // while others still hold it.
    IGraphic* m_impl;
};
