// What the installer's later pages will do, kept in this one place and done plainly for now:
// the module page, the path entry for another medium, and the run itself over the setup engine.
#pragma once

#include "gui/app/Dialog.h"
#include "gui/controls/Button.h"
#include "gui/controls/Edit.h"
#include "gui/controls/FixedCtrl.h"
#include "setup/ui/SetupRecord.h"
#include "tools/text/String.h"

class KoEnvironment;
class KoModule;

// Asks for a directory; 1 with the chosen path, 0 when cancelled.
SHORT RunPathEntry(Window* parent, const String& title, const String& prompt, String& path);

// PendingPathEntry::Execute after the skip button.
inline constexpr SHORT PATHENTRY_SKIP = 100;

// A path with OK and Cancel; for a file still missing, the file's line and a skip button.
class PendingPathEntry : private SetupRecord, public ModalDialog
{
public:
    PendingPathEntry(Window* parent, const String& title, const String& prompt, const String& path);
    void ShowSkip(const String& missingFile);

    FixedText m_prompt;
    Edit m_path;
    OKButton m_ok;
    CancelButton m_cancel;
    PushButton m_skip;
    FixedText m_missing;

private:
    LONG SkipHdl(Button*);
};
