/*
 * Turns mouse, key and BM_CLICK messages into the pressed look, the clicks and the menu choices of
 * two button classes. ImageButton::ImplInput works as a state machine over m_tracking, set while a
 * press is in progress, and m_pressed, set while the button is shown down. With WB_REPEAT a click
 * comes on the way down and again from the timer, otherwise on release. MenuButton runs its popup
 * on the press and passes the chosen item to Select.
 */
#include "gui/controls/ImageButton.h"

#include "gui/app/Menu.h"
#include "gui/app/WindowImpl.h"
#include "gui/controls/CtlRes.h"
#include "gui/controls/LookHandler.h"
#include "os2/pm/WinQueue.h"

namespace
{
// The first wait is longer, so that a short press clicks once: a held button clicks at 0, 280,
// 340, 400 and so on.
constexpr ULONG kFirstRepeat = 280;
constexpr ULONG kNextRepeat = 60;

bool IsPressKey(MPARAM mp1, MPARAM mp2)
{
    const USHORT flags = SHORT1FROMMP(mp1);
    const USHORT vk = SHORT2FROMMP(mp2);
    return (flags & KC_VIRTUALKEY) && (vk == VK_SPACE || vk == VK_ENTER || vk == VK_NEWLINE);
}
} // namespace

ImageButton::ImageButton(Window* parent, WinBits winBits)
    : PushButton(WINDOW_IMAGEBUTTON, parent, winBits), m_bits(winBits)
{
    SetBackgroundBrush(Brush(Color(COL_SYS_BUTTONFACE)));
    m_repeatTimer.SetTimeout(kFirstRepeat);
    m_repeatTimer.SetTimeoutHdl(Link::Create<&ImageButton::RepeatTimeout>(this));
}

ImageButton::ImageButton(Window* parent, const ResId& id)
    : PushButton(parent, ControlResId(id, WINDOW_IMAGEBUTTON)), m_bits(GetStyle())
{
    SetBackgroundBrush(Brush(Color(COL_SYS_BUTTONFACE)));
    m_repeatTimer.SetTimeout(kFirstRepeat);
    m_repeatTimer.SetTimeoutHdl(Link::Create<&ImageButton::RepeatTimeout>(this));
    // Flags, then by 0x0001 a nested image, by 0x0002 the display mode and by 0x0004 the
    // checked state.
    ControlRecord record(id, WINDOW_IMAGEBUTTON);
    gfx::ResourceReader& reader = record.Reader();
    USHORT flags = 0, word = 0;
    if (record.IsOpen() && reader.Word(flags))
    {
        const BYTE* own = nullptr;
        ULONG size = 0;
        // The optional parts follow each other in the record, so once one fails to read, the later
        // ones are skipped rather than read from the wrong place.
        bool ok = true;
        if (flags & 0x0001)
        {
            ok = record.Nested(RSC_IMAGE, own, size);
            if (ok)
            {
                m_image = Image::FromResourceData(own, size);
                m_mode = 1;
            }
        }
        // Read after the image, so a stored mode replaces the 1 set above.
        if (ok && (flags & 0x0002) && (ok = reader.Word(word)))
            m_mode = word;
        if (ok && (flags & 0x0004) && reader.Word(word))
            m_checked = word ? 1 : 0;
    }
    if (Impl().WasResRead() && !(GetStyle() & WB_HIDE))
        Show();
}

ImageButton::~ImageButton()
{
    // Destroyed while held: nothing may fire into the dead button or keep the mouse.
    m_repeatTimer.Stop();
    if (m_tracking && IsMouseCaptured())
        ReleaseMouse();
}

void ImageButton::ImplChanged()
{
    if (IsVisible())
        Invalidate();
}

void ImageButton::SetImage(const Image& image)
{
    m_image = image;
    m_mode = IMAGEBUTTON_IMAGE;
    ImplChanged();
}

void ImageButton::SetSymbol(ImageButtonType symbol)
{
    m_mode = symbol;
    ImplChanged();
}

void ImageButton::Check(BOOL check)
{
    m_checked = check ? 1 : 0;
    ImplChanged();
}

// Goes through PaintLookButton instead of invalidating as ImplChanged does, so callers change the
// state only through here to keep the picture in step.
void ImageButton::SetPressed(BYTE pressed)
{
    m_pressed = pressed;
    PaintLookButton(this);
}

LONG ImageButton::RepeatTimeout(void*)
{
    // Only the first timeout of a hold finds the long delay and shortens it. Each new press puts
    // kFirstRepeat back.
    if (m_repeatTimer.GetTimeout() != kNextRepeat)
        m_repeatTimer.SetTimeout(kNextRepeat);
    Click();
    return 0;
}

