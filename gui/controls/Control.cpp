#include "gui/app/WindowImpl.h"
#include "gui/controls/Control.h"

const ResId& ControlResId(const ResId& id, SHORT type)
{
    return WithClassType(id, static_cast<USHORT>(type));
}

Control::Control(Window* parent, WinBits winBits) : Window(WINDOW_CONTROL, parent, winBits) {}

Control::Control(Window* parent, const ResId& id) : Window(parent, ControlResId(id, WINDOW_CONTROL))
{
    ImplShowFromRes();
}

Control::Control(SHORT type, Window* parent, WinBits winBits) : Window(type, parent, winBits) {}

Control::~Control() = default;

void Control::ImplShowFromRes()
{
    if (Impl().WasResRead() && !(GetStyle() & WB_HIDE))
        Show();
}

void Control::GetFocus()
{
    m_getFocusHdl.Call(this);
    Window::GetFocus();
}

void Control::LoseFocus()
{
    m_loseFocusHdl.Call(this);
    Window::LoseFocus();
}
