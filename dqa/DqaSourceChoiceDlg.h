// The choice among the data sources a driver knows by name: a list, OK and Cancel.
#pragma once

#include "gui/app/Dialog.h"

#include <memory>

class CancelButton;
class GroupBox;
class HelpButton;
class ListBox;
class OKButton;

class DqaSourceChoiceDlg : public ModalDialog
{
public:
    // entries: a ';'-list; the first is selected.
    DqaSourceChoiceDlg(Window* parent, const String& entries);
    ~DqaSourceChoiceDlg() override;

    String GetSelected() const;
    ListBox& GetList() { return *m_list; }
    LONG DoubleClicked(ListBox* list);

private:
    std::unique_ptr<GroupBox> m_group;
    std::unique_ptr<ListBox> m_list;
    std::unique_ptr<OKButton> m_ok;
    std::unique_ptr<CancelButton> m_cancel;
    std::unique_ptr<HelpButton> m_help;
};
