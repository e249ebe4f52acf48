// Icons: handles to shared records around Presentation Manager pointers. The six styles share
// static records whose system pointers are fetched on first use and kept for the process.
#pragma once

#include "tools/Types.h"
#include "tools/containers/Pair.h"

class ResId;
struct ResModule;

using IconStyle = USHORT;
inline constexpr IconStyle ICON_STYLE_APP = 0;
inline constexpr IconStyle ICON_STYLE_INFORMATION = 1;
inline constexpr IconStyle ICON_STYLE_WARNING = 2;
inline constexpr IconStyle ICON_STYLE_ERROR = 3;
inline constexpr IconStyle ICON_STYLE_QUERY = 4;
inline constexpr IconStyle ICON_STYLE_NONE = 5; // an empty icon (handle 0)

struct IconData
{
    ULONG handle = 0; // the pointer
    USHORT refCount = 1;
    BYTE owns = 0;     // 1: WinDestroyPointer when the record goes
    BYTE isStatic = 0; // 1: one of the style records, never freed
};

class Icon
{
public:
    // Style 0.
    Icon();
    // Styles past 5 give the empty style 5.
    explicit Icon(IconStyle style);
    // Resource type 274: u16 style, u16 not read, u16 pointer id (0xFFFF: the style), text.
    explicit Icon(const ResId& id);
    // The own part of an icon record nested in another record, its pointer from `module`.
    static Icon FromResourceData(const BYTE* own, ULONG size, const ResModule* module);
    Icon(const Icon& other);
    Icon& operator=(const Icon& other);
    ~Icon();

    // The system icon size, whatever the icon.
    Size GetSizePixel() const;
    bool operator==(const Icon& other) const;
    bool operator!=(const Icon& other) const { return !(*this == other); }

    ULONG GetHandle() const { return m_data->handle; }
    IconData* ImplGetData() const { return m_data; }

private:
    friend class Sysdepen;
    void Release();

    IconData* m_data;
};
