// Exchange formats: the library's numbers for data formats (1 text, 2 bitmap, 3 metafile,
// 4 private, 5 file, 9 palette, 10 rich text, and the system atom of a registered name) and
// their native clipboard formats, shared by the clipboard and drag and drop.
#pragma once

#include "tools/containers/Link.h"
#include "tools/text/String.h"

inline constexpr ULONG FORMAT_STRING = 1;
inline constexpr ULONG FORMAT_BITMAP = 2;
inline constexpr ULONG FORMAT_GDIMETAFILE = 3;
inline constexpr ULONG FORMAT_PRIVATE = 4;
inline constexpr ULONG FORMAT_FILE = 5;
inline constexpr ULONG FORMAT_PALETTE = 9;
inline constexpr ULONG FORMAT_RTF = 10;

struct ExchangeFormat
{
    String name;
    String nativeName;
    ULONG id;
    ULONG nativeFormat;
};

class Exchange
{
public:
    Exchange() = default;
    virtual ~Exchange() = default;

    virtual void Request();
    void SetRequestHdl(const Link& link) { m_requestHdl = link; }
    const Link& GetRequestHdl() const { return m_requestHdl; }

    static ULONG RegisterFormatName(const String& name);
    static String GetFormatName(ULONG id);

    // The native format of the first row with the id (the id itself without one), and back.
    static ULONG ImplToNative(ULONG id);
    static ULONG ImplFromNative(ULONG nativeFormat);
    // The native format of the library's own metafile stream ("LUMetaFile").
    static ULONG ImplLUMetaFileFormat();
    // Library shut-down.
    static void ImplDeleteTable();

private:
    Link m_requestHdl;
};
