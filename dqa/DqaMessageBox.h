// An error box of the plug-in whose resource text takes one argument in place of its first '#'.
#pragma once

#include "gui/app/MessBox.h"

// The text with its first '#' replaced by the argument (unchanged without one).
String SubstituteDqaArgument(const String& text, const String& argument);

class DqaMessageBox : public ErrorBox
{
public:
    DqaMessageBox(Window* parent, USHORT resId, const String& argument);
};

// Shows an error box with the text (style 0x10) over the application window, through the
// framework so that a scripted host can answer it.
SHORT ShowDqaErrorBox(const String& text);
// The DqaMessageBox of the resource with the argument, shown the same way.
SHORT ShowDqaMessageBox(USHORT resId, const String& argument);
