// In-place editing of the tree control's entry texts.
#include "gui/app/Application.h"
#include "setup/ui/treelist/LboxEditWindow.h"
#include "setup/ui/treelist/LboxItems.h"
#include "setup/ui/treelist/TreeLboxControl.h"

BOOL TreeLboxControl::AskEditing(LboxEntry* entry, LboxEditSelection& selection)
{
    if (!EditingEntry(entry, selection))
        return FALSE;
    // The tree's selection is cleared only after EditingEntry has agreed, so a refused edit leaves
    // it alone.
    SelectAll(FALSE);
    return TRUE;
}

void TreeLboxControl::EditEntry(LboxEntry* entry)
{
    // The running edit must end before EditItem repoints m_editEntry and m_editItem, because
    // EditEnded stores the text through them.
    if (IsEditingActive())
        EndEditing(FALSE);
    // A null entry stands for the one at the cursor; EditAccelHdl relies on this.
    if (!entry)
        entry = m_impl->GetCursor();
    if (!entry)
        return;
    LboxItem* item = entry->GetItem(LBOXITEM_STRING);
    if (!item)
        return;
    LboxEditSelection selection;
    if (!AskEditing(entry, selection))
        return;
    MakeVisible(entry);
    EditItem(entry, item, selection);
}

void TreeLboxControl::RequestEdit(LboxEntry* entry, LboxItem* item, const Point&)
{
    if (!item || item->GetType() != LBOXITEM_STRING)
        return;
    if (IsEditingActive())
        EndEditing(FALSE);
    LboxEditSelection selection;
    if (!AskEditing(entry, selection))
        return;
    EditItem(entry, item, selection);
}

LONG TreeLboxControl::EditAccelHdl(Accelerator*)
{
    EditEntry(nullptr);
    return 0;
}

void TreeLboxControl::EnableEditByKey(BOOL on)
{
    if (on)
        m_ctlFlags |= LBOXCTL_EDITBYKEY;
    else
        m_ctlFlags &= ~LBOXCTL_EDITBYKEY;
    // Without the focus only the flag is recorded and the accelerator stays as it is.
    if (!HasFocus())
        return;
    // m_editAccelInstalled keeps InsertAccel's result, so an accelerator that was not inserted is
    // never removed and an installed one is not inserted twice.
    if (on && !m_editAccelInstalled)
        m_editAccelInstalled = Application::InsertAccel(&m_editAccel);
    else if (!on && m_editAccelInstalled)
    {
        Application::RemoveAccel(&m_editAccel);
        m_editAccelInstalled = FALSE;
    }
}

void TreeLboxControl::EndEditing(BOOL cancel)
{
    if (m_editWindow && !m_editWindow->IsEnded())
        m_editWindow->StopEditing(cancel);
    m_ctlFlags &= ~LBOXCTL_EDITING;
}

BOOL TreeLboxControl::IsEditCancelled() const
{
    // EditEndHdl only hides the window, so this can still be asked after the edit, until
    // EditEntryText deletes the window.
    return m_editWindow && m_editWindow->IsCancelled();
}

void TreeLboxControl::EditItem(LboxEntry* entry, LboxItem* item, const LboxEditSelection& selection)
{
    LboxEntryState* state = GetEntryState(entry);
    if (!state)
        return;
    if (state->IsSelected())
    {
        // Drawn unselected while it is edited, selected again in the view alone.
        m_impl->ShowCursor(FALSE);
        GetModel()->Select(this, entry, FALSE);
        m_impl->InvalidateEntry(entry);
        // Paints at once, while the entry still counts as unselected; a later paint would find it
        // selected again and draw the highlight.
        Update();
        GetModel()->Select(this, entry, TRUE);
        m_impl->ShowCursor(TRUE);
    }
    m_editEntry = entry;
    m_editItem = item;
    // GetTab and GetTabPos read the tab list, so it has to be current before the rectangle is
    // worked out.
    RecalcTabsIfDirty();
    const USHORT index = entry->GetItemPos(item);
    const LboxTab* tab = GetTab(index);
    const LboxItemSize* size = state->GetSize(index);
    if (!tab || !size)
        return;
    const LONG line = m_impl->GetEntryLine(entry);
    // With an entry height of 20 and an item height of 14, y is line + 3, and the rectangle spans
    // line to line + 19, the full entry.
    const LONG y = line + (static_cast<LONG>(m_entryHeight) - size->m_height) / 2;
    const LONG origin = GetMapMode().GetOrigin().X();
    const LONG x = GetTabPos(entry, tab) + origin;
    const Rectangle rect(Point(x - 2, y - 3),
                         Point(m_impl->GetOutputSize().Width() - 1, y + size->m_height - 1 + 3));
    EditEntryText(static_cast<LboxStringItem*>(item)->GetText(), rect, selection);
}

void TreeLboxControl::EditEntryText(const String& text, const Rectangle& rect,
                                    const LboxEditSelection& selection)
{
    delete m_editWindow;
    m_editWindow = nullptr;
    m_ctlFlags |= LBOXCTL_EDITING;
    // Cleared for each new edit, otherwise EditEndHdl would return at once and drop the text.
    m_ctlFlags &= ~LBOXCTL_ENDEDITING;
    m_impl->ShowCursor(FALSE);
    m_editWindow = new LboxEditWindow(this, rect.TopLeft(), rect.GetSize(), text,
                                      Link::Create<&TreeLboxControl::EditEndHdl>(this),
                                      Selection(selection.m_min, selection.m_max));
}

LONG TreeLboxControl::EditEndHdl(LboxEditWindow* edit)
{
    // The flag stays set until the next edit starts, so a repeated call, even one raised from
    // within Hide or GrabFocus, does not store the text twice.
    if (m_ctlFlags & LBOXCTL_ENDEDITING)
        return 0;
    m_ctlFlags |= LBOXCTL_ENDEDITING;
    // A cancelled edit takes the same path with its starting text.
    const String text = edit->IsCancelled() ? edit->GetStartText() : edit->GetText();
    EditEnded(text);
    edit->Hide();
    m_ctlFlags &= ~LBOXCTL_EDITING;
    GrabFocus();
    return 0;
}

void TreeLboxControl::EditEnded(const String& text)
{
    LboxEntry* entry = m_editEntry;
    if (!entry)
        return;
    // If EditedEntry declines, the old text stays, but the entry is still made current or selected
    // below.
    if (EditedEntry(entry, text))
        if (auto* item = static_cast<LboxStringItem*>(m_editItem))
        {
            item->SetText(text);
            GetModel()->InvalidateEntry(entry);
        }
    if (GetSelectionMode() == MULTIPLE_SELECTION)
        SetCurEntry(entry);
    else
        Select(entry, TRUE);
}
