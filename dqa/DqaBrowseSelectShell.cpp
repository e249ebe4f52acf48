/*
 * Passes slot requests and state queries from static entry points to the virtual methods of the
 * shell concerned. The edit shell handles 12119 itself by running the column format dialog and
 * leaves other requests to the base class. The dialog's result goes to the document, and the
 * window is then repainted.
 */
#include "dqa/DqaBrowseSelectShell.h"

#include "dqa/DqaBrowseWin.h"
#include "dqa/DqaColumnFormatDlg.h"
#include "dqa/DqaItems.h"
#include "dqa/DqaQueryDocSh.h"
#include "dqa/host/fw/FwApp.h"
#include "dqa/host/fw/FwItemSet.h"
#include "dqa/host/fw/FwSlot.h"
#include "gui/app/MessBox.h"

DqaBrowseSelectShell::DqaBrowseSelectShell(DqaBrowseWin& window, FwItemPool* pool, USHORT interfaceId)
    : m_window(window), m_interfaceId(interfaceId)
{
    SetPool(pool);
}

FwInterface* DqaBrowseSelectShell::GetInterface() const
{
    return FwApp::Get().GetInterface(m_interfaceId);
}

void DqaBrowseSelectShell::Execute(FwShell* shell, FwRequest& request)
{
    // A shell of another class fails the cast and the request is left untouched.
    if (auto* self = dynamic_cast<DqaBrowseSelectShell*>(shell))
        self->ExecuteSlot(request);
}

void DqaBrowseSelectShell::GetState(FwShell* shell, FwSlotStateSet& states)
{
    if (auto* self = dynamic_cast<DqaBrowseSelectShell*>(shell))
        self->GetSlotState(states);
}

void DqaBrowseSelectShell::ExecuteSlot(FwRequest& request)
{
    if (request.GetSlotId() == 12101)
        request.SetDone();
}

void DqaBrowseSelectShell::GetSlotState(FwSlotStateSet&) {}

USHORT DqaBrowseEditSelectShell::GetFormatPages(USHORT columnKind)
{
    // Kinds 0, 1 and 7 give 1 | 4 = 5; another kind adds 2 and gives 7.
    USHORT pages = DQA_FORMAT_PAGE_FONT | DQA_FORMAT_PAGE_ALIGN;
    if (columnKind != 7 && columnKind != 1 && columnKind != 0)
        pages |= DQA_FORMAT_PAGE_NUMBER;
    return pages;
}

void DqaBrowseEditSelectShell::FormatColumn()
{
    const uint16_t column = GetWindow().GetAttributeColumn();
    // Column 0 means that no data column has been current since the last refresh.
    const FwItemSet* source = column ? m_document.GetColumn(column) : nullptr;
    if (!source)
        return;
    // The dialog works on a copy, so Cancel leaves the document's set as it was.
    FwItemSet copy(*source);
    const auto* kind = dynamic_cast<const DqaColumnKindItem*>(copy.Get(DQA_WHICH_COLUMN_KIND));
    // A set without a kind item counts as kind 0 and gets no number page.
    DqaColumnFormatDlg dialog(&GetWindow(), copy, GetFormatPages(kind ? kind->GetValue() : 0),
                              m_document.GetNumberFormatter());
    if (FwApp::Get().ExecuteDialog(dialog) != RET_OK)
        return;
    m_document.SetColumnAttributes(dialog.GetOutputItemSet(), column);
    GetWindow().Invalidate();
}

void DqaBrowseEditSelectShell::ExecuteSlot(FwRequest& request)
{
    if (request.GetSlotId() == 12119)
    {
        FormatColumn();
        request.SetDone();
        return;
    }
    DqaBrowseSelectShell::ExecuteSlot(request);
}

void DqaBrowseEditSelectShell::GetSlotState(FwSlotStateSet& states)
{
    // Only slots the framework asked about are answered.
    for (USHORT slot : states.GetAsked())
        if (slot == 12119 && GetWindow().GetCurColumnId() == 0)
            states.DisableItem(12119);
}
