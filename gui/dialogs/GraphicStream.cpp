// The graphic's stream form, its embedded form and swapping to temporary files.
#include "gui/dialogs/Graphic.h"

#include "gui/base/SysMetaFile.h"
#include "gui/base/System.h"
#include "gui/dialogs/Animation.h"
#include "gui/dialogs/SwapFileStream.h"
#include "tools/error/ErrCode.h"
#include "tools/fs/DirEntry.h"
#include "tools/stream/LuFileStream.h"
#include "tools/stream/LuMemoryStream.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace
{
// Upper limit for one block when embedded data is copied to a temporary file, so a large picture
// does not need a buffer of its full size.
constexpr ULONG COPY_BUFFER = 200000;

// The stream's number format as little-endian for a scope.
class LittleEndian
{
public:
    // The old format is saved in the initialiser list, before the body changes it. The destructor
    // puts it back on every return path, so callers with another format are not disturbed.
    explicit LittleEndian(LuStream& s) : m_s(s), m_format(s.GetNumberFormatInt())
    {
        s.SetNumberFormatInt(NUMBERFORMAT_INT_LITTLEENDIAN);
    }
    ~LittleEndian() { m_s.SetNumberFormatInt(m_format); }

private:
    LuStream& m_s;
    USHORT m_format;
};

// The order of the values is the file format: type, data length, width, height, map unit,
// numerator and denominator of the x scale, the same for the y scale, then origin x and y.
struct Header
{
    LONG v[11] = {};
    ULONG Type() const { return static_cast<ULONG>(v[0]); }
    ULONG Length() const { return static_cast<ULONG>(v[1]); }
};

Header MakeHeader(ULONG type, ULONG length, const Size& size, const MapMode& map)
{
    Header h;
    h.v[0] = static_cast<LONG>(type);
    h.v[1] = static_cast<LONG>(length);
    h.v[2] = size.Width();
    h.v[3] = size.Height();
    h.v[4] = static_cast<LONG>(map.GetMapUnit());
    h.v[5] = map.GetScaleX().GetNumerator();
    h.v[6] = map.GetScaleX().GetDenominator();
    h.v[7] = map.GetScaleY().GetNumerator();
    h.v[8] = map.GetScaleY().GetDenominator();
    h.v[9] = map.GetOrigin().X();
    h.v[10] = map.GetOrigin().Y();
    return h;
}

// The eleven values as raw bytes in this machine's order.
void WriteHeader(LuStream& s, const Header& h)
{
    // Written as one block of bytes, so the stream's number format has no effect here. ReadHeader
    // makes up for a different byte order.
    s.Write(h.v, sizeof h.v);
}

bool ReadHeader(LuStream& s, Header& h)
{
    if (s.Read(h.v, sizeof h.v) != sizeof h.v || s.GetError())
        return false;
    // Valid types are small, so a large one shows that the header came from a machine of the other
    // byte order. Type 1 then reads as 0x01000000, which is 16777216, and all eleven values are
    // swapped.
    if (h.Type() > 100)
        for (LONG& x : h.v)
            x = static_cast<LONG>(__builtin_bswap32(static_cast<uint32_t>(x)));
    return true;
}

// A zero denominator from the stream is replaced by 1, so 3/0 becomes 3/1 and no fraction is built
// with a zero denominator.
MapMode MapOf(const Header& h)
{
    return MapMode(static_cast<MapUnit>(h.v[4]), Point(h.v[9], h.v[10]),
                   Fraction(h.v[5], h.v[6] ? h.v[6] : 1), Fraction(h.v[7], h.v[8] ? h.v[8] : 1));
}

// What is left of the stream from where it stands.
ULONG Remaining(LuStream& s)
{
    // Measures by seeking to the end and then returning to the old position. The comparison keeps
    // the unsigned subtraction from wrapping.
    const ULONG here = s.Tell();
    const ULONG end = s.Seek(STREAM_SEEK_TO_END);
    s.Seek(here);
    return end > here ? end - here : 0;
}
} // namespace

