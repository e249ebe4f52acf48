/*
 * Keeps the items of a drag in one DragStore held by LUDATA and converts their data between
 * objects, raw bytes and shared blocks. The Copy functions put data into the current item and the
 * Paste functions read it by item and format. A format can be announced without data; the first
 * paste then sets the request fields in the store and calls the registered drag servers, whose
 * Copy calls fill the waiting entry. For items of another program, FetchRequestedData gets the
 * block from the source window and stores it by the same route. Entries own their data except for
 * private pointers, so they must be released through FreeEntry.
 */
#include "gui/app/DragServer.h"

#include "gui/app/DragStore.h"
#include "gui/base/Bitmap.h"
#include "gui/base/GDIMetaFile.h"
#include "gui/base/LuOwned.h"
#include "os2/DosMemory.h"
#include "os2/Os2Errors.h"
#include "os2/pm/WinDrag.h"
#include "os2/pm/WinQueue.h"
#include "tools/stream/LuSharedMemoryStream.h"

#include <cstring>

namespace
{
// Sent to an item's source window: the first asks for one format of one item and is answered with
// a shared block, the second follows when the receiver has finished with it.
constexpr ULONG WM_LU_RENDERDATA = WM_USER + 160;
constexpr ULONG WM_LU_FREEDATA = WM_USER + 162;

// The data is a void pointer, so the format decides which type is deleted and must match what was
// stored. A private pointer stays with the caller. The entry itself remains in its item, back in
// the unrendered state.
void FreeEntry(DragEntry& e)
{
    switch (e.format)
    {
    case FORMAT_STRING:
    case FORMAT_FILE:
        delete static_cast<String*>(e.data);
        break;
    case FORMAT_BITMAP:
        delete static_cast<Bitmap*>(e.data);
        break;
    case FORMAT_GDIMETAFILE:
        delete static_cast<GDIMetaFile*>(e.data);
        break;
    case FORMAT_PRIVATE:
        break;
    default:
        delete[] static_cast<char*>(e.data);
        break;
    }
    e.data = nullptr;
    e.size = 0;
    e.rendered = FALSE;
}

// The item the copy operations fill: the request item during a render request, else the last.
DragItem& TargetItem()
{
    DragStore& s = GetDragStore();
    // A copy made without a NewItem call still needs an item, so the list starts with one.
    if (!s.items)
        s.items = new std::vector<DragItem>(1);
    if (s.items->empty())
        s.items->emplace_back();
    // 0xFFFF means that no request is running.
    if (s.requestItem != 0xFFFF && s.requestItem < s.items->size())
        return (*s.items)[s.requestItem];
    return s.items->back();
}

// Takes ownership of the data. An entry of the same format is replaced in place, so an announced
// entry is filled where it stands and the order of formats does not change.
void Store(ULONG format, void* data, ULONG size)
{
    DragItem& item = TargetItem();
    for (DragEntry& e : item.entries)
        if (e.format == format)
        {
            FreeEntry(e);
            e.data = data;
            e.size = size;
            e.rendered = TRUE;
            return;
        }
    item.entries.push_back({format, size, data, TRUE});
}

// The pointer is good only until the item list changes, since the items live in a vector.
DragItem* ItemAt(USHORT item)
{
    DragStore& s = GetDragStore();
    return s.items && item < s.items->size() ? &(*s.items)[item] : nullptr;
}

DragEntry* FindEntry(USHORT item, ULONG format)
{
    DragItem* i = ItemAt(item);
    if (!i)
        return nullptr;
    for (DragEntry& e : i->entries)
        if (e.format == format)
            return &e;
    return nullptr;
}

// The entry rendered if need be; null when it is absent or still not rendered.
DragEntry* RenderedEntry(USHORT item, ULONG format)
{
    DragEntry* e = FindEntry(item, format);
    if (e && !e->rendered)
    {
        DragStore& s = GetDragStore();
        // The previous request is put back afterwards, so a handler may itself paste another
        // announced format while it answers this one.
        const USHORT savedItem = s.requestItem;
        const ULONG savedFormat = s.requestFormat;
        s.requestItem = item;
        s.requestFormat = format;
        if (LUDATA* d = GetLUData(); d->drag.dragServers)
            d->drag.dragServers->CallRequest();
        s.requestItem = savedItem;
        s.requestFormat = savedFormat;
        // Looked up again because the handlers may have added entries and moved the vector's
        // storage, which would leave the old pointer dangling.
        e = FindEntry(item, format);
    }
    return e && e->rendered ? e : nullptr;
}
} // namespace

