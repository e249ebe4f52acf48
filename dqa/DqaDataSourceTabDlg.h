// The property dialog of one data source: the general page (name, type, data source, table)
// and one driver page chosen by the type, over an item set of the connection-string keys.
#pragma once

#include "dqa/host/fw/FwTabDialog.h"

class DqaGeneralPage;

inline constexpr USHORT DQA_PAGE_GENERAL = 15500;
inline constexpr USHORT DQA_PAGE_ODBC = 15501;
inline constexpr USHORT DQA_PAGE_TEXT = 15502;
inline constexpr USHORT DQA_PAGE_DBF = 15503;
inline constexpr USHORT DQA_PAGE_PLAIN = 15504;
inline constexpr USHORT DQA_PAGE_FETCH_CHARSET = 15505;
inline constexpr USHORT DQA_PAGE_FETCH = 15506;

class DqaDataSourceTabDlg : public FwTabDialog
{
public:
    DqaDataSourceTabDlg(Window* parent, const FwItemSet& set);
    ~DqaDataSourceTabDlg() override;

    // The driver page of a type number (its position in the general page's type list); 0 for
    // none.
    static USHORT GetDriverPageId(USHORT typeNumber);
    // Adds one of the driver pages (any other id adds nothing) and remembers it.
    void AddDriverPage(USHORT pageId);
    // The driver page now added goes.
    void RemoveDriverPage();
    USHORT GetDriverPage() const { return m_driverPage; }

    // Whether the data source is a directory, shared by the pages (the browse button asks).
    BOOL GetDirectoryFlag() const { return m_directory; }
    void SetDirectoryFlag(BOOL directory) { m_directory = directory; }
    DqaGeneralPage* GetGeneralPage() const { return m_general; }
    void SetGeneralPage(DqaGeneralPage* page) { m_general = page; }

private:
    BOOL m_directory = FALSE;
    USHORT m_driverPage = 0;
    DqaGeneralPage* m_general = nullptr;
};
