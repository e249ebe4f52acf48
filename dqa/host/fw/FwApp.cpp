/*
 * Holds the one application object of the framework and what hangs on it: registrations found by
 * id, the documents and view frames it deletes, and the boxes and dialogs it runs or answers.
 * Get() makes the object on first use and Reset() destroys it, frames before documents. Registered
 * interfaces and factories are kept as plain pointers and are not deleted here. In a scripted run
 * results can come from queues filled beforehand, each entry being used once.
 */
#include "dqa/host/fw/FwApp.h"

#include "dqa/host/fw/FwPasswordDlg.h"
#include "dqa/host/fw/FwShell.h"
#include "dqa/host/fw/FwSlot.h"
#include "dqa/host/fw/FwViewFrame.h"
#include "gui/app/Application.h"
#include "gui/app/MessBox.h"

#include <algorithm>

namespace
{
std::unique_ptr<FwApp>& Instance()
{
    static std::unique_ptr<FwApp> app;
    return app;
}

// What every view shell has from the framework: the frame's view switch.
const FwSlot kViewShellSlots[] = {{5623, 0, 0, 0xFFFF, 0, &FwViewFrame::ExecSwitchView,
                                   &FwShell::DefaultState, nullptr, "SwitchView", "", nullptr,
                                   &kViewShellSlots[0], nullptr, 0}};
} // namespace

FwApp::FwApp()
    : m_objectShellInterface("FwObjectShell", 0, 1, nullptr, 0, nullptr, 0),
      m_viewShellInterface("FwViewShell", 0, 2, nullptr, 0, kViewShellSlots, 1)
{
}

FwApp::~FwApp()
{
    // Both lists are moved out before their entries are deleted, so a call back into RemoveFrame()
    // or OwnsDocument() meets an emptied member and cannot disturb the loop. Frames go first
    // because they refer to documents.
    const std::vector<FwViewFrame*> frames = std::move(m_frames);
    m_frames.clear();
    for (FwViewFrame* frame : frames)
    {
        frame->ForgetApp();
        delete frame;
    }
    const std::vector<FwObjectShell*> documents = std::move(m_documents);
    m_documents.clear();
    for (FwObjectShell* document : documents)
        delete document;
}

FwApp& FwApp::Get()
{
    std::unique_ptr<FwApp>& app = Instance();
    // The constructor is private, so make_unique could not call it.
    if (!app)
        app.reset(new FwApp);
    return *app;
}

void FwApp::Reset()
{
    // unique_ptr lets go of its pointer before it deletes the object, so a Get() made during the
    // destruction would start a new application.
    Instance().reset();
}

void FwApp::RegisterInterface(USHORT id, FwInterface* iface)
{
    // A second registration under the same id replaces the first.
    m_interfaces[id] = iface;
}

FwInterface* FwApp::GetInterface(USHORT id) const
{
    // An id never registered and one registered as none both give nullptr.
    auto found = m_interfaces.find(id);
    return found == m_interfaces.end() ? nullptr : found->second;
}

void FwApp::RegisterDocFactory(FwDocFactory* factory)
{
    if (factory)
        m_factories[factory->GetId()] = factory;
}

FwDocFactory* FwApp::GetDocFactory(USHORT id) const
{
    auto found = m_factories.find(id);
    return found == m_factories.end() ? nullptr : found->second;
}

void FwApp::RegisterControllerFactory(const FwControllerFactory& factory)
{
    m_controllers.push_back(factory);
}

FwSettings& FwApp::GetSettings()
{
    if (!m_settings)
        m_settings = std::make_unique<FwSettings>();
    return *m_settings;
}

String FwApp::GetText(USHORT id)
{
    return id == 360 ? String("Untitled") : String();
}

void FwApp::AdoptDocument(FwObjectShell* document)
{
    // A document is listed once; a second entry would be deleted twice.
    if (document && !OwnsDocument(document))
        m_documents.push_back(document);
}

void FwApp::AddFrame(FwViewFrame& frame)
{
    m_frames.push_back(&frame);
    m_currentFrame = &frame;
}

void FwApp::RemoveFrame(FwViewFrame& frame)
{
    // The frame is taken off the list, not deleted. If it was the current one, no other takes its
    // place, and GetDispatcher() gives nullptr until a frame is added or set.
    std::erase(m_frames, &frame);
    if (m_currentFrame == &frame)
        m_currentFrame = nullptr;
}

