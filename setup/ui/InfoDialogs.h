// The dialogs that show information and ask at most whether to go on: the welcome dialog, the
// readme and a module's selection note.
#pragma once

#include "gui/app/Dialog.h"
#include "gui/controls/Button.h"
#include "gui/controls/Edit.h"
#include "gui/controls/FixedCtrl.h"
#include "gui/controls/FixedImage.h"
#include "setup/ui/SetupRecord.h"
#include "tools/text/String.h"

// The readme's text as the dialog shows it: at most the 65530 characters a String holds, up
// to the first zero byte, without form feeds. FALSE when the file cannot be opened.
BOOL ReadReadmeText(const String& path, String& text);

class WelcomeDialog : private SetupRecord, public ModalDialog
{
public:
    WelcomeDialog(Window* parent, const String& title, const Point& pageOrigin, const Point& mainPos,
                  const Size& mainSize);
    ~WelcomeDialog() override;

    FixedIcon m_icon;
    FixedText m_text11, m_title, m_text13, m_text14, m_text15, m_text16, m_text17, m_text18;
    OKButton m_ok;
    CancelButton m_cancel;
    PushButton m_hidden;

private:
    LONG EndHdl(Button* button);
};

class ReadmeDialog : private SetupRecord, public ModalDialog
{
public:
    ReadmeDialog(Window* parent, const String& title, const String& directory);
    ~ReadmeDialog() override;

    MultiLineEdit m_text;
    OKButton m_ok;
    PushButton m_info;
    FixedIcon m_icon;
    FixedText m_label;

private:
    LONG InfoHdl(Button*);
};

class ModuleInfoDialog : private SetupRecord, public ModalDialog
{
public:
    ModuleInfoDialog(Window* parent, const String& title);
    ~ModuleInfoDialog() override;

    void SetInfoText(const String& text) { m_text.SetText(text); }

    FixedIcon m_icon;
    FixedText m_text;
    OKButton m_ok;
};
