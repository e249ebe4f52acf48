#include "gui/controls/LookHandler.h"

#include "gui/app/WinTranslate.h"
#include "gui/app/Window.h"
#include "gui/controls/Control.h"

namespace
{
void AfterLookPaint(Window* window)
{
    if (auto* control = dynamic_cast<Control*>(window))
        control->InvertFocusRect(window->GetForeignPS());
}
} // namespace

BOOL HandleLookControlMessage(Window* window, HWND hwnd, ULONG msg, MPARAM, MPARAM)
{
    switch (msg)
    {
    case WM_PAINT:
        TranslatePaint(window, hwnd, &AfterLookPaint);
        return FALSE;
    default:
        return FALSE;
    }
}
