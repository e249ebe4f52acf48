/*
 * Builds, links and tears down the window tree, in which an object stands for native Presentation
 * Manager handles. The constructors meet in ImplInit, which creates or adopts the native window,
 * enters the object in its parent's list and then chooses look, brush and font from the resulting
 * flags. Construction from a resource goes through ImplLoadRes, which parses the record before
 * ImplInit and applies its fields and nested children afterwards. Default event handlers pass
 * events up the parent chain and leave marks in m_state. The data behind GetLUData names the
 * application and focus windows, so destruction has to clear those entries.
 */
#include "gui/app/Window.h"

#include "gui/app/Application.h"
#include "gui/app/ControlHooks.h"
#include "gui/app/Help.h"
#include "gui/app/WindowImpl.h"
#include "gui/base/LuData.h"
#include "gui/base/ResourceData.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinTrack.h"
#include "os2/pm/WinWindows.h"
#include "tools/containers/UniqueIndex.h"

#include <algorithm>

namespace
{
// 32-bit values of window records: two little-endian words, the high word first.
BOOL ReadLong(gfx::ResourceReader& reader, ULONG& value)
{
    // The words 0x0001 and 0x0002 give 0x00010002. If the second word is missing, value stays
    // untouched although the reader has already moved past the first.
    USHORT high = 0, low = 0;
    if (!reader.Word(high) || !reader.Word(low))
        return FALSE;
    value = (static_cast<ULONG>(high) << 16) | low;
    return TRUE;
}
} // namespace

// The application window lays out its children once, after the changes now running.
void RequestAppRelayout()
{
    LUDATA& d = *GetLUData();
    if (!d.appWindow || d.windows.relayoutPending)
        return;
    // The pending mark is set only when the post succeeded; otherwise the layout runs at once, so
    // a failed post cannot leave later requests waiting for a message that is not coming.
    if (WinPostMsg(d.appWindow->Impl().GetClientHandle(), WM_LU_RELAYOUT, nullptr, nullptr))
        d.windows.relayoutPending = 1;
    else
        Application::LayoutAppWindow(FALSE);
}

// --- construction --------------------------------------------------------------------------

Window::Window(SHORT type, Window* parent, WinBits winBits)
{
    ImplInit(type, parent, winBits);
}

Window::Window(Window* parent, WinBits winBits)
{
    ImplInit(WINDOW_WINDOW, parent, winBits);
}

Window::Window(Window* parent, const ResId& id)
{
    ImplLoadRes(parent, WithClassType(id, WINDOW_WINDOW));
}