DragStore& GetDragStore()
{
    LUDATA* d = GetLUData();
    // Created on first use, so callers get a reference without having to test for a store.
    if (!d->drag.dragSourcePtr)
        d->drag.dragSourcePtr.reset(new DragStore);
    return *d->drag.dragSourcePtr;
}

void DeleteDragStore()
{
    LUDATA* d = GetLUData();
    // Without this test Clear would create a new store just to have it deleted.
    if (!d || !d->drag.dragSourcePtr)
        return;
    // The entries' data and the given block are released while the store that points to them still
    // exists.
    DragServer::Clear();
    if (void* block = d->drag.dragSourcePtr->givenBlock)
        DosFreeMem(block);
    d->drag.dragSourcePtr.reset();
}

DragServer::DragServer()
{
    LUDATA* d = GetLUData();
    if (!d->drag.dragServers)
        d->drag.dragServers.reset(new NotifyList);
    d->drag.dragServers->Insert(this);
}

DragServer::~DragServer()
{
    // The list may already be gone when a server is destroyed late, hence the test.
    if (LUDATA* d = GetLUData(); d && d->drag.dragServers)
        d->drag.dragServers->Remove(this);
}

void DragServer::Request()
{
    Exchange::Request();
}

// Frees each entry by hand, as DragEntry has no destructor, and forgets the target printer's name.
// The request fields are left as they are.
void DragServer::Clear()
{
    DragStore& s = GetDragStore();
    if (s.items)
    {
        for (DragItem& item : *s.items)
            for (DragEntry& e : item.entries)
                FreeEntry(e);
        delete s.items;
        s.items = nullptr;
    }
    LUDATA* d = GetLUData();
    d->drag.printTargetName.reset();
}

void DragServer::NewItem()
{
    DragStore& s = GetDragStore();
    // The list starts empty here, unlike in TargetItem, so the first NewItem gives one item and
    // not two.
    if (!s.items)
        s.items = new std::vector<DragItem>;
    s.items->emplace_back();
}

BOOL DragServer::CopyString(const String& text)
{
    Store(FORMAT_STRING, new String(text), 0);
    return TRUE;
}

BOOL DragServer::CopyBitmap(const Bitmap& bitmap)
{
    Store(FORMAT_BITMAP, new Bitmap(bitmap), 0);
    return TRUE;
}

BOOL DragServer::CopyGDIMetaFile(const GDIMetaFile& metaFile)
{
    Store(FORMAT_GDIMETAFILE, new GDIMetaFile(metaFile), 0);
    return TRUE;
}

BOOL DragServer::CopyPrivateData(void* data)
{
    // The bare pointer is stored; the caller must keep what it points to alive for as long as it
    // may be pasted.
    Store(FORMAT_PRIVATE, data, 0);
    return TRUE;
}

BOOL DragServer::CopyFile(const String& path)
{
    Store(FORMAT_FILE, new String(path), 0);
    return TRUE;
}

BOOL DragServer::CopyData(const void* data, ULONG size, ULONG format, USHORT)
{
    // Text and file names are kept as String objects, because FreeEntry and the paste functions
    // cast them back to that. The bytes must end with a null, as the size is not used here.
    if (format == FORMAT_STRING || format == FORMAT_FILE)
    {
        Store(format, new String(data ? static_cast<const char*>(data) : ""), 0);
        return TRUE;
    }
    char* copy = new char[size ? size : 1];
    if (size && data)
        std::memcpy(copy, data, size);
    // Null data gives an entry of size 0 that still counts as rendered, so a later PasteData
    // succeeds and copies nothing.
    Store(format, copy, data ? size : 0);
    return TRUE;
}

