// A modal dialog around one tab control: before it runs, the windows before the tab control
// become a header row above it and the windows after it rows of equal buttons below it.
#pragma once

#include "gui/app/Dialog.h"

#include <memory>

class FixedLine;

inline constexpr SHORT WINDOW_TABDIALOG = 371;

class TabDialog : public ModalDialog
{
public:
    TabDialog(Window* parent, WinBits winBits = WB_MOVEABLE | WB_CLOSEABLE);
    TabDialog(Window* parent, const ResId& id);
    ~TabDialog() override;

    SHORT Execute() override;

private:
    void ImplLayout();

    std::unique_ptr<FixedLine> m_line;
};
