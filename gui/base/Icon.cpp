/*
 * Shares icon records between Icon objects by a count. An icon made from a style points to one of
 * six static records; one made from a resource with its own pointer id gets a new record that owns
 * the pointer. Copying raises the count, and Release lowers it and frees the record with its last
 * holder, unless it is static.
 */
#include "gui/base/Icon.h"

#include "gui/base/ResMgr.h"
#include "gui/base/ResourceData.h"
#include "os2/WinPointers.h"
#include "os2/pm/WinSysValues.h"

namespace
{
// The records start with a count of 1 that belongs to no Icon, so a balanced Release brings them
// back to 1. A pointer is fetched once, even if the result is 0.
IconData* StyleRecord(IconStyle style)
{
    static IconData records[6] = {{0, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, 1},
                                  {0, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}};
    static bool fetched[6] = {};
    static constexpr LONG pointers[5] = {SPTR_APPICON, SPTR_ICONINFORMATION, SPTR_ICONWARNING, SPTR_ICONERROR,
                                         SPTR_ICONQUESTION};
    if (style > ICON_STYLE_NONE)
        style = ICON_STYLE_NONE;
    IconData* record = &records[style];
    if (!fetched[style])
    {
        if (style < ICON_STYLE_NONE)
            record->handle = WinQuerySysPointer(HWND_DESKTOP, pointers[style], FALSE);
        fetched[style] = true;
    }
    return record;
}
} // namespace

Icon::Icon() : Icon(ICON_STYLE_APP) {}

Icon::Icon(IconStyle style) : m_data(StyleRecord(style))
{
    ++m_data->refCount;
}

Icon::Icon(const ResId& id) : Icon()
{
    ResRecordScope record(id, RSC_ICON);
    if (!record.IsOpen())
    {
        ReportResourceError(RSC_ERROR_MISSING);
        return;
    }
    *this = FromResourceData(record.Own(), record.OwnSize(),
                             record.GetResMgr() ? record.GetResMgr()->GetModule() : nullptr);
}

Icon Icon::FromResourceData(const BYTE* own, ULONG size, const ResModule* module)
{
    Icon icon;
    gfx::ResourceReader reader(own, size);
    USHORT style = 0, unused = 0, pointerId = 0xFFFF;
    if (!reader.Word(style) || !reader.Word(unused) || !reader.Word(pointerId))
        return icon;
    if (pointerId == 0xFFFF)
        return Icon(style);
    auto* fresh = new IconData;
    fresh->handle = LoadResourcePointer(module, pointerId);
    fresh->owns = 1;
    // The default icon's hold on its style record is given back before the new record, already
    // counted once, takes its place.
    icon.Release();
    icon.m_data = fresh;
    return icon;
}

Icon::Icon(const Icon& other) : m_data(other.m_data)
{
    ++m_data->refCount;
}

Icon& Icon::operator=(const Icon& other)
{
    // Raised before the release, so that assigning an icon to itself cannot free the record.
    ++other.m_data->refCount;
    Release();
    m_data = other.m_data;
    return *this;
}

Icon::~Icon()
{
    Release();
}

void Icon::Release()
{
    if (m_data->refCount > 1)
    {
        --m_data->refCount;
        return;
    }
    if (m_data->isStatic)
        return;
    // A pointer is destroyed only if the record owns it; system pointers are not.
    if (m_data->owns && m_data->handle)
        WinDestroyPointer(m_data->handle);
    delete m_data;
}

Size Icon::GetSizePixel() const
{
    return Size(WinQuerySysValue(HWND_DESKTOP, SV_CXICON), WinQuerySysValue(HWND_DESKTOP, SV_CYICON));
}

bool Icon::operator==(const Icon& other) const
{
    return m_data == other.m_data || m_data->handle == other.m_data->handle;
}
