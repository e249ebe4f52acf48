// The text of the destination dialog's and the module page's figures and headings: a fixed text
// that shows a bold resource font in the normal weight.
#pragma once

#include "gui/controls/FixedCtrl.h"

class HeadingText : public FixedText
{
public:
    HeadingText(Window* parent, const ResId& id);
    HeadingText(Window* parent, WinBits style);
    ~HeadingText() override;

private:
    void NormalWeight();
};