// A swapped-out graphic has no data to write, so the stream gets an error unless it already has
// one. Types without a case, such as raw data or the placeholder, write nothing and raise no
// error.
LuStream& operator<<(LuStream& stream, const IGraphic& g)
{
    if (g.m_swappedOut)
    {
        if (!stream.GetError())
            stream.SetError(ERRCODE_GENERAL);
        return stream;
    }
    LittleEndian le(stream);
    switch (g.m_type)
    {
    case GRAPHIC_BITMAP:
        // An animation is written in place of the bitmap. operator>> expects such data to begin
        // with a still picture, followed by the animation markers.
        if (g.m_animation)
            stream << *g.m_animation;
        else
            stream << g.m_bitmap;
        break;
    case GRAPHIC_GDIMETAFILE:
        stream << g.m_metaFile;
        break;
    case GRAPHIC_SYSMETAFILE:
        WriteSysMetaFile(g.m_metaFile, stream);
        break;
    default:
        break;
    }
    return stream;
}

// The stream form names no type, so the kind is found by trial: first a bitmap, then optional
// transparency and animation after it, and a metafile if no bitmap can be read.
LuStream& operator>>(LuStream& stream, IGraphic& g)
{
    if (!g.m_swappingIn)
        g.Clear();
    LittleEndian le(stream);
    const ULONG p0 = stream.Tell();
    Bitmap bitmap;
    stream >> bitmap;
    if (stream.GetError() || !bitmap)
    {
        // The failed attempt has moved the stream and may have set an error. Both are undone
        // before the same bytes are tried as a metafile. If that fails too, the error is not
        // reset, so the caller learns that neither kind fitted.
        stream.Seek(p0);
        stream.ResetError();
        GDIMetaFile meta;
        stream >> meta;
        if (!stream.GetError())
            g.TakeMetaFile(meta);
        else
            stream.Seek(p0);
        return stream;
    }
    // p1 marks the end of what has been recognised so far. It moves on past the transparency data,
    // but not past markers that are merely being looked at.
    ULONG p1 = stream.Tell();
    ULONG m1 = 0, m2 = 0;
    stream >> m1 >> m2;
    BitmapEx read(bitmap);
    if (!stream.GetError() && m1 == BITMAPEX_MARKER_1 && m2 == BITMAPEX_MARKER_2)
    {
        read = ReadTransparency(stream, bitmap);
        p1 = stream.Tell();
        stream >> m1 >> m2;
    }
    g.TakeBitmap(read);
    // The error is checked along with the markers because a plain bitmap may be the last thing in
    // the stream. Reading two more numbers then fails, which is normal and is why the error is
    // reset next.
    const bool animated = !stream.GetError() && m1 == ANIMATION_MARKER_1 && m2 == ANIMATION_MARKER_2;
    stream.ResetError();
    // Without an animation this gives back the bytes that belong to whatever follows. With one,
    // the animation's own reader gets to see its markers.
    stream.Seek(p1);
    if (animated)
    {
        auto* animation = new Animation;
        stream >> *animation;
        animation->SetBitmapEx(read);
        g.m_animation = animation;
    }
    return stream;
}

// Writes the header twice: first with length 0 to reserve its place, then again once the end of
// the data is known. On success the stream stands behind the data.
BOOL IGraphic::WriteEmbedded(LuStream& stream, BYTE convert) const
{
    if (m_swappedOut || m_type == GRAPHIC_NONE || m_type == GRAPHIC_DEFAULT)
        return FALSE;
    // Converts a copy, since this object is const and may be shared. The inner call passes FALSE,
    // so it cannot convert again.
    if (convert && m_type == GRAPHIC_SYSMETAFILE)
    {
        GDIMetaFile copy(m_metaFile);
        Sysdepen::ConvertToLUMetaFile(copy);
        const IGraphic converted(copy);
        return converted.WriteEmbedded(stream, FALSE);
    }
    LittleEndian le(stream);
    const ULONG s = stream.Tell();
    WriteHeader(stream, MakeHeader(m_type, 0, GetPrefSize(), GetPrefMapMode()));
    if (stream.GetError())
        return FALSE;
    if (IsSupportedGraphic())
        stream << *this;
    else if (m_rawData)
        stream.Write(m_rawData->bytes, m_rawData->length);
    if (stream.GetError())
        return FALSE;
    // With the header at 100 and the data ending at 1144, the stored length is 1144 - 100 - 44 =
    // 1000.
    const ULONG end = stream.Tell();
    stream.Seek(s);
    WriteHeader(stream,
                MakeHeader(m_type, end - s - GRAPHIC_EMBEDDED_HEADER, GetPrefSize(), GetPrefMapMode()));
    if (stream.GetError())
        return FALSE;
    stream.Seek(end);
    return !stream.GetError();
}

