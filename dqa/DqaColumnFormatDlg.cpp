/*
 * Offers a chosen subset of the framework's attribute pages as tabs. The constructor walks a fixed
 * table and adds the pages asked for; each page is set up later, in PageCreated, once it exists.
 * The formatter is borrowed, so it must stay valid until then.
 */
#include "dqa/DqaColumnFormatDlg.h"

#include "dqa/DqaResMgr.h"
#include "dqa/host/fw/FwAttrPage.h"
#include "dqa/host/fw/FwAttrPages.h"
#include "dqa/host/fw/FwNumberFormatPage.h"

namespace
{
struct PageOfFlag
{
    USHORT flag;
    USHORT id;
    const char* title;
};

// In the order the tabs show them.
const PageOfFlag kPages[] = {{FW_ATTRPAGE_CHARACTER, FW_PAGE_CHARACTER, "Font"},
                             {FW_ATTRPAGE_NUMBER, FW_PAGE_NUMBER, "Numbers"},
                             {FW_ATTRPAGE_JUSTIFY, FW_PAGE_JUSTIFY, "Alignment"}};
} // namespace

DqaColumnFormatDlg::DqaColumnFormatDlg(Window* parent, const FwItemSet& set, USHORT pages,
                                       FwNumberFormatter* formatter)
    : FwTabDialog(parent, set, DqaResString(15506)), m_formatter(formatter)
{
    for (const PageOfFlag& page : kPages)
    {
        FwTabPageCreate create = nullptr;
        FwTabPageRanges ranges = nullptr;
        // A page whose flag is not set, or for which the framework supplies no functions, is left
        // out silently.
        if ((pages & page.flag) && FwGetAttrPage(page.flag, create, ranges))
            AddTabPage(page.id, String(page.title), create, ranges);
    }
}

DqaColumnFormatDlg::~DqaColumnFormatDlg() = default;

void DqaColumnFormatDlg::PageCreated(USHORT id, FwTabPage& page)
{
    // The casts are unchecked and rely on each id keeping its page class.
    if (id == FW_PAGE_NUMBER)
        static_cast<FwNumberFormatPage&>(page).SetFormatter(m_formatter);
    else if (id == FW_PAGE_JUSTIFY)
        static_cast<FwJustifyPage&>(page).SetMode(3);
}
