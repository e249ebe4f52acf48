// What waits on the system dialogs, which are not built yet: the library's file dialog. This is
// the one place it stands, doing the least it honestly can until the dialogs replace it.
#include "gui/app/Application.h"

// No file dialog can be made yet: the caller gets none.
FileDialog* Application::CreateFileDialog(Window*, WinBits)
{
    return nullptr;
}