// The order matters: m_kind starts at 0 and the native creation comes before the look, brush and
// font choices, which test it. Both m_state and m_kind are assigned afresh, so flags a caller
// wants to add must be set after this returns.
void Window::ImplInit(SHORT type, Window* parent, WinBits winBits)
{
    LUDATA& d = *GetLUData();
    m_outDevType = OUTDEV_WINDOW;
    m_parent = parent;
    m_type = type;
    m_style = winBits;
    m_kind = 0;
    m_lastChildType = WINDOW_NOTYPE;
    m_state = WINSTATE_UPDATEMODE | WINSTATE_ACTIVATEONSHOW;
    if (winBits & WB_CLIPCHILDREN)
        m_state |= WINSTATE_CLIPCHILDREN;
    if (d.windows.externalWindow)
    {
        // A native window made elsewhere: it stays its maker's (not destroyed with this object).
        m_hwnd = m_frame = d.windows.externalWindow;
        // The handle is good for one construction; clearing it here keeps the next window from
        // adopting the same native window.
        d.windows.externalWindow = 0;
        m_extra |= WINEXTRA_BOUND;
        m_kind = type == WINDOW_WORKWINDOW ? (WINKIND_OWNDRAWN | WINKIND_SYSWINDOW | WINKIND_WORKWINDOW)
                                           : WINKIND_OWNDRAWN;
        m_state |= WINSTATE_VISIBLE;
    }
    else if (type != WINDOW_NOTYPE)
    {
        m_state |= WINSTATE_INCREATE;
        CreatePMWindow(this, parent, winBits, type);
        m_state &= ~WINSTATE_INCREATE;
    }
    if (parent)
    {
        // The last child type is recorded even when the parent keeps new children out of its list.
        parent->m_lastChildType = type;
        if (!(parent->m_state & WINSTATE_NOCHILDLIST))
            parent->ImplAppendChild(this);
    }
    if (d.lookOn3D)
    {
        if (Impl().IsFrameWindow() || !parent)
            m_style |= WB_3DLOOK;
        else if (parent->m_state & WINSTATE_LULOOK)
            m_state |= WINSTATE_LULOOK;
        if ((m_style & WB_3DLOOK) && (m_kind & (WINKIND_OWNDRAWN | WINKIND_LUCONTROL)))
            m_state |= WINSTATE_LULOOK;
        if (!parent || Impl().IsFrameWindow())
            m_state |= WINSTATE_LULOOK;
    }
    else
        m_state &= ~WINSTATE_LULOOK;
    if (m_hwnd)
    {
        // Dialogs and tab pages give their children the dialog font variant chosen below.
        const bool dialogParent = parent && (parent->m_kind & (WINKIND_DIALOG | WINKIND_TABPAGE));
        if (!IsBackgroundSet())
        {
            Brush* brush = nullptr;
            // Statics and native buttons copy the parent's brush directly and leave brush null, so
            // the assignment after the chain is skipped for them.
            if ((m_kind & (WINKIND_STATIC | WINKIND_PMBUTTON)) && parent)
                SetBackgroundBrush(parent->GetBackgroundBrush());
            else if (m_kind & (WINKIND_ENTRYFIELD | WINKIND_LISTBOX | WINKIND_COMBOBOX | WINKIND_DROPDOWN))
                brush = d.fonts.sysBrushes[2].get();
            else if ((m_kind & (WINKIND_DIALOG | WINKIND_TABPAGE)) ||
                     ((m_state & WINSTATE_LULOOK) && (m_kind & (WINKIND_OWNDRAWN | WINKIND_LUCONTROL))))
                brush = d.fonts.sysBrushes[0].get();
            else
                brush = d.fonts.sysBrushes[1].get();
            if (brush)
                SetBackgroundBrush(*brush);
            ImplClearBackgroundSet();
        }
        if (!IsFontSet())
        {
            const bool isStatic = (m_kind & WINKIND_STATIC) != 0;
            bool dialogVariant = dialogParent;
            if (m_state & WINSTATE_LULOOK)
                dialogVariant =
                    dialogVariant || isStatic || (m_kind & (WINKIND_OWNDRAWN | WINKIND_LUCONTROL));
            // Entries 3 and 2 serve statics, 0 and 1 the other windows, the first of each pair
            // being the dialog variant. A static with the library look therefore gets entry 3 even
            // outside a dialog, while an entry field gets entry 0 in a dialog and 1 elsewhere.
            Font* font =
                (isStatic ? d.fonts.sysFonts[dialogVariant ? 3 : 2] : d.fonts.sysFonts[dialogVariant ? 0 : 1])
                    .get();
            if (font)
            {
                SetFont(*font);
                SelectFont(FALSE);
            }
            ImplSetFontSet();
        }
        if (m_kind & WINKIND_ENTRYFIELD)
            m_pointer = Pointer(POINTER_TEXT);
        // The output device takes its first size from the native window as it was really created;
        // an adopted window thus starts with its existing size.
        RECTL r{};
        WinQueryWindowRect(m_hwnd, &r);
        Impl().SetOutputSize(r.xRight - r.xLeft, r.yTop - r.yBottom);
    }
    m_state |= WINSTATE_POSNOTSET | WINSTATE_SIZENOTSET;
}

