/*
 * Builds the property dialog from a fixed general page and at most one remembered driver page. A
 * type number is mapped to a page id, and the id is looked up in a table of titles and create
 * functions.
 */
#include "dqa/DqaDataSourceTabDlg.h"

#include "dqa/DqaDriverPages.h"
#include "dqa/DqaGeneralPage.h"

namespace
{
struct PageInfo
{
    USHORT id;
    const char* title;
    FwTabPageCreate create;
};

const PageInfo kDriverPages[] = {
    {DQA_PAGE_ODBC, "ODBC", &DqaOdbcPage::Create},
    {DQA_PAGE_TEXT, "Text", &DqaTextPage::Create},
    {DQA_PAGE_DBF, "dBASE", &DqaDbfPage::Create},
    {DQA_PAGE_PLAIN, "Driver", &DqaPlainPage::Create},
    {DQA_PAGE_FETCH_CHARSET, "Options", &DqaFetchPage::CreateWithCharset},
    {DQA_PAGE_FETCH, "Options", &DqaFetchPage::Create},
};

// By position in the general page's type list: ODBC, DBF, WSQL, TXT, DB2, FMK.
const USHORT kPageOfType[] = {DQA_PAGE_ODBC, DQA_PAGE_DBF,           DQA_PAGE_PLAIN,
                              DQA_PAGE_TEXT, DQA_PAGE_FETCH_CHARSET, DQA_PAGE_FETCH};
} // namespace

DqaDataSourceTabDlg::DqaDataSourceTabDlg(Window* parent, const FwItemSet& set)
    : FwTabDialog(parent, set, String("Data Source Properties"), Size(400, 370))
{
    AddTabPage(DQA_PAGE_GENERAL, String("General"), &DqaGeneralPage::Create);
}

DqaDataSourceTabDlg::~DqaDataSourceTabDlg() = default;

// Type 4, TXT, gives DQA_PAGE_TEXT; 0 and 7 give 0. The numbering differs from GetDriverTypeIndex,
// whose list has TXT third, so the two must not be mixed.
USHORT DqaDataSourceTabDlg::GetDriverPageId(USHORT typeNumber)
{
    return typeNumber >= 1 && typeNumber <= std::size(kPageOfType) ? kPageOfType[typeNumber - 1] : 0;
}

// Only one page id is remembered, so call RemoveDriverPage before adding another, or the earlier
// page can no longer be removed through it.
void DqaDataSourceTabDlg::AddDriverPage(USHORT pageId)
{
    for (const PageInfo& page : kDriverPages)
        if (page.id == pageId)
        {
            AddTabPage(page.id, String(page.title), page.create);
            m_driverPage = pageId;
            return;
        }
}

void DqaDataSourceTabDlg::RemoveDriverPage()
{
    if (m_driverPage)
        RemoveTabPage(m_driverPage);
    m_driverPage = 0;
}
