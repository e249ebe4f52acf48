/*
 * Keeps an editable box of table and query names in step with one query document. Fill reloads the
 * names, State takes over the text it is handed, and Select sends the text in the box to slot
 * 12139. The document is bound once, in the constructor, and checked through GetDocument at each
 * fill, as it may have gone by then.
 */
#include "dqa/DqaTableBox.h"

#include "dqa/DqaBoxControl.h"
#include "dqa/DqaQueryDocSh.h"
#include "dqa/host/fw/FwApp.h"
#include "gui/app/KeyEvent.h"

namespace
{
constexpr WinBits kEditable = 0x0800;
} // namespace

DqaTableBox::DqaTableBox(Window* parent, WinBits winBits)
    : ComboBox(parent, winBits | kEditable), m_document(DqaCurrentQueryDocument())
{
    const Size m = parent ? parent->GetTextSize(String("m")) : GetTextSize(String("m"));
    SetSizePixel(Size(18 * m.Width(), 6 * m.Height()));
    Fill();
}

DqaTableBox::~DqaTableBox() = default;

DqaQueryDocSh* DqaTableBox::GetDocument() const
{
    // The box outlives no document it shows: one that went is none.
    return m_document && FwApp::Get().OwnsDocument(m_document) ? m_document : nullptr;
}

void DqaTableBox::Fill()
{
    DqaQueryDocSh* document = GetDocument();
    if (!document)
    {
        Disable();
        return;
    }
    Clear();
    document->FillTableNames(m_names);
    for (ULONG i = 0; i < m_names.Count(); ++i)
        InsertEntry(*m_names.GetObject(i));
    // Clearing and refilling must not lose the shown text, so the last one State received is put
    // back.
    SetText(m_current);
    Enable();
}

void DqaTableBox::State(const FwItem* item)
{
    if (!FwApp::Get().GetCurrentShell())
    {
        Disable();
        return;
    }
    const auto* text = dynamic_cast<const FwStringItem*>(item);
    m_current = text ? text->GetValue() : String();
    SetText(m_current);
    Enable();
}

void DqaTableBox::Select()
{
    // Moving through the list with the keys sends nothing yet; the choice goes out once it is
    // made.
    if (IsTravelSelect())
        return;
    if (!FwApp::Get().GetCurrentShell())
    {
        Disable();
        return;
    }
    Enable();
    DqaSendBoxChoice(12139, GetText(), 0);
}

void DqaTableBox::GetFocus()
{
    ComboBox::GetFocus();
    m_focused = true;
    m_restore = GetText();
}

void DqaTableBox::LoseFocus()
{
    m_focused = false;
    ComboBox::LoseFocus();
}

void DqaTableBox::KeyInput(const KeyEvent& event)
{
    switch (event.GetKeyCode().GetCode())
    {
    case KEY_RETURN:
        Select();
        return;
    case KEY_ESCAPE:
        SetText(m_restore);
        DqaFocusCurrentFrame();
        return;
    default:
        ComboBox::KeyInput(event);
    }
}
