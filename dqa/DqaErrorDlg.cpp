/*
 * Turns a status record into a modal dialog. GetDqaErrorTexts reduces the record to strings and
 * one flag, the dialog's constructor lays them out as label and value pairs, and the details
 * button opens a second dialog with the engine's message. ShowDqaStatus drops the kinds that need
 * no dialog and runs the rest. The texts are taken once at construction, so a later change to the
 * record does not reach an open dialog.
 */
#include "dqa/DqaErrorDlg.h"

#include "dqa/host/fw/FwApp.h"
#include "gui/app/Application.h"
#include "gui/controls/Button.h"
#include "gui/controls/Edit.h"
#include "gui/controls/FixedCtrl.h"
#include "tools/containers/Rectangle.h"

namespace
{
// The labels of the odd fixed texts 1, 3, 5, 7 and 9.
const char* const kLabels[] = {"Status:", "Return code:", "State:", "Native error:", "Source:"};
} // namespace

String GetDqaReturnCodeName(LONG code)
{
    switch (code)
    {
    case DQDB_SUCCESS:
        return String("SUCCESS");
    case DQDB_SUCCESS_WITH_INFO:
        return String("SUCCESS_WITH_INFO");
    case DQDB_NO_DATA_FOUND:
        return String("NO_DATA_FOUND");
    case DQDB_ERROR:
        return String("ERROR");
    case DQDB_STILL_EXECUTING:
        return String("STILL_EXECUTING");
    // A code not listed gives an empty name, which leaves the value beside "Return code:" blank.
    default:
        return String();
    }
}

DqaErrorTexts GetDqaErrorTexts(const DqaStatus& status)
{
    DqaErrorTexts texts;
    const LONG kind = status.GetKind();
    if (kind == DQA_STATUS_INFO || kind == DQA_STATUS_ENGINE)
        texts.m_text = status.GetText();
    const DqdbStatus& engine = status.GetEngineStatus();
    texts.m_codeName = GetDqaReturnCodeName(engine.code);
    // Only these two codes let the engine's diagnostics through. With any other code the native
    // error shows 0 and the state, second text and details stay empty, whatever the engine record
    // holds.
    const bool reported = engine.code == DQDB_SUCCESS_WITH_INFO || engine.code == DQDB_ERROR;
    texts.m_native = String(reported ? engine.native : LONG(0));
    if (reported)
    {
        texts.m_state = engine.state;
        texts.m_second = engine.second;
        texts.m_details = engine.message;
    }
    texts.m_detailsEnabled = reported && engine.message.Len() > 0;
    return texts;
}

DqaErrorDlg::DqaErrorDlg(Window* parent, const DqaStatus& status)
    : ModalDialog(parent, WB_MOVEABLE | WB_CLOSEABLE), m_texts(GetDqaErrorTexts(status))
{
    SetText(String("Database error"));
    SetPosSizePixel(Point(100, 100), Size(420, 230));
    const String* values[] = {&m_texts.m_text, &m_texts.m_codeName, &m_texts.m_state, &m_texts.m_native,
                              &m_texts.m_second};
    // Even indexes are labels, odd ones values, and i / 2 is the row. Index 5 lies in row 2, so it
    // goes to x 130, y 200 - 60 = 140 and shows values[2], the state. The rows run from y 200 to
    // 80, which keeps them clear of the buttons at y 10.
    for (int i = 0; i < 10; ++i)
    {
        m_fixed[i] = std::make_unique<FixedText>(this);
        const LONG y = 200 - 30 * (i / 2);
        m_fixed[i]->SetPosSizePixel(Point(i % 2 ? 130 : 10, y), Size(i % 2 ? 270 : 110, 20));
        m_fixed[i]->SetText(i % 2 ? *values[i / 2] : String(kLabels[i / 2]));
        m_fixed[i]->Show();
    }
    m_ok = std::make_unique<OKButton>(this);
    m_ok->SetPosSizePixel(Point(10, 10), Size(90, 26));
    m_ok->Show();
    m_details = std::make_unique<PushButton>(this);
    m_details->SetPosSizePixel(Point(110, 10), Size(90, 26));
    m_details->SetText(String("Details..."));
    m_details->SetClickHdl(Link::Create<&DqaErrorDlg::ShowDetails>(this));
    m_details->Enable(m_texts.m_detailsEnabled);
    m_details->Show();
}

DqaErrorDlg::~DqaErrorDlg() = default;

LONG DqaErrorDlg::ShowDetails(PushButton* button)
{
    // The handler answers only for its own button and returns 0 for another one.
    if (button != m_details.get())
        return 0;
    DqaErrorDetailsDlg details(this, m_texts.m_details);
    FwApp::Get().ExecuteDialog(details);
    return 1;
}

DqaErrorDetailsDlg::DqaErrorDetailsDlg(Window* parent, const String& text)
    : ModalDialog(parent, WB_MOVEABLE | WB_CLOSEABLE)
{
    SetText(String("Details"));
    SetPosSizePixel(Point(120, 120), Size(400, 200));
    m_edit = std::make_unique<MultiLineEdit>(this);
    m_edit->SetPosSizePixel(Point(10, 50), Size(380, 140));
    m_edit->SetText(text);
    m_edit->SetReadOnly(TRUE);
    m_edit->Show();
    m_ok = std::make_unique<OKButton>(this);
    m_ok->SetPosSizePixel(Point(10, 10), Size(90, 26));
    m_ok->Show();
}

DqaErrorDetailsDlg::~DqaErrorDetailsDlg() = default;

void ShowDqaStatus(const DqaStatus& status)
{
    // Information records end here, so the DQA_STATUS_INFO case in GetDqaErrorTexts matters only
    // to callers that build the texts or the dialog directly.
    if (status.GetKind() == DQA_STATUS_OK || status.GetKind() == DQA_STATUS_INFO)
        return;
    const DqaStatus copy(status);
    DqaErrorDlg dialog(Application::GetAppWindow(), copy);
    FwApp::Get().ExecuteDialog(dialog);
}
