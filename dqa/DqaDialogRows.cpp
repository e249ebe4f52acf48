/*
 * Fills and queries field lists whose first entry stands for no column, and lays out the row of
 * dialog buttons.
 */
#include "dqa/DqaDialogRows.h"

#include "dqa/DqaSqlStatement.h"
#include "gui/controls/ListBox.h"

String DqaGetNoFieldText()
{
    return String("- none -");
}

void DqaFillFieldList(ListBox& list, DqaSqlStatement* statement)
{
    list.InsertEntry(DqaGetNoFieldText());
    if (statement)
        for (const String& name : statement->GetAllColumnNames())
            list.InsertEntry(name);
    list.SelectEntryPos(0);
}

bool DqaHasField(const ListBox& list)
{
    // Position 0 is the no-field entry, so a column counts as chosen only from position 1 on.
    return list.GetSelectEntryCount() != 0 && list.GetSelectEntryPos() != 0;
}

void DqaDialogButtons::Create(Window* dialog, bool enableOk)
{
    m_ok = std::make_unique<OKButton>(dialog);
    m_ok->SetPosSizePixel(Point(10, 10), Size(90, 26));
    m_ok->Enable(enableOk ? TRUE : FALSE);
    m_cancel = std::make_unique<CancelButton>(dialog);
    m_cancel->SetPosSizePixel(Point(110, 10), Size(90, 26));
    m_help = std::make_unique<HelpButton>(dialog);
    m_help->SetPosSizePixel(Point(210, 10), Size(90, 26));
}

// Create must have run before, as the three pointers are empty until then.
void DqaDialogButtons::Show()
{
    m_ok->Show();
    m_cancel->Show();
    m_help->Show();
}