// Announces a format without data. This is refused during a render request, where a handler has to
// deliver data. A format already present loses its data and waits for a request again.
BOOL DragServer::CopyRequest(ULONG format)
{
    DragStore& s = GetDragStore();
    if (s.requestItem != 0xFFFF)
        return FALSE;
    DragItem& item = TargetItem();
    for (DragEntry& e : item.entries)
        if (e.format == format)
        {
            FreeEntry(e);
            return TRUE;
        }
    item.entries.push_back({format, 0, nullptr, FALSE});
    return TRUE;
}

USHORT DragServer::GetItemCount()
{
    DragStore& s = GetDragStore();
    return s.items ? static_cast<USHORT>(s.items->size()) : 0;
}

USHORT DragServer::GetFormatCount(USHORT item)
{
    DragItem* i = ItemAt(item);
    return i ? static_cast<USHORT>(i->entries.size()) : 0;
}

ULONG DragServer::GetFormat(USHORT item, USHORT n)
{
    DragItem* i = ItemAt(item);
    return i && n < i->entries.size() ? i->entries[n].format : 0;
}

// An announced format counts as present, and asking does not cause it to be rendered.
BOOL DragServer::HasFormat(USHORT item, ULONG format)
{
    return FindEntry(item, format) != nullptr;
}

String DragServer::PasteString(USHORT item)
{
    const DragEntry* e = RenderedEntry(item, FORMAT_STRING);
    if (!e)
        return String();
    if (e->size)
    {
        const char* bytes = static_cast<const char*>(e->data);
        return String(bytes, static_cast<USHORT>(std::min<std::size_t>(strnlen(bytes, e->size), 65530)));
    }
    return *static_cast<const String*>(e->data);
}

Bitmap DragServer::PasteBitmap(USHORT item)
{
    const DragEntry* e = RenderedEntry(item, FORMAT_BITMAP);
    return e ? *static_cast<const Bitmap*>(e->data) : Bitmap();
}

// The caller's metafile is left untouched when the format is absent or could not be rendered.
BOOL DragServer::PasteGDIMetaFile(USHORT item, GDIMetaFile& metaFile)
{
    const DragEntry* e = RenderedEntry(item, FORMAT_GDIMETAFILE);
    if (!e)
        return FALSE;
    metaFile = *static_cast<const GDIMetaFile*>(e->data);
    return TRUE;
}

void* DragServer::PastePrivateData(USHORT item)
{
    const DragEntry* e = RenderedEntry(item, FORMAT_PRIVATE);
    return e ? e->data : nullptr;
}

String DragServer::PasteFile(USHORT item)
{
    const DragEntry* e = RenderedEntry(item, FORMAT_FILE);
    if (!e)
        return String();
    if (e->size)
    {
        const char* bytes = static_cast<const char*>(e->data);
        return String(bytes, static_cast<USHORT>(std::min<std::size_t>(strnlen(bytes, e->size), 65530)));
    }
    return *static_cast<const String*>(e->data);
}

// May run a render request, as the length is unknown until the data exists. A String entry has
// size 0 and counts its closing null, so "abc" gives 4; a bitmap or metafile gives 0.
ULONG DragServer::GetDataLen(USHORT item, ULONG format)
{
    const DragEntry* e = RenderedEntry(item, format);
    if (!e)
        return 0;
    if (e->size)
        return e->size;
    if (format == FORMAT_STRING || format == FORMAT_FILE)
        return static_cast<const String*>(e->data)->Len() + 1u;
    return 0;
}

BOOL DragServer::PasteData(USHORT item, void* buffer, ULONG size, ULONG format)
{
    const DragEntry* e = RenderedEntry(item, format);
    if (!e || !buffer)
        return FALSE;
    if (format == FORMAT_STRING || format == FORMAT_FILE)
    {
        // Leaves before the n - 1 below could wrap around.
        if (!size)
            return TRUE;
        const char* text =
            e->size ? static_cast<const char*>(e->data) : static_cast<const String*>(e->data)->GetStr();
        const ULONG have = e->size ? e->size : static_cast<const String*>(e->data)->Len() + 1u;
        const ULONG n = std::min(size, have);
        std::memcpy(buffer, text, n);
        // The last byte copied becomes the null even when the text is cut: "abc" into 3 bytes
        // gives "ab", into 10 bytes all four bytes are copied.
        static_cast<char*>(buffer)[n - 1] = '\0';
        return TRUE;
    }
    // An entry without raw bytes, such as a bitmap, leaves the buffer untouched and still gives
    // TRUE.
    if (e->size)
        std::memcpy(buffer, e->data, std::min(size, e->size));
    return TRUE;
}

