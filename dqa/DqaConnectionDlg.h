// The data-source dialog: the data sources of the settings in a list, with buttons to make a new
// one, edit, delete, choose the table of an ODBC source, and pick one.
#pragma once

#include "dqa/DqaDatabasesConfig.h"
#include "gui/app/Dialog.h"

#include <memory>

class CancelButton;
class DqaObject;
class FwItemSet;
class GroupBox;
class HelpButton;
class ListBox;
class OKButton;
class PushButton;

class DqaConnectionDlg : public ModalDialog
{
public:
    // preset: the entry to select; empty for the data source chosen last.
    DqaConnectionDlg(Window* parent, const String& preset, DqaObject* object);
    ~DqaConnectionDlg() override;

    // The selected entry's name, "Address" for the address book's entry; empty for none.
    String GetSelectedName() const;
    const String& GetConnectString() const { return m_connect; }
    // The name a new data source is proposed under: the base text and the next free number.
    String MakeNewName() const;

    ListBox& GetList() { return *m_list; }
    OKButton& GetOKButton() { return *m_ok; }
    PushButton& GetNewButton() { return *m_new; }
    PushButton& GetEditButton() { return *m_edit; }
    PushButton& GetDeleteButton() { return *m_delete; }
    PushButton& GetTableButton() { return *m_table; }

    void FillList(const String& name);
    LONG Selected(ListBox* list);
    LONG DoubleClicked(ListBox* list);
    LONG NewClicked(PushButton* button);
    LONG EditClicked(PushButton* button);
    LONG DeleteClicked(PushButton* button);
    LONG TableClicked(PushButton* button);
    LONG OkClicked(OKButton* button);
    LONG CancelClicked(CancelButton* button);

    // Shift, Ctrl and Alt with a double click on the dialog show the version.
    void MouseButtonDown(const MouseEvent& event) override;

private:
    // Runs the property dialog over the set; TRUE on OK with its changes put into the set.
    BOOL RunProperties(FwItemSet& set);
    // An ODBC source needs a table: asks to choose one when it has none.
    BOOL ValidateDataSource(FwItemSet& set);
    BOOL ChooseTable(FwItemSet& set, const String* current);
    // Stores the set's string under the name; a name that cannot be a key is refused with a box.
    BOOL Store(const String& name, const FwItemSet& set);
    String SelectedEntryText() const;

    DqaDatabasesConfig m_config;
    DqaObject* m_object;
    String m_connect;
    std::unique_ptr<GroupBox> m_group;
    std::unique_ptr<ListBox> m_list;
    std::unique_ptr<OKButton> m_ok;
    std::unique_ptr<CancelButton> m_cancel;
    std::unique_ptr<PushButton> m_new, m_edit, m_delete, m_table;
    std::unique_ptr<HelpButton> m_help;
};

// The name shown for a data source ("Address" as the address book's title) and back.
String DqaShownSourceName(const String& name);
String DqaStoredSourceName(const String& shown);
