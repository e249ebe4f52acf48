// A horizontal groove: a dark line directly above a light one, centred in the window.
#pragma once

#include "gui/controls/Control.h"

class FixedLine : public Control
{
public:
    FixedLine(Window* parent) : Control(WINDOW_FIXEDLINE, parent, 0) {}
    ~FixedLine() override;

    void Paint(const Rectangle& rect) override;
    void Resize() override;
};
