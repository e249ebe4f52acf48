// The passive labels: a fixed text (its "~" marks a mnemonic that hands on to the next control)
// and a group box.
#pragma once

#include "gui/controls/Control.h"

class FixedText : public Control
{
public:
    FixedText(Window* parent, WinBits winBits = 0) : Control(WINDOW_FIXEDTEXT, parent, winBits) {}
    FixedText(Window* parent, const ResId& id) : Control(parent, ControlResId(id, WINDOW_FIXEDTEXT)) {}
    ~FixedText() override;
};

class GroupBox : public Control
{
public:
    GroupBox(Window* parent, WinBits winBits = 0) : Control(WINDOW_GROUPBOX, parent, winBits) {}
    GroupBox(Window* parent, const ResId& id) : Control(parent, ControlResId(id, WINDOW_GROUPBOX)) {}
    ~GroupBox() override;
};
