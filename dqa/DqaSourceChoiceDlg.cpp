/*
 * Shows a list of names and returns the one chosen. The constructor splits the given text into
 * entries and selects the first; a double click ends the dialog just as OK would. After the dialog
 * has closed with RET_OK the caller fetches the name with GetSelected, which is empty if nothing
 * is selected.
 */
#include "dqa/DqaSourceChoiceDlg.h"

#include "dqa/DqaOptionLists.h"
#include "gui/app/MessBox.h"
#include "gui/controls/Button.h"
#include "gui/controls/FixedCtrl.h"
#include "gui/controls/ListBox.h"

DqaSourceChoiceDlg::DqaSourceChoiceDlg(Window* parent, const String& entries)
    : ModalDialog(parent, WB_MOVEABLE | WB_CLOSEABLE)
{
    SetText(String("Choose a Data Source"));
    SetPosPixel(Point(120, 120));
    SetOutputSizePixel(Size(320, 250));
    m_group = std::make_unique<GroupBox>(this);
    m_group->SetPosSizePixel(Point(8, 4), Size(210, 236));
    m_list = std::make_unique<ListBox>(this, WB_BORDER);
    m_list->SetPosSizePixel(Point(16, 20), Size(194, 210));
    // Entries keep the order of the text, so the caller decides which one is selected at the
    // start.
    for (const String& entry : SplitDqaList(entries))
        m_list->InsertEntry(entry);
    // An empty list has no position 0 to select.
    if (m_list->GetEntryCount())
        m_list->SelectEntryPos(0);
    m_list->SetDoubleClickHdl(Link::Create<&DqaSourceChoiceDlg::DoubleClicked>(this));
    m_ok = std::make_unique<OKButton>(this);
    m_ok->SetPosSizePixel(Point(226, 10), Size(86, 26));
    m_cancel = std::make_unique<CancelButton>(this);
    m_cancel->SetPosSizePixel(Point(226, 42), Size(86, 26));
    m_help = std::make_unique<HelpButton>(this);
    m_help->SetPosSizePixel(Point(226, 80), Size(86, 26));
    // Shown together at the end, once the controls are placed and the list is filled.
    for (Window* w : std::initializer_list<Window*>{m_group.get(), m_list.get(), m_ok.get(), m_cancel.get(),
                                                    m_help.get()})
        w->Show();
}

DqaSourceChoiceDlg::~DqaSourceChoiceDlg() = default;

String DqaSourceChoiceDlg::GetSelected() const
{
    // Asks for the count first, so that no selection gives a plain empty string.
    return m_list->GetSelectEntryCount() ? m_list->GetSelectEntry() : String();
}

LONG DqaSourceChoiceDlg::DoubleClicked(ListBox*)
{
    // A double click that hits no entry leaves the dialog open and returns 0 as not handled.
    if (!m_list->GetSelectEntryCount())
        return 0;
    EndDialog(RET_OK);
    return 1;
}