BOOL FwApp::OwnsDocument(const FwObjectShell* document) const
{
    return std::find(m_documents.begin(), m_documents.end(), document) != m_documents.end();
}

BOOL FwApp::CloseDocument(FwObjectShell& document)
{
    if (!document.DoClose())
        return FALSE;
    // Walks a copy, so that a RemoveFrame() made while a frame is deleted cannot disturb the loop.
    const std::vector<FwViewFrame*> frames = m_frames;
    for (FwViewFrame* frame : frames)
        if (frame->GetDocument() == &document)
        {
            frame->ReleaseDocument();
            delete frame;
        }
    if (m_currentShell == &document)
        m_currentShell = nullptr;
    // A document that was never adopted stays with its caller. An adopted one is gone after TRUE,
    // so the reference must not be used again.
    if (OwnsDocument(&document))
    {
        std::erase(m_documents, &document);
        delete &document;
    }
    return TRUE;
}

FwDispatcher* FwApp::GetDispatcher() const
{
    return m_currentFrame ? &m_currentFrame->GetDispatcher() : nullptr;
}

SHORT FwApp::ExecuteBox(MessBox& box)
{
    if (!m_scripted)
        return box.Execute();
    m_shownBoxes.emplace_back(box.GetMessText().GetStr());
    if (m_boxAnswers.empty())
        return RET_OK;
    const SHORT answer = m_boxAnswers.front();
    m_boxAnswers.pop_front();
    return answer;
}

SHORT FwApp::ShowBox(BoxKind kind, ULONG style, const String& text)
{
    // ExecuteBox() draws on the same queue, so the order of calls decides which box gets which
    // answer. With one answer queued, the first box gets it and the second RET_OK.
    if (m_scripted)
    {
        m_shownBoxes.emplace_back(text.GetStr());
        if (m_boxAnswers.empty())
            return RET_OK;
        const SHORT answer = m_boxAnswers.front();
        m_boxAnswers.pop_front();
        return answer;
    }
    Window* parent = Application::GetAppWindow();
    const WinBits bits = static_cast<WinBits>(style);
    switch (kind)
    {
    case BoxKind::Info:
        return InfoBox(parent, text).Execute();
    case BoxKind::Warning:
        return WarningBox(parent, bits, text).Execute();
    case BoxKind::Query:
        return QueryBox(parent, bits, text).Execute();
    case BoxKind::Error:
    default:
        return ErrorBox(parent, bits, text).Execute();
    }
}

SHORT FwApp::ExecuteDialog(ModalDialog& dialog)
{
    if (!m_scripted)
        return dialog.Execute();
    // The title is recorded even when the dialog then runs for real; in that case the queue is
    // left untouched.
    m_shownDialogs.emplace_back(dialog.GetText().GetStr());
    if (m_runDialogs)
        return dialog.Execute();
    if (m_dialogAnswers.empty())
        return RET_OK;
    const SHORT answer = m_dialogAnswers.front();
    m_dialogAnswers.pop_front();
    return answer;
}

BOOL FwApp::ExecutePasswordDialog(String& password)
{
    // Counts cancelled and scripted requests too. The password argument is written only when TRUE
    // is returned.
    ++m_passwordDialogs;
    if (m_scripted)
    {
        if (m_passwordAnswers.empty())
            return FALSE;
        password = m_passwordAnswers.front();
        m_passwordAnswers.pop_front();
        return TRUE;
    }
    FwPasswordDlg dialog(Application::GetAppWindow());
    if (dialog.Execute() != RET_OK)
        return FALSE;
    password = dialog.GetPassword();
    return TRUE;
}

String FwApp::ExecuteFileDialog(ULONG style, const String& startPath, const String& filterName,
                                const String& pattern)
{
    // Recorded with or without a script, as start path, filter name, pattern and style, for
    // example "/tmp|dBase|*.dbf|0".
    m_shownFileDialogs.push_back(std::string(startPath.GetStr()) + "|" + filterName.GetStr() + "|" +
                                 pattern.GetStr() + "|" + std::to_string(style));
    if (!m_scripted || m_fileAnswers.empty())
        return String();
    const String answer = m_fileAnswers.front();
    m_fileAnswers.pop_front();
    return answer;
}
