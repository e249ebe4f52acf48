// The table choice: the tables of a database in a list, one of them chosen.
#pragma once

#include "gui/app/Dialog.h"

#include <memory>

class DqdbDatabase;
class ListBox;
class OKButton;
class CancelButton;
class HelpButton;

class DqaTableChoiceDlg : public ModalDialog
{
public:
    // preset: the entry to select, or none.
    DqaTableChoiceDlg(Window* parent, DqdbDatabase* database, const String* preset);
    ~DqaTableChoiceDlg() override;

    String GetChosenTable() const;
    ListBox& GetTableList() { return *m_tables; }
    // Double click on a selected entry: ends the dialog with OK.
    LONG TableDoubleClicked(ListBox* list);

private:
    std::unique_ptr<ListBox> m_tables;
    std::unique_ptr<OKButton> m_ok;
    std::unique_ptr<CancelButton> m_cancel;
    std::unique_ptr<HelpButton> m_help;
};
