/*
 * Moves text, bitmaps, metafiles and raw bytes between the program and the system clipboard. The
 * copy functions open the clipboard on demand, hand over a freshly made block or handle and leave
 * it open, so several formats can be put in one go; CloseOpenClipboard ends that. With delayed
 * rendering only a format is announced: the system later sends WM_RENDERFMT to the owner window,
 * and HandleClipboardMessage passes it on to the registered objects. The open flag, the format
 * being rendered and the private pointer are shared through LUDATA.
 */
#include "gui/app/Clipboard.h"

#include "gui/app/Window.h"
#include "gui/app/WindowImpl.h"
#include "gui/base/Bitmap.h"
#include "gui/base/GDIMetaFile.h"
#include "gui/base/LuData.h"
#include "gui/base/SysMetaFile.h"
#include "gui/base/System.h"
#include "os2/DosMemory.h"
#include "os2/Os2Errors.h"
#include "os2/gpi/Gpi.h"
#include "os2/gpi/GpiMeta.h"
#include "os2/pm/WinClipboard.h"
#include "tools/stream/LuSharedMemoryStream.h"

#include <cstring>

namespace
{
// Other processes must be able to reach the memory, hence giveable and gettable; it is committed
// at once because it is filled right after the allocation.
constexpr ULONG SHARED_FLAGS = PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE | OBJ_GETTABLE;
constexpr ULONG PRIVATE_BLOCK = 32;

// Consecutive calls share one opening. The early return while rendering leaves clipboardOpen
// untouched, so a Close that follows does not end an opening that was not made here.
BOOL Open()
{
    LUDATA& d = *GetLUData();
    // The owner renders a delayed format without opening: the asker has it open.
    if (d.clipboard.rendering || d.clipboard.clipboardOpen)
        return TRUE;
    if (!WinOpenClipbrd(d.hab))
        return FALSE;
    d.clipboard.clipboardOpen = 1;
    return TRUE;
}

void Close()
{
    LUDATA& d = *GetLUData();
    if (d.clipboard.clipboardOpen)
    {
        WinCloseClipbrd(d.hab);
        d.clipboard.clipboardOpen = 0;
    }
}

void* AllocShared(ULONG size)
{
    void* block = nullptr;
    // A block of zero bytes cannot be allocated, so empty data still gets one byte.
    return DosAllocSharedMem(&block, nullptr, size ? size : 1, SHARED_FLAGS) == NO_ERROR ? block : nullptr;
}

// Render and destroy notifications reach the library through the application window.
void TakeOwnership()
{
    LUDATA& d = *GetLUData();
    WinSetClipbrdOwner(d.hab, d.appWindow ? d.appWindow->Impl().GetClientHandle() : 0);
}

// Takes over the block in either case: on success the clipboard owns it, on failure it is freed
// here. Callers must not use or free it afterwards.
BOOL PutBlock(void* block, ULONG nativeFormat)
{
    if (!block)
        return FALSE;
    if (!WinSetClipbrdData(GetLUData()->hab, reinterpret_cast<LHANDLE>(block), nativeFormat, CFI_POINTER))
    {
        DosFreeMem(block);
        return FALSE;
    }
    TakeOwnership();
    return TRUE;
}

// Unlike PutBlock, a failure leaves the handle with the caller, who must delete it with the call
// that fits its kind.
BOOL PutHandle(LHANDLE handle, ULONG nativeFormat)
{
    if (!WinSetClipbrdData(GetLUData()->hab, handle, nativeFormat, CFI_HANDLE))
        return FALSE;
    TakeOwnership();
    return TRUE;
}

// Entries of these formats hold a handle, not a memory address; CopyRequest picks the CFI flag by
// this.
bool IsHandleFormat(ULONG native)
{
    return native == CF_BITMAP || native == CF_DSPBITMAP || native == CF_METAFILE ||
           native == CF_DSPMETAFILE || native == CF_PALETTE;
}

// The size of a pointer entry's block as the system reports it; 0 when absent.
ULONG BlockSize(const void* block)
{
    ULONG size = 0, flags = 0;
    if (!block || DosQueryMem(const_cast<void*>(block), &size, &flags) != NO_ERROR)
        return 0;
    return size;
}

// The data length of a pointer entry (text: up to its NUL and the NUL, which a block filled to
// its end lacks), with the block and how many of those bytes it holds.
ULONG DataLength(ULONG native, const char*& block, ULONG& stored)
{
    block = reinterpret_cast<const char*>(WinQueryClipbrdData(GetLUData()->hab, native));
    const ULONG size = BlockSize(block);
    stored = size;
    if (!size)
        return 0;
    // For "abc" in a larger block, text is 3 and both the result and stored are 4. For a block of
    // 4096 bytes without a NUL, stored is 4096 but the result is 4097, so a caller still reserves
    // room for the terminator.
    if (native == CF_TEXT)
    {
        const ULONG text = static_cast<ULONG>(strnlen(block, size));
        stored = std::min(text + 1, size);
        return text + 1;
    }
    return size;
}

BOOL PutOwnMetaFile(const GDIMetaFile& metaFile)
{
    GDIMetaFile copy(metaFile);
    if (copy.IsSysMetaFile())
        Sysdepen::ConvertToLUMetaFile(copy);
    LuSharedMemoryStream stream(4000, 4000);
    stream << copy;
    // Buffered bytes must reach the block before the error check and before the block is detached
    // from the stream.
    stream.Flush();
    if (stream.GetError())
        return FALSE;
    // The block is handed over: the clipboard frees it from now on.
    void* block = stream.SwitchBuffer(0, 0);
    return PutBlock(block, Exchange::ImplLUMetaFileFormat());
}

// The clipboard keeps the handle it is given, so it gets a copy and the caller's metafile stays
// usable. A conversion that yields no system metafile leaves copy at 0 and ends in FALSE.
BOOL PutSysMetaFile(const GDIMetaFile& metaFile)
{
    HMF copy = 0;
    if (metaFile.IsSysMetaFile())
        copy = GpiCopyMetaFile(Sysdepen::GethMetaFile(metaFile));
    else
    {
        GDIMetaFile converted(metaFile);
        Sysdepen::ConvertToSysMetaFile(converted);
        if (converted.IsSysMetaFile())
            copy = GpiCopyMetaFile(Sysdepen::GethMetaFile(converted));
    }
    if (!copy)
        return FALSE;
    if (!PutHandle(copy, CF_METAFILE))
    {
        GpiDeleteMetaFile(copy);
        return FALSE;
    }
    return TRUE;
}
} // namespace