void Window::ImplLoadRes(Window* parent, const ResId& id)
{
    ResRecordScope record(id, static_cast<USHORT>(id.GetClassType()));
    // Without a record the object still becomes a usable plain window with no style bits, and
    // m_resRead stays 0 to tell the difference.
    if (!record.IsOpen())
    {
        ImplInit(static_cast<SHORT>(id.GetClassType()), parent, 0);
        return;
    }
    const BYTE* recordStart = record.Own() - gfx::kResourceHeaderSize;
    gfx::ResourceHeader header;
    gfx::ReadResourceHeader(recordStart, record.OwnSize() + gfx::kResourceHeaderSize + 0xFFFF, header);
    gfx::ResourceReader reader(record.Own(), record.OwnSize());
    WindowResFields f;
    // The result can be ignored because f.mask afterwards names just the fields really read, and
    // the others keep their defaults.
    ParseWindowFields(reader, f);
    const USHORT mask = f.mask, options = f.options, style = f.style;
    const ULONG x = f.x, y = f.y, w = f.w, h = f.h;
    const USHORT posUnit = f.posUnit, sizeUnit = f.sizeUnit, childCount = f.childCount;
    const SHORT type = static_cast<SHORT>(id.GetClassType());
    ImplInit(type, parent, style);
    // These marks have to follow ImplInit, which overwrites m_state. They stay set until the
    // children are built and the remaining fields applied.
    m_state |= WINSTATE_INCREATE | WINSTATE_FROMRES;
    m_helpId = f.helpId;
    const String& text = f.text;
    const BYTE* pointerRecord = f.pointerRecord;
    const Point pos =
        MapResPosToPixel(Point(static_cast<LONG>(x), static_cast<LONG>(y)), static_cast<MapUnit>(posUnit));
    const Size size =
        MapResSizeToPixel(Size(static_cast<LONG>(w), static_cast<LONG>(h)), static_cast<MapUnit>(sizeUnit));
    // One coordinate is enough to count as a position or size. A mask of 0x0002 brings x alone,
    // and y is then taken as 0.
    const bool hasPos = (mask & 0x0006) != 0, hasSize = (mask & 0x0030) != 0;
    // With this option the stored size is that of the output area, so it cannot go through the
    // combined position and size call.
    if (options & 0x0002)
    {
        if (hasPos)
            SetPosPixel(pos);
        if (hasSize)
            SetOutputSizePixel(size);
    }
    else if (hasPos && hasSize)
        SetPosSizePixel(pos, size);
    else if (hasPos)
        SetPosPixel(pos);
    else if (hasSize)
        SetSizePixel(size);
    if (options & 0x0001)
        Enable(FALSE);
    // Just the plain window type shows itself here; for other types this step does nothing, since
    // a derived constructor may still have fields to read.
    if (type == WINDOW_WINDOW && !(style & WB_HIDE))
        Show();

    // The child records are the nested records after the own fields, in order.
    if (record.HasChildren() && childCount)
    {
        // Both sizes count from the start of the record, header included. With an own size of 40
        // and a total of 100, the children lie in bytes 40 to 99.
        const BYTE* at = recordStart + header.ownSize;
        const BYTE* end = recordStart + header.totalSize;
        // The count and the end of the record both limit the walk, so a count larger than the data
        // stops early. An unreadable child header ends it too, because the place of the next
        // sibling depends on that header.
        for (USHORT i = 0; i < childCount && at + gfx::kResourceHeaderSize <= end; ++i)
        {
            gfx::ResourceHeader child;
            if (!gfx::ReadResourceHeader(at, static_cast<ULONG>(end - at), child))
                break;
            ResId childId(at, record.GetResMgr());
            childId.SetClassType(child.type);
            // A type that builds no window returns null and is passed over, while the walk still
            // advances. A window that is made belongs to m_resChildren.
            if (Window* made = CreateWindowFromRes(this, static_cast<SHORT>(child.type), childId))
                m_resChildren.emplace_back(made);
            // The total size steps over the child's own nested records as well; those are read
            // when that child loads itself.
            at += child.totalSize;
        }
    }
    if (mask & 0x0080)
        SetText(text);
    m_helpText = f.helpText;
    m_quickHelpText = f.quickText;
    if (pointerRecord)
        SetPointer(Pointer(ResId(pointerRecord, record.GetResMgr())));
    m_extraValue = f.extra;
    m_uniqueId = f.unique;
    // The help id must be settled first, because a missing unique id falls back to it.
    if (!m_helpId)
        m_helpId = ResMgr::ComputeAutoHelpId();
    if (!m_uniqueId)
        m_uniqueId = m_helpId;
    m_state &= ~(WINSTATE_INCREATE | WINSTATE_FROMRES);
    m_resRead = 1;
}

