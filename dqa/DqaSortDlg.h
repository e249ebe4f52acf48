// The sort dialog of the browse view: up to three sort columns, each ascending or descending,
// read from the statement's sort order and written back as the ORDER BY part.
#pragma once

#include "dqa/DqaDialogRows.h"
#include "gui/app/Dialog.h"

#include <memory>

class DqaSqlStatement;
class FixedText;
class ListBox;

class DqaSortDlg : public ModalDialog
{
public:
    DqaSortDlg(Window* parent, DqaSqlStatement* statement);
    ~DqaSortDlg() override;

    // " ORDER BY ..." of the rows up to the first without a field, empty when there is none.
    String BuildOrderBy() const;

    LONG FieldSelected(ListBox* list);

    ListBox& GetFieldList(USHORT row) { return *m_fields[row]; }
    ListBox& GetOrderList(USHORT row) { return *m_orders[row]; }
    OKButton& GetOKButton() { return *m_buttons.m_ok; }

private:
    void Cascade();
    bool HasField(USHORT row) const { return DqaHasField(*m_fields[row]); }

    DqaSqlStatement* m_statement;
    std::unique_ptr<ListBox> m_fields[3];
    std::unique_ptr<ListBox> m_orders[3];
    std::unique_ptr<FixedText> m_texts[6];
    DqaDialogButtons m_buttons;
};