BOOL ImageButton::ImplInput(ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg)
    {
    case WM_BUTTON1DOWN:
        m_tracking = 1;
        SetPressed(1);
        CaptureMouse();
        // A repeating button clicks here already, so the release only stops the timer. The timer
        // starts after Click returns, which keeps the handler's running time out of the first
        // delay.
        if (IsRepeat())
        {
            Click();
            m_repeatTimer.SetTimeout(kFirstRepeat);
            m_repeatTimer.Start();
        }
        return TRUE;
    case WM_MOUSEMOVE:
    {
        if (!m_tracking)
            return FALSE;
        // With the mouse captured, positions left of or below the window arrive too. They are
        // signed: 0xFFFF must become -1, not 65535, for the test against 0 to work.
        const LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1)), y = static_cast<SHORT>(SHORT2FROMMP(mp1));
        const Size size = GetOutputSizePixel();
        const bool inside = x >= 0 && y >= 0 && x < size.Width() && y < size.Height();
        if (inside && !m_pressed)
        {
            SetPressed(1);
            if (IsRepeat())
            {
                m_repeatTimer.SetTimeout(kFirstRepeat);
                m_repeatTimer.Start();
            }
        }
        else if (!inside && m_pressed)
        {
            // Leaving the window lifts the button but keeps m_tracking, so coming back presses it
            // again, with the long delay first.
            SetPressed(0);
            if (IsRepeat())
                m_repeatTimer.Stop();
        }
        return FALSE;
    }
    case WM_BUTTON1UP:
        if (!m_tracking)
            return FALSE;
        ReleaseMouse();
        m_tracking = 0;
        // If the mouse was let go outside, m_pressed is already 0 and no click follows. Capture
        // and tracking end before Click, so the handler runs with the mouse free.
        if (m_pressed)
        {
            SetPressed(0);
            if (GetStyle() & WB_TABSTOP)
                GrabFocus();
            if (IsRepeat())
                m_repeatTimer.Stop();
            else
                Click();
        }
        return TRUE;
    case WM_CHAR:
    {
        if (!IsPressKey(mp1, mp2))
            return FALSE;
        if (!(SHORT1FROMMP(mp1) & KC_KEYUP))
        {
            // A held key sends further key-down messages; only the first one changes the look. A
            // repeating button clicks on each of them, paced by the keyboard and not by
            // m_repeatTimer.
            if (!m_pressed)
            {
                m_tracking = 1;
                SetPressed(1);
            }
            if (IsRepeat())
                Click();
        }
        else if (m_pressed)
        {
            m_tracking = 0;
            SetPressed(0);
            if (!IsRepeat())
                Click();
        }
        return TRUE;
    }
    case BM_CLICK:
        if (!mp1)
            return FALSE;
        if (IsMouseCaptured())
            ReleaseMouse();
        m_tracking = 0;
        m_repeatTimer.Stop();
        // A press already under way is ended; otherwise the button is shown down and up once.
        // Either way exactly one Click follows.
        if (m_pressed)
            SetPressed(0);
        else
        {
            SetPressed(1);
            SetPressed(0);
        }
        Click();
        return TRUE;
    default:
        return FALSE;
    }
}

MenuButton::MenuButton(SHORT type, Window* parent, WinBits winBits) : Control(type, parent, winBits)
{
    SetBackgroundBrush(Brush(Color(COL_SYS_BUTTONFACE)));
}

MenuButton::MenuButton(Window* parent, const ResId& id) : Control(parent, ControlResId(id, WINDOW_MENUBUTTON))
{
    SetBackgroundBrush(Brush(Color(COL_SYS_BUTTONFACE)));
    ControlRecord record(id, WINDOW_MENUBUTTON);
    USHORT flags = 0;
    const BYTE* own = nullptr;
    ULONG size = 0;
    if (record.IsOpen() && record.Reader().Word(flags) && (flags & 0x0001) &&
        record.Nested(RSC_MENU, own, size))
    {
        // Only a menu made here is deleted by the destructor. SetPopupMenu replaces m_popup alone,
        // so a menu set by the caller stays the caller's.
        m_ownedPopup = new PopupMenu(own, size);
        m_popup = m_ownedPopup;
    }
}

MenuButton::~MenuButton()
{
    delete m_ownedPopup;
}

void MenuButton::Select()
{
    m_selectHdl.Call(this);
}

void MenuButton::ImplExecuteMenu()
{
    if (!m_popup)
        return;
    const Point pos = OutputToScreenPixel(Point(1, GetOutputSizePixel().Height() - 2));
    if (!HasFocus())
        GrabFocus();
    const USHORT id = m_popup->Execute(pos);
    // Execute returns 0 when nothing was chosen, and Select is then not called. The id is put back
    // to 0 after Select, so handlers must read GetCurItemId during the call.
    if (id)
    {
        m_curItemId = id;
        Select();
        m_curItemId = 0;
    }
}

BOOL MenuButton::ImplInput(ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg)
    {
    case WM_BUTTON1DOWN:
        ImplExecuteMenu();
        return TRUE;
    case BM_CLICK:
        if (!mp1)
            return FALSE;
        GrabFocus();
        ImplExecuteMenu();
        return TRUE;
    case WM_CHAR:
    {
        const USHORT flags = SHORT1FROMMP(mp1);
        const USHORT vk = SHORT2FROMMP(mp2);
        // Key releases are refused, so letting go of the key that opened the menu does not open it
        // again.
        if ((flags & KC_KEYUP) || !(flags & KC_VIRTUALKEY))
            return FALSE;
        // Down opens the menu only together with Shift or Ctrl; alone it is left to others.
        const bool opens = vk == VK_SPACE || vk == VK_ENTER || vk == VK_NEWLINE ||
                           (vk == VK_DOWN && (flags & (KC_SHIFT | KC_CTRL)));
        if (!opens)
            return FALSE;
        ImplExecuteMenu();
        return TRUE;
    }
    default:
        return FALSE;
    }
}
