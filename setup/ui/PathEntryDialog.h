// Asks for a path: where a carrier of the package is, or where another medium with a setup
// script lies. For a file still missing after a first prompt it names the file and offers to
// skip it.
#pragma once

#include "gui/app/Dialog.h"
#include "gui/controls/Button.h"
#include "gui/controls/Edit.h"
#include "gui/controls/FixedCtrl.h"
#include "gui/controls/FixedImage.h"
#include "setup/ui/SetupRecord.h"
#include "tools/containers/Pair.h"
#include "tools/text/String.h"

// PathEntryDialog::Execute: OK, Cancel, and the skip button.
inline constexpr SHORT PATHENTRY_OK = 1;
inline constexpr SHORT PATHENTRY_CANCEL = 0;
inline constexpr SHORT PATHENTRY_SKIP = 100;

class PathEntryDialog : private SetupRecord, public ModalDialog
{
public:
    // Centred across the parent at the position's height.
    PathEntryDialog(Window* parent, const Point& pos, const String& title, const String& prompt,
                    const String& path);
    ~PathEntryDialog() override;

    // The missing-file line and the skip button shown, the buttons in their resource order.
    void ShowSkip();
    void SetMissingFile(const String& fileName);
    // The path entered, after OK.
    const String& GetResultPath() const { return m_result; }

    LONG OnOK(Button*);
    LONG Browse(Button*);

    Edit m_path;
    PushButton m_browse;
    OKButton m_ok;

private:
    Point m_okHome;

public:
    CancelButton m_cancel;
    PushButton m_skip;
    FixedIcon m_icon;
    FixedText m_missing;
    FixedText m_text;
    FixedText m_prompt;

private:
    LONG SkipHdl(Button*);
    String m_missingTemplate;
    String m_result;
};