// Reads the fixed leading fields and then the optional ones that the mask announces. If the
// leading part is cut short, everything returns to its defaults, including a mask of 0.
BOOL ParseWindowFields(gfx::ResourceReader& reader, WindowResFields& f)
{
    if (!reader.Word(f.mask) || !reader.Word(f.options) || !reader.Word(f.style) ||
        !ReadLong(reader, f.helpId))
    {
        f = WindowResFields();
        return FALSE;
    }
    const USHORT wanted = f.mask;
    USHORT found = 0;
    // A field is read only if the mask wants it and every wanted lower bit has been found. With
    // 0x000F wanted and a failure at 0x0004, found stays 0x0003, so 0x0008 is skipped instead of
    // being read from the wrong place. The calls below must therefore stay in ascending bit order,
    // which is also the order of the data.
    auto field = [&](USHORT bit, auto read)
    {
        if (!(wanted & bit) || found != (wanted & (bit - 1)))
            return;
        if (read())
            found |= bit;
    };
    field(0x0001, [&] { return reader.Word(f.posUnit); });
    field(0x0002, [&] { return ReadLong(reader, f.x); });
    field(0x0004, [&] { return ReadLong(reader, f.y); });
    field(0x0008, [&] { return reader.Word(f.sizeUnit); });
    field(0x0010, [&] { return ReadLong(reader, f.w); });
    field(0x0020, [&] { return ReadLong(reader, f.h); });
    field(0x0040, [&] { return reader.Word(f.childCount); });
    field(0x0080, [&] { return reader.Text(f.text); });
    field(0x0100, [&] { return reader.Text(f.helpText); });
    field(0x0200, [&] { return reader.Text(f.quickText); });
    field(0x0400,
          [&]
          {
              gfx::ResourceHeader header;
              const BYTE* own = nullptr;
              ULONG ownSize = 0;
              // The start is noted before Embedded moves the reader past the nested record. The
              // pointer refers into the resource data and owns nothing, so it must be used while
              // the record is still held.
              const BYTE* at = reader.Position();
              if (!reader.Embedded(header, own, ownSize))
                  return FALSE;
              f.pointerRecord = at;
              return TRUE;
          });
    field(0x0800, [&] { return ReadLong(reader, f.extra); });
    field(0x1000, [&] { return ReadLong(reader, f.unique); });
    // A damaged record keeps the fields read before the damage and nothing after it.
    f.mask = found;
    // Bits above 0x1FFF have no field here and do not count as damage: a wanted mask of 0x2001
    // succeeds once 0x0001 is found.
    return found == (wanted & 0x1FFF);
}

BOOL ReadResLong(gfx::ResourceReader& reader, ULONG& value)
{
    return ReadLong(reader, value);
}

BOOL ReadResUnitPairFields(const ResId& id, USHORT classType, ResUnitPairFields& f)
{
    ResRecordScope record(id, classType);
    if (!record.IsOpen())
        return FALSE;
    gfx::ResourceReader reader(record.Own(), record.OwnSize());
    WindowResFields fields;
    // The window's fields have to be parsed completely first, since that is what brings the reader
    // to the added ones.
    if (!ParseWindowFields(reader, fields) || !reader.Word(f.mask))
        return FALSE;
    // An absent field passes its test without a read and keeps its default, such as 10 for the
    // unit. The tests stop at the first failure, leaving the fields before it filled.
    return (!(f.mask & 0x01) || reader.Word(f.unit)) && (!(f.mask & 0x02) || reader.Word(f.first)) &&
           (!(f.mask & 0x04) || reader.Word(f.second)) && (!(f.mask & 0x08) || reader.Word(f.flag));
}

// The caller takes ownership of the window returned.
Window* CreateWindowFromRes(Window* parent, SHORT type, const ResId& id)
{
    if (type == WINDOW_WINDOW)
        return new Window(parent, id);
    return CreateControlFromRes(parent, type, id);
}

// --- destruction ---------------------------------------------------------------------------