BOOL IGraphic::ReadEmbedded(LuStream& stream, BYTE swapLater)
{
    // Clear() would also forget the source file, which a postponed load below still needs, so name
    // and position are carried across it.
    if (!m_swappingIn)
    {
        const String file = m_sourceFile;
        const ULONG position = m_sourcePosition;
        Clear();
        m_sourceFile = file;
        m_sourcePosition = position;
    }
    LittleEndian le(stream);
    const ULONG s = stream.Tell();
    Header h;
    if (!ReadHeader(stream, h))
    {
        if (!stream.GetError())
            stream.SetError(ERRCODE_GENERAL);
        return FALSE;
    }
    const ULONG type = h.Type();
    // The placeholder needs no data, so the stream is left directly behind the header.
    if (type == GRAPHIC_DEFAULT)
    {
        SetDefaultType();
        return TRUE;
    }
    // The data must lie inside the stream before anything is made for it or skipped.
    const ULONG length = h.Length();
    if (length > Remaining(stream))
    {
        stream.SetError(ERRCODE_GENERAL);
        return FALSE;
    }
    const Size size(h.v[2], h.v[3]);
    const MapMode map = MapOf(h);
    if (swapLater)
    {
        // With a known source file nothing is copied. The data is skipped, and SwapIn() will later
        // read from m_sourcePosition, which must already point at this header.
        if (m_sourceFile.Len())
        {
            stream.Seek(s + GRAPHIC_EMBEDDED_HEADER + length);
            m_type = type;
            m_prefSize = size;
            m_prefMapMode = map;
            m_swappedOut = TRUE;
            return TRUE;
        }
        SwapFileStream file;
        if (!file.IsOpen())
            return FALSE;
        // Small data gets a small buffer: a length of 100 allocates 144 bytes. A failed allocation
        // gives null and runs into the common failure path below.
        std::unique_ptr<char[]> buffer(new (std::nothrow) char[std::min<ULONG>(COPY_BUFFER, length + 44)]);
        bool ok = buffer != nullptr;
        // Goes back to the header so that the temporary file holds header and data, as
        // ReadEmbedded expects when swapping in.
        stream.Seek(s);
        // A length of 450000 makes 450044 bytes, copied as 200000, 200000 and 50044.
        for (ULONG left = GRAPHIC_EMBEDDED_HEADER + length; ok && left > 0;)
        {
            const ULONG chunk = std::min(left, COPY_BUFFER);
            const ULONG got = stream.Read(buffer.get(), chunk);
            ok = got == chunk && !stream.GetError();
            if (ok)
                file.Write(buffer.get(), chunk);
            ok = ok && !file.GetError();
            left -= chunk;
        }
        file.Flush();
        ok = ok && !file.GetError();
        const std::string path = file.GetPath();
        file.Close();
        // A failed write to the temporary file is also reported on the input stream, and the
        // incomplete file is removed.
        if (!ok)
        {
            std::remove(path.c_str());
            if (!stream.GetError())
                stream.SetError(ERRCODE_GENERAL);
            return FALSE;
        }
        m_swapFile = new GraphicSwapFile;
        m_swapFile->path = path;
        m_type = type;
        m_prefSize = size;
        m_prefMapMode = map;
        m_swappedOut = TRUE;
        return TRUE;
    }
    switch (type)
    {
    case GRAPHIC_BITMAP:
    case GRAPHIC_GDIMETAFILE:
    {
        // The old value is restored rather than set to FALSE, because this may already run inside
        // SwapIn(LuStream*).
        const BYTE swapping = m_swappingIn;
        m_swappingIn = TRUE; // no second clearing
        stream >> *this;
        m_swappingIn = swapping;
        if (stream.GetError())
            return FALSE;
        // For a metafile the size and map mode of the header replace those read with the picture;
        // a bitmap keeps its own.
        if (type == GRAPHIC_GDIMETAFILE)
        {
            m_metaFile.SetPrefSize(size);
            m_metaFile.SetPrefMapMode(map);
        }
        return TRUE;
    }
    case GRAPHIC_SYSMETAFILE:
    {
        GDIMetaFile meta;
        if (!ReadSysMetaFile(meta, stream, length))
            return FALSE;
        meta.SetPrefSize(size);
        meta.SetPrefMapMode(map);
        TakeMetaFile(meta);
        return TRUE;
    }
    case 0:
    case 3:
    case 4:
    case 6:
    {
        auto* raw = new (std::nothrow) GraphicRawData;
        // At least one byte is allocated, so empty data still has a valid pointer and null means
        // only that memory ran out.
        BYTE* bytes = raw ? new (std::nothrow) BYTE[length ? length : 1] : nullptr;
        if (!bytes)
        {
            delete raw;
            stream.SetError(ERRCODE_OUT_OF_MEMORY);
            return FALSE;
        }
        if (stream.Read(bytes, length) != length || stream.GetError())
        {
            delete[] bytes;
            delete raw;
            if (!stream.GetError())
                stream.SetError(ERRCODE_GENERAL);
            return FALSE;
        }
        raw->bytes = bytes;
        raw->length = length;
        m_rawData = raw;
        m_type = type;
        m_prefSize = size;
        m_prefMapMode = map;
        return TRUE;
    }
    default:
        if (!stream.GetError())
            stream.SetError(ERRCODE_GENERAL);
        return FALSE;
    }
}

