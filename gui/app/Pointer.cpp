/*
 * Shares native pointer handles through counted PointerData and keeps the native text cursor in
 * step with the focus window. Pointers made from a style draw on a static table filled on first
 * use, while a resource pointer gets heap data that Release deletes with its last holder. Cursor
 * objects hold position, size and visibility as plain values; a native cursor is made just for the
 * one the focus window names, and input.cursorState records that it exists. Both halves turn the
 * library's top-down y into the system's bottom-up y.
 */
#include "gui/app/Pointer.h"

#include "gui/app/Window.h"
#include "gui/app/WindowImpl.h"
#include "gui/base/LuData.h"
#include "gui/base/ResourceData.h"
#include "os2/WinPointers.h"
#include "os2/pm/WinCursor.h"
#include "os2/pm/WinSysValues.h"

namespace
{
// The system's file and multiple-file pointers.
constexpr LONG kSysPointerFile = 19;
constexpr LONG kSysPointerMultFile = 21;
constexpr int kEntries = 44;

PointerData g_table[kEntries];
bool g_filled[kEntries];
bool g_loaded[kEntries]; // from the library's module: destroyed at shut-down
ULONG g_libLoads = 0;

// The table entry of a style, and what fills it: a system pointer (> 0) or a library pointer
// id (>= 10000); 0 for the entry with no handle.
int EntryOf(PointerStyle style, LONG& source)
{
    static const LONG system[10] = {SPTR_ARROW, SPTR_WAIT,   SPTR_TEXT,   10000,         10001,
                                    10002,      SPTR_SIZEWE, SPTR_SIZENS, SPTR_SIZENESW, SPTR_SIZENWSE};
    if (style <= 9)
    {
        source = system[style];
        return style;
    }
    if (style <= 26)
    {
        // Consecutive ids: style 10 gives 10003 and style 26 gives 10019.
        source = 9993 + style;
        return style;
    }
    // Styles 27 to 31 share one shape and therefore one entry and one handle.
    if (style <= 31)
    {
        source = 10020;
        return 27;
    }
    if (style <= 36)
    {
        source = kSysPointerFile;
        return 28;
    }
    if (style <= 38)
    {
        source = kSysPointerMultFile;
        return 29;
    }
    if (style == 39)
    {
        source = SPTR_ILLEGAL;
        return 30;
    }
    if (style <= 51)
    {
        // Style 40 gives id 10021 in entry 31, style 51 gives id 10032 in entry 42; entry 43 is
        // left for styles past the last.
        source = 9981 + style;
        return 31 + (style - 40);
    }
    source = 0;
    return 43;
}

LONG PointerLevel()
{
    return WinQuerySysValue(HWND_DESKTOP, SV_POINTERLEVEL);
}

LONG ScreenHeight()
{
    return WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
}
} // namespace

PointerData* Pointer::GetSystemPointer(PointerStyle style)
{
    LONG source = 0;
    const int entry = EntryOf(style, source);
    PointerData& data = g_table[entry];
    if (!g_filled[entry])
    {
        // Marked before loading, so a load that yields no handle is not tried again on the next
        // request.
        g_filled[entry] = true;
        // The entries are static storage; this flag keeps Release from deleting them.
        data.permanent = 1;
        // The table's own reference. The caller's is added below, so the first request leaves the
        // count at 2.
        data.refCount = 1;
        if (source >= 10000)
        {
            data.handle = LoadLibPointer(static_cast<USHORT>(source));
            g_loaded[entry] = true;
            ++g_libLoads;
        }
        else if (source > 0)
            data.handle = WinQuerySysPointer(HWND_DESKTOP, source, FALSE);
    }
    ++data.refCount;
    return &data;
}

void Pointer::ImplReleaseTable()
{
    for (int i = 0; i < kEntries; ++i)
    {
        // System pointers were queried without making a copy and belong to the system, so just the
        // module's own are destroyed.
        if (g_loaded[i] && g_table[i].handle)
            WinDestroyPointer(g_table[i].handle);
        g_table[i].handle = 0;
        g_table[i].refCount = 0;
        g_filled[i] = false;
        g_loaded[i] = false;
    }
}

ULONG Pointer::ImplLibraryLoads()
{
    return g_libLoads;
}

void Pointer::Release(PointerData* data)
{
    // The count drops before the permanent test, so table entries are counted too but stay in
    // place.
    if (!data || --data->refCount > 0 || data->permanent)
        return;
    if (data->destroyOnRelease && data->handle)
        WinDestroyPointer(data->handle);
    delete data;
}

Pointer::Pointer() : m_data(GetSystemPointer(POINTER_ARROW)) {}

Pointer::Pointer(PointerStyle style) : m_data(GetSystemPointer(style)) {}

Pointer::Pointer(const Pointer& other) : Resource(), m_data(other.m_data)
{
    ++m_data->refCount;
}

Pointer::Pointer(const ResId& id)
{
    USHORT style = POINTER_ARROW, resource = 0xFFFF;
    HPOINTER loaded = 0;
    {
        // The inner scope lets the record go before the pointer data is set up; a record that does
        // not open leaves the arrow style in force.
        ResRecordScope record(id, RSC_POINTER, this);
        if (record.IsOpen())
        {
            gfx::ResourceReader reader(record.Own(), record.OwnSize());
            USHORT unused = 0;
            if (reader.Word(style) && reader.Word(unused) && reader.Word(resource) && resource != 0xFFFF)
                loaded = LoadResourcePointer(record.GetResMgr()->GetModule(), resource);
        }
    }
    // A resource id makes private data even when the load failed, with handle 0. Otherwise the
    // style read from the record picks a shared entry.
    if (resource != 0xFFFF)
    {
        m_data = new PointerData;
        m_data->handle = loaded;
        m_data->refCount = 1;
        m_data->destroyOnRelease = 1;
    }
    else
        m_data = GetSystemPointer(style);
}