// The first object creates the shared list; HandleClipboardMessage ignores its messages until that
// list exists.
Clipboard::Clipboard()
{
    LUDATA& d = *GetLUData();
    if (!d.clipboard.clipboardObjects)
        d.clipboard.clipboardObjects.reset(new NotifyList);
    d.clipboard.clipboardObjects->Insert(this);
}

Clipboard::~Clipboard()
{
    // LUDATA or the list may already be gone when the object is destroyed.
    if (LUDATA* d = GetLUData(); d && d->clipboard.clipboardObjects)
        d->clipboard.clipboardObjects->Remove(this);
}

void Clipboard::Request()
{
    Exchange::Request();
}

void Clipboard::Cleared()
{
    // The handler runs before the private state is reset, so the first object notified can still
    // fetch the pointer with PastePrivateData.
    m_clearedHdl.Call(this);
    LUDATA& d = *GetLUData();
    d.clipboard.clipboardState = 0;
    d.clipboard.clipboardPrivate = nullptr;
}

// Leaves the clipboard open for the copies that follow. The private state is dropped even if the
// clipboard could not be opened.
void Clipboard::Clear()
{
    LUDATA& d = *GetLUData();
    if (Open())
        WinEmptyClipbrd(d.hab);
    d.clipboard.clipboardState = 0;
    d.clipboard.clipboardPrivate = nullptr;
}