// Has nothing to do twice, so an already swapped-out graphic gives FALSE. Otherwise the picture
// goes to a new temporary file, unless a source file can supply it again.
BOOL IGraphic::SwapOut()
{
    if (m_swappedOut)
        return FALSE;
    if (m_sourceFile.Len())
    {
        DropPicture();
        m_swappedOut = TRUE;
        return TRUE;
    }
    SwapFileStream file;
    if (!file.IsOpen())
        return FALSE;
    // Type, size and map mode are noted first, because the stream version of SwapOut drops the
    // picture they come from. They are put back below.
    const ULONG type = m_type;
    const Size size = GetPrefSize();
    const MapMode map = GetPrefMapMode();
    const BOOL ok = SwapOut(&file, FALSE);
    const std::string path = file.GetPath();
    file.Close();
    // The stream version fails before it drops anything, so the picture is still in memory and
    // only the useless file has to go.
    if (!ok)
    {
        std::remove(path.c_str());
        return FALSE;
    }
    m_type = type;
    m_prefSize = size;
    m_prefMapMode = map;
    m_swapFile = new GraphicSwapFile;
    m_swapFile->path = path;
    return TRUE;
}

// The picture is dropped only after writing and flushing have succeeded, so a full disk does not
// lose it.
BOOL IGraphic::SwapOut(LuStream* stream, BYTE convert)
{
    if (stream)
    {
        stream->SetBufferSize(8192);
        if (stream->GetError() || !WriteEmbedded(*stream, convert))
            return FALSE;
        stream->Flush();
        if (stream->GetError())
            return FALSE;
    }
    const ULONG type = m_type;
    DropPicture();
    m_type = type;
    m_swappedOut = TRUE;
    return TRUE;
}

BOOL IGraphic::SwapIn()
{
    if (!m_swappedOut)
        return FALSE;
    BOOL ok = FALSE;
    if (m_swapFile)
    {
        // The stream lives only in this block and is gone before ReleaseSwapFile() deals with the
        // file.
        SwapFileStream file(m_swapFile->path);
        ok = file.IsOpen() && SwapIn(&file);
    }
    else
    {
        LuFileStream file(m_sourceFile, StreamRead | StreamShareDenyWrite);
        file.Seek(m_sourcePosition);
        ok = SwapIn(&file);
    }
    ReleaseSwapFile();
    // Also covers a temporary file that could not be opened, where the stream version never ran.
    // The graphic ends up empty, not swapped out with nothing to read from.
    if (!ok)
        Clear();
    return ok;
}

// A null stream or one already in error returns FALSE and leaves the graphic swapped out. A
// failure while reading clears it.
BOOL IGraphic::SwapIn(LuStream* stream)
{
    if (!stream)
        return FALSE;
    stream->SetBufferSize(8192);
    if (stream->GetError())
        return FALSE;
    m_swappingIn = TRUE;
    const BOOL ok = ReadEmbedded(*stream, FALSE);
    m_swappingIn = FALSE;
    if (!ok)
        Clear();
    else
        m_swappedOut = FALSE;
    return ok;
}
