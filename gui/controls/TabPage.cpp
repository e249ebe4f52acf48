#include "gui/controls/TabPage.h"

#include "gui/controls/Control.h"

TabPage::TabPage(Window* parent, WinBits winBits) : Window(WINDOW_TABPAGE, parent, winBits) {}

TabPage::TabPage(Window* parent, const ResId& id) : Window(parent, ControlResId(id, WINDOW_TABPAGE)) {}

TabPage::~TabPage() = default;

void TabPage::ActivatePage() {}

void TabPage::DeactivatePage() {}
