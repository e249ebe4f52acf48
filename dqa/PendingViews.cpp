/*
 * Gives the view slots empty handlers and a null view.
 */
#include "dqa/PendingViews.h"

void PendingViewExec(FwShell*, FwRequest&) {}

void PendingViewState(FwShell*, FwSlotStateSet&) {}

FwViewShell* CreateDesignViewShell(FwViewFrame*, FwViewShell*)
{
    return nullptr;
}
