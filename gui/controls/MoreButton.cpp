/*
 * A push button that switches between a collapsed and an extended state. Each click flips
 * m_extended, shows or hides the listed windows and changes the parent's height by m_delta,
 * measured in m_mapUnit. The visible text carries a marker that SetText appends and GetText
 * strips, so callers see the plain text.
 */
#include "gui/controls/MoreButton.h"

#include "gui/app/WindowImpl.h"
#include "gui/base/System.h"
#include "gui/controls/CtlRes.h"
#include "os2/pm/WinWindows.h"

#include <algorithm>
#include <string>

namespace
{
// The text the native creator gave the button (the More text, or the record's).
String NativeText(HWND hwnd)
{
    // One byte is added for the terminating zero, so an empty text still has a valid buffer.
    const LONG len = WinQueryWindowTextLength(hwnd);
    std::string buffer(static_cast<std::size_t>(len > 0 ? len : 0) + 1, '\0');
    WinQueryWindowText(hwnd, len + 1, buffer.data());
    return String(buffer.c_str());
}
} // namespace

MoreButton::MoreButton(Window* parent, WinBits winBits) : PushButton(WINDOW_MOREBUTTON, parent, winBits)
{
    Window::SetText(NativeText(Impl().GetClientHandle()));
}

MoreButton::MoreButton(Window* parent, const ResId& id)
    : PushButton(parent, ControlResId(id, WINDOW_MOREBUTTON))
{
    Window::SetText(NativeText(Impl().GetClientHandle()));
    USHORT words[4] = {};
    // The first word tells which optional words follow, so the record is read twice. Flags 5 gives
    // a count of 3: words[1] is the extended state and words[2] the delta. At most four words are
    // needed, the size of the array.
    if (ReadControlWords(id, WINDOW_MOREBUTTON, words, 1))
    {
        const USHORT flags = words[0];
        const USHORT count = 1 + ((flags & 1) ? 1 : 0) + ((flags & 2) ? 1 : 0) + ((flags & 4) ? 1 : 0);
        if (ReadControlWords(id, WINDOW_MOREBUTTON, words, count))
        {
            USHORT at = 1;
            if (flags & 0x0001)
                m_extended = words[at++] ? 1 : 0;
            if (flags & 0x0002)
                m_mapUnit = words[at++];
            if (flags & 0x0004)
                m_delta = static_cast<SHORT>(words[at]);
        }
    }
    // Comes last because the marker is added after m_extended is known; GetText first removes one
    // already there.
    SetText(GetText());
}

MoreButton::~MoreButton()
{
    // Frees only the list; the windows in it are not owned.
    delete m_windows;
}

void MoreButton::DropDeadWindows()
{
    if (!m_windows)
        return;
    const HAB hab = WinQueryAnchorBlock(HWND_DESKTOP);
    // Tests the stored handle and never touches l.window, which may already be gone.
    std::erase_if(*m_windows, [hab](const Listed& l) { return !WinIsWindow(hab, l.hwnd); });
}

void MoreButton::AddWindow(Window* window)
{
    if (!window)
        return;
    DropDeadWindows();
    if (!m_windows)
        m_windows = new std::vector<Listed>;
    m_windows->push_back({window, window->Impl().GetClientHandle()});
    if (m_extended)
        window->Show();
    else
        window->Hide();
}

void MoreButton::RemoveWindow(Window* window)
{
    if (!m_windows)
        return;
    std::erase_if(*m_windows, [window](const Listed& l) { return l.window == window; });
}

void MoreButton::SetText(const String& text)
{
    String marked(text);
    marked += Marker();
    Window::SetText(marked);
}

String MoreButton::GetText() const
{
    String text = Window::GetText();
    const USHORT len = text.Len();
    // Compares the last three characters, cut from a copy, with the marker; shorter texts are
    // returned whole.
    if (len >= 3 && String(text).Erase(0, static_cast<USHORT>(len - 3)) == String(Marker()))
        text.Erase(static_cast<USHORT>(len - 3));
    return text;
}

void MoreButton::Click()
{
    Window* parent = GetParent();
    const Size size = parent ? parent->GetSizePixel() : Size();
    const LONG delta = parent ? parent->LogicToPixel(Size(0, m_delta), MapMode(m_mapUnit)).Height() : 0;
    // Read before the state flips, so that GetText compares with the marker of the old state and
    // SetText adds that of the new one.
    const String text = GetText();
    m_extended = m_extended ? 0 : 1;
    SetText(text);
    Button::Click();
    // Button::Click may have destroyed listed windows, so dead entries go before the list is
    // walked.
    DropDeadWindows();
    if (m_extended)
    {
        if (m_windows)
            for (const Listed& l : *m_windows)
                l.window->Show();
        if (!parent)
            return;
        const LONG height = size.Height() + delta;
        const Rectangle desktop = System::GetDesktopRectPixel();
        Point pos = parent->GetPosPixel();
        if (pos.Y() + height > desktop.Bottom())
        {
            // Moves the parent up just far enough, but not above the desktop's top. At Y 500 with
            // height 400 and a bottom of 767, it moves to 367.
            pos.Y() = std::max(desktop.Top(), desktop.Bottom() - height);
            parent->SetPosSizePixel(pos, Size(size.Width(), height));
        }
        else
            parent->SetSizePixel(Size(size.Width(), height));
    }
    else
    {
        if (parent)
            parent->SetSizePixel(Size(size.Width(), std::max<LONG>(0, size.Height() - delta)));
        if (m_windows)
            for (const Listed& l : *m_windows)
                l.window->Hide();
    }
}
