// The views, selection shells and tool-box controllers of the plug-in are built beside this
// part of it; until then their slot functions handle nothing and their factories make none
// (the framework takes a none registration and a none view).
#pragma once

#include "dqa/host/fw/FwController.h"
#include "dqa/host/fw/FwFactory.h"
#include "dqa/host/fw/FwSlot.h"

void PendingViewExec(FwShell* shell, FwRequest& request);
void PendingViewState(FwShell* shell, FwSlotStateSet& states);
FwViewShell* CreateDesignViewShell(FwViewFrame* frame, FwViewShell* previous);