Pointer::~Pointer()
{
    Release(m_data);
}

Pointer& Pointer::operator=(const Pointer& other)
{
    // Raised before the release, so assigning a pointer to itself cannot drop the last reference.
    ++other.m_data->refCount;
    Release(m_data);
    m_data = other.m_data;
    return *this;
}

bool Pointer::operator==(const Pointer& other) const
{
    // Separate data with equal handles also compare equal, which includes two resource pointers
    // whose loads both failed.
    return m_data == other.m_data || m_data->handle == other.m_data->handle;
}

void Pointer::Show()
{
    // The level counts outstanding hides and each call takes one off, so the loop undoes them
    // together.
    for (LONG level = PointerLevel(); level > 0; --level)
        WinShowPointer(HWND_DESKTOP, TRUE);
}

void Pointer::Hide()
{
    // Hiding just at level 0 keeps repeated calls from piling up levels.
    if (PointerLevel() == 0)
        WinShowPointer(HWND_DESKTOP, FALSE);
}

BOOL Pointer::IsVisible()
{
    return PointerLevel() == 0;
}

void Pointer::SetPosPixel(const Point& pos)
{
    // On a screen 480 high, y 0 at the top becomes 479; GetPosPixel applies the same formula
    // backwards.
    WinSetPointerPos(HWND_DESKTOP, pos.X(), ScreenHeight() - pos.Y() - 1);
}

Point Pointer::GetPosPixel()
{
    POINTL p{};
    WinQueryPointerPos(HWND_DESKTOP, &p);
    return Point(p.x, ScreenHeight() - p.y - 1);
}

// --- the text cursor -----------------------------------------------------------------------

namespace
{
Window* FocusWindow()
{
    LUDATA* d = GetLUData();
    return d ? d->input.focusWindow : nullptr;
}
} // namespace

void Cursor::CreatePMCursor()
{
    // The old cursor goes first, so every early return below leaves none on screen.
    DestroyPMCursor();
    Window* w = FocusWindow();
    if (!w)
        return;
    Cursor* c = w->GetCursor();
    // A hidden cursor gets no native one, nor do entry fields and combo boxes.
    if (!c || !c->m_visible || (w->Impl().GetKind() & (WINKIND_ENTRYFIELD | WINKIND_COMBOBOX)))
        return;
    const Point pos = w->LogicToPixel(c->m_pos);
    const Size size = w->LogicToPixel(c->m_size);
    // The system wants the lower left corner: output height 100, position 10 and cursor height 16
    // give y 73.
    const LONG y = w->GetOutputSizePixel().Height() - pos.Y() - size.Height() - 1;
    const HWND client = w->Impl().GetClientHandle();
    if (WinCreateCursor(client, pos.X(), y, size.Width(), size.Height(), CURSOR_SOLID | CURSOR_FLASH,
                        nullptr))
    {
        WinShowCursor(client, TRUE);
        GetLUData()->input.cursorState = 1;
    }
}

void Cursor::DestroyPMCursor()
{
    LUDATA* d = GetLUData();
    if (d && d->input.focusWindow && d->input.cursorState)
    {
        // The cursor is looked for in the present focus window, so this has to run before
        // focusWindow changes.
        WinDestroyCursor(d->input.focusWindow->Impl().GetClientHandle());
        d->input.cursorState = 0;
    }
}

BOOL Cursor::IsActive() const
{
    Window* w = FocusWindow();
    // Stays true after Hide, which hides the native cursor without clearing cursorState.
    return w && w->GetCursor() == this && GetLUData()->input.cursorState;
}

Cursor::Cursor(const Cursor& other)
    : m_slant(other.m_slant), m_size(other.m_size), m_pos(other.m_pos), m_visible(other.m_visible)
{
}

Cursor::~Cursor()
{
    if (IsActive())
        DestroyPMCursor();
}

Cursor& Cursor::operator=(const Cursor& other)
{
    m_slant = other.m_slant;
    m_size = other.m_size;
    m_pos = other.m_pos;
    m_visible = other.m_visible;
    // CreatePMCursor reads the copied visibility, so taking over a hidden state just removes the
    // native cursor.
    if (IsActive())
        CreatePMCursor();
    return *this;
}

void Cursor::Show()
{
    if (m_visible)
        return;
    m_visible = 1;
    Window* w = FocusWindow();
    if (!w || w->GetCursor() != this)
        return;
    // A cursor that Hide left in existence is simply shown again; one destroyed by a move or
    // resize while hidden is made anew from the current values.
    if (GetLUData()->input.cursorState)
        WinShowCursor(w->Impl().GetClientHandle(), TRUE);
    else
        CreatePMCursor();
}

void Cursor::Hide()
{
    if (!m_visible)
        return;
    m_visible = 0;
    if (IsActive())
        WinShowCursor(FocusWindow()->Impl().GetClientHandle(), FALSE);
}

void Cursor::SetPos(const Point& pos)
{
    m_pos = pos;
    if (IsActive())
    {
        // A native cursor cannot stay at the old place: while hidden it is destroyed, and Show
        // creates it at the new position.
        if (m_visible)
            CreatePMCursor();
        else
            DestroyPMCursor();
    }
}

void Cursor::SetSize(const Size& size)
{
    if (size == m_size)
        return;
    m_size = size;
    if (IsActive())
    {
        if (m_visible)
            CreatePMCursor();
        else
            DestroyPMCursor();
    }
}