USHORT DragServer::GetRequestItem()
{
    DragStore& s = GetDragStore();
    // With items present but no request running this is the 0xFFFF marker, not an item index.
    return s.items ? s.requestItem : 0;
}

ULONG DragServer::GetRequestFormat()
{
    return GetDragStore().requestFormat;
}

BOOL DragServer::IsRequestName()
{
    return GetDragStore().requestName;
}

String DragServer::GetTargetPrinterName()
{
    LUDATA* d = GetLUData();
    return d->drag.printTargetName ? *d->drag.printTargetName : String();
}

BOOL DragServer::ImplStoreFetchedBlock(ULONG format, const void* block, ULONG size)
{
    if (!block || !size)
        return FALSE;
    const char* bytes = static_cast<const char*>(block);
    switch (format)
    {
    // strnlen keeps the search for the null inside the block. The cap keeps the length within a
    // USHORT, where 65536 would otherwise turn into 0.
    case FORMAT_STRING:
        return CopyString(
            String(bytes, static_cast<USHORT>(std::min<std::size_t>(strnlen(bytes, size), 65530))));
    case FORMAT_BITMAP:
    {
        Bitmap bitmap;
        // The stream works directly on the block and is opened for reading, which is why the const
        // can be cast away.
        LuSharedMemoryStream stream(const_cast<void*>(block), size, StreamRead);
        stream >> bitmap;
        // A block that holds no bitmap gives an empty one, not always a stream error.
        return !stream.GetError() && !!bitmap && CopyBitmap(bitmap);
    }
    case FORMAT_GDIMETAFILE:
    {
        GDIMetaFile metaFile;
        LuSharedMemoryStream stream(const_cast<void*>(block), size, StreamRead);
        stream >> metaFile;
        if (stream.GetError())
            return FALSE;
        metaFile.WindStart();
        return CopyGDIMetaFile(metaFile);
    }
    default:
    {
        // A 32-bit length, then that many bytes, all inside the block.
        if (size < 4)
            return FALSE;
        ULONG length = 0;
        std::memcpy(&length, bytes, 4);
        // Written as a subtraction because length + 4 could overflow; the test above keeps size -
        // 4 from wrapping. A block of 4096 bytes may hold a length of 4092 at most.
        if (length > size - 4)
            return FALSE;
        return CopyData(bytes + 4, length, format);
    }
    }
}

// Always returns 0; the paste that caused the request learns of success by finding the entry
// rendered. Items without a source window are the program's own and are skipped.
LONG DragServer::FetchRequestedData(void*, void*)
{
    DragStore& s = GetDragStore();
    const HWND source = ImplGetItemSource(s.requestItem);
    if (!source)
        return 0;
    void* block = PVOIDFROMMP(
        WinSendMsg(source, WM_LU_RENDERDATA, MPFROMLONG(s.requestFormat), MPFROMLONG(s.requestItem)));
    // The block belongs to another process, so this one must gain read access before touching it
    // and gives that access up again with DosFreeMem.
    if (block && DosGetSharedMem(block, PAG_READ) == NO_ERROR)
    {
        ULONG size = 0, flags = 0;
        if (DosQueryMem(block, &size, &flags) == NO_ERROR)
            ImplStoreFetchedBlock(s.requestFormat, block, size);
        DosFreeMem(block);
    }
    // Sent even when no block came or its content was refused, so the source is told in each case.
    WinSendMsg(source, WM_LU_FREEDATA, nullptr, nullptr);
    return 0;
}

