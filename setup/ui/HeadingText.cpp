/*
 * Both constructors end in NormalWeight(), which runs after the base class is built and so finds
 * its font.
 */
#include "setup/ui/HeadingText.h"

HeadingText::HeadingText(Window* parent, const ResId& id) : FixedText(parent, id)
{
    NormalWeight();
}

HeadingText::HeadingText(Window* parent, WinBits style) : FixedText(parent, style)
{
    NormalWeight();
}

HeadingText::~HeadingText() = default;

void HeadingText::NormalWeight()
{
    Font font = GetFont();
    // Lighter fonts keep their weight.
    if (font.GetWeight() <= WEIGHT_NORMAL)
        return;
    font.SetWeight(WEIGHT_NORMAL);
    SetFont(font);
}