Window::~Window()
{
    LUDATA& d = *GetLUData();
    // Popping from the back deletes the last made first. It happens while this window's list and
    // handles are intact, because a dying child removes itself from its parent's list.
    while (!m_resChildren.empty())
        m_resChildren.pop_back();
    ULONG pmId = 0;
    // The id is read while the native control still exists; the index entry is removed with it
    // after the destruction below. Library-drawn controls have none to remove here.
    if ((m_kind & WINKIND_CONTROL) && !(m_kind & WINKIND_LUCONTROL) && m_hwnd)
        pmId = WinQueryWindowUShort(m_hwnd, QWS_ID);
    ReleasePS();
    if (d.windows.showingComboBox && d.windows.showingComboBox == m_hwnd)
        d.windows.showingComboBox = 0;
    // Children the program still owns outlive this window: they forget it, so that deleting
    // them later touches nothing of it.
    for (Window* child : m_children)
        child->m_parent = nullptr;
    m_children.clear();
    if (m_parent)
        m_parent->ImplRemoveChild(this);
    const bool wasChildOfApp = m_parent && m_parent == d.appWindow && !Impl().IsFrameWindow();
    // What the native windows hear while they go (focus and activation leaving) must not reach
    // an object whose derived parts are already gone.
    if (m_hwnd && !(m_extra & WINEXTRA_BOUND) && !pmId)
        WinSetWindowPtr(m_hwnd, 0, nullptr);
    // The member is cleared so that messages arriving during the native destruction find no kind,
    // and the copy serves the modal dialog test below.
    const ULONG kind = m_kind;
    m_kind = 0;
    // Presentation Manager destroys child windows along with their parent, so the frame handle may
    // already be dead when the object of a child goes later. A bound window is left to its maker.
    if (m_frame && WinIsWindow(d.hab, m_frame) && !(m_extra & WINEXTRA_BOUND))
    {
        if (this == d.appWindow)
        {
            Application::SetAppMenu(nullptr);
            d.appWindow = nullptr;
            // The message loop is told to end only if it is running. The post comes before
            // WinDestroyWindow because it needs the frame handle.
            if (d.inExecute)
            {
                d.quitCalled = 1;
                WinPostMsg(m_frame, WM_QUIT, nullptr, nullptr);
            }
        }
        // A modal dialog over a hidden modal dialog goes to that one's parent first, so that
        // the focus and activation it leaves behind land on a window still shown.
        Window* parent = m_parent;
        if ((kind & WINKIND_MODALDIALOG) && parent && (parent->m_kind & WINKIND_MODALDIALOG) &&
            !parent->IsVisible() && parent->m_parent)
        {
            WinSetParent(m_frame, parent->m_parent->m_frame, FALSE);
            WinSetOwner(m_frame, parent->m_parent->m_frame);
        }
        WinDestroyWindow(m_frame);
    }
    else if (this == d.appWindow)
        d.appWindow = nullptr;
    if (pmId && d.windows.windowIndex)
        d.windows.windowIndex->Remove(pmId);
    if (d.input.focusWindow == this)
    {
        d.input.focusWindow = nullptr;
        d.input.cursorState = 0;
    }
    if (wasChildOfApp && d.mdiApp)
        RequestAppRelayout();
}

// --- tree ----------------------------------------------------------------------------------

void Window::ImplAppendChild(Window* child)
{
    m_children.push_back(child);
}

void Window::ImplRemoveChild(Window* child)
{
    // A child that is not in the list, such as one made while the list was closed to new children,
    // is ignored. Erasing keeps the creation order of the rest.
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it != m_children.end())
        m_children.erase(it);
}

USHORT Window::GetChildCount() const
{
    return static_cast<USHORT>(m_children.size());
}

Window* Window::GetChild(USHORT index) const
{
    // An index past the end gives null.
    return index < m_children.size() ? m_children[index] : nullptr;
}

void Window::SetParent(Window* parent)
{
    if (parent == m_parent)
        return;
    LUDATA& d = *GetLUData();
    const bool relayout =
        d.mdiApp && !Impl().IsFrameWindow() && (m_parent == d.appWindow || parent == d.appWindow);
    if (m_parent)
        m_parent->ImplRemoveChild(this);
    m_parent = parent;
    // A top-level frame stays a native child of the desktop and is merely owned by the parent's
    // frame. Other windows become real children of the parent's window, except that own-drawn
    // windows and controls under a dialog or tab page go to its frame handle. Without a parent the
    // desktop takes the window.
    HWND pmParent = HWND_DESKTOP, owner = HWND_DESKTOP;
    if (parent)
    {
        parent->ImplAppendChild(this);
        if ((m_kind & (WINKIND_OWNDRAWN | WINKIND_CONTROL)) &&
            (parent->m_kind & (WINKIND_DIALOG | WINKIND_TABPAGE)))
            pmParent = owner = parent->m_frame;
        else if (Impl().IsFrameWindow())
            owner = parent->m_frame;
        else
            pmParent = owner = parent->m_hwnd;
    }
    if (m_frame)
    {
        WinSetParent(m_frame, pmParent, TRUE);
        // The desktop stands for no owner here, which WinSetOwner expects as 0.
        WinSetOwner(m_frame, owner == HWND_DESKTOP ? 0 : owner);
    }
    if (relayout)
        ImplRelayoutRequest();
}

void Window::ImplRelayoutRequest()
{
    LUDATA& d = *GetLUData();
    if (d.mdiApp && !Impl().IsFrameWindow() && m_parent && m_parent == d.appWindow)
        RequestAppRelayout();
}

// --- default event handlers ----------------------------------------------------------------

BOOL Window::ImplOfferToParent(USHORT type, const void* event)
{
    // A frame window ends the chain, so its events are not offered to the window that owns it.
    if (!m_parent || Impl().IsFrameWindow())
        return FALSE;
    return m_parent->PreParentNotify(NotifyEvent(type, this, event)) != 0;
}

