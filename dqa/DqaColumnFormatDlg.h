// The column format dialog of the record browse view: the framework's tab dialog over a copy of
// one column's attributes with the standard attribute pages its flags choose (characters, number
// format, justification). The number page formats with the document's formatter.
#pragma once

#include "dqa/host/fw/FwTabDialog.h"

class FwNumberFormatter;

class DqaColumnFormatDlg : public FwTabDialog
{
public:
    // pages: DQA_FORMAT_PAGE_* bits; formatter: the document's (none leaves the number page empty).
    DqaColumnFormatDlg(Window* parent, const FwItemSet& set, USHORT pages, FwNumberFormatter* formatter);
    ~DqaColumnFormatDlg() override;

protected:
    void PageCreated(USHORT id, FwTabPage& page) override;

private:
    FwNumberFormatter* m_formatter;
};
