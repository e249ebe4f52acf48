#include "gui/controls/TabPage.h"

#include "gui/controls/Control.h"
#include "gui/controls/TabControl.h"

namespace
{
void Forget(Window* window, const TabPage* page)
{
    if (window && window->GetType() == WINDOW_TABCONTROL)
        static_cast<TabControl*>(window)->ImplForgetTabPage(page);
}
} // namespace

TabPage::TabPage(Window* parent, WinBits winBits) : Window(WINDOW_TABPAGE, parent, winBits) {}

TabPage::TabPage(Window* parent, const ResId& id) : Window(parent, ControlResId(id, WINDOW_TABPAGE)) {}

// The tab controls do not own their pages: the one it belongs to, or one beside it, must not
// keep a page that is gone.
TabPage::~TabPage()
{
    Window* parent = GetParent();
    Forget(parent, this);
    if (parent)
        for (USHORT i = 0; i < parent->GetChildCount(); ++i)
            Forget(parent->GetChild(i), this);
}

void TabPage::ActivatePage() {}

void TabPage::DeactivatePage() {}