BOOL Clipboard::CopyString(const String& text)
{
    if (!Open())
        return FALSE;
    void* block = AllocShared(text.Len() + 1u);
    if (!block)
        return FALSE;
    // The extra byte takes the NUL along, by which DataLength later finds the end of the text.
    std::memcpy(block, text.GetStr(), text.Len() + 1u);
    return PutBlock(block, CF_TEXT);
}

BOOL Clipboard::CopyBitmap(const Bitmap& bitmap)
{
    if (!Open())
        return FALSE;
    const HBITMAP copy = DuplicateSysBitmap(Sysdepen::GethBitmap(bitmap));
    if (!copy)
        return FALSE;
    if (!PutHandle(copy, CF_BITMAP))
    {
        GpiDeleteBitmap(copy);
        return FALSE;
    }
    return TRUE;
}

// Outside rendering, a library metafile is put in both formats and a system metafile only as
// CF_METAFILE. While rendering, just the native format that was asked for is put, and
// requestedNativeFormat tells the two apart.
BOOL Clipboard::CopyGDIMetaFile(const GDIMetaFile& metaFile)
{
    if (!Open())
        return FALSE;
    LUDATA& d = *GetLUData();
    const ULONG own = ImplLUMetaFileFormat();
    bool putNative = true;
    bool putOwn = !metaFile.IsSysMetaFile();
    if (d.clipboard.rendering && d.clipboard.requestedNativeFormat == own)
    {
        putNative = false;
        putOwn = true;
    }
    else if (d.clipboard.rendering == FORMAT_GDIMETAFILE && d.clipboard.requestedNativeFormat == CF_METAFILE)
        putOwn = false;
    if (putNative && !PutSysMetaFile(metaFile))
        return FALSE;
    return !putOwn || PutOwnMetaFile(metaFile);
}

// The block merely makes the format appear on the clipboard; the pointer itself stays in LUDATA
// and is meaningful only in this process. It is neither copied nor freed here, so the caller keeps
// the data alive until Cleared.
BOOL Clipboard::CopyPrivateData(void* data)
{
    if (!Open())
        return FALSE;
    void* block = AllocShared(PRIVATE_BLOCK);
    if (!block || !PutBlock(block, ImplToNative(FORMAT_PRIVATE)))
        return FALSE;
    LUDATA& d = *GetLUData();
    d.clipboard.clipboardState = 1;
    d.clipboard.clipboardPrivate = data;
    return TRUE;
}

BOOL Clipboard::CopyData(const void* data, ULONG size, ULONG format, USHORT)
{
    if (!Open() || (size && !data))
        return FALSE;
    void* block = AllocShared(size);
    if (!block)
        return FALSE;
    if (size)
        std::memcpy(block, data, size);
    return PutBlock(block, ImplToNative(format));
}

BOOL Clipboard::CopyRequest(ULONG format)
{
    if (!Open())
        return FALSE;
    const ULONG native = ImplToNative(format);
    const ULONG kind = IsHandleFormat(native) ? CFI_HANDLE : CFI_POINTER;
    // Null data announces the format for delayed rendering. The system asks the owner window for
    // the data, so taking ownership is part of the announcement.
    if (!WinSetClipbrdData(GetLUData()->hab, 0, native, kind))
        return FALSE;
    TakeOwnership();
    if (native == CF_METAFILE && WinSetClipbrdData(GetLUData()->hab, 0, ImplLUMetaFileFormat(), kind))
        TakeOwnership();
    return TRUE;
}

// Nonzero only while Request is running.
ULONG Clipboard::GetRequestFormat()
{
    return GetLUData()->clipboard.rendering;
}

