/*
 * Maps a flag to the pair of functions that create a page and name its slots, without creating
 * anything itself.
 */
#include "dqa/host/fw/FwAttrPages.h"

#include "dqa/host/fw/FwAttrPage.h"
#include "dqa/host/fw/FwNumberFormatPage.h"

BOOL FwGetAttrPage(USHORT flag, FwTabPageCreate& create, FwTabPageRanges& ranges)
{
    switch (flag)
    {
    case FW_ATTRPAGE_CHARACTER:
        create = &FwCharAttrPage::Create;
        ranges = &FwCharAttrPage::GetRanges;
        return TRUE;
    case FW_ATTRPAGE_NUMBER:
        create = &FwNumberFormatPage::Create;
        ranges = &FwNumberFormatPage::GetRanges;
        return TRUE;
    case FW_ATTRPAGE_JUSTIFY:
        create = &FwJustifyPage::Create;
        ranges = &FwJustifyPage::GetRanges;
        return TRUE;
    default:
        // Flags are compared as whole values, so a combination such as 3 ends here with both
        // pointers cleared.
        create = nullptr;
        ranges = nullptr;
        return FALSE;
    }
}