namespace
{
void NotifyParent(Window* self, Window* parent, USHORT type, const void* event)
{
    parent->ParentNotify(NotifyEvent(type, self, event));
}
} // namespace

void Window::MouseMove(const MouseEvent& event)
{
    // Wrapped native controls do not notify the parent from here.
    if (m_parent && !Impl().IsFrameWindow() && !(m_extra & WINEXTRA_PMCONTROL))
        NotifyParent(this, m_parent, EVENT_MOUSEMOVE, &event);
    // An override that does not call this handler leaves the mark unset, which lets the calling
    // side tell a handled event from one left to the default. The other marking handlers work
    // alike.
    m_state |= WINSTATE_DEFMOUSEMOVE;
}

void Window::MouseButtonDown(const MouseEvent& event)
{
    if (m_parent && !Impl().IsFrameWindow() && !(m_extra & WINEXTRA_PMCONTROL))
        NotifyParent(this, m_parent, EVENT_MOUSEBUTTONDOWN, &event);
    m_state |= WINSTATE_DEFBUTTONDOWN;
}

void Window::MouseButtonUp(const MouseEvent& event)
{
    if (m_parent && !Impl().IsFrameWindow() && !(m_extra & WINEXTRA_PMCONTROL))
        NotifyParent(this, m_parent, EVENT_MOUSEBUTTONUP, &event);
    m_state |= WINSTATE_DEFBUTTONUP;
}

void Window::KeyInput(const KeyEvent& event)
{
    // Unlike the mouse and command handlers, this one also forwards for wrapped native controls.
    if (m_parent && !Impl().IsFrameWindow())
        NotifyParent(this, m_parent, EVENT_KEYINPUT, &event);
    m_state |= WINSTATE_DEFKEYINPUT;
}

void Window::Paint(const Rectangle&)
{
    m_state |= WINSTATE_DEFPAINT;
}

void Window::Command(const CommandEvent& event)
{
    if (m_parent && !Impl().IsFrameWindow() && !(m_extra & WINEXTRA_PMCONTROL))
        NotifyParent(this, m_parent, EVENT_COMMAND, &event);
    m_state |= WINSTATE_DEFCOMMAND;
}

void Window::GetFocus()
{
    if (m_parent && !Impl().IsFrameWindow())
        NotifyParent(this, m_parent, EVENT_GETFOCUS, nullptr);
}

void Window::LoseFocus()
{
    if (m_parent && !Impl().IsFrameWindow())
        NotifyParent(this, m_parent, EVENT_LOSEFOCUS, nullptr);
}

void Window::Resize() {}

void Window::Move() {}

void Window::SysChange(USHORT) {}

BOOL Window::Drop(const DropEvent&)
{
    return FALSE;
}

BOOL Window::QueryDrop(DropEvent&)
{
    return FALSE;
}

long Window::PreParentNotify(const NotifyEvent& event)
{
    // The same event climbs from parent to parent, so GetWindow still names the window where it
    // began. An override stops the climb by not calling the base; with none, the answer is 0.
    return m_parent && !Impl().IsFrameWindow() ? m_parent->PreParentNotify(event) : 0;
}

long Window::ParentNotify(const NotifyEvent& event)
{
    return m_parent && !Impl().IsFrameWindow() ? m_parent->ParentNotify(event) : 0;
}

void Window::RequestHelp(const HelpEvent& event)
{
    DefaultWindowRequestHelp(this, event);
}

String Window::GetHelpText()
{
    // The text is looked up on first demand and then kept, so a later SetHelpId does not replace a
    // text already held. An empty result is looked up again on the next call.
    if (!m_helpText.Len() && m_helpId)
        m_helpText = HelpTextOfId(m_helpId);
    return m_helpText;
}

Window* GetWindowOfHwnd(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    // The window is asked by message instead of having its window words read, since a foreign
    // window may keep something else there. One that does not know the message normally answers 0,
    // hence null.
    return static_cast<Window*>(PVOIDFROMMR(WinSendMsg(hwnd, WM_LU_GETWINDOW, nullptr, nullptr)));
}

void Window::ImplMapModeChanged()
{
    OutputDevice::ImplMapModeChanged();
    // The cursor is rebuilt after the base has taken up the new mapping, and just for the focus
    // window, whose cursor is the one on display.
    if (GetLUData()->input.focusWindow == this && m_cursor)
        Cursor::CreatePMCursor();
}
