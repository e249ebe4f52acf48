// What the installer's later pages will do, kept in this one place and done plainly for now:
// the module page, and the run itself over the setup engine.
#pragma once

#include "gui/app/Dialog.h"
#include "gui/controls/Button.h"
#include "gui/controls/Edit.h"
#include "gui/controls/FixedCtrl.h"
#include "setup/ui/SetupRecord.h"
#include "tools/text/String.h"

class KoEnvironment;
class KoModule;

// The module page: the modules to be installed, Next and Back.
class PendingModulePage : private SetupRecord, public ModelessDialog
{
public:
    PendingModulePage(Window* parent, const String& title, KoModule* root, ULONG nextEvent, ULONG backEvent);
    ~PendingModulePage() override;
    BOOL Close() override;

    FixedText m_list;
    PushButton m_next, m_back;

private:
    LONG ButtonHdl(Button* button);
    ULONG m_nextEvent;
    ULONG m_backEvent;
};
