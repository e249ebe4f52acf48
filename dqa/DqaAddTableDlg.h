// The modeless dialog that adds tables to the graphic design: a list of data sources (the
// document's own first) and the tables of the chosen one; the dialog stays open for more.
#pragma once

#include "gui/app/Dialog.h"
#include "gui/controls/Button.h"
#include "gui/controls/FixedCtrl.h"
#include "gui/controls/ListBox.h"

class DqaQueryDesignWin;
class DqaQueryDocSh;

class DqaAddTableDlg : public ModelessDialog
{
public:
    DqaAddTableDlg(DqaQueryDesignWin& design, DqaQueryDocSh& document);
    ~DqaAddTableDlg() override;

    ListBox& GetSourceList() { return m_sources; }
    ListBox& GetTableList() { return m_tables; }
    PushButton& GetAddButton() { return m_add; }
    // Empty for the document's own data source.
    const String& GetChosenSource() const { return m_chosen; }

    BOOL Close() override;
    LONG SourceSelected(ListBox*);
    LONG AddHdl(void*);
    LONG CloseHdl(void*);

private:
    void FillTables();

    DqaQueryDesignWin& m_design;
    DqaQueryDocSh& m_document;
    FixedText m_sourceText;
    ListBox m_sources;
    FixedText m_tableText;
    ListBox m_tables;
    PushButton m_add;
    PushButton m_close;
    String m_chosen;
    USHORT m_sourcePos = 0;
};
