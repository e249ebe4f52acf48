// A wait pointer for as long as the object lives: the window captures the mouse and shows the
// pointer; the destructor gives the old pointer back and releases the mouse.
#pragma once

#include "gui/app/Pointer.h"

class Window;

class DqaWaitPointer
{
public:
    // window: none for the application window (nothing happens without either).
    DqaWaitPointer(Window* window, PointerStyle style);
    DqaWaitPointer(const DqaWaitPointer&) = delete;
    DqaWaitPointer& operator=(const DqaWaitPointer&) = delete;
    ~DqaWaitPointer();

private:
    Window* m_window;
    Pointer m_saved;
};
