// The tool-bar box of tables and queries (slot 12139, ".SelectTable"): an editable combo box
// over the bound query document's table and query names. Return sends the text, Escape brings
// back the text it had when it got the focus.
#pragma once

#include "dqa/DqaItems.h"
#include "gui/controls/ListBox.h"

class DqaQueryDocSh;

class DqaTableBox : public ComboBox
{
public:
    DqaTableBox(Window* parent, WinBits winBits);
    ~DqaTableBox() override;

    void Fill();
    void State(const FwItem* item);
    void Select() override;
    void GetFocus() override;
    void LoseFocus() override;
    void KeyInput(const KeyEvent& event) override;
    DqaQueryDocSh* GetDocument() const;
    const String& GetCurrentText() const { return m_current; }

private:
    DqaStringList m_names;
    String m_current;
    String m_restore;
    DqaQueryDocSh* m_document;
    bool m_focused = false;
};
