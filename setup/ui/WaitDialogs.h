// The notice shown while the installer works without returning to the message loop, and the
// question after an action of a run failed: retry it, ignore it, or stop.
#pragma once

#include "gui/app/Dialog.h"
#include "gui/controls/Button.h"
#include "gui/controls/FixedCtrl.h"
#include "gui/controls/FixedImage.h"
#include "setup/ui/SetupRecord.h"

class WaitDialog : private SetupRecord, public ModelessDialog
{
public:
    explicit WaitDialog(Window* parent);
    // Repaints the parent at once: its caller goes on working.
    ~WaitDialog() override;

    // Shows the text at once.
    void SetInfoText(const String& text);

    FixedIcon m_icon;
    FixedText m_text, m_static;

private:
    Window* m_parent;
};

// Results of ActionErrorDialog::Execute.
enum : SHORT
{
    ACTIONERROR_CANCEL = 0,
    ACTIONERROR_IGNORE = 1,
    ACTIONERROR_RETRY = 4
};

class ActionErrorDialog : private SetupRecord, public ModalDialog
{
public:
    explicit ActionErrorDialog(Window* parent);
    ~ActionErrorDialog() override;

    FixedIcon m_icon;
    FixedText m_text;
    PushButton m_retry, m_ignore;
    CancelButton m_cancel;

private:
    LONG RetryHdl(Button*);
    LONG IgnoreHdl(Button*);
};
