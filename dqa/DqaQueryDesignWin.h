// The graphic design view's window: the join view above, a splitter, the field grid below and
// the join view's scroll bars. It reads the document's statement into the design, shows what the
// reading could not take in the plug-in's boxes, and composes the statement back.
#pragma once

#include "dqa/DqaAddTableDlg.h"
#include "dqa/DqaDesignGridWin.h"
#include "dqa/DqaDesignModel.h"
#include "dqa/DqaJoinView.h"
#include "dqa/host/fw/FwTabBar.h"
#include "gui/app/Window.h"
#include "gui/controls/ScrollBar.h"
#include "gui/controls/Splitter.h"

#include <memory>

class DqaQueryDocSh;

class DqaQueryDesignWin : public Window
{
public:
    DqaQueryDesignWin(Window* parent, DqaQueryDocSh& document);
    ~DqaQueryDesignWin() override;

    DqaDesignModel& GetModel() { return m_model; }
    DqaJoinView& GetJoinView() { return m_joinView; }
    DqaDesignGridWin& GetGrid() { return m_grid; }
    Splitter& GetSplitter() { return m_splitter; }
    FwTabBar& GetTabBar() { return m_tabBar; }
    // The result of the last request to the framework to show another view.
    BOOL GetLastSwitchResult() const { return m_lastSwitch; }
    LONG GetSplitPos() const { return m_splitPos; }

    // Reads the document's statement into the design and shows the reading's boxes.
    void InitFromParseTree();
    // The design read again after the document's statement changed.
    void Rebuild();
    void ClearDesign();
    // Composes the statement; a changed one becomes the document's text.
    void UpdateSql();
    void Layout(LONG split);
    // A table window for the table, with its qualifier and the alias the design derives.
    void AddTable(const String& qualifier, const String& table);
    void OpenAddTable();
    void CloseAddTable();
    // The dialog's own close: it goes once its handler has returned.
    void RequestCloseAddTable();
    DqaAddTableDlg* GetAddTable() const { return m_addTable.get(); }
    // An open dialog is made again, so that it shows the data sources and tables as they are now.
    void ReopenAddTable();

    void Resize() override;

private:
    LONG SplitHdl(Splitter* splitter);
    LONG ScrollHdl(ScrollBar* bar);
    LONG CloseAddTableHdl(void*);
    LONG TabSelectHdl(FwTabBar* bar);
    // Editing ends, the statement is composed and the framework is asked for the page's view.
    void SwitchView(USHORT pageId);
    void ShowReaderBoxes(const std::vector<USHORT>& messages, bool nativeWarning);

    DqaQueryDocSh& m_document;
    DqaDesignModel m_model;
    DqaJoinView m_joinView;
    Splitter m_splitter;
    DqaDesignGridWin m_grid;
    ScrollBar m_hScroll;
    ScrollBar m_vScroll;
    FwTabBar m_tabBar;
    BOOL m_lastSwitch = FALSE;
    std::unique_ptr<DqaAddTableDlg> m_addTable;
    ULONG m_closeEvent = 0;
    LONG m_splitPos = -1;
    LONG m_scrollWidth = 16;
    LONG m_scrollHeight = 16;
};
