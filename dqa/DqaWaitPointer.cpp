/*
 * Captures the mouse before changing the pointer and undoes both in reverse order; a null m_window
 * tells the destructor there is nothing to undo.
 */
#include "dqa/DqaWaitPointer.h"

#include "gui/app/Application.h"
#include "gui/app/Window.h"

DqaWaitPointer::DqaWaitPointer(Window* window, PointerStyle style)
    : m_window(window ? window : Application::GetAppWindow())
{
    if (!m_window)
        return;
    m_window->CaptureMouse();
    m_saved = m_window->GetPointer();
    m_window->SetPointer(Pointer(style));
}

DqaWaitPointer::~DqaWaitPointer()
{
    if (!m_window)
        return;
    m_window->SetPointer(m_saved);
    m_window->ReleaseMouse();
}
