// The filter dialog of the browse view: up to three criteria (field, operator, value and, from
// the second row on, AND or OR), read from the statement's conditions and written back as the
// WHERE part of a new statement. In values "*" and "?" stand for "%" and "_".
#pragma once

#include "dqa/DqaDialogRows.h"
#include "gui/app/Dialog.h"

#include <memory>

class DqaSqlStatement;
class Edit;
class FixedText;
class ListBox;

class DqaFilterDlg : public ModalDialog
{
public:
    DqaFilterDlg(Window* parent, DqaSqlStatement* statement);
    ~DqaFilterDlg() override;

    // " WHERE ..." of the criteria, empty when the first row has no field.
    String BuildWhere() const;

    // Select handler of the field lists: the rows are enabled in a cascade.
    LONG FieldSelected(ListBox* list);

    ListBox& GetFieldList(USHORT row) { return *m_fields[row]; }
    ListBox& GetOperatorList(USHORT row) { return *m_operators[row]; }
    ListBox& GetConnectorList(USHORT row) { return *m_connectors[row]; } // rows 1 and 2
    Edit& GetValueEdit(USHORT row) { return *m_values[row]; }
    OKButton& GetOKButton() { return *m_buttons.m_ok; }

private:
    void Cascade();
    bool HasField(USHORT row) const { return DqaHasField(*m_fields[row]); }

    DqaSqlStatement* m_statement;
    std::unique_ptr<ListBox> m_fields[3];
    std::unique_ptr<ListBox> m_operators[3];
    std::unique_ptr<Edit> m_values[3];
    std::unique_ptr<ListBox> m_connectors[3]; // entry 0 unused
    std::unique_ptr<FixedText> m_texts[4];
    DqaDialogButtons m_buttons;
};
