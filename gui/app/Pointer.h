// The mouse pointer shapes (system pointers, the library's own and resource pointers, sharing
// their native handle) with the global pointer operations, and the text cursor of a window.
#pragma once

#include "gui/base/ResMgr.h"
#include "os2/pm/PmDefs.h"
#include "tools/containers/Pair.h"

using PointerStyle = USHORT;
inline constexpr PointerStyle POINTER_ARROW = 0;
inline constexpr PointerStyle POINTER_WAIT = 1;
inline constexpr PointerStyle POINTER_TEXT = 2;
inline constexpr PointerStyle POINTER_COUNT = 52; // styles 0..51 have a shape

struct PointerData
{
    HPOINTER handle = 0;
    USHORT refCount = 0;
    BYTE destroyOnRelease = 0;
    BYTE permanent = 0;
};

class Pointer : public Resource
{
public:
    Pointer();
    explicit Pointer(PointerStyle style);
    Pointer(const Pointer& other);
    explicit Pointer(const ResId& id);
    ~Pointer();
    Pointer& operator=(const Pointer& other);
    bool operator==(const Pointer& other) const;
    bool operator!=(const Pointer& other) const { return !(*this == other); }

    HPOINTER GetHandle() const { return m_data ? m_data->handle : 0; }

    static void Show();
    static void Hide();
    static BOOL IsVisible();
    static void SetPosPixel(const Point& pos);
    static Point GetPosPixel();
    // The style table's shared entry with its count raised.
    static PointerData* GetSystemPointer(PointerStyle style);
    // The shapes loaded so far and their loads (for the release at shut-down and the tests).
    static ULONG ImplLibraryLoads();
    // Shut-down: the library's pointers are destroyed and the table starts empty again.
    static void ImplReleaseTable();

private:
    friend class Sysdepen;
    static void Release(PointerData* data);
    PointerData* m_data = nullptr;
};

class Window;

class Cursor
{
public:
    Cursor() = default;
    Cursor(const Cursor& other);
    ~Cursor();
    Cursor& operator=(const Cursor& other);

    void Show();
    void Hide();
    BOOL IsVisible() const { return m_visible != 0; }
    void SetPos(const Point& pos);
    const Point& GetPos() const { return m_pos; }
    void SetSize(const Size& size);
    const Size& GetSize() const { return m_size; }
    void SetSlant(LONG slant) { m_slant = slant; }
    LONG GetSlant() const { return m_slant; }

    // (Re)creates or destroys the native cursor of the focus window.
    static void CreatePMCursor();
    static void DestroyPMCursor();

private:
    BOOL IsActive() const;

    LONG m_slant = 0;
    Size m_size;
    Point m_pos;
    BYTE m_visible = 0;
};
