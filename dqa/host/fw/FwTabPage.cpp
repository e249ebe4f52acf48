#include "dqa/host/fw/FwTabPage.h"

FwTabPage::FwTabPage(Window* parent, const FwItemSet& set) : TabPage(parent), m_set(set) {}

FwTabPage::~FwTabPage() = default;

LONG FwTabPage::ControlChanged(void*)
{
    m_modified = TRUE;
    return 0;
}
