// A page of a tab control: a dialog-like child window holding the page's controls. Attached to
// a page of a TabControl (TabControl::SetTabPage) it shows while that page is current.
#pragma once

#include "gui/app/Window.h"

inline constexpr SHORT WINDOW_TABPAGE = 369;

class TabPage : public Window
{
public:
    TabPage(Window* parent, WinBits winBits = 0);
    TabPage(Window* parent, const ResId& id);
    ~TabPage() override;

    virtual void ActivatePage();
    virtual void DeactivatePage();
};
