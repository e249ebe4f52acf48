// The error dialog of a status record: the engine's return code, state, native code and texts,
// with the engine's message behind the details button; and the details dialog itself.
#pragma once

#include "dqa/DqaStatus.h"
#include "gui/app/Dialog.h"

#include <memory>

class FixedText;
class MultiLineEdit;
class OKButton;
class PushButton;

// What the dialog shows of a record: fixed texts 2 (status text), 4 (code name), 6 (state),
// 8 (native code), 10 (second text), and whether the details button is enabled.
struct DqaErrorTexts
{
    String m_text;
    String m_codeName;
    String m_state;
    String m_native;
    String m_second;
    String m_details;
    BOOL m_detailsEnabled = FALSE;
};
DqaErrorTexts GetDqaErrorTexts(const DqaStatus& status);
// "SUCCESS", "SUCCESS_WITH_INFO", "NO_DATA_FOUND", "ERROR", "STILL_EXECUTING"; empty otherwise.
String GetDqaReturnCodeName(LONG code);

class DqaErrorDlg : public ModalDialog
{
public:
    DqaErrorDlg(Window* parent, const DqaStatus& status);
    ~DqaErrorDlg() override;

    const DqaErrorTexts& GetTexts() const { return m_texts; }
    // Click handler of push button 11.
    LONG ShowDetails(PushButton* button);

private:
    DqaErrorTexts m_texts;
    std::unique_ptr<FixedText> m_fixed[10];
    std::unique_ptr<OKButton> m_ok;
    std::unique_ptr<PushButton> m_details;
};

class DqaErrorDetailsDlg : public ModalDialog
{
public:
    DqaErrorDetailsDlg(Window* parent, const String& text);
    ~DqaErrorDetailsDlg() override;

private:
    std::unique_ptr<MultiLineEdit> m_edit;
    std::unique_ptr<OKButton> m_ok;
};

// Shows a copy of the record over the application window, except for kinds 20 and 21.
void ShowDqaStatus(const DqaStatus& status);
