// What a user's input does to the controls of a page, for tests that work pages directly: the
// text and the control's change report, a check box's click, a list entry chosen.
#pragma once

#include "gui/controls/Button.h"
#include "gui/controls/Edit.h"
#include "gui/controls/ListBox.h"

namespace fwtest
{
inline void Type(Window* window, const char* text)
{
    auto* edit = static_cast<Edit*>(window);
    edit->SetText(String(text));
    edit->SetModifyFlag();
    edit->Modify();
}

inline void Click(Window* window, BOOL check)
{
    auto* box = static_cast<CheckBox*>(window);
    box->Check(check);
    box->Click();
}

inline void Choose(Window* window, const char* entry)
{
    auto* list = static_cast<ListBox*>(window);
    list->SelectEntry(String(entry));
    list->Select();
}
} // namespace fwtest
