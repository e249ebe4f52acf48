// The system clipboard: text, bitmaps, metafiles (native and in the library's stream format),
// raw data in any exchange format and a process-local private pointer, put at once or announced
// for delayed rendering (the registered Clipboard objects get Request when data is wanted and
// Cleared when anybody empties the clipboard).
#pragma once

#include "gui/app/Exchange.h"
#include "gui/app/HandlerChain.h"
#include "os2/pm/PmDefs.h"

class Bitmap;
class GDIMetaFile;

class Clipboard : public Exchange, public NotifyClient
{
public:
    Clipboard();
    ~Clipboard() override;

    void Request() override;
    void Cleared() override;
    void SetClearedHdl(const Link& link) { m_clearedHdl = link; }
    const Link& GetClearedHdl() const { return m_clearedHdl; }

    static void Clear();
    static BOOL CopyString(const String& text);
    static BOOL CopyBitmap(const Bitmap& bitmap);
    static BOOL CopyGDIMetaFile(const GDIMetaFile& metaFile);
    static BOOL CopyPrivateData(void* data);
    static BOOL CopyData(const void* data, ULONG size, ULONG format, USHORT unused = 0);
    static BOOL CopyRequest(ULONG format);
    static ULONG GetRequestFormat();

    static USHORT GetFormatCount();
    static ULONG GetFormat(USHORT n);
    static BOOL HasFormat(ULONG format);

    static String PasteString();
    static Bitmap PasteBitmap();
    static BOOL PasteGDIMetaFile(GDIMetaFile& metaFile);
    static void* PastePrivateData();
    static ULONG GetDataLen(ULONG format);
    static BOOL PasteData(void* buffer, ULONG size, ULONG format);

private:
    Link m_clearedHdl;
};

// The clipboard messages of library windows (WM_RENDERFMT, WM_RENDERALLFMTS,
// WM_DESTROYCLIPBOARD).
MRESULT HandleClipboardMessage(ULONG msg, MPARAM mp1, MPARAM mp2);
// Closes the clipboard that a copy or paste left open (after the current message).
void CloseOpenClipboard();
