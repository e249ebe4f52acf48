// What the filter and sort dialogs share: field lists that begin with the no-field entry, and
// the OK, Cancel and Help buttons at the foot.
#pragma once

#include "gui/controls/Button.h"

#include <memory>

class DqaSqlStatement;
class ListBox;
class Window;

// The entry that stands for no column.
String DqaGetNoFieldText();
// The no-field entry, then every column name of the statement; the first entry selected.
void DqaFillFieldList(ListBox& list, DqaSqlStatement* statement);
// Whether the list stands on a column.
bool DqaHasField(const ListBox& list);

struct DqaDialogButtons
{
    // OK disabled without a statement.
    void Create(Window* dialog, bool enableOk);
    void Show();

    std::unique_ptr<OKButton> m_ok;
    std::unique_ptr<CancelButton> m_cancel;
    std::unique_ptr<HelpButton> m_help;
};