// Builds two comma-separated lists in step. Text plus a bitmap gives the types "Plain Text,Bitmap"
// and the mechanisms "<DRM_LUINTERN,CF_TEXT>,<DRM_LUINTERN,CF_BITMAP>". Private data appears in
// neither.
void DragServer::ImplItemStrings(USHORT item, USHORT options, String& types, String& mechanisms)
{
    std::string t, m;
    if (DragItem* i = ItemAt(item))
        for (const DragEntry& e : i->entries)
        {
            std::string type, mechanism;
            switch (e.format)
            {
            case FORMAT_STRING:
                type = "Plain Text";
                mechanism = "<DRM_LUINTERN,CF_TEXT>";
                break;
            case FORMAT_BITMAP:
                type = "Bitmap";
                mechanism = "<DRM_LUINTERN,CF_BITMAP>";
                break;
            case FORMAT_GDIMETAFILE:
                type = "Metafile";
                mechanism = "<DRM_LUINTERN,CF_METAFILE>";
                break;
            case FORMAT_PRIVATE:
                continue;
            case FORMAT_FILE:
                type = "Unknown";
                mechanism = "<DRM_OS2FILE,DRF_UNKNOWN>";
                break;
            default:
                // All other formats share one type name; the format's own name travels in the
                // mechanism string.
                type = "DRT_LUFORMAT1";
                mechanism = std::string("<DRM_LUINTERN,") + Exchange::GetFormatName(e.format).GetStr() + ">";
                break;
            }
            t += (t.empty() ? "" : ",") + type;
            m += (m.empty() ? "" : ",") + mechanism;
        }
    if (options & DRAG_PRINT)
        m += ",<DRM_PRINT, DRF_UNKNOWN>";
    if (options & DRAG_DISCARD)
        m += ",<DRM_DISCARD, DRF_UNKNOWN>";
    types = String(t.c_str(), static_cast<USHORT>(std::min<std::size_t>(t.size(), 65530)));
    mechanisms = String(m.c_str(), static_cast<USHORT>(std::min<std::size_t>(m.size(), 65530)));
}

void DragServer::ImplSplitPath(const String& path, String& container, String& name)
{
    // The container keeps its closing separator: "C:\dir\a.txt" splits into "C:\dir\" and "a.txt".
    // A path without a separator gives an empty container.
    const std::string p(path.GetStr(), path.Len());
    const std::size_t at = p.find_last_of("\\/:");
    if (at == std::string::npos)
    {
        container = String();
        name = path;
        return;
    }
    std::string c = p.substr(0, at + 1);
    // Reached when the split was at a colon: the container then gets a backslash, so "C:" becomes
    // "C:\".
    if (c.back() != '\\' && c.back() != '/')
        c += '\\';
    container = String(c.c_str(), static_cast<USHORT>(c.size()));
    const std::string n = p.substr(at + 1);
    name = String(n.c_str(), static_cast<USHORT>(n.size()));
}

void DragServer::ImplSetItemSource(USHORT item, HWND source)
{
    if (DragItem* i = ItemAt(item))
        i->source = source;
}

HWND DragServer::ImplGetItemSource(USHORT item)
{
    DragItem* i = ItemAt(item);
    return i ? i->source : 0;
}

std::vector<RenderingEntry> ParseRenderingString(const char* text, std::size_t length)
{
    std::vector<RenderingEntry> out;
    if (!text)
        return out;
    const std::size_t n = std::min<std::size_t>(length, 1023);
    auto trim = [](const char* b, const char* e)
    {
        while (b < e && *b == ' ')
            ++b;
        while (e > b && e[-1] == ' ')
            --e;
        return std::string(b, e);
    };
    std::size_t pos = 0;
    // For "<A,B>,<C,D>" the first pass finds the comma at 2 and the bracket at 4, and goes on at
    // 6, the next "<". Anything else at that place, even a space, ends the parse.
    while (pos < n && text[pos] == '<')
    {
        std::size_t comma = pos + 1;
        while (comma < n && text[comma] != ',' && text[comma] != '>')
            ++comma;
        // A ">" before any comma means an entry without a format; the entries read so far are
        // still returned.
        if (comma >= n || text[comma] != ',')
            break;
        std::size_t close = comma + 1;
        while (close < n && text[close] != '>')
            ++close;
        if (close >= n)
            break;
        out.push_back({trim(text + pos + 1, text + comma), trim(text + comma + 1, text + close)});
        pos = close + 2; // the separator after the entry
    }
    return out;
}

void LuDeleter::operator()(DragStore* p) const
{
    // Defined here because deleting needs the complete DragStore type.
    delete p;
}
