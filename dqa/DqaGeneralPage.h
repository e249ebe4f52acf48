// The general page of a data source: its name, the driver type (the types the engine has), the
// data source proper with a browse button, and the table. Choosing a type switches the driver
// page of the dialog.
#pragma once

#include "dqa/host/fw/FwTabPage.h"

#include <memory>
#include <vector>

class DqaDataSourceTabDlg;
class Edit;
class ListBox;
class PushButton;

class DqaGeneralPage : public FwTabPage
{
public:
    DqaGeneralPage(Window* parent, const FwItemSet& set);
    ~DqaGeneralPage() override;
    static FwTabPage* Create(Window* parent, const FwItemSet& set);

    void Reset(const FwItemSet& set) override;
    BOOL FillItemSet(FwItemSet& set) override;

    // The driver types the list offers: type, shown name, position in the full list plus 1.
    struct DriverEntry
    {
        String type;
        String shown;
        USHORT number;
    };
    const std::vector<DriverEntry>& GetDriverEntries() const { return m_drivers; }
    USHORT GetTypeNumber() const { return m_typeNumber; }
    void SwitchDriverPage(USHORT number);

    Edit& GetNameEdit() { return *m_name; }
    ListBox& GetTypeList() { return *m_types; }
    Edit& GetSourceEdit() { return *m_source; }
    Edit& GetTableEdit() { return *m_table; }
    PushButton& GetBrowseButton() { return *m_browse; }

    LONG TypeSelected(ListBox* list);
    LONG NameChanged(Edit* edit);
    LONG Browse(PushButton* button);

private:
    DqaDataSourceTabDlg* Dialog() const;
    const DriverEntry* SelectedEntry() const;
    // A chosen source; the name follows it while the user has not typed one.
    void TakeSource(const String& source, const String& name);

    std::unique_ptr<Edit> m_name;
    std::unique_ptr<ListBox> m_types;
    std::unique_ptr<Edit> m_source;
    std::unique_ptr<PushButton> m_browse;
    std::unique_ptr<Edit> m_table;
    std::vector<DriverEntry> m_drivers;
    USHORT m_typeNumber = 0;
    String m_shownName, m_shownSource, m_shownTable;
    USHORT m_shownType = 0xFFFF;
};