USHORT Clipboard::GetFormatCount()
{
    if (!Open())
        return 0;
    USHORT n = 0;
    // Passing 0 starts the enumeration and passing the last format continues it; the bound keeps
    // the USHORT from wrapping.
    for (ULONG f = WinEnumClipbrdFmts(GetLUData()->hab, 0); f && n < 0xFFFF;
         f = WinEnumClipbrdFmts(GetLUData()->hab, f))
        ++n;
    return n;
}

ULONG Clipboard::GetFormat(USHORT n)
{
    if (!Open())
        return 0;
    ULONG f = WinEnumClipbrdFmts(GetLUData()->hab, 0);
    // For n = 2 the loop steps twice from the first format to the third. An index past the end
    // leaves f at 0, which is returned.
    for (USHORT i = 0; f && i < n; ++i)
        f = WinEnumClipbrdFmts(GetLUData()->hab, f);
    return f ? ImplFromNative(f) : 0;
}

BOOL Clipboard::HasFormat(ULONG format)
{
    // The private format is answered from this process's own state, so an entry put by another
    // process does not count.
    if (format == FORMAT_PRIVATE)
        return GetLUData()->clipboard.clipboardState != 0;
    ULONG info = 0;
    return WinQueryClipbrdFmtInfo(GetLUData()->hab, ImplToNative(format), &info);
}

String Clipboard::PasteString()
{
    if (!Open())
        return String();
    const char* block = nullptr;
    ULONG stored = 0;
    const ULONG len = DataLength(CF_TEXT, block, stored);
    String text;
    // Drops the terminator that DataLength counted: "abc" has len 4 and gives 3 characters. The
    // cap keeps the length within a USHORT, and the String is built before Close because the block
    // belongs to the clipboard.
    if (len)
        text = String(block, static_cast<USHORT>(std::min<ULONG>(len - 1, 65530)));
    Close();
    return text;
}

Bitmap Clipboard::PasteBitmap()
{
    Bitmap bitmap;
    if (!Open())
        return bitmap;
    // The bitmap stays the clipboard's, so a duplicate is taken before closing.
    if (const LHANDLE h = WinQueryClipbrdData(GetLUData()->hab, CF_BITMAP))
        if (const HBITMAP copy = DuplicateSysBitmap(static_cast<HBITMAP>(h)))
            Sysdepen::SethBitmap(bitmap, copy, TRUE);
    Close();
    return bitmap;
}

BOOL Clipboard::PasteGDIMetaFile(GDIMetaFile& metaFile)
{
    LUDATA& d = *GetLUData();
    ULONG info = 0;
    const ULONG own = ImplLUMetaFileFormat();
    // The library's own format is preferred over CF_METAFILE. The stream reads straight from the
    // clipboard's block, and this branch leaves the clipboard open for CloseOpenClipboard.
    if (WinQueryClipbrdFmtInfo(d.hab, own, &info))
    {
        if (!Open())
            return FALSE;
        void* block = reinterpret_cast<void*>(WinQueryClipbrdData(d.hab, own));
        const ULONG size = BlockSize(block);
        if (!size)
            return FALSE;
        metaFile.Clear();
        LuSharedMemoryStream stream(block, size, StreamRead);
        stream >> metaFile;
        return stream.GetError() == 0;
    }
    if (!WinQueryClipbrdFmtInfo(d.hab, CF_METAFILE, &info) || !Open())
        return FALSE;
    const HMF copy = GpiCopyMetaFile(static_cast<HMF>(WinQueryClipbrdData(d.hab, CF_METAFILE)));
    Close();
    if (!copy)
        return FALSE;
    Sysdepen::SethMetaFile(metaFile, static_cast<ULONG>(copy));
    QuerySysMetaFileBounds(metaFile);
    const SysMetaFileData* data = metaFile.ImplGetSysMetaFile();
    metaFile.SetPrefMapMode(MapMode(static_cast<MapUnit>(data->mapUnit)));
    const Rectangle& b = data->bounds;
    if (b.Right() == RECT_EMPTY || b.Bottom() == RECT_EMPTY)
        metaFile.SetPrefSize(Size(0, 0));
    else
        metaFile.SetPrefSize(Size(b.Right() - b.Left() + 1, b.Bottom() - b.Top() + 1));
    return TRUE;
}

