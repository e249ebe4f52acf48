// The items of a drag-and-drop operation, each offering data in exchange formats, shared by the
// drag source (Window::ExecuteDrag) and the drop target (the dropped items). Data of another
// program is fetched from it when first asked for.
#pragma once

#include "gui/app/Exchange.h"
#include "gui/app/HandlerChain.h"

#include <string>
#include <vector>

class Bitmap;
class GDIMetaFile;

inline constexpr USHORT DRAG_MOVEABLE = 0x01;
inline constexpr USHORT DRAG_COPYABLE = 0x02;
inline constexpr USHORT DRAG_LINKABLE = 0x04;
inline constexpr USHORT DRAG_PRINT = 0x08;
inline constexpr USHORT DRAG_DISCARD = 0x10;
inline constexpr USHORT DRAG_COPYINITIAL = 0x20;

// One format of an item. The data is owned by the entry: text and file name a String, bitmap a
// Bitmap, metafile a GDIMetaFile, private the caller's pointer (not owned), else a byte copy.
struct DragEntry
{
    ULONG format = 0;
    ULONG size = 0; // bytes of raw data, 0 otherwise
    void* data = nullptr;
    BOOL rendered = FALSE; // announced entries wait for a render request
};

class DragServer : public Exchange, public NotifyClient
{
public:
    DragServer();
    ~DragServer() override;

    void Request() override;

    static void Clear();
    static void NewItem();
    static BOOL CopyString(const String& text);
    static BOOL CopyBitmap(const Bitmap& bitmap);
    static BOOL CopyGDIMetaFile(const GDIMetaFile& metaFile);
    static BOOL CopyPrivateData(void* data);
    static BOOL CopyFile(const String& path);
    static BOOL CopyData(const void* data, ULONG size, ULONG format, USHORT unused = 0);
    static BOOL CopyRequest(ULONG format);

    static USHORT GetItemCount();
    static USHORT GetFormatCount(USHORT item);
    static ULONG GetFormat(USHORT item, USHORT n);
    static BOOL HasFormat(USHORT item, ULONG format);

    static String PasteString(USHORT item);
    static Bitmap PasteBitmap(USHORT item);
    static BOOL PasteGDIMetaFile(USHORT item, GDIMetaFile& metaFile);
    static void* PastePrivateData(USHORT item);
    static String PasteFile(USHORT item);
    static ULONG GetDataLen(USHORT item, ULONG format);
    static BOOL PasteData(USHORT item, void* buffer, ULONG size, ULONG format);

    static USHORT GetRequestItem();
    static ULONG GetRequestFormat();
    static BOOL IsRequestName();
    static String GetTargetPrinterName();

    // The request handler of items another program offers: asks the source for the block.
    static LONG FetchRequestedData(void* instance, void* caller);
    // Stores a fetched block under the format in the request item; FALSE when the block does
    // not hold what its format says (a length or a stream beyond the block).
    static BOOL ImplStoreFetchedBlock(ULONG format, const void* block, ULONG size);

    // The type and rendering-mechanism strings of an item's formats.
    static void ImplItemStrings(USHORT item, USHORT options, String& types, String& mechanisms);
    // The item's path split into container name and file name.
    static void ImplSplitPath(const String& path, String& container, String& name);
    // The item's source window (the drop target's items), 0 for the program's own.
    static void ImplSetItemSource(USHORT item, HWND source);
    static HWND ImplGetItemSource(USHORT item);

private:
    // The drag-server list is never told of a clear.
    void Cleared() override {}
};

// One entry of a rendering string: mechanism and format.
struct RenderingEntry
{
    std::string mechanism;
    std::string format;
};
// Takes a rendering string apart: "<mechanism,format>" entries, each followed by one separator;
// at most 1023 characters are read and an entry without its comma or closing bracket ends it.
std::vector<RenderingEntry> ParseRenderingString(const char* text, std::size_t length);
