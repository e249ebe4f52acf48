/*
 * Implements the drop-down lists for choosing a target or a data source of the current query
 * document. The base class ties the box to its document, refills it when the document sends a
 * matching hint and sends the user's choice on Return; the derived classes supply Fill, State and
 * Restore. State takes the value coming from the framework, while GetFocus notes the selection
 * that Escape puts back. The document pointer is kept for the life of the box, so it must be
 * reached through GetDocument, which checks it first.
 */
#include "dqa/DqaSourceListBox.h"

#include "dqa/DqaBoxControl.h"
#include "dqa/DqaItems.h"
#include "dqa/DqaObject.h"
#include "dqa/DqaQueryDocSh.h"
#include "dqa/DqaResMgr.h"
#include "dqa/host/fw/FwApp.h"
#include "gui/app/KeyEvent.h"

namespace
{
constexpr WinBits kDropDownBits = 0x1C01;
} // namespace

// Does not fill the list: Fill belongs to the derived classes and cannot be reached by a virtual
// call from here. Their constructors call Start for it.
DqaSourceListBox::DqaSourceListBox(Window* parent, USHORT slotId, WinBits winBits, ULONG refillHint)
    : ListBox(parent, winBits | kDropDownBits), m_slotId(slotId), m_refillHint(refillHint),
      m_document(DqaCurrentQueryDocument())
{
}

DqaSourceListBox::~DqaSourceListBox() = default;

void DqaSourceListBox::Start()
{
    if (DqaQueryDocSh* document = GetDocument())
        StartListening(*document);
    // Measured in the parent's font if there is a parent. With an "m" of 8 by 16 pixels the box
    // becomes 144 by 96.
    const Size m = GetParent() ? GetParent()->GetTextSize(String("m")) : GetTextSize(String("m"));
    SetSizePixel(Size(18 * m.Width(), 6 * m.Height()));
    Fill();
}

// The document may have been closed since the box was made. The pointer is only handed to the
// application for comparison, and null comes back if it is no longer owned.
DqaQueryDocSh* DqaSourceListBox::GetDocument() const
{
    return m_document && FwApp::Get().OwnsDocument(m_document) ? m_document : nullptr;
}

void DqaSourceListBox::Select()
{
    DqaSendBoxChoice(m_slotId, GetSelectEntry(), 1);
}

void DqaSourceListBox::KeyInput(const KeyEvent& event)
{
    switch (event.GetKeyCode().GetCode())
    {
    case KEY_RETURN:
        // Returns without passing the key on, so the base list does not act on Return as well.
        Select();
        return;
    case KEY_ESCAPE:
        // The old selection is put back before the focus leaves the box.
        Restore();
        DqaFocusCurrentFrame();
        return;
    default:
        ListBox::KeyInput(event);
    }
}

void DqaSourceListBox::Notify(FwBroadcaster& broadcaster, const FwHint& hint)
{
    // Three tests: the hint is of exactly this type, its code shares a bit with m_refillHint, and
    // it comes from the box's own document. Once the document is gone GetDocument is null and no
    // sender matches.
    if (hint.Type() == &FwHint::CreateType && (hint.GetCode() & m_refillHint) &&
        &broadcaster == static_cast<FwBroadcaster*>(GetDocument()))
        Fill();
}

DqaTargetBox::DqaTargetBox(Window* parent, USHORT slotId, WinBits winBits)
    : DqaSourceListBox(parent, slotId, winBits, DQA_HINT_TARGETS)
{
    Start();
    // Start has already filled the list; the box opens with nothing selected.
    SetNoSelection();
}

void DqaTargetBox::Fill()
{
    DqaQueryDocSh* document = GetDocument();
    if (!document)
    {
        Disable();
        return;
    }
    DqaStringList names;
    document->FillTargetNames(names);
    Clear();
    for (ULONG i = 0; i < names.Count(); ++i)
        InsertEntry(*names.GetObject(i));
    // Clear has dropped the selection, so the remembered one is set again. It is a position: after
    // a refill it may stand for another name.
    if (m_remembered != LISTBOX_ENTRY_NOTFOUND)
        SelectEntryPos(m_remembered);
    Enable();
}

void DqaTargetBox::State(const FwItem* item)
{
    if (!FwApp::Get().GetCurrentShell())
    {
        Disable();
        return;
    }
    // An item of another type, or none, leaves the selection as it is, unlike in DqaDatabaseBox,
    // where it empties the current name.
    if (const auto* text = dynamic_cast<const FwStringItem*>(item))
        SelectEntry(text->GetValue());
    Enable();
}

void DqaTargetBox::GetFocus()
{
    ListBox::GetFocus();
    // Taken on entry, before the user moves through the list; both Restore and a refill go back to
    // it.
    m_remembered = GetSelectEntryPos();
}

void DqaTargetBox::LoseFocus()
{
    ListBox::LoseFocus();
}

void DqaTargetBox::Restore()
{
    if (m_remembered != LISTBOX_ENTRY_NOTFOUND)
        SelectEntryPos(m_remembered);
}

DqaDatabaseBox::DqaDatabaseBox(Window* parent, USHORT slotId, WinBits winBits)
    : DqaSourceListBox(parent, slotId, winBits, DQA_HINT_STATEMENT)
{
    Start();
}

void DqaDatabaseBox::Fill()
{
    DqaQueryDocSh* document = GetDocument();
    if (!document)
    {
        Disable();
        return;
    }
    Clear();
    const String names = document->GetDataSourceNames();
    // Without an owner the name stays empty and no entry is replaced by the title.
    const String addressBook = document->GetOwner() ? document->GetOwner()->GetAddressBookName() : String();
    USHORT start = 0;
    // Runs one step past the last character so that a final name without a ';' is taken too. For
    // "A;;B" the cuts at 1, 2 and 4 give "A", an empty piece that is skipped, and "B".
    for (USHORT i = 0; i <= names.Len(); ++i)
    {
        if (i < names.Len() && names[i] != ';')
            continue;
        const String name = names.Copy(start, static_cast<USHORT>(i - start));
        start = static_cast<USHORT>(i + 1);
        if (!name.Len())
            continue;
        // The address book shows under its title.
        InsertEntry(addressBook.Len() && name == addressBook ? DqaResString(15533) : name);
    }
    // Uses the name last delivered by State, since Clear has dropped the selection.
    SelectEntry(m_current);
    Enable();
}

void DqaDatabaseBox::State(const FwItem* item)
{
    if (!FwApp::Get().GetCurrentShell())
    {
        Disable();
        return;
    }
    const auto* text = dynamic_cast<const FwStringItem*>(item);
    // Kept in a member so that a later Fill can select it again.
    m_current = text ? text->GetValue() : String();
    SelectEntry(m_current);
    Enable();
}

void DqaDatabaseBox::GetFocus()
{
    ListBox::GetFocus();
    // Kept as text and not as a position, so it still finds its entry if a refill has moved it.
    m_restore = GetSelectEntry();
}

void DqaDatabaseBox::LoseFocus()
{
    ListBox::LoseFocus();
}

void DqaDatabaseBox::Restore()
{
    SelectEntry(m_restore);
}