void* Clipboard::PastePrivateData()
{
    return GetLUData()->clipboard.clipboardPrivate;
}

// Text counts its terminator, so "abc" gives 4. The clipboard stays open, so a PasteData that
// follows sees the same contents and then closes it; 0 also stands for a missing or handle format.
ULONG Clipboard::GetDataLen(ULONG format)
{
    if (format == FORMAT_BITMAP || format == FORMAT_PRIVATE || format == FORMAT_FILE || format == 6)
        return 0;
    const ULONG native = ImplToNative(format);
    if (native == CF_DSPTEXT || !Open())
        return 0;
    ULONG info = 0;
    if (!WinQueryClipbrdFmtInfo(GetLUData()->hab, native, &info) || (info & CFI_HANDLE))
        return 0;
    const char* block = nullptr;
    ULONG stored = 0;
    return DataLength(native, block, stored);
}

BOOL Clipboard::PasteData(void* buffer, ULONG size, ULONG format)
{
    const ULONG native = ImplToNative(format);
    ULONG info = 0;
    if (native == CF_DSPTEXT || !WinQueryClipbrdFmtInfo(GetLUData()->hab, native, &info) ||
        (info & CFI_HANDLE) || !Open())
        return FALSE;
    const char* block = nullptr;
    ULONG stored = 0;
    const ULONG len = DataLength(native, block, stored);
    if (len && buffer)
    {
        // A buffer shorter than the data gets a cut copy without a terminator. With 4096 stored
        // bytes and a buffer of 4097, byte 4096 is set to 0 below. TRUE is returned even when
        // nothing was copied.
        std::memcpy(buffer, block, std::min(size, stored));
        if (size > stored && len > stored) // the terminator the block lacks
            static_cast<char*>(buffer)[stored] = 0;
    }
    Close();
    return TRUE;
}

MRESULT HandleClipboardMessage(ULONG msg, MPARAM mp1, MPARAM)
{
    LUDATA& d = *GetLUData();
    if (!d.clipboard.clipboardObjects)
        return nullptr;
    switch (msg)
    {
    case WM_RENDERFMT:
    {
        const ULONG native = LONGFROMMP(mp1);
        // Both fields must be set before the objects are called: they let the copy functions skip
        // opening and answer GetRequestFormat. They are reset afterwards so that later copies open
        // the clipboard again.
        d.clipboard.rendering = Exchange::ImplFromNative(native);
        d.clipboard.requestedNativeFormat = native;
        d.clipboard.clipboardObjects->CallRequest();
        d.clipboard.rendering = 0;
        d.clipboard.requestedNativeFormat = 0;
        break;
    }
    case WM_RENDERALLFMTS:
    {
        // Opened directly, without setting clipboardOpen, so that a Close during the rendering
        // does not end this enumeration's opening.
        const bool wasOpen = d.clipboard.clipboardOpen != 0;
        if (wasOpen || WinOpenClipbrd(d.hab))
        {
            // The results are not needed: querying an announced format makes the system send
            // WM_RENDERFMT for it, which puts the real data in place.
            for (ULONG f = WinEnumClipbrdFmts(d.hab, 0); f; f = WinEnumClipbrdFmts(d.hab, f))
                WinQueryClipbrdData(d.hab, f);
            if (!wasOpen)
                WinCloseClipbrd(d.hab);
        }
    }
    break;
    case WM_DESTROYCLIPBOARD:
        d.clipboard.clipboardObjects->CallCleared();
        break;
    default:
        break;
    }
    return nullptr;
}

// Harmless when nothing is open, since Close checks the flag.
void CloseOpenClipboard()
{
    Close();
}
